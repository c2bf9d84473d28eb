// Find and replace along the current column.

#include "grid/features/gxfindrep.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "grid/core/gxctrl.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstyle.h"
#include "platform/base/exceptions.h"
#include "platform/ui/commdlg.h"
#include "platform/win/win.h"

namespace {

// Where the current cell goes when the dialog opens on a grid without one.
constexpr UINT kPlaceOnOpen = GX_PLACE_DEFAULT | GX_PLACE_NOFOCUS;
// How a found cell becomes current.
constexpr UINT kPlaceFound = GX_PLACE_DEFAULT;

// Every grid shares one find/replace state, so the dialog, its last search and its target grid are
// the same for all grids.
GridFindReplaceState& State() { return GridFindReplaceState::Get(); }
const CString& LibraryText(int nText) { return GXGetLibraryState().m_astrTexts[nText]; }

// Progress over a walk down or up the column: one hundred per row over the rows to search.
class ColumnWalk {
public:
    // Status text and percent claim are tied to this object's lifetime; the destructor releases
    // the percent even when a walk ends by a return or an exception.
    ColumnWalk(LPCTSTR pszText)
    {
        m_op.SetStatusText(pszText);
        CGXLongOperation::ClaimPercent();
    }
    ~ColumnWalk() { CGXLongOperation::ReleasePercent(); }
    ColumnWalk(const ColumnWalk&) = delete;
    ColumnWalk& operator=(const ColumnWalk&) = delete;

    // True when the user asked to cancel.
    bool Step(ROWCOL nRowsToSearch)
    {
        m_nTotal += 100;
        // Each row adds 100, so the percent is rows done times 100 over rows to search plus one,
        // capped at 100. For example, 50 rows to search after 10 steps gives 1000 / 51 = 19. The
        // plus one avoids a division by zero when no rows remain, and the 64-bit sum keeps a
        // ROWCOL near its maximum from wrapping.
        CGXLongOperation::SetPercentDone(int(std::min<unsigned long long>(100, m_nTotal / (nRowsToSearch + 1ULL))));
        BOOL bAbort = FALSE;
        // Lets pending messages run, so the user can press cancel during a long walk.
        m_op.ProcessMessagesQueryAbort(bAbort);
        return bAbort != FALSE;
    }

private:
    CGXLongOperation m_op;
    unsigned long long m_nTotal = 0;
};

// A scratch style of the grid's pool for the cell being searched; the shared state points at it
// only while it lives.
class SearchedStyle {
public:
    // The style comes from the grid's pool and goes back to it in the destructor, so one style is
    // reused for every row of a walk.
    explicit SearchedStyle(CGXGridCore* pGrid) : m_pGrid(pGrid), m_pStyle(pGrid->NewScratchStyle()) {}
    ~SearchedStyle()
    {
        // The shared pointer is cleared only if it still names this style, so the state never
        // keeps a pointer to a recycled style.
        if (State().m_pStyle == m_pStyle) State().m_pStyle = nullptr;
        m_pGrid->RecycleStyle(m_pStyle);
    }
    SearchedStyle(const SearchedStyle&) = delete;
    SearchedStyle& operator=(const SearchedStyle&) = delete;

    // Composes the cell's style and answers the control registered for it.
    CGXControl* Compose(ROWCOL nRow, ROWCOL nCol, GXFindReplaceParams& params)
    {
        // The composed style is stored both in the state and in params, so the control's find or
        // replace reads this style rather than composing the cell again.
        m_pGrid->ComposeCellStyle(nRow, nCol, *m_pStyle, TRUE);
        State().m_pStyle = m_pStyle;
        params.pStyle = m_pStyle;
        // A style without a control gives id 0 to the lookup.
        return m_pGrid->GetRegisteredControl(m_pStyle->GetIncludeControl() ? m_pStyle->GetControl() : WORD(0));
    }

private:
    CGXGridCore* m_pGrid;
    CGXStyle* m_pStyle;
};

BOOL HasCells(CGXGridCore* pGrid) { return pGrid->RowCount() > 0 && pGrid->ColCount() > 0; }

void StoreSearch(LPCTSTR pszFind, BOOL bMatchCase)
{
    // A null find text is stored as empty.
    State().m_strFind = pszFind ? pszFind : "";
    State().m_bCaseSensitive = bMatchCase;
    State().PrepareSearchText();
}

// The cell's display text through its control, with the searched style or the composed one.
CString CellDisplayText(CGXControl* pControl, const GXFindReplaceParams& params, ROWCOL nRow, ROWCOL nCol)
{
    CGXGridCore* pGrid = pControl->GetGrid();
    CString sText;
    // Walks hand in the style they composed. FindAgain and Replace pass no style for the current
    // cell, so that case composes a scratch style and recycles it before returning.
    if (params.pStyle) {
        pControl->GetDisplayText(sText, nRow, nCol, nullptr, *params.pStyle);
        return sText;
    }
    CGXStyle* pStyle = pGrid->NewScratchStyle();
    pGrid->ComposeCellStyle(nRow, nCol, *pStyle, TRUE);
    pControl->GetDisplayText(sText, nRow, nCol, nullptr, *pStyle);
    pGrid->RecycleStyle(pStyle);
    return sText;
}

}  // namespace

// Returns FALSE and leaves sResult unchanged when the find text is empty or never occurs. Without
// match case, only the cell text is upper cased, so the find text must already be upper case to
// match.
BOOL GXReplaceOccurrences(const CString& sText, const GXFindReplaceParams& params, CString& sResult)
{
    const CString& sFind = params.strFind;
    if (sFind.IsEmpty()) return FALSE;
    CString sCompare = sText;
    if (!params.bMatchCase) sCompare.MakeUpper();
    // Upper casing keeps every byte length: an offset in the copy is one in the text.
    assert(sCompare.GetLength() == sText.GetLength());
    std::string out;
    int nFrom = 0, nCount = 0;
    // Matches do not overlap, because each search resumes after the previous match. For example,
    // text "abcabc", find "BC", replace "x", no match case: matches at 1 and 4 give "axax" with a
    // count of 2.
    for (int i; (i = sCompare.Find(sFind, nFrom)) >= 0; ++nCount) {
        out.append(LPCTSTR(sText) + nFrom, size_t(i - nFrom));
        out.append(LPCTSTR(params.strReplace), size_t(params.strReplace.GetLength()));
        nFrom = i + sFind.GetLength();
    }
    if (!nCount) return FALSE;
    out.append(LPCTSTR(sText) + nFrom, size_t(sText.GetLength() - nFrom));
    sResult = CString(out.data(), int(out.size()));
    return TRUE;
}

void CGXGridFindReplaceImp::ShowDialog(CGXGridCore* pGrid, BOOL bFindOnly)
{
    if (!HasCells(pGrid)) return;
    GridFindReplaceState& st = State();
    // This grid becomes the target that later dialog messages are routed to.
    st.m_pTarget = pGrid;
    ROWCOL nRow = 0, nCol = 0;
    if (pGrid->QueryCurrentCell(nRow, nCol))
        pGrid->ScrollToCell(nRow, nCol);
    else
        pGrid->PlaceCurrentCell(std::min(pGrid->FrozenRows() + 1, pGrid->RowCount()),
                                std::min(pGrid->FrozenCols() + 1, pGrid->ColCount()), kPlaceOnOpen);
    CString sFind;
    pGrid->CurrentCellText(sFind);
    // The current cell's text seeds the dialog; the last search is used only when that text is
    // empty.
    if (sFind.IsEmpty()) sFind = st.m_strFind;

    // A handle whose window is gone is dropped, so a new dialog is created.
    if (st.m_hDialog && !::IsWindow(st.m_hDialog)) st.m_hDialog = nullptr;
    if (st.m_hDialog) {
        // A dialog of the same kind is only brought forward. A dialog of the other kind, find
        // versus replace, is closed and a new one is made.
        if (st.m_bFindOnly == bFindOnly) {
            ::ShowWindow(st.m_hDialog, SW_SHOW);
            ::SetActiveWindow(st.m_hDialog);
            return;
        }
        // Its termination notice forgets it.
        ::SendMessage(st.m_hDialog, WM_CLOSE, 0, 0);
        // Cleared here as well, so the state does not depend on the close completing.
        st.m_hDialog = nullptr;
    }
    CWnd* pOwner = pGrid->GetGridWnd();
    st.m_hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    const DWORD flags = FR_HIDEWHOLEWORD | (st.m_bSearchDown ? FR_DOWN : 0) | (st.m_bCaseSensitive ? FR_MATCHCASE : 0);
    auto* pDialog = new CFindReplaceDialog;
    // On failure the owner is forgotten and the remembered dialog stays cleared.
    if (!pDialog->Create(bFindOnly, sFind, st.m_strReplace, flags, pOwner)) {
        // A dialog whose window never came has nobody else to delete it.
        if (!pDialog->GetSafeHwnd()) delete pDialog;
        st.m_hOwner = nullptr;
        return;
    }
    st.m_hDialog = pDialog->GetSafeHwnd();
    st.m_bFindOnly = bFindOnly;
}

void CGXGridFindReplaceImp::OnFindReplaceMessage(CGXGridCore* pGrid, CFindReplaceDialog* pDialog)
{
    GridFindReplaceState& st = State();
    if (!pDialog) return;
    // A message that reaches a grid other than the target is handed to the target grid's
    // implementation, so the search runs where the dialog was opened.
    if (st.m_pTarget && st.m_pTarget != pGrid) {
        if (CGXAbstractGridFindReplaceImp* pImp = st.m_pTarget->GetFindReplaceImp())
            pImp->OnFindReplaceMessage(st.m_pTarget, pDialog);
        return;
    }
    if (pDialog->IsTerminating()) {
        // Only the dialog the state remembers is forgotten, so the close of a dialog that was
        // replaced leaves the current one known.
        if (st.m_hDialog == pDialog->GetSafeHwnd()) {
            st.m_hDialog = nullptr;
            st.m_hOwner = nullptr;
        }
        return;
    }
    if (pDialog->FindNext()) {
        FindNext(pGrid, pDialog->GetFindString(), pDialog->SearchDown(), pDialog->MatchCase());
    } else if (pDialog->ReplaceCurrent()) {
        pGrid->Replace(pDialog->GetFindString(), pDialog->GetReplaceString(), pDialog->SearchDown(),
                       pDialog->MatchCase());
    } else if (pDialog->ReplaceAll()) {
        // ReplaceAll reads and clears this flag, so only dialog-started Replace All runs inside a
        // transaction.
        st.m_bTransaction = TRUE;
        pGrid->ReplaceAll(pDialog->GetFindString(), pDialog->GetReplaceString(), pDialog->MatchCase());
    }
}

BOOL CGXGridFindReplaceImp::FindNext(CGXGridCore* pGrid, LPCTSTR pszFind, BOOL bDown, BOOL bMatchCase)
{
    if (!HasCells(pGrid)) return FALSE;
    State().m_bSearchDown = bDown;
    StoreSearch(pszFind, bMatchCase);
    return FindAgain(pGrid, TRUE);
}

BOOL CGXGridFindReplaceImp::FindAgain(CGXGridCore* pGrid, BOOL bSetCurrent)
{
    ROWCOL nRow = 0, nCol = 0;
    // Searching starts from the current cell; without one nothing is found and no not-found notice
    // is given.
    if (!pGrid->QueryCurrentCell(nRow, nCol)) return FALSE;
    CGXLongOperation op;
    pGrid->SetFindStartRow(nRow);
    BOOL bFound = FALSE;
    // An empty search text would match every cell: it finds nothing.
    if (!State().m_strSearch.IsEmpty()) {
        GXFindReplaceParams params = State().MakeParams();
        params.pStyle = nullptr;
        CGXControl* pControl = pGrid->CurrentCellControl();
        // The current cell's own control is asked first, then the column below or above it.
        bFound = pControl && pControl->FindInCell(&params, nRow, nCol, FALSE, bSetCurrent);
        if (!bFound) bFound = SearchCells(pGrid, nRow, nCol, bSetCurrent);
    }
    if (!bFound && bSetCurrent) pGrid->OnTextNotFound(State().m_strFind);
    return bFound;
}

BOOL CGXGridFindReplaceImp::SearchCells(CGXGridCore* pGrid, ROWCOL& nRow, ROWCOL& nCol, BOOL bSetCurrent)
{
    const BOOL bDown = State().m_bSearchDown;
    const ROWCOL nStart = nRow;
    // The walk starts one row past the current row. Going up, it stops at row 0; going down, it
    // stops past the row count.
    ROWCOL nAt = bDown ? nRow + 1 : nRow - 1;
    pGrid->SetFindCanceled(FALSE);
    ColumnWalk walk(LibraryText(gxTextSearching));
    GXFindReplaceParams params = State().MakeParams();
    SearchedStyle style(pGrid);
    ROWCOL nCount = pGrid->RowCount();
    // Rows are prepared before the count is read, and again after each step down. The count can
    // change as rows are prepared, so it is read again each time.
    if (bDown) pGrid->PrepareRows(nAt);
    while (nAt != 0 && nAt <= nCount) {
        // Progress counts the rows left below the start when going down, or the start row itself
        // when going up. For example, with 100 rows and a start at row 40, going down gives 60.
        if (walk.Step(bDown ? nCount - std::min(nStart, nCount) : nStart)) {
            pGrid->SetFindCanceled(TRUE);
            return FALSE;
        }
        CGXControl* pControl = style.Compose(nAt, nCol, params);
        if (pControl && pControl->FindInCell(&params, nAt, nCol, FALSE, bSetCurrent)) {
            // Only the row changes; the search never leaves the current column.
            nRow = nAt;
            return TRUE;
        }
        nAt = bDown ? nAt + 1 : nAt - 1;
        if (bDown) {
            pGrid->PrepareRows(nAt);
            nCount = pGrid->RowCount();
        }
    }
    return FALSE;
}

BOOL CGXGridFindReplaceImp::FindInCellText(CGXControl* pControl, const GXFindReplaceParams& params, ROWCOL nRow,
                                           ROWCOL nCol, BOOL bIncludeCurrent, BOOL bSetCurrent)
{
    CGXGridCore* pGrid = pControl->GetGrid();
    // The current cell is skipped unless asked for, since the caller has already searched it
    // through its own control.
    if (params.strFind.IsEmpty() || (!bIncludeCurrent && pGrid->IsCurrentCellAt(nRow, nCol))) return FALSE;
    CString sText = CellDisplayText(pControl, params, nRow, nCol);
    if (!params.bMatchCase) sText.MakeUpper();
    if (sText.Find(params.strFind) < 0) return FALSE;
    if (bSetCurrent) pGrid->PlaceCurrentCell(nRow, nCol, kPlaceFound);
    return TRUE;
}

BOOL CGXGridFindReplaceImp::ReplaceInCellText(CGXControl* pControl, const GXFindReplaceParams& params, ROWCOL nRow,
                                              ROWCOL nCol)
{
    CString sResult;
    if (!GXReplaceOccurrences(CellDisplayText(pControl, params, nRow, nCol), params, sResult)) return FALSE;
    // The result is stored through the grid with the searched style and is shown at once.
    pControl->GetGrid()->StoreValueText(nRow, nCol, sResult, GX_UPDATENOW, params.pStyle);
    return TRUE;
}

BOOL CGXGridFindReplaceImp::Replace(CGXGridCore* pGrid, LPCTSTR pszFind, LPCTSTR pszReplace, BOOL bDown,
                                    BOOL bMatchCase)
{
    ROWCOL nRow = 0, nCol = 0;
    if (!HasCells(pGrid) || !pGrid->QueryCurrentCell(nRow, nCol)) return FALSE;
    GridFindReplaceState& st = State();
    st.m_strReplace = pszReplace ? pszReplace : "";
    st.m_bSearchDown = bDown;
    StoreSearch(pszFind, bMatchCase);
    CGXLongOperation op;
    BOOL bFound = FALSE;
    if (!st.m_strSearch.IsEmpty()) {
        GXFindReplaceParams params = st.MakeParams();
        params.pStyle = nullptr;
        CGXControl* pControl = pGrid->CurrentCellControl();
        // Unlike FindAgain, the current cell is included here, so a match already selected in it
        // is replaced first.
        if (pControl && pControl->FindInCell(&params, nRow, nCol, TRUE, TRUE)) {
            // A control without a text selection would take the replacement as its whole value.
            if (pControl->IsActive())
                pControl->ReplaceSelection(st.m_strReplace);
            else
                pControl->ReplaceInCell(&params, nRow, nCol);
            // The control is fetched again after the replace. The following search stays inside
            // the active cell's text before walking the column.
            pControl = pGrid->CurrentCellControl();
            bFound = pControl && pControl->IsActive() && pControl->FindInCell(&params, nRow, nCol, FALSE, TRUE);
        }
        if (!bFound) bFound = SearchCells(pGrid, nRow, nCol, TRUE);
    }
    if (!bFound) pGrid->OnTextNotFound(st.m_strFind);
    return bFound;
}

BOOL CGXGridFindReplaceImp::ReplaceAll(CGXGridCore* pGrid, LPCTSTR pszFind, LPCTSTR pszReplace, BOOL bMatchCase)
{
    GridFindReplaceState& st = State();
    // The dialog asks for one undo step per Replace All; a direct call runs without.
    const BOOL bTransaction = st.m_bTransaction;
    // The flag is taken and cleared before the early returns, so a later direct call never
    // inherits it.
    st.m_bTransaction = FALSE;
    ROWCOL nRow = 0, nCol = 0;
    if (!HasCells(pGrid) || !pGrid->QueryCurrentCell(nRow, nCol)) return FALSE;
    st.m_strReplace = pszReplace ? pszReplace : "";
    st.m_bSearchDown = TRUE;
    StoreSearch(pszFind, bMatchCase);

    CGXLongOperation op;
    BOOL bCancelled = FALSE, bReplaced = FALSE;
    {
        ColumnWalk walk(LibraryText(gxTextReplacing));
        CGXLongOperation::SetRollbackPossible(TRUE);
        if (bTransaction) pGrid->BeginTransaction(LibraryText(gxTextReplaceAll));
        try {
            GXFindReplaceParams params = st.MakeParams();
            SearchedStyle style(pGrid);
            const ROWCOL nStart = nRow;
            ROWCOL nCount = pGrid->RowCount();
            // Replace All always walks down and starts at the current row itself, not the row
            // after it.
            for (ROWCOL nAt = nStart; !st.m_strSearch.IsEmpty() && nAt != 0 && nAt <= nCount;) {
                if (walk.Step(nCount - std::min(nStart, nCount))) {
                    bCancelled = TRUE;
                    break;
                }
                CGXControl* pControl = style.Compose(nAt, nCol, params);
                if (pControl && pControl->ReplaceInCell(&params, nAt, nCol)) bReplaced = TRUE;
                ++nAt;
                pGrid->PrepareRows(nAt);
                nCount = pGrid->RowCount();
            }
        } catch (...) {
            // A failed store must not leave the undo list inside an open transaction.
            if (bTransaction) pGrid->Rollback();
            throw;
        }
    }
    // A cancel without a transaction cannot be undone. It ends in a user exception, and the cells
    // already replaced keep their new text.
    if (bCancelled && !bTransaction) throw CUserException();
    // Changes are undone only when the user cancelled and confirmed the rollback. Otherwise the
    // transaction, if any, is committed.
    const BOOL bRollback = bCancelled && CGXLongOperation::GetRollbackConfirmed();
    if (bRollback) {
        pGrid->Rollback();
    } else {
        if (!bReplaced) pGrid->OnTextNotFound(st.m_strFind);
        if (bTransaction) pGrid->CommitTransaction();
    }
    pGrid->RecalcAndRefresh(TRUE, nullptr, TRUE);
    // TRUE only when at least one cell changed and the changes were kept.
    return bReplaced && !bRollback;
}

void CGXGridCore::InstallFindReplaceImp()
{
    // Installing twice keeps the first implementation. The grid's delete list owns the new one.
    if (m_pFindReplaceImp) return;
    auto* p = new CGXGridFindReplaceImp;
    m_pFindReplaceImp = p;
    AddImpToDeleteList(p);
}
