/*
 * Runs a windowed combo cell over a tab-separated, multi-column choice list: the stored value is
 * an entry's key column and the text column is what shows. FillFromChoiceList fills the window
 * from a sorted copy of the bound cell's list, measures the columns into cumulative tab stops and
 * a total width, and routes a title line to a lazily created header. The edit part shows only the
 * text before the first tab and passes typed characters to OnEditPartChar, which accepts only text
 * that begins some entry and can complete it. OnCtlColor widens and places the popup list and
 * header; close, hide and cancel paths hide the header again. Inactive cells are drawn from the
 * style alone.
 */
#include "grid/controls/gxtabcombownd.h"
#include "grid/core/gxcodes.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "grid/core/gxdib.h"
#include "grid/core/gxdrawsvc.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxstymap.h"
#include "platform/base/utf8.h"
#include "platform/base/scopedvalue.h"
#include "platform/gdi/dcguard.h"
#include "platform/win/win.h"

const CGXControlClass CGXTabbedComboBoxWnd::classCGXTabbedComboBoxWnd = {"CGXTabbedComboBoxWnd",
                                                                         &CGXComboBoxWnd::classCGXComboBoxWnd};

namespace {

// Window positions count characters; texts are UTF-8.
int CharCount(const CString& s) { return PvUtf8CharCount(s, size_t(s.GetLength())); }

// Converts a character position, as the edit window reports it, to a byte offset in the UTF-8
// text, so that Left and Mid never split a multi-byte character.
int ByteOffsetOfChar(const CString& s, int nChar) { return PvUtf8ByteOffset(s, nChar); }

// TRUE when a stored style changes the choice list or any tab-list attribute; StoreStyleRange then
// releases the bound cell so that the next binding reads the new settings.
BOOL TouchesTabList(const CGXStyle& style)
{
    if (style.GetIncludeChoiceList()) return TRUE;
    for (WORD id : {GX_IDS_UA_TABLIST_KEYCOL, GX_IDS_UA_TABLIST_TEXTCOL, GX_IDS_UA_TABLIST_SHOWALLCOLS,
                    GX_IDS_UA_TABLIST_TITLES, GX_IDS_UA_TABLIST_COLWIDTHS, GX_IDS_UA_TABLIST_SORTCOL})
        if (style.HasUserAttribute(id)) return TRUE;
    return FALSE;
}

BOOL BeginsNoCase(const CString& sField, const CString& sText)
{
    const int n = sText.GetLength();
    // Compares bytes with case ignored, as strncasecmp does; an empty sText begins every field.
    return sField.GetLength() >= n && strncasecmp(sField, sText, size_t(n)) == 0;
}

}  // namespace

// ---- The edit part ----

CGXTabbedCBEditWnd::CGXTabbedCBEditWnd(CGXTabbedComboBoxWnd* pControl) : CGXComboEditPart(pControl), m_pTabbed(pControl)
{}

LRESULT CGXTabbedCBEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam points to the caller's text; only a tab within its first 255 bytes is found, so
    // longer texts are passed on uncut.
    if (message == WM_SETTEXT && lParam) {
        // Only the display column shows: the text is cut at its first tab.
        const char* p = reinterpret_cast<const char*>(lParam);
        const size_t n = strnlen(p, 255);
        // For example, "Red\t7\tRed\tWarm" is shown as "Red".
        if (const void* t = std::memchr(p, '\t', n)) {
            const CString sCut(p, int(static_cast<const char*>(t) - p));
            return CGXComboEditPart::WindowProc(message, wParam, LPARAM(LPCTSTR(sCut)));
        }
    }
    // A TRUE answer from OnEditPartChar swallows the character, because the default edit handling
    // never sees it.
    if (message == WM_CHAR && m_pTabbed && m_pTabbed->OnEditPartChar(UINT(wParam), lParam)) return 0;
    return CGXComboEditPart::WindowProc(message, wParam, lParam);
}

// ---- The control ----

CGXTabbedComboBoxWnd::CGXTabbedComboBoxWnd(CGXGridCore* pGrid) : CGXComboBoxWnd(pGrid) { m_bDropOnClick = FALSE; }

CGXTabbedComboBoxWnd::~CGXTabbedComboBoxWnd()
{
    // The header window is destroyed before the object that owns it is freed.
    if (m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->DestroyWindow();
    m_pHeader.reset();
}

void CGXTabbedComboBoxWnd::AddUserAttributes(CGXStylesMap* pStylesMap)
{
    if (!pStylesMap) return;
    CGXStyle checkStyle;
    // The show-all and titles attributes are edited as 3D check boxes; the other attributes get
    // the default editor.
    checkStyle.SetControl(WORD(GX_IDS_CTRL_CHECKBOX3D));
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_KEYCOL);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_TEXTCOL);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_SHOWALLCOLS, &checkStyle);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_TITLES, &checkStyle);
    pStylesMap->AddUserAttribute(GX_IDS_UA_TABLIST_SORTCOL);
}

std::unique_ptr<CEdit> CGXTabbedComboBoxWnd::MakeEditPart() { return std::make_unique<CGXTabbedCBEditWnd>(this); }

BOOL CGXTabbedComboBoxWnd::CreateControl(DWORD nKind, UINT nID)
{
    // Only the low two bits of nKind, the simple, drop-down or drop-down-list kind, are kept.
    // Variable owner-draw makes MeasureItem run for each entry, has-strings lets GetLBText return
    // the entry, and no-integral-height stops the list height being rounded to whole items.
    const DWORD dwStyle = (nKind & 3) | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    return CGXComboBoxWnd::CreateControl(dwStyle, nID);
}

// ---- Binding and the list ----

void CGXTabbedComboBoxWnd::InitForCell(ROWCOL nRow, ROWCOL nCol)
{
    CGXComboBoxWnd::InitForCell(nRow, nCol);
    if (!HasWindow()) return;
    const CGXStyle& style = GetCellStyle();
    // A read-only grid or cell makes the edit part read-only; a drop-down list has no edit part,
    // so the whole window is disabled instead.
    const BOOL bReadOnly = m_pGrid->IsReadOnly() || (style.GetIncludeReadOnly() && style.GetReadOnly());
    if (CEdit* pEdit = GetEditPart())
        pEdit->SetReadOnly(bReadOnly);
    else
        m_pWnd->EnableWindow(!bReadOnly);
}

void CGXTabbedComboBoxWnd::FillFromChoiceList()
{
    // Called by the binding: the settings are the bound cell's.
    const CGXStyle& style = GetCellStyle();
    m_settings = CGXTabbedComboBox::ReadSettings(style);
    // Sorting works on a copy, so the style's own list keeps its order; entry indices follow this
    // sorted copy.
    m_strSortedList = style.GetIncludeChoiceList() ? style.GetChoiceList() : CString();
    if (m_settings.nSortCol >= 0 && !m_strSortedList.IsEmpty())
        SortChoiceList(m_strSortedList, m_settings.nSortCol, m_settings.bTitles);

    int widths[CGXTabbedComboBox::kMaxColumns];
    // Slots start at -1 so that any column left unmeasured ends the column count below.
    std::fill(std::begin(widths), std::end(widths), -1);
    std::fill(std::begin(m_anTabStops), std::end(m_anTabStops), 0);
    m_nColCount = 0;
    m_nTotalWidth = 0;
    // The window and the header text are cleared first so that no entries or titles from the
    // previous binding remain.
    m_pWnd->ResetContent();
    if (m_pHeader) m_pHeader->m_strHeader.Empty();
    CDC* pDC = m_pGrid->GetMeasureDC();
    {
        CDCStateGuard guard(pDC);
        if (pDC) {
            guard.SelectFont(m_pGrid->LookupFont(style.GetFont()));
            TEXTMETRIC tm{};
            pDC->GetTextMetrics(&tm);
            // At least 1, so that no entry is measured with a zero height.
            m_nLineHeight = std::max<int>(1, tm.tmHeight);
        }
        CGXChoiceListReader lines(m_strSortedList);
        CString sLine;
        for (BOOL bFirst = TRUE; lines.Next(sLine); bFirst = FALSE) {
            if (pDC) MeasureTabbedColumns(pDC, sLine, CGXTabbedComboBox::kMaxColumns, widths);
            const CString sEntry =
                m_settings.nTextCol <= 0 ? sLine : CGXTabbedComboBox::Field(sLine, m_settings.nTextCol) + "\t" + sLine;
            // The title line goes to the header in the same entry layout, so it lines up with the
            // columns; list entries are the lines after it.
            if (bFirst && m_settings.bTitles)
                EnsureHeader()->m_strHeader = sEntry;
            else
                m_pWnd->AddString(sEntry);
        }
    }
    // Without a measure DC, widths stay -1, so no columns and no tab stops result.
    if (pDC) m_pGrid->ReleaseMeasureDC();
    while (m_nColCount < CGXTabbedComboBox::kMaxColumns && widths[m_nColCount] >= 0) ++m_nColCount;
    // Column widths: a number given for a column, else what it measured (hidden unless shown).
    const char* p = m_settings.strWidths;
    int nSum = 0;
    for (int i = 0; i < m_nColCount; ++i) {
        int w = 0;
        // Numbers in strWidths are taken in order, each capped at 0x7FFF, and anything that is not
        // a digit separates them. For example, "50,0,80" gives tab stops 50, 50, 130, with column
        // 1 hidden. Once the numbers run out, a column gets its measured width plus padding if all
        // columns show or it is the text column, and 0 otherwise.
        if (p && *p >= '0' && *p <= '9') {
            while (*p >= '0' && *p <= '9') {
                w = std::min(w * 10 + (*p - '0'), 0x7FFF);
                ++p;
            }
            while (*p && !(*p >= '0' && *p <= '9')) ++p;
        } else if (m_settings.bShowAllCols || i == m_settings.nTextCol) {
            w = widths[i] + CGXTabbedComboBox::kColumnPadding;
        }
        nSum += w;
        m_anTabStops[i] = nSum;
    }
    // Room for the list's vertical scroll bar is added so that the last column is not covered.
    m_nTotalWidth = nSum + ::GetSystemMetrics(SM_CXVSCROLL);
}

CGXTabbedLBoxHeader* CGXTabbedComboBoxWnd::EnsureHeader()
{
    if (!m_pHeader) {
        m_pHeader = std::make_unique<CGXTabbedLBoxHeader>();
        // Created on first need, on the grid's window.
        m_pHeader->Create(GetGridWnd());
    }
    return m_pHeader.get();
}

CString CGXTabbedComboBoxWnd::TextOfEntry(int i)
{
    CString sEntry;
    // An index out of range, such as the -1 that GetCurSel gives with no selection, yields an
    // empty text.
    if (HasWindow() && i >= 0 && i < m_pWnd->GetCount()) m_pWnd->GetLBText(i, sEntry);
    return CGXTabbedComboBox::Field(sEntry, 0);
}

CString CGXTabbedComboBoxWnd::KeyOfEntry(int i)
{
    CString sEntry;
    if (HasWindow() && i >= 0 && i < m_pWnd->GetCount()) m_pWnd->GetLBText(i, sEntry);
    // Entries that carry the text column first have the line's fields one further on.
    return CGXTabbedComboBox::Field(sEntry, m_settings.nKeyCol + (m_settings.nTextCol > 0 ? 1 : 0));
}

int CGXTabbedComboBoxWnd::FindKeyEntry(const CString& sKey)
{
    if (!HasWindow()) return -1;
    // A linear, case-sensitive search; with duplicate keys the first entry wins.
    for (int i = 0, n = m_pWnd->GetCount(); i < n; ++i)
        if (KeyOfEntry(i) == sKey) return i;
    return -1;
}

int CGXTabbedComboBoxWnd::FindTextEntry(const CString& sText, BOOL bPrefix)
{
    if (!HasWindow() || sText.IsEmpty()) return -1;
    // The selected entry first, so that entries of the same text keep the one picked.
    const int nCur = m_pWnd->GetCurSel();
    if (nCur >= 0 && TextOfEntry(nCur).CompareNoCase(sText) == 0) return nCur;
    // An exact match, with case ignored, beats any prefix match; among prefix matches the first
    // entry wins.
    int nPrefix = -1;
    for (int i = 0, n = m_pWnd->GetCount(); i < n; ++i) {
        const CString sField = TextOfEntry(i);
        if (sField.CompareNoCase(sText) == 0) return i;
        if (bPrefix && nPrefix < 0 && BeginsNoCase(sField, sText)) nPrefix = i;
    }
    return nPrefix;
}

void CGXTabbedComboBoxWnd::SetCellValue(LPCTSTR pszText)
{
    if (!m_bInit || !HasWindow()) return;
    const CString sKey = pszText ? CString(pszText) : m_pGrid->StoredCellValueText(m_nRow, m_nCol);
    // The list is filled from the sorted copy: the entry's index is the line's.
    m_pWnd->SetCurSel(sKey.IsEmpty() ? -1 : FindKeyEntry(sKey));
    if (!IsDropDownList()) m_pWnd->SetEditSel(0, -1);
}

BOOL CGXTabbedComboBoxWnd::GetCellValueText(CString& sText)
{
    sText.Empty();
    if (!m_bInit || !HasWindow()) return CGXStatic::GetCellValueText(sText);
    // The value text here is the text column the user sees, not the key; GetEditText gives the
    // key.
    if (!IsDropDownList()) {
        sText = GetWindowTextOf();
        return TRUE;
    }
    sText = TextOfEntry(m_pWnd->GetCurSel());
    return TRUE;
}

BOOL CGXTabbedComboBoxWnd::GetEditText(CString& sText)
{
    sText.Empty();
    if (!m_bInit || !HasWindow()) return FALSE;
    // A drop-down list names its entry by the selection; a typed text by its exact match
    // before the first entry it begins.
    if (IsDropDownList()) {
        const int nSel = m_pWnd->GetCurSel();
        if (nSel >= 0) sText = KeyOfEntry(nSel);
        return TRUE;
    }
    const CString sShown = GetWindowTextOf();
    // An empty text is accepted with an empty key, which clears the value.
    if (sShown.IsEmpty()) return TRUE;
    const int i = FindTextEntry(sShown);
    // A typed text that matches no entry yields FALSE, which makes Validate refuse the edit.
    if (i < 0) return FALSE;
    sText = KeyOfEntry(i);
    return TRUE;
}

BOOL CGXTabbedComboBoxWnd::GetDisplayText(CString& sResult, ROWCOL, ROWCOL, LPCTSTR pszValue, const CGXStyle& style)
{
    // Works from the style's own list rather than the window, so it serves any cell, not only the
    // bound one. A key that is not found yields FALSE and an empty result.
    const CString sKey = pszValue ? CString(pszValue) : style.GetIncludeValue() ? style.GetValue() : CString();
    sResult.Empty();
    if (!style.GetIncludeChoiceList()) return FALSE;
    const CGXTabbedComboBox::Settings s = CGXTabbedComboBox::ReadSettings(style);
    CString sLine;
    if (FindChoiceListEntry(style.GetChoiceList(), sKey, s.nKeyCol, s.bTitles, TRUE, sLine) < 0) return FALSE;
    sResult = CGXTabbedComboBox::Field(sLine, s.nTextCol);
    return TRUE;
}

BOOL CGXTabbedComboBoxWnd::ConvertDisplayText(CString& sText, ROWCOL, ROWCOL, const CGXStyle& style)
{
    if (sText.IsEmpty() || !m_bUseChoiceList) return TRUE;
    if (!style.GetIncludeChoiceList()) return FALSE;
    const CGXTabbedComboBox::Settings s = CGXTabbedComboBox::ReadSettings(style);
    CString sLine;
    // For example, with key column 0 and text column 1, "Red" becomes "7" for the line
    // "7\tRed\tWarm".
    if (FindChoiceListEntry(style.GetChoiceList(), sText, s.nTextCol, s.bTitles, TRUE, sLine) < 0) return FALSE;
    sText = CGXTabbedComboBox::Field(sLine, s.nKeyCol);
    return TRUE;
}

BOOL CGXTabbedComboBoxWnd::ValidateText(const CString& sText)
{
    // Empty text, a disabled choice list or an unbound control is accepted without lookup.
    if (sText.IsEmpty() || !m_bUseChoiceList || !m_bInit) return TRUE;
    const CGXStyle& style = GetCellStyle();
    if (!style.GetIncludeChoiceList()) return FALSE;
    const CGXTabbedComboBox::Settings s = CGXTabbedComboBox::ReadSettings(style);
    CString sLine;
    return FindChoiceListEntry(style.GetChoiceList(), sText, s.nTextCol, s.bTitles, FALSE, sLine) >= 0;
}

BOOL CGXTabbedComboBoxWnd::Validate()
{
    // An edited text must resolve to a key before the base validation runs.
    if (IsActive() && IsModified()) {
        CString sKey;
        if (!GetEditText(sKey)) return FALSE;
    }
    return CGXComboBoxWnd::Validate();
}

BOOL CGXTabbedComboBoxWnd::StoreStyleRange(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mt, int nType,
                                           const CGXStyle* pOldStyle)
{
    if (!CGXComboBoxWnd::StoreStyleRange(nRow, nCol, pStyle, mt, nType, pOldStyle)) return FALSE;
    // Only override and apply-new stores can change the settings of the bound cell.
    if (!pStyle || (mt != gxOverride && mt != gxApplyNew)) return TRUE;
    if (m_pGrid->IsCurrentCellAt(nRow, nCol) && IsInitializedFor(nRow, nCol) &&
        (TouchesTabList(*pStyle) || pStyle->GetIncludeControl() || (pStyle->GetIncludeValue() && !IsModified())))
        ReleaseCell();
    return TRUE;
}

CSize CGXTabbedComboBoxWnd::ComputeContentSize(CDC* pDC, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, BOOL bVert)
{
    CSize size = CGXStatic::ComputeContentSize(pDC, nRow, nCol, style, bVert);
    if (!pDC || !style.GetIncludeChoiceList()) return size;
    // The cell is sized to fit the widest and tallest entry of the list, borders included, or its
    // own text if that is larger.
    const CSize content = AddBorderToSize(CGXTabbedComboBox::ChoiceListExtent(pDC, m_pGrid, style), nRow, nCol, style);
    return CSize(std::max(size.cx, content.cx), std::max(size.cy, content.cy));
}

// ---- Drawing ----

void CGXTabbedComboBoxWnd::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                                const CGXStyle* pStandardStyle)
{
    if (!pDC) return;
    if (m_pGrid->IsCurrentCellAt(nRow, nCol)) {
        // DrawItem paints list entries in these colours, so they are taken from the current cell
        // each time it is drawn.
        m_rgbCellText = style.ResolveTextColor();
        m_rgbCellBack = style.GetInterior().ResolveBrushColor();
    }
    // A printed page, or a cell other than the bound current one, is drawn without the window.
    const BOOL bActiveHere = IsInitializedFor(nRow, nCol) && m_bActive && HasWindow() && !m_pGrid->IsPrinting() &&
                             m_pGrid->IsCurrentCellAt(nRow, nCol);
    if (bActiveHere) {
        CGXComboBoxWnd::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
        return;
    }
    // Inactive cells show their key's text (an entry of the bound cell's window would name
    // another cell's list), or the pool bitmap that text names.
    if (CGXTabbedComboBox::DrawPoolBitmap(*this, pDC, rect, nRow, nCol, style)) {
        CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
        return;
    }
    CGXStatic::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

void CGXTabbedComboBoxWnd::DrawItem(LPDRAWITEMSTRUCT pDis)
{
    if (!pDis || !HasWindow()) return;
    CDC* pDC = CDC::FromHandle(pDis->hDC);
    const CRect rect(pDis->rcItem);
    const BOOL bSelected = (pDis->itemState & ODS_SELECTED) != 0;
    const COLORREF back = bSelected ? ::GetSysColor(COLOR_HIGHLIGHT) : m_rgbCellBack;
    const COLORREF fore = bSelected ? m_rgbHighlightText : m_rgbCellText;
    // An item ID outside the list, such as the selection field with nothing selected, is filled
    // with the cell background only.
    if (int(pDis->itemID) < 0 || int(pDis->itemID) >= m_pWnd->GetCount()) {
        pDC->FillSolidRect(&rect, m_rgbCellBack);
        return;
    }
    CString sEntry;
    m_pWnd->GetLBText(int(pDis->itemID), sEntry);
    // In the window's font, whoever prepared the DC.
    CDCStateGuard guard(pDC);
    if (CFont* pFont = m_pWnd->GetFont()) guard.SelectFont(pFont);
    // The selection field shows the text column alone; the list all or the shown columns.
    const BOOL bField = (pDis->itemState & ODS_COMBOBOXEDIT) != 0;
    DrawTabbedItem(pDC, rect, sEntry, bField || !m_settings.bShowAllCols, m_settings.nTextCol, m_nColCount,
                   m_anTabStops, back, fore);
    // The focus rectangle is drawn only in the list, never in the selection field.
    if ((pDis->itemState & ODS_FOCUS) && !bField) pDC->DrawFocusRect(&rect);
}

void CGXTabbedComboBoxWnd::MeasureItem(LPMEASUREITEMSTRUCT pMis)
{
    if (!pMis) return;
    int nHeight = m_nLineHeight;
    if (HasWindow() && int(pMis->itemID) >= 0 && int(pMis->itemID) < m_pWnd->GetCount()) {
        CString sEntry;
        m_pWnd->GetLBText(int(pMis->itemID), sEntry);
        // An empty entry is measured as the last measured entry, so it gets the same height as its
        // neighbours.
        if (sEntry.IsEmpty())
            sEntry = m_strLastEntry;
        else
            m_strLastEntry = sEntry;
        MeasureTabbedItemHeight(sEntry, FALSE, m_settings.nTextCol, CGXTabbedComboBox::kMaxColumns, nHeight);
    }
    pMis->itemHeight = UINT(std::max(1, nHeight));
}

// ---- Mouse ----

void CGXTabbedComboBoxWnd::OnChildButtonClicked(CGXChild* pChild)
{
    // The click activates the cell; if it was not active, Refresh shows the window. Unless a click
    // already drops the list, a click is then posted 5 pixels inside the button, relative to the
    // inner rect, so that the combo opens its list itself. The base handling runs in every case.
    if (pChild == m_pButton && HasWindow() && m_bInit && (m_bActive || !m_bDropOnClick)) {
        const BOOL bWasActive = m_bActive;
        if (!EnsureActive()) return;
        if (!bWasActive) Refresh();
        if (!IsListOpen() && !m_bDropOnClick) {
            const CRect rectButton = m_pButton->GetRect();
            // The grid is painted first so that the posted click lands on the window as it is
            // drawn.
            if (CWnd* pGridWnd = GetGridWnd()) pGridWnd->UpdateWindow();
            const CRect inner = ComputeInnerRect(m_nRow, m_nCol);
            PostClickToCombo(CPoint(rectButton.left - inner.left + 5, rectButton.top - inner.top + 5));
        }
    }
    CGXStatic::OnChildButtonClicked(pChild);
}

// ---- The window ----

void CGXTabbedComboBoxWnd::Hide()
{
    // The header is a separate window, so it has to be hidden along with the control.
    if (m_pHeader && m_pHeader->GetSafeHwnd() && m_pHeader->IsWindowVisible()) m_pHeader->ShowWindow(SW_HIDE);
    CGXComboBoxWnd::Hide();
}

int CGXTabbedComboBoxWnd::HeaderHeight()
{
    CGXTabbedLBoxHeader* pHeader = EnsureHeader();
    int nHeight = m_nLineHeight;
    // The header font's height plus padding; without a measure DC, the list's line height is used
    // instead.
    if (CDC* pDC = m_pGrid->GetMeasureDC()) {
        {
            CDCStateGuard guard(pDC);
            guard.SelectFont(pHeader->m_pFont);
            TEXTMETRIC tm{};
            pDC->GetTextMetrics(&tm);
            nHeight = tm.tmHeight;
        }
        m_pGrid->ReleaseMeasureDC();
    }
    return nHeight + CGXTabbedComboBox::kHeaderPadding;
}

BOOL CGXTabbedComboBoxWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT nCtlColor)
{
    // The guard flag stops recursion, since moving windows here causes more colour requests. FALSE
    // is always returned, so the colours themselves stay as they are.
    if (m_bInCtlColor || !m_bActive || !HasWindow() || !pWnd || !pWnd->GetSafeHwnd()) return FALSE;
    PvScopedValue inCtlColor(m_bInCtlColor, TRUE);
    const HWND hWnd = pWnd->GetSafeHwnd();
    char szClass[32] = {};
    ::GetClassName(hWnd, szClass, sizeof szClass);
    if (nCtlColor == CTLCOLOR_LISTBOX && strcasecmp(szClass, "ComboLBox") == 0) {
        CRect rect, rectCombo, rectClient;
        ::GetWindowRect(hWnd, &rect);
        m_pWnd->GetWindowRect(&rectCombo);
        m_pWnd->GetClientRect(&rectClient);
        CRect desk;
        ::GetWindowRect(::GetDesktopWindow(), &desk);
        // 1. As wide as the columns; at the desktop's right edge, right-aligned with the combo.
        rect.right = rect.left + std::max<int>(rectClient.Width(), m_nTotalWidth);
        if (rect.right > desk.right) rect.OffsetRect(rectCombo.right - rect.right, 0);
        // 2. The titles on the list: between the combo and a list below it, else on the list.
        if (m_settings.bTitles && !(m_pHeader && m_pHeader->GetSafeHwnd() && m_pHeader->IsWindowVisible())) {
            CGXTabbedLBoxHeader* pHeader = EnsureHeader();
            pHeader->m_bTabbed = m_settings.bShowAllCols;
            pHeader->m_nDisplayOffset = m_settings.nTextCol;
            pHeader->m_nTabStops = m_nColCount;
            pHeader->m_pTabStops = m_anTabStops;
            pHeader->m_pFont = m_pWnd->GetFont();
            const int nHeight = HeaderHeight();
            CRect rectHeader;
            // A list at or below the combo's bottom edge gives its top rows to the header and
            // moves down by the header's height; a list that opens upward keeps its place, and the
            // header sits above it.
            if (rect.top >= rectCombo.bottom - 1) {
                rectHeader = CRect(rect.left, rect.top, rect.right, rect.top + nHeight);
                rect.OffsetRect(0, nHeight);
            } else {
                rectHeader = CRect(rect.left, rect.top - nHeight, rect.right, rect.top);
            }
            pHeader->SetWindowPos(&CWnd::wndTopMost, rectHeader.left, rectHeader.top, rectHeader.Width(),
                                  rectHeader.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
            pHeader->Invalidate();
        }
        // 3. Kept on the desktop; moved when it changed.
        rect.IntersectRect(&rect, &desk);
        // The list is moved only when its rect differs from the last one, so the repaints this
        // causes do not move it again; the header then follows the list's left edge and width.
        if (rect != m_rectList) {
            m_rectList = rect;
            ::MoveWindow(hWnd, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
            if (m_pHeader && m_pHeader->GetSafeHwnd() && m_pHeader->IsWindowVisible()) {
                CRect rectHeader;
                m_pHeader->GetWindowRect(&rectHeader);
                m_pHeader->SetWindowPos(&CWnd::wndTopMost, rect.left, rectHeader.top, rect.Width(), rectHeader.Height(),
                                        SWP_NOACTIVATE);
                m_pHeader->UpdateWindow();
            }
        }
    } else if (nCtlColor == CTLCOLOR_EDIT && !IsListOpen() && m_pHeader && m_pHeader->GetSafeHwnd() &&
               m_pHeader->IsWindowVisible()) {
        // 4. A header left over from a list that closed.
        m_pHeader->ShowWindow(SW_HIDE);
    }
    return FALSE;
}

BOOL CGXTabbedComboBoxWnd::HandleCommandMessage(WPARAM wParam, LPARAM lParam)
{
    if (HasWindow() && HWND(lParam) == m_pWnd->GetSafeHwnd()) {
        if (HIWORD(wParam) == CBN_CLOSEUP) {
            if (m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->ShowWindow(SW_HIDE);
            // The last list rect is forgotten on close and on drop, so the next opening is placed
            // again.
            m_rectList.SetRectEmpty();
        } else if (HIWORD(wParam) == CBN_DROPDOWN) {
            m_rectList.SetRectEmpty();
        }
    }
    return CGXComboBoxWnd::HandleCommandMessage(wParam, lParam);
}

BOOL CGXTabbedComboBoxWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // A WM_SHOWWINDOW with wParam 0 hides the control, and the header goes with it.
    if (message == WM_SHOWWINDOW && !wParam && m_pHeader && m_pHeader->GetSafeHwnd()) m_pHeader->ShowWindow(SW_HIDE);
    return CGXComboBoxWnd::OnWindowMessage(message, wParam, lParam, result);
}

BOOL CGXTabbedComboBoxWnd::FilterKeyDown(UINT nChar, LPARAM lParam)
{
    // Ctrl+Escape is left to the base handling.
    if (nChar == VK_ESCAPE && m_bInit && m_bActive && !(GetKeyState(VK_CONTROL) & 0x8000)) {
        // One press closes the list and cancels the edit.
        if (IsListOpen()) m_pWnd->ShowDropDown(FALSE);
        if (CancelEditing()) {
            // After a cancel, the cell is bound again so it shows its stored value, and focus
            // returns to the grid without focus-change handling.
            InitForCell(m_nRow, m_nCol);
            Refresh();
            AfterCancelEditing();
            if (CWnd* pGridWnd = GetGridWnd()) WithFocusChangesIgnored([&] { pGridWnd->SetFocus(); });
        }
        // Escape is consumed even when the cancel is refused.
        return TRUE;
    }
    return CGXComboBoxWnd::FilterKeyDown(nChar, lParam);
}

BOOL CGXTabbedComboBoxWnd::OnEditPartChar(UINT nChar, LPARAM)
{
    // Control characters and DEL return FALSE, so the edit window handles them as usual.
    if (!m_bInit || !m_bActive || !HasWindow() || nChar < 32 || nChar == 127 || IsCellReadOnly() || !m_bUseChoiceList)
        return FALSE;
    CEdit* pEdit = GetEditPart();
    if (!pEdit || (pEdit->GetStyle() & ES_READONLY)) return FALSE;
    // The text the character would make.
    const CString sOld = GetWindowTextOf();
    int nStart = 0, nEnd = 0;
    pEdit->GetSel(nStart, nEnd);
    if (nEnd < nStart) std::swap(nStart, nEnd);
    const CString sChar = GXCodePointToUtf8(nChar);
    // The selection is replaced by the character: "Re" with the caret at 2 and "d" typed gives
    // "Red".
    const CString sNew = sOld.Left(ByteOffsetOfChar(sOld, nStart)) + sChar + sOld.Mid(ByteOffsetOfChar(sOld, nEnd));
    int nFound = -1;
    for (int i = 0, n = m_pWnd->GetCount(); i < n && nFound < 0; ++i)
        if (BeginsNoCase(TextOfEntry(i), sNew)) nFound = i;
    // A text that begins no entry's text column, case ignored, is swallowed.
    if (nFound < 0) return TRUE;  // refused: the text, caret and selection stay
    pEdit->ReplaceSel(sChar, TRUE);
    if (m_bAutoComplete) {
        const int nTyped = CharCount(sNew);
        m_pWnd->SetCurSel(nFound);
        pEdit->SetWindowText(TextOfEntry(nFound));
        // Positions count characters: typing "Red" toward "Redwood" selects from 3 to the end, so
        // the next key replaces the completion.
        pEdit->SetSel(nTyped, -1);
    }
    SetModified(TRUE);
    NotifyModified();
    return TRUE;
}
