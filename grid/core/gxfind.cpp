// Find and replace, and the selection operations.

#include "grid/core/gxgrid.h"
#include "platform/base/textcase.h"
#include "platform/gdi/gdiobj.h"
#include "platform/win/win.h"
#include "platform/ui/commdlg.h"

#include "grid/core/gxctrl.h"

// ---- The find-and-replace state all grids share ----

GridFindReplaceState& GridFindReplaceState::Get()
{
    // Made before the program's own code runs, emptied when the process ends.
    static GridFindReplaceState state;
    // Callers share this one instance, so the search text, options and dialog owner carry over
    // from one grid to the next.
    return state;
}

void GridFindReplaceState::PrepareSearchText()
{
    // Case-insensitive searches use an upper-cased copy, so "Total" becomes "TOTAL" while
    // m_strFind keeps what the user typed; run this after changing either field and before
    // MakeParams, which reads m_strSearch.
    m_strSearch = m_strFind;
    if (!m_bCaseSensitive)
        m_strSearch = CString(PvUpperCase(std::string_view(m_strFind, size_t(m_strFind.GetLength()))).c_str());
}

void GridFindReplaceState::OnGridWindowDestroyed(HWND hGridWnd)
{
    // Acts only when a dialog is open and belongs to the grid window being destroyed; a null
    // handle is ignored.
    if (!m_hDialog || !hGridWnd || m_hOwner != hGridWnd) return;
    // The fields are cleared before WM_CLOSE is sent, so a call made while the dialog closes sees
    // no dialog and returns at the first test.
    HWND hDialog = m_hDialog;
    m_hDialog = nullptr;
    m_hOwner = nullptr;
    // A dialog window that is already gone gets no message.
    if (::IsWindow(hDialog)) ::SendMessage(hDialog, WM_CLOSE, 0, 0);
}

void GridFindReplaceState::OnGridDestroyed(const CGXGridCore* pGrid)
{
    // Drops the target only when it is the grid being destroyed, so the state keeps no pointer to
    // it.
    if (m_pTarget == pGrid) m_pTarget = nullptr;
}

GXFindReplaceParams GridFindReplaceState::MakeParams() const
{
    GXFindReplaceParams params;
    // Takes the prepared search text, not the typed text, so a case-insensitive search carries the
    // upper-cased form.
    params.strFind = m_strSearch;
    params.strReplace = m_strReplace;
    params.bMatchCase = m_bCaseSensitive;
    params.pStyle = m_pStyle;
    return params;
}

// ---- Find and replace: the find-and-replace feature ----

void CGXGridCore::OnTextNotFound(LPCTSTR) { ::MessageBeep(0); }

void CGXGridCore::FindReplaceDialog(BOOL bFind)
{
    // Without the find-and-replace feature the request does nothing.
    if (m_pFindReplaceImp) m_pFindReplaceImp->ShowDialog(this, bFind);
}

BOOL CGXGridCore::FindText(BOOL bSetCell)
{
    // These wrappers return FALSE when the feature is absent.
    return m_pFindReplaceImp ? m_pFindReplaceImp->FindAgain(this, bSetCell) : FALSE;
}
BOOL CGXGridCore::SearchCells(ROWCOL& nRow, ROWCOL& nCol, BOOL bSetCell)
{
    return m_pFindReplaceImp ? m_pFindReplaceImp->SearchCells(this, nRow, nCol, bSetCell) : FALSE;
}
BOOL CGXGridCore::FindAgain()
{
    // Returns TRUE whenever a search could start, matched or not; FALSE only without the feature
    // or without a current cell.
    ROWCOL nRow = 0, nCol = 0;
    if (!m_pFindReplaceImp || !QueryCurrentCell(nRow, nCol)) return FALSE;
    // A search that ran has told the user itself when it found nothing.
    m_pFindReplaceImp->FindAgain(this, TRUE);
    return TRUE;
}
BOOL CGXGridCore::Replace(LPCTSTR pszFind, LPCTSTR pszReplace, BOOL bDown, BOOL bMatchCase)
{
    return m_pFindReplaceImp ? m_pFindReplaceImp->Replace(this, pszFind, pszReplace, bDown, bMatchCase) : FALSE;
}
BOOL CGXGridCore::ReplaceAll(LPCTSTR pszFind, LPCTSTR pszReplace, BOOL bMatchCase)
{
    return m_pFindReplaceImp ? m_pFindReplaceImp->ReplaceAll(this, pszFind, pszReplace, bMatchCase) : FALSE;
}
LRESULT CGXGridCore::OnFindReplace(WPARAM, LPARAM lParam)
{
    // Messages that GetNotifier cannot map to a dialog are ignored; the result is always 0.
    if (m_pFindReplaceImp)
        if (CFindReplaceDialog* pDialog = CFindReplaceDialog::GetNotifier(lParam))
            m_pFindReplaceImp->OnFindReplaceMessage(this, pDialog);
    return 0;
}

// ---- Selection: the user-select feature changes it, the core answers about it ----

BOOL CGXGridCore::GetSelectedRanges(CGXRangeList& list, BOOL bIncludeCurrentCell)
{
    return CopySelectionRanges(list, bIncludeCurrentCell);
}

void CGXGridCore::SetSelection(const CGXCellRange* pRange, UINT flags)
{
    if (m_pUserSelectRangeImp) {
        // With the user-select feature the change is handed over, redrawing unless GX_NOREDRAW was
        // passed.
        m_pUserSelectRangeImp->SetSelection(this, pRange, flags != GX_NOREDRAW);
        return;
    }
    // Without the feature the core keeps the list itself, so key moves and queries still work.
    if (!m_pParam) return;
    // The lambda captures by reference, so each call repaints whatever the list holds at that
    // moment.
    auto redraw = [&] {
        if (flags == GX_NOREDRAW) return;
        for (POSITION pos = m_pParam->GetSelection().GetHeadPosition(); pos;) {
            const CGXCellRange* p = m_pParam->GetSelection().GetNextRange(pos);
            RedrawCells(p->top, p->left, p->bottom, p->right, flags);
        }
    };
    // The first call repaints the old ranges before they are cleared, so they lose their
    // highlight; the second paints the new range.
    redraw();
    m_pParam->ClearSelection();
    // A null or invalid range, or one CanSelectRange refuses, leaves the selection empty, so
    // SetSelection(nullptr, flags) clears it.
    if (pRange && pRange->IsValid() && CanSelectRange(*pRange, flags)) {
        m_pParam->AddSelectedRange(*pRange);
        redraw();
    }
}

void CGXGridCore::ClearRangeSelection(UINT flags)
{
    if (m_pUserSelectRangeImp)
        m_pUserSelectRangeImp->ClearSelection(this, flags != GX_NOREDRAW);
    else
        SetSelection(nullptr, flags);
}

BOOL CGXGridCore::CopySelectionRanges(CGXRangeList& list, BOOL bUseCurrentCell)
{
    // The list is emptied first, so the caller gets only the current selection and FALSE when
    // there is none.
    list.DeleteAll();
    if (!m_pParam) return FALSE;
    for (POSITION pos = m_pParam->GetSelection().GetHeadPosition(); pos;)
        list.AddRange(*m_pParam->GetSelection().GetNextRange(pos));
    ROWCOL nRow = 0, nCol = 0;
    // The current cell is used as a one-cell range only when nothing is selected and the caller
    // asked for it.
    if (list.IsEmpty() && bUseCurrentCell && QueryCurrentCell(nRow, nCol)) list.AddRange(CGXCellRange(nRow, nCol));
    return !list.IsEmpty();
}

BOOL CGXGridCore::SelectedIntervals(BOOL bRows, CDWordArray& firsts, CDWordArray& lasts, BOOL bOnlyWhole,
                                    BOOL bUseCurrentCell)
{
    firsts.RemoveAll();
    lasts.RemoveAll();
    if (!m_pParam) return FALSE;
    // Intervals are bounded by the row or column count; bOnlyWhole goes to the range list
    // unchanged.
    const BOOL bFound = bRows ? m_pParam->GetSelection().GetRowIntervals(RowCount(), firsts, lasts, bOnlyWhole)
                              : m_pParam->GetSelection().GetColIntervals(ColCount(), firsts, lasts, bOnlyWhole);
    // A success with no intervals counts as no selection; the arrays are cleared again so the
    // fallback starts from empty.
    if (bFound && firsts.GetSize() > 0) return TRUE;
    firsts.RemoveAll();
    lasts.RemoveAll();
    ROWCOL nRow = 0, nCol = 0;
    if (!bUseCurrentCell || !QueryCurrentCell(nRow, nCol)) return FALSE;
    // The current cell becomes one interval whose first and last are equal.
    firsts.Add(bRows ? nRow : nCol);
    lasts.Add(bRows ? nRow : nCol);
    return TRUE;
}

BOOL CGXGridCore::SelectedRowIntervals(CDWordArray& firsts, CDWordArray& lasts, BOOL bOnlyWhole, BOOL bUseCurrentCell)
{
    return SelectedIntervals(TRUE, firsts, lasts, bOnlyWhole, bUseCurrentCell);
}

BOOL CGXGridCore::SelectedColIntervals(CDWordArray& firsts, CDWordArray& lasts, BOOL bOnlyWhole, BOOL bUseCurrentCell)
{
    return SelectedIntervals(FALSE, firsts, lasts, bOnlyWhole, bUseCurrentCell);
}

ROWCOL CGXGridCore::CollectSelected(BOOL bRows, CDWordArray& numbers, BOOL bOnlyWhole, BOOL bUseCurrentCell)
{
    numbers.RemoveAll();
    CDWordArray firsts, lasts;
    if (!(bRows ? SelectedRowIntervals(firsts, lasts, bOnlyWhole, bUseCurrentCell)
                : SelectedColIntervals(firsts, lasts, bOnlyWhole, bUseCurrentCell)))
        return 0;
    // Expands each interval into single numbers, so intervals [2,4] and [7,7] give 2, 3, 4, 7 and
    // a count of 4.
    for (INT_PTR i = 0; i < firsts.GetSize() && i < lasts.GetSize(); ++i)
        for (DWORD n = firsts[i]; n <= lasts[i]; ++n) {
            numbers.Add(n);
            // Breaking on the last number ends the loop before ++n could wrap when the interval
            // ends at the largest DWORD.
            if (n == lasts[i]) break;
        }
    return ROWCOL(numbers.GetSize());
}

ROWCOL CGXGridCore::CollectSelectedRows(CDWordArray& rows, BOOL bOnlyWhole, BOOL bUseCurrentCell)
{
    return CollectSelected(TRUE, rows, bOnlyWhole, bUseCurrentCell);
}

ROWCOL CGXGridCore::CollectSelectedCols(CDWordArray& cols, BOOL bOnlyWhole, BOOL bUseCurrentCell)
{
    return CollectSelected(FALSE, cols, bOnlyWhole, bUseCurrentCell);
}

BOOL CGXGridCore::OnStartSelection(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    // These mouse-selection hooks return FALSE when the user-select feature is absent.
    return m_pUserSelectRangeImp ? m_pUserSelectRangeImp->OnStartSelection(this, nRow, nCol, flags, point) : FALSE;
}
BOOL CGXGridCore::OnMoveSelection(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    return m_pUserSelectRangeImp ? m_pUserSelectRangeImp->OnMoveSelection(this, nRow, nCol, flags, point) : FALSE;
}
BOOL CGXGridCore::OnEndSelection(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    return m_pUserSelectRangeImp ? m_pUserSelectRangeImp->OnEndSelection(this, nRow, nCol, flags, point) : FALSE;
}
BOOL CGXGridCore::LockExcelLikeFrame(BOOL bHide)
{
    // Frame calls are ignored, or return FALSE, without the Excel-like frame feature.
    return m_pExcelLikeFrameImp ? m_pExcelLikeFrameImp->LockFrame(this, bHide) : FALSE;
}
void CGXGridCore::UpdateExcelLikeFrame(const CGXCellRange& range, UINT flags)
{
    if (m_pExcelLikeFrameImp) m_pExcelLikeFrameImp->UpdateFrame(this, range, flags);
}
void CGXGridCore::DrawExcelLikeFrame(CDC* pDC)
{
    if (m_pExcelLikeFrameImp) m_pExcelLikeFrameImp->DrawFrame(this, pDC);
}
// The selection hook sees the range; a grid that overrides it may refuse.
BOOL CGXGridCore::CanSelectRange(const CGXCellRange&, UINT) { return TRUE; }
BOOL CGXGridCore::OnStartFill(ROWCOL nRow, ROWCOL nCol)
{
    // The fill starts from the given cell, with 0 and an empty point for the other arguments.
    return m_pExcelLikeFillImp ? m_pExcelLikeFillImp->StartFill(this, 0, CPoint(), nRow, nCol) : FALSE;
}
void CGXGridCore::HideFillHandle()
{
    if (m_pExcelLikeFillImp) m_pExcelLikeFillImp->HideFillHandle(this);
}
