/*
 * Builds the undo commands, files them in the grid's history and runs them back for Undo, Redo and
 * transaction rollback. A command recorded while another runs in undo or rollback mode goes to the
 * Redo history, and otherwise to the Undo history. While a transaction is open, or a block is
 * executing, a block command at the head of that history collects the commands instead. A removal
 * of rows or columns first collects the lines' stored styles (PrepareRemove*Undo through
 * StoreLinesForUndo), and CreateInsert*Cmd later moves them into the command that puts those lines
 * back. The Undo and Redo menu items are enabled and named from the head of each history.
 */
#include "grid/features/gxcmdfactory.h"

#include <new>

#include "grid/core/gxids.h"
#include "grid/core/gxctrl.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstymap.h"
#include "platform/base/exceptions.h"
#include "platform/ui/afxres.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/menu.h"
#include "platform/win/win.h"

namespace {

// Undo information is kept for at most this many lines, and fewer cells than this.
constexpr ROWCOL kMaxUndoLines = 32767;
// The cell count is computed in 64 bits and compared against this bound, so the INT_PTR size given
// to the cell array fits in a signed 32-bit value.
constexpr unsigned long long kMaxUndoCells = 2147483647ULL;
// The menu text is read with at most this many characters.
constexpr int kMaxMenuText = 255;

// What StoreLinesForUndo hands PrepareRemove*Undo, and CreateInsert*Cmd takes apart.
class GXRemovedLinesInfo : public CObject {
public:
    // Cells hold one entry per (line, other) pair in line-major order; lines hold one line style
    // per removed line; an entry stays empty where nothing was stored.
    GXOwnedObArray cells;
    GXOwnedObArray lines;
};

// Taking a change back must not be refused by read-only cells.
class ReadOnlyCheckOff {
public:
    // Saves the lock state and clears it for the scope; the destructor puts it back even when the
    // command's Execute throws.
    explicit ReadOnlyCheckOff(CGXGridParam& param) : m_param(param), m_bOld(param.IsReadOnlyLocked())
    {
        param.SetReadOnlyLocked(0);
    }
    ~ReadOnlyCheckOff() { m_param.SetReadOnlyLocked(m_bOld); }
    ReadOnlyCheckOff(const ReadOnlyCheckOff&) = delete;
    ReadOnlyCheckOff& operator=(const ReadOnlyCheckOff&) = delete;

private:
    CGXGridParam& m_param;
    DWORD m_bOld;
};

// Nonzero while a transaction is open; BeginTransaction sets it to 1 and nested begins raise it.
int TransactionDepth(const CGXGridParam& param) { return int(param.GetTransactionDepth()); }

// OK lets the removal go on without undo information.
bool ContinueWithoutUndo() { return AfxMessageBox(GX_IDS_TOO_LARGE_FOR_UNDO, MB_OKCANCEL) == IDOK; }

// With no current cell, m_bCCell is FALSE and both coordinates are 0; Redo places the current cell
// from these only when m_bCCell is set.
void Stamp(CGXGridCore* pGrid, CGXCommand* pCmd)
{
    ROWCOL nRow = 0, nCol = 0;
    pCmd->m_bCCell = pGrid->QueryCurrentCell(nRow, nCol);
    pCmd->m_nRow = pCmd->m_bCCell ? nRow : 0;
    pCmd->m_nCol = pCmd->m_bCCell ? nCol : 0;
}

}  // namespace

// ---- Creators ----

CGXCommand* CGXCommandFactory::CreateBlockCmd(LPCTSTR pszName) { return new CGXBlockCmd(pszName); }
// Each creator returns a new command that owns any array or object passed in; AddCommand then
// records it, or deletes it if it cannot.
CGXCommand* CGXCommandFactory::CreateSetRowHeightCmd(ROWCOL a, ROWCOL b, int* an)
{
    return new CGXSetRowHeightCmd(a, b, an);
}
CGXCommand* CGXCommandFactory::CreateHideRowsCmd(ROWCOL a, ROWCOL b, BOOL* ab) { return new CGXHideRowsCmd(a, b, ab); }
CGXCommand* CGXCommandFactory::CreateSetDefaultRowHeightCmd(int n) { return new CGXSetDefaultRowHeightCmd(n); }
CGXCommand* CGXCommandFactory::CreateSetColWidthCmd(ROWCOL a, ROWCOL b, int* an)
{
    return new CGXSetColWidthCmd(a, b, an);
}
CGXCommand* CGXCommandFactory::CreateHideColsCmd(ROWCOL a, ROWCOL b, BOOL* ab) { return new CGXHideColsCmd(a, b, ab); }
CGXCommand* CGXCommandFactory::CreateSetDefaultColWidthCmd(int n) { return new CGXSetDefaultColWidthCmd(n); }
CGXCommand* CGXCommandFactory::CreateMoveRowsCmd(ROWCOL a, ROWCOL b, ROWCOL d) { return new CGXMoveRowsCmd(a, b, d); }
CGXCommand* CGXCommandFactory::CreateMoveColsCmd(ROWCOL a, ROWCOL b, ROWCOL d) { return new CGXMoveColsCmd(a, b, d); }
CGXCommand* CGXCommandFactory::CreateRemoveRowsCmd(ROWCOL a, ROWCOL b) { return new CGXRemoveRowsCmd(a, b); }
CGXCommand* CGXCommandFactory::CreateRemoveColsCmd(ROWCOL a, ROWCOL b) { return new CGXRemoveColsCmd(a, b); }

// nColCount is the count across the other axis, so each removed row had that many cells stored.
CGXCommand* CGXCommandFactory::CreateInsertRowsCmd(ROWCOL nFirst, ROWCOL nLast, std::vector<int> sizes,
                                                   std::unique_ptr<CObject> pInfo, std::unique_ptr<CObject> pDataUndo,
                                                   ROWCOL nColCount)
{
    return CreateInsertLinesCmd(TRUE, nFirst, nLast, std::move(sizes), std::move(pInfo), std::move(pDataUndo),
                                nColCount);
}

CGXCommand* CGXCommandFactory::CreateInsertColsCmd(ROWCOL nFirst, ROWCOL nLast, std::vector<int> sizes,
                                                   std::unique_ptr<CObject> pInfo, std::unique_ptr<CObject> pDataUndo,
                                                   ROWCOL nRowCount)
{
    return CreateInsertLinesCmd(FALSE, nFirst, nLast, std::move(sizes), std::move(pInfo), std::move(pDataUndo),
                                nRowCount);
}

// Returns nullptr for an empty range; for nFirst 3 and nLast 5, nCount is 3.
CGXCommand* CGXCommandFactory::CreateInsertLinesCmd(BOOL bRows, ROWCOL nFirst, ROWCOL nLast, std::vector<int> sizes,
                                                    std::unique_ptr<CObject> pInfo, std::unique_ptr<CObject> pDataUndo,
                                                    ROWCOL nOther)
{
    if (nLast < nFirst) return nullptr;
    GXRemovedLines lines;
    lines.nFirst = nFirst;
    lines.nCount = nLast - nFirst + 1;
    lines.nOtherCount = nOther;
    // A size per line or none: the insertion reads one for each line.
    if (sizes.size() == size_t(lines.nCount)) lines.sizes = std::move(sizes);
    // Any other kind of info leaves both arrays empty; the info object itself is freed on return,
    // after its arrays were moved out.
    if (auto* p = dynamic_cast<GXRemovedLinesInfo*>(pInfo.get())) {
        lines.cells = std::move(p->cells);
        lines.lines = std::move(p->lines);
    }
    if (pDataUndo) {
        // The data store's record rides right after the cells.
        const INT_PTR nCells = INT_PTR((unsigned long long)lines.nCount * nOther);
        // With no stored cells, an array of empty entries is made so the record still sits right
        // after where the cells would be.
        if (!lines.cells.get()) lines.cells.pArray = std::make_unique<CObArray>();
        lines.cells.get()->SetSize(nCells);
        lines.cells.get()->Add(pDataUndo.release());
    }
    if (bRows) return new CGXInsertRowsCmd(std::move(lines));
    return new CGXInsertColsCmd(std::move(lines));
}

CGXCommand* CGXCommandFactory::CreateSetCoveredCellsCmd(ROWCOL t, ROWCOL l, ROWCOL b, ROWCOL r)
{
    return new CGXSetCoveredCellsCmd(t, l, b, r);
}

CGXCommand* CGXCommandFactory::CreateSetStyleRangeCmd(const CGXCellRange& range, int nType, CObArray* pOldStyles)
{
    return new CGXSetStyleRangeCmd(range, nType, pOldStyles);
}

CGXCommand* CGXCommandFactory::CreateSetFrozenRowsCmd(ROWCOL f, ROWCOL h) { return new CGXSetFrozenRowsCmd(f, h); }
CGXCommand* CGXCommandFactory::CreateSetFrozenColsCmd(ROWCOL f, ROWCOL h) { return new CGXSetFrozenColsCmd(f, h); }
CGXCommand* CGXCommandFactory::CreateMoveDataRowsCmd(const CGXCellRange& r, CDWordArray* p)
{
    return new CGXMoveDataRowsCmd(r, p);
}
CGXCommand* CGXCommandFactory::CreateMoveDataColsCmd(const CGXCellRange& r, CDWordArray* p)
{
    return new CGXMoveDataColsCmd(r, p);
}
CGXCommand* CGXCommandFactory::CreateChangeStylesMapCmd(CGXStylesMap* pOld) { return new CGXChangeStylesMapCmd(pOld); }
CGXCommand* CGXCommandFactory::CreateChangePropertiesCmd(CGXProperties* pOld)
{
    return new CGXChangePropertiesCmd(pOld);
}

CGXCommand* CGXCommandFactory::CreateChangeBaseStyleCmd(WORD wStyleId, const CGXStyle& style, LPCTSTR pszName)
{
    return new CGXChangeBaseStyleCmd(wStyleId, style, pszName);
}

CGXCommand* CGXCommandFactory::CreateMoveCellsCmd(const CGXCellRange& source, ROWCOL nDestRow, ROWCOL nDestCol,
                                                  CObject* pInfo)
{
    return new CGXMoveCellsCmd(source, nDestRow, nDestCol, pInfo);
}

CGXCommand* CGXCommandFactory::CreateSetRangeNameCmd(LPCTSTR pszName, BOOL bHadRange, const CGXCellRange& range)
{
    return new CGXSetRangeNameCmd(pszName, bHadRange, range);
}

CGXCommand* CGXCommandFactory::CreateDeleteRangeNameCmd(LPCTSTR pszName, const CGXCellRange& range, CObject* pExtra)
{
    return new CGXDeleteRangeNameCmd(pszName, range, pExtra);
}

// ---- The cell store's engine record ----

BOOL CGXCommandFactory::SetEngineUndoCollecting(CGXGridCore* pGrid, BOOL bOn)
{
    // Returns what EnableUndoInfo returns, which ExecuteCommand treats as the earlier setting to
    // restore; FALSE without a data store.
    CGXData* pData = pGrid->GetData();
    return pData ? pData->EnableUndoInfo(bOn) : FALSE;
}

// The caller owns the record handed over: AddCommand keeps it in the command and
// DiscardEngineUndoRecord deletes it.
CObject* CGXCommandFactory::TakeEngineUndoRecord(CGXGridCore* pGrid)
{
    CGXData* pData = pGrid->GetData();
    return pData ? pData->GetUndoInfo() : nullptr;
}

// FALSE when there is no data store or no record.
BOOL CGXCommandFactory::ApplyEngineUndoRecord(CGXGridCore* pGrid, CObject* pRecord, BOOL bValue, BOOL bFlag)
{
    CGXData* pData = pGrid->GetData();
    return pData && pRecord ? pData->ApplyUndoInfo(pRecord, bValue, bFlag) : FALSE;
}

void CGXCommandFactory::DiscardEngineUndoRecord(CGXGridCore* pGrid) { delete TakeEngineUndoRecord(pGrid); }

// ---- Recording ----

CGXCommandFactory::Target CGXCommandFactory::TargetList(CGXGridCore* pGrid, int ctCmd)
{
    CGXGridParam& param = *pGrid->GetParam();
    // Undo and rollback record into Redo; do and redo record into Undo.
    const GXHistory history = (ctCmd == gxRollback || ctCmd == gxUndo) ? GXHistory::Redo : GXHistory::Undo;
    // Only a block is ever used as one: a plain command at the head stays a plain command.
    CGXBlockCmd* pBlock = nullptr;
    // The dynamic_cast yields nullptr when the head is a plain command, and commands are then
    // recorded at the top level.
    if (TransactionDepth(param) > 0 || pGrid->IsExecutingBlock())
        pBlock = dynamic_cast<CGXBlockCmd*>(param.GetLastCommand(history));
    return {param, history, pBlock};
}

INT_PTR CGXCommandFactory::Target::GetCount() const
{
    return pBlock ? pBlock->GetCommandCount() : param.GetCommandCount(history);
}

void CGXCommandFactory::Target::Record(CGXCommand* pCmd)
{
    if (pBlock)
        pBlock->RecordCommand(pCmd);
    else
        param.RecordCommand(history, pCmd);
}

void CGXCommandFactory::Target::DeleteLast()
{
    if (pBlock)
        delete pBlock->TakeLastCommand();
    else
        delete param.TakeLastCommand(history);
}

// Takes ownership at once: a null parameter object or a throw deletes the command and the change
// stays without an undo step.
void CGXCommandFactory::AddCommand(CGXGridCore* pGrid, CGXCommand* pCmd, int ctCmd)
{
    std::unique_ptr<CGXCommand> cmd(pCmd);
    CGXGridParam* pParam = pGrid->GetParam();
    if (!cmd || !pParam) return;
    try {
        // A fresh change makes everything on the Redo list meaningless.
        if (ctCmd == gxDo) pParam->ClearRedoList();
        // A command that already carries an engine record keeps it; otherwise the record collected
        // since the last command is attached.
        if (!cmd->m_pEngineUndo) cmd->m_pEngineUndo.reset(TakeEngineUndoRecord(pGrid));
        Target target = TargetList(pGrid, ctCmd);
        // The limit applies only to a top-level history; with more than GetMaxUndo commands there,
        // the oldest goes before the new one is added.
        if (target.IsTopLevel() && target.GetCount() > INT_PTR(pParam->GetMaxUndo()))
            pParam->DropOldestCommand(target.history);
        Stamp(pGrid, cmd.get());
        target.Record(cmd.get());
        // Released only after Record returns, so a throw in Record still frees the command.
        cmd.release();
    } catch (const CException&) {
        // The change stands without its undo step; the command goes.
    } catch (const std::bad_alloc&) {}
}

// Deletes the newest entry of whichever list AddCommand would have used in that mode.
void CGXCommandFactory::RemoveCommand(CGXGridCore* pGrid, int ctCmd)
{
    if (!pGrid->GetParam()) return;
    TargetList(pGrid, ctCmd).DeleteLast();
}

BOOL CGXCommandFactory::ExecuteCommand(CGXGridCore* pGrid, CGXCommand* pCmd, int ctCmd)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || !pCmd) return FALSE;
    ReadOnlyCheckOff readOnlyOff(*pParam);
    if (pGrid->GetData() && pCmd->m_pEngineUndo) {
        // During rollback collecting is turned off, so applying the record leaves nothing for
        // Redo; in other modes the fresh record is picked up by the next AddCommand.
        const BOOL bOld = SetEngineUndoCollecting(pGrid, ctCmd != gxRollback);
        ApplyEngineUndoRecord(pGrid, pCmd->m_pEngineUndo.get(), TRUE, FALSE);
        SetEngineUndoCollecting(pGrid, bOld);
    }
    // The caller decides what becomes of the command from this result.
    return pCmd->Execute(pGrid, ctCmd);
}

// ---- Undo and Redo ----

BOOL CGXCommandFactory::Undo(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // An open transaction's block is not to be run off the list under it.
    if (!pParam || TransactionDepth(*pParam) > 0) return FALSE;
    ROWCOL nRow = 0, nCol = 0;
    // An active cell editor is cancelled first; if it was unmodified, Undo goes on to the history.
    if (pGrid->QueryCurrentCell(nRow, nCol) && pGrid->IsCurrentCellControlActive()) {
        CGXControl* pControl = pGrid->CurrentCellControl();
        // Read before the cancel, which clears it.
        const BOOL bModified = pControl->IsModified();
        if (!pControl->CancelEditing()) return FALSE;
        pControl->InitForCell(nRow, nCol);
        pControl->Refresh();
        pControl->AfterCancelEditing();
        if (bModified) return TRUE;  // this Undo only discarded the edit in progress
    }
    // The command leaves the list before it runs, so the commands it records land on Redo without
    // it at the Undo head.
    auto* pCmd = static_cast<CGXCommand*>(pParam->TakeLastCommand(GXHistory::Undo));
    if (!pCmd) return FALSE;
    const BOOL bResult = ExecuteCommand(pGrid, pCmd, gxUndo);
    // On failure the command goes back to the head so it can be tried again.
    if (bResult)
        delete pCmd;
    else
        pParam->RecordCommand(GXHistory::Undo, pCmd);
    // Refreshed whether or not the command succeeded.
    pGrid->RecalcAndRefresh(TRUE, nullptr, TRUE);
    pGrid->UpdateScrollBars();
    return bResult;
}

BOOL CGXCommandFactory::Redo(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || TransactionDepth(*pParam) > 0) return FALSE;
    // A pending edit is stored first; if storing fails, Redo is refused.
    if (pGrid->IsCurrentCellControlActive() && !pGrid->StoreCurrentCellEdit(TRUE)) return FALSE;
    auto* pCmd = static_cast<CGXCommand*>(pParam->TakeLastCommand(GXHistory::Redo));
    if (!pCmd) return FALSE;
    const BOOL bResult = ExecuteCommand(pGrid, pCmd, gxRedo);
    if (bResult) {
        // Puts the current cell where Stamp found it when this command was recorded.
        if (pCmd->m_bCCell) pGrid->PlaceCurrentCell(pCmd->m_nRow, pCmd->m_nCol, GX_PLACE_DEFAULT);
        delete pCmd;
    } else {
        pParam->RecordCommand(GXHistory::Redo, pCmd);
    }
    pGrid->RecalcAndRefresh(TRUE, nullptr, TRUE);
    pGrid->UpdateScrollBars();
    return bResult;
}

// ---- Transactions ----

void CGXCommandFactory::BeginTransaction(CGXGridCore* pGrid, LPCTSTR pszName)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Nothing is collected when undo is disabled.
    if (!pParam || !pParam->IsEnableUndo()) return;
    // A nested begin only deepens the level; its name is ignored.
    if (TransactionDepth(*pParam) > 0) {
        pParam->EnterTransactionLevel();
        return;
    }
    // The outer begin puts an empty block at the Undo head, which AddCommand fills while the depth
    // is above 0.
    pGrid->SetTransactionName(pszName);
    auto* pBlock = new CGXBlockCmd(pszName);
    Stamp(pGrid, pBlock);
    pParam->RecordCommand(GXHistory::Undo, pBlock);
    pParam->SetTransactionDepth(1);
}

void CGXCommandFactory::CommitTransaction(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || TransactionDepth(*pParam) == 0 || !pParam->IsEnableUndo()) return;
    // An inner commit only leaves its level; the work is done when the outermost level closes.
    if (pParam->LeaveTransactionLevel() > 0) return;
    if (!pParam->HasCommands(GXHistory::Undo)) return;
    auto* pBlock = dynamic_cast<CGXBlockCmd*>(pParam->GetLastCommand(GXHistory::Undo));
    // An empty block is removed so Undo offers no step without effect; otherwise the history limit
    // is applied here, since the block itself was recorded without that check.
    if (pBlock && !pBlock->HasCommands())
        delete pParam->TakeLastCommand(GXHistory::Undo);
    else if (pParam->GetCommandCount(GXHistory::Undo) > INT_PTR(pParam->GetMaxUndo()))
        pParam->DropOldestCommand(GXHistory::Undo);
}

void CGXCommandFactory::Rollback(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || TransactionDepth(*pParam) == 0 || !pParam->IsEnableUndo()) return;
    if (pParam->LeaveTransactionLevel() > 0) return;  // an inner rollback only closes its level
    // Depth is set to 0 before the block runs, so what it records is not filed as part of this
    // transaction.
    pParam->SetTransactionDepth(0);
    auto* pBlock = dynamic_cast<CGXBlockCmd*>(pParam->GetLastCommand(GXHistory::Undo));
    if (!pBlock) return;
    // The block leaves the Undo history before it runs, and is deleted afterwards whatever Execute
    // returns.
    pParam->TakeLastCommand(GXHistory::Undo);
    pBlock->Execute(pGrid, gxRollback);
    delete pBlock;
    pGrid->RecalcAndRefresh(TRUE, nullptr, TRUE);
}

void CGXCommandFactory::SetCurrentCellAfterCommand(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, BOOL bSetCurrent)
{
    // While a block executes, the grid may defer the move to the block's end; then nothing more is
    // done here.
    if (pGrid->DeferCurrentCellToBlockEnd(nRow, nCol, bSetCurrent)) return;
    // The current cell moves only when asked and not already there; otherwise the cell is just
    // scrolled into view.
    if (bSetCurrent && !pGrid->IsCurrentCellAt(nRow, nCol))
        pGrid->PlaceCurrentCell(nRow, nCol, GX_PLACE_DEFAULT);
    else
        pGrid->ScrollToCell(nRow, nCol, GX_UPDATENOW);
    // Repaints at once, but only when the grid has a window with a handle.
    if (CWnd* pWnd = pGrid->GetGridWnd(); pWnd && pWnd->GetSafeHwnd()) pWnd->UpdateWindow();
}

// ---- Menu items ----

BOOL CGXCommandFactory::UpdateMenuItem(CGXGridCore* pGrid, CCmdUI* pCmdUI, BOOL bUndo, BOOL bEditing)
{
    // The format is cached per grid by reference and built only while empty.
    CString& sFormat = pGrid->UndoMenuFormat(bUndo);
    if (sFormat.IsEmpty()) {
        CString sResource;
        // The resource string for the item's ID is split on newlines; the text after the second
        // one is the format, so "A\nB\nUndo %1" gives "Undo %1".
        if (sResource.LoadString(pCmdUI->m_nID)) {
            const int nFirst = sResource.Find('\n');
            const int nSecond = nFirst >= 0 ? sResource.Find('\n', nFirst + 1) : -1;
            if (nSecond >= 0) sFormat = sResource.Mid(nSecond + 1);
        }
        // Falls back to the menu item's current text, then to a built-in format.
        if (sFormat.IsEmpty()) {
            char szText[kMaxMenuText + 1] = {};
            // The buffer is zeroed, so a failed read leaves it empty and the built-in format is
            // used.
            if (pCmdUI->m_pMenu) pCmdUI->m_pMenu->GetMenuString(pCmdUI->m_nIndex, szText, kMaxMenuText, MF_BYPOSITION);
            sFormat = szText[0] ? szText : (bUndo ? "Undo %1" : "Redo %1");
        }
    }
    CString sName;
    // An edit in progress is named with the library's current-cell text.
    if (bEditing)
        sName = GXGetLibraryState().m_astrTexts[gxTextCurrentCell];
    else if (CObject* pLast = pGrid->GetParam()->GetLastCommand(bUndo ? GXHistory::Undo : GXHistory::Redo))
        sName = static_cast<CGXCommand*>(pLast)->GetDisplayName();
    CString sText = sFormat;
    // Every %1 is replaced; with an empty history the name is empty.
    sText.Replace("%1", sName);
    pCmdUI->SetText(sText);
    return TRUE;
}

BOOL CGXCommandFactory::UpdateUndoItem(CGXGridCore* pGrid, CCmdUI* pCmdUI, BOOL bUndo)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Without a parameter object the item is disabled.
    if (!pParam) {
        if (pCmdUI) pCmdUI->Enable(FALSE);
        return FALSE;
    }
    // An edit in progress is what Undo takes back first; Redo has no such case.
    const BOOL bEditing = bUndo && pGrid->IsCurrentCellControlActive() && pGrid->CurrentCellControl()->IsModified();
    // Both items stay disabled while a transaction is open.
    const BOOL bResult =
        TransactionDepth(*pParam) == 0 && (bEditing || pParam->HasCommands(bUndo ? GXHistory::Undo : GXHistory::Redo));
    // With no CCmdUI this is only a query.
    if (!pCmdUI) return bResult;
    if (pCmdUI->m_pMenu) UpdateMenuItem(pGrid, pCmdUI, bUndo, bEditing);
    pCmdUI->Enable(bResult);
    return bResult;
}

BOOL CGXCommandFactory::CanUndo(CGXGridCore* pGrid, CCmdUI* pCmdUI) { return UpdateUndoItem(pGrid, pCmdUI, TRUE); }
BOOL CGXCommandFactory::CanRedo(CGXGridCore* pGrid, CCmdUI* pCmdUI) { return UpdateUndoItem(pGrid, pCmdUI, FALSE); }

// ---- Undo information of removed rows and columns ----

BOOL CGXCommandFactory::StoreRowsForUndo(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nRowCount, ROWCOL nColCount,
                                         CObArray*& pCellsArray, CObArray*& pRowsArray, CGXLongOperation* pOp)
{
    return StoreLinesForUndo(pGrid, TRUE, nFirst, nRowCount, nColCount, pCellsArray, pRowsArray, pOp);
}

BOOL CGXCommandFactory::StoreColsForUndo(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nColCount, ROWCOL nRowCount,
                                         CObArray*& pCellsArray, CObArray*& pColsArray, CGXLongOperation* pOp)
{
    return StoreLinesForUndo(pGrid, FALSE, nFirst, nColCount, nRowCount, pCellsArray, pColsArray, pOp);
}

BOOL CGXCommandFactory::StoreLinesForUndo(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFirst, ROWCOL nCount,
                                          ROWCOL nOtherCount, CObArray*& pCellsArray, CObArray*& pLinesArray,
                                          CGXLongOperation* pOp)
{
    // Outputs are cleared first, so every early return leaves them null.
    pCellsArray = pLinesArray = nullptr;
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam) return FALSE;
    // Bit 2 asks for cell styles, bit 1 for line styles.
    const WORD wFlags = bRows ? pParam->GetRemoveRowsFlags() : pParam->GetRemoveColsFlags();
    const unsigned long long nCells = (unsigned long long)nCount * nOtherCount;
    const bool bCells = (wFlags & 2) != 0;
    const bool bLines = (wFlags & 1) != 0;
    // Too large to keep: OK returns TRUE with no arrays, Cancel returns FALSE.
    if (bCells && (nCells >= kMaxUndoCells || nCount > kMaxUndoLines || nOtherCount > kMaxUndoLines))
        return ContinueWithoutUndo();
    GXOwnedObArray cells, lines;
    // store runs only when this total is at least 1, so the percentage never divides by zero.
    const unsigned long long nTotal = (bCells ? nCells : 0) + (bLines ? nCount : 0);
    unsigned long long nDone = 0;
    BOOL bAbort = FALSE;
    // One stored style of (line, other) into the array, or an empty entry; false on cancel.
    auto store = [&](CObArray& array, INT_PTR nIndex, ROWCOL nLine, ROWCOL nOther, int nType) {
        // The style is kept in the array when something was stored, and recycled otherwise.
        CGXStyle* pStyle = pGrid->NewScratchStyle();
        const ROWCOL nRow = bRows ? nLine : nOther, nCol = bRows ? nOther : nLine;
        if (pGrid->FetchStoredStyle(nRow, nCol, *pStyle, gxCopy, nType))
            array.SetAt(nIndex, pStyle);
        else
            pGrid->RecycleStyle(pStyle);
        ++nDone;
        if (pOp) {
            // For example 50 done of 200 gives 25 percent.
            CGXLongOperation::SetPercentDone(int(nDone * 100 / nTotal));
            pOp->ProcessMessagesQueryAbort(bAbort);
        }
        return !bAbort;
    };
    try {
        if (bCells) {
            cells.pArray = std::make_unique<CObArray>();
            cells.get()->SetSize(INT_PTR(nCells));
            INT_PTR i = 0;
            // Index i equals n × nOtherCount + m: row 2, column 3 of 11 columns gives 25; the
            // other axis starts at its index 0.
            for (ROWCOL n = 0; n < nCount && !bAbort; ++n)
                for (ROWCOL m = 0; m < nOtherCount && store(*cells.get(), i, nFirst + n, m, pGrid->DefaultValueType());
                     ++m, ++i) {}
        }
        if (bLines && !bAbort) {
            // The line-style limit is checked here too; on OK the cells already stored are kept
            // without line styles.
            if (nCount > kMaxUndoLines) {
                if (!ContinueWithoutUndo()) return FALSE;
            } else {
                lines.pArray = std::make_unique<CObArray>();
                lines.get()->SetSize(INT_PTR(nCount));
                // Type -1 fetches each line's own style, read at index 0 of the other axis.
                for (ROWCOL n = 0; n < nCount && store(*lines.get(), INT_PTR(n), nFirst + n, 0, -1); ++n) {}
            }
        }
    } catch (const std::bad_alloc&) {
        return ContinueWithoutUndo();
    } catch (const CMemoryException&) {
        return ContinueWithoutUndo();
    }
    // A cancel from the progress operation discards everything stored.
    if (bAbort) return FALSE;
    // Ownership passes to the caller.
    pCellsArray = cells.pArray.release();
    pLinesArray = lines.pArray.release();
    return TRUE;
}

int CGXCommandFactory::PrepareRemoveUndo(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFirst, ROWCOL nLast, CObject*& pInfo)
{
    pInfo = nullptr;
    // An empty range needs no undo information.
    if (nLast < nFirst) return gxUndoReady;
    const ROWCOL nCount = nLast - nFirst + 1;
    // One more than the count to include index 0 of the other axis: 10 columns give 11.
    const ROWCOL nOther = (bRows ? pGrid->ColCount() : pGrid->RowCount()) + 1;
    CGXLongOperation theOp;
    CObArray* pCells = nullptr;
    CObArray* pLines = nullptr;
    // FALSE means the user cancelled, and the removal must not proceed.
    if (!StoreLinesForUndo(pGrid, bRows, nFirst, nCount, nOther, pCells, pLines, &theOp)) return gxUndoRefused;
    const WORD wFlags = bRows ? pGrid->GetParam()->GetRemoveRowsFlags() : pGrid->GetParam()->GetRemoveColsFlags();
    if ((wFlags & 2) && !pCells) {
        // The user let the removal go on without undo: the history before it no longer
        // matches the rows that stay, so it goes too.
        pGrid->GetParam()->ClearUndoList();
        pGrid->GetParam()->ClearRedoList();
        return gxUndoSkipped;
    }
    // Wraps both arrays for CreateInsert*Cmd to take apart.
    auto* p = new GXRemovedLinesInfo;
    p->cells.pArray.reset(pCells);
    p->lines.pArray.reset(pLines);
    pInfo = p;
    return gxUndoReady;
}

int CGXCommandFactory::PrepareRemoveRowsUndo(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, CObject*& pInfo)
{
    return PrepareRemoveUndo(pGrid, TRUE, nFirst, nLast, pInfo);
}

int CGXCommandFactory::PrepareRemoveColsUndo(CGXGridCore* pGrid, ROWCOL nFirst, ROWCOL nLast, CObject*& pInfo)
{
    return PrepareRemoveUndo(pGrid, FALSE, nFirst, nLast, pInfo);
}

// ---- Installation ----

void CGXGridCore::InstallCommandFactory()
{
    // Installs only once; later calls change nothing.
    if (m_pUndoImp) return;
    auto* p = new CGXCommandFactory;
    m_pUndoImp = p;
    // The grid's delete list frees the factory.
    AddImpToDeleteList(p);
}
