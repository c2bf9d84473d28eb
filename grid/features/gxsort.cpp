/*
 * Sorts a block of rows or columns by one or more keys, then reorders the stored cell styles to
 * match, with undo. Sort reads each key's text through the cell's control and settles, per key,
 * whether it compares as number, date or text. It then builds a flat table of records times keys,
 * sorts record indices with std::sort and passes the order to the grid's MoveDataRows or
 * MoveDataCols. MoveData has the data object reorder its style arrays, queues float and merge
 * recalculation, updates the view and records an undo command that holds the inverse order. Header
 * clicks sort the whole table by the clicked line and flip the direction when the same line is
 * sorted again.
 */
#include "grid/features/gxsort.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "grid/core/gxctrl.h"
#include "grid/core/gxdata.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxstate.h"
#include "platform/base/exceptions.h"
#include "platform/base/textcase.h"
#include "platform/sys/locale.h"
#include "platform/sys/ole.h"
#include "platform/ui/afxres.h"
#include "platform/ui/winapp.h"
#include "platform/win/win.h"

namespace {

// Key types held in GXSortInfo::sortType and in the table. kDecideKey is settled per key into one
// of the other three before sorting.
enum : DWORD { kNumberKey = 0, kTextKey = 1, kDateKey = 2, kDecideKey = 3 };
// Largest block a sort takes: positions must fit a signed 32-bit count.
constexpr ROWCOL kMaxSortedLines = 2147483646;
// Flags a header click sorts with: redraw and update at once.
constexpr UINT kHeaderSortFlags = GX_UPDATENOW;

CString LoadText(UINT nID)
{
    // Library strings are registered before nID is loaded.
    GXRegisterLibraryStrings();
    CString s;
    s.LoadString(nID);
    return s;
}

// What a key that decides from its values accepts as a number: the characters a number is
// written with, and a minus only in front. The conversion still decides.
bool LooksNumeric(const CString& text)
{
    // First pass: any character other than digits, comma, dot, minus, e or space fails. For
    // example, "1,5" and "-2e3" pass and "12a" fails.
    const char* p = text.GetString();
    for (const char* q = p; *q; ++q)
        if (!std::strchr("0123456789,.-e ", *q)) return false;
    while (*p == ' ') ++p;
    // After leading spaces, a minus may only come first. "-5" passes; "5-3", "--5" and "-2e-3"
    // fail.
    return !std::strchr(p + (*p == '-' ? 1 : 0), '-');
}

bool ParseDate(const CString& text, double& value)
{
    COleDateTime date;
    // Parsed with the user's default language. The OLE date value becomes the key, so dates
    // compare in time order.
    if (!date.ParseDateTime(text, 0, LANG_USER_DEFAULT)) return false;
    value = date.m_dt;
    return true;
}

// Tells the status bar: the long operation's status window, else the main frame.
void ShowStatus(const CString& text)
{
    // The long operation's status window is used while it is still a window. Otherwise the main
    // frame gets the message.
    HWND hStatus = GXGetLongOperationState().m_hStatusWnd;
    if (!hStatus || !::IsWindow(hStatus)) {
        CWnd* pMain = AfxGetMainWnd();
        hStatus = pMain ? pMain->GetSafeHwnd() : nullptr;
    }
    // SendMessage returns only after the message is handled, so the text pointer stays valid for
    // the whole call.
    if (hStatus) ::SendMessage(hStatus, WM_SETMESSAGESTRING, 0, LPARAM(text.GetString()));
}

// Converts key k of every record to numbers (dates for a date key). An empty text counts as 0.
// A key that decided from its values and meets a text that is no number becomes a text key;
// in a key typed as number or date such a text counts as 0.
void ConvertKey(CGXSortKeyTable& table, size_t nRecords, int k, bool bDecided)
{
    // Record-major layout: key k of record i sits at i*K+k in texts and numbers.
    const size_t K = size_t(table.nKeys);
    std::vector<double> values(nRecords, 0.0);
    for (size_t i = 0; i < nRecords; ++i) {
        const CString& text = table.texts[i * K + size_t(k)];
        // Empty texts keep the 0.0 preset.
        if (text.IsEmpty()) continue;
        double v = 0;
        // Date keys go through ParseDate. Other keys use VarR8FromStr with the user locale.
        const bool bOk = table.types[size_t(k)] == kDateKey ? ParseDate(text, v)
                                                            : SUCCEEDED(VarR8FromStr(text, LOCALE_USER_DEFAULT, 0, &v));
        // A decided key turns into a text key at its first value that fails to convert. Nothing
        // has been written yet, so its texts remain for collation.
        if (!bOk && bDecided) {
            table.types[size_t(k)] = kTextKey;
            return;
        }
        // In a key typed as number or date, a value that fails to convert counts as 0.
        values[i] = bOk ? v : 0.0;
    }
    // numbers is allocated on the first converted key, with room for every key.
    if (table.numbers.empty()) table.numbers.resize(nRecords * K);
    for (size_t i = 0; i < nRecords; ++i) {
        table.numbers[i * K + size_t(k)] = values[i];
        // Texts of converted keys are emptied, because the comparer reads numbers for them.
        table.texts[i * K + size_t(k)].Empty();
    }
}

// Turns a whole-table (or whole other-axis) range into the lines after the headers; false when
// nothing is left to sort.
bool SortedLines(CGXGridCore* pGrid, bool bRows, const CGXCellRange& range, ROWCOL& nFirst, ROWCOL& nLast)
{
    const ROWCOL nCount = bRows ? pGrid->RowCount() : pGrid->ColCount();
    // A table range, or a range on the other axis, sorts every line after the headers. Example:
    // HeaderRows() 0 and RowCount() 20 give rows 1–20.
    const bool bWhole = range.IsTable() || (bRows ? range.IsCols() : range.IsRows());
    nFirst = bWhole ? (bRows ? pGrid->HeaderRows() : pGrid->HeaderCols()) + 1 : (bRows ? range.top : range.left);
    // A partial range is clipped to the line count.
    nLast = bWhole ? nCount : std::min(bRows ? range.bottom : range.right, nCount);
    // Fails when nothing remains after clipping, or when the block holds more than kMaxSortedLines
    // lines.
    return nFirst <= nLast && nLast - nFirst < kMaxSortedLines;
}

}  // namespace

// ---- Sorting ----

void CGXGridSortImp::SortKeys(CGXGridCore*, const CGXSortInfoArray& keys, CGXSortKeyTable& table)
{
    const size_t K = size_t(table.nKeys);
    // Compares two record indices key by key. The first key that differs decides, in descending
    // order when its sortOrder is nonzero.
    auto compare = [&](DWORD a, DWORD b) {
        for (size_t k = 0; k < K; ++k) {
            int r = 0;
            if (table.types[k] != kTextKey) {
                const double x = table.numbers[a * K + k], y = table.numbers[b * K + k];
                r = x > y ? 1 : (x < y ? -1 : 0);  // numbers that do not order count as equal
            } else {
                // Text keys compare their case-insensitive collation keys first. Case-sensitive
                // keys then break ties with a plain text compare.
                r = table.collation[a * K + k].compare(table.collation[b * K + k]);
                if (r == 0 && keys[int(k)].bCase) r = table.texts[a * K + k].Compare(table.texts[b * K + k]);
            }
            if (r != 0) return keys[int(k)].sortOrder ? r > 0 : r < 0;
        }
        // Records equal on every key keep their original order, e.g. 3 stays before 7, so the sort
        // is stable.
        return a < b;
    };
    // After the sort, records[i] is the original offset of the line that goes to offset i.
    std::sort(table.records.begin(), table.records.end(), compare);
}

namespace {

// The text a cell's control gives its value for comparing.
void CellKeyText(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, CString& text)
{
    CGXStyle style;
    // The composed style names the control. The control's value text is used when it gives one,
    // otherwise the raw style value.
    pGrid->ComposeCellStyle(nRow, nCol, style);
    // Without an included control, control 0 is looked up.
    CGXControl* pControl = pGrid->GetRegisteredControl(style.GetIncludeControl() ? style.GetControl() : WORD(0));
    if (!pControl || !pControl->GetStyleValueText(nRow, nCol, style, text)) text = style.GetValue();
}

}  // namespace

void CGXGridSortImp::GetRowSortKeys(CGXGridCore* pGrid, ROWCOL nRow, const CGXSortInfoArray& keys, CString* pTexts)
{
    // pTexts must hold one string per key. Key k of row nRow comes from column keys[k].nRC.
    for (int k = 0; k < keys.GetSize(); ++k) CellKeyText(pGrid, nRow, keys[k].nRC, pTexts[k]);
}

void CGXGridSortImp::GetColSortKeys(CGXGridCore* pGrid, ROWCOL nCol, const CGXSortInfoArray& keys, CString* pTexts)
{
    // Key k of column nCol comes from row keys[k].nRC.
    for (int k = 0; k < keys.GetSize(); ++k) CellKeyText(pGrid, keys[k].nRC, nCol, pTexts[k]);
}

BOOL CGXGridSortImp::SortRows(CGXGridCore* pGrid, const CGXCellRange& range, const CGXSortInfoArray& keys, UINT flags)
{
    return Sort(pGrid, true, range, keys, flags);
}

BOOL CGXGridSortImp::SortCols(CGXGridCore* pGrid, const CGXCellRange& range, const CGXSortInfoArray& keys, UINT flags)
{
    return Sort(pGrid, false, range, keys, flags);
}

BOOL CGXGridSortImp::Sort(CGXGridCore* pGrid, bool bRows, const CGXCellRange& range, const CGXSortInfoArray& keys,
                          UINT flags)
{
    CGXGridParam* pParam = pGrid->GetParam();
    ROWCOL nFirst = 0, nLast = 0;
    // Nothing is done with fewer than two lines on the axis, no keys or an empty block.
    if (!pParam || (bRows ? pGrid->RowCount() : pGrid->ColCount()) < 2 || keys.GetSize() <= 0 ||
        !SortedLines(pGrid, bRows, range, nFirst, nLast))
        return FALSE;
    const size_t nRecords = size_t(nLast - nFirst) + 1;
    const CGXCellRange lines = bRows ? CGXCellRange().SetRows(nFirst, nLast) : CGXCellRange().SetCols(nFirst, nLast);

    // The current cell moves away and its pending edit is stored, so the keys read stored values.
    pGrid->MoveCurrentCell(bRows ? GX_FIRSTROW : GX_LEFT);
    pGrid->StoreCurrentCellEdit();

    CGXLongOperation theOp;
    theOp.SetStatusText(LoadText(bRows ? GX_IDS_SORT_ROWS : GX_IDS_SORT_COLS), TRUE);
    // The sort cannot be rolled back, but it can be canceled while the keys are read.
    CGXLongOperation::SetRollbackPossible(FALSE);
    CGXLongOperation::SetCanCancel(TRUE);

    CGXSortKeyTable table;
    table.nKeys = keys.GetSize();
    const size_t K = size_t(table.nKeys);
    std::vector<bool> allNumbers(K, true), allDates(K, true);
    try {
        table.types.resize(K);
        for (size_t k = 0; k < K; ++k)
            table.types[k] = keys[int(k)].sortType <= kDecideKey ? keys[int(k)].sortType : kTextKey;
        table.texts.resize(nRecords * K);
        for (size_t i = 0; i < nRecords; ++i) {
            CString* pTexts = &table.texts[i * K];
            const ROWCOL n = nFirst + ROWCOL(i);
            bRows ? GetRowSortKeys(pGrid, n, keys, pTexts) : GetColSortKeys(pGrid, n, keys, pTexts);
            for (size_t k = 0; k < K; ++k) {
                // Only undecided keys are tested. Empty cells neither confirm nor rule out a type.
                if (table.types[k] != kDecideKey || pTexts[k].IsEmpty()) continue;
                double v;
                // Once a value fails, its flag stays false and that test is not repeated.
                if (allDates[k]) allDates[k] = ParseDate(pTexts[k], v);
                if (allNumbers[k]) allNumbers[k] = LooksNumeric(pTexts[k]);
            }
            BOOL bAbort = FALSE;
            // Messages are pumped after each line. A cancel returns FALSE before any data has
            // moved.
            if (theOp.ProcessMessagesQueryAbort(bAbort) && bAbort) {
                theOp.m_bShowDone = FALSE;
                ShowStatus(LoadText(GX_IDS_CANCELED));
                return FALSE;
            }
        }
        for (size_t k = 0; k < K; ++k) {
            const bool bDecided = table.types[k] == kDecideKey;
            // A decided key becomes a date when every non-empty value parsed as a date, else a
            // number when all looked numeric, else text. A key with only empty values becomes a
            // date key.
            if (bDecided) table.types[k] = allDates[k] ? kDateKey : (allNumbers[k] ? kNumberKey : kTextKey);
            // ConvertKey may still turn a decided key back into text.
            if (table.types[k] != kTextKey) ConvertKey(table, nRecords, int(k), bDecided);
        }
        // Only text keys get collation keys. Other slots stay default.
        table.collation.resize(nRecords * K);
        for (size_t k = 0; k < K; ++k)
            if (table.types[k] == kTextKey)
                for (size_t i = 0; i < nRecords; ++i)
                    table.collation[i * K + k] = PvCollationKeyNoCase(table.texts[i * K + k].GetString());
        table.records.resize(nRecords);
        // Records start as the identity 0..n-1.
        for (size_t i = 0; i < nRecords; ++i) table.records[i] = DWORD(i);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(GX_IDS_NOT_ENOUGH_MEMORY, MB_OK);
        return FALSE;
    } catch (const CMemoryException&) {
        AfxMessageBox(GX_IDS_NOT_ENOUGH_MEMORY, MB_OK);
        return FALSE;
    }

    SortKeys(pGrid, keys, table);

    CDWordArray order;
    order.SetSize(INT_PTR(nRecords));
    for (size_t i = 0; i < nRecords; ++i) order[INT_PTR(i)] = table.records[i];
    // The first key's line and direction are remembered, with -1 on the other axis, for the next
    // header click. Ascending means sortOrder 0.
    pParam->SetLastSortedRow(bRows ? -1 : LONG(keys[0].nRC));
    pParam->SetLastSortedCol(bRows ? LONG(keys[0].nRC) : -1);
    pParam->SetLastSortAscending(!keys[0].sortOrder);
    // order maps each new offset i within lines to the old offset order[i].
    return bRows ? pGrid->MoveDataRows(lines, order, flags, gxDo) : pGrid->MoveDataCols(lines, order, flags, gxDo);
}

// ---- Moving the data ----

BOOL CGXGridSortImp::MoveDataRows(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order, UINT flags,
                                  int ctCmd)
{
    return MoveData(pGrid, true, range, order, flags, ctCmd);
}

BOOL CGXGridSortImp::MoveDataCols(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order, UINT flags,
                                  int ctCmd)
{
    return MoveData(pGrid, false, range, order, flags, ctCmd);
}

BOOL CGXGridSortImp::MoveData(CGXGridCore* pGrid, bool bRows, const CGXCellRange& range, const CDWordArray& order,
                              UINT flags, int ctCmd)
{
    // The store reorders first. If it refuses, nothing else is touched.
    if (!(bRows ? pGrid->StoreMoveDataRows(range, order) : pGrid->StoreMoveDataCols(range, order))) return FALSE;
    // The selection is cleared without a redraw.
    pGrid->ClearRangeSelection(GX_NOREDRAW);
    const CGXCellRange table = CGXCellRange().SetTable();
    // Float and merge cells across the whole table are queued for recalculation.
    if (pGrid->GetFloatCellsMode()) pGrid->QueueFloatCellsRange(table, -1);
    if (pGrid->GetMergeCellsMode()) pGrid->QueueMergeCellsRange(table, -1);
    pGrid->RequestRecalc(1);
    bRows ? pGrid->UpdateMoveDataRows(range, flags, TRUE) : pGrid->UpdateMoveDataCols(range, flags, TRUE);

    CGXGridParam* pParam = pGrid->GetParam();
    // An undo command is recorded only with an undo object, undo enabled and outside a rollback.
    if (pGrid->GetUndoImp() && ctCmd != gxRollback && pParam && pParam->IsEnableUndo()) {
        auto pInverse = std::make_unique<CDWordArray>();
        pInverse->SetSize(order.GetSize());
        // The inverse maps each old offset to its new one. Order {2,0,1} gives inverse {1,2,0},
        // and moving with it restores the lines.
        for (INT_PTR i = 0; i < order.GetSize(); ++i) (*pInverse)[INT_PTR(order[i])] = DWORD(i);
        // The command takes ownership of the inverse array.
        CGXCommand* pCmd = bRows ? pGrid->GetUndoImp()->CreateMoveDataRowsCmd(range, pInverse.release())
                                 : pGrid->GetUndoImp()->CreateMoveDataColsCmd(range, pInverse.release());
        pGrid->AddCommand(pCmd, ctCmd);
    }
    return TRUE;
}

BOOL CGXGridSortImp::StoreMoveDataRows(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order)
{
    CGXData* pData = pGrid->GetData();
    // Without a data object the move fails.
    return pData && pData->MoveRowsForSort(range, order);
}

BOOL CGXGridSortImp::StoreMoveDataCols(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order)
{
    CGXData* pData = pGrid->GetData();
    return pData && pData->MoveColsForSort(range, order);
}

namespace {

// The current cell shows what moved into it; the other views of the document follow.
void MovedData(CGXGridCore* pGrid, int nHint, const CGXCellRange& range, UINT flags, BOOL bHint)
{
    // The current cell reloads its value from the store, so it shows what moved into it.
    pGrid->StoreCurrentCellEdit(FALSE, 0, TRUE);
    const CGXGridParam* pParam = pGrid->GetParam();
    // The redraw is skipped while redraw is locked.
    if (!(pParam && pParam->IsRedrawLocked())) pGrid->Redraw(flags);
    // Other views get a hint only when bHint is set and hints are enabled.
    if (bHint && pGrid->GetUpdateHintImp() && pGrid->IsUpdateHintsEnabled())
        pGrid->GetUpdateHintImp()->SendHint(pGrid, nHint, &range, nullptr, 0, 0, flags);
}

}  // namespace

void CGXGridSortImp::OnMovedDataRows(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags, BOOL bHint)
{
    MovedData(pGrid, gxHintMoveDataRows, range, flags, bHint);
}

void CGXGridSortImp::OnMovedDataCols(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags, BOOL bHint)
{
    MovedData(pGrid, gxHintMoveDataCols, range, flags, bHint);
}

// ---- Header clicks ----

BOOL CGXGridSortImp::SortOnHeaderClick(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol)
{
    const CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam) return FALSE;
    // A click on row 0 past column 0 sorts rows by that column. A click on column 0 past row 0
    // sorts columns by that row. Cell (0,0) does neither.
    const bool bRows = nRow == 0 && nCol > 0;
    const bool bCols = nCol == 0 && nRow > 0;
    if (!(bRows && pParam->IsSortRowsOnDblClk()) && !(bCols && pParam->IsSortColsOnDblClk())) return FALSE;
    const ROWCOL nKey = bRows ? nCol : nRow;
    const LONG nLastSorted = bRows ? pParam->GetLastSortedCol() : pParam->GetLastSortedRow();
    CGXSortInfoArray keys;
    keys.SetSize(1);
    keys[0] = GXSortInfo{};
    keys[0].nRC = nKey;
    keys[0].sortType = kDecideKey;
    // Clicking the same line again after an ascending sort sorts descending; any other click sorts
    // ascending. Example: after an ascending sort by column 3, a second click on column 3 gives
    // sortOrder 1.
    keys[0].sortOrder = nLastSorted == LONG(nKey) && pParam->IsLastSortAscending() ? 1 : 0;
    const CGXCellRange table = CGXCellRange().SetTable();
    if (bRows) {
        // The whole table is sorted, and the key type is settled from the values. TRUE is returned
        // whether or not the sort did anything.
        pGrid->SortRows(table, keys, kHeaderSortFlags);
        pGrid->MoveCurrentCell(GX_FIRSTROW);
    } else {
        pGrid->SortCols(table, keys, kHeaderSortFlags);
        pGrid->MoveCurrentCell(GX_LEFT);
    }
    return TRUE;
}

void CGXGridCore::InstallSortImp()
{
    // Installed once per grid. The data-side reordering is installed along with it.
    if (m_pSortImp) return;
    auto* p = new CGXGridSortImp;
    m_pSortImp = p;
    AddImpToDeleteList(p);
    GXInstallSortMoveDataImp();
}

// ---- The store's reordering ----

namespace {

// Entry i of the order names the offset of the line that goes to offset i: every offset once.
bool IsPermutation(const CDWordArray& order)
{
    // Example: {1,0,2} passes, {1,1,2} fails on the repeat, and {0,3,1} fails because 3 is out of
    // range.
    std::vector<bool> seen(size_t(order.GetSize()));
    for (INT_PTR i = 0; i < order.GetSize(); ++i) {
        const DWORD n = order[i];
        if (n >= seen.size() || seen[n]) return false;
        seen[n] = true;
    }
    return true;
}

// Permutes the pointers of one array from nFirst on; entries beyond its end count as empty, and
// the array grows only as far as a non-empty entry lands.
void Permute(CPtrArray& array, ROWCOL nFirst, const CDWordArray& order)
{
    const INT_PTR nSize = array.GetSize();
    const INT_PTR nCount = order.GetSize();
    // An array that ends before nFirst holds nothing to move.
    if (INT_PTR(nFirst) >= nSize) return;
    std::vector<void*> taken(size_t(nCount), nullptr);
    INT_PTR nUsed = 0;
    for (INT_PTR i = 0; i < nCount; ++i) {
        const INT_PTR from = INT_PTR(nFirst) + INT_PTR(order[i]);
        // Entries past the array's end read as null. nUsed ends up one past the last non-null
        // landing slot.
        if (from < nSize && (taken[size_t(i)] = array[from])) nUsed = i + 1;
    }
    // Example: size 4, nFirst 2 and order {2,0,1} take null, old[2] and old[3]. nUsed is 3, so the
    // array grows to 5, and slots 2..4 get null, old[2] and old[3].
    if (INT_PTR(nFirst) + nUsed > nSize) array.SetSize(INT_PTR(nFirst) + nUsed);
    // Writes stop at the array's end, so trailing nulls never extend it.
    const INT_PTR nEnd = std::min(nCount, array.GetSize() - INT_PTR(nFirst));
    for (INT_PTR i = 0; i < nEnd; ++i) array[INT_PTR(nFirst) + i] = taken[size_t(i)];
}

}  // namespace

BOOL CGXGridSortMoveDataImp::MoveDataRows(CGXData& data, const CGXCellRange& range, const CDWordArray& order)
{
    // Rejects orders that are not permutations, and blocks whose end would pass the largest
    // ROWCOL.
    if (!IsPermutation(order) || uint64_t(range.top) + uint64_t(order.GetSize()) > uint64_t(ROWCOL(-1))) return FALSE;
    // Cell style rows and row base styles are permuted with the same order, so each row keeps its
    // styles.
    Permute(data.m_pStyleMap, range.top, order);
    Permute(data.m_apRowBaseStyles, range.top, order);
    return TRUE;
}

BOOL CGXGridSortMoveDataImp::MoveDataCols(CGXData& data, const CGXCellRange& range, const CDWordArray& order)
{
    if (!IsPermutation(order) || uint64_t(range.left) + uint64_t(order.GetSize()) > uint64_t(ROWCOL(-1))) return FALSE;
    // Each stored row is permuted from range.left, and rows without an array are skipped. Column
    // base styles follow.
    for (INT_PTR r = 0; r < data.m_pStyleMap.GetSize(); ++r)
        if (CGXStylePtrArray* row = data.m_pStyleMap.GetRow(r)) Permute(*row, range.left, order);
    Permute(data.m_apColBaseStyles, range.left, order);
    return TRUE;
}

void GXInstallSortMoveDataImp()
{
    CGXLibraryData* d = GXGetAppData();
    // Installed once per application. The library state's delete list takes the object.
    if (d->m_pSortMoveDataImp) return;
    auto* p = new CGXGridSortMoveDataImp;
    d->m_pSortMoveDataImp = p;
    GXGetLibraryState().AddImpToDeleteList(p);
}
