/*
 * Implements a combo box cell whose choice list lines are tab-separated columns: the cell stores a
 * line's key column and shows its text column, and the drop-down shows the lines in columns under
 * an optional title header. Values are translated in both directions by LookupKey and LookupText,
 * which use per-id maps shared through the grid's parameter object when the style gives a unique
 * id, and search the style's choice list otherwise. The pop-up and its list box are created once,
 * hidden instead of destroyed, and refilled only when FillListBox sees a new cell, id or cache
 * generation. Storing a style that touches the list drops that id's maps and bumps the generation,
 * which forces the next fill to rebuild.
 */
#include "grid/controls/gxtabcombo.h"
#include "grid/core/gxcodes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "grid/core/gxdib.h"
#include "grid/core/gxdrawsvc.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxstymap.h"
#include "grid/core/gxuattr.h"
#include "platform/base/utf8.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/system.h"
#include "platform/win/win.h"

// Registered with CGXComboBox's class as its base.
const CGXControlClass CGXTabbedComboBox::classCGXTabbedComboBox = {"CGXTabbedComboBox", &CGXComboBox::classCGXComboBox};

namespace {

// Window positions count characters; texts are UTF-8.
int CharCount(const CString& s) { return PvUtf8CharCount(s, size_t(s.GetLength())); }

// The map key is the text's raw bytes, so map lookups match byte for byte, with case.
std::string Key(const CString& s) { return std::string(LPCTSTR(s), size_t(s.GetLength())); }

// True when a style sets the choice list or any of the seven tab-list attributes checked here;
// StoreStyleRange then drops the shared maps.
BOOL TouchesTabList(const CGXStyle& style)
{
    if (style.GetIncludeChoiceList()) return TRUE;
    for (WORD id :
         {GX_IDS_UA_TABLIST_KEYCOL, GX_IDS_UA_TABLIST_TEXTCOL, GX_IDS_UA_TABLIST_SHOWALLCOLS, GX_IDS_UA_TABLIST_TITLES,
          GX_IDS_UA_TABLIST_COLWIDTHS, GX_IDS_UA_TABLIST_SORTCOL, GX_IDS_UA_TABLIST_UNIQUEID})
        if (style.HasUserAttribute(id)) return TRUE;
    return FALSE;
}

}  // namespace

// ---- The shared lookup maps ----

CGXTabbedComboCache* CGXTabbedComboCache::Get(CGXGridCore* pGrid)
{
    // Without a grid or parameter object there is no cache, and callers fall back to searching the
    // choice list.
    CGXGridParam* pParam = pGrid ? pGrid->GetParam() : nullptr;
    if (!pParam) return nullptr;
    // The cache lives in the parameter's feature slot; a slot that holds no cache gets a new one.
    auto* p = dynamic_cast<CGXTabbedComboCache*>(pParam->GetFeatureObject(CGXGridParam::nTabbedComboCache));
    if (!p) {
        p = new CGXTabbedComboCache;
        pParam->SetFeatureObject(CGXGridParam::nTabbedComboCache, p);
    }
    return p;
}

// Returns null for an id with no maps yet; CacheMaps then builds them.
CGXTabbedComboCache::Maps* CGXTabbedComboCache::Find(long nId)
{
    auto it = m_maps.find(nId);
    return it == m_maps.end() ? nullptr : &it->second;
}

void CGXTabbedComboCache::Drop(long nId)
{
    // An id of -1 drops the maps of every id.
    if (nId == -1)
        m_maps.clear();
    else
        m_maps.erase(nId);
    // Bumped on every drop, even of an id that had no maps, so FillListBox sees any change as a
    // reason to rebuild.
    ++m_nGeneration;
}

// ---- The list ----

CGXTabbedComboLBox::CGXTabbedComboLBox(CGXTabbedComboBox* pOwner) : CGXComboListBox(pOwner), m_pTabbed(pOwner) {}

// Owner-draws one entry in columns, using the cell's colors unless the entry is selected.
void CGXTabbedComboLBox::DrawItem(LPDRAWITEMSTRUCT pDis)
{
    // Calls for an index outside the list, such as an empty list's focus paint, draw nothing.
    if (!pDis || int(pDis->itemID) < 0 || int(pDis->itemID) >= GetCount()) return;
    CDC* pDC = CDC::FromHandle(pDis->hDC);
    CString sText;
    GetText(int(pDis->itemID), sText);
    const BOOL bSelected = (pDis->itemState & ODS_SELECTED) != 0;
    // The cell colors are the ones CGXTabbedComboBox::Draw last cached for the current cell.
    const COLORREF back = bSelected ? ::GetSysColor(COLOR_HIGHLIGHT) : m_pTabbed->GetCellBackColor();
    const COLORREF fore = bSelected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : m_pTabbed->GetCellTextColor();
    const CGXTabbedComboBox::Settings& s = m_pTabbed->GetSettings();
    const CRect rect(pDis->rcItem);
    // Only the text column: drawn as one field across the entry.
    DrawTabbedItem(pDC, rect, sText, !s.bShowAllCols, s.nTextCol, m_pTabbed->GetColumnCount(), m_pTabbed->GetTabStops(),
                   back, fore);
    if (pDis->itemState & ODS_FOCUS) pDC->DrawFocusRect(&rect);
}

// Starts from the control's line height and lets MeasureTabbedItemHeight change it for the entry's
// text.
void CGXTabbedComboLBox::MeasureItem(LPMEASUREITEMSTRUCT pMis)
{
    if (!pMis) return;
    int nHeight = m_pTabbed->GetLineHeight();
    if (int(pMis->itemID) >= 0 && int(pMis->itemID) < GetCount()) {
        CString sText;
        GetText(int(pMis->itemID), sText);
        MeasureTabbedItemHeight(sText, FALSE, m_pTabbed->GetSettings().nTextCol, CGXTabbedComboBox::kMaxColumns,
                                nHeight);
    }
    // Never zero, even before any font was measured.
    pMis->itemHeight = UINT(std::max(1, nHeight));
}

// ---- The control ----

CGXTabbedComboBox::CGXTabbedComboBox(CGXGridCore* pGrid, UINT nEditID, UINT nListBoxID, UINT nFlags)
    : CGXComboBox(pGrid, nEditID, nListBoxID, nFlags)
{
    m_bFitButtonHeight = FALSE;
}

CGXTabbedComboBox::~CGXTabbedComboBox()
{
    // The kept pop-up goes with the control; the base has nothing left to close.
    m_pDropDown = nullptr;
    // The kept pop-up is destroyed before the header window.
    m_pKeptDropDown.reset();
    m_pHeader.reset();
}

// Registers six of the tab-list attributes with the styles map; the show-all and titles flags are
// edited as 3D check boxes.
void CGXTabbedComboBox::AddUserAttributes(CGXStylesMap* pStylesMap)
{
    if (!pStylesMap) return;
    CGXStyle checkStyle;
    checkStyle.SetControl(WORD(GX_IDS_CTRL_CHECKBOX3D));
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_KEYCOL);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_TEXTCOL);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_SHOWALLCOLS, &checkStyle);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_TITLES, &checkStyle);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_SORTCOL);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_UNIQUEID);
}

// Turns the cell's tab-list attributes into Settings, each with a default when absent or empty.
CGXTabbedComboBox::Settings CGXTabbedComboBox::ReadSettings(const CGXStyle& style)
{
    Settings s;
    // Numbers are read as numbers: a cell drawn reads these, and no text is made for them.
    auto number = [&](WORD id, long def) -> long {
        if (!style.HasUserAttribute(id)) return def;
        const CGXAbstractUserAttribute& a = style.GetUserAttribute(id);
        const auto* u = dynamic_cast<const CGXUserAttribute*>(&a);
        // An attribute set but empty counts as absent.
        if (u && u->GetKind() == CGXUserAttribute::vtEmpty) return def;
        // Text values go through atol: "5x" gives 5 and "abc" gives 0.
        if (!u || u->GetKind() == CGXUserAttribute::vtShortText || u->GetKind() == CGXUserAttribute::vtLongText) {
            const CString v = a.GetValueText();
            return v.IsEmpty() ? def : std::atol(v);
        }
        return a.GetLong();
    };
    // Column numbers are clamped to -1 through 0x7FFF: "-7" gives -1, which the key and text
    // columns then raise to 0, while the sort column keeps -1 as "no sort".
    auto column = [&](WORD id, int def) { return int(std::clamp<long>(number(id, def), -1, 0x7FFF)); };
    s.nKeyCol = std::max(0, column(GX_IDS_UA_TABLIST_KEYCOL, 0));
    s.nTextCol = std::max(0, column(GX_IDS_UA_TABLIST_TEXTCOL, 0));
    // All columns are shown unless the attribute is 0; titles are off unless set.
    s.bShowAllCols = number(GX_IDS_UA_TABLIST_SHOWALLCOLS, 1) != 0;
    s.bTitles = number(GX_IDS_UA_TABLIST_TITLES, 0) != 0;
    if (style.HasUserAttribute(GX_IDS_UA_TABLIST_COLWIDTHS))
        s.strWidths = style.GetUserAttribute(GX_IDS_UA_TABLIST_COLWIDTHS).GetValueText();
    s.nSortCol = column(GX_IDS_UA_TABLIST_SORTCOL, -1);
    // An id below 1 means no shared maps for this cell.
    s.nUniqueId = number(GX_IDS_UA_TABLIST_UNIQUEID, 0);
    return s;
}

// Returns the zero-based nField-th tab-separated field of sLine, or empty when there are fewer
// fields. For "7\tRed\tx", field 1 is "Red", field 2 is "x" and field 3 is empty.
CString CGXTabbedComboBox::Field(const CString& sLine, int nField)
{
    const char* p = sLine;
    for (int i = 0; i < nField && p; ++i) {
        p = std::strchr(p, '\t');
        if (p) ++p;
    }
    if (!p) return CString();
    const char* e = std::strchr(p, '\t');
    return e ? CString(p, int(e - p)) : CString(p);
}

// Builds an id's maps once, from the first cell that asks; later cells with the same id reuse them
// whatever their own list holds, until StoreStyleRange drops that id.
CGXTabbedComboCache::Maps* CGXTabbedComboBox::CacheMaps(const CGXStyle& style, const Settings& s)
{
    if (s.nUniqueId < 1) return nullptr;
    CGXTabbedComboCache* pCache = CGXTabbedComboCache::Get(m_pGrid);
    if (!pCache) return nullptr;
    if (CGXTabbedComboCache::Maps* p = pCache->Find(s.nUniqueId)) return p;
    CGXTabbedComboCache::Maps& maps = pCache->Add(s.nUniqueId);
    // A style without a choice list yields empty maps, which still stay cached.
    CGXChoiceListReader lines(style.GetIncludeChoiceList() ? LPCTSTR(style.GetChoiceList()) : "");
    CString sLine;
    for (BOOL bFirst = TRUE; lines.Next(sLine); bFirst = FALSE) {
        // The title line is not a value and gets no map entries.
        if (bFirst && s.bTitles) continue;
        maps.byKey.emplace(Key(Field(sLine, s.nKeyCol)), sLine);
        maps.byText.emplace(Key(Field(sLine, s.nTextCol)), sLine);
    }
    return &maps;
}

// Finds the line whose key column is sKey, through the id's maps when there are any.
BOOL CGXTabbedComboBox::LookupKey(const CGXStyle& style, const CString& sKey, CString& sLine)
{
    const Settings s = ReadSettings(style);
    if (CGXTabbedComboCache::Maps* p = CacheMaps(style, s)) {
        auto it = p->byKey.find(Key(sKey));
        if (it == p->byKey.end()) return FALSE;
        sLine = it->second;
        return TRUE;
    }
    if (!style.GetIncludeChoiceList()) return FALSE;
    // TRUE here asks for an entry matching sKey in full; ValidateText and AutoComplete pass FALSE
    // to accept a prefix.
    return FindChoiceListEntry(style.GetChoiceList(), sKey, s.nKeyCol, s.bTitles, TRUE, sLine) >= 0;
}

// The mirror of LookupKey for the text column.
BOOL CGXTabbedComboBox::LookupText(const CGXStyle& style, const CString& sText, CString& sLine)
{
    const Settings s = ReadSettings(style);
    if (CGXTabbedComboCache::Maps* p = CacheMaps(style, s)) {
        auto it = p->byText.find(Key(sText));
        if (it == p->byText.end()) return FALSE;
        sLine = it->second;
        return TRUE;
    }
    if (!style.GetIncludeChoiceList()) return FALSE;
    return FindChoiceListEntry(style.GetChoiceList(), sText, s.nTextCol, s.bTitles, TRUE, sLine) >= 0;
}

// ---- Binding and values ----

void CGXTabbedComboBox::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    // Settings are read once per cell here; the list, header and fill code use m_settings.
    CGXComboBox::InitForCell(nRow, nCol);
    m_settings = ReadSettings(GetCellStyle());
    // A null text loads the stored value of the cell just bound.
    SetCellValue(nullptr);
    SetModified(FALSE);
    // Makes the next FillListBox consider rebuilding, since the kept list may still hold another
    // cell's entries.
    m_bListFilled = FALSE;
    if (HasWindow()) m_pWnd->SetReadOnly(IsCellReadOnly() || m_pGrid->IsReadOnly() || GetCellStyle().GetReadOnly());
    if (!m_bActive) m_pButton->Refresh();
}

// A modified cell fails validation when its text names no line, before the base validation runs.
BOOL CGXTabbedComboBox::Validate()
{
    if (IsActive() && IsModified()) {
        CString sKey;
        if (!GetEditText(sKey)) return FALSE;
    }
    return CGXComboBox::Validate();
}

// Shows the text column of the line whose key is the given value, or of the stored value when
// pszText is null.
void CGXTabbedComboBox::SetCellValue(LPCTSTR pszText)
{
    if (!HasWindow() || !m_bInit) return;
    const CString sKey = pszText ? CString(pszText) : m_pGrid->StoredCellValueText(m_nRow, m_nCol);
    const CGXStyle& style = GetCellStyle();
    CString sLine, sText;
    // A key that matches no line leaves the edit window empty.
    if (LookupKey(style, sKey, sLine)) sText = Field(sLine, ReadSettings(style).nTextCol);
    SetEditWindowText(sText);
    // Selects all of the shown text.
    m_pWnd->SetSel(0, -1);
    // Keeps the kept list's selection in step, but only once it has been filled.
    if (m_bListFilled && m_pKeptDropDown && m_pKeptDropDown->GetListBox())
        SelectEntryOfText(m_pKeptDropDown->GetListBox(), sText);
    if (m_bActive) {
        Refloat();
        m_pGrid->RedrawCells(m_nRow, m_nCol, m_nRow, m_nCol, GX_INVALIDATE);
    }
}

// Returns in sText the key of the shown text, from the window while active and from the cell
// otherwise.
BOOL CGXTabbedComboBox::GetEditText(CString& sText)
{
    if (!m_bInit) return FALSE;
    CString sShown;
    if (m_bActive)
        GetWindowTextOf(sShown);
    else
        CGXEditControl::GetCellValueText(sShown);
    // Empty text maps to an empty key and counts as valid.
    if (sShown.IsEmpty()) {
        sText.Empty();
        return TRUE;
    }
    CString sLine;
    const CGXStyle& style = GetCellStyle();
    // Text that names no line fails, leaving sText as it was.
    if (!LookupText(style, sShown, sLine)) return FALSE;
    sText = Field(sLine, ReadSettings(style).nKeyCol);
    return TRUE;
}

// Translates a key, given or taken from the style's value, into its text column; an unknown key
// gives FALSE and an empty result.
BOOL CGXTabbedComboBox::GetDisplayText(CString& sResult, ROWCOL, ROWCOL, LPCTSTR pszValue, const CGXStyle& style)
{
    const CString sKey = pszValue ? CString(pszValue) : style.GetIncludeValue() ? style.GetValue() : CString();
    sResult.Empty();
    CString sLine;
    if (!LookupKey(style, sKey, sLine)) return FALSE;
    sResult = Field(sLine, ReadSettings(style).nTextCol);
    return TRUE;
}

// Translates shown text back into its key in place; empty text stays empty and succeeds.
BOOL CGXTabbedComboBox::ConvertDisplayText(CString& sText, ROWCOL, ROWCOL, const CGXStyle& style)
{
    if (sText.IsEmpty()) return TRUE;
    CString sLine;
    if (!LookupText(style, sText, sLine)) return FALSE;
    sText = Field(sLine, ReadSettings(style).nKeyCol);
    return TRUE;
}

// Accepts text that is empty, that matches a line's text column, or that is a prefix of one.
BOOL CGXTabbedComboBox::ValidateText(const CString& sText)
{
    if (sText.IsEmpty() || !m_bUseChoiceList || !m_bInit) return TRUE;
    const CGXStyle& style = GetCellStyle();
    const Settings s = ReadSettings(style);
    CGXTabbedComboCache::Maps* pMaps = CacheMaps(style, s);
    // Only an exact hit is found in the maps; a prefix needs the list search below.
    if (pMaps && pMaps->byText.count(Key(sText))) return TRUE;
    CString sLine;
    // A prefix such as "Re" matching "2\tRed" is then stored in byText, so later LookupText of
    // "Re" finds that line through the maps.
    if (!style.GetIncludeChoiceList() ||
        FindChoiceListEntry(style.GetChoiceList(), sText, s.nTextCol, s.bTitles, FALSE, sLine) < 0)
        return FALSE;
    // The prefix names its line from now on.
    if (pMaps) pMaps->byText.emplace(Key(sText), sLine);
    return TRUE;
}

// After the base stores the style, drops the shared maps when the list or its attributes change
// and releases the current cell when its binding is stale.
BOOL CGXTabbedComboBox::StoreStyleRange(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mt, int nType,
                                        const CGXStyle* pOldStyle)
{
    if (!CGXComboBox::StoreStyleRange(nRow, nCol, pStyle, mt, nType, pOldStyle)) return FALSE;
    // Only overriding or newly applied styles can change the list; other modes need nothing more.
    if (!pStyle || (mt != gxOverride && mt != gxApplyNew)) return TRUE;
    const BOOL bCurrent = m_pGrid->IsCurrentCellAt(nRow, nCol);
    if (TouchesTabList(*pStyle)) {
        // Any cell's new list invalidates the lookups of every cell sharing its id.
        long nId = ReadSettings(*pStyle).nUniqueId;
        // The id is looked for in the new style, then the old one, then the cell's composed style,
        // then the current cell's settings, so the right maps are dropped even when the change
        // does not name the id.
        if (nId < 1 && pOldStyle) nId = ReadSettings(*pOldStyle).nUniqueId;
        if (nId < 1) {
            CGXStyle composed;
            m_pGrid->ComposeCellStyle(nRow, nCol, composed);
            nId = ReadSettings(composed).nUniqueId;
        }
        if (nId < 1 && bCurrent) nId = m_settings.nUniqueId;
        // Dropping also bumps the generation, so every kept list sharing the id rebuilds on its
        // next fill.
        if (nId >= 1)
            if (CGXTabbedComboCache* pCache = CGXTabbedComboCache::Get(m_pGrid)) pCache->Drop(nId);
        // The current cell's control is released so its next use reads the new list and settings.
        if (bCurrent && IsInitializedFor(nRow, nCol)) ReleaseCell();
    } else if (bCurrent && IsInitializedFor(nRow, nCol) &&
               (pStyle->GetIncludeControl() || (pStyle->GetIncludeValue() && !IsModified()))) {
        // A new control or a new value also releases the current cell, but a new value does not
        // while the user's edits are unsaved.
        ReleaseCell();
    }
    return TRUE;
}

// Measures the widest and tallest text column over the list's lines in the style's font, starting
// at one line's height; the guard restores the old font on return.
CSize CGXTabbedComboBox::ChoiceListExtent(CDC* pDC, CGXGridCore* pGrid, const CGXStyle& style)
{
    const Settings s = ReadSettings(style);
    CDCStateGuard guard(pDC);
    guard.SelectFont(pGrid->LookupFont(style.GetFont()));
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    CSize content(0, tm.tmHeight);
    CGXChoiceListReader lines(style.GetChoiceList());
    CString sLine;
    for (BOOL bFirst = TRUE; lines.Next(sLine); bFirst = FALSE) {
        if (bFirst && s.bTitles) continue;
        const CString sText = Field(sLine, s.nTextCol);
        CSize one = pDC->GetTextExtent(sText, sText.GetLength());
        // A text that names a pooled bitmap is measured by the picture's size instead, with the
        // height made positive since a top-down DIB has a negative height.
        if (HGLOBAL h = CGXDIBPool::GetPool()->GetDIB(sText)) {
            LONG cx = 0, cy = 0;
            DWORD nColors = 0;
            if (GXInspectDIB(h, cx, cy, nColors)) one = CSize(int(cx), int(cy < 0 ? -cy : cy));
        }
        content.cx = std::max(content.cx, one.cx);
        content.cy = std::max(content.cy, one.cy);
    }
    return content;
}

// The cell needs room for its widest choice as well as its own text, once borders are added.
CSize CGXTabbedComboBox::ComputeContentSize(CDC* pDC, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, BOOL bVert)
{
    CSize size = CGXEditControl::ComputeContentSize(pDC, nRow, nCol, style, bVert);
    if (!pDC || !style.GetIncludeChoiceList()) return size;
    const CSize content = AddBorderToSize(ChoiceListExtent(pDC, m_pGrid, style), nRow, nCol, style);
    return CSize(std::max(size.cx, content.cx), std::max(size.cy, content.cy));
}

// Before drawing the current cell, caches its colors for the list box and, while active there, the
// line height of its font.
void CGXTabbedComboBox::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                             const CGXStyle* pStandardStyle)
{
    if (!pDC) return;
    if (m_pGrid->IsCurrentCellAt(nRow, nCol)) {
        m_rgbText = style.ResolveTextColor();
        m_rgbBack = style.GetInterior().ResolveBrushColor();
        if (m_bActive && IsInitializedFor(nRow, nCol)) {
            CDCStateGuard guard(pDC);
            guard.SelectFont(m_pGrid->LookupFont(style.GetFont()));
            TEXTMETRIC tm{};
            pDC->GetTextMetrics(&tm);
            m_nLineHeight = std::max<int>(1, tm.tmHeight);
        }
    }
    // An inactive cell, or any cell while printing, is drawn as text by the combo box; otherwise a
    // text naming a pooled bitmap draws the picture, and then CGXControl::Draw takes over from the
    // combo box's drawing.
    if (!(m_bActive && IsInitializedFor(nRow, nCol)) && !m_pGrid->IsPrinting()) {
        if (DrawPoolBitmap(*this, pDC, rect, nRow, nCol, style)) {
            CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
            return;
        }
    }
    CGXComboBox::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

// Draws the pooled bitmap named by the display text into the cell's inner rectangle, returning
// FALSE, having drawn nothing, when the text is empty, unknown or names no bitmap.
BOOL CGXTabbedComboBox::DrawPoolBitmap(CGXControl& control, CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol,
                                       const CGXStyle& style)
{
    CString sText;
    if (!control.GetDisplayText(sText, nRow, nCol, nullptr, style) || sText.IsEmpty()) return FALSE;
    HGLOBAL hDIB = CGXDIBPool::GetPool()->GetDIB(sText);
    if (!hDIB) return FALSE;
    control.Draw3dBackground(pDC, rect, style);
    const CRect inner = control.ComputeInnerRect(nRow, nCol, &rect, &style);
    UINT nFlags = 0;
    // Alignments the style does not set add no flags, and DT_LEFT and DT_TOP are zero, so the
    // picture then sits at the top left.
    if (style.GetIncludeHorizontalAlignment())
        nFlags |= style.GetHorizontalAlignment() == GX_ALIGN_CENTER  ? DT_CENTER
                  : style.GetHorizontalAlignment() == GX_ALIGN_RIGHT ? DT_RIGHT
                                                                     : DT_LEFT;
    if (style.GetIncludeVerticalAlignment())
        nFlags |= style.GetVerticalAlignment() == GX_ALIGN_VCENTER  ? DT_VCENTER
                  : style.GetVerticalAlignment() == GX_ALIGN_BOTTOM ? DT_BOTTOM
                                                                    : 0;
    DrawDIB(pDC->GetSafeHdc(), hDIB, inner, 0, nFlags);
    return TRUE;
}

// ---- Typing ----

BOOL CGXTabbedComboBox::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT flags)
{
    // Completion runs after the base has put the typed character into the window.
    const BOOL bHandled = CGXComboBox::HandleKeyMessage(message, wParam, lParam, flags);
    if (message == WM_CHAR && wParam >= 32 && m_bInit && !IsCellReadOnly()) AutoComplete();
    return bHandled;
}

BOOL CGXTabbedComboBox::OnEditChar(UINT nChar, UINT nRepCnt, UINT nFlags, LRESULT& result)
{
    const BOOL bHandled = CGXComboBox::OnEditChar(nChar, nRepCnt, nFlags, result);
    // Control characters and DEL, 127, add no text and trigger no completion.
    if (nChar >= 32 && nChar != 127 && m_bInit && !IsCellReadOnly()) AutoComplete();
    return bHandled;
}

// Completes the typed text to the first list text it names, selecting the added tail so the next
// keystroke replaces it.
void CGXTabbedComboBox::AutoComplete()
{
    if (!m_bAutoComplete || !m_bUseChoiceList || !m_bActive || !HasWindow() || IsCellReadOnly()) return;
    CString sTyped;
    GetWindowTextOf(sTyped);
    if (sTyped.IsEmpty()) return;
    const CGXStyle& style = GetCellStyle();
    const Settings s = ReadSettings(style);
    CString sLine;
    // An exact text match is tried first, then a prefix search of the list.
    if (!LookupText(style, sTyped, sLine) &&
        (!style.GetIncludeChoiceList() ||
         FindChoiceListEntry(style.GetChoiceList(), sTyped, s.nTextCol, s.bTitles, FALSE, sLine) < 0))
        return;
    const CString sFull = Field(sLine, s.nTextCol);
    // Typing a whole text, or completing nothing new, leaves the window alone.
    if (sFull == sTyped) return;
    SetEditWindowText(sFull);
    // The caret position counts characters: typing "Re" completed to "Red" selects from 2 to the
    // end, and "Ré" also gives 2 though it is 3 bytes.
    m_pWnd->SetSel(CharCount(sTyped), -1);
    SetModified(TRUE);
}

// ---- The kept drop-down ----

CGXGridCombo* CGXTabbedComboBox::CreateDropDownWindow(CWnd*, const CRect& rect)
{
    // One pop-up is kept per control and made again only when it has no window.
    if (!m_pKeptDropDown || !m_pKeptDropDown->GetSafeHwnd())
        m_pKeptDropDown = std::make_unique<CGXGridCombo>(this, rect);
    return m_pKeptDropDown.get();
}

CListBox* CGXTabbedComboBox::CreateListBox(CWnd* pParent, UINT nID)
{
    // The parent is always the drop-down that CreateDropDownWindow returned.
    auto* pDropDown = static_cast<CGXGridCombo*>(pParent);
    // The kept list box is reused with its entries, so a later fill can skip the rebuild.
    if (CListBox* pKept = pDropDown->GetListBox(); pKept && pKept->GetSafeHwnd()) return pKept;
    // Variable-height owner-draw entries with strings let MeasureItem size each entry and DrawItem
    // lay out its columns.
    const DWORD dwStyle = ListStyle() | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | WS_CHILD | WS_VISIBLE | WS_BORDER;
    return AttachListBox(pParent, std::make_unique<CGXTabbedComboLBox>(this), [&](CListBox* p, const CRect& rect) {
        return p->CreateEx(0, WC_COMBOLBOX, "", dwStyle, rect, pParent, nID);
    });
}

void CGXTabbedComboBox::DropDown(BOOL bShow)
{
    // Asking to show an already visible pop-up does nothing, so its list is not refilled.
    if (bShow && m_pKeptDropDown && m_pKeptDropDown->GetSafeHwnd() && m_pKeptDropDown->IsWindowVisible()) return;
    CGXComboBox::DropDown(bShow);
}

void CGXTabbedComboBox::DestroyDropDown(CGXGridCombo* pDropDown)
{
    // Pop-ups other than the kept one are destroyed by the base.
    if (!pDropDown || pDropDown != m_pKeptDropDown.get()) {
        CGXComboBox::DestroyDropDown(pDropDown);
        return;
    }
    // The kept pop-up and the title header are only hidden, inside WithFocusChangesIgnored and
    // WithPopupActive.
    WithFocusChangesIgnored([&] {
        WithPopupActive([&] {
            pDropDown->ShowWindow(SW_HIDE);
            if (m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->ShowWindow(SW_HIDE);
        });
    });
    // The hidden list box's input state is reset for the next drop-down.
    if (auto* pList = dynamic_cast<CGXTabbedComboLBox*>(pDropDown->GetListBox())) pList->ResetInput();
}

void CGXTabbedComboBox::ComputeListRect(CRect& rect, const CRect& rectCell)
{
    CGXComboBox::ComputeListRect(rect, rectCell);
    // Widened to fit all columns plus a scroll bar, as summed by RebuildList.
    if (rect.Width() < m_nTotalWidth) rect.right = rect.left + m_nTotalWidth;
}

// Returns the title header's height, or 0 without titles, creating the header window on first use
// and passing it the current column layout.
int CGXTabbedComboBox::HeaderHeight()
{
    if (!m_settings.bTitles) return 0;
    if (!m_pHeader) {
        m_pHeader = std::make_unique<CGXTabbedLBoxHeader>();
        m_pHeader->Create(GetGridWnd());
    }
    m_pHeader->m_bTabbed = m_settings.bShowAllCols;
    m_pHeader->m_nDisplayOffset = m_settings.nTextCol;
    m_pHeader->m_nTabStops = m_nColCount;
    // The header points at m_anTabStops, so each RebuildList shows up in it without another copy.
    m_pHeader->m_pTabStops = m_anTabStops;
    // The titles in the list's font, which measured the columns.
    m_pHeader->m_pFont = m_pListFont ? m_pListFont.get() : m_pFont;
    int nHeight = m_nLineHeight;
    // Without a measure DC the cell's line height is used.
    if (CDC* pDC = m_pGrid->GetMeasureDC()) {
        {
            CDCStateGuard guard(pDC);
            guard.SelectFont(m_pHeader->m_pFont);
            TEXTMETRIC tm{};
            pDC->GetTextMetrics(&tm);
            nHeight = tm.tmHeight;
        }
        // The guard's block closes first, so the old font is back before the DC is released.
        m_pGrid->ReleaseMeasureDC();
    }
    return nHeight + kHeaderPadding;
}

void CGXTabbedComboBox::PlaceHeader(const CRect& rect)
{
    if (!m_pHeader || !m_pHeader->GetSafeHwnd()) return;
    // Placed above all windows and shown, then repainted for the new place.
    m_pHeader->SetWindowPos(&CWnd::wndTopMost, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
    m_pHeader->Invalidate();
}

// Field 0 of an entry is always its text column, since RebuildList puts that column first.
void CGXTabbedComboBox::TakeListSelection(CListBox* pList)
{
    const int nSel = pList ? pList->GetCurSel() : -1;
    if (nSel < 0 || !HasWindow()) return;
    CString sEntry;
    pList->GetText(nSel, sEntry);
    PutChoiceText(Field(sEntry, 0));
}

// Selects the first entry whose first field equals sText, else the first whose field starts with
// it ignoring case, else none: for "re" with "Red" then "re", the exact "re" wins.
void CGXTabbedComboBox::SelectEntryOfText(CListBox* pList, const CString& sText)
{
    int nExact = -1, nPrefix = -1;
    if (!sText.IsEmpty()) {
        const int nLen = sText.GetLength();
        CString sEntry;
        for (int i = 0, n = pList->GetCount(); i < n && nExact < 0; ++i) {
            pList->GetText(i, sEntry);
            const CString sField = Field(sEntry, 0);
            if (sField == sText)
                nExact = i;
            else if (nPrefix < 0 && sField.GetLength() >= nLen && strncasecmp(sField, sText, size_t(nLen)) == 0)
                nPrefix = i;
        }
    }
    // -1 clears the selection when nothing matched or the text is empty.
    pList->SetCurSel(nExact >= 0 ? nExact : nPrefix);
}

// Refills the list from the cell's choice list, measuring each column and setting the tab stops,
// the title text and the total width.
void CGXTabbedComboBox::RebuildList(CListBox* pList)
{
    int widths[kMaxColumns];
    // -1 marks a column no line has reached; the count of columns is the measured run at the
    // front.
    std::fill(std::begin(widths), std::end(widths), -1);
    std::fill(std::begin(m_anTabStops), std::end(m_anTabStops), 0);
    m_nColCount = 0;
    m_nTotalWidth = 0;
    pList->ResetContent();
    // A list without titles leaves the header empty.
    if (m_pHeader) m_pHeader->m_strHeader.Empty();

    CString sList = GetCellStyle().GetIncludeChoiceList() ? GetCellStyle().GetChoiceList() : CString();
    if (!sList.IsEmpty()) {
        // Sorted once: the control's copy of the style keeps the order.
        if (m_settings.nSortCol >= 0) {
            // The sorted list goes into the control's copy of the style, and SORTCOL becomes "-1",
            // which ReadSettings reads as no sort, so later rebuilds keep this order.
            SortChoiceList(sList, m_settings.nSortCol, m_settings.bTitles);
            m_pStyle->SetChoiceList(sList);
            m_pStyle->SetUserAttribute(GX_IDS_UA_TABLIST_SORTCOL, "-1");
            m_settings.nSortCol = -1;
        }
        // Without a measure DC nothing is measured, no column is counted and every tab stop stays
        // 0.
        CDC* pDC = m_pGrid->GetMeasureDC();
        {
            CDCStateGuard guard(pDC);
            if (pDC) {
                guard.SelectFont(m_pGrid->LookupFont(GetCellStyle().GetFont()));
                TEXTMETRIC tm{};
                pDC->GetTextMetrics(&tm);
                m_nLineHeight = std::max<int>(1, tm.tmHeight);
            }
            CGXChoiceListReader lines(sList);
            CString sLine;
            for (BOOL bFirst = TRUE; lines.Next(sLine); bFirst = FALSE) {
                // Each line, the title too, widens the measured column widths.
                if (pDC) MeasureTabbedColumns(pDC, sLine, kMaxColumns, widths);
                // With a text column above 0 it is put in front: for column 1, "7\tRed\tx" becomes
                // "Red\t7\tRed\tx".
                const CString sEntry =
                    m_settings.nTextCol <= 0 ? sLine : Field(sLine, m_settings.nTextCol) + "\t" + sLine;
                // With titles on, the first line becomes the header's text, in the same form,
                // instead of an entry.
                if (bFirst && m_settings.bTitles) {
                    if (!m_pHeader) {
                        m_pHeader = std::make_unique<CGXTabbedLBoxHeader>();
                        m_pHeader->Create(GetGridWnd());
                    }
                    m_pHeader->m_strHeader = sEntry;
                } else {
                    pList->AddString(sEntry);
                }
            }
        }
        // Released after the guard's block has restored the DC.
        if (pDC) m_pGrid->ReleaseMeasureDC();
    }
    while (m_nColCount < kMaxColumns && widths[m_nColCount] >= 0) ++m_nColCount;

    // Column widths: a number given for a column, else what it measured (hidden unless shown).
    const char* p = m_settings.strWidths;
    // Tab stops are running sums: widths "40;0;60" give stops 40, 40 and 100, a zero width hiding
    // its column.
    int nSum = 0;
    for (int i = 0; i < m_nColCount; ++i) {
        int w = 0;
        // A run of digits is one column's width, capped at 0x7FFF; the non-digits after it are
        // skipped to the next number.
        if (p && *p >= '0' && *p <= '9') {
            while (*p >= '0' && *p <= '9') {
                w = std::min(w * 10 + (*p - '0'), 0x7FFF);
                ++p;
            }
            while (*p && !(*p >= '0' && *p <= '9')) ++p;
        } else if (m_settings.bShowAllCols || i == m_settings.nTextCol) {
            // Columns with no number take their measured width plus padding, but only when all
            // columns are shown or for the text column; others get 0 and stay hidden.
            w = widths[i] + kColumnPadding;
        }
        nSum += w;
        m_anTabStops[i] = nSum;
    }
    // Room is left for the list's vertical scroll bar.
    m_nTotalWidth = nSum + ::GetSystemMetrics(SM_CXVSCROLL);
}

// Fills the list for the bound cell, unless it already holds this cell's entries, then selects the
// entry of the shown text.
void CGXTabbedComboBox::FillListBox(CListBox* pList)
{
    if (!pList || !m_bInit) return;
    const long nId = m_settings.nUniqueId;
    CGXTabbedComboCache* pCache = nId >= 1 ? CGXTabbedComboCache::Get(m_pGrid) : nullptr;
    const DWORD nGeneration = pCache ? pCache->GetGeneration() : 0;
    // A list last filled for the same unique id, with no drop since, already holds these lines,
    // even for another cell.
    const BOOL bShared = pCache && m_bEverFilled && nId == m_nFilledId && nGeneration == m_nFilledGeneration;
    // Otherwise it is rebuilt unless already filled for this cell since InitForCell.
    if (!m_bListFilled && !bShared) RebuildList(pList);
    m_bListFilled = TRUE;
    m_bEverFilled = TRUE;
    m_nFilledId = nId;
    m_nFilledGeneration = nGeneration;
    CString sText;
    GetWindowTextOf(sText);
    // The selection follows the window's text every time the list is filled.
    SelectEntryOfText(pList, sText);
}
