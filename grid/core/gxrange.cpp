/*
 * Represents a rectangle of grid cells as one of four kinds, with a validity flag, and keeps lists
 * of such rectangles. The four kinds are cells with all four bounds, whole rows with only top and
 * bottom, whole columns with only left and right, and the whole table. The Set methods sort each
 * bound pair and mark the range valid. IntersectOf and UnionOf combine kinds, so that rows crossed
 * with columns give cells. CGXRangeList owns heap copies of its ranges: AddRange allocates them,
 * and DeleteAll, DeleteAt and the destructor free them. Its Shift and AdjustFor methods rewrite
 * bounds in place after rows or columns are inserted, removed or moved, and may mark ranges
 * invalid for RemoveInvalid to drop.
 */
#include "grid/core/gxrange.h"

#include <algorithm>

void CGXCellRange::InitEmpty()
{
    m_nKind = gxCells;
    top = left = bottom = right = 0;
    // An invalid range matches no cell in IsCellInRange, and Assign and RemoveInvalid drop it.
    m_bValid = 0;
}

void CGXCellRange::CopyOrClear(const CGXCellRange* pRange)
{
    if (pRange)
        *this = *pRange;
    else
        InitEmpty();
}

// The corners may come in any order: SetCells(5, 7, 2, 3) stores top 2, bottom 5, left 3, right 7.
// Every Set method marks the range valid.
CGXCellRange& CGXCellRange::SetCells(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight)
{
    m_nKind = gxCells;
    top = std::min(nTop, nBottom);
    bottom = std::max(nTop, nBottom);
    left = std::min(nLeft, nRight);
    right = std::max(nLeft, nRight);
    m_bValid = 1;
    return *this;
}

CGXCellRange& CGXCellRange::SetRows(ROWCOL nRow1, ROWCOL nRow2)
{
    m_nKind = gxRows;
    top = std::min(nRow1, nRow2);
    bottom = std::max(nRow1, nRow2);
    // Zeroing the unused axis makes two rows ranges over the same rows compare equal with
    // operator==.
    left = right = 0;
    m_bValid = 1;
    return *this;
}

CGXCellRange& CGXCellRange::SetCols(ROWCOL nCol1, ROWCOL nCol2)
{
    m_nKind = gxCols;
    left = std::min(nCol1, nCol2);
    right = std::max(nCol1, nCol2);
    top = bottom = 0;
    m_bValid = 1;
    return *this;
}

// Leaves all four bounds as they were; only the kind and the flag change.
CGXCellRange& CGXCellRange::SetTable()
{
    m_nKind = gxTable;
    m_bValid = 1;
    return *this;
}

// Only the open axis is filled in, and a cells range keeps its bounds. For example, rows 3–5
// expanded with (1, 1, 100, 20) becomes cells (3, 1, 5, 20). The valid flag is not touched.
CGXCellRange& CGXCellRange::ExpandToCells(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight)
{
    if (m_nKind == gxRows || m_nKind == gxTable) {
        left = nLeft;
        right = nRight;
    }
    if (m_nKind == gxCols || m_nKind == gxTable) {
        top = nTop;
        bottom = nBottom;
    }
    m_nKind = gxCells;
    return *this;
}

BOOL CGXCellRange::IsCellInRange(ROWCOL nRow, ROWCOL nCol) const
{
    if (!m_bValid) return FALSE;
    if (m_nKind == gxTable) return TRUE;
    // A columns range ignores the row and a rows range ignores the column.
    if (m_nKind != gxCols && (nRow < top || nRow > bottom)) return FALSE;
    if (m_nKind != gxRows && (nCol < left || nCol > right)) return FALSE;
    return TRUE;
}

BOOL CGXCellRange::IntersectOf(const CGXCellRange& a, const CGXCellRange& b)
{
    // Copy first: either argument may be this range.
    const CGXCellRange ra = a, rb = b;
    // The table crossed with anything yields the other range. It is marked valid even when that
    // range was not.
    if (ra.IsTable() || rb.IsTable()) {
        *this = ra.IsTable() ? rb : ra;
        m_bValid = 1;
        return TRUE;
    }
    // Rows 2–4 crossed with columns 3–6 give cells (2, 3, 4, 6).
    if ((ra.IsRows() && rb.IsCols()) || (ra.IsCols() && rb.IsRows())) {
        const CGXCellRange& rows = ra.IsRows() ? ra : rb;
        const CGXCellRange& cols = ra.IsRows() ? rb : ra;
        m_nKind = gxCells;
        top = rows.top;
        bottom = rows.bottom;
        left = cols.left;
        right = cols.right;
        m_bValid = 1;
        return TRUE;
    }
    // The other range here is cells or columns, because rows with columns was handled above. Its
    // kind survives, and only the column bounds are intersected.
    if (ra.IsCols() || rb.IsCols()) {
        const CGXCellRange& other = ra.IsCols() ? rb : ra;  // may itself be a columns range
        m_nKind = other.m_nKind;
        top = other.IsCols() ? 0 : other.top;
        bottom = other.IsCols() ? 0 : other.bottom;
        left = std::max(ra.left, rb.left);
        right = std::min(ra.right, rb.right);
        // Disjoint columns 2–4 and 6–8 leave left 6 and right 4, so the result is invalid, but the
        // crossed bounds stay stored.
        m_bValid = right >= left;
        return m_bValid;
    }
    if (ra.IsRows() || rb.IsRows()) {
        const CGXCellRange& other = ra.IsRows() ? rb : ra;
        m_nKind = other.m_nKind;
        left = other.IsRows() ? 0 : other.left;
        right = other.IsRows() ? 0 : other.right;
        top = std::max(ra.top, rb.top);
        bottom = std::min(ra.bottom, rb.bottom);
        // Same check on the row axis: rows 1–3 crossed with rows 5–9 give top 5 and bottom 3,
        // which is invalid.
        m_bValid = bottom >= top;
        return m_bValid;
    }
    // Both are cells ranges. Each axis is overlapped on its own: (1,1,5,5) with (3,4,8,9) gives
    // (3,4,5,5).
    m_nKind = gxCells;
    top = std::max(ra.top, rb.top);
    left = std::max(ra.left, rb.left);
    bottom = std::min(ra.bottom, rb.bottom);
    right = std::min(ra.right, rb.right);
    m_bValid = right >= left && bottom >= top;
    return m_bValid;
}

// Produces the bounding range, not the exact union. Cells (1,1,2,2) and (5,5,6,6) give (1,1,6,6),
// which covers cells in neither. Rows with columns gives the whole table, and the validity of the
// inputs is not consulted.
BOOL CGXCellRange::UnionOf(const CGXCellRange& a, const CGXCellRange& b)
{
    // Copies are taken because the Set calls below overwrite this range, which may be a or b.
    const CGXCellRange ra = a, rb = b;
    if (ra.IsTable() || rb.IsTable() || (ra.IsRows() && rb.IsCols()) || (ra.IsCols() && rb.IsRows()))
        SetTable();
    else if (ra.IsCols() || rb.IsCols())
        SetCols(std::min(ra.left, rb.left), std::max(ra.right, rb.right));
    else if (ra.IsRows() || rb.IsRows())
        SetRows(std::min(ra.top, rb.top), std::max(ra.bottom, rb.bottom));
    else
        SetCells(std::min(ra.top, rb.top), std::min(ra.left, rb.left), std::max(ra.bottom, rb.bottom),
                 std::max(ra.right, rb.right));
    // Every branch ends in a Set call, so this is TRUE.
    return m_bValid;
}

#include "platform/base/CArchive.h"

void ArchiveWriteCellRange(CArchive& ar, const CGXCellRange& r)
{
    // Each range takes 18 bytes: four dwords and then two bytes. ArchiveReadCellRange reads them
    // back in the same order.
    ar << DWORD(r.top) << DWORD(r.left) << DWORD(r.bottom) << DWORD(r.right);
    ar << BYTE(r.m_nKind) << BYTE(r.m_bValid);
}

void ArchiveReadCellRange(CArchive& ar, CGXCellRange& r)
{
    DWORD t, l, b, rr;
    BYTE kind, valid;
    ar >> t >> l >> b >> rr >> kind >> valid;
    r.top = t, r.left = l, r.bottom = b, r.right = rr;
    // Masking keeps any stored byte inside the four kinds.
    r.m_nKind = kind & 3;  // only four kinds exist
    r.m_bValid = valid;
}

IMPLEMENT_SERIAL(CGXRangeList, CPtrList, 0)

void CGXRangeList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Storing first deletes the invalid ranges from the list itself, not just from the output.
        RemoveInvalid();
        ar << WORD(1) << DWORD(GetCount());
        for (POSITION pos = GetHeadPosition(); pos;) ArchiveWriteCellRange(ar, *GetNextRange(pos));
    } else {
        WORD schema;
        ar >> schema;
        // Any schema word other than 1 throws a badSchema archive exception.
        if (schema != 1) AfxThrowArchiveException(CArchiveException::badSchema);
        DWORD n;
        ar >> n;
        // 18 is the byte size of one stored range.
        ar.CheckCount(n, 18);
        for (DWORD i = 0; i < n; i++) {
            CGXCellRange r;
            ArchiveReadCellRange(ar, r);
            // Loaded ranges are appended after any the list already holds; the list is not cleared
            // first.
            AddRange(r);
        }
    }
}

void CGXRangeList::Assign(const CGXRangeList& other)
{
    // Without this check, DeleteAll would free the very ranges about to be copied.
    if (&other == this) return;
    DeleteAll();
    for (POSITION pos = other.GetHeadPosition(); pos;) {
        const CGXCellRange* r = other.GetNextRange(pos);
        if (r->IsValid()) AddHead(new CGXCellRange(*r));
    }
}

void CGXRangeList::DeleteAll()
{
    // Each range is deleted before RemoveAll drops the now dangling pointers.
    for (POSITION pos = GetHeadPosition(); pos;) delete GetNextRange(pos);
    RemoveAll();
}

void CGXRangeList::DeleteAt(POSITION pos)
{
    delete GetRange(pos);
    RemoveAt(pos);
}

void CGXRangeList::RemoveInvalid()
{
    for (POSITION pos = GetHeadPosition(); pos;) {
        // The position is saved before GetNextRange advances it, so deleting the current node
        // leaves pos pointing at the next one.
        POSITION cur = pos;
        if (!GetNextRange(pos)->IsValid()) DeleteAt(cur);
    }
}

BOOL CGXRangeList::IsCellInList(ROWCOL nRow, ROWCOL nCol, POSITION posExclude) const
{
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION cur = pos;
        const CGXCellRange* r = GetNextRange(pos);
        // posExclude lets a caller ask whether some other range also covers the cell. Invalid
        // ranges never match.
        if (cur != posExclude && r->IsCellInRange(nRow, nCol)) return TRUE;
    }
    return FALSE;
}

// Returns the first match in list order, or null when no range holds the cell.
POSITION CGXRangeList::FindRangeContaining(ROWCOL nRow, ROWCOL nCol) const
{
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION cur = pos;
        if (GetNextRange(pos)->IsCellInRange(nRow, nCol)) return cur;
    }
    return nullptr;
}

BOOL CGXRangeList::IntersectsRow(ROWCOL nRow) const
{
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CGXCellRange* r = GetNextRange(pos);
        // Columns ranges and the table cover every row.
        if (r->IsValid() && (r->IsCols() || r->IsTable() || (nRow >= r->top && nRow <= r->bottom))) return TRUE;
    }
    return FALSE;
}

BOOL CGXRangeList::IntersectsCol(ROWCOL nCol) const
{
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CGXCellRange* r = GetNextRange(pos);
        if (r->IsValid() && (r->IsRows() || r->IsTable() || (nCol >= r->left && nCol <= r->right))) return TRUE;
    }
    return FALSE;
}

// Collects the rows (columns) touched by the valid ranges as sorted intervals that neither overlap
// nor touch. Ranges that span every row run up to nLast. With bOnlyWhole set, only whole-rows
// (whole-columns) ranges and the table count. The return value tells whether any range
// contributed.
BOOL CGXRangeList::GetIntervals(bool bRows, ROWCOL nLast, CDWordArray& firsts, CDWordArray& lasts,
                                BOOL bOnlyWhole) const
{
    firsts.RemoveAll();
    lasts.RemoveAll();
    BOOL any = FALSE;
    const DWORD wholeKind = bRows ? gxRows : gxCols;
    const DWORD openKind = bRows ? gxCols : gxRows;  // ranges that span every row (column)
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CGXCellRange* r = GetNextRange(pos);
        if (!r->IsValid() || (bOnlyWhole && r->m_nKind != wholeKind && !r->IsTable())) continue;
        DWORD first = bRows ? r->top : r->left;
        DWORD last = bRows ? r->bottom : r->right;
        // A columns range built by SetCols has row bounds of 0, so with nLast 100 it contributes
        // rows 0 to 100.
        if (r->m_nKind == openKind || r->IsTable()) {
            if (r->IsTable()) first = bRows ? r->top : r->left;
            last = nLast;
        }
        any = TRUE;
        INT_PTR i = 0;
        const INT_PTR n = firsts.GetSize();
        for (; i < n; i++) {
            const DWORD f = firsts[i], l = lasts[i];
            // The new interval is widened into the first stored interval it overlaps or contains.
            if ((first >= f && first <= l) || (last >= f && last <= l) || (first <= f && last >= l)) {
                firsts[i] = std::min(f, first);
                lasts[i] = std::max(l, last);
                break;
            }
            // Inserting before the first interval that starts later keeps the arrays sorted by
            // start.
            if (f > first) {
                firsts.InsertAt(i, first);
                lasts.InsertAt(i, last);
                break;
            }
        }
        if (i == n) {
            firsts.Add(first);
            lasts.Add(last);
        }
        // Widening can make an interval reach or overlap the ones after it.
        for (INT_PTR j = 0; j + 1 < firsts.GetSize();) {
            // Touching intervals merge too: [2,4] and [5,9] become [2,9]. The all-ones test stops
            // lasts[j] + 1 from wrapping to 0. j advances only when no merge happened, so a whole
            // chain collapses.
            if (lasts[j] == 0xFFFFFFFF || lasts[j] + 1 >= firsts[j + 1]) {
                lasts[j] = std::max(lasts[j], lasts[j + 1]);
                firsts.RemoveAt(j + 1);
                lasts.RemoveAt(j + 1);
            } else {
                j++;
            }
        }
    }
    return any;
}

BOOL CGXRangeList::GetRowIntervals(ROWCOL nLastRow, CDWordArray& firsts, CDWordArray& lasts, BOOL bOnlyWhole) const
{
    return GetIntervals(true, nLastRow, firsts, lasts, bOnlyWhole);
}

BOOL CGXRangeList::GetColIntervals(ROWCOL nLastCol, CDWordArray& firsts, CDWordArray& lasts, BOOL bOnlyWhole) const
{
    return GetIntervals(false, nLastCol, firsts, lasts, bOnlyWhole);
}

// Row operations change only ranges that have row bounds (cells and rows); columns ranges
// and the table keep theirs. Column operations likewise.
namespace {
// Calls f with references to the row (or column) bounds of every range that has them, so f edits
// them in place. Invalid ranges are visited too.
template <typename F> void ForEachBounded(CGXRangeList& list, bool bRows, F f)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGXCellRange* r = list.GetNextRange(pos);
        if (r->IsTable() || r->m_nKind == (bRows ? DWORD(gxCols) : DWORD(gxRows))) continue;
        if (bRows)
            f(*r, r->top, r->bottom);
        else
            f(*r, r->left, r->right);
    }
}
}  // namespace

void CGXRangeList::ShiftRows(ROWCOL nFrom, ROWCOL nCount)
{
    ForEachBounded(*this, true, [&](CGXCellRange&, ROWCOL& a, ROWCOL& b) {
        // For an insertion of 2 rows at row 5, range 3–8 becomes 3–10 and range 5–6 becomes 7–8.
        if (a >= nFrom) a += nCount;
        if (b >= nFrom) b += nCount;
    });
}

void CGXRangeList::ShiftCols(ROWCOL nFrom, ROWCOL nCount)
{
    ForEachBounded(*this, false, [&](CGXCellRange&, ROWCOL& a, ROWCOL& b) {
        if (a >= nFrom) a += nCount;
        if (b >= nFrom) b += nCount;
    });
}

// Removing rows 3–5 turns range 2–8 into 2–5 and range 4–9 into 3–6. A range lying wholly in 3–5
// is marked invalid, and its bounds are left unchanged.
static void AdjustRemoved(CGXRangeList& list, bool bRows, ROWCOL first, ROWCOL last, ROWCOL nMax)
{
    ForEachBounded(list, bRows, [&](CGXCellRange& r, ROWCOL& a, ROWCOL& b) {
        if (!r.IsValid()) return;
        if (a >= first && b <= last) {
            r.m_bValid = 0;
            return;
        }
        if (a >= first) a = std::max<ROWCOL>(std::max(a, last) - last + first - 1, first);
        if (b >= first) b = std::max(b, last) - last + first - 1;
        // Validity is decided before the end is clamped to nMax.
        r.m_bValid = b >= a;
        b = std::min(b, nMax);
    });
}

void CGXRangeList::AdjustForRemovedRows(ROWCOL nFirst, ROWCOL nLast, ROWCOL nMax)
{
    AdjustRemoved(*this, true, nFirst, nLast, nMax);
}
void CGXRangeList::AdjustForRemovedCols(ROWCOL nFirst, ROWCOL nLast, ROWCOL nMax)
{
    AdjustRemoved(*this, false, nFirst, nLast, nMax);
}

// Only the range's start picks the case; the end moves by the same amount, so the whole range
// follows its start. Ranges that start before both the block and the destination stay where they
// are.
static void AdjustMoved(CGXRangeList& list, bool bRows, ROWCOL first, ROWCOL last, ROWCOL dest, ROWCOL nMax)
{
    const ROWCOL n = last - first + 1;
    // Moving down, dest is pushed past the block so that the tests below stay in the original
    // numbering. For rows 2–3 to 5: n is 2 and dest becomes 7.
    if (first < dest) dest += n;
    ForEachBounded(list, bRows, [&](CGXCellRange&, ROWCOL& a, ROWCOL& b) {
        if (a >= first && a <= last && last < dest) {
            b += dest - n - first;
            a = a - last + dest - 1;
        } else if (a >= first && a <= last && dest < first) {
            b += dest - first;
            a = a - first + dest;
        } else if (a >= first && a <= last) {
        } else if (a < first && a < dest) {
        } else if (a > last && a < dest) {
            a -= n;
            b -= n;
        } else if (a >= dest && a < first) {
            a += n;
            b += n;
        }
        // Only the end is clamped to nMax.
        b = std::min(b, nMax);
    });
}

void CGXRangeList::AdjustForMovedRows(ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, ROWCOL nMax)
{
    AdjustMoved(*this, true, nFirst, nLast, nDest, nMax);
}
void CGXRangeList::AdjustForMovedCols(ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest, ROWCOL nMax)
{
    AdjustMoved(*this, false, nFirst, nLast, nDest, nMax);
}

// Moving rows 2–3 to 5 maps 2→5, 3→6, 4→2, 5→3, 6→4 and leaves 7 unchanged. Moving rows 5–6 to 2
// maps 5→2, 6→3, 2→4, 3→5, 4→6. nDest is thus the block's first index after the move.
ROWCOL GXMovedIndex(ROWCOL i, ROWCOL first, ROWCOL last, ROWCOL dest)
{
    const ROWCOL n = last - first + 1;
    if (first < dest) dest += n;
    if (i >= first && i <= last && last < dest) return i - last + dest - 1;
    if (i >= first && i <= last && dest < first) return i - first + dest;
    if (i >= first && i <= last) return i;
    if (i > last && i < dest) return i - n;
    if (i >= dest && i < first) return i + n;
    return i;
}
