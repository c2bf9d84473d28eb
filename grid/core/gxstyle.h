#pragma once
// CGXStyle: everything about a cell (value, control, colours, font, borders, alignment, options,
// user attributes). A style holds only the attributes whose include bit is set; the grid fills
// the rest from row, column and base styles.

#include <array>
#include <memory>

#include "grid/core/gxfont.h"
#include "grid/core/gxuattr.h"
#include "platform/base/CObject.h"
#include "platform/base/CString.h"

class CGXStylesMap;

// StyleChangeMode of every merge of styles, fonts, user attributes and stored cells.
enum GXModifyType : int {
    gxOverride = 0,
    gxApplyNew = 1,
    gxCopy = 2,
    gxExclude = 3,
    gxRemove = 4,  // storing a cell with no style removes its stored style
};

// The type word of a store or fetch of a stored style: the data object's own kind of cell value,
// a cell whose value is an expression (the formula sheet's default), or the row's (nonzero row) or
// column's (row 0) base style.
enum GXStoreType : int { gxStoreDefault = 0, gxStoreExpression = 1, gxStoreBaseStyle = -1 };

// Border indexes.
enum GXBorders : int { gxBorderTop = 0, gxBorderLeft = 1, gxBorderBottom = 2, gxBorderRight = 3, gxBorderAll = -1 };

// The option fields a style packs into one word, in the order the archive writes them.
enum GXStyleOption : int {
    gxOptHorzAlign,
    gxOptVertAlign,
    gxOptReadOnly,
    gxOptWrapText,
    gxOptAllowEnter,
    gxOptVertScroll,
    gxOptEnabled,
    gxOptTriState,
    gxOptDraw3dFrame,
    gxOptAutoSize,
    gxOptFloatCell,
    gxOptFloodCell,
    gxOptMergeCell,
    gxOptValueType,
    gxOptTextColorKind,  // archived inside the text colour
    gxOptCount
};

// Where one option field lives and how its value is held there.
struct GXStyleOptionField {
    enum Code : BYTE {
        kFlag,       // any non-zero value is 1
        kNumber,     // the value's low bits
        kAlignment,  // 0, nScale and 2 * nScale are held as 0, 1 and 2; anything else as 0
    };
    DWORD nInclude = 0;  // the include bit it is stored under
    BYTE nShift = 0;
    BYTE nWidth = 1;
    Code code = kFlag;
    BYTE nScale = 0;     // kAlignment: the value held as 1
    BYTE nArchived = 1;  // bytes in the archive: 4, 1, or 0 when its part writes it

    constexpr DWORD Mask() const { return ((1u << nWidth) - 1) << nShift; }
    constexpr DWORD Encode(DWORD v) const
    {
        return code == kFlag ? v != 0 : code == kNumber ? v : v == nScale ? 1 : v == 2u * nScale ? 2 : 0;
    }
    constexpr DWORD Decode(DWORD bits) const { return code == kAlignment ? bits * nScale : bits; }
};

class CGXStyle : public CObject, public GXArchiveAdoptable {
    DECLARE_SERIAL(CGXStyle)
public:
    // Include bits, stored form (FloodCell and FloatCell trade places in GetIncludeMask).
    enum : DWORD {
        incHorzAlign = 0x1,
        incVertAlign = 0x2,
        incReadOnly = 0x4,
        incControl = 0x8,
        incInterior = 0x10,
        incTextColor = 0x20,
        incWrapText = 0x40,
        incAllowEnter = 0x80,
        incBorders = 0x100,
        incFont = 0x200,
        incValue = 0x400,
        incChoiceList = 0x800,
        incVertScroll = 0x1000,
        incMaxLength = 0x2000,
        incBaseStyle = 0x4000,
        incEnabled = 0x8000,
        incTriState = 0x10000,
        incDraw3dFrame = 0x20000,
        incUserAttributes = 0x40000,
        incAutoSize = 0x80000,
        incItemData = 0x100000,
        incFloodCell = 0x200000,
        incFloatCell = 0x400000,
        incMergeCell = 0x800000,
        incFormat = 0x1000000,
        incPlaces = 0x2000000,
        incAll = 0x3FFFFFF,
    };
    // Exchanged-form bits of GetIncludeMask / SetIncludeMask (and the archive).
    enum : DWORD { exFloatCell = 0x200000, exFloodCell = 0x400000 };
    // The same swap turns either form of the include bits into the other.
    static constexpr DWORD ExchangeIncludeBits(DWORD m)
    {
        return (m & ~DWORD(incFloodCell | incFloatCell)) | (m & incFloodCell ? DWORD(exFloodCell) : 0) |
               (m & incFloatCell ? DWORD(exFloatCell) : 0);
    }

    static constexpr std::array<GXStyleOptionField, gxOptCount> kOptions = [] {
        using F = GXStyleOptionField;
        std::array<F, gxOptCount> t{};
        t[gxOptHorzAlign] = {
            .nInclude = incHorzAlign, .nShift = 14, .nWidth = 2, .code = F::kAlignment, .nScale = 1, .nArchived = 4};
        // 0 top, 4 centre, 8 bottom.
        t[gxOptVertAlign] = {
            .nInclude = incVertAlign, .nShift = 16, .nWidth = 2, .code = F::kAlignment, .nScale = 4, .nArchived = 4};
        t[gxOptReadOnly] = {.nInclude = incReadOnly, .nShift = 2};
        t[gxOptWrapText] = {.nInclude = incWrapText, .nShift = 4};
        t[gxOptAllowEnter] = {.nInclude = incAllowEnter, .nShift = 5};
        t[gxOptVertScroll] = {.nInclude = incVertScroll, .nShift = 3};
        t[gxOptEnabled] = {.nInclude = incEnabled, .nShift = 6};
        t[gxOptTriState] = {.nInclude = incTriState, .nShift = 7};
        t[gxOptDraw3dFrame] = {.nInclude = incDraw3dFrame, .nShift = 0, .nWidth = 2, .code = F::kNumber};
        t[gxOptAutoSize] = {.nInclude = incAutoSize, .nShift = 8};
        t[gxOptFloatCell] = {.nInclude = incFloatCell, .nShift = 10};
        t[gxOptFloodCell] = {.nInclude = incFloodCell, .nShift = 9};
        t[gxOptMergeCell] = {.nInclude = incMergeCell, .nShift = 11, .nWidth = 3, .code = F::kNumber};
        t[gxOptValueType] = {.nInclude = incValue, .nShift = 20, .nWidth = 3, .code = F::kNumber};
        t[gxOptTextColorKind] = {
            .nInclude = incTextColor, .nShift = 18, .nWidth = 2, .code = F::kNumber, .nArchived = 0};
        return t;
    }();

    CGXStyle() = default;
    CGXStyle(const CGXStyle& other) : CObject(), GXArchiveAdoptable() { CopyConstruct(other); }
    CGXStyle& operator=(const CGXStyle& other)
    {
        Assign(other);
        return *this;
    }
    ~CGXStyle() override { FreeParts(); }

    void Serialize(CArchive& ar) override { SerializeEx(ar, nullptr); }
    virtual CGXStyle* Clone() const { return new CGXStyle(*this); }
    virtual CGXStyle& SetValueText(LPCTSTR pszValue) { return SetValue(pszValue); }
    virtual CGXStyle& Assign(const CGXStyle& source);
    virtual CGXStyle& MakeStandardStyle();
    virtual BOOL IsSubsetOf(const CGXStyle& other) const;
    // Archives through the style-archiving service; pStylesMap translates base-style ids.
    virtual void SerializeEx(CArchive& ar, const CGXStylesMap* pStylesMap);
    virtual void WriteProfileEx(LPCTSTR pszSection, const CGXStylesMap* pStylesMap) const;
    virtual BOOL ReadProfile(LPCTSTR pszSection, const CGXStylesMap* pStylesMap);
    virtual CGXStyle& LoadBaseStyles(const CGXStylesMap& stylesMap);
    virtual CGXStyle& ChangeStyle(const CGXStyle& source, int mode);
    virtual void FreeParts();

    void CopyConstruct(const CGXStyle& other);

    // ---- include mask ----
    BOOL IsIncluded(DWORD bit) const { return (m_dwInclude & bit) != 0; }
    CGXStyle& SetIncluded(DWORD bit, BOOL b);
    DWORD GetIncludeMask() const;
    void SetIncludeMask(DWORD mask);
    DWORD GetStoredIncludeBits() const { return m_dwInclude; }
    BOOL IsEmpty() const { return m_dwInclude == 0; }

    // ---- option fields: alignment, layout, behaviour, spans ----
    DWORD GetOptionField(GXStyleOption o) const
    {
        return kOptions[o].Decode((m_dwOptions & kOptions[o].Mask()) >> kOptions[o].nShift);
    }
    // Sets the field and its include bit.
    CGXStyle& SetOptionField(GXStyleOption o, DWORD value)
    {
        SetOptionBits(o, kOptions[o].Encode(value));
        m_dwInclude |= kOptions[o].nInclude;
        return *this;
    }

#define GX_STYLE_OPTION(Name, Type, o)                                                                                 \
    CGXStyle& Set##Name(Type v) { return SetOptionField(o, DWORD(v)); }                                                \
    Type Get##Name() const { return Type(GetOptionField(o)); }                                                         \
    BOOL GetInclude##Name() const { return IsIncluded(kOptions[o].nInclude); }                                         \
    CGXStyle& SetInclude##Name(BOOL b) { return SetIncluded(kOptions[o].nInclude, b); }
    GX_STYLE_OPTION(HorizontalAlignment, DWORD, gxOptHorzAlign)
    GX_STYLE_OPTION(VerticalAlignment, DWORD, gxOptVertAlign)
    GX_STYLE_OPTION(WrapText, BOOL, gxOptWrapText)
    GX_STYLE_OPTION(AutoSize, BOOL, gxOptAutoSize)
    GX_STYLE_OPTION(Draw3dFrame, DWORD, gxOptDraw3dFrame)

    CGXStyle& SetControl(WORD nControl)
    {
        m_nControl = nControl;
        m_dwInclude |= incControl;
        return *this;
    }
    WORD GetControl() const { return m_nControl; }
    BOOL GetIncludeControl() const { return IsIncluded(incControl); }
    CGXStyle& SetIncludeControl(BOOL b) { return SetIncluded(incControl, b); }
    GX_STYLE_OPTION(ReadOnly, BOOL, gxOptReadOnly)
    GX_STYLE_OPTION(Enabled, BOOL, gxOptEnabled)
    GX_STYLE_OPTION(AllowEnter, BOOL, gxOptAllowEnter)
    GX_STYLE_OPTION(TriState, BOOL, gxOptTriState)
    GX_STYLE_OPTION(VerticalScrollBar, BOOL, gxOptVertScroll)
    CGXStyle& SetMaxLength(WORD n)
    {
        m_nMaxLength = n;
        m_dwInclude |= incMaxLength;
        return *this;
    }
    WORD GetMaxLength() const { return m_nMaxLength; }
    BOOL GetIncludeMaxLength() const { return IsIncluded(incMaxLength); }
    CGXStyle& SetIncludeMaxLength(BOOL b) { return SetIncluded(incMaxLength, b); }
    CGXStyle& SetBaseStyle(WORD nId)
    {
        m_dwColor = (m_dwColor & 0xFFFFFF) | (DWORD(nId & 0xFF) << 24);
        m_dwInclude |= incBaseStyle;
        return *this;
    }
    WORD GetBaseStyle() const { return WORD(m_dwColor >> 24); }
    BOOL GetIncludeBaseStyle() const { return IsIncluded(incBaseStyle); }
    CGXStyle& SetIncludeBaseStyle(BOOL b) { return SetIncluded(incBaseStyle, b); }
    CGXStyle& SetFormat(DWORD n)
    {
        m_dwNumber = (m_dwNumber & ~0x1Fu) | (n & 0x1F);
        m_dwInclude |= incFormat;
        return *this;
    }
    DWORD GetFormat() const { return m_dwNumber & 0x1F; }
    BOOL GetIncludeFormat() const { return IsIncluded(incFormat); }
    CGXStyle& SetIncludeFormat(BOOL b) { return SetIncluded(incFormat, b); }
    CGXStyle& SetPlaces(DWORD n)
    {
        m_dwNumber = (m_dwNumber & ~0x1E0u) | ((n & 0xF) << 5);
        m_dwInclude |= incPlaces;
        return *this;
    }
    DWORD GetPlaces() const { return (m_dwNumber >> 5) & 0xF; }
    BOOL GetIncludePlaces() const { return IsIncluded(incPlaces); }
    CGXStyle& SetIncludePlaces(BOOL b) { return SetIncluded(incPlaces, b); }
    CGXStyle& SetItemDataPtr(DWORD_PTR p)
    {
        m_dwItemData = p;
        m_dwInclude |= incItemData;
        return *this;
    }
    DWORD_PTR GetItemDataPtr() const { return m_dwItemData; }
    BOOL GetIncludeItemDataPtr() const { return IsIncluded(incItemData); }
    CGXStyle& SetIncludeItemDataPtr(BOOL b) { return SetIncluded(incItemData, b); }
    GX_STYLE_OPTION(FloodCell, BOOL, gxOptFloodCell)
    GX_STYLE_OPTION(FloatCell, BOOL, gxOptFloatCell)
    GX_STYLE_OPTION(MergeCell, DWORD, gxOptMergeCell)
#undef GX_STYLE_OPTION

    // ---- colours and interior ----
    CGXStyle& SetTextColor(COLORREF color);
    // The packed value: a system colour as its current colour with 254 minus its number on top.
    COLORREF GetTextColor() const;
    // The colour for drawing.
    COLORREF ResolveTextColor() const;
    DWORD GetTextColorKind() const { return GetOptionField(gxOptTextColorKind); }
    DWORD GetTextColorField() const { return m_dwColor & 0xFFFFFF; }
    BOOL GetIncludeTextColor() const { return IsIncluded(incTextColor); }
    CGXStyle& SetIncludeTextColor(BOOL b) { return SetIncluded(incTextColor, b); }
    CGXStyle& SetInterior(const CGXPackedBrush& brush)
    {
        m_brushInterior = brush;
        m_dwInclude |= incInterior;
        return *this;
    }
    CGXStyle& SetInteriorColor(COLORREF color) { return SetInterior(CGXPackedBrush(GX_BS_SOLID, color)); }
    const CGXPackedBrush& GetInterior() const { return m_brushInterior; }
    BOOL GetIncludeInterior() const { return IsIncluded(incInterior); }
    CGXStyle& SetIncludeInterior(BOOL b) { return SetIncluded(incInterior, b); }

    // ---- borders ----
    CGXStyle& SetBorders(int nBorder, const CGXPackedPen& pen);
    // Copies all four pens from a block of four, or removes the borders for null.
    CGXStyle& CopyBorders(const CGXPackedPen* pBorders);
    CGXStyle& ExcludeBorder(int nBorder);
    // The pen of one border; a not-set pen when the style has none.
    const CGXPackedPen& GetBorders(int nBorder) const;
    BOOL GetIncludeBorders() const { return IsIncluded(incBorders); }
    BOOL GetIncludeBorders(int nBorder) const { return m_pBorders && (*m_pBorders)[size_t(nBorder & 3)].GetInclude(); }
    const CGXPackedPen* GetBordersBlock() const { return m_pBorders ? m_pBorders->data() : nullptr; }

    // ---- font ----
    CGXStyle& ChangeFont(const CGXFont& font, int mode);
    CGXStyle& SetFont(const CGXFont& font) { return ChangeFont(font, gxCopy); }
    // The style's font part; an empty part when it has none.
    const CGXFont& GetFont() const;
    const CGXFont* GetFontPtr() const { return m_pFont.get(); }
    // Takes ownership of a font part (null removes the font).
    CGXStyle& AdoptFont(CGXFont* pFont);
    BOOL GetIncludeFont() const { return IsIncluded(incFont); }
    CGXStyle& SetIncludeFont(BOOL b);

    // ---- value and choice list ----
    CGXStyle& SetValue(LPCTSTR pszValue);
    CGXStyle& SetValue(const CString& s) { return SetValue(LPCTSTR(s)); }
    CGXStyle& SetValueNumber(DWORD dw);
    const CString& GetValue() const { return m_strValue; }
    const CString& GetValueRef() const { return m_strValue; }
    // 0 text, 1 number.
    DWORD GetValueType() const { return GetOptionField(gxOptValueType); }
    CGXStyle& SetValueType(DWORD n)
    {
        SetOptionBits(gxOptValueType, n);
        return *this;
    }
    BOOL GetIncludeValue() const { return IsIncluded(incValue); }
    CGXStyle& SetIncludeValue(BOOL b);
    CGXStyle& SetChoiceList(LPCTSTR psz)
    {
        m_strChoices = psz;
        m_dwInclude |= incChoiceList;
        return *this;
    }
    CGXStyle& SetChoicesList(LPCTSTR psz) { return SetChoiceList(psz); }
    CGXStyle& SetChoicesListText(LPCTSTR psz) { return SetChoiceList(psz); }
    const CString& GetChoiceList() const { return m_strChoices; }
    BOOL GetIncludeChoiceList() const { return IsIncluded(incChoiceList); }
    CGXStyle& SetIncludeChoiceList(BOOL b);

    // ---- user attributes ----
    // The attribute, or one shared empty attribute (never null).
    const CGXAbstractUserAttribute& GetUserAttribute(WORD nId) const;
    BOOL HasUserAttribute(WORD nId) const;
    // Takes ownership of pAttribute.
    CGXStyle& SetUserAttributePtr(WORD nId, CGXAbstractUserAttribute* pAttribute);
    CGXStyle& SetUserAttribute(WORD nId, LPCTSTR pszValue);
    CGXStyle& SetUserAttribute(WORD nId, const CGXAbstractUserAttribute& attribute)
    {
        return SetUserAttributePtr(nId, attribute.Clone());
    }
    CGXStyle& SetUserAttributeText(WORD nId, LPCTSTR pszValue) { return SetUserAttribute(nId, pszValue); }
    CGXStyle& IncludeUserAttribute(WORD nId, BOOL b);
    CGXStyle& CopyUserAttributes(const CGXUserAttributeMap* pMap);
    const CGXUserAttributeMap* GetUserAttributeMap() const { return m_pUserAttributes.get(); }
    // Takes ownership of a map (null or empty removes the user attributes).
    CGXStyle& AdoptUserAttributes(CGXUserAttributeMap* pMap);
    BOOL GetIncludeUserAttributes() const { return IsIncluded(incUserAttributes); }

    // One text entry of the style through the profile service.
    void WriteProfile(LPCTSTR pszSection, LPCTSTR pszEntry, LPCTSTR pszValue) const;

private:
    void SetOptionBits(GXStyleOption o, DWORD bits)
    {
        m_dwOptions = (m_dwOptions & ~kOptions[o].Mask()) | ((bits << kOptions[o].nShift) & kOptions[o].Mask());
    }
    std::array<CGXPackedPen, 4>& Borders();
    void TakeBordersFrom(const CGXStyle& src);

    DWORD m_dwInclude = 0;
    WORD m_nMaxLength = 0;
    CGXPackedBrush m_brushInterior;
    WORD m_nControl = 0;
    DWORD m_dwOptions = 0;
    DWORD m_dwColor = 0;
    DWORD m_dwNumber = 0;
    std::unique_ptr<std::array<CGXPackedPen, 4>> m_pBorders;
    std::unique_ptr<CGXFont> m_pFont;
    CString m_strValue;
    CString m_strChoices;
    std::unique_ptr<CGXUserAttributeMap> m_pUserAttributes;
    DWORD_PTR m_dwItemData = 0;
};

// No two option fields share a bit.
static_assert([] {
    DWORD used = 0;
    for (const GXStyleOptionField& f : CGXStyle::kOptions) {
        if (used & f.Mask()) return false;
        used |= f.Mask();
    }
    return true;
}());

// Reads one archived style pointer (null allowed); throws bad class for any other object.
void ArchiveExtractStyle(CArchive& ar, CGXStyle*& pStyle);
