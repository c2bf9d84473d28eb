/*
 * Copies grid cells to and from the clipboard formats, as separator-delimited text and as archived
 * style arrays. Text copy walks the row and column intervals of a range list, asks the grid for
 * each cell's text, escapes it and writes it to a file in buffered blocks. Text paste first
 * measures the buffer so the grid can grow once, then stores it field by field inside a
 * transaction that is rolled back on a failure or on a cancel the user confirms. Style copy writes
 * the block's row and column counts, then an array of styles; style paste reads and checks the
 * whole array before opening a transaction, trims it to the columns the grid has and applies it to
 * the target block. The long loops report progress and stop on cancel through Feedback.
 */
#include "grid/features/gxdataexch.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "grid/core/gxids.h"
#include "grid/core/gxarchive.h"
#include "grid/core/gxctrl.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxstymap.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/base/exceptions.h"
#include "platform/win/win.h"
#include "grid/core/gxredrawlock.h"

namespace {

// Text flags of a pasted cell: stored, drawn when the paste ends.
constexpr UINT kPasteCellFlags = GX_NOREDRAW;

// Parallel arrays hold the first and last number of each interval; nCount is the sum of their
// lengths, kept in 64 bits so that large sums and the later rows-times-columns product do not
// wrap.
struct Intervals {
    CDWordArray firsts, lasts;
    unsigned long long nCount = 0;
};

// Clips the list's intervals at nLast, the grid's row or column count. An interval whose last is
// below its first adds nothing, so intervals [2,4] and [7,7] give nCount 3 + 1 = 4.
void TakeIntervals(const CGXRangeList& list, BOOL bRows, ROWCOL nLast, Intervals& iv)
{
    if (bRows)
        list.GetRowIntervals(nLast, iv.firsts, iv.lasts, FALSE);
    else
        list.GetColIntervals(nLast, iv.firsts, iv.lasts, FALSE);
    iv.nCount = 0;
    for (INT_PTR i = 0; i < iv.firsts.GetSize(); ++i)
        if (iv.lasts[i] >= iv.firsts[i]) iv.nCount += (unsigned long long)iv.lasts[i] - iv.firsts[i] + 1;
}

// Calls f(n) for every number of the intervals in order; f answers false to stop.
template <class F> bool ForEachNumber(const Intervals& iv, F&& f)
{
    // The counter is 64-bit so that `n <= last` can turn false even when last is the largest
    // DWORD; a 32-bit counter would wrap to 0 and never stop.
    for (INT_PTR i = 0; i < iv.firsts.GetSize(); ++i)
        for (unsigned long long n = iv.firsts[i]; n <= iv.lasts[i]; ++n)
            if (!f(ROWCOL(n))) return false;
    return true;
}

// Reports the percentage (when this operation is the outermost) and asks for cancel; the long
// operation answers only once its feedback delay has passed, so the clock is read every few
// cells, not after each one.
bool Feedback(CGXLongOperation& op, unsigned long long nDone, unsigned long long nTotal)
{
    // Only every 64th call, and the final one, go on to the long operation: nDone 65 returns true
    // at once, while 128 reports and checks for cancel.
    if ((nDone & 63) != 0 && nDone != nTotal) return true;
    // The percentage is clamped to 100; for example, 128 of 300 done gives 42.
    if (CGXLongOperation::GetDepth() <= 1 && nTotal)
        CGXLongOperation::SetPercentDone(int(std::min<unsigned long long>(nDone * 100 / nTotal, 100)));
    BOOL bAbort = FALSE;
    op.ProcessMessagesQueryAbort(bAbort);
    return !bAbort;
}

// Points the archive's context at the styles map for a scope.
struct ArchiveContext {
    CArchive& ar;
    // The archive's previous context, put back by the destructor on every way out, including
    // exceptions thrown while serializing.
    void* pSaved;
    ArchiveContext(CArchive& a, CGXStylesMap* pMap) : ar(a), pSaved(a.m_pDocument) { ar.m_pDocument = pMap; }
    ~ArchiveContext() { ar.m_pDocument = pSaved; }
    // Copying is deleted so the saved context is restored exactly once.
    ArchiveContext(const ArchiveContext&) = delete;
    ArchiveContext& operator=(const ArchiveContext&) = delete;
};

// Deletes the styles of an array and the array.
struct StyleArray {
    // Owns the array and every style in it; empty slots left by SetSize are null, and deleting
    // null does nothing.
    std::unique_ptr<CObArray> p;
    StyleArray() = default;
    explicit StyleArray(CObArray* a) : p(a) {}
    ~StyleArray() { Clear(); }
    // Safe to call twice: after the first call the pointer is empty and the method returns at
    // once.
    void Clear()
    {
        if (!p) return;
        for (INT_PTR i = 0; i < p->GetSize(); ++i) delete p->GetAt(i);
        p.reset();
    }
    StyleArray(const StyleArray&) = delete;
    StyleArray& operator=(const StyleArray&) = delete;
};

// Each character of the separator counts as a field end on its own, so ",;" splits at either one;
// with an empty separator, only NUL, CR and LF end a field.
bool IsFieldEnd(char c, const CString& sSep)
{
    if (c == '\0' || c == '\r' || c == '\n') return true;
    for (int i = 0; i < sSep.GetLength(); ++i)
        if (sSep[i] == c) return true;
    return false;
}

}  // namespace

// ---- The character rules ----

CString GXEscapeCopyText(const CString& sValue, BOOL bEscapes)
{
    const char* p = sValue;
    const int n = sValue.GetLength();
    // Finds the first tab or line break; if there is none, the input is returned unchanged and no
    // copy is made.
    int i = 0;
    while (i < n && p[i] != '\r' && p[i] != '\n' && p[i] != '\t') ++i;
    if (i == n) return sValue;
    std::string out(p, size_t(i));
    for (; i < n; ++i) {
        const char c = p[i];
        // A tab is escaped whether or not bEscapes is set: "a<tab>b" becomes "a\tb".
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            // With escapes, "x<CR><LF>y" becomes "x\r\ny"; without escapes it becomes "x y",
            // because CR LF collapses to one blank and a lone CR or LF becomes one blank.
            if (bEscapes) {
                out += "\\r";
            } else {
                out += ' ';
                if (i + 1 < n && p[i + 1] == '\n') ++i;  // CR LF is one blank
            }
        } else if (c == '\n') {
            out += bEscapes ? "\\n" : " ";
        } else {
            out += c;
        }
    }
    return CString(out.c_str(), int(out.size()));
}

CString GXUnescapePasteText(const char* p, size_t n, BOOL bEscapes)
{
    // Without escapes the bytes are taken as they are. With escapes, only the pairs \r, \n and \t
    // are turned back into control characters; any other backslash, including a final one, is
    // kept.
    if (!bEscapes) return CString(p, int(n));
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == '\\' && i + 1 < n && (p[i + 1] == 'r' || p[i + 1] == 'n' || p[i + 1] == 't')) {
            out += p[i + 1] == 'r' ? '\r' : p[i + 1] == 'n' ? '\n' : '\t';
            ++i;
        } else {
            out += p[i];
        }
    }
    return CString(out.c_str(), int(out.size()));
}

// ---- Text ----

BOOL CGXGridTextDataExchangeImpl::CopyTextToFile(CGXGridCore* pGrid, CFile& file, const CGXRangeList& list)
{
    Intervals rows, cols;
    TakeIntervals(list, TRUE, pGrid->RowCount(), rows);
    TakeIntervals(list, FALSE, pGrid->ColCount(), cols);
    // The product of the row and column counts is the number of cells, used as the denominator for
    // the progress percentage.
    const unsigned long long nTotal = rows.nCount * cols.nCount;
    CGXLongOperation theOp;
    theOp.SetStatusText(GXGetLibraryState().m_astrTexts[gxTextCopyingText]);
    const CString sSep = pGrid->GetCopySeparator();
    const BOOL bEscapes = (pGrid->GetClipboardFlags() & GX_CLIP_ESCAPES) != 0;

    std::string buf;
    buf.reserve(1 << 16);
    // Writes and empties the buffer. It runs after any row that leaves 64 KiB or more buffered, so
    // one wide row can take the buffer past that size.
    auto flush = [&] {
        if (!buf.empty()) file.Write(buf.data(), UINT(buf.size()));
        buf.clear();
    };
    BOOL bAny = FALSE;
    bool bGoOn = true;
    ROWCOL nRowsWritten = 0, nColsLast = 0;
    unsigned long long nIndex = 0;
    // Rows are joined by CRLF and cells by the separator. An empty cell writes no text, but its
    // separator is still written, so later columns keep their positions.
    ForEachNumber(rows, [&](ROWCOL r) {
        if (nRowsWritten > 0) buf += "\r\n";
        nColsLast = 0;
        ForEachNumber(cols, [&](ROWCOL c) {
            if (nColsLast > 0) buf.append(sSep, size_t(sSep.GetLength()));
            const CString sText = pGrid->GetCopyTextRowCol(r, c);
            if (!sText.IsEmpty()) {
                bAny = TRUE;
                const CString sOut = GXEscapeCopyText(sText, bEscapes);
                buf.append(sOut, size_t(sOut.GetLength()));
            }
            ++nColsLast;
            // bGoOn is shared, so a cancel in the inner loop also stops the outer one and prevents
            // the final CRLF.
            bGoOn = Feedback(theOp, ++nIndex, nTotal);
            return bGoOn;
        });
        ++nRowsWritten;
        if (buf.size() >= (1u << 16)) flush();
        return bGoOn;
    });
    // A single cell is copied as bare text ("abc"); any larger block ends with a line break, so a
    // 2 x 1 block gives "a<CR><LF>b<CR><LF>".
    if (bGoOn && (rows.nCount > 1 || cols.nCount > 1)) buf += "\r\n";
    flush();
    // Records the rows written and the number of columns in the last row; after a cancel, these
    // are the partial counts.
    pGrid->SetCopiedSize(nRowsWritten, nColsLast);
    // Returns FALSE when every cell was empty, even if the copy ran to the end.
    return bAny && bGoOn;
}

CString CGXGridTextDataExchangeImpl::GetCopyTextRowCol(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol)
{
    // The composed style of the cell is built in a scratch style, which is handed back to the grid
    // before returning.
    CGXStyle* pStyle = pGrid->NewScratchStyle();
    pGrid->ComposeCellStyle(nRow, nCol, *pStyle, TRUE);
    CString sText;
    // When the style includes a control, its id picks the control; otherwise control 0 is looked
    // up. A control's display text takes priority over the raw value, and with neither, the text
    // stays empty.
    CGXControl* pControl = pGrid->GetRegisteredControl(pStyle->GetIncludeControl() ? pStyle->GetControl() : WORD(0));
    if (pControl)
        pControl->GetDisplayText(sText, nRow, nCol, nullptr, *pStyle);
    else if (pStyle->GetIncludeValue())
        sText = pStyle->GetValue();
    pGrid->RecycleStyle(pStyle);
    return sText;
}

BOOL CGXGridTextDataExchangeImpl::PasteTextRowCol(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, const CString& sText,
                                                  UINT flags, const CGXStyle* pStyle)
{
    return pGrid->StoreCellDisplayText(nRow, nCol, sText, flags, pStyle);
}

BOOL CGXGridTextDataExchangeImpl::CalcBufferDimension(CGXGridCore* pGrid, LPCTSTR psz, DWORD nSize, ROWCOL& nRows,
                                                      ROWCOL& nCols)
{
    // nCols starts at 1, so an empty or null buffer yields 0 rows by 1 column.
    nRows = 0;
    nCols = 1;
    if (!psz || nSize == 0) return TRUE;
    const CString sSep = pGrid->GetPasteSeparator();
    ROWCOL nFields = 1;       // of the line being read
    bool bFieldText = false;  // the line's last field has characters
    for (DWORD i = 0;; ++i) {
        // With sSep ",", "a,b<CR><LF>c<NUL>" gives 2 rows by 2 columns. In "a<CR><LF>b" with nSize
        // 4, the last line "b" has no separator and is not counted, so the result is 1 row.
        if (i == nSize) {
            // The length ends before any NUL: the last line counts only with a separator.
            if (nFields > 1) {
                ++nRows;
                nCols = std::max(nCols, nFields);
            }
            break;
        }
        const char c = psz[i];
        if (c == '\0') {
            if (nFields > 1 || bFieldText) {
                ++nRows;
                nCols = std::max(nCols, nFields);
            }
            break;
        }
        if (c == '\r' || c == '\n') {
            ++nRows;
            nCols = std::max(nCols, nFields);
            nFields = 1;
            bFieldText = false;
            // CR LF counts as one line break.
            if (c == '\r' && i + 1 < nSize && psz[i + 1] == '\n') ++i;
            if (i + 1 < nSize && psz[i + 1] == '\0') break;  // a break followed by NUL ends the count
            continue;
        }
        if (IsFieldEnd(c, sSep)) {
            ++nFields;
            bFieldText = false;
            continue;
        }
        bFieldText = true;
    }
    return TRUE;
}

BOOL CGXGridTextDataExchangeImpl::PasteTextFromBuffer(CGXGridCore* pGrid, LPCTSTR psz, DWORD nSize,
                                                      const CGXCellRange& target)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Returns FALSE before anything changes when the grid has no parameter object, the buffer is
    // null or the target is invalid.
    if (!pParam || !psz || !target.IsValid()) return FALSE;
    const CGXGridLibraryState& lib = GXGetLibraryState();
    CGXLongOperation theOp;
    theOp.SetStatusText(lib.m_astrTexts[gxTextPasting]);
    CGXLongOperation::SetRollbackPossible(TRUE);
    pGrid->StoreCurrentCellEdit(TRUE);
    pGrid->BeginTransaction(lib.m_astrTexts[gxTextPaste]);
    // Painting is held from here until Unlock, so the paste is drawn only once, after commit or
    // rollback.
    CGXRedrawLock lock(*pGrid);

    const DWORD nOpt = pGrid->GetClipboardFlags();
    const BOOL bEscapes = (nOpt & GX_CLIP_ESCAPES) != 0;
    const CString sSep = pGrid->GetPasteSeparator();
    const ROWCOL nTop = target.top, nLeft = target.left;
    const ROWCOL nOldRows = pGrid->RowCount(), nOldCols = pGrid->ColCount();

    // The grid grows once, to the block the text holds.
    bool bFailed = false;
    ROWCOL nNeedRows = 0, nNeedCols = 0;
    pGrid->CalcBufferDimension(psz, nSize, nNeedRows, nNeedCols);
    if (nNeedRows > 0) {
        // The sum is done in 64 bits: with top 0xFFFFFFF0 and 0x20 rows, the last row exceeds
        // 0xFFFFFFFE, so the paste fails before it stores anything.
        const unsigned long long nLastRow = (unsigned long long)nTop + nNeedRows - 1;
        const unsigned long long nLastCol = (unsigned long long)nLeft + nNeedCols - 1;
        if (!(nOpt & GX_CLIP_NONEWROWS) && nLastRow > pGrid->RowCount())
            bFailed = nLastRow > 0xFFFFFFFEULL || !pGrid->SetRowCount(ROWCOL(nLastRow), GX_NOREDRAW);
        if (!bFailed && !(nOpt & GX_CLIP_NONEWCOLS) && nLastCol > pGrid->ColCount())
            bFailed = nLastCol > 0xFFFFFFFEULL || !pGrid->SetColCount(ROWCOL(nLastCol), GX_NOREDRAW);
    }

    bool bCanceled = false;
    // nLastRowDone and nWidest track the area that was actually stored, which is what gets redrawn
    // when the grid size did not change.
    ROWCOL nRow = nTop, nCol = nLeft, nLastRowDone = nTop, nWidest = nLeft;
    DWORD i = 0;
    // The cells' own stores ask nothing: this loop asks for cancel.
    {
        CGXNoFeedback noFeedback(*pGrid);
        while (!bFailed && !bCanceled) {
            const DWORD nStart = i;
            while (i < nSize && !IsFieldEnd(psz[i], sSep)) ++i;
            const char cEnd = i < nSize ? psz[i] : '\0';
            const bool bAtEnd = i >= nSize;
            // This is true for an empty buffer, or after a trailing separator such as "a,": the
            // empty remainder makes no cell.
            const bool bEmptyTail = bAtEnd && i == nStart;  // nothing after the last break
            if (!bEmptyTail) {
                bool bSkip = false;
                // The row can still be missing after the first growth, for example when the last
                // line "b" of "a<CR><LF>b" was not counted; the grid then grows one row at a time.
                if (nRow > pGrid->RowCount()) {
                    if ((nOpt & GX_CLIP_NONEWROWS)) break;  // the lines the grid has no rows for are dropped
                    if (!pGrid->SetRowCount(nRow, GX_NOREDRAW)) {
                        bFailed = true;
                        break;
                    }
                }
                if (nCol > pGrid->ColCount()) {
                    // When a column cannot be added, only this field is dropped; the rest of the
                    // line is still read, and its fields are dropped the same way.
                    if ((nOpt & GX_CLIP_NONEWCOLS) || !pGrid->SetColCount(nCol, GX_NOREDRAW))
                        bSkip = true;  // the field goes
                }
                if (!bSkip) {
                    const CString sValue = GXUnescapePasteText(psz + nStart, i - nStart, bEscapes);
                    CGXStyle* pStyle = pGrid->NewScratchStyle();
                    pGrid->ComposeCellStyle(nRow, nCol, *pStyle, TRUE);
                    // Each cell gets its own composed style, and the stored text carries
                    // kPasteCellFlags so that no cell is drawn during the loop.
                    const BOOL bOk = pGrid->PasteTextRowCol(nRow, nCol, sValue, kPasteCellFlags, pStyle);
                    pGrid->RecycleStyle(pStyle);
                    if (!bOk) {
                        bFailed = true;  // a refused cell ends the paste, which goes back whole
                        break;
                    }
                    // Progress here is counted in bytes of the buffer consumed, not in cells.
                    if (!Feedback(theOp, i, nSize)) {
                        bCanceled = true;
                        break;
                    }
                    nLastRowDone = std::max(nLastRowDone, nRow);
                    nWidest = std::max(nWidest, nCol);
                }
            }
            // A NUL ends the paste; any bytes after it are ignored.
            if (bAtEnd || cEnd == '\0') break;
            ++i;
            if (cEnd == '\r' || cEnd == '\n') {
                if (cEnd == '\r' && i < nSize && psz[i] == '\n') ++i;
                // A line break followed by NUL or by the end of the buffer starts no new row, so a
                // trailing newline adds no empty row.
                if (i < nSize && psz[i] == '\0') break;
                if (i >= nSize) break;
                ++nRow;
                nCol = nLeft;
            } else {
                ++nCol;
            }
        }
    }

    // A cancel rolls back only if the rollback was confirmed; otherwise the cells stored so far
    // are committed. Either way, a cancel makes the method return FALSE.
    const bool bRollBack = bFailed || (bCanceled && CGXLongOperation::GetRollbackConfirmed());
    if (bRollBack)
        pGrid->Rollback();
    else
        pGrid->CommitTransaction();
    // The lock is released after the commit or rollback, so the redraw that follows shows the
    // final state.
    lock.Unlock();
    if (bRollBack)
        pGrid->Redraw(GX_INVALIDATE);
    else {
        // Updates the scroll bars only when the paste was kept.
        pGrid->UpdateScrollBars();
        // Rows and columns added under the lock were never drawn: their headers and the cells
        // beside the block need the whole grid painted.
        if (pGrid->RowCount() != nOldRows || pGrid->ColCount() != nOldCols)
            pGrid->Redraw(GX_INVALIDATE);
        else
            pGrid->RedrawCells(nTop, nLeft, nLastRowDone, nWidest, GX_INVALIDATE);
    }
    pGrid->RecalcAndRefresh(TRUE, nullptr, TRUE);
    return !bFailed && !bCanceled;
}

// ---- Styles ----

BOOL CGXGridStyleDataExchangeImpl::GetCopyStyleRowCol(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, CGXStyle& style,
                                                      BOOL bComposed)
{
    // With bComposed, the full composed style of the cell is copied; otherwise only the stored
    // style is copied, read with the grid's store type when GX_CLIP_STYLESELECTOR is set.
    if (bComposed) {
        pGrid->ComposeCellStyle(nRow, nCol, style, TRUE);
        return TRUE;
    }
    const int nType =
        (pGrid->GetClipboardFlags() & GX_CLIP_STYLESELECTOR) ? pGrid->GetStyleStoreType() : gxStoreDefault;
    return pGrid->FetchStoredStyle(nRow, nCol, style, gxCopy, nType);
}

BOOL CGXGridStyleDataExchangeImpl::CopyStylesToArchive(CGXGridCore* pGrid, CArchive& ar, const CGXRangeList& list,
                                                       BOOL bComposed)
{
    Intervals rows, cols;
    TakeIntervals(list, TRUE, pGrid->RowCount(), rows);
    TakeIntervals(list, FALSE, pGrid->ColCount(), cols);
    const unsigned long long nTotal = rows.nCount * cols.nCount;
    CGXLongOperation theOp;
    theOp.SetStatusText(GXGetLibraryState().m_astrTexts[gxTextCopyingInternal]);
    ArchiveContext context(ar, pGrid->GetStylesMap());
    bool bGoOn = true;
    try {
        // An oversized block is turned into a memory exception before the counts are written, so
        // it ends in the same "range too big" message as a real allocation failure.
        if (nTotal > kGXMaxStyleBlockCells || rows.nCount > kGXMaxStyleBlockLines ||
            cols.nCount > kGXMaxStyleBlockLines)
            AfxThrowMemoryException();
        ar << DWORD(rows.nCount) << DWORD(cols.nCount);
        StyleArray array(new CObArray);
        // Slots start as null. A style the grid cannot supply is recycled, and its slot stays
        // null.
        array.p->SetSize(INT_PTR(nTotal));
        unsigned long long nIndex = 0;
        ForEachNumber(rows, [&](ROWCOL r) {
            return ForEachNumber(cols, [&](ROWCOL c) {
                CGXStyle* pStyle = pGrid->NewScratchStyle();
                if (pGrid->GetCopyStyleRowCol(r, c, *pStyle, bComposed))
                    array.p->SetAt(INT_PTR(nIndex), pStyle);
                else
                    pGrid->RecycleStyle(pStyle);
                bGoOn = Feedback(theOp, ++nIndex, nTotal);
                return bGoOn;
            });
        });
        // After a cancel, the counts are already in the archive but the array is not written, and
        // the method returns FALSE.
        if (bGoOn) array.p->Serialize(ar);
        pGrid->SetCopiedSize(ROWCOL(rows.nCount), ROWCOL(cols.nCount));
    } catch (const CMemoryException&) {
        GXRegisterLibraryStrings();
        AfxMessageBox(GX_IDS_RANGE_TOO_BIG, MB_OK);
        bGoOn = false;
    } catch (const std::bad_alloc&) {
        GXRegisterLibraryStrings();
        AfxMessageBox(GX_IDS_RANGE_TOO_BIG, MB_OK);
        bGoOn = false;
    }
    return bGoOn;
}

BOOL CGXGridStyleDataExchangeImpl::PasteStylesFromArchive(CGXGridCore* pGrid, CArchive& ar, const CGXCellRange& target,
                                                          BOOL bPasteAnyway)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || !target.IsValid()) return FALSE;
    ArchiveContext context(ar, pGrid->GetStylesMap());
    DWORD nRows = 0, nCols = 0;
    StyleArray array;
    try {
        // A failed read returns FALSE before the grid is touched.
        ar >> nRows >> nCols;
    } catch (const CException&) {
        return FALSE;
    }
    // The counts must be a block this grid could have written.
    if (nRows == 0 || nCols == 0 || nRows > kGXMaxStyleBlockLines || nCols > kGXMaxStyleBlockLines ||
        (unsigned long long)nRows * nCols > kGXMaxStyleBlockCells)
        return FALSE;
    const unsigned long long nCells = (unsigned long long)nRows * nCols;
    // Target top 5, left 2 with 3 x 4 styles gives block rows 5 to 7 and columns 2 to 5. A target
    // of another size needs bPasteAnyway or the grid's confirmation.
    CGXCellRange block(target.top, target.left, target.top + nRows - 1, target.left + nCols - 1);
    if (!bPasteAnyway && !(block.bottom == target.bottom && block.right == target.right) &&
        !pGrid->ConfirmSizeMismatch())
        return FALSE;

    const CGXGridLibraryState& lib = GXGetLibraryState();
    // The array is read and checked whole before anything changes.
    try {
        // The stored count must equal rows times columns. Any read failure returns FALSE, and the
        // StyleArray destructor frees the styles read so far.
        const DWORD_PTR nCount = ar.ReadCount();
        if (nCount != nCells) return FALSE;
        ar.CheckCount(nCount, 1);
        array.p = std::make_unique<CObArray>();
        array.p->SetSize(INT_PTR(nCount));
        for (INT_PTR i = 0; i < INT_PTR(nCount); ++i) array.p->SetAt(i, GXAdoptObject(CGXStyle, ar));
    } catch (const CException&) {
        return FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }

    // The transaction begins only once the whole array has been read and checked, so a bad archive
    // leaves no transaction behind.
    pGrid->BeginTransaction(lib.m_astrTexts[gxTextPaste]);
    CGXLongOperation theOp;
    theOp.SetStatusText(lib.m_astrTexts[gxTextPasting]);
    CGXLongOperation::SetRollbackPossible(TRUE);
    pGrid->StoreCurrentCellEdit(TRUE);

    BOOL bOk = TRUE;
    const DWORD nOpt = pGrid->GetClipboardFlags();
    if (block.bottom > pGrid->RowCount()) {
        if (!(nOpt & GX_CLIP_NONEWROWS)) pGrid->SetRowCount(block.bottom, GX_NOREDRAW);
        // When the rows could not be, or may not be, added, the block is cut at the grid's last
        // row.
        block.bottom = std::min(block.bottom, pGrid->RowCount());
    }
    if (block.right > pGrid->ColCount()) {
        if (!(nOpt & GX_CLIP_NONEWCOLS)) pGrid->SetColCount(block.right, GX_NOREDRAW);
        if (block.right > pGrid->ColCount()) {
            // Row by row, only the styles of the columns the grid has.
            const ROWCOL nKeep = pGrid->ColCount() >= block.left ? pGrid->ColCount() - block.left + 1 : 0;
            StyleArray narrow(new CObArray);
            narrow.p->SetSize(INT_PTR((unsigned long long)nRows * nKeep));
            for (DWORD r = 0; r < nRows; ++r)
                for (DWORD c = 0; c < nCols; ++c) {
                    const INT_PTR from = INT_PTR((unsigned long long)r * nCols + c);
                    if (c < nKeep) {
                        narrow.p->SetAt(INT_PTR((unsigned long long)r * nKeep + c), array.p->GetAt(from));
                        array.p->SetAt(from, nullptr);
                    }
                }
            // If block.left lies beyond the last column, nKeep is 0 and block.right falls below
            // block.left, so the check below fails and the paste returns FALSE.
            array.Clear();
            array.p = std::move(narrow.p);
            block.right = pGrid->ColCount();
        }
    }
    // The array is in row-major order, matching the block's rows and columns; an empty block or
    // one outside the grid makes the paste fail.
    if (block.top <= pGrid->RowCount() && block.left <= pGrid->ColCount() && block.bottom >= block.top &&
        block.right >= block.left)
        bOk = pGrid->ApplyStyleToRange(block, nullptr, gxCopy, pGrid->GetStyleStoreType(), array.p.get(), GX_INVALIDATE,
                                       gxDo);
    else
        bOk = FALSE;
    array.Clear();
    // The paste is rolled back on failure or when a rollback was confirmed during the operation;
    // otherwise it is committed.
    if (!bOk || CGXLongOperation::GetRollbackConfirmed())
        pGrid->Rollback();
    else
        pGrid->CommitTransaction();
    pGrid->UpdateScrollBars();
    return bOk;
}

// ---- Installers ----

void CGXGridCore::InstallTextDataExchangeImp()
{
    // A second call does nothing. The new object is added to the grid's delete list, and that list
    // owns it from then on.
    if (m_pTextDataExchangeImp) return;
    auto* p = new CGXGridTextDataExchangeImpl;
    m_pTextDataExchangeImp = p;
    AddImpToDeleteList(p);
}

void CGXGridCore::InstallStyleDataExchangeImp()
{
    // Follows the same rule for the style implementation: it is created once and then owned
    // through the delete list.
    if (m_pStyleDataExchangeImp) return;
    auto* p = new CGXGridStyleDataExchangeImpl;
    m_pStyleDataExchangeImp = p;
    AddImpToDeleteList(p);
}
