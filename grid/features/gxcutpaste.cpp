/*
 * Carries out copy, cut, paste and clear for a grid, through the clipboard or directly between the
 * grid's own cells. The current cell's control gets the first chance at each operation; otherwise
 * the selection is stored as the parameter object's cut ranges, expanded to plain cell ranges and
 * handed to the grid's copy, cut or paste steps. Direct cut-paste leaves the cells in place as a
 * pending cut until a paste moves them. Direct copy-paste puts a token on the clipboard, and Paste
 * uses it to tell whether the clipboard still holds this grid's own copy. Multi-block operations
 * run inside a transaction, so they undo as one step or roll back on failure.
 */
#include "grid/features/gxcutpaste.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "grid/core/gxids.h"
#include "grid/core/gxctrl.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxredrawlock.h"
#include "grid/core/gxstate.h"
#include "grid/features/gxcmd.h"
#include "platform/base/CArchive.h"
#include "platform/base/exceptions.h"
#include "platform/sys/sharedfile.h"
#include "platform/win/win.h"

namespace {

constexpr DWORD kTokenMagic = 0x50564443;  // "CDVP"

// Null when the grid has no window; the clipboard calls then open the clipboard without an owner
// window.
HWND GridHwnd(CGXGridCore* pGrid)
{
    CWnd* pWnd = pGrid->GetGridWnd();
    return pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

// Empties the clipboard for the grid's own path; false when it is held or cannot be emptied.
BOOL EmptyForGrid(CGXGridCore* pGrid)
{
    // A clipboard that another window holds open fails at once rather than waiting.
    if (::GetOpenClipboardWindow()) return FALSE;
    if (!::OpenClipboard(GridHwnd(pGrid))) return FALSE;
    const BOOL bEmptied = ::EmptyClipboard();
    ::CloseClipboard();
    return bEmptied;
}

// Hands a block to the clipboard; frees it when the clipboard does not take it.
BOOL PutOnClipboard(CGXGridCore* pGrid, UINT nFormat, HGLOBAL h)
{
    // After a successful SetClipboardData the system owns the handle; on any failure it is freed
    // here, so the caller never frees it.
    if (!h) return FALSE;
    BOOL bOk = FALSE;
    if (::OpenClipboard(GridHwnd(pGrid))) {
        bOk = ::SetClipboardData(nFormat, h) != nullptr;
        ::CloseClipboard();
    }
    if (!bOk) GlobalFree(h);
    return bOk;
}

// The list with every range a plain cell range: missing bounds start after the headers (or at 0
// with the header options) and end at the counts.
void ExpandList(CGXGridCore* pGrid, const CGXRangeList& in, CGXRangeList& out, BOOL bClear)
{
    // With bClear the header options are ignored and every range is clipped to begin after the
    // headers. A range lying wholly inside the headers is dropped: with no header rows the top
    // becomes 1, so a range of row 0 alone ends before it starts.
    const DWORD nOpt = pGrid->GetClipboardFlags();
    const ROWCOL nTop = (!bClear && (nOpt & GX_CLIP_HEADERROWS)) ? 0 : pGrid->HeaderRows() + 1;
    const ROWCOL nLeft = (!bClear && (nOpt & GX_CLIP_HEADERCOLS)) ? 0 : pGrid->HeaderCols() + 1;
    out.DeleteAll();
    for (POSITION pos = in.GetHeadPosition(); pos;) {
        CGXCellRange r = *in.GetNextRange(pos);
        if (!r.IsValid()) continue;
        r.ExpandToCells(nTop, nLeft, pGrid->RowCount(), pGrid->ColCount());
        if (bClear) {
            r.top = std::max(r.top, nTop);
            r.left = std::max(r.left, nLeft);
            if (r.top > r.bottom || r.left > r.right) continue;
        }
        out.AddRange(r);
    }
}

// The current cell's control when it is to be asked: no selection, or the control is active.
// The current cell as a one-cell range (after ControlToAsk found a control there).
CGXCellRange CurrentCellRange(CGXGridCore* pGrid)
{
    ROWCOL nRow = 0, nCol = 0;
    pGrid->QueryCurrentCell(nRow, nCol);
    return CGXCellRange(nRow, nCol);
}

// Returns a control only when there is a current cell and no selection stands against it, and it
// first makes sure the control is set up for that cell.
CGXControl* ControlToAsk(CGXGridCore* pGrid)
{
    ROWCOL nRow = 0, nCol = 0;
    if (!pGrid->QueryCurrentCell(nRow, nCol)) return nullptr;
    CGXControl* pControl = pGrid->CurrentCellControl();
    if (!pControl) return nullptr;
    if (pGrid->GetParam()->HasSelection() && !pControl->IsActive()) return nullptr;
    if (!pControl->IsInitializedFor(nRow, nCol)) pControl->InitForCell(nRow, nCol);
    return pControl;
}

// Serials start at 1, so a serial of 0 in a parameter object means none has been given yet.
std::atomic<unsigned long long> g_nNextSerial{1};

}  // namespace

UINT GXDirectCopyFormat()
{
    // The sentinel marks the format as not yet registered; registration happens on first use and
    // the id is then reused.
    static UINT s_nFormat = 0xFFFF;
    if (s_nFormat == 0xFFFF) s_nFormat = ::RegisterClipboardFormat("GX_DIRECTCOPY");
    return s_nFormat;
}

GXDirectCopyToken GXDirectCopyTokenOf(CGXGridParam* pParam)
{
    // A parameter object gets its serial on first use and keeps it. Together with the process id,
    // the token tells this grid's copies apart from those of other grids and processes.
    if (pParam->GetDirectCopySerial() == 0) pParam->SetDirectCopySerial(g_nNextSerial++);
    return GXDirectCopyToken{kTokenMagic, DWORD(::getpid()), pParam->GetDirectCopySerial()};
}

// ---- Copy ----

BOOL CGXGridCutPasteImpl::CanCopy(CGXGridCore* pGrid)
{
    // Copying is offered for any selection; without one it depends on the current cell's control.
    if (::GetOpenClipboardWindow() || !pGrid->GetParam()) return FALSE;
    if (pGrid->GetParam()->HasSelection()) return TRUE;
    ROWCOL nRow = 0, nCol = 0;
    CGXControl* pControl = pGrid->QueryCurrentCell(nRow, nCol) ? pGrid->CurrentCellControl() : nullptr;
    return pControl && pControl->CanCopy();
}

BOOL CGXGridCutPasteImpl::Copy(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || ::GetOpenClipboardWindow()) return FALSE;
    BOOL bResult = FALSE;
    BOOL bDone = FALSE;
    if (CGXControl* pControl = ControlToAsk(pGrid)) {
        // An inactive control copies its cell through the grid: that cell is the source then.
        if (!pControl->IsActive()) {
            pParam->ClearCutRanges();
            pParam->AddCutRange(CurrentCellRange(pGrid));
        }
        bDone = bResult = pControl->CopyText();
    }
    // Reached when there is no control to ask or the control did not copy; the selection then
    // becomes the source.
    if (!bDone) {
        CGXRangeList sel;
        pGrid->CopySelectionRanges(sel, TRUE);
        pParam->SetCutRanges(sel);
        CGXLongOperation theOp;
        CGXRangeList expanded;
        ExpandList(pGrid, pParam->GetCutRanges(), expanded, FALSE);
        bResult = !expanded.IsEmpty() && pGrid->CopyRange(expanded);
        // Nothing to copy still empties the clipboard, so an earlier copy is not pasted by
        // mistake.
        if (expanded.IsEmpty()) EmptyForGrid(pGrid);
    }
    // A new copy ends any pending direct cut and redraws to remove its hatching.
    if (pParam->IsCutPending()) {
        pParam->SetCutPending(FALSE);
        pGrid->Redraw(GX_INVALIDATE);
    }
    return bResult;
}

BOOL CGXGridCutPasteImpl::CopyRanges(CGXGridCore* pGrid, const CGXRangeList& list)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // The clipboard must be emptied and taken for this grid before formats are put on it; if that
    // fails nothing is copied.
    if (!pParam || !EmptyForGrid(pGrid)) return FALSE;
    const DWORD nOpt = pGrid->GetClipboardFlags();
    BOOL bResult = FALSE;
    if (nOpt & GX_CLIP_TEXT) bResult = pGrid->CopyRangesAsText(list);
    if (nOpt & GX_CLIP_STYLES) bResult |= pGrid->CopyRangesAsStyles(list);
    // The token's success does not change the result, which reflects only the text and style
    // formats.
    if (pParam->IsDirectCopyPaste() || pParam->IsDirectCutPaste()) {
        const GXDirectCopyToken token = GXDirectCopyTokenOf(pParam);
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, sizeof token);
        if (void* p = h ? GlobalLock(h) : nullptr) {
            std::memcpy(p, &token, sizeof token);
            GlobalUnlock(h);
        }
        PutOnClipboard(pGrid, GXDirectCopyFormat(), h);
    }
    return bResult;
}

BOOL CGXGridCutPasteImpl::CopyRangesAsText(CGXGridCore* pGrid, const CGXRangeList& list)
{
    try {
        CSharedFile file;
        if (!pGrid->CopyTextToFile(file, list)) return FALSE;
        // Adds the terminating zero byte that CF_TEXT data needs.
        file.Write("", 1);
        return PutOnClipboard(pGrid, CF_TEXT, file.Detach());
    } catch (const CException&) {
        return FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BOOL CGXGridCutPasteImpl::CopyRangesAsStyles(CGXGridCore* pGrid, const CGXRangeList& list, BOOL bComposed)
{
    const UINT nFormat = GXGetLibraryState().m_nStylesClipboardFormat;
    // A zero format id means the styles format is not registered, so there is nothing to copy as
    // styles.
    if (!nFormat) return FALSE;
    try {
        CSharedFile file;
        BOOL bOk = FALSE;
        {
            // The archive is closed in its own scope, so all its data is in the file before the
            // handle is detached.
            CArchive ar(&file, CArchive::store);
            bOk = pGrid->CopyStylesToArchive(ar, list, bComposed);
            ar.Close();
        }
        if (!bOk) return FALSE;
        return PutOnClipboard(pGrid, nFormat, file.Detach());
    } catch (const CException&) {
        return FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

// ---- Cut ----

BOOL CGXGridCutPasteImpl::CanCut(CGXGridCore* pGrid)
{
    // Cutting needs a writable grid as well as something to cut.
    if (::GetOpenClipboardWindow() || !pGrid->GetParam() || pGrid->IsReadOnly()) return FALSE;
    if (pGrid->GetParam()->HasSelection()) return TRUE;
    ROWCOL nRow = 0, nCol = 0;
    CGXControl* pControl = pGrid->QueryCurrentCell(nRow, nCol) ? pGrid->CurrentCellControl() : nullptr;
    return pControl && pControl->CanCut();
}

BOOL CGXGridCutPasteImpl::Cut(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || ::GetOpenClipboardWindow()) return FALSE;
    // Without direct cut-paste the control is asked whether or not it is active; with it, only an
    // active control is asked, and otherwise the cells are cut directly.
    if (!pParam->IsDirectCutPaste()) {
        if (CGXControl* pControl = ControlToAsk(pGrid)) {
            if (!pControl->IsActive()) {
                pParam->ClearCutRanges();
                pParam->AddCutRange(CurrentCellRange(pGrid));
            }
            if (pControl->CutText()) return TRUE;
        }
    } else if (CGXControl* pControl = ControlToAsk(pGrid); pControl && pControl->IsActive()) {
        if (pControl->CutText()) return TRUE;
    }
    if (pParam->IsDirectCutPaste()) {
        // The cells stay until the paste moves them; they show hatched meanwhile.
        pGrid->Copy();
        pParam->SetCutPending(TRUE);
        pGrid->Redraw(GX_INVALIDATE);
        return TRUE;
    }
    CGXRangeList sel, expanded;
    pGrid->CopySelectionRanges(sel, TRUE);
    pParam->SetCutRanges(sel);
    ExpandList(pGrid, pParam->GetCutRanges(), expanded, FALSE);
    if (expanded.IsEmpty()) return FALSE;
    // Styles are removed along with values only when styles go to the clipboard too.
    return pGrid->CutRange(expanded, (pGrid->GetClipboardFlags() & GX_CLIP_STYLES) != 0);
}

BOOL CGXGridCutPasteImpl::CutRanges(CGXGridCore* pGrid, const CGXRangeList& list, BOOL bRemoveStyles)
{
    if (pGrid->IsReadOnly()) return FALSE;
    // Copy and clear form one transaction, so a failed clear takes the whole cut back and a
    // successful one undoes as a single step.
    pGrid->BeginTransaction(GXGetLibraryState().m_astrTexts[gxTextCutData]);
    const BOOL bCopied = pGrid->CopyRange(list);
    const BOOL bCleared = bCopied && pGrid->ClearCells(list, bRemoveStyles);
    if (bCopied && bCleared) {
        pGrid->CommitTransaction();
        return TRUE;
    }
    pGrid->Rollback();
    return FALSE;
}

// ---- Paste ----

BOOL CGXGridCutPasteImpl::CanPaste(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Read-only mode blocks pasting only together with the lock.
    if (!pParam || (pGrid->IsReadOnly() && pParam->IsReadOnlyLocked())) return FALSE;
    // A pending direct cut, or cut ranges in direct-copy mode without a pending cut, is pasteable
    // even when the clipboard holds nothing.
    if (!pParam->GetCutRanges().IsEmpty() && ((pParam->IsDirectCutPaste() && pParam->IsCutPending()) ||
                                              (pParam->IsDirectCopyPaste() && !pParam->IsCutPending())))
        return TRUE;
    ROWCOL nRow = 0, nCol = 0;
    CGXControl* pControl = pGrid->QueryCurrentCell(nRow, nCol) ? pGrid->CurrentCellControl() : nullptr;
    if (pControl && pControl->CanPaste()) return TRUE;
    return pGrid->IsClipboardDataAvailable();
}

BOOL CGXGridCutPasteImpl::IsClipboardDataAvailable(CGXGridCore*)
{
    const UINT nFormat = GXGetLibraryState().m_nStylesClipboardFormat;
    return ::IsClipboardFormatAvailable(CF_TEXT) || ::IsClipboardFormatAvailable(CF_OEMTEXT) ||
           (nFormat && ::IsClipboardFormatAvailable(nFormat));
}

BOOL CGXGridCutPasteImpl::Paste(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || !pGrid->CanPaste()) return FALSE;
    CGXRangeList sel;
    pGrid->CopySelectionRanges(sel, TRUE);
    ROWCOL nRow = 0, nCol = 0;
    if (CGXControl* pControl = pGrid->QueryCurrentCell(nRow, nCol) ? pGrid->CurrentCellControl() : nullptr)
        if (pControl->CanPaste() && pControl->PasteText()) return TRUE;
    // A paste into several selected areas is refused with a message; a single area gives the
    // target.
    if (sel.GetCount() >= 2) {
        GXRegisterLibraryStrings();
        AfxMessageBox(GX_IDS_MULTI_AREA, MB_OK);
        return FALSE;
    }
    if (sel.IsEmpty()) return FALSE;
    CGXRangeList one, expanded;
    one.AddRange(*sel.GetRange(sel.GetHeadPosition()));
    ExpandList(pGrid, one, expanded, FALSE);
    if (expanded.IsEmpty()) return FALSE;
    const CGXCellRange target = *expanded.GetRange(expanded.GetHeadPosition());

    if (!pParam->GetCutRanges().IsEmpty()) {
        // A pending direct cut always moves from the cut ranges, whatever the clipboard holds.
        if (pParam->IsDirectCutPaste() && pParam->IsCutPending()) return pGrid->PasteDirect(target);
        if (pParam->IsDirectCopyPaste() && !pParam->IsCutPending()) {
            BOOL bOwn = FALSE;
            // Direct copy is used only when the clipboard's token matches this grid's token in
            // magic, process id and serial; any other content falls through to a normal clipboard
            // paste.
            if (::OpenClipboard(GridHwnd(pGrid))) {
                if (HGLOBAL h = ::GetClipboardData(GXDirectCopyFormat());
                    h && GlobalSize(h) == sizeof(GXDirectCopyToken)) {
                    if (const void* p = GlobalLock(h)) {
                        GXDirectCopyToken token{};
                        std::memcpy(&token, p, sizeof token);
                        GlobalUnlock(h);
                        const GXDirectCopyToken mine = GXDirectCopyTokenOf(pParam);
                        bOwn = token.nMagic == mine.nMagic && token.nProcessId == mine.nProcessId &&
                               token.nSerial == mine.nSerial;
                    }
                }
                ::CloseClipboard();
            }
            if (bOwn) return pGrid->PasteDirect(target);
        }
    }
    // The clipboard stays open around PasteFromClipboard, which reads its data without opening it.
    if (!::OpenClipboard(GridHwnd(pGrid))) return FALSE;
    const BOOL bResult = pGrid->PasteFromClipboard(target);
    ::CloseClipboard();
    return bResult;
}

BOOL CGXGridCutPasteImpl::PasteFromClipboard(CGXGridCore* pGrid, const CGXCellRange& targetIn)
{
    const DWORD nOpt = pGrid->GetClipboardFlags();
    CGXCellRange target = targetIn;
    // The target is moved below and right of the headers unless the header options allow pasting
    // into them.
    target.top = std::max(target.top, (nOpt & GX_CLIP_HEADERROWS) ? ROWCOL(0) : pGrid->HeaderRows() + 1);
    target.left = std::max(target.left, (nOpt & GX_CLIP_HEADERCOLS) ? ROWCOL(0) : pGrid->HeaderCols() + 1);
    const UINT nStyles = GXGetLibraryState().m_nStylesClipboardFormat;
    // The styles format is preferred when it is enabled and present; text is used only otherwise.
    if ((nOpt & GX_CLIP_STYLES) && nStyles && ::IsClipboardFormatAvailable(nStyles)) {
        HGLOBAL h = ::GetClipboardData(nStyles);
        if (!h) return FALSE;
        try {
            CSharedFile file;
            file.SetHandle(h, FALSE);
            CArchive ar(&file, CArchive::load, 4096);
            return pGrid->PasteStylesFromArchive(ar, target, !(nOpt & GX_CLIP_ASKSIZE));
        } catch (const CException&) {
            return FALSE;
        }
    }
    if (nOpt & GX_CLIP_TEXT) {
        HGLOBAL h = ::GetClipboardData(CF_TEXT);
        // OEM text is the fallback when plain text is absent.
        if (!h) h = ::GetClipboardData(CF_OEMTEXT);
        if (!h) return FALSE;
        const char* p = static_cast<const char*>(GlobalLock(h));
        if (!p) return FALSE;
        const BOOL bResult = pGrid->PasteTextFromBuffer(p, DWORD(GlobalSize(h)), target);
        GlobalUnlock(h);
        return bResult;
    }
    return FALSE;
}

BOOL CGXGridCutPasteImpl::PasteDirect(CGXGridCore* pGrid, const CGXCellRange& target)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Having nothing to paste directly counts as success.
    if (!pParam || pParam->GetCutRanges().IsEmpty()) return TRUE;
    const BOOL bCut = pParam->IsDirectCutPaste() && pParam->IsCutPending();
    if (!bCut && !(pParam->IsDirectCopyPaste() && !pParam->IsCutPending())) return TRUE;

    CDWordArray rowFirsts, rowLasts, colFirsts, colLasts;
    // The cut ranges become a grid of row intervals by column intervals, and each pair is one
    // source block.
    pParam->GetCutRanges().GetRowIntervals(pGrid->RowCount(), rowFirsts, rowLasts, FALSE);
    pParam->GetCutRanges().GetColIntervals(pGrid->ColCount(), colFirsts, colLasts, FALSE);
    const CGXGridLibraryState& lib = GXGetLibraryState();
    const CString& sName = lib.m_astrTexts[bCut ? gxTextMove : gxTextCopy];
    CGXLongOperation theOp;
    theOp.SetStatusText(sName);
    // Only several cut ranges open a transaction; a single range relies on the move or copy call's
    // own undo.
    const BOOL bTransaction = pParam->GetCutRanges().GetCount() > 1;
    if (bTransaction) pGrid->BeginTransaction(sName);
    const BOOL bLock = bCut || bTransaction;
    std::optional<CGXRedrawLock> lock;
    if (bLock) lock.emplace(*pGrid);

    struct Block {
        CGXCellRange src;
        ROWCOL nDestRow, nDestCol;
    };
    std::vector<Block> blocks;
    ROWCOL nCurRow = 0, nCurCol = 0;
    const BOOL bHasCurrent = pGrid->QueryCurrentCell(nCurRow, nCurCol);
    BOOL bCurrentInDest = FALSE;
    BOOL bOk = TRUE;
    BOOL bTooBig = FALSE;
    try {
        // Blocks are packed next to each other from the target's top-left. For example, cut rows 2
        // to 3 and row 7 over columns 1 to 2 give a block of rows 2 to 3 placed at target.top and
        // a block of row 7 at target.top plus 2. The column offset starts again for each row
        // interval.
        unsigned long long nRowOffset = 0;
        for (INT_PTR i = 0; i < rowFirsts.GetSize(); ++i) {
            unsigned long long nColOffset = 0;
            for (INT_PTR j = 0; j < colFirsts.GetSize(); ++j) {
                const CGXCellRange src(rowFirsts[i], colFirsts[j], rowLasts[i], colLasts[j]);
                const unsigned long long nDestRow = target.top + nRowOffset, nDestCol = target.left + nColOffset;
                // A destination past the last allowed row or column raises the memory exception,
                // which ends up as the range-too-big message.
                if (nDestRow + src.GetHeight() - 1 > 0xFFFFFFFEULL || nDestCol + src.GetWidth() - 1 > 0xFFFFFFFEULL)
                    AfxThrowMemoryException();
                blocks.push_back({src, ROWCOL(nDestRow), ROWCOL(nDestCol)});
                const CGXCellRange dest(ROWCOL(nDestRow), ROWCOL(nDestCol), ROWCOL(nDestRow + src.GetHeight() - 1),
                                        ROWCOL(nDestCol + src.GetWidth() - 1));
                // Notes whether the current cell receives pasted data, so that it can be refreshed
                // afterwards.
                if (bHasCurrent && dest.IsCellInRange(nCurRow, nCurCol)) bCurrentInDest = TRUE;
                nColOffset += src.GetWidth();
            }
            nRowOffset += rowLasts[i] - rowFirsts[i] + 1;
        }
        if (blocks.size() == 1) {
            const Block& b = blocks.front();
            bOk = bCut ? pGrid->MoveCells(b.src, b.nDestRow, b.nDestCol, GX_NOREDRAW)
                       : pGrid->CopyCells(b.src, b.nDestRow, b.nDestCol, GX_NOREDRAW);
        } else {
            // Every source block is taken before any destination is written.
            const int nType = pGrid->GetStyleStoreType();
            // Every source is collected before anything is removed or written, so overlapping
            // sources and destinations read the cells as they were.
            std::vector<std::unique_ptr<CObArray>> taken;
            // Deletes the collected style objects on every way out, including exceptions; the
            // unique pointers then free the arrays.
            struct Dropper {
                std::vector<std::unique_ptr<CObArray>>& v;
                ~Dropper()
                {
                    for (auto& p : v)
                        if (p)
                            for (INT_PTR k = 0; k < p->GetSize(); ++k) delete p->GetAt(k);
                }
            } dropper{taken};
            for (const Block& b : blocks) taken.emplace_back(pGrid->CollectRangeStyles(b.src, nType, nullptr));
            // For a cut, every source is emptied before any destination is written, so a
            // destination that overlaps a source keeps the pasted data.
            if (bCut) {
                for (size_t k = 0; k < blocks.size() && bOk; ++k) {
                    // Read-only is checked before each block, and the first refusal stops the
                    // loop.
                    if (pGrid->IsReadOnly())
                        bOk = FALSE;
                    else
                        pGrid->ApplyStyleToRange(blocks[k].src, nullptr, gxRemove, nType, nullptr, GX_NOREDRAW, gxDo);
                }
            }
            for (size_t k = 0; k < blocks.size() && bOk; ++k) {
                const Block& b = blocks[k];
                const CGXCellRange dest(b.nDestRow, b.nDestCol, b.nDestRow + b.src.GetHeight() - 1,
                                        b.nDestCol + b.src.GetWidth() - 1);
                if (pGrid->IsReadOnly())
                    bOk = FALSE;
                else
                    pGrid->ApplyStyleToRange(dest, nullptr, gxCopy, nType, taken[k].get(), GX_NOREDRAW, gxDo);
            }
        }
    } catch (const CMemoryException&) {
        bOk = FALSE;
        bTooBig = TRUE;
    } catch (const std::bad_alloc&) {
        bOk = FALSE;
        bTooBig = TRUE;
    } catch (const CException&) {
        bOk = FALSE;
    }
    if (bTransaction) {
        if (bOk)
            pGrid->CommitTransaction();
        else
            pGrid->Rollback();
    }
    // A direct cut is used up by the paste, whether it succeeded or not.
    if (bCut) {
        pParam->SetCutPending(FALSE);
        pParam->ClearCutRanges();
    }
    if (bLock) {
        // The redraw lock is released before the caches are reset and the grid is repainted.
        lock.reset();
        pGrid->FreeGdiCache();
        pGrid->ResetCurrentCellStyle();
        pGrid->Redraw(GX_INVALIDATE);
    } else {
        pGrid->Redraw(GX_INVALIDATE);
    }
    // The current cell's style and control were set up from its data before the paste, so they are
    // set up again for the new data.
    if (bCurrentInDest && bHasCurrent) {
        pGrid->RefloatAfterStore(nCurRow, nCurCol);
        pGrid->ResetCurrentCellStyle();
        if (CGXControl* pControl = pGrid->CurrentCellControl()) pControl->InitForCell(nCurRow, nCurCol);
    }
    if (bTooBig) {
        GXRegisterLibraryStrings();
        AfxMessageBox(GX_IDS_RANGE_TOO_BIG, MB_OK);
    }
    return bOk;
}

BOOL CGXGridCutPasteImpl::ConfirmSizeMismatch(CGXGridCore*)
{
    GXRegisterLibraryStrings();
    return AfxMessageBox(GX_IDS_CLIPBOARD_SIZE, MB_OKCANCEL) == IDOK;
}

// ---- Clear ----

BOOL CGXGridClearCellsImpl::CanClear(CGXGridCore* pGrid)
{
    if (!pGrid->GetParam() || pGrid->IsReadOnly()) return FALSE;
    ROWCOL nRow = 0, nCol = 0;
    // Clearing is offered for a selection or for a current cell alone.
    return pGrid->GetParam()->HasSelection() || pGrid->QueryCurrentCell(nRow, nCol);
}

BOOL CGXGridClearCellsImpl::ClearSelection(CGXGridCore* pGrid, BOOL bRemoveStyles)
{
    CGXRangeList list;
    if (!pGrid->CopySelectionRanges(list, TRUE) || list.IsEmpty()) return FALSE;
    return pGrid->ClearCells(list, bRemoveStyles);
}

BOOL CGXGridClearCellsImpl::ClearRanges(CGXGridCore* pGrid, const CGXRangeList& list, BOOL bRemoveStyles)
{
    if (!pGrid->GetParam() || pGrid->IsReadOnly()) return FALSE;
    const CGXGridLibraryState& lib = GXGetLibraryState();
    pGrid->BeginTransaction(lib.m_astrTexts[gxTextClearCells]);
    CGXLongOperation theOp;
    theOp.SetStatusText(lib.m_astrTexts[gxTextClearCells]);
    // The long operation may offer to roll back when the user cancels; the answer decides below
    // whether the partial clear is kept.
    CGXLongOperation::SetRollbackPossible(TRUE);

    CGXRangeList expanded;
    ExpandList(pGrid, list, expanded, TRUE);
    CDWordArray rowFirsts, rowLasts, colFirsts, colLasts;
    expanded.GetRowIntervals(pGrid->RowCount(), rowFirsts, rowLasts, FALSE);
    expanded.GetColIntervals(pGrid->ColCount(), colFirsts, colLasts, FALSE);

    BOOL bFailed = FALSE, bCanceled = FALSE;
    // Returns FALSE and flags the cancel when the user aborted.
    auto queryCancel = [&] {
        BOOL bAbort = FALSE;
        theOp.ProcessMessagesQueryAbort(bAbort);
        if (bAbort) bCanceled = TRUE;
        return !bAbort;
    };
    {
        CGXNoFeedback noFeedback(*pGrid);
        for (INT_PTR i = 0; i < rowFirsts.GetSize() && !bFailed && !bCanceled; ++i)
            for (INT_PTR j = 0; j < colFirsts.GetSize() && !bFailed && !bCanceled; ++j) {
                const CGXCellRange block(rowFirsts[i], colFirsts[j], rowLasts[i], colLasts[j]);
                if (block.top > block.bottom || block.left > block.right) continue;
                // The data side is told about the whole block once, and announcing is then held
                // off for the cell-by-cell changes inside it.
                if (pGrid->IsAnnouncingRanges()) pGrid->AnnounceRangeToData(block);
                CGXNoAnnounce noAnnounce(*pGrid, TRUE);
                if (bRemoveStyles) {
                    pGrid->ApplyStyleToRange(block, nullptr, gxRemove, 0, nullptr, GX_INVALIDATE, gxDo);
                    queryCancel();
                } else {
                    // Only the values are cleared here: a cell whose control shows no text is
                    // skipped, and the others get an empty value, so the styles remain.
                    for (unsigned long long r = block.top; r <= block.bottom && !bFailed && !bCanceled; ++r)
                        for (unsigned long long c = block.left; c <= block.right && !bFailed && !bCanceled; ++c) {
                            // Each scratch style is handed back after its text is read.
                            CGXStyle* pStyle = pGrid->NewScratchStyle();
                            pGrid->ComposeCellStyle(ROWCOL(r), ROWCOL(c), *pStyle, TRUE);
                            CGXControl* pControl = pGrid->GetRegisteredControl(
                                pStyle->GetIncludeControl() ? pStyle->GetControl() : WORD(0));
                            CString sText;
                            if (pControl) pControl->GetDisplayText(sText, ROWCOL(r), ROWCOL(c), nullptr, *pStyle);
                            pGrid->RecycleStyle(pStyle);
                            if (!sText.IsEmpty() && !pGrid->SetValueRange(CGXCellRange(ROWCOL(r), ROWCOL(c)), "",
                                                                          gxOverride, 0, GX_INVALIDATE))
                                bFailed = TRUE;
                            else
                                queryCancel();
                        }
                }
            }
    }
    // A failed store always rolls back. A cancel rolls back only when the user confirmed it, and
    // otherwise keeps the cells cleared so far.
    if (bFailed || bCanceled) {
        if (bFailed || CGXLongOperation::GetRollbackConfirmed())
            pGrid->Rollback();
        else
            pGrid->CommitTransaction();
        pGrid->Redraw(GX_INVALIDATE);
        return FALSE;
    }
    pGrid->CommitTransaction();
    // A full clear recalculates and refreshes once at the end.
    pGrid->RecalcAndRefresh(TRUE, nullptr, TRUE);
    return TRUE;
}

// ---- Installers ----

void CGXGridCore::InstallCutPasteImp()
{
    // Installs only once per grid; the grid deletes the object it registered.
    if (m_pCutPasteImp) return;
    auto* p = new CGXGridCutPasteImpl;
    m_pCutPasteImp = p;
    AddImpToDeleteList(p);
}

void CGXGridCore::InstallClearCellsImp()
{
    // Installs only once per grid, in the same way as the cut-paste object.
    if (m_pClearCellsImp) return;
    auto* p = new CGXGridClearCellsImpl;
    m_pClearCellsImp = p;
    AddImpToDeleteList(p);
}
