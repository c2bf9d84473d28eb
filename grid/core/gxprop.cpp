/*
 * Implements the printer set-up and the grid-wide properties. CGXPrintDevice keeps its own byte
 * copies of the device-names and device-mode blocks, plus a printer DC it makes on request; any
 * change to the blocks drops that DC. Finding the default printer, making the DC, the set-up
 * dialog and handle copies are passed to the printer service in the library state; without that
 * service each call does nothing, returns FALSE or returns null. CGXProperties builds its defaults
 * in the constructor and passes copying, archiving, profile access and header and footer drawing
 * to other process-wide handlers in the same way. User properties live in a map keyed by id, and
 * each entry owns its style.
 */
#include "grid/core/gxids.h"
#include "grid/core/gxprop.h"

#include <cstring>

#include "grid/core/gxcolor.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxserial.h"
#include "grid/core/gxstate.h"
#include "platform/gdi/devblocks.h"
#include "platform/sys/system.h"

// The class schema is 1 here, and CGXPrintDevice::Serialize also writes and checks its own WORD 1
// inside the data.
IMPLEMENT_SERIAL(CGXPrintDevice, CObject, 1)
IMPLEMENT_SERIAL(CGXProperties, CObject, 0)

// ---- printer set-up ----

void CGXPrintDevice::CreateDeviceHandles(const BYTE* pNames, DWORD nNames, const BYTE* pMode, DWORD nMode)
{
    // Freeing first releases the cached DC and empties both blocks. A null pointer or zero size
    // then leaves that block empty, so nMode 0 gives a set-up with names but no mode.
    FreeDeviceHandles();
    if (pNames && nNames) m_names.assign(pNames, pNames + nNames);
    if (pMode && nMode) m_mode.assign(pMode, pMode + nMode);
}

void CGXPrintDevice::FreeDeviceHandles()
{
    ResetPrintDC();
    m_names.clear();
    m_mode.clear();
}

BOOL CGXPrintDevice::CompareDeviceData(const BYTE* pNames, DWORD nNames, const BYTE* pMode, DWORD nMode) const
{
    auto same = [](const std::vector<BYTE>& v, const BYTE* p, DWORD n) {
        // A null pointer counts as size 0, so an empty stored block equals (nullptr, 5) but not
        // (p, 5).
        if (!p) n = 0;
        return v.size() == n && (n == 0 || std::memcmp(v.data(), p, n) == 0);
    };
    return same(m_names, pNames, nNames) && same(m_mode, pMode, nMode);
}

void CGXPrintDevice::GetDeviceDataOf(HGLOBAL hNames, HGLOBAL hMode, std::vector<BYTE>& names, std::vector<BYTE>& mode)
{
    names = PvGlobalBytes(hNames);
    mode = PvGlobalBytes(hMode);
}

void CGXPrintDevice::CopyDeviceHandles(HGLOBAL hNames, HGLOBAL hMode)
{
    std::vector<BYTE> names, mode;
    GetDeviceDataOf(hNames, hMode, names, mode);
    // An empty vector may give a null data pointer; with size 0 the block just stays empty.
    CreateDeviceHandles(names.data(), DWORD(names.size()), mode.data(), DWORD(mode.size()));
}

BOOL CGXPrintDevice::CompareDeviceHandles(HGLOBAL hNames, HGLOBAL hMode) const
{
    std::vector<BYTE> names, mode;
    GetDeviceDataOf(hNames, hMode, names, mode);
    return CompareDeviceData(names.data(), DWORD(names.size()), mode.data(), DWORD(mode.size()));
}

void CGXPrintDevice::EnsureDevice()
{
    // Only the names block decides: a set-up holding a mode block but no names still asks for the
    // default printer.
    if (!HasDevice())
        if (CGXAbstractPrintDeviceImp* imp = GXGetAppData()->m_pPrintDeviceImp) imp->TakeDefaultPrinter(*this);
}

void CGXPrintDevice::Assign(const CGXPrintDevice& other)
{
    if (&other == this) return;
    // The DC belongs to the old printer, so it is dropped before the blocks are replaced.
    ResetPrintDC();
    m_names = other.m_names;
    m_mode = other.m_mode;
}

HDC CGXPrintDevice::GetPrintDC()
{
    // If the service returns null, nothing is cached and the next call tries again.
    if (!m_hPrintDC)
        if (CGXAbstractPrintDeviceImp* imp = GXGetAppData()->m_pPrintDeviceImp)
            m_hPrintDC = imp->CreatePrinterDC(*this);
    return m_hPrintDC;
}

void CGXPrintDevice::ResetPrintDC()
{
    if (m_hPrintDC) DeleteDC(m_hPrintDC);
    m_hPrintDC = nullptr;
}

BOOL CGXPrintDevice::CreateHandleCopies(HGLOBAL& hNames, HGLOBAL& hMode) const
{
    // Both outputs are nulled first, so a caller sees null handles when no service exists or the
    // service fails.
    hNames = hMode = nullptr;
    CGXAbstractPrintDeviceImp* imp = GXGetAppData()->m_pPrintDeviceImp;
    return imp ? imp->CreateHandleCopies(*this, hNames, hMode) : FALSE;
}

BOOL CGXPrintDevice::DoPrintSetup()
{
    CGXAbstractPrintDeviceImp* imp = GXGetAppData()->m_pPrintDeviceImp;
    return imp ? imp->PrintSetup(*this) : FALSE;
}

void CGXPrintDevice::ApplyToApp() const
{
    if (CGXAbstractPrintDeviceImp* imp = GXGetAppData()->m_pPrintDeviceImp) imp->ApplyToApp(*this);
}

void CGXPrintDevice::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << WORD(1) << DWORD(m_names.size());
        ar.Write(m_names.data(), UINT(m_names.size()));
        ar << DWORD(m_mode.size());
        ar.Write(m_mode.data(), UINT(m_mode.size()));
        return;
    }
    WORD schema;
    ar >> schema;
    // Any schema other than 1 aborts loading with an archive exception.
    if (schema != 1) AfxThrowArchiveException(CArchiveException::badSchema);
    std::vector<BYTE> blocks[2];
    for (auto& block : blocks) {
        DWORD n;
        ar >> n;
        ar.CheckCount(n, 1);
        block.resize(n);
        if (n) ar.EnsureRead(block.data(), n);
    }
    // The blocks are read in stored order, names then mode, and taking them also drops any cached
    // DC.
    CreateDeviceHandles(blocks[0].data(), DWORD(blocks[0].size()), blocks[1].data(), DWORD(blocks[1].size()));
}

// ---- properties ----

namespace {
CString LoadText(UINT nId, LPCTSTR pszFallback)
{
    CString s;
    // A missing string resource falls back to the built-in text.
    if (!s.LoadString(nId)) s = pszFallback;
    return s;
}
}  // namespace

CGXProperties::CGXProperties()
{
    static const struct {
        UINT id;
        const char* text;
    } borders[5] = {
        {GX_IDS_CURRENTCELL_INVERTTHIN, "Invert Thin."}, {GX_IDS_CURRENTCELL_INVERTTHICK, "Invert Thick."},
        {GX_IDS_CURRENTCELL_THINBORDER, "Thin Border."}, {GX_IDS_CURRENTCELL_THICKBORDER, "Thick Border."},
        {GX_IDS_CURRENTCELL_NOBORDER, "No Border."},
    };
    // Index order matters: AddDefaultUserProperties joins these five texts in order and uses entry
    // 0 as the default value.
    for (int i = 0; i < 5; i++) m_sBorderTexts[i] = LoadText(borders[i].id, borders[i].text);

    // The list starts empty, so these five colours get indices 0 to 4 in this order.
    AddColorProperty(GX_IDS_COLOR_GRIDLINES, GXSYSCOLOR(COLOR_GRAYTEXT));
    AddColorProperty(GX_IDS_COLOR_FIXEDLINES, GXSYSCOLOR(COLOR_ACTIVECAPTION));
    AddColorProperty(GX_IDS_COLOR_TRACKINGLINE, RGB(255, 0, 0));
    AddColorProperty(GX_IDS_COLOR_DRAGGINGLINE, RGB(255, 0, 0));
    AddColorProperty(GX_IDS_COLOR_BACKGROUND, GXSYSCOLOR(COLOR_BTNFACE));

    const int dpi = 96;
    // With dpi 96, left and bottom are 144 and top and right are 96; each distance is 96*4/10 = 38
    // after integer division.
    m_nMargins[gxMarginLeft] = dpi * 3 / 2;
    m_nMargins[gxMarginTop] = dpi;
    m_nMargins[gxMarginBottom] = dpi * 3 / 2;
    m_nMargins[gxMarginRight] = dpi;
    m_nDistances[0] = m_nDistances[1] = dpi * 4 / 10;

    // Token indices 0 to 5 follow this order, and GetTokenText reads m_tokenValues by the same
    // index.
    for (const char* t : {"$F", "$A", "$P", "$N", "$D", "$R"}) AddToken(t);

    // Header: 3 rows by 10 columns, with "$R" in cell (1,2) in a 16-point bold font. Footer: "$D"
    // in (1,1) and "$P/$N" in (1,3).
    m_dataHeader.SetRowCount(3);
    m_dataHeader.SetColCount(10);
    CGXStyle title;
    title.SetValue("$R").ChangeFont(CGXFont().SetSize(16).SetBold(TRUE), gxCopy);
    m_dataHeader.StoreStyleRowCol(1, 2, &title, gxOverride);
    m_dataFooter.SetRowCount(3);
    m_dataFooter.SetColCount(10);
    m_dataFooter.StoreValueRowCol(1, 1, "$D", gxOverride);
    m_dataFooter.StoreValueRowCol(1, 3, "$P/$N", gxOverride);
}

// Delegating first builds the defaults, so without the copy service the copy keeps those defaults.
CGXProperties::CGXProperties(const CGXProperties& other) : CGXProperties() { Assign(other); }

int CGXProperties::CalcHeaderFooterHeight(CDC* pDC, CGXData& data, CGXStylesMap* pStylesMap)
{
    CGXAbstractHeaderFooterImp* imp = GXGetAppData()->m_pHeaderFooterImp;
    return imp ? imp->CalcHeaderFooterHeight(this, pDC, data, pStylesMap) : 0;
}

void CGXProperties::DrawHeaderFooter(CDC* pDC, CPrintInfo* pInfo, CDocument* pDocument, CGXGridParam* pParam)
{
    if (CGXAbstractHeaderFooterImp* imp = GXGetAppData()->m_pHeaderFooterImp)
        imp->DrawHeaderFooter(this, pDC, pInfo, pDocument, pParam);
}

CString CGXProperties::GetTokenText(int nToken) const
{
    // An index outside the page's token values gives an empty string.
    return nToken >= 0 && nToken < m_tokenValues.GetSize() ? m_tokenValues[nToken] : CString();
}

void CGXProperties::Assign(const CGXProperties& other)
{
    if (&other == this) return;
    if (CGXAbstractGridParamCopyOperatorImp* imp = GXGetAppData()->m_pParamCopyOperatorImp)
        imp->CopyProperties(*this, other);
}

void CGXProperties::Serialize(CArchive& ar)
{
    if (CGXAbstractGridDocSerializeImp* imp = GXGetAppData()->m_pDocSerializeImp) imp->SerializeProperties(*this, ar);
}

void CGXProperties::WriteProfile()
{
    if (CGXAbstractGridProfileImp* imp = GXGetAppData()->m_pProfileImp) imp->WriteProperties(*this);
}

BOOL CGXProperties::ReadProfile()
{
    CGXAbstractGridProfileImp* imp = GXGetAppData()->m_pProfileImp;
    return imp ? imp->ReadProperties(*this) : FALSE;
}

int CGXProperties::AddColorProperty(UINT nStringId, COLORREF color)
{
    CString name;
    // A missing resource gives a name such as "COLOR" followed by the id. A name already present
    // returns its old index and leaves its colour unchanged.
    if (!name.LoadString(nStringId)) name.Format("COLOR%u", nStringId);
    for (INT_PTR i = 0; i < m_colorNames.GetSize(); i++)
        if (m_colorNames[i] == name) return int(i);
    // The colour is placed at the index the name is about to get, so both arrays stay in step; for
    // example, a third new name lands at index 2 in each.
    m_colors.SetAtGrow(m_colorNames.GetSize(), color);
    return int(m_colorNames.Add(name));
}

COLORREF CGXProperties::GetColor(int nIndex) const
{
    // An index out of range reads as 0 rather than failing.
    return nIndex >= 0 && nIndex < m_colors.GetSize() ? m_colors[nIndex] : 0;
}

void CGXProperties::SetColor(int nIndex, COLORREF color)
{
    if (nIndex >= 0 && nIndex < m_colors.GetSize()) m_colors[nIndex] = color;
}

void CGXProperties::AddUserProperty(WORD nId, const CGXStyle& style)
{
    auto it = m_userProperties.find(nId);
    if (it != m_userProperties.end()) {
        // For a known id only the style is replaced; the stored name is kept.
        it->second->pStyle.reset(style.Clone());
        return;
    }
    CString name;
    if (!name.LoadString(nId)) name.Format("USERPROP%u", nId);
    RestoreUserProperty(nId, name, style.Clone());
}

// Any entry with the same id is replaced outright, name and style together.
void CGXProperties::RestoreUserProperty(WORD nId, LPCTSTR pszName, CGXStyle* pStyle)
{
    auto e = std::make_unique<CGXPropertyEntry>();
    e->nId = nId;
    e->sName = pszName;
    e->pStyle.reset(pStyle);
    m_userProperties[nId] = std::move(e);
}

const CGXStyle& CGXProperties::GetUserPropertyStyle(WORD nId) const
{
    auto it = m_userProperties.find(nId);
    // Both an unknown id and an entry without a style fall back to m_styleDefault.
    return it != m_userProperties.end() && it->second->pStyle ? *it->second->pStyle : m_styleDefault;
}

void CGXProperties::AddDefaultUserProperties()
{
    CString choices;
    // The five border texts are joined with newlines into a drop-down choice list, and the first
    // text is the default value.
    for (int i = 0; i < 5; i++) {
        if (i) choices += "\n";
        choices += m_sBorderTexts[i];
    }
    CGXStyle s;
    s.SetControl(GX_IDS_CTRL_CBS_DROPDOWNLIST).SetChoiceList(choices).SetValue(m_sBorderTexts[0]);
    AddUserProperty(GX_IDS_UP_CURRENTCELL, s);
}
