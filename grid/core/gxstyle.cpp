/*
 * CGXStyle holds a cell style as a set of optional attributes, each counted as present only while
 * its bit in m_dwInclude is set. The heavier parts (borders, font, value and choice strings, user
 * attributes) live in owned objects that are made on demand and released when their bit is
 * cleared. Copying goes through Assign and CopyConstruct, merging through ChangeStyle in copy,
 * exclude, override or apply-new mode, and LoadBaseStyles folds a chain of base styles from a
 * CGXStylesMap into this style. Subset tests, serialization and profile access are handed to
 * implementation objects held in the application data, and do nothing when none is set.
 */
#include "grid/core/gxstyle.h"

#include "grid/core/gxcolor.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstymap.h"
#include "platform/base/CArchive.h"
#include "platform/sys/system.h"

IMPLEMENT_SERIAL(CGXStyle, CObject, 0)

namespace {
// Shared fallback for GetUserAttribute, so a lookup of an absent id still yields a reference
// instead of null.
const CGXUserAttribute& EmptyUserAttribute()
{
    static const CGXUserAttribute s_empty;
    return s_empty;
}
// Fallback pen for GetBorders when this style has no border array.
const CGXPackedPen& NotSetPen()
{
    static const CGXPackedPen s_pen;
    return s_pen;
}
}  // namespace

// Scalar fields are copied whatever the include bits say, while the two strings are taken only
// when the source includes them and are cleared otherwise.
void CGXStyle::CopyConstruct(const CGXStyle& o)
{
    m_dwInclude = o.m_dwInclude;
    m_nMaxLength = o.m_nMaxLength;
    m_nControl = o.m_nControl;
    m_dwItemData = o.m_dwItemData;
    m_brushInterior = o.m_brushInterior;
    m_dwOptions = o.m_dwOptions;
    m_dwColor = o.m_dwColor;
    m_dwNumber = o.m_dwNumber;
    m_strValue = o.IsIncluded(incValue) ? o.m_strValue : CString();
    m_strChoices = o.IsIncluded(incChoiceList) ? o.m_strChoices : CString();
    // CopyUserAttributes sets or clears incUserAttributes from the map's emptiness; the next line
    // puts back the source's own bit, so a source flagged with an empty map stays flagged.
    CopyUserAttributes(o.m_pUserAttributes.get());
    m_dwInclude = (m_dwInclude & ~incUserAttributes) | (o.m_dwInclude & incUserAttributes);
    TakeBordersFrom(o);
    // An existing font object is reused through Assign rather than reallocated.
    if (o.IsIncluded(incFont) && o.m_pFont) {
        if (m_pFont)
            m_pFont->Assign(*o.m_pFont);
        else
            m_pFont = std::make_unique<CGXFont>(*o.m_pFont);
    } else {
        m_pFont.reset();
    }
}

// Deep-copies the four pens so two styles never share one array; a source without included borders
// leaves this style with none.
void CGXStyle::TakeBordersFrom(const CGXStyle& o)
{
    if (o.IsIncluded(incBorders) && o.m_pBorders)
        m_pBorders = std::make_unique<std::array<CGXPackedPen, 4>>(*o.m_pBorders);
    else
        m_pBorders.reset();
}

// Only the owned parts and the include mask are reset; options, colour, control and the other
// scalars keep their values but count as absent.
void CGXStyle::FreeParts()
{
    m_pBorders.reset();
    m_pFont.reset();
    m_pUserAttributes.reset();
    m_strValue.Empty();
    m_strChoices.Empty();
    m_dwItemData = 0;
    m_dwInclude = 0;
}

CGXStyle& CGXStyle::Assign(const CGXStyle& source)
{
    if (&source == this) return *this;
    // A source with no attributes frees this style's parts instead of copying scalars that would
    // count for nothing.
    if (source.m_dwInclude == 0) {
        FreeParts();
        return *this;
    }
    CopyConstruct(source);
    return *this;
}

// bit may hold several flags; setting only raises them, while clearing also frees the data behind
// each flag so a cleared part never lingers.
CGXStyle& CGXStyle::SetIncluded(DWORD bit, BOOL b)
{
    if (b) {
        m_dwInclude |= bit;
        return *this;
    }
    m_dwInclude &= ~bit;
    if (bit & incValue) m_strValue.Empty();
    if (bit & incChoiceList) m_strChoices.Empty();
    if (bit & incFont) m_pFont.reset();
    if (bit & incBorders) m_pBorders.reset();
    if (bit & incUserAttributes) m_pUserAttributes.reset();
    return *this;
}

// ExchangeIncludeBits is applied on the way in and out, so masks given out and taken back share
// one layout.
DWORD CGXStyle::GetIncludeMask() const { return ExchangeIncludeBits(m_dwInclude & incAll); }

void CGXStyle::SetIncludeMask(DWORD mask)
{
    // A zero mask clears every bit, including those outside incAll; any other mask keeps the bits
    // outside incAll and frees no parts.
    m_dwInclude = mask == 0 ? 0 : (m_dwInclude & ~incAll) | ExchangeIncludeBits(mask & incAll);
}

CGXStyle& CGXStyle::SetTextColor(COLORREF color)
{
    DWORD field, kind;
    GXPackColor(color, field, kind);
    // The top byte of m_dwColor is kept; the packed colour goes in the low bits and its kind in an
    // option field.
    m_dwColor = (m_dwColor & 0xFF000000) | field;
    return SetOptionField(gxOptTextColorKind, kind);
}

COLORREF CGXStyle::GetTextColor() const { return GXPackedColorValue(GetTextColorField(), GetTextColorKind()); }
COLORREF CGXStyle::ResolveTextColor() const { return GXResolveColor(GetTextColorField(), GetTextColorKind()); }

// ---- borders ----

std::array<CGXPackedPen, 4>& CGXStyle::Borders()
{
    // Creates four default pens on first use but does not set incBorders; the callers do that.
    if (!m_pBorders) m_pBorders = std::make_unique<std::array<CGXPackedPen, 4>>();
    return *m_pBorders;
}

CGXStyle& CGXStyle::SetBorders(int nBorder, const CGXPackedPen& pen)
{
    auto& b = Borders();
    // A negative index sets all four pens; any other is masked with 3, so 5 writes pen 1.
    if (nBorder < 0)
        b.fill(pen);
    else
        b[size_t(nBorder & 3)] = pen;
    m_dwInclude |= incBorders;
    return *this;
}

CGXStyle& CGXStyle::CopyBorders(const CGXPackedPen* pBorders)
{
    // A null pointer removes the borders; otherwise four pens are read from it.
    if (!pBorders) {
        m_pBorders.reset();
        m_dwInclude &= ~incBorders;
        return *this;
    }
    auto& b = Borders();
    for (size_t i = 0; i < 4; i++) b[i] = pBorders[i];
    m_dwInclude |= incBorders;
    return *this;
}

CGXStyle& CGXStyle::ExcludeBorder(int nBorder)
{
    // May create the array just to exclude from it; incBorders is then recomputed, so excluding
    // the last included pen drops the whole part.
    auto& b = Borders();
    if (nBorder < 0)
        for (auto& p : b) p.SetInclude(FALSE);
    else
        b[size_t(nBorder & 3)].SetInclude(FALSE);
    bool any = false;
    for (const auto& p : b) any = any || p.GetInclude();
    if (any)
        m_dwInclude |= incBorders;
    else
        m_dwInclude &= ~incBorders;
    return *this;
}

const CGXPackedPen& CGXStyle::GetBorders(int nBorder) const
{
    // The index is masked as in SetBorders.
    return m_pBorders ? (*m_pBorders)[size_t(nBorder & 3)] : NotSetPen();
}

// ---- font ----

CGXStyle& CGXStyle::ChangeFont(const CGXFont& font, int mode)
{
    // Exclusion without a font is a no-op, and incFont stays set even if the font ends up empty.
    if (mode == gxExclude) {
        if (m_pFont) m_pFont->ChangeFont(font, gxExclude);
        return *this;
    }
    if (!m_pFont)
        m_pFont = std::make_unique<CGXFont>(font);
    else
        m_pFont->ChangeFont(font, mode);
    m_dwInclude |= incFont;
    return *this;
}

const CGXFont& CGXStyle::GetFont() const
{
    static const CGXFont s_empty;
    return m_pFont ? *m_pFont : s_empty;
}

// Takes ownership of pFont; null also clears incFont.
CGXStyle& CGXStyle::AdoptFont(CGXFont* pFont)
{
    m_pFont.reset(pFont);
    return SetIncluded(incFont, pFont != nullptr);
}

CGXStyle& CGXStyle::AdoptUserAttributes(CGXUserAttributeMap* pMap)
{
    // An empty map is kept: it may have come out of an archive that still refers to it.
    m_pUserAttributes.reset(pMap);
    if (!pMap || pMap->IsEmpty()) {
        m_dwInclude &= ~incUserAttributes;
    } else {
        m_dwInclude |= incUserAttributes;
    }
    return *this;
}

CGXStyle& CGXStyle::SetIncludeFont(BOOL b)
{
    // Makes a default font so an included font always has an object behind it.
    if (b && !m_pFont) m_pFont = std::make_unique<CGXFont>();
    return SetIncluded(incFont, b);
}

// ---- value and choices ----

CGXStyle& CGXStyle::SetValue(LPCTSTR pszValue)
{
    // The value-type option field records 0 for text and 1 for a number written as decimal text.
    m_strValue = pszValue;
    return SetOptionField(gxOptValueType, 0);
}

CGXStyle& CGXStyle::SetValueNumber(DWORD dw)
{
    // For example 42 becomes the string "42".
    m_strValue.Format("%lu", (unsigned long)dw);
    return SetOptionField(gxOptValueType, 1);
}

CGXStyle& CGXStyle::SetIncludeValue(BOOL b)
{
    // Including leaves the current string as it is; excluding empties it.
    if (b)
        m_dwInclude |= incValue;
    else
        SetIncluded(incValue, FALSE);
    return *this;
}

CGXStyle& CGXStyle::SetIncludeChoiceList(BOOL b) { return SetIncluded(incChoiceList, b); }

// ---- user attributes ----

const CGXAbstractUserAttribute& CGXStyle::GetUserAttribute(WORD nId) const
{
    if (m_pUserAttributes)
        if (const CGXAbstractUserAttribute* a = m_pUserAttributes->Lookup(nId)) return *a;
    return EmptyUserAttribute();
}

BOOL CGXStyle::HasUserAttribute(WORD nId) const
{
    return m_pUserAttributes && m_pUserAttributes->Lookup(nId) != nullptr;
}

CGXStyle& CGXStyle::SetUserAttributePtr(WORD nId, CGXAbstractUserAttribute* pAttribute)
{
    // A null attribute is ignored and leaves the map untouched.
    if (!pAttribute) return *this;
    if (!m_pUserAttributes) m_pUserAttributes = std::make_unique<CGXUserAttributeMap>();
    m_pUserAttributes->SetAttribute(nId, pAttribute);
    m_dwInclude |= incUserAttributes;
    return *this;
}

CGXStyle& CGXStyle::SetUserAttribute(WORD nId, LPCTSTR pszValue)
{
    return SetUserAttributePtr(nId, new CGXUserAttribute(pszValue));
}

CGXStyle& CGXStyle::IncludeUserAttribute(WORD nId, BOOL b)
{
    if (b) {
        // An attribute already present keeps its value.
        if (!HasUserAttribute(nId)) SetUserAttributePtr(nId, new CGXUserAttribute());
        return *this;
    }
    if (m_pUserAttributes) {
        m_pUserAttributes->RemoveAttribute(nId);
        // The map is dropped with its last attribute, unlike AdoptUserAttributes, which keeps an
        // empty map.
        if (m_pUserAttributes->IsEmpty()) {
            m_pUserAttributes.reset();
            m_dwInclude &= ~incUserAttributes;
        }
    }
    return *this;
}

CGXStyle& CGXStyle::CopyUserAttributes(const CGXUserAttributeMap* pMap)
{
    // Copying the map onto itself, or null onto none, returns at once.
    if (pMap == m_pUserAttributes.get()) return *this;
    if (!pMap || pMap->IsEmpty()) {
        m_pUserAttributes.reset();
        m_dwInclude &= ~incUserAttributes;
        return *this;
    }
    if (!m_pUserAttributes) m_pUserAttributes = std::make_unique<CGXUserAttributeMap>();
    m_pUserAttributes->ChangeAttributes(*pMap, gxCopy);
    m_dwInclude |= incUserAttributes;
    return *this;
}

// ---- merging ----

CGXStyle& CGXStyle::ChangeStyle(const CGXStyle& src, int mode)
{
    if (&src == this) return *this;
    if (mode == gxExclude) {
        if (src.m_dwInclude == 0) return *this;
        // Plain bits are cleared outright; borders, font and user attributes are taken away piece
        // by piece below.
        const DWORD simple = src.m_dwInclude & ~(incBorders | incFont | incUserAttributes);
        m_dwInclude &= ~simple;
        if (simple & incValue) m_strValue.Empty();
        if (simple & incChoiceList) m_strChoices.Empty();
        // Only pens the source includes are excluded, and ExcludeBorder may then clear incBorders.
        if (src.IsIncluded(incBorders) && IsIncluded(incBorders) && src.m_pBorders) {
            for (int i = 0; i < 4; i++)
                if ((*src.m_pBorders)[size_t(i)].GetInclude()) ExcludeBorder(i);
        }
        if (src.IsIncluded(incFont) && IsIncluded(incFont) && src.m_pFont && m_pFont)
            m_pFont->ChangeFont(*src.m_pFont, gxExclude);
        if (src.m_pUserAttributes && m_pUserAttributes && !src.m_pUserAttributes->IsEmpty())
            m_pUserAttributes->ChangeAttributes(*src.m_pUserAttributes, gxExclude);
        return *this;
    }
    // Copy mode, or merging into an empty style, is a full Assign.
    if (mode == gxCopy || m_dwInclude == 0) return Assign(src);
    if (src.m_dwInclude == 0) return *this;

    const bool over = mode == gxOverride;
    // Each step below sets only its own include bit, so what is taken is known up front.
    const DWORD taken = src.m_dwInclude & (over ? ~0u : ~m_dwInclude);
    auto take = [&](DWORD bit) { return (taken & bit) != 0; };
    // The option fields of the text colour and the value come with their parts.
    for (const GXStyleOptionField& f : kOptions) {
        if (!take(f.nInclude)) continue;
        // Each option field moves under its own mask, so other fields in m_dwOptions stay as they
        // are.
        m_dwOptions = (m_dwOptions & ~f.Mask()) | (src.m_dwOptions & f.Mask());
        m_dwInclude |= f.nInclude;
    }
    if (take(incMaxLength)) SetMaxLength(src.m_nMaxLength);
    if (take(incTextColor)) m_dwColor = (m_dwColor & 0xFF000000) | (src.m_dwColor & 0xFFFFFF);
    if (take(incControl)) SetControl(src.m_nControl);
    if (take(incInterior)) SetInterior(src.m_brushInterior);
    if (src.IsIncluded(incBorders) && src.m_pBorders) {
        for (size_t i = 0; i < 4; i++) {
            const CGXPackedPen& pen = (*src.m_pBorders)[i];
            // Pens are merged one by one outside the taken mask: a source pen wins under override
            // or where this style lacks that pen.
            if (pen.GetInclude() && (over || !IsIncluded(incBorders) || !m_pBorders || !(*m_pBorders)[i].GetInclude()))
                SetBorders(int(i), pen);
        }
    }
    if (src.IsIncluded(incFont) && src.m_pFont) {
        // An existing font is merged in the caller's mode; otherwise the source font is copied
        // whole.
        if (IsIncluded(incFont) && m_pFont)
            m_pFont->ChangeFont(*src.m_pFont, mode);
        else
            ChangeFont(*src.m_pFont, gxCopy);
    }
    if (take(incValue)) m_strValue = src.m_strValue;
    if (take(incFormat)) SetFormat(src.GetFormat());
    if (take(incPlaces)) SetPlaces(src.GetPlaces());
    if (take(incBaseStyle)) SetBaseStyle(src.GetBaseStyle());
    if (take(incChoiceList)) SetChoiceList(src.m_strChoices);
    // User attributes are merged by the map in the same mode, whatever the include bits say.
    if (src.m_pUserAttributes && !src.m_pUserAttributes->IsEmpty()) {
        if (!m_pUserAttributes) m_pUserAttributes = std::make_unique<CGXUserAttributeMap>();
        m_pUserAttributes->ChangeAttributes(*src.m_pUserAttributes, mode);
        m_dwInclude |= incUserAttributes;
    }
    if (take(incItemData)) SetItemDataPtr(src.m_dwItemData);
    return *this;
}

CGXStyle& CGXStyle::LoadBaseStyles(const CGXStylesMap& stylesMap)
{
    // A chain that leads back to a style already applied would never end: each base id is
    // followed once at most.
    bool visited[256] = {};
    const CGXStyle* pCurrent = this;
    // The walk follows the base of each base, and apply-new means nearer styles win: with this
    // based on A and A on B, this beats A and A beats B.
    while (pCurrent->GetIncludeBaseStyle()) {
        const WORD id = pCurrent->GetBaseStyle();
        if (visited[id & 0xFF]) break;
        visited[id & 0xFF] = true;
        const CGXStyle* pBase = nullptr;
        // A missing id ends the chain quietly.
        if (!stylesMap.LookupStyleEntry(id, pBase) || !pBase) break;
        ChangeStyle(*pBase, gxApplyNew);
        pCurrent = pBase;
    }
    return *this;
}

CGXStyle& CGXStyle::MakeStandardStyle()
{
    // Every attribute is cleared and then set to its standard value, so the result is fully
    // included.
    FreeParts();
    SetHorizontalAlignment(0);
    SetVerticalAlignment(0);
    SetReadOnly(FALSE);
    SetControl(GX_IDS_CTRL_EDIT);
    SetInterior(CGXPackedBrush(GX_BS_SOLID, GXSYSCOLOR(COLOR_WINDOW)));
    SetDraw3dFrame(0);
    SetVerticalScrollBar(FALSE);
    SetMaxLength(0);
    SetTextColor(GXSYSCOLOR(COLOR_WINDOWTEXT));
    SetWrapText(TRUE);
    SetAllowEnter(FALSE);
    SetEnabled(TRUE);
    SetTriState(FALSE);
    SetAutoSize(FALSE);
    ChangeFont(CGXFont::GetDefaultFont(), gxCopy);
    SetValue("");
    SetChoiceList("");
    SetItemDataPtr(0);
    SetFloatCell(TRUE);
    SetFloodCell(TRUE);
    SetMergeCell(0);
    SetFormat(0);
    SetPlaces(13);
    return *this;
}

// ---- services ----

BOOL CGXStyle::IsSubsetOf(const CGXStyle& other) const
{
    // With no comparer registered every answer is FALSE.
    CGXAbstractStyleCompareSubsetImp* imp = GXGetAppData()->m_pStyleCompareSubsetImp;
    return imp ? imp->IsSubset(*this, other) : FALSE;
}

void CGXStyle::SerializeEx(CArchive& ar, const CGXStylesMap* pStylesMap)
{
    if (CGXAbstractStyleSerializeImp* imp = GXGetAppData()->m_pStyleSerializeImp)
        imp->SerializeStyle(*this, ar, pStylesMap);
}

void CGXStyle::WriteProfileEx(LPCTSTR pszSection, const CGXStylesMap* pStylesMap) const
{
    if (CGXAbstractGridProfileImp* imp = GXGetAppData()->m_pProfileImp) imp->WriteStyle(*this, pszSection, pStylesMap);
}

BOOL CGXStyle::ReadProfile(LPCTSTR pszSection, const CGXStylesMap* pStylesMap)
{
    CGXAbstractGridProfileImp* imp = GXGetAppData()->m_pProfileImp;
    return imp ? imp->ReadStyle(*this, pszSection, pStylesMap) : FALSE;
}

void CGXStyle::WriteProfile(LPCTSTR pszSection, LPCTSTR pszEntry, LPCTSTR pszValue) const
{
    if (CGXAbstractGridProfileImp* imp = GXGetAppData()->m_pProfileImp)
        imp->WriteStyleEntry(pszSection, pszEntry, pszValue);
}

void ArchiveExtractStyle(CArchive& ar, CGXStyle*& pStyle)
{
    // The archive builds the object and the caller receives it through pStyle.
    pStyle = static_cast<CGXStyle*>(ar.ReadObject(RUNTIME_CLASS(CGXStyle)));
}
