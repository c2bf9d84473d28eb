// The record-browser grid: rows as records, cells as fields, the record edit and its write-back.

#include "grid/record/gxbrowse.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "grid/core/gxids.h"
#include "grid/core/gxctrl.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxstate.h"
#include "grid/record/gxrowhdr.h"
#include "platform/base/scopedvalue.h"
#include "platform/base/exceptions.h"
#include "platform/dao/daoexcept.h"
#include "platform/sys/globalmem.h"
#include "platform/ui/cmdui.h"
#include "platform/win/win.h"
#include "grid/core/gxredrawlock.h"

namespace {

// String id of the text shown for a pending binary value.
// The row header column is as wide as a marker and its frame.
constexpr int kRowHeaderWidth = 22;
// The character Ctrl+Backspace types: no text.
constexpr WPARAM kDeleteChar = 127;

}  // namespace

CGXBrowserGrid::CGXBrowserGrid(CWnd* pGridWnd, CDocument* pDocument, BOOL bIsViewContext)
    : CGXGridCore(pGridWnd, pDocument, bIsViewContext)
{
    // Records exchange text only: a cell's style is not the record's to give or take.
    m_nClipboardFlags = GX_CLIP_TEXT;
}

// ---- Counts and indexes ----

BOOL CGXBrowserGrid::CanUpdate() { return !IsReadOnly(); }

// Without a browse parameter object the grid never appends, whatever its read-only state.
BOOL CGXBrowserGrid::CanAppend()
{
    const CGXBrowseParam* p = BrowseParam();
    return p && p->m_bAllowAppend && !IsReadOnly();
}

// Counts only data rows below the headers. For example, 1 header row and 11 data rows give 10, and
// a grid with no more rows than headers gives 0.
ROWCOL CGXBrowserGrid::RecordCount()
{
    const ROWCOL nRows = GetData() ? GetData()->GetRowCount() : 0;
    return nRows > HeaderRows() ? nRows - HeaderRows() : 0;
}

// The row just below the last record. For example, 1 header row and 10 records give row 12. The
// result is GX_INVALID when appending is off or the count is not known.
ROWCOL CGXBrowserGrid::AppendRowNumber()
{
    if (!CanAppend()) return GX_INVALID;
    const ROWCOL nCount = RecordCount();
    return nCount == GX_MAXROWCOL_UNKNOWN ? GX_INVALID : nCount + HeaderRows() + 1;
}

ROWCOL CGXBrowserGrid::RecordRowCount()
{
    const CGXBrowseParam* p = BrowseParam();
    ROWCOL n = RecordCount();
    // When the count is unknown, it is taken from the last fetched record index. An index of -1
    // (nothing fetched) gives 0.
    if (n == GX_MAXROWCOL_UNKNOWN) n = p ? ROWCOL(p->m_nLastFetchedRecord + 1) : 0;
    // The append row shows only once the last record has been seen, and never while printing.
    // Example: 1 header row, 10 records and a new record being added give 1 + 10 + 1 + 1 = 13.
    if (p && p->m_bLastRecordSeen && !IsPrinting() && CanAppend()) {
        ++n;
        // The new record takes the append row and another empty one follows.
        if (p->m_nEditMode == gxAddNewRecord) ++n;
    }
    return HeaderRows() + n;
}

ROWCOL CGXBrowserGrid::RowCount() { return RecordRowCount(); }

// An entry of 0, or a row beyond the array, maps to itself. For example, with m_RowOrder {0,0,5},
// row 2 shows record row 5 and row 3 shows row 3.
ROWCOL CGXBrowserGrid::RowOrderIndex(ROWCOL nRow)
{
    const CGXBrowseParam* p = BrowseParam();
    if (p && nRow < ROWCOL(p->m_RowOrder.GetSize()) && p->m_RowOrder[INT_PTR(nRow)] != 0)
        return p->m_RowOrder[INT_PTR(nRow)];
    return nRow;
}

ROWCOL CGXBrowserGrid::ColOrderIndex(ROWCOL nCol)
{
    const CGXBrowseParam* p = BrowseParam();
    if (p && nCol < ROWCOL(p->m_ColOrder.GetSize()) && p->m_ColOrder[INT_PTR(nCol)] != 0)
        return p->m_ColOrder[INT_PTR(nCol)];
    return nCol;
}

// Zero-based field of a grid column after column reordering. With 1 header column, an unmoved
// column 2 is field 0. Header columns give negative values, which callers skip.
short CGXBrowserGrid::FieldIndexOfCol(ROWCOL nCol) { return short(long(ColOrderIndex(nCol)) - long(HeaderCols()) - 1); }

// Zero-based record of a grid row after row reordering. With 1 header row, an unmoved row 2 is
// record 0.
long CGXBrowserGrid::RecordIndexOfRow(ROWCOL nRow) { return long(RowOrderIndex(nRow)) - long(HeaderRows()) - 1; }

void CGXBrowserGrid::OnRecordsMoved() {}
void CGXBrowserGrid::OnAfterAppend() { FreeGdiCache(); }
void CGXBrowserGrid::PrepareDrawRecords() {}
// The base supplies nothing. FALSE tells FetchStoredStyle that only the stored style and the edit
// buffer gave the value.
BOOL CGXBrowserGrid::ReadCellValue(ROWCOL, ROWCOL, CGXStyle&, BOOL) { return FALSE; }
void CGXBrowserGrid::StoreFieldBlob(ROWCOL, ROWCOL, CGXAbstractBlob*) {}
// FALSE means the style's value is taken as text by StoreCellStyle and ApplyStyleToRange.
BOOL CGXBrowserGrid::TakeBlobFromStyle(const CGXStyle&, short) { return FALSE; }

void CGXBrowserGrid::StoreFieldValue(ROWCOL nRow, ROWCOL nCol, const CString& sText)
{
    if (CGXData* pData = GetData()) pData->StoreValueRowCol(nRow, nCol, sText, gxOverride);
}

BOOL CGXBrowserGrid::WriteRecordFields(ROWCOL nRow, CString* pErrorText) { return FlushEditBuffer(nRow, pErrorText); }

// Only checks that the row lies within the known records. With 1 header row and 10 records, row 11
// passes, but row 12 (the append row) and header rows fail.
BOOL CGXBrowserGrid::MoveToRecordRow(ROWCOL nRow)
{
    const CGXBrowseParam* p = BrowseParam();
    if (!p || nRow <= HeaderRows()) return FALSE;
    ROWCOL nCount = RecordCount();
    if (nCount == GX_MAXROWCOL_UNKNOWN) nCount = ROWCOL(p->m_nLastFetchedRecord + 1);
    return nRow - HeaderRows() <= nCount;
}

// The pending cell edit is stored before the fetch counter is reset. After the reset, an unknown
// record count is read as zero fetched records.
void CGXBrowserGrid::Requery()
{
    StoreCurrentCellEdit(TRUE);
    if (CGXBrowseParam* p = BrowseParam()) p->m_nLastFetchedRecord = -1;
}

void CGXBrowserGrid::EnsureCountComplete() { PrepareRows(GX_INVALID); }

// ---- Initialisation and the row header ----

void CGXBrowserGrid::Initialize()
{
    // A browse parameter object is attached before the core initialises, so that every BrowseParam
    // call afterwards finds one.
    if (!GetParam()) AttachParam(new CGXBrowseParam, TRUE);
    CGXGridCore::Initialize();
}

void CGXBrowserGrid::SetupRowHeader()
{
    // The arrow row header control is registered on every call. The styling below runs once per
    // parameter object: the flag is archived, so a loaded grid keeps its own set-up.
    RegisterControl(GX_IDS_CTRL_ROWHEADER, new CGXBrowseGridArrowRowHeader(this));
    CGXBrowseParam* p = BrowseParam();
    if (!p || p->m_bHeaderSetupDone) return;
    // Undo is switched off so that the set-up is never an undoable step. The previous state is put
    // back at the end.
    const BOOL bOldUndo = p->IsEnableUndo();
    p->EnableUndo(FALSE);
    CGXStyle colHeader;
    colHeader.SetEnabled(FALSE).SetReadOnly(FALSE);
    ModifyColumnHeaderStyle(colHeader, gxOverride, GX_NOREDRAW, gxRollback);
    CGXStyle rowHeader;
    rowHeader.SetEnabled(FALSE).SetControl(GX_IDS_CTRL_ROWHEADER);
    ModifyRowHeaderStyle(rowHeader, gxOverride, GX_NOREDRAW, gxRollback);
    p->SetDragRowsAllowed(FALSE);
    p->SetDragColsAllowed(TRUE);
    p->SetRowResizeFlags(GX_TRACK_INDIVIDUAL);
    // Records are removed as records, never as grid rows or columns by the mouse.
    p->SetRemoveRowsFlags(0);
    p->SetRemoveColsFlags(0);
    if (CGXProperties* pProps = GetProperties()) {
        pProps->SetMarkColumnHeader(FALSE);
        pProps->m_bPrintRowHeaders = FALSE;
    }
    // Column 0 is the row header column.
    SetColWidths(0, 0, kRowHeaderWidth, nullptr, GX_NOREDRAW, gxRollback);
    p->EnableUndo(bOldUndo);
    p->m_bHeaderSetupDone = 1;
}

// ---- Cells ----

const CGXStyle* CGXBrowserGrid::ColumnBaseStyle(ROWCOL nCol) const
{
    // The column's own style is stored in row 0. The result is null for a column beyond the data.
    const CGXData* pData = GetData();
    return pData && nCol <= pData->GetColCount() ? pData->LookupStyleRowCol(0, nCol, -1) : nullptr;
}

BOOL CGXBrowserGrid::FetchStoredStyle(ROWCOL nRow, ROWCOL nCol, CGXStyle& style, int mt, int nType)
{
    // Header cells and any store type other than the default take the core's path unchanged.
    if (nType != gxStoreDefault || nRow <= HeaderRows() || nCol <= HeaderCols())
        return CGXGridCore::FetchStoredStyle(nRow, nCol, style, mt, nType);
    CGXData* pData = GetData();
    const BOOL bInData = pData && nRow <= pData->GetRowCount() && nCol <= pData->GetColCount();
    // Only cells inside the data have a stored style. Rows past the fetched data rely on the
    // buffer or on ReadCellValue.
    BOOL bResult = bInData && CGXGridCore::FetchStoredStyle(nRow, nCol, style, mt, nType);
    BOOL bSupplied = FALSE;
    const CGXBrowseParam* p = BrowseParam();
    const short k = FieldIndexOfCol(nCol);
    // A pending value shows only in the record being edited, and only for a field marked modified.
    if (p && p->m_nEditMode != gxNoEdit && nRow == p->m_nCurrentRecordRow && k >= 0 &&
        size_t(k) < p->m_EditBuffer.size() && p->m_EditBuffer[size_t(k)].bModified) {
        const CGXBrowseEditEntry& e = p->m_EditBuffer[size_t(k)];
        if (e.pBlob) {
            CString sBinary;
            sBinary.LoadString(GX_IDS_BINARY);
            style.SetValue(sBinary);
            // A pending blob shows the binary text. SupplyPendingBlob may then fill in more of the
            // style.
            SupplyPendingBlob(nRow, nCol, *e.pBlob, style);
        } else {
            style.SetValue(e.sText);
        }
        bResult = bSupplied = TRUE;
    }
    // ReadCellValue runs even after the buffer has supplied a value, and bSupplied tells it so.
    // The result is TRUE if any source gave the cell something.
    return ReadCellValue(nRow, nCol, style, bSupplied) || bResult;
}

BOOL CGXBrowserGrid::StoreCellStyle(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mt, int nType)
{
    CGXBrowseParam* p = BrowseParam();
    if (!p || nType != gxStoreDefault || nRow <= HeaderRows() || nCol <= HeaderCols())
        return CGXGridCore::StoreCellStyle(nRow, nCol, pStyle, mt, nType);
    // With a style, the test is whether it carries a value. With a null style, only a removal
    // counts as a value change, because it clears the cell.
    const BOOL bValue = pStyle ? pStyle->GetIncludeValue() : mt == gxRemove;
    // Value changes to the record being edited go into the edit buffer, not into the grid data.
    if (p->m_nEditMode != gxNoEdit && nRow == p->m_nCurrentRecordRow && bValue) {
        const short k = FieldIndexOfCol(nCol);
        if (k < 0) return FALSE;
        // The buffer grows on demand. For example, field 7 in a buffer of 5 entries makes it 8
        // entries.
        if (p->m_EditBuffer.size() <= size_t(k)) p->m_EditBuffer.resize(size_t(k) + 1);
        // When a subclass takes the style's blob, no text entry is written. A null style stores
        // empty text.
        if (pStyle && TakeBlobFromStyle(*pStyle, k)) return TRUE;
        CGXBrowseEditEntry& e = p->m_EditBuffer[size_t(k)];
        e.sText = pStyle ? pStyle->GetValue() : CString();
        e.bModified = TRUE;
        // The current cell's cached style is dropped so that it shows the buffered value.
        if (IsCurrentCellAt(nRow, nCol)) ResetCurrentCellStyle();
        return TRUE;
    }
    // Other changes are kept only when cell formatting is stored; otherwise they are refused.
    if (!p->m_bStoreCellFormatting) return FALSE;
    return CGXGridCore::StoreCellStyle(nRow, nCol, pStyle, mt, nType);
}

BOOL CGXBrowserGrid::ApplyStyleToRange(const CGXCellRange& range, const CGXStyle* pStyle, int mt, int nType,
                                       CObArray* pCellsArray, UINT flags, int ctCmd)
{
    CGXBrowseParam* p = BrowseParam();
    // Only a single data cell of the default store type goes through the record logic. Ranges,
    // header cells and other types go straight to the core.
    const BOOL bOneDataCell = range.IsCells() && range.top == range.bottom && range.left == range.right &&
                              range.top > HeaderRows() && range.left > HeaderCols() && nType == gxStoreDefault;
    if (!p || !bOneDataCell) return CGXGridCore::ApplyStyleToRange(range, pStyle, mt, nType, pCellsArray, flags, ctCmd);
    const ROWCOL nRow = range.top, nCol = range.left;
    // An edit still open on another record is written before this one is touched. If the write is
    // refused, the change is refused too and the warning says why.
    if (p->m_nEditMode != gxNoEdit && p->m_nCurrentRecordRow != nRow) {
        CString sError;
        if (!UpdateRecord(&sError)) {
            SetWarningText(sError);
            return FALSE;
        }
    }
    if (p->m_nEditMode == gxNoEdit) {
        if (!CanUpdate()) return FALSE;
        // A row that holds a record starts a record edit. Otherwise the append row starts a new
        // record, when appending is allowed.
        if (MoveToRecordRow(nRow))
            BeginRecordEdit(nRow);
        else if (CanAppend())
            BeginNewRecord();
    }
    // Refuses when no edit could start, or when the edit ended up on a different row than the
    // cell's.
    if (p->m_nEditMode == gxNoEdit || p->m_nCurrentRecordRow != nRow) return FALSE;

    // This call reaches StoreCellStyle, which puts the value into the edit buffer.
    const BOOL bResult = CGXGridCore::ApplyStyleToRange(range, pStyle, mt, nType, pCellsArray, flags, ctCmd);
    // An entry counts as modified only while its text differs from the record's.
    const short k = FieldIndexOfCol(nCol);
    if (k >= 0 && size_t(k) < p->m_EditBuffer.size() && p->m_EditBuffer[size_t(k)].bModified &&
        !p->m_EditBuffer[size_t(k)].pBlob) {
        CGXBrowseEditEntry& e = p->m_EditBuffer[size_t(k)];
        // The entry is cleared for a moment so that FetchStoredStyle returns the record's stored
        // value instead of the pending one. For example, typing "abc" over a stored "abc" leaves
        // the field unmodified.
        const CString sPending = e.sText;
        e.bModified = FALSE;
        e.sText.Empty();
        CGXStyle* pStored = NewScratchStyle();
        FetchStoredStyle(nRow, nCol, *pStored, gxCopy, 0);
        // When the stored style yields a blob that the subclass takes, the text entry is not
        // restored.
        if (!TakeBlobFromStyle(*pStored, k)) {
            e.sText = sPending;
            e.bModified = sPending != pStored->GetValue();
        }
        RecycleStyle(pStored);
    }
    // An edit with no modified field is closed at once, so the record is not left in edit mode.
    if (std::none_of(p->m_EditBuffer.begin(), p->m_EditBuffer.end(),
                     [](const CGXBrowseEditEntry& e) { return e.bModified; })) {
        DiscardRecordEdit();
        return bResult;
    }
    // The after-store flag is one-shot. Replace sets it, and it is cleared here before the write
    // so that a single replacement writes once.
    const BOOL bAfterStore = p->m_bUpdateAfterStore;
    p->m_bUpdateAfterStore = 0;
    // Each change is written at once during Replace All, and after a single Replace.
    if (p->m_bUpdateEachChange || bAfterStore) {
        CString sError;
        if (!UpdateRecord(&sError)) {
            // The change the record refused is dropped: the cell shows the record's text again,
            // and a Replace All goes on with the next record.
            if (CWnd* pWnd = GetGridWnd()) pWnd->SendMessage(WM_CANCELMODE);
            if (k >= 0 && size_t(k) < p->m_EditBuffer.size()) {
                CGXBrowseEditEntry& e = p->m_EditBuffer[size_t(k)];
                e.bModified = FALSE;
                e.sText.Empty();
                e.pBlob.reset();
            }
            if (std::none_of(p->m_EditBuffer.begin(), p->m_EditBuffer.end(),
                             [](const CGXBrowseEditEntry& e) { return e.bModified; }))
                DiscardRecordEdit();
            // The cell's control is re-initialised so that it shows the record's value instead of
            // the rejected text.
            if (IsCurrentCellAt(nRow, nCol)) {
                ResetCurrentCellStyle();
                if (CGXControl* pControl = CurrentCellControl()) {
                    pControl->InitForCell(nRow, nCol);
                    pControl->Refresh();
                }
            }
            SetWarningText(sError);
            return FALSE;
        }
    }
    return bResult;
}

// ---- The record edit ----

void CGXBrowserGrid::ResetEditBuffer()
{
    // The size is the larger of the field count and the number of data columns. For example,
    // m_nFieldCount 5 with 8 columns, 1 of them a header, gives 7 entries.
    if (CGXBrowseParam* p = BrowseParam())
        p->ResetEditBuffer(
            std::max<size_t>(p->m_nFieldCount, ColCount() > HeaderCols() ? ColCount() - HeaderCols() : 0));
}

void CGXBrowserGrid::RedrawRowHeader(ROWCOL nRow)
{
    // Only the header columns of the row are redrawn, where the edit marker shows. Nothing is
    // drawn while redraw is locked, or for row 0 or GX_INVALID.
    if (m_pParam && !m_pParam->IsRedrawLocked() && nRow != 0 && nRow != GX_INVALID)
        RedrawCells(nRow, 0, nRow, HeaderCols(), GX_INVALIDATE);
}

// Any edit still open is discarded first. If the current cell is not on the row, it is placed on
// the row's first data column.
BOOL CGXBrowserGrid::BeginRecordEdit(ROWCOL nRow)
{
    CGXBrowseParam* p = BrowseParam();
    if (!p) return FALSE;
    DiscardRecordEdit();
    MoveToRecordRow(nRow);
    if (!m_bHasCurrentCell || m_nCurrentRow != nRow) PlaceCurrentCell(nRow, HeaderCols() + 1);
    // m_nCurrentRecordRow follows the current cell through OnMovedCurrentCell. If the placement
    // was refused, it still names another row and the edit does not start.
    if (nRow != p->m_nCurrentRecordRow) return FALSE;
    p->m_nEditMode = gxEditRecord;
    RedrawRowHeader(nRow);
    return TRUE;
}

ROWCOL CGXBrowserGrid::BeginNewRecord()
{
    CGXBrowseParam* p = BrowseParam();
    // Without a browse parameter object, or without appending allowed, the call throws instead of
    // returning.
    if (!p || !CanAppend()) AfxThrowNotSupportedException();
    DiscardRecordEdit();
    // Every record is fetched first so that the append row number is known.
    PrepareRows(GX_INVALID);
    const ROWCOL nRow = AppendRowNumber();
    if (nRow == GX_INVALID) return GX_INVALID;
    if (!m_bHasCurrentCell || m_nCurrentRow != nRow) PlaceCurrentCell(nRow, HeaderCols() + 1);
    if (nRow != p->m_nCurrentRecordRow) return GX_INVALID;
    // Taken before the mode changes, because the add mode adds a row to RecordRowCount.
    const BOOL bWasLastShown = LastVisibleRow() >= nRow;
    p->m_nEditMode = gxAddNewRecord;
    // A new empty append row appears below the new record; follow it when it was the last shown.
    ResetSizeCaches();
    UpdateScrollBars();
    RedrawCells(nRow, 0, nRow + 1, ColCount(), GX_INVALIDATE);
    if (bWasLastShown && LastFullyVisibleRow() < nRow + 1) ScrollCells(GX_DOWN, 1);
    return nRow;
}

BOOL CGXBrowserGrid::FlushEditBuffer(ROWCOL nRow, CString* pErrorText)
{
    CGXBrowseParam* p = BrowseParam();
    if (!p) return FALSE;
    try {
        // Walks the grid columns and maps each one to its field. Exceptions from the stores become
        // FALSE plus error text when pErrorText is given, and are thrown on otherwise.
        const ROWCOL nCols = ColCount();
        for (ROWCOL nCol = HeaderCols() + 1; nCol <= nCols; ++nCol) {
            const short k = FieldIndexOfCol(nCol);
            if (k < 0) continue;
            if (size_t(k) >= p->m_EditBuffer.size() || !p->m_EditBuffer[size_t(k)].bModified) {
                // A new record takes the column's default.
                if (p->m_nEditMode == gxAddNewRecord)
                    if (const CGXStyle* pColumn = ColumnBaseStyle(nCol); pColumn && pColumn->GetIncludeValue())
                        StoreFieldValue(nRow, nCol, CString(pColumn->GetValue()));
                continue;
            }
            CGXBrowseEditEntry& e = p->m_EditBuffer[size_t(k)];
            // A pending blob goes to the subclass's blob store, and text goes to StoreFieldValue.
            if (e.pBlob)
                StoreFieldBlob(nRow, nCol, e.pBlob.get());
            else
                StoreFieldValue(nRow, nCol, e.sText);
        }
    } catch (const CDaoException& e) {
        if (!pErrorText) throw;
        // The DAO error description becomes the warning text, or an empty text when the exception
        // has no error info.
        SetWarningText(e.m_pErrorInfo ? LPCTSTR(e.m_pErrorInfo->m_strDescription) : "");
        *pErrorText = m_sWarningText;
        return FALSE;
    } catch (const CException&) {
        if (!pErrorText) throw;
        // The store said why in the warning text.
        *pErrorText = m_sWarningText;
        return FALSE;
    }
    return TRUE;
}

BOOL CGXBrowserGrid::UpdateRecord(CString* pErrorText)
{
    CGXBrowseParam* p = BrowseParam();
    if (!p || p->m_nEditMode == gxNoEdit) {
        // The mode is checked before the cell is stored, so the caller gets this text when no edit
        // is open.
        if (pErrorText) *pErrorText = "Error: must enter Edit or AddNew mode before updating.";
        return FALSE;
    }
    // Inside a move of the current cell its control has already given its text.
    if (!IsChangingCurrentCell() && !StoreCurrentCellEdit(TRUE)) return FALSE;
    if (p->m_nEditMode == gxNoEdit) return TRUE;  // storing the cell ended the edit: nothing was left to write
    const DWORD nMode = p->m_nEditMode;
    const ROWCOL nRow = p->m_nCurrentRecordRow;
    // The record is written only when some field changed. An edit with no changes just closes.
    const BOOL bModified = std::any_of(p->m_EditBuffer.begin(), p->m_EditBuffer.end(),
                                       [](const CGXBrowseEditEntry& e) { return e.bModified; });
    if (bModified) {
        // After a failed write, the edit mode and the buffer stay as they were, so the user can
        // correct the fields and try again.
        if (!WriteRecordFields(nRow, pErrorText)) return FALSE;
        ResetEditBuffer();
        if (nMode == gxAddNewRecord) {
            // The add mode ends before OnAfterAppend, so the hook sees a row count without the
            // extra append row.
            p->m_nEditMode = gxNoEdit;
            OnAfterAppend();
        }
        // Tells OnMovedCurrentCell to redraw the old row with its written values.
        m_bRecordUpdated = TRUE;
    }
    p->m_nEditMode = gxNoEdit;
    // An append changes the row count, so the scroll bars and the whole grid are refreshed. A
    // record edit only needs its row header marker redrawn.
    if (nMode == gxAddNewRecord) {
        UpdateScrollBars();
        Redraw(GX_INVALIDATE);
    } else {
        RedrawRowHeader(nRow);
    }
    return TRUE;
}

void CGXBrowserGrid::DiscardRecordEdit()
{
    CGXBrowseParam* p = BrowseParam();
    if (!p) return;
    const DWORD nMode = p->m_nEditMode;
    const ROWCOL nRow = p->m_nCurrentRecordRow;
    // The mode is cleared and the buffer reset before any redraw, so that FetchStoredStyle shows
    // the record's values again.
    p->m_nEditMode = gxNoEdit;
    ResetEditBuffer();
    // With no edit open, only the buffer is reset.
    if (nMode == gxNoEdit) return;
    // The cell's control goes back to the record's value, unless it is being left right now.
    ResetCurrentCellStyle();
    FreeGdiCache();
    if (!IsChangingCurrentCell() && m_bHasCurrentCell) StoreCurrentCellEdit(FALSE);
    if (nMode == gxAddNewRecord) {
        UpdateScrollBars();
        Redraw(GX_INVALIDATE);
    } else {
        RedrawCells(nRow, 0, nRow, ColCount(), GX_INVALIDATE);
    }
}

void CGXBrowserGrid::ForgetUndoSteps()
{
    if (!m_pParam) return;
    m_pParam->ClearUndoList();
    m_pParam->ClearRedoList();
}

// The record edit is dropped along with the undo list. The redo list is cleared too when more than
// one undo command was recorded.
void CGXBrowserGrid::UndoRecordChanges()
{
    DiscardRecordEdit();
    if (m_pUndoImp && m_pParam && m_pParam->IsEnableUndo()) {
        if (m_pParam->GetCommandCount(GXHistory::Undo) > 1) m_pParam->ClearRedoList();
        m_pParam->ClearUndoList();
    }
}

BOOL CGXBrowserGrid::Undo()
{
    const DWORD nMode = EditMode();
    const BOOL bRecording = m_pUndoImp && m_pParam && m_pParam->IsEnableUndo();
    // An edit that changed nothing has nothing to take back: the core's undo would reach past
    // it to an earlier command and leave the edit open.
    BOOL bUnchanged = nMode == gxEditRecord;
    if (const CGXBrowseParam* p = bUnchanged ? BrowseParam() : nullptr)
        for (const CGXBrowseEditEntry& e : p->m_EditBuffer) bUnchanged = bUnchanged && !e.bModified;
    // A new record that has no undo commands is simply discarded, and so is an edit when undo is
    // not recording or nothing changed. Both cases report success.
    if ((nMode == gxAddNewRecord && (!m_pParam || !m_pParam->HasCommands(GXHistory::Undo))) ||
        (nMode == gxEditRecord && (!bRecording || bUnchanged))) {
        DiscardRecordEdit();
        return TRUE;
    }
    return CGXGridCore::Undo();
}

// ---- Find and replace ----

BOOL CGXBrowserGrid::Replace(LPCTSTR pszFind, LPCTSTR pszReplace, BOOL bDown, BOOL bMatchCase)
{
    CGXBrowseParam* p = BrowseParam();
    if (!p) return CGXGridCore::Replace(pszFind, pszReplace, bDown, bMatchCase);
    if (RefuseReadOnlyChange()) return FALSE;
    ROWCOL nRow = 0, nCol = 0;
    const BOOL bHadCell = QueryCurrentCell(nRow, nCol);
    // Makes the store that the core's replacement triggers write the record at once.
    p->m_bUpdateAfterStore = 1;
    const BOOL bFound = CGXGridCore::Replace(pszFind, pszReplace, bDown, bMatchCase);
    // An active control took the replacement into its text; when the current cell did not move
    // on, its store is what writes the record.
    CGXControl* pControl = bHadCell && IsCurrentCellAt(nRow, nCol) ? CurrentCellControl() : nullptr;
    if (p->m_bUpdateAfterStore && pControl && pControl->IsModified()) StoreCurrentCellEdit(TRUE);
    // Cleared so that later ordinary edits are buffered again.
    p->m_bUpdateAfterStore = 0;
    return bFound;
}

BOOL CGXBrowserGrid::ReplaceAll(LPCTSTR pszFind, LPCTSTR pszReplace, BOOL bMatchCase)
{
    GridFindReplaceState& st = GridFindReplaceState::Get();
    CGXBrowseParam* p = BrowseParam();
    ROWCOL nRow = 0, nCol = 0;
    // A read-only grid refuses. The shared transaction flag is cleared on this path and on the
    // next, so the find-replace state is left without a transaction.
    if (p && RefuseReadOnlyChange()) {
        st.m_bTransaction = FALSE;
        return FALSE;
    }
    // There must be cells to walk and a current cell to come back to.
    if (!p || !m_pFindReplaceImp || RowCount() == 0 || ColCount() == 0 || !QueryCurrentCell(nRow, nCol)) {
        st.m_bTransaction = FALSE;
        return FALSE;
    }
    // The walk runs inside this grid's own transaction, with no undo: the records are written.
    st.m_bTransaction = FALSE;
    const BOOL bOldUndo = p->IsEnableUndo();
    const DWORD bOldAppend = p->m_bAllowAppend;
    p->EnableUndo(FALSE);
    p->m_bUpdateEachChange = 1;
    // Without an append row the walk ends at the last record: a replace in the append row would
    // add a record, and the walk would meet it again.
    p->m_bAllowAppend = 0;
    // A pending change the record refuses stays with the user to correct: no walk over it.
    CString sError;
    if (!StoreCurrentCellEdit(TRUE) || (p->m_nEditMode != gxNoEdit && !UpdateRecord(&sError))) {
        p->m_bUpdateEachChange = 0;
        p->m_bAllowAppend = bOldAppend;
        p->EnableUndo(bOldUndo);
        if (!sError.IsEmpty()) {
            SetWarningText(sError);
            ShowWarningText(nRow, nCol);
        }
        return FALSE;
    }
    BOOL bReplaced = FALSE;
    {
        // Redraw is locked so the walk does not repaint each record. Everything is written under a
        // single named transaction.
        CGXRedrawLock lock(*this);
        BeginTransaction(GXGetLibraryState().m_astrTexts[gxTextReplaceAll]);
        try {
            bReplaced = m_pFindReplaceImp->ReplaceAll(this, pszFind, pszReplace, bMatchCase);
            // The walk can end with its last record still in edit, so that record is written here.
            if (p->m_nEditMode != gxNoEdit && !UpdateRecord(&sError)) {
                // A refused record keeps none of its replacements.
                DiscardRecordEdit();
                SetWarningText(sError);
            }
            p->m_bUpdateEachChange = 0;
            CommitTransaction();
            // Requery resets the fetch counter after the records have changed.
            Requery();
        } catch (const CDaoException& e) {
            p->m_bUpdateEachChange = 0;
            DiscardRecordEdit();
            Rollback();
            Requery();
            AfxMessageBox(e.m_pErrorInfo ? LPCTSTR(e.m_pErrorInfo->m_strDescription) : "", MB_ICONEXCLAMATION);
            bReplaced = FALSE;
        } catch (const CException&) {
            // A cancelled walk takes back what it wrote.
            p->m_bUpdateEachChange = 0;
            DiscardRecordEdit();
            Rollback();
            Requery();
            bReplaced = FALSE;
        }
    }
    // Every path out of the walk puts back the update, append and undo settings that were in force
    // before it.
    p->m_bUpdateEachChange = 0;
    p->m_bAllowAppend = bOldAppend;
    p->EnableUndo(bOldUndo);
    FreeGdiCache();
    UpdateScrollBars();
    Redraw(GX_INVALIDATE);
    // The current cell returns to its row, clamped to the rows left. For example, row 50 becomes
    // 40 when 40 rows remain.
    PlaceCurrentCell(std::min(nRow, RowCount()), nCol);
    return bReplaced;
}

// ---- Clipboard ----

// A cut or a plain paste aims at one cell: the current one, with no selection or a selection of it.
BOOL CGXBrowserGrid::HasSingleCellTarget()
{
    // No current cell means no target. An empty selection leaves the current cell as the target.
    if (!m_bHasCurrentCell || !m_pParam) return FALSE;
    const CGXRangeList& sel = m_pParam->GetSelection();
    if (sel.IsEmpty()) return TRUE;
    if (sel.GetCount() != 1) return FALSE;
    const CGXCellRange* r = sel.GetRange(sel.GetHeadPosition());
    return r && r->IsCells() && r->top == r->bottom && r->left == r->right;
}

BOOL CGXBrowserGrid::CanCut()
{
    // A cut goes through the current cell's control, so that the text is cut from the field rather
    // than from grid cells.
    if (!CanUpdate() || !HasSingleCellTarget()) return FALSE;
    CGXControl* pControl = CurrentCellControl();
    return pControl && pControl->CanCut();
}

BOOL CGXBrowserGrid::Cut()
{
    if (!CanCut()) return FALSE;
    CGXControl* pControl = CurrentCellControl();
    return pControl && pControl->CutText();
}

BOOL CGXBrowserGrid::CanPaste()
{
    CGXBrowseParam* p = BrowseParam();
    // With range pastes enabled, the core's rules decide.
    if (p && p->m_bRangePasteEnabled) return CGXGridCore::CanPaste();
    if (!CanUpdate() || !HasSingleCellTarget()) return FALSE;
    CGXControl* pControl = CurrentCellControl();
    // Besides the single-cell target, the cell must be writable and either text must be on the
    // clipboard or the control must paste by itself.
    return pControl && !pControl->IsCellReadOnly() && (IsClipboardFormatAvailable(CF_TEXT) || pControl->CanPaste());
}

BOOL CGXBrowserGrid::Paste()
{
    CGXBrowseParam* p = BrowseParam();
    if (p && p->m_bRangePasteEnabled) {
        const BOOL bOk = CGXGridCore::Paste();
        // A range paste may leave a record in edit, so the record is written at once. If the write
        // is refused, the paste reports failure.
        if (p->m_nEditMode != gxNoEdit) {
            CString sError;
            if (!UpdateRecord(&sError)) {
                SetWarningText(sError);
                return FALSE;
            }
        }
        // Placing the current cell again refreshes its control after the paste.
        if (m_bHasCurrentCell) PlaceCurrentCell(m_nCurrentRow, m_nCurrentCol, GX_PLACE_DEFAULT);
        return bOk;
    }
    if (!CanPaste()) return FALSE;
    CGXControl* pControl = CurrentCellControl();
    if (!pControl) return FALSE;
    // A control that takes the clipboard as it is (an active edit, an object cell) pastes itself.
    if (pControl->CanPaste()) return pControl->PasteText();
    CWnd* pWnd = GetGridWnd();
    // If the clipboard cannot be opened, nothing is pasted.
    if (!::OpenClipboard(pWnd ? pWnd->GetSafeHwnd() : nullptr)) return FALSE;
    CString sText;
    BOOL bFound = FALSE;
    if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
        if (const char* psz = static_cast<const char*>(GlobalLock(h))) {
            // The length is bounded by the block size, so a text without a terminator inside its
            // block is not read past its end.
            sText = CString(psz, int(strnlen(psz, GlobalSize(h))));
            GlobalUnlock(h);
            bFound = TRUE;
        }
    }
    CloseClipboard();
    if (!bFound) return FALSE;
    // An inactive control is started and activated before it takes the text.
    if (!pControl->IsActive()) {
        if (!pControl->StartEditing()) return FALSE;
        pControl->SetActive(TRUE);
        pControl->Refresh();
    }
    // Without range pastes one field takes the text: a copied block gives its first line, not its
    // tabs and line breaks.
    pControl->ReplaceSelection(GXInlinePasteText(sText));
    return TRUE;
}

BOOL CGXBrowserGrid::ClearCells(const CGXRangeList& list, BOOL bStylesOnly)
{
    CGXBrowseParam* p = BrowseParam();
    if (!p) return CGXGridCore::ClearCells(list, bStylesOnly);
    // A clear of styles only is refused unless cell formatting is stored.
    if (bStylesOnly && !p->m_bStoreCellFormatting) return FALSE;
    BOOL bOk;
    {
        CGXRedrawLock lock(*this);
        bOk = CGXGridCore::ClearCells(list, bStylesOnly);
    }
    // A single range may have opened a record edit, which is written at once. Several ranges just
    // redraw the whole grid.
    if (list.GetCount() == 1) {
        if (p->m_nEditMode != gxNoEdit) {
            CString sError;
            if (!UpdateRecord(&sError)) {
                SetWarningText(sError);
                Redraw(GX_INVALIDATE);
                return FALSE;
            }
        }
        const CGXCellRange& r = *list.GetRange(list.GetHeadPosition());
        // Whole-table and column ranges span every row. The redraw is widened to take in the
        // current row and clamped to the row count.
        ROWCOL nTop = r.IsTable() || r.IsCols() ? 1 : r.top,
               nBottom = r.IsTable() || r.IsCols() ? RowCount() : r.bottom;
        if (m_bHasCurrentCell) {
            nTop = std::min(nTop, m_nCurrentRow);
            nBottom = std::max(nBottom, m_nCurrentRow);
        }
        RedrawCells(nTop, 0, std::min(nBottom, RowCount()), ColCount(), GX_INVALIDATE);
    } else {
        Redraw(GX_INVALIDATE);
    }
    return bOk;
}

BOOL CGXBrowserGrid::PasteTextFromBuffer(LPCTSTR psz, DWORD nSize, const CGXCellRange& target)
{
    const ROWCOL nOldRow = m_bHasCurrentCell ? m_nCurrentRow : target.top;
    BOOL bOk;
    {
        // A paste that throws must not leave later pastes unable to add rows.
        PvScopedValue<DWORD> flags(m_nClipboardFlags,
                                   CanAppend() ? m_nClipboardFlags : m_nClipboardFlags | GX_CLIP_NONEWROWS);
        CGXRedrawLock lock(*this);
        bOk = CGXGridCore::PasteTextFromBuffer(psz, nSize, target);
    }
    const ROWCOL nNewRow = m_bHasCurrentCell ? m_nCurrentRow : nOldRow;
    // The redraw runs from the lower of the old and new current rows to the highest of old, new
    // and target bottom. For example, old 5, new 8 and bottom 12 redraw rows 5 to 12, clamped to
    // RowCount.
    const ROWCOL nLast = std::max({nOldRow, nNewRow, target.IsCells() ? target.bottom : nNewRow});
    RedrawCells(std::min(nOldRow, nNewRow), 0, std::min(nLast, RowCount()), ColCount(), GX_INVALIDATE);
    return bOk;
}

// ---- Deleting ----

BOOL CGXBrowserGrid::DeleteSelectedRecords()
{
    if (!CanUpdate() || IsReadOnly() || !m_pParam || !m_pParam->HasSelection()) return FALSE;
    CDWordArray firsts, lasts;
    if (!SelectedRowIntervals(firsts, lasts, FALSE, FALSE) || firsts.GetSize() == 0) return FALSE;
    const ROWCOL nAppend = AppendRowNumber();
    for (INT_PTR i = 0; i < firsts.GetSize(); ++i)
        if (nAppend != GX_INVALID && firsts[i] <= nAppend && nAppend <= lasts[i]) return FALSE;
    return DeleteRecords(firsts, lasts);
}

BOOL CGXBrowserGrid::DeleteRecords(const CDWordArray& firsts, const CDWordArray& lasts)
{
    StoreCurrentCellEdit(TRUE);
    BeginTransaction(GXGetLibraryState().m_astrTexts[gxTextRemovingRows]);
    CGXRedrawLock lock(*this);
    // The intervals are removed from last to first. When they ascend, removing a later one leaves
    // the row numbers of the earlier ones unchanged.
    for (INT_PTR i = firsts.GetSize(); i-- > 0;) RemoveRows(firsts[i], lasts[i], GX_NOREDRAW, gxRollback);
    lock.Unlock();
    CommitTransaction();
    // The removal cannot be taken back, so the undo and redo lists are cleared.
    ForgetUndoSteps();
    Redraw(GX_INVALIDATE);
    return TRUE;
}

BOOL CGXBrowserGrid::RemoveRows(ROWCOL nFromRow, ROWCOL nToRow, UINT flags, int ctCmd)
{
    if (!m_pParam) return FALSE;
    const BOOL bOldUndo = m_pParam->IsEnableUndo();
    // Undo is off for the removal, and its earlier state is put back afterwards.
    m_pParam->EnableUndo(FALSE);
    const BOOL b = CGXGridCore::RemoveRows(nFromRow, nToRow, flags, ctCmd);
    m_pParam->EnableUndo(bOldUndo);
    return b;
}

namespace {

// Entries up to nEnd are written out (0 reads as the line itself), so that shifting them keeps
// each line showing what it showed.
void FillOrderTo(CDWordArray& order, ROWCOL nEnd)
{
    // For example, order {0,3} filled to 3 becomes {0,3,2,3}: it grows to 4 entries and each 0
    // becomes its own index.
    if (ROWCOL(order.GetSize()) <= nEnd) order.SetSize(INT_PTR(nEnd) + 1);
    for (INT_PTR i = 0; i < order.GetSize(); ++i)
        if (order[i] == 0) order[i] = DWORD(i);
}

// Inserted lines show the next records (fields) after the last one shown: nEnd + 1, nEnd + 2, ...
void InsertOrderEntries(CDWordArray& order, ROWCOL nAt, ROWCOL nCount, ROWCOL nEnd)
{
    // For example, an empty order with nEnd 10 and 2 lines inserted at 4 becomes identity up to
    // 10, with 11 and 12 placed at indexes 4 and 5.
    FillOrderTo(order, std::max(nEnd, nAt));
    order.InsertAt(INT_PTR(nAt), DWORD(0), INT_PTR(nCount));
    for (ROWCOL i = 0; i < nCount; ++i) order[INT_PTR(nAt + i)] = DWORD(nEnd + 1 + i);
}

void RemoveOrderEntries(CDWordArray& order, ROWCOL nFrom, ROWCOL nTo)
{
    // Lines past the array map to themselves, so there is nothing to remove. A range running past
    // the end is clamped to the last entry.
    if (nFrom >= ROWCOL(order.GetSize())) return;
    FillOrderTo(order, ROWCOL(order.GetSize() - 1));
    const INT_PTR nLast = std::min<INT_PTR>(INT_PTR(nTo), order.GetSize() - 1);
    order.RemoveAt(INT_PTR(nFrom), nLast - INT_PTR(nFrom) + 1);
}

// Every entry up to the far end of the move is written out, then the block's entries go to the
// destination.
void MoveOrderEntries(CDWordArray& order, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
{
    // Covers both the source block and the end of the destination block. Each old entry is written
    // at the index that GXMovedIndex gives for its line.
    const ROWCOL nEnd = std::max(nLast, nDest + (nLast - nFirst));
    FillOrderTo(order, nEnd);
    const ROWCOL nFrom = std::min(nFirst, nDest);
    std::vector<DWORD> old(order.GetData() + nFrom, order.GetData() + nEnd + 1);
    for (ROWCOL i = nFrom; i <= nEnd; ++i) order[INT_PTR(GXMovedIndex(i, nFirst, nLast, nDest))] = old[i - nFrom];
}

}  // namespace

// An edit with changed fields is written before lines come or go; a failed write refuses.
BOOL CGXBrowserGrid::WritePendingEdit()
{
    CGXBrowseParam* p = BrowseParam();
    if (p && p->m_nEditMode != gxNoEdit &&
        std::any_of(p->m_EditBuffer.begin(), p->m_EditBuffer.end(),
                    [](const CGXBrowseEditEntry& e) { return e.bModified; }))
        return UpdateRecord();
    return TRUE;
}

BOOL CGXBrowserGrid::StoreInsertRows(ROWCOL nRow, ROWCOL nCount, BOOL bForce)
{
    if (!WritePendingEdit()) return FALSE;
    // The count is taken before the core's insert changes it, so that the new lines number on from
    // the old last one.
    const ROWCOL nEnd = RowCount();
    if (!CGXGridCore::StoreInsertRows(nRow, nCount, bForce)) return FALSE;
    if (CGXBrowseParam* p = BrowseParam()) InsertOrderEntries(p->m_RowOrder, nRow, nCount, nEnd);
    return TRUE;
}

BOOL CGXBrowserGrid::StoreInsertCols(ROWCOL nCol, ROWCOL nCount, BOOL bForce)
{
    if (!WritePendingEdit()) return FALSE;
    const ROWCOL nEnd = ColCount();
    if (!CGXGridCore::StoreInsertCols(nCol, nCount, bForce)) return FALSE;
    if (CGXBrowseParam* p = BrowseParam()) InsertOrderEntries(p->m_ColOrder, nCol, nCount, nEnd);
    // The field columns changed, so the buffer is made afresh at the new size.
    ResetEditBuffer();
    return TRUE;
}

BOOL CGXBrowserGrid::StoreRemoveRows(ROWCOL nFromRow, ROWCOL nToRow, BOOL bForce)
{
    if (!WritePendingEdit()) return FALSE;
    if (CGXBrowseParam* p = BrowseParam()) RemoveOrderEntries(p->m_RowOrder, nFromRow, nToRow);
    return CGXGridCore::StoreRemoveRows(nFromRow, nToRow, bForce);
}

BOOL CGXBrowserGrid::StoreRemoveCols(ROWCOL nFromCol, ROWCOL nToCol, BOOL bForce)
{
    if (!WritePendingEdit()) return FALSE;
    if (!CGXGridCore::StoreRemoveCols(nFromCol, nToCol, bForce)) return FALSE;
    if (CGXBrowseParam* p = BrowseParam()) RemoveOrderEntries(p->m_ColOrder, nFromCol, nToCol);
    ResetEditBuffer();
    return TRUE;
}

BOOL CGXBrowserGrid::StoreMoveRows(ROWCOL nFromRow, ROWCOL nToRow, ROWCOL nDestRow, BOOL bForce)
{
    // The order is changed only after the core has moved the lines.
    if (!CGXGridCore::StoreMoveRows(nFromRow, nToRow, nDestRow, bForce)) return FALSE;
    if (CGXBrowseParam* p = BrowseParam()) MoveOrderEntries(p->m_RowOrder, nFromRow, nToRow, nDestRow);
    return TRUE;
}

BOOL CGXBrowserGrid::StoreMoveCols(ROWCOL nFromCol, ROWCOL nToCol, ROWCOL nDestCol, BOOL bForce)
{
    if (!CGXGridCore::StoreMoveCols(nFromCol, nToCol, nDestCol, bForce)) return FALSE;
    if (CGXBrowseParam* p = BrowseParam()) MoveOrderEntries(p->m_ColOrder, nFromCol, nToCol, nDestCol);
    return TRUE;
}

// ---- Sorting ----

namespace {

// Entry i names the offset of the line that goes to offset i: every offset once.
bool IsOrderOf(const CDWordArray& order)
{
    std::vector<bool> seen(size_t(order.GetSize()));
    for (INT_PTR i = 0; i < order.GetSize(); ++i) {
        // For example, {2,0,1} passes, while {0,0,1} fails on the repeat and {0,3} fails on the
        // value out of range.
        if (order[i] >= seen.size() || seen[order[i]]) return false;
        seen[order[i]] = true;
    }
    return true;
}

// Lines from nFirst take the entries of the lines the permutation names; what lies before stays
// identity (0), however the array was filled before.
BOOL WriteSortedOrder(CDWordArray& entries, ROWCOL nFirst, const CDWordArray& order,
                      const std::function<ROWCOL(ROWCOL)>& indexOf, BOOL bResetBefore)
{
    // The sum is taken in 64 bits so that a huge nFirst cannot wrap around before it is compared.
    if (!IsOrderOf(order) || uint64_t(nFirst) + uint64_t(order.GetSize()) > uint64_t(GX_MAXROWCOL_UNKNOWN))
        return FALSE;
    std::vector<DWORD> mapped(size_t(order.GetSize()));
    for (size_t i = 0; i < mapped.size(); ++i) mapped[i] = DWORD(indexOf(nFirst + order[INT_PTR(i)]));
    if (entries.GetSize() < INT_PTR(nFirst) + order.GetSize()) entries.SetSize(INT_PTR(nFirst) + order.GetSize());
    if (bResetBefore)
        for (INT_PTR i = 0; i < INT_PTR(nFirst); ++i) entries[i] = 0;
    for (size_t i = 0; i < mapped.size(); ++i) entries[INT_PTR(nFirst) + INT_PTR(i)] = mapped[i];
    return TRUE;
}

bool KeysWithin(const CGXSortInfoArray& keys, ROWCOL nCount)
{
    for (int i = 0; i < keys.GetSize(); ++i)
        if (keys[i].nRC > nCount) return false;
    // An empty key list is refused, as is any key that names a line beyond nCount.
    return keys.GetSize() > 0;
}

}  // namespace

BOOL CGXBrowserGrid::SortRows(const CGXCellRange& range, const CGXSortInfoArray& sortInfo, UINT flags)
{
    CGXBrowseParam* p = BrowseParam();
    if (!p) return CGXGridCore::SortRows(range, sortInfo, flags);
    // Keys must name existing columns. An open edit is written first, and a refused write stops
    // the sort.
    if (!KeysWithin(sortInfo, ColCount()) || (p->m_nEditMode != gxNoEdit && !UpdateRecord())) return FALSE;
    // Every record takes part, and only records.
    PrepareRows(GX_INVALID);
    ROWCOL nRecords = RecordCount();
    // An unknown count falls back to the number of records fetched.
    if (nRecords == GX_MAXROWCOL_UNKNOWN) nRecords = ROWCOL(p->m_nLastFetchedRecord + 1);
    const ROWCOL nLast = HeaderRows() + nRecords;
    const BOOL bWhole = range.IsTable() || range.IsCols();
    // For example, with 1 header row and 10 records, a range of rows 0 to 20 sorts rows 2 to 11.
    const ROWCOL nTop = bWhole ? HeaderRows() + 1 : std::max(range.top, HeaderRows() + 1);
    const ROWCOL nBottom = bWhole ? nLast : std::min(range.bottom, nLast);
    if (nTop > nBottom) return FALSE;
    return CGXGridCore::SortRows(CGXCellRange().SetRows(nTop, nBottom), sortInfo, flags);
}

BOOL CGXBrowserGrid::SortCols(const CGXCellRange& range, const CGXSortInfoArray& sortInfo, UINT flags)
{
    CGXBrowseParam* p = BrowseParam();
    if (!p) return CGXGridCore::SortCols(range, sortInfo, flags);
    if (!KeysWithin(sortInfo, RowCount()) || (p->m_nEditMode != gxNoEdit && !UpdateRecord())) return FALSE;
    // Whole-table and row ranges sort every data column. Other ranges are clamped to the data
    // columns.
    const BOOL bWhole = range.IsTable() || range.IsRows();
    const ROWCOL nLeft = bWhole ? HeaderCols() + 1 : std::max(range.left, HeaderCols() + 1);
    const ROWCOL nRight = bWhole ? ColCount() : std::min(range.right, ColCount());
    if (nLeft > nRight) return FALSE;
    return CGXGridCore::SortCols(CGXCellRange().SetCols(nLeft, nRight), sortInfo, flags);
}

BOOL CGXBrowserGrid::StoreMoveDataRows(const CGXCellRange& range, const CDWordArray& order)
{
    return BrowseParam() ? ApplySortedRowOrder(range, order) : CGXGridCore::StoreMoveDataRows(range, order);
}

BOOL CGXBrowserGrid::StoreMoveDataCols(const CGXCellRange& range, const CDWordArray& order)
{
    return BrowseParam() ? ApplySortedColOrder(range, order) : CGXGridCore::StoreMoveDataCols(range, order);
}

BOOL CGXBrowserGrid::ApplySortedRowOrder(const CGXCellRange& range, const CDWordArray& order)
{
    CGXBrowseParam* p = BrowseParam();
    // Rows keep the entries that lie before the range. Columns clear them (the last argument
    // TRUE).
    if (!p || !WriteSortedOrder(
                  p->m_RowOrder, range.top, order, [this](ROWCOL n) { return RowOrderIndex(n); }, FALSE))
        return FALSE;
    CGXGridCore::StoreMoveDataRows(range, order);
    return TRUE;
}

BOOL CGXBrowserGrid::ApplySortedColOrder(const CGXCellRange& range, const CDWordArray& order)
{
    CGXBrowseParam* p = BrowseParam();
    if (!p || !WriteSortedOrder(
                  p->m_ColOrder, range.left, order, [this](ROWCOL n) { return ColOrderIndex(n); }, TRUE))
        return FALSE;
    // Header texts and the fields' column styles go with their fields.
    CGXGridCore::StoreMoveDataCols(range, order);
    // Drops cached drawing objects, since the columns' styles have moved.
    FreeGdiCache();
    return TRUE;
}

// ---- The current cell ----

BOOL CGXBrowserGrid::CanSelectRange(const CGXCellRange& range, UINT flags)
{
    // Selecting anything but whole columns writes the open record first. If the write is refused,
    // the selection is refused and the warning shows at the current cell.
    if (EditMode() != gxNoEdit && !range.IsCols()) {
        StoreCurrentCellEdit(TRUE);
        CString sError;
        if (EditMode() != gxNoEdit && !UpdateRecord(&sError)) {
            SetWarningText(sError);
            ShowWarningText(m_nCurrentRow, m_nCurrentCol);
            return FALSE;
        }
    }
    return CGXGridCore::CanSelectRange(range, flags);
}

BOOL CGXBrowserGrid::CommitRecordEdit()
{
    // A refused cell has shown its own warning.
    if (!StoreCurrentCellEdit(TRUE)) return FALSE;
    CString sError;
    // With no edit left after the store, there is nothing to write.
    if (EditMode() == gxNoEdit || UpdateRecord(&sError)) return TRUE;
    SetWarningText(sError);
    if (m_bHasCurrentCell) ShowWarningText(m_nCurrentRow, m_nCurrentCol);
    return FALSE;
}

BOOL CGXBrowserGrid::PlaceCurrentCell(ROWCOL nRow, ROWCOL nCol, UINT flags)
{
    if (nRow != GX_INVALID && nCol != GX_INVALID) {
        // A target in the header columns moves to the first data column, or to the last column
        // when there are no data columns.
        if (nCol <= HeaderCols()) nCol = ColCount() > HeaderCols() ? HeaderCols() + 1 : ColCount();
        // A row beyond those fetched so far may still be a record.
        if (nRow > RowCount()) PrepareRows(nRow);
    }
    return CGXGridCore::PlaceCurrentCell(nRow, nCol, flags);
}

BOOL CGXBrowserGrid::OnStartEditing(ROWCOL nRow, ROWCOL nCol)
{
    // Editing a data cell opens the record first. In the append row, it starts a new record
    // instead.
    if (nRow > HeaderRows() && nCol > HeaderCols() && EditMode() == gxNoEdit && CanUpdate()) {
        if (CanAppend() && nRow == AppendRowNumber())
            BeginNewRecord();
        else
            BeginRecordEdit(nRow);
    }
    // When no record edit could start, the control does not start editing either.
    return EditMode() != gxNoEdit && CGXGridCore::OnStartEditing(nRow, nCol);
}

void CGXBrowserGrid::OnCanceledEditing(ROWCOL nRow, ROWCOL nCol)
{
    const CGXBrowseParam* p = BrowseParam();
    // A cancel that leaves no field modified closes the record edit as well.
    if (p && p->m_nEditMode != gxNoEdit &&
        std::none_of(p->m_EditBuffer.begin(), p->m_EditBuffer.end(),
                     [](const CGXBrowseEditEntry& e) { return e.bModified; }))
        DiscardRecordEdit();
    CGXGridCore::OnCanceledEditing(nRow, nCol);
}

BOOL CGXBrowserGrid::OnLeftCell(ROWCOL nRow, ROWCOL nCol, ROWCOL nNewRow, ROWCOL nNewCol)
{
    // Moves within the same row keep the edit open. Leaving the row writes the record, and a
    // refused write keeps the current cell where it is.
    if (EditMode() != gxNoEdit && nNewRow != nRow) {
        CString sError;
        if (!UpdateRecord(&sError)) {
            // The user stays in the record; the warning says why.
            SetWarningText(sError);
            return FALSE;
        }
    }
    return CGXGridCore::OnLeftCell(nRow, nCol, nNewRow, nNewCol);
}

void CGXBrowserGrid::OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol, int nKind, UINT flags)
{
    CGXGridCore::OnMovedCurrentCell(nRow, nCol, nKind, flags);
    CGXBrowseParam* p = BrowseParam();
    // Told once for the cell left (no current cell then) and once for the new one.
    if (!p || !m_bHasCurrentCell || m_nCurrentRow != nRow || nRow == p->m_nCurrentRecordRow) return;
    const ROWCOL nOld = p->m_nCurrentRecordRow;
    if (p->m_nEditMode != gxNoEdit && nOld != nRow) {
        CString sError;
        if (!UpdateRecord(&sError)) SetWarningText(sError);
    }
    RedrawRowHeader(nOld);
    RedrawRowHeader(nRow);
    // Set by UpdateRecord. The old row is redrawn so that it shows the values as written.
    if (m_bRecordUpdated) {
        if (nOld != 0 && m_pParam && !m_pParam->IsRedrawLocked()) RedrawCells(nOld, 0, nOld, ColCount(), GX_INVALIDATE);
        m_bRecordUpdated = FALSE;
    }
    // Updated last, so that UpdateRecord above still wrote the old row.
    p->m_nCurrentRecordRow = nRow;
}

// ---- Keys and commands ----

BOOL CGXBrowserGrid::MoveBy(int nDirection, int nCount)
{
    BOOL b = FALSE;
    // Moves one cell at a time. The result is TRUE if any step moved.
    for (int i = 0; i < nCount; ++i) b = MoveCurrentCell(nDirection, 1) || b;
    return b;
}

BOOL CGXBrowserGrid::ProcessKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT flags)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) {
        // While the mouse is captured, key messages are swallowed. Escape ends the capture mode.
        if (HasMouseCapture()) {
            if (message == WM_KEYDOWN && wParam == VK_ESCAPE && GetGridWnd()) GetGridWnd()->SendMessage(WM_CANCELMODE);
            return TRUE;
        }
    }
    // On a grid that cannot be updated, changing keys are swallowed.
    if (IsChangingKey(message, wParam) && RefuseReadOnlyChange()) return TRUE;
    if (message == WM_KEYDOWN && m_pParam) {
        const BOOL bShift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        switch (wParam) {
        case VK_ESCAPE:
            // Outside an active control, Escape takes back the record edit.
            if (EditMode() != gxNoEdit && !IsCurrentCellControlActive()) return Undo();
            break;
        case VK_DELETE:
            // Delete with the focus on the grid and a selection present removes whole records, not
            // cell contents.
            if (GetGridWnd() && ::GetFocus() == GetGridWnd()->GetSafeHwnd() && m_pParam->HasSelection()) {
                DeleteSelectedRecords();
                return TRUE;
            }
            break;
        case VK_TAB:
            if (!m_bHasCurrentCell) break;
            if (!bShift) {
                // Tab wraps from the last column to the first column of the next row, and from the
                // last row to the top-left cell. Shift+Tab does the same in reverse.
                if (m_nCurrentCol < ColCount()) return MoveCurrentCell(GX_RIGHT, 1);
                if (m_nCurrentRow < RowCount()) return MoveCurrentCell(GX_FIRSTCOL, 1) && MoveCurrentCell(GX_DOWN, 1);
                return MoveCurrentCell(GX_TOPLEFT, 1);
            }
            if (m_nCurrentCol > HeaderCols() + 1) return MoveCurrentCell(GX_LEFT, 1);
            if (m_nCurrentRow > HeaderRows() + 1) return MoveCurrentCell(GX_LASTCOL, 1) && MoveCurrentCell(GX_UP, 1);
            return MoveCurrentCell(GX_BOTTOMRIGHT, 1);
        default: break;
        }
    }
    return CGXGridCore::ProcessKeyMessage(message, wParam, lParam, flags);
}

BOOL CGXBrowserGrid::IsChangingKey(UINT message, WPARAM wParam)
{
    if (!m_bHasCurrentCell || m_nCurrentRow <= HeaderRows() || m_nCurrentCol <= HeaderCols()) return FALSE;
    const BOOL bCtrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Delete without Ctrl changes the cell. Other key-downs never count as changes.
    if (message == WM_KEYDOWN) return wParam == VK_DELETE && !bCtrl;
    // Control characters (Ctrl+C and the like) copy, undo or move; they change nothing themselves.
    return message == WM_CHAR && (wParam == VK_BACK || wParam >= WPARAM(' ')) && wParam != kDeleteChar;
}

BOOL CGXBrowserGrid::RefuseReadOnlyChange() { return !CanUpdate(); }

BOOL CGXBrowserGrid::OnGridKeyDown(UINT nChar, UINT nRepCnt, UINT flags)
{
    // Shift+Delete cuts. It is consumed even when nothing can be cut, so the core never handles
    // it.
    if (nChar == VK_DELETE && (GetKeyState(VK_SHIFT) & 0x8000) != 0) {
        if (CanCut()) Cut();
        return TRUE;
    }
    return CGXGridCore::OnGridKeyDown(nChar, nRepCnt, flags);
}

void CGXBrowserGrid::OnRecordCommand(UINT nID)
{
    switch (nID) {
    case ID_RECORD_FIRST: MoveCurrentCell(GX_FIRSTROW, 1); break;
    case ID_RECORD_LAST: MoveCurrentCell(GX_LASTROW, 1); break;
    case ID_RECORD_NEXT: MoveCurrentCell(GX_DOWN, 1); break;
    case ID_RECORD_PREV: MoveCurrentCell(GX_UP, 1); break;
    default: break;
    }
}

BOOL CGXBrowserGrid::CanRecordCommand(UINT nID)
{
    if (!m_pParam) return FALSE;
    ROWCOL nRow = 0, nCol = 0;
    const BOOL bCurrent = QueryCurrentCell(nRow, nCol);
    switch (nID) {
    case ID_RECORD_FIRST:
    // First and Previous are off on the first record. Next and Last are off on the last row that
    // RecordRowCount counts, which includes the append row. With no current cell, all four are
    // enabled.
    case ID_RECORD_PREV: return !(bCurrent && nRow == HeaderRows() + 1);
    case ID_RECORD_NEXT:
    case ID_RECORD_LAST: return !(bCurrent && nRow == RecordRowCount());
    default: return FALSE;
    }
}

void CGXBrowserGrid::OnUpdateRecordCommand(CCmdUI* pCmdUI, UINT nID)
{
    if (pCmdUI) pCmdUI->Enable(CanRecordCommand(nID));
}

void CGXBrowserGrid::OnGridDraw(CDC* pDC)
{
    // The record-drawing hook runs before the core draws.
    PrepareDrawRecords();
    CGXGridCore::OnGridDraw(pDC);
}
