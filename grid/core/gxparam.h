#pragma once
// CGXGridParam: everything about a grid that outlives one window and that several views may
// share: styles map, properties, cell data, printer set-up, sizes, selection, covered cells,
// undo lists and the options the grid core reads.
//
// Options of the archive record that are named only by letter, and the members that hold them
// (one mapping, used by the archive, the copy and every reader):
//   A  m_bRefreshRowHeaders      B  m_bRefreshColHeaders      C  m_bSortRowsOnDblClk
//   D  m_bLockReadOnly           E  m_bNumberedHeaders        F  m_bSortColsOnDblClk
//   G  m_bOldDrawing (the older drawing path)                 H  m_bOptionH
//   I  m_nMinRowHeight           J  m_nMinColWidth            K  m_wActivateFlags
//   L  m_wOptionL                M  m_nOptionM                N  m_nFrozenRows
//   O  m_nFrozenCols             P  m_bOptionP                Q  m_bOptionQ
//   R  m_bOptionR                S  m_nHeaderRows             T  m_nHeaderCols
//   U  m_nFreezeOption           V  m_bLockZoom               W  m_nOptionW
//   Y1 m_bOptionY1  Y2 m_bSetupOption  Y3 m_bOptionY3  Y4 m_bExcelLikeFrame  Y5 m_nGridLineStyle
//   Z1 m_bDirectCopyPaste        Z2 m_bDirectCutPaste         Z3 m_bDirectDragDrop
//   AA m_wOptionAA               AB m_bKeepClickSelection
// The unnamed option mask stored in 16 bits is m_dwOptionMask; the grid-line drawing word
// beside the merge-cell pools is m_nGridLineDrawing.

#include <memory>

#include "grid/core/gxcoll.h"
#include "grid/core/gxdata.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxrange.h"
#include "grid/core/gxstymap.h"
#include "platform/base/collections.h"

BOOL GXGetHiddenBit(const CByteArray& bits, ROWCOL n);
BOOL GXSetHiddenBit(CByteArray& bits, ROWCOL n, BOOL bHidden);

// Which of the parameter object's command lists: what Undo takes back, or what Redo does again.
enum class GXHistory { Undo, Redo };

class CGXGridParam : public CObject, public GXArchiveAdoptable {
    DECLARE_SERIAL(CGXGridParam)
public:
    CGXGridParam();
    CGXGridParam(const CGXGridParam&) = delete;
    CGXGridParam& operator=(const CGXGridParam&) = delete;
    ~CGXGridParam() override;

    void Serialize(CArchive& ar) override;
    virtual void Assign(const CGXGridParam& other);

    // The four shared objects: an owned one is deleted when replaced or with the parameter
    // object. Setting the object already held only changes its owned flag.
    void SetStylesMap(CGXStylesMap* p, BOOL bOwned = TRUE);
    void SetProperties(CGXProperties* p, BOOL bOwned = TRUE);
    void SetData(CGXData* p, BOOL bOwned = TRUE);
    void SetPrintDevice(CGXPrintDevice* p, BOOL bOwned = TRUE);
    CGXStylesMap* GetStylesMap() const { return m_pStylesMap; }
    CGXProperties* GetProperties() const { return m_pProperties; }
    CGXData* GetData() const { return m_pData; }
    CGXPrintDevice* GetPrintDevice() const { return m_pPD; }
    BOOL IsStylesMapOwned() const { return m_bOwnStylesMap; }
    BOOL IsPropertiesOwned() const { return m_bOwnProperties; }
    BOOL IsDataOwned() const { return m_bOwnData; }
    BOOL IsPrintDeviceOwned() const { return m_bOwnPD; }

    // The undo and redo lists own their commands, the most recent at the head. Recording takes
    // the command over only when it returns (a throw leaves it the caller's); taking one hands
    // it back to the caller. The lists hold commands as CObjects: the core knows no command class.
    void RecordCommand(GXHistory h, CObject* pCmd) { History(h).AddHead(pCmd); }
    CObject* TakeLastCommand(GXHistory h);
    CObject* GetLastCommand(GXHistory h) { return History(h).IsEmpty() ? nullptr : History(h).GetHead(); }
    const CObject* GetLastCommand(GXHistory h) const { return History(h).IsEmpty() ? nullptr : History(h).GetHead(); }
    // Takes the command out of the list wherever it is, for the caller to delete; false when absent.
    BOOL DetachCommand(GXHistory h, const CObject* pCmd);
    // Deletes the oldest command, as a list grown past the undo limit does.
    void DropOldestCommand(GXHistory h);
    INT_PTR GetCommandCount(GXHistory h) const { return History(h).GetCount(); }
    BOOL HasCommands(GXHistory h) const { return !History(h).IsEmpty(); }
    void ClearUndoList();
    void ClearRedoList();
    BOOL EnableUndo(BOOL b) { return m_bUndoEnabled = b; }
    BOOL IsEnableUndo() const { return m_bUndoEnabled; }

    void SetSelectionFlags(WORD w) { m_wAllowSelection = w; }
    BOOL TestSelectionFlags(WORD w) const { return (m_wAllowSelection & w) != 0; }
    void SetRowResizeFlags(WORD w) { m_wAllowTrackRowHeight = w; }
    BOOL TestRowResizeFlags(WORD w) const { return (m_wAllowTrackRowHeight & w) != 0; }
    void SetColResizeFlags(WORD w) { m_wAllowTrackColWidth = w; }
    BOOL TestColResizeFlags(WORD w) const { return (m_wAllowTrackColWidth & w) != 0; }
    void SetActivateCellFlags(WORD w) { m_wActivateCell = w; }
    BOOL TestActivateCellFlags(WORD w) const { return (m_wActivateCell & w) != 0; }
    void SetDragRowsAllowed(BOOL b) { m_bDragRows = b; }
    BOOL IsDragRowsAllowed() const { return m_bDragRows; }
    void SetDragColsAllowed(BOOL b) { m_bDragCols = b; }
    BOOL IsDragColsAllowed() const { return m_bDragCols; }
    void SetImmediateScrollUpdate(BOOL b) { m_bImmediateScrollUpdate = b; }
    void SetDrawOrder(WORD w) { m_wDrawOrder = w; }
    void SetGridLineStyle(DWORD n) { m_nGridLineStyle = n; }
    void SetSetupOption(BOOL b) { m_bSetupOption = b; }
    void SetOptionMask(DWORD dw) { m_dwOptionMask = dw; }
    void SetReadOnly(BOOL b) { m_bReadOnly = b; }
    BOOL IsReadOnly() const { return m_bReadOnly; }
    // The last 32-bit option before the undo lists.
    BOOL GetOptionBeforeUndo() const { return m_bOptionBeforeUndo; }

    void CreateCoveredCellPool();
    void RebuildCoveredCellPool();
    CObject* GetCoveredCellPool() const { return m_pCoveredCellPool.get(); }

    // Slots of the floating and merged-cell stores (their objects belong to those features), and
    // of the tabbed combo cells' lookup caches (shared by the grids sharing this object).
    enum {
        nFloatDelayed,
        nFloatSpans,
        nMergeDelayed,
        nMergeSpans1,
        nMergeSpans2,
        nFloatPrintDelayed,
        nFloatPrintSpans,
        nTabbedComboCache,
        nFeatureObjects
    };
    CObject* GetFeatureObject(int i) const { return m_apFeatureObjects[i].get(); }
    void SetFeatureObject(int i, CObject* p) { m_apFeatureObjects[i].reset(p); }

    // The current cell a grid makes current again when it initialises over this object.
    void RememberCell(ROWCOL nRow, ROWCOL nCol)
    {
        m_bHasRememberedCell = TRUE;
        m_nRememberedRow = nRow;
        m_nRememberedCol = nCol;
    }
    void ForgetRememberedCell() { m_bHasRememberedCell = FALSE; }
    // Whether a cell is remembered; nRow and nCol receive it.
    BOOL GetRememberedCell(ROWCOL& nRow, ROWCOL& nCol) const
    {
        if (!m_bHasRememberedCell) return FALSE;
        nRow = m_nRememberedRow;
        nCol = m_nRememberedCol;
        return TRUE;
    }

    // Where a frozen block of rows (columns) stands, how many lines it has and where it stood
    // before freezing. Not archived: after a reload unfreezing only clears the count.
    struct FrozenBlock {
        DWORD nStart = 0, nCount = 0, nFrom = 0;
    };
    const FrozenBlock& GetFrozenBlock(BOOL bRows) const { return bRows ? m_frozenRowBlock : m_frozenColBlock; }
    void SetFrozenBlock(BOOL bRows, const FrozenBlock& block) { (bRows ? m_frozenRowBlock : m_frozenColBlock) = block; }

    // ---- options (see the mapping above for the archived ones) ----
    // Headers.
    BOOL IsRefreshRowHeaders() const { return BOOL(m_bRefreshRowHeaders); }
    void SetRefreshRowHeaders(BOOL b) { m_bRefreshRowHeaders = DWORD(b); }
    BOOL IsRefreshColHeaders() const { return BOOL(m_bRefreshColHeaders); }
    void SetRefreshColHeaders(BOOL b) { m_bRefreshColHeaders = DWORD(b); }
    BOOL IsNumberedHeaders() const { return BOOL(m_bNumberedHeaders); }
    void SetNumberedHeaders(BOOL b) { m_bNumberedHeaders = DWORD(b); }
    DWORD GetHeaderRows() const { return m_nHeaderRows; }
    void SetHeaderRows(DWORD n) { m_nHeaderRows = n; }
    DWORD GetHeaderCols() const { return m_nHeaderCols; }
    void SetHeaderCols(DWORD n) { m_nHeaderCols = n; }
    BOOL IsAlternateHeader() const { return BOOL(m_bAlternateHeader); }
    void SetAlternateHeader(BOOL b) { m_bAlternateHeader = DWORD(b); }
    BOOL IsMarkSelectionHeaders() const { return BOOL(m_bMarkSelectionHeaders); }
    void SetMarkSelectionHeaders(BOOL b) { m_bMarkSelectionHeaders = DWORD(b); }
    // Frozen lines.
    DWORD GetFrozenRows() const { return m_nFrozenRows; }
    void SetFrozenRows(DWORD n) { m_nFrozenRows = n; }
    DWORD GetFrozenCols() const { return m_nFrozenCols; }
    void SetFrozenCols(DWORD n) { m_nFrozenCols = n; }
    // Sizes and resizing.
    LONG GetDefaultHeight() const { return m_nDefaultHeight; }
    void SetDefaultHeight(LONG n) { m_nDefaultHeight = n; }
    LONG GetDefaultWidth() const { return m_nDefaultWidth; }
    void SetDefaultWidth(LONG n) { m_nDefaultWidth = n; }
    DWORD GetMinRowHeight() const { return m_nMinRowHeight; }
    void SetMinRowHeight(DWORD n) { m_nMinRowHeight = n; }
    DWORD GetMinColWidth() const { return m_nMinColWidth; }
    void SetMinColWidth(DWORD n) { m_nMinColWidth = n; }
    WORD GetAllowTrackColWidth() const { return m_wAllowTrackColWidth; }
    void SetAllowTrackColWidth(WORD n) { m_wAllowTrackColWidth = n; }
    BOOL IsSmartResize() const { return BOOL(m_bSmartResize); }
    void SetSmartResize(BOOL b) { m_bSmartResize = DWORD(b); }
    WORD GetSizingOptions() const { return m_wSizingOptions; }
    void SetSizingOptions(WORD n) { m_wSizingOptions = n; }
    // The current cell and its control.
    WORD GetActivateFlags() const { return m_wActivateFlags; }
    void SetActivateFlags(WORD n) { m_wActivateFlags = n; }
    WORD GetActivateCell() const { return m_wActivateCell; }
    void SetActivateCell(WORD n) { m_wActivateCell = n; }
    WORD GetEnterKeyDirection() const { return m_wOption2; }
    void SetEnterKeyDirection(WORD n) { m_wOption2 = n; }
    DWORD GetOption1() const { return m_nOption1; }
    void SetOption1(DWORD n) { m_nOption1 = n; }
    DWORD GetDropDownHeight() const { return m_nDropDownHeight; }
    void SetDropDownHeight(DWORD n) { m_nDropDownHeight = n; }
    BOOL IsReadOnlyLocked() const { return BOOL(m_bLockReadOnly); }
    void SetReadOnlyLocked(BOOL b) { m_bLockReadOnly = DWORD(b); }
    BOOL IsEnforceReadOnly() const { return BOOL(m_bEnforceReadOnly); }
    void SetEnforceReadOnly(BOOL b) { m_bEnforceReadOnly = DWORD(b); }
    // Sorting.
    BOOL IsSortRowsOnDblClk() const { return BOOL(m_bSortRowsOnDblClk); }
    void SetSortRowsOnDblClk(BOOL b) { m_bSortRowsOnDblClk = DWORD(b); }
    BOOL IsSortColsOnDblClk() const { return BOOL(m_bSortColsOnDblClk); }
    void SetSortColsOnDblClk(BOOL b) { m_bSortColsOnDblClk = DWORD(b); }
    LONG GetLastSortedRow() const { return m_nLastSortedRow; }
    void SetLastSortedRow(LONG n) { m_nLastSortedRow = n; }
    LONG GetLastSortedCol() const { return m_nLastSortedCol; }
    void SetLastSortedCol(LONG n) { m_nLastSortedCol = n; }
    BOOL IsLastSortAscending() const { return BOOL(m_bLastSortAscending); }
    void SetLastSortAscending(BOOL b) { m_bLastSortAscending = BOOL(b); }
    // Undo.
    DWORD GetMaxUndo() const { return m_nMaxUndo; }
    void SetMaxUndo(DWORD n) { m_nMaxUndo = n; }
    // The depth of the open undo transactions (0: none); entering and leaving one answer the new depth.
    DWORD GetTransactionDepth() const { return m_nUndoCount; }
    DWORD EnterTransactionLevel() { return ++m_nUndoCount; }
    DWORD LeaveTransactionLevel() { return --m_nUndoCount; }
    void SetTransactionDepth(DWORD n) { m_nUndoCount = n; }
    // Removing rows and columns.
    WORD GetRemoveRowsFlags() const { return m_wRemoveRowsFlags; }
    void SetRemoveRowsFlags(WORD n) { m_wRemoveRowsFlags = n; }
    WORD GetRemoveColsFlags() const { return m_wRemoveColsFlags; }
    void SetRemoveColsFlags(WORD n) { m_wRemoveColsFlags = n; }
    // Clipboard, selection and fill.
    BOOL IsDirectCopyPaste() const { return BOOL(m_bDirectCopyPaste); }
    void SetDirectCopyPaste(BOOL b) { m_bDirectCopyPaste = DWORD(b); }
    BOOL IsDirectCutPaste() const { return BOOL(m_bDirectCutPaste); }
    void SetDirectCutPaste(BOOL b) { m_bDirectCutPaste = DWORD(b); }
    BOOL IsCutPending() const { return BOOL(m_bCutPending); }
    void SetCutPending(BOOL b) { m_bCutPending = DWORD(b); }
    unsigned long long GetDirectCopySerial() const { return m_nDirectCopySerial; }
    void SetDirectCopySerial(unsigned long long n) { m_nDirectCopySerial = n; }
    BOOL IsKeepClickSelection() const { return BOOL(m_bKeepClickSelection); }
    void SetKeepClickSelection(BOOL b) { m_bKeepClickSelection = DWORD(b); }
    DWORD GetFillFlags() const { return m_nFillFlags; }
    void SetFillFlags(DWORD n) { m_nFillFlags = n; }
    // Covered, floating and merged cells.
    WORD GetFloatCellsMode() const { return m_wFloatCellsMode; }
    void SetFloatCellsMode(WORD n) { m_wFloatCellsMode = n; }
    WORD GetMergeCellsMode() const { return m_wMergeCellsMode; }
    void SetMergeCellsMode(WORD n) { m_wMergeCellsMode = n; }
    // Drawing and scrolling.
    BOOL IsOldDrawing() const { return BOOL(m_bOldDrawing); }
    void SetOldDrawing(BOOL b) { m_bOldDrawing = DWORD(b); }
    WORD GetDrawOrder() const { return m_wDrawOrder; }
    WORD GetOptionL() const { return m_wOptionL; }
    void SetOptionL(WORD n) { m_wOptionL = n; }
    DWORD GetGridLineStyle() const { return m_nGridLineStyle; }
    DWORD GetGridLineDrawing() const { return m_nGridLineDrawing; }
    void SetGridLineDrawing(DWORD n) { m_nGridLineDrawing = n; }
    BOOL IsExcelLikeFrame() const { return BOOL(m_bExcelLikeFrame); }
    void SetExcelLikeFrame(BOOL b) { m_bExcelLikeFrame = DWORD(b); }
    BOOL IsPrinterLook() const { return BOOL(m_bPrinterLook); }
    void SetPrinterLook(BOOL b) { m_bPrinterLook = DWORD(b); }
    BOOL IsInvertSelection() const { return BOOL(m_bInvertSelection); }
    void SetInvertSelection(BOOL b) { m_bInvertSelection = DWORD(b); }
    BOOL IsCurrentCellFrame() const { return BOOL(m_bCurrentCellFrame); }
    void SetCurrentCellFrame(BOOL b) { m_bCurrentCellFrame = DWORD(b); }
    BOOL IsTransparentBackground() const { return BOOL(m_bTransparentBackground); }
    void SetTransparentBackground(BOOL b) { m_bTransparentBackground = DWORD(b); }
    BOOL IsRedrawLocked() const { return BOOL(m_bLockRedraw); }
    void SetRedrawLocked(BOOL b) { m_bLockRedraw = DWORD(b); }
    BOOL IsZoomLocked() const { return BOOL(m_bLockZoom); }
    void SetZoomLocked(BOOL b) { m_bLockZoom = DWORD(b); }
    BOOL IsThumbTrack() const { return BOOL(m_bThumbTrack); }
    void SetThumbTrack(BOOL b) { m_bThumbTrack = DWORD(b); }
    BOOL IsImmediateScrollUpdate() const { return BOOL(m_bImmediateScrollUpdate); }
    // The sheet.
    const CString& GetGridName() const { return m_sText; }
    void SetGridName(const CString& s) { m_sText = s; }
    DWORD GetOptionMask() const { return m_dwOptionMask; }
    BOOL IsSetupOption() const { return BOOL(m_bSetupOption); }
    BOOL IsOptionH() const { return BOOL(m_bOptionH); }
    void SetOptionH(BOOL b) { m_bOptionH = DWORD(b); }
    BOOL IsInitialized() const { return BOOL(m_bIsInit); }
    void SetInitialized(BOOL b) { m_bIsInit = DWORD(b); }

    // ---- collections ----
    // The selected ranges, in the order they were selected (the selection feature edits them).
    const CGXRangeList& GetSelection() const { return m_SelRects; }
    BOOL HasSelection() const { return !m_SelRects.IsEmpty(); }
    BOOL IsCellSelected(ROWCOL nRow, ROWCOL nCol) const { return m_SelRects.IsCellInList(nRow, nCol); }
    void ClearSelection() { m_SelRects.DeleteAll(); }
    void SetSelection(const CGXRangeList& ranges) { m_SelRects.Assign(ranges); }
    POSITION AddSelectedRange(const CGXCellRange& range) { return m_SelRects.AddRange(range); }
    void ChangeSelectedRange(POSITION pos, const CGXCellRange& range) { *m_SelRects.GetRange(pos) = range; }

    // The covered blocks (the covered-cells feature keeps its pool in step with them).
    const CGXRangeList& GetCoveredCells() const { return m_CoveredCellsList; }
    POSITION AddCoveredRange(const CGXCellRange& range) { return m_CoveredCellsList.AddRange(range); }
    void ChangeCoveredRange(POSITION pos, const CGXCellRange& range) { *m_CoveredCellsList.GetRange(pos) = range; }
    void RemoveCoveredRange(POSITION pos) { m_CoveredCellsList.DeleteAt(pos); }
    // The caller rebuilds the pool (RebuildCoveredCellPool).
    void SetCoveredCells(const CGXRangeList& ranges) { m_CoveredCellsList.Assign(ranges); }

    // The ranges a deferred cut took, until its paste or until it is dropped.
    const CGXRangeList& GetCutRanges() const { return m_CutRanges; }
    BOOL IsCellCut(ROWCOL nRow, ROWCOL nCol) const { return m_CutRanges.IsCellInList(nRow, nCol); }
    void ClearCutRanges() { m_CutRanges.DeleteAll(); }
    // A copy of the ranges as given, in their order.
    void SetCutRanges(const CGXRangeList& ranges);
    void AddCutRange(const CGXCellRange& range) { m_CutRanges.AddRange(range); }

    // The ranges follow lines inserted, removed or moved: the selection, covered and cut ranges,
    // and (for inserted and removed lines) the print ranges.
    void AdjustRangesForInsertedLines(BOOL bRows, ROWCOL nAt, ROWCOL nCount);
    void AdjustRangesForRemovedLines(BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nMax);
    void AdjustRangesForMovedLines(BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, ROWCOL nMax);

    // Row heights (columns widths) of their own, in stored units; key 0 is the header's.
    const CGXMapDWordToLong& GetStoredSizes(BOOL bRows) const { return bRows ? m_RowHeights : m_ColWidths; }
    BOOL LookupStoredSize(BOOL bRows, ROWCOL n, LONG& nStored) const
    {
        return GetStoredSizes(bRows).Lookup(DWORD(n), nStored);
    }
    void SetStoredSize(BOOL bRows, ROWCOL n, LONG nStored) { SizesOf(bRows)[DWORD(n)] = nStored; }
    void RemoveStoredSize(BOOL bRows, ROWCOL n) { SizesOf(bRows).RemoveKey(DWORD(n)); }
    void SetStoredSizes(BOOL bRows, const CGXMapDWordToLong& sizes) { SizesOf(bRows).Assign(sizes); }
    void MoveStoredSizes(BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
    {
        SizesOf(bRows).MoveKeys(nFirst, nLast, nDest);
    }

    // Hidden rows (columns), one bit each (see GXGetHiddenBit).
    const CByteArray& GetHiddenBits(BOOL bRows) const { return bRows ? m_abHiddenRows : m_abHiddenCols; }
    BOOL IsLineHidden(BOOL bRows, ROWCOL n) const { return GXGetHiddenBit(GetHiddenBits(bRows), n); }
    // Whether it changed.
    BOOL SetLineHidden(BOOL bRows, ROWCOL n, BOOL bHidden) { return GXSetHiddenBit(HiddenBitsOf(bRows), n, bHidden); }
    void SetHiddenBits(BOOL bRows, const CByteArray& bits) { HiddenBitsOf(bRows).Copy(bits); }
    // The hidden lines follow lines removed, inserted or moved.
    void RemoveHiddenLines(BOOL bRows, ROWCOL nFirst, ROWCOL nLast);
    void InsertHiddenLines(BOOL bRows, ROWCOL nAt, ROWCOL nCount);
    void MoveHiddenLines(BOOL bRows, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest);

private:
    CGXMapDWordToLong& SizesOf(BOOL bRows) { return bRows ? m_RowHeights : m_ColWidths; }
    CByteArray& HiddenBitsOf(BOOL bRows) { return bRows ? m_abHiddenRows : m_abHiddenCols; }

    // ---- collections ----
    DWORD m_anBlock1[4] = {0, 0, 0, 0};
    CGXRangeList m_SelRects;
    CGXRangeList m_CoveredCellsList;
    CByteArray m_abHiddenRows;
    CByteArray m_abHiddenCols;
    CGXMapDWordToLong m_RowHeights{1021};
    CGXMapDWordToLong m_ColWidths{257};
    CGXRangeList m_CutRanges;
    CGXRangeList m_PrintRanges;
    CPtrArray m_apOwned1;
    CPtrArray m_apOwned2;
    CMapPtrToPtr m_OwnedMap;

    // ---- options (see the mapping above for the archived ones) ----
    DWORD m_bRefreshRowHeaders = 1;
    DWORD m_bRefreshColHeaders = 1;
    DWORD m_nDropDownHeight = 100;
    void* m_pOptionPtr = nullptr;
    DWORD m_nOption1 = 0;
    WORD m_wRemoveRowsFlags = 3;
    WORD m_wRemoveColsFlags = 3;
    DWORD m_bSortRowsOnDblClk = 0;
    DWORD m_bSortColsOnDblClk = 0;
    WORD m_wActivateFlags = 1;
    WORD m_wAllowSelection = 255;
    DWORD m_bDragCols = 1;
    DWORD m_bDragRows = 1;
    WORD m_wAllowTrackRowHeight = 178;
    WORD m_wAllowTrackColWidth = 178;
    WORD m_wActivateCell = 0;
    DWORD m_bNumberedHeaders = 1;
    DWORD m_bLockReadOnly = 1;
    DWORD m_bImmediateScrollUpdate = 1;
    WORD m_wOption2 = 0;
    WORD m_wOption3 = 0;
    DWORD m_bLockZoom = 0;
    WORD m_wOptionL = 2;
    WORD m_wDrawOrder = 0;
    DWORD m_nHeaderRows = 0;
    DWORD m_nHeaderCols = 0;
    DWORD m_bOptionH = 1;
    CString m_sText;
    DWORD m_nFrozenRows = 0;
    DWORD m_nFrozenCols = 0;
    FrozenBlock m_frozenColBlock;
    FrozenBlock m_frozenRowBlock;
    DWORD m_bOptionQ = 0;
    DWORD m_bOptionR = 0;
    DWORD m_bOldDrawing = 0;
    DWORD m_bOptionP = 1;
    DWORD m_bUndoOption = 1;
    DWORD m_nMaxUndo = 512;
    DWORD m_nOptionW = 4;
    DWORD m_bReadOnly = 0;
    DWORD m_bOptionBeforeUndo = 1;
    DWORD m_nUndoCount = 0;
    DWORD m_bUndoEnabled = 1;
    LONG m_nDefaultHeight = 1200;
    LONG m_nDefaultWidth = 10000;
    DWORD m_dwOptionMask = 0;
    DWORD m_nGridLineStyle = 0;
    DWORD m_nGridLineDrawing = 0;
    DWORD m_bOptionY1 = 0;
    DWORD m_bOptionY3 = 0;
    DWORD m_bExcelLikeFrame = 0;
    DWORD m_bDirectCopyPaste = 0;
    DWORD m_bDirectCutPaste = 0;
    DWORD m_bSetupOption = 0;
    LONG m_nLastSortedRow = -1;
    LONG m_nLastSortedCol = -1;
    // The direction of the last sort's first key; not stored.
    BOOL m_bLastSortAscending = TRUE;
    DWORD m_nMinRowHeight = 0;
    DWORD m_nMinColWidth = 0;
    DWORD m_nFreezeOption = 0;
    DWORD m_nOptionM = 0;
    DWORD m_bDirectDragDrop = 0;
    DWORD m_bKeepClickSelection = 0;
    WORD m_wOptionAA = 0;
    WORD m_wFloatCellsMode = 0;
    WORD m_wMergeCellsMode = 0;
    DWORD m_nOption4 = 0;
    // Not archived: set once a grid initialised itself over this object, and the current cell
    // a grid makes current again when it initialises.
    DWORD m_bIsInit = 0;
    BOOL m_bHasRememberedCell = FALSE;
    ROWCOL m_nRememberedRow = 0;
    ROWCOL m_nRememberedCol = 0;
    // Options the grid reads by role that no archived member holds.
    DWORD m_bLockRedraw = 0;  // drawing lock: redraws and range redraws do nothing
    DWORD m_bCutPending = 0;  // a deferred cut waits for its paste (cut ranges in m_CutRanges)
    // The number this object wrote into the clipboard's direct-copy token, taken once from a
    // process-wide count (0 until the first direct copy); not copied by Assign.
    unsigned long long m_nDirectCopySerial = 0;
    DWORD m_bPrinterLook = 0;           // draw with the printer's metrics at 100 percent
    DWORD m_bEnforceReadOnly = 1;       // read-only styles and grids refuse typed text
    DWORD m_nFillFlags = 0;             // fill handle: GX_FILL_VALUES, GX_FILL_STYLES
    DWORD m_bAlternateHeader = 0;       // headers: the marked one raised and bold, the others flat
    DWORD m_bMarkSelectionHeaders = 0;  // headers of selected rows and columns draw marked
    // Drawing and scrolling options (not archived).
    DWORD m_bInvertSelection = 1;        // selected cells draw inverted
    DWORD m_bCurrentCellFrame = 0;       // the current cell gets an inverted frame
    DWORD m_bTransparentBackground = 0;  // only cells unlike the Standard style paint a background
    DWORD m_bThumbTrack = 1;             // the grid follows the thumb while it is dragged
    DWORD m_bSmartResize = 1;            // a resize repaints only the uncovered strips
    WORD m_wSizingOptions = 0;           // sizing and text drawing: 0x2 sizes cells by their stored value

    CGXProperties* m_pProperties = nullptr;
    DWORD m_bOwnProperties = 0;
    CGXStylesMap* m_pStylesMap = nullptr;
    DWORD m_bOwnStylesMap = 0;
    CGXData* m_pData = nullptr;
    DWORD m_bOwnData = 0;
    CGXPrintDevice* m_pPD = nullptr;
    DWORD m_bOwnPD = 0;
    CObList m_UndoList;
    CObList m_RedoList;
    CObList& History(GXHistory h) { return h == GXHistory::Undo ? m_UndoList : m_RedoList; }
    const CObList& History(GXHistory h) const { return h == GXHistory::Undo ? m_UndoList : m_RedoList; }
    std::unique_ptr<CObject> m_pCoveredCellPool;
    std::unique_ptr<CObject> m_apFeatureObjects[nFeatureObjects];

    // The archive and the copy walk every member (gxparamfields.h).
    friend class CGXGridDocSerializeImp;
    template <class F> friend void GXForEachParamHeadScalar(F&& f);
    template <class F> friend void GXForEachParamMiddleScalar(F&& f);
    template <class F, class FObject> friend void GXForEachParamTailScalar(WORD nVersion, F&& f, FObject&& fObject);
};

// Three texts of a record set (their roles are the record grids').
class CGXRecSetInfo : public CObject, public GXArchiveAdoptable {
    DECLARE_SERIAL(CGXRecSetInfo)
public:
    void Serialize(CArchive& ar) override;
    CString m_sText1, m_sText2, m_sText3;
};

// Growable array of 28-byte sort-key records.
struct GXSortInfo {
    DWORD nRC;
    DWORD sortType;
    DWORD sortOrder;
    DWORD bCase;
    DWORD nUnused;
    DWORD nFlag1;
    DWORD nFlag2;
};
static_assert(sizeof(GXSortInfo) == 28);

class CGXSortInfoArray : public CObject {
public:
    CGXSortInfoArray() = default;
    CGXSortInfoArray(const CGXSortInfoArray&) = delete;
    CGXSortInfoArray& operator=(const CGXSortInfoArray&) = delete;
    // A given step (>= 0) is kept; step 0 grows by count / 8 within 4..1024.
    void SetSize(int nCount, int nGrowBy = -1);
    int GetSize() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    GXSortInfo& operator[](int i) { return m_pData[i]; }
    const GXSortInfo& operator[](int i) const { return m_pData[i]; }

private:
    std::unique_ptr<GXSortInfo[]> m_pData;
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nGrowBy = 0;
};

// Hidden rows and columns: bit n mod 8 of byte n div 8 (least significant first) is row or
// column n; bits beyond the array are clear. This is also their stored form.
BOOL GXGetHiddenBit(const CByteArray& bits, ROWCOL n);
// Sets or clears bit n, growing the array (zero bytes) only for a set bit; whether it changed.
BOOL GXSetHiddenBit(CByteArray& bits, ROWCOL n, BOOL bHidden);
// The number of set bits from nFirst to nLast.
ROWCOL GXCountHiddenBits(const CByteArray& bits, ROWCOL nFirst, ROWCOL nLast);
// Hidden bits follow lines removed, inserted or moved.
void GXRemoveHiddenBits(CByteArray& bits, ROWCOL nFirst, ROWCOL nLast);
void GXInsertHiddenBits(CByteArray& bits, ROWCOL nAt, ROWCOL nCount);
void GXMoveHiddenBits(CByteArray& bits, ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest);
