/*
 * Keeps the grid's stored styles: a sparse table of cell styles indexed by row and then column,
 * plus row and column base styles indexed by their number, with index 0 for the headers. The row
 * and column counts are kept apart from the arrays, which may be shorter. GetStyle and GetRow
 * answer null past the end, so missing slots read as empty. Insert, remove and move shift the base
 * array and every cell row the same way, which keeps them aligned. Serialization, cell copy and
 * move, and sort moves are handed to implementation objects found through GXGetAppData; with none
 * set they do nothing or fail.
 */
#include "grid/core/gxdata.h"

#include <algorithm>

#include "grid/core/gxarchive.h"
#include "grid/core/gxcodes.h"
#include "grid/core/gxstate.h"

IMPLEMENT_SERIAL(CGXStylePtrArray, CPtrArray, 0)
IMPLEMENT_SERIAL(CGXStylePtrArrayPtrArray, CPtrArray, 0)
IMPLEMENT_SERIAL(CGXData, CObject, 0)

// ---- owning arrays ----

void CGXStylePtrArray::DeleteAll()
{
    // Deleting a null slot does nothing, so sparse arrays need no check here.
    for (INT_PTR i = 0; i < GetSize(); i++) delete GetStyle(i);
    RemoveAll();
}

void CGXStylePtrArray::DeleteRange(INT_PTR nFirst, INT_PTR nCount)
{
    // A start outside the array or a non-positive count leaves the array untouched.
    if (nFirst < 0 || nFirst >= GetSize() || nCount <= 0) return;
    // Clips the range to the end: with 5 slots, first 3 and count 10 gives count 2, which covers
    // slots 3 and 4.
    nCount = std::min(nCount, GetSize() - nFirst);
    for (INT_PTR i = nFirst; i < nFirst + nCount; i++) delete GetStyle(i);
    RemoveAt(nFirst, nCount);
}

void CGXStylePtrArray::Assign(const CGXStylePtrArray& other)
{
    // Without this guard, DeleteAll would free the source's styles before they were copied.
    if (&other == this) return;
    DeleteAll();
    // The slots added after RemoveAll start null, so null slots of the source stay null and only
    // filled slots get a clone.
    SetSize(other.GetSize());
    for (INT_PTR i = 0; i < other.GetSize(); i++)
        if (const CGXStyle* s = other.GetStyle(i)) SetAt(i, s->Clone());
}

void CGXStylePtrArray::Serialize(CArchive& ar)
{
    // Reading and writing are left to the registered serializer; with none registered the archive
    // is not touched.
    if (CGXAbstractGridDocSerializeImp* imp = GXGetAppData()->m_pDocSerializeImp)
        imp->SerializeStylePtrArray(*this, ar);
}

void CGXStylePtrArrayPtrArray::DeleteAll()
{
    // Each row deletes its own styles in its destructor.
    for (INT_PTR i = 0; i < GetSize(); i++) delete GetRow(i);
    RemoveAll();
}

void CGXStylePtrArrayPtrArray::DeleteRange(INT_PTR nFirst, INT_PTR nCount)
{
    if (nFirst < 0 || nFirst >= GetSize() || nCount <= 0) return;
    nCount = std::min(nCount, GetSize() - nFirst);
    for (INT_PTR i = nFirst; i < nFirst + nCount; i++) delete GetRow(i);
    RemoveAt(nFirst, nCount);
}

void CGXStylePtrArrayPtrArray::Assign(const CGXStylePtrArrayPtrArray& other)
{
    if (&other == this) return;
    DeleteAll();
    SetSize(other.GetSize());
    for (INT_PTR i = 0; i < other.GetSize(); i++)
        if (const CGXStylePtrArray* row = other.GetRow(i)) {
            // The copy goes into its slot before it is filled, so this array owns it from the
            // start.
            auto* copy = new CGXStylePtrArray;
            SetAt(i, copy);
            copy->Assign(*row);
        }
}

void CGXStylePtrArrayPtrArray::Serialize(CArchive& ar)
{
    if (CGXAbstractGridDocSerializeImp* imp = GXGetAppData()->m_pDocSerializeImp) imp->SerializeCellTable(*this, ar);
}

void GXMoveArrayBlock(CPtrArray& a, INT_PTR first, INT_PTR n, INT_PTR d)
{
    const INT_PTR size = a.GetSize();
    // Nothing changes for a move onto itself, for an empty block, or for a block moved wholly
    // within the empty tail past the array.
    if (first == d || n <= 0 || (first >= size && d >= size)) return;
    // Space is inserted before the source is removed, so whichever index lies behind the insertion
    // point moves on by n. Forward example: slots A to F, first 1, n 2, dest 3 gives d 5. The code
    // inserts at 5, copies B and C there and removes slots 1 and 2, leaving A D E B C F with B at
    // 3. A backward move shifts the source index instead.
    if (d < first)
        first += n;
    else
        d += n;
    a.InsertAt(d, nullptr, n);
    // Source slots past the array end are empty, and the inserted null slots already stand for
    // them.
    for (INT_PTR i = 0; i < n && first + i < a.GetSize(); i++)
        if (void* p = a[first + i]) a[d + i] = p;
    // Removes the original block, clipped when it ran past the end.
    if (first < a.GetSize()) a.RemoveAt(first, std::min(n, a.GetSize() - first));
}

// ---- data store ----

void CGXData::Serialize(CArchive& ar)
{
    if (CGXAbstractGridDocSerializeImp* imp = GXGetAppData()->m_pDocSerializeImp) imp->SerializeData(*this, ar);
}

void CGXData::DeleteContents()
{
    // Only the styles are freed; m_nRows and m_nCols keep their values.
    m_pStyleMap.DeleteAll();
    m_apRowBaseStyles.DeleteAll();
    m_apColBaseStyles.DeleteAll();
}

void CGXData::Assign(const CGXData& other)
{
    if (&other == this) return;
    m_pStyleMap.Assign(other.m_pStyleMap);
    m_apRowBaseStyles.Assign(other.m_apRowBaseStyles);
    m_apColBaseStyles.Assign(other.m_apColBaseStyles);
    m_nRows = other.m_nRows;
    m_nCols = other.m_nCols;
}

BOOL CGXData::SetRowCount(ROWCOL nRows)
{
    // Shrinking from 10 to 7 removes rows 8 through 10; growing appends empty rows after the last
    // one.
    if (nRows < m_nRows)
        RemoveRows(nRows + 1, m_nRows);
    else if (nRows > m_nRows)
        InsertRows(m_nRows + 1, nRows - m_nRows);
    return TRUE;
}

BOOL CGXData::SetColCount(ROWCOL nCols)
{
    if (nCols < m_nCols)
        RemoveCols(nCols + 1, m_nCols);
    else if (nCols > m_nCols)
        InsertCols(m_nCols + 1, nCols - m_nCols);
    return TRUE;
}

BOOL CGXData::InsertRows(ROWCOL nRow, ROWCOL nCount)
{
    // Slots beyond the arrays are empty already; only what lies behind the row shifts.
    if (INT_PTR(nRow) < m_apRowBaseStyles.GetSize())
        m_apRowBaseStyles.InsertAt(INT_PTR(nRow), nullptr, INT_PTR(nCount));
    // Cell rows are also indexed by row number, so the same insert at nRow keeps base styles and
    // cells aligned.
    if (INT_PTR(nRow) < m_pStyleMap.GetSize()) m_pStyleMap.InsertAt(INT_PTR(nRow), nullptr, INT_PTR(nCount));
    m_nRows += nCount;
    return TRUE;
}

BOOL CGXData::InsertCols(ROWCOL nCol, ROWCOL nCount)
{
    if (INT_PTR(nCol) < m_apColBaseStyles.GetSize())
        m_apColBaseStyles.InsertAt(INT_PTR(nCol), nullptr, INT_PTR(nCount));
    // Every existing row gets the same null slots at nCol; null rows, and rows too short to reach
    // nCol, have nothing to shift.
    for (INT_PTR r = 0; r < m_pStyleMap.GetSize(); r++)
        if (CGXStylePtrArray* row = m_pStyleMap.GetRow(r))
            if (INT_PTR(nCol) < row->GetSize()) row->InsertAt(INT_PTR(nCol), nullptr, INT_PTR(nCount));
    m_nCols += nCount;
    return TRUE;
}

BOOL CGXData::RemoveRows(ROWCOL nFirst, ROWCOL nLast)
{
    // A start past the last row or an inverted range removes nothing and still reports success.
    if (nFirst > m_nRows || nLast < nFirst) return TRUE;
    const INT_PTR n = INT_PTR(nLast) - INT_PTR(nFirst) + 1;
    // Row base styles and cell rows are cut by the same range, so the later rows stay aligned
    // across both.
    m_apRowBaseStyles.DeleteRange(INT_PTR(nFirst), n);
    m_pStyleMap.DeleteRange(INT_PTR(nFirst), n);
    // Only rows that exist can go: a range past the end shrinks the count by what it covered.
    m_nRows -= std::min(nLast, m_nRows) - nFirst + 1;
    return TRUE;
}

BOOL CGXData::RemoveCols(ROWCOL nFirst, ROWCOL nLast)
{
    if (nFirst > m_nCols || nLast < nFirst) return TRUE;
    const INT_PTR n = INT_PTR(nLast) - INT_PTR(nFirst) + 1;
    m_apColBaseStyles.DeleteRange(INT_PTR(nFirst), n);
    for (INT_PTR r = 0; r < m_pStyleMap.GetSize(); r++)
        if (CGXStylePtrArray* row = m_pStyleMap.GetRow(r)) row->DeleteRange(INT_PTR(nFirst), n);
    // With 10 columns, removing 8 to 20 lowers the count by 3, to 7, while DeleteRange has already
    // clipped n (13) to the slots that exist.
    m_nCols -= std::min(nLast, m_nCols) - nFirst + 1;
    return TRUE;
}

BOOL CGXData::MoveRows(ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
{
    // Unlike the remove calls, an inverted range fails here. The counts stay as they are, because
    // a move keeps the number of rows.
    if (nLast < nFirst) return FALSE;
    const INT_PTR n = INT_PTR(nLast) - INT_PTR(nFirst) + 1;
    GXMoveArrayBlock(m_apRowBaseStyles, INT_PTR(nFirst), n, INT_PTR(nDest));
    GXMoveArrayBlock(m_pStyleMap, INT_PTR(nFirst), n, INT_PTR(nDest));
    return TRUE;
}

BOOL CGXData::MoveCols(ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
{
    if (nLast < nFirst) return FALSE;
    const INT_PTR n = INT_PTR(nLast) - INT_PTR(nFirst) + 1;
    GXMoveArrayBlock(m_apColBaseStyles, INT_PTR(nFirst), n, INT_PTR(nDest));
    // Each stored row is moved the same way; null rows have no cells to move.
    for (INT_PTR r = 0; r < m_pStyleMap.GetSize(); r++)
        if (CGXStylePtrArray* row = m_pStyleMap.GetRow(r)) GXMoveArrayBlock(*row, INT_PTR(nFirst), n, INT_PTR(nDest));
    return TRUE;
}

BOOL CGXData::CopyCells(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight, ROWCOL nDestRow, ROWCOL nDestCol)
{
    // Copying cells needs a registered implementation; without one the call fails, as do the move
    // and sort calls below.
    CGXAbstractDataCopyMoveCellsImp* imp = GXGetAppData()->m_pDataCopyMoveCellsImp;
    return imp ? imp->CopyCells(*this, nTop, nLeft, nBottom, nRight, nDestRow, nDestCol) : FALSE;
}

BOOL CGXData::MoveCells(const CGXCellRange& range, ROWCOL nDestRow, ROWCOL nDestCol, CObject*& pUndoInfo,
                        BOOL bKeepUndo)
{
    CGXAbstractDataCopyMoveCellsImp* imp = GXGetAppData()->m_pDataCopyMoveCellsImp;
    return imp ? imp->MoveCells(*this, range, nDestRow, nDestCol, pUndoInfo, bKeepUndo) : FALSE;
}

BOOL CGXData::MoveRowsForSort(const CGXCellRange& range, const CDWordArray& order)
{
    CGXAbstractGridSortMoveDataImp* imp = GXGetAppData()->m_pSortMoveDataImp;
    return imp ? imp->MoveDataRows(*this, range, order) : FALSE;
}

BOOL CGXData::MoveColsForSort(const CGXCellRange& range, const CDWordArray& order)
{
    CGXAbstractGridSortMoveDataImp* imp = GXGetAppData()->m_pSortMoveDataImp;
    return imp ? imp->MoveDataCols(*this, range, order) : FALSE;
}

int CGXData::ClearEmbeddedStyle()
{
    // Only the include-value flag of the second scratch style is reset; no stored style changes,
    // and the result is always 0.
    m_styleScratch2.SetIncludeValue(FALSE);
    return 0;
}

const CGXStyle* CGXData::LookupStyleRowCol(ROWCOL nRow, ROWCOL nCol, int nType) const
{
    // For base styles, a non-zero row picks that row's base style and otherwise the column's, so
    // row 0 with column 0 reads column base 0. Any other nType reads the cell table.
    if (nType == gxStoreBaseStyle)
        return nRow != 0 ? m_apRowBaseStyles.GetStyle(INT_PTR(nRow)) : m_apColBaseStyles.GetStyle(INT_PTR(nCol));
    const CGXStylePtrArray* row = m_pStyleMap.GetRow(INT_PTR(nRow));
    // A missing row, or a column past the end of its row, reads as no style.
    return row ? row->GetStyle(INT_PTR(nCol)) : nullptr;
}

BOOL CGXData::StoreStyleRowCol(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mode, int nType)
{
    // Every call, removals included, first raises the counts to cover the addressed cell.
    m_nRows = std::max(m_nRows, nRow);
    m_nCols = std::max(m_nCols, nCol);

    if (nType == gxStoreBaseStyle) {
        CGXStylePtrArray& bases = nRow != 0 ? m_apRowBaseStyles : m_apColBaseStyles;
        const INT_PTR i = INT_PTR(nRow != 0 ? nRow : nCol);
        CGXStyle* existing = bases.GetStyle(i);
        // SetAt runs only when a style was found, because a null from GetStyle can also mean the
        // index lies past the array.
        if (!pStyle) {
            delete existing;
            if (existing) bases.SetAt(i, nullptr);
        } else if (existing) {
            existing->ChangeStyle(*pStyle, mode);
        } else if (mode != gxExclude) {
            bases.SetAtGrow(i, pStyle->Clone());
        }
        return TRUE;
    }

    CGXStylePtrArray* row = m_pStyleMap.GetRow(INT_PTR(nRow));
    if (!pStyle) {
        // A found style proves that both the row and the column slot exist, so SetAt stays in
        // range.
        if (CGXStyle* existing = row ? row->GetStyle(INT_PTR(nCol)) : nullptr) {
            delete existing;
            row->SetAt(INT_PTR(nCol), nullptr);
        }
        return TRUE;
    }
    // The table grows to the full count plus one, so indexes 0 to m_nRows fit; nRow fits because
    // the counts were raised above. Short rows grow the same way to m_nCols plus one.
    if (INT_PTR(nRow) >= m_pStyleMap.GetSize()) m_pStyleMap.SetSize(INT_PTR(m_nRows) + 1);
    if (!row) {
        row = new CGXStylePtrArray;
        m_pStyleMap.SetAt(INT_PTR(nRow), row);
    }
    if (INT_PTR(nCol) >= row->GetSize()) row->SetSize(INT_PTR(m_nCols) + 1);

    double d;
    // Decided from the incoming style before the merge. When an expression store carries a value
    // that is not already typed as a number but parses as one, the stored style is marked as a
    // number afterwards.
    const bool bNumber = mode != gxExclude && nType == gxStoreExpression && pStyle->GetIncludeValue() &&
                         pStyle->GetValueType() != GX_VT_NUMBER && GXParseNumber(pStyle->GetValue(), d);

    CGXStyle* existing = row->GetStyle(INT_PTR(nCol));
    if (existing) {
        existing->ChangeStyle(*pStyle, mode);
    } else if (mode != gxExclude) {
        existing = pStyle->Clone();
        row->SetAt(INT_PTR(nCol), existing);
    }
    // Applies to a merged existing style and to a new clone alike; nothing is marked when nothing
    // was stored.
    if (existing && bNumber) existing->SetValueType(GX_VT_NUMBER);
    return TRUE;
}

BOOL CGXData::GetStyleRowCol(ROWCOL nRow, ROWCOL nCol, CGXStyle& style, int mode, int nType) const
{
    // Bounds are checked against the counts, not the array sizes. Inside them, an empty slot also
    // answers FALSE and leaves style unchanged.
    if (nRow > m_nRows || nCol > m_nCols) return FALSE;
    const CGXStyle* stored = LookupStyleRowCol(nRow, nCol, nType);
    if (!stored) return FALSE;
    // gxCopy replaces the caller's style with the stored one; any other mode merges the stored one
    // into it.
    if (mode == gxCopy)
        style.Assign(*stored);
    else
        style.ChangeStyle(*stored, mode);
    return TRUE;
}

BOOL CGXData::StoreValueRowCol(ROWCOL nRow, ROWCOL nCol, LPCTSTR pszValue, int mode, int nType, CGXStyle* pStyle)
{
    // Without pStyle the member scratch style is reused, so each call overwrites m_styleScratch1.
    // A pStyle that is given is itself modified, then stored with the same mode and type.
    CGXStyle& s = pStyle ? *pStyle : m_styleScratch1;
    s.FreeParts();
    s.SetValue(pszValue);
    return StoreStyleRowCol(nRow, nCol, &s, mode, nType);
}
