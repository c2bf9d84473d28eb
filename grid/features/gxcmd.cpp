/*
 * Replays recorded grid changes as undoable commands: each command's Execute calls one grid method
 * with the values it stored and passes the command type (ctCmd) through unchanged. CGXBlockCmd
 * groups commands into one transaction and runs them in list order under a long-operation status
 * text, stopping at the first failure. For undo and redo it records a new block in the opposite
 * history, and when a contained command fails it rolls that block back and deletes it, so the
 * history never holds a half-done step. GXCommandName supplies a command's display name and
 * GXOwnedObArray deletes the objects an array points to.
 */
#include "grid/features/gxcmd.h"

#include <optional>

#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxredrawlock.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstymap.h"

IMPLEMENT_DYNAMIC(CGXCommand, CObject)
IMPLEMENT_DYNAMIC(CGXBlockCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXSetRowHeightCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXSetColWidthCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXHideRowsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXHideColsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXSetDefaultRowHeightCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXSetDefaultColWidthCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXMoveRowsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXMoveColsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXRemoveRowsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXRemoveColsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXInsertRowsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXInsertColsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXSetCoveredCellsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXSetStyleRangeCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXSetFrozenRowsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXSetFrozenColsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXMoveDataRowsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXMoveDataColsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXChangeStylesMapCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXChangePropertiesCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXChangeBaseStyleCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXMoveCellsCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXSetRangeNameCmd, CGXCommand)
IMPLEMENT_DYNAMIC(CGXDeleteRangeNameCmd, CGXCommand)

namespace {
// Every command asks the grid to redraw what it changed and update the window at once.
constexpr UINT kRedraw = GX_UPDATENOW;
}  // namespace

CString GXCommandName(UINT nID)
{
    GXRegisterLibraryStrings();
    CString s;
    // A missing or empty string resource gives " ", so a name is never empty.
    if (s.LoadString(nID) && !s.IsEmpty()) return s;
    return CString(" ");  // a missing text names the change with a blank
}

GXOwnedObArray::~GXOwnedObArray()
{
    // A null array is allowed; the objects are deleted, not the array itself.
    if (!pArray) return;
    for (INT_PTR i = 0; i < pArray->GetSize(); ++i) delete pArray->GetAt(i);
}

// ---- The block ----

CGXBlockCmd::CGXBlockCmd(LPCTSTR pszName) : m_sName(pszName && *pszName ? pszName : "Block") {}

// The block owns its commands and deletes them with itself.
CGXBlockCmd::~CGXBlockCmd() { GXDeleteAllObjects(m_CmdList); }

CGXCommand* CGXBlockCmd::TakeLastCommand()
{
    // Removes the list's head and hands it to the caller, who then owns it; null on an empty list.
    return m_CmdList.IsEmpty() ? nullptr : static_cast<CGXCommand*>(m_CmdList.RemoveHead());
}

BOOL CGXBlockCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Without grid parameters there is no history to record into, so nothing runs.
    if (!pParam) return FALSE;
    CGXLongOperation theOp;
    CString sText = m_sName;
    if (ctCmd == gxUndo || ctCmd == gxRedo) {
        // The undoing or redoing text gets the block's name for "%1", e.g. a block named "Paste"
        // fills its name into the undoing text.
        sText = GXGetLibraryState().m_astrTexts[ctCmd == gxRedo ? gxTextRedoing : gxTextUndoing];
        sText.Replace("%1", m_sName);
    }
    theOp.SetStatusText(sText);

    // Undo and redo collect the inverses of the contained commands into one new block, so the
    // whole transaction goes back and comes again as one step.
    CGXBlockCmd* pNew = nullptr;
    // Undo records into the redo history and redo into the undo history.
    const GXHistory inverses = ctCmd == gxRedo ? GXHistory::Undo : GXHistory::Redo;
    if (ctCmd == gxUndo || ctCmd == gxRedo) {
        pNew = new CGXBlockCmd(m_sName);
        // The new block is in the history before any contained command runs.
        pParam->RecordCommand(inverses, pNew);
    }

    CGXCommandBlock block(*pGrid);
    const INT_PTR nCount = m_CmdList.GetCount();
    std::optional<CGXRedrawLock> lock;
    // The redraw lock and progress bar are used only for more than one command; a single command
    // redraws by itself.
    if (nCount > 1) {
        lock.emplace(*pGrid);
        CGXLongOperation::ClaimPercent();
    }

    BOOL bResult = TRUE;
    long long nTotal = 0;
    // The loop stops after the first failing command.
    for (POSITION pos = m_CmdList.GetHeadPosition(); pos && bResult;) {
        auto* pCmd = static_cast<CGXCommand*>(m_CmdList.GetNext(pos));
        bResult = pGrid->ExecuteCommand(pCmd, ctCmd);
        nTotal += 100;
        if (nCount > 1) {
            // Each command adds 100, so the percentage is done over total: four commands show 25,
            // 50, 75 and 100.
            CGXLongOperation::SetPercentDone(int(nTotal / nCount));
            theOp.ProcessMessages();
        }
    }

    if (nCount > 1) {
        // The lock is released before one full redraw, which replaces the per-command redraws it
        // held back.
        lock.reset();
        CGXLongOperation::ReleasePercent();
        pGrid->Redraw(GX_UPDATENOW, TRUE);
    }
    if (pNew && !bResult) {
        // The commands that ran before the failure are taken back through the inverses they
        // recorded, so the block stays whole and valid in its list for the next try.
        pParam->DetachCommand(inverses, pNew);
        // The block is detached first so the history keeps no pointer to the block deleted next.
        pNew->Execute(pGrid, gxRollback);
        delete pNew;
    }
    block.End();
    return bResult;
}

// ---- One grid call each ----

BOOL CGXSetRowHeightCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    // The stored range and its saved sizes are applied again, with ctCmd passed through.
    return pGrid->SetRowHeights(m_lines.nFirst, m_lines.nLast, 0, m_lines.values.get(), kRedraw, ctCmd);
}

BOOL CGXSetColWidthCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->SetColWidths(m_lines.nFirst, m_lines.nLast, 0, m_lines.values.get(), kRedraw, ctCmd);
}

BOOL CGXHideRowsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    // TRUE hides the range, and the saved per-line values go with it.
    return pGrid->HideRows(m_lines.nFirst, m_lines.nLast, TRUE, m_lines.values.get(), kRedraw, ctCmd);
}

BOOL CGXHideColsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->HideCols(m_lines.nFirst, m_lines.nLast, TRUE, m_lines.values.get(), kRedraw, ctCmd);
}

BOOL CGXSetDefaultRowHeightCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    // The stored default is set again.
    return pGrid->ChangeDefaultRowHeight(m_nOld, kRedraw, ctCmd);
}

BOOL CGXSetDefaultColWidthCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->ChangeDefaultColWidth(m_nOld, kRedraw, ctCmd);
}

BOOL CGXMoveRowsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->MoveRows(m_nFirst, m_nLast, m_nDest, kRedraw, ctCmd);
}
BOOL CGXMoveColsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->MoveCols(m_nFirst, m_nLast, m_nDest, kRedraw, ctCmd);
}
BOOL CGXRemoveRowsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->RemoveRows(m_nFirst, m_nLast, kRedraw, ctCmd);
}
BOOL CGXRemoveColsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->RemoveCols(m_nFirst, m_nLast, kRedraw, ctCmd);
}

BOOL CGXInsertRowsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    GXRemovedLines& l = m_lines;
    // An empty size list goes to the grid as null rather than a pointer to nothing.
    return pGrid->InsertRows(l.nFirst, l.nCount, l.sizes.empty() ? nullptr : l.sizes.data(), l.cells.get(),
                             l.lines.get(), l.nOtherCount, kRedraw, ctCmd);
}

BOOL CGXInsertColsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    GXRemovedLines& l = m_lines;
    return pGrid->InsertCols(l.nFirst, l.nCount, l.sizes.empty() ? nullptr : l.sizes.data(), l.cells.get(),
                             l.lines.get(), l.nOtherCount, kRedraw, ctCmd);
}

BOOL CGXSetCoveredCellsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->SetCoveredCellsRowCol(m_range.top, m_range.left, m_range.bottom, m_range.right, kRedraw, ctCmd);
}

BOOL CGXSetStyleRangeCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->ApplyStyleToRange(m_range, nullptr, gxCopy, m_nType, m_styles.get(), kRedraw, ctCmd);
}

BOOL CGXSetFrozenRowsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->SetFrozenRows(m_nFrozen, m_nHeader, kRedraw, ctCmd);
}
BOOL CGXSetFrozenColsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->SetFrozenCols(m_nFrozen, m_nHeader, kRedraw, ctCmd);
}

BOOL CGXMoveDataRowsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    // Without a saved order the command fails and the grid is not called.
    return m_pOrder && pGrid->MoveDataRows(m_range, *m_pOrder, kRedraw, ctCmd);
}

BOOL CGXMoveDataColsCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return m_pOrder && pGrid->MoveDataCols(m_range, *m_pOrder, kRedraw, ctCmd);
}

CGXChangeStylesMapCmd::CGXChangeStylesMapCmd(CGXStylesMap* pMap) : m_pStylesMap(pMap) {}
CGXChangeStylesMapCmd::~CGXChangeStylesMapCmd() = default;
BOOL CGXChangeStylesMapCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return m_pStylesMap && pGrid->ChangeStylesMap(*m_pStylesMap, kRedraw, ctCmd);
}

CGXChangePropertiesCmd::CGXChangePropertiesCmd(CGXProperties* pProps) : m_pProperties(pProps) {}
CGXChangePropertiesCmd::~CGXChangePropertiesCmd() = default;
BOOL CGXChangePropertiesCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return m_pProperties && pGrid->ChangeProperties(*m_pProperties, kRedraw, ctCmd);
}

BOOL CGXChangeBaseStyleCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    return pGrid->ChangeBaseStyle(m_wStyleId, m_style, gxCopy, kRedraw, ctCmd);
}

BOOL CGXSetRangeNameCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    // A name that had a range before gets it back; one that had none is deleted again.
    return m_bHadRange ? pGrid->SetRangeName(m_sName, m_range, nullptr, kRedraw, ctCmd)
                       : pGrid->DeleteRangeName(m_sName, kRedraw, ctCmd);
}

BOOL CGXDeleteRangeNameCmd::Execute(CGXGridCore* pGrid, int ctCmd)
{
    // The deleted name comes back with its range and its saved extra data.
    return pGrid->SetRangeName(m_sName, m_range, m_pExtra.get(), kRedraw, ctCmd);
}
