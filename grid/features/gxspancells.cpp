/*
 * Keeps two kinds of spanned cells: floating, where a cell's text too wide for its column runs on
 * over the following cells that accept it, and merging, where neighbouring cells with equal values
 * join into one span along a row or a column. Each kind stores its spans in span pools held as
 * feature objects of the grid's parameter object. In mode 1 a delayed-range pool also records
 * which cells still need evaluation. Resolve takes the pending (or whole) part of a range,
 * evaluates each visible cell and redraws the union of what changed once; inserted, removed and
 * moved rows or columns shift the spans and queue the lines they touch again. Also here: the older
 * row-by-row drawing path, and the functions that install the implementations and set their modes.
 */
#include "grid/features/gxspancells.h"

#include <algorithm>
#include <new>
#include <vector>

#include "grid/core/gxctrl.h"
#include "grid/core/gxdrawgrid.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxstate.h"
#include "grid/features/gxspanpool.h"
#include "platform/gdi/dcguard.h"

namespace {

// Marks a row with nothing pending in the lists TakePending fills, and resets the float pass's
// last-measured row and start.
constexpr DWORD kNo = CGXDelayedRange::kNone;

// Null when there is no parameter object or the slot holds nothing of the span-pool type.
CGXSpanCellPool* SpanPoolAt(CGXGridCore* pGrid, int nSlot)
{
    CGXGridParam* pParam = pGrid->GetParam();
    return pParam ? dynamic_cast<CGXSpanCellPool*>(pParam->GetFeatureObject(nSlot)) : nullptr;
}

CGXDelayedRangePool* DelayedPoolAt(CGXGridCore* pGrid, int nSlot)
{
    CGXGridParam* pParam = pGrid->GetParam();
    return pParam ? dynamic_cast<CGXDelayedRangePool*>(pParam->GetFeatureObject(nSlot)) : nullptr;
}

// The data cells of a range (below and right of the headers, within the counts and what a pool
// holds); false when none is left.
BOOL ClipToData(CGXGridCore* pGrid, const CGXCellRange& rangeIn, CGXCellRange& out)
{
    // Non-cell ranges (whole rows, columns or table) are expanded to cells below, with counts
    // capped one below GX_MAX_SPAN_INDEX so that every index fits a pool.
    if (!rangeIn.IsValid()) return FALSE;
    const ROWCOL nRows = std::min<ROWCOL>(pGrid->RowCount(), GX_MAX_SPAN_INDEX - 1);
    const ROWCOL nCols = std::min<ROWCOL>(pGrid->ColCount(), GX_MAX_SPAN_INDEX - 1);
    CGXCellRange range = rangeIn;
    if (!range.IsCells()) range.ExpandToCells(0, 0, nRows, nCols);
    // With one header row and one header column in a grid of 10 rows and 5 columns, this is rows
    // 2-10, columns 2-5.
    const CGXCellRange data(pGrid->HeaderRows() + 1, pGrid->HeaderCols() + 1, nRows, nCols);
    // Empty when the headers take every row or column, for example RowCount equal to HeaderRows.
    if (data.top > data.bottom || data.left > data.right) return FALSE;
    return out.IntersectOf(range, data);
}

// Makes (or, with nMode 0, deletes) the pools of one kind: a delayed-range pool for mode 1 and
// span pools for modes 1 and 2. Mode 1 queues every cell.
void ResetPools(CGXGridParam* pParam, int nDelayedSlot, std::initializer_list<int> spanSlots, WORD nMode)
{
    // The slots are always cleared first, so mode 0, or a pool implementation that is not
    // installed, leaves the kind with no pools.
    const CGXLibraryData* d = GXGetAppData();
    pParam->SetFeatureObject(nDelayedSlot, nullptr);
    for (int slot : spanSlots) pParam->SetFeatureObject(slot, nullptr);
    if (nMode == 0 || !d->m_pSpanCellPoolImp || !d->m_pDelayedRangePoolImp) return;
    // Only mode 1 gets a delayed pool; queuing the whole table means every cell is evaluated on
    // first Resolve. Mode 2 has none and evaluates the whole range on each Resolve.
    if (nMode == 1) {
        CObject* pDelayed = d->m_pDelayedRangePoolImp->CreateDelayedRangePool();
        d->m_pDelayedRangePoolImp->QueueWholeTable(pDelayed);
        pParam->SetFeatureObject(nDelayedSlot, pDelayed);
    }
    for (int slot : spanSlots) pParam->SetFeatureObject(slot, d->m_pSpanCellPoolImp->CreateSpanCellPool());
}

// A parameter object that holds a mode without its pools (a copy) gets them on first use.
void EnsurePoolsOf(CGXGridParam* pParam, int nDelayedSlot, std::initializer_list<int> spanSlots, WORD nMode)
{
    // A missing delayed pool counts only in mode 1; a missing span pool counts in modes 1 and 2.
    // Either rebuilds all pools of the kind, which in mode 1 queues the whole table again.
    BOOL bMissing = nMode == 1 && !pParam->GetFeatureObject(nDelayedSlot);
    for (int slot : spanSlots) bMissing = bMissing || (nMode && !pParam->GetFeatureObject(slot));
    if (bMissing) ResetPools(pParam, nDelayedSlot, spanSlots, nMode);
}

// Evaluates the pending part (delayed pool) or every cell of the range, row by row, stepping
// over hidden rows and columns.
template <class F>
BOOL EvaluateRange(CGXGridCore* pGrid, CGXDelayedRangePool* pDelayed, const CGXCellRange& rangeIn, F&& evaluate)
{
    CGXCellRange range;
    if (!ClipToData(pGrid, rangeIn, range)) return FALSE;
    BOOL bChanged = FALSE;
    // Hidden rows and columns are skipped, so they get no spans until evaluated while shown. The
    // loop breaks on reaching nLast instead of testing past it, so an inclusive bound is never
    // stepped over.
    auto row = [&](ROWCOL nRow, ROWCOL nFirst, ROWCOL nLast) {
        if (pGrid->IsRowHidden(nRow)) return;
        for (ROWCOL nCol = nFirst;; ++nCol) {
            if (!pGrid->IsColHidden(nCol) && evaluate(nRow, nCol)) bChanged = TRUE;
            if (nCol == nLast) break;
        }
    };
    if (pDelayed) {
        std::vector<DWORD> firsts, lasts;
        // Entry i of firsts and lasts belongs to row range.top + i and gives that row's pending
        // column span.
        if (!pDelayed->TakePending(range, firsts, lasts)) return FALSE;
        for (size_t i = 0; i < firsts.size(); ++i)
            if (firsts[i] != kNo) row(range.top + ROWCOL(i), firsts[i], lasts[i]);
    } else {
        for (ROWCOL nRow = range.top;; ++nRow) {
            row(nRow, range.left, range.right);
            if (nRow == range.bottom) break;
        }
    }
    return bChanged;
}

void Widen(CGXCellRange& redraw, const CGXCellRange& area)
{
    // The first area becomes the redraw range; later ones widen it to the bounding rectangle, so
    // two far-apart changes redraw everything between them.
    if (!redraw.IsValid())
        redraw = area;
    else
        redraw.UnionOf(CGXCellRange(redraw), area);
}

// One evaluation pass (bEvaluating set meanwhile, so that what the cells ask does not start
// another): the changed areas are redrawn once, at the end. Out of memory ends the pass with
// what it changed so far.
template <class F>
BOOL EvaluateAndRedraw(CGXGridCore* pGrid, CGXDelayedRangePool* pDelayed, const CGXCellRange& range, BOOL& bEvaluating,
                       F&& evaluate)
{
    CGXCellRange redraw;
    BOOL bChanged = FALSE;
    // While set, Resolve returns at once, so style lookups made during evaluation cannot start a
    // nested pass.
    bEvaluating = TRUE;
    try {
        bChanged = EvaluateRange(pGrid, pDelayed, range,
                                 [&](ROWCOL nRow, ROWCOL nCol) { return evaluate(nRow, nCol, redraw); });
    } catch (const std::bad_alloc&) {
        // A valid redraw range means cells changed before memory ran out; they are still reported
        // and redrawn.
        bChanged = redraw.IsValid();
    }
    bEvaluating = FALSE;
    if (bChanged && redraw.IsValid())
        pGrid->RedrawCells(redraw.top, redraw.left, redraw.bottom, redraw.right, GX_INVALIDATE, FALSE);
    return bChanged;
}

// A span of more than one cell (removed rows can leave one cell of a span behind).
BOOL FindRealSpan(const CGXSpanCellPool& pool, ROWCOL nRow, ROWCOL nCol, CGXCellRange& range)
{
    CGXCellRange span;
    // A one-cell span counts as no span.
    if (!pool.FindSpan(nRow, nCol, span) || (span.top == span.bottom && span.left == span.right)) return FALSE;
    range = span;
    return TRUE;
}

CGXControl* ControlOf(CGXGridCore* pGrid, const CGXStyle& style)
{
    // Without a control in the style, control id 0 is asked for.
    return pGrid->GetRegisteredControl(style.GetIncludeControl() ? style.GetControl() : WORD(0));
}

// Spans of structure changes: inserted and removed rows move them, and the rows from the change
// on are evaluated again (what now lies next to what changed, and pending records that no
// longer line up with their rows).
void SpansFollowStructure(CGXGridCore* pGrid, std::initializer_list<int> slots, BOOL bRows, BOOL bInsert, ROWCOL a,
                          ROWCOL b)
{
    // Only moves the spans; the callers queue the affected lines for evaluation.
    for (int slot : slots) {
        CGXSpanCellPool* p = SpanPoolAt(pGrid, slot);
        if (!p) continue;
        if (bInsert)
            bRows ? p->InsertRows(a, b) : p->InsertCols(a, b);
        else
            bRows ? p->RemoveRows(a, b) : p->RemoveCols(a, b);
    }
}

void SpansFollowMove(CGXGridCore* pGrid, std::initializer_list<int> slots, BOOL bRows, ROWCOL nFrom, ROWCOL nTo,
                     ROWCOL nDest)
{
    for (int slot : slots)
        if (CGXSpanCellPool* p = SpanPoolAt(pGrid, slot))
            bRows ? p->MoveRows(nFrom, nTo, nDest) : p->MoveCols(nFrom, nTo, nDest);
}

CGXCellRange LinesFrom(BOOL bRows, ROWCOL nFirst, ROWCOL nLast)
{
    return bRows ? CGXCellRange().SetRows(nFirst, nLast) : CGXCellRange().SetCols(nFirst, nLast);
}

}  // namespace

// ---- Floating ----

CGXSpanCellPool* CGXFloatCellsImp::GetSpanPool(CGXGridCore* pGrid)
{
    // While printing, spans come from their own slots, so a print pass neither reads nor changes
    // the screen's spans.
    return SpanPoolAt(pGrid, pGrid->IsPrinting() ? CGXGridParam::nFloatPrintSpans : CGXGridParam::nFloatSpans);
}

CGXDelayedRangePool* CGXFloatCellsImp::GetDelayedPool(CGXGridCore* pGrid)
{
    return DelayedPoolAt(pGrid, pGrid->IsPrinting() ? CGXGridParam::nFloatPrintDelayed : CGXGridParam::nFloatDelayed);
}

void CGXFloatCellsImp::SetMode(CGXGridCore* pGrid, WORD nMode, UINT flags)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Modes above 2 are ignored. Screen and print pools are both rebuilt, which drops all existing
    // spans.
    if (!pParam || nMode > 2) return;
    pParam->SetFloatCellsMode(nMode);
    ResetPools(pParam, CGXGridParam::nFloatDelayed, {CGXGridParam::nFloatSpans}, nMode);
    ResetPools(pParam, CGXGridParam::nFloatPrintDelayed, {CGXGridParam::nFloatPrintSpans}, nMode);
    pGrid->Redraw(flags, FALSE);
}

// Parameter objects copied without their pools get them here.
void CGXFloatCellsImp::EnsurePools(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    if (!pParam || pParam->GetFloatCellsMode() > 2) return;
    EnsurePoolsOf(pParam, CGXGridParam::nFloatDelayed, {CGXGridParam::nFloatSpans}, pParam->GetFloatCellsMode());
    EnsurePoolsOf(pParam, CGXGridParam::nFloatPrintDelayed, {CGXGridParam::nFloatPrintSpans},
                  pParam->GetFloatCellsMode());
}

void CGXFloatCellsImp::QueueRange(CGXGridCore* pGrid, const CGXCellRange& rangeIn, int)
{
    CGXGridParam* pParam = pGrid->GetParam();
    CGXCellRange range;
    // Only mode 1 queues; mode 2 evaluates whole ranges on each Resolve and has nothing to queue.
    if (!pParam || pParam->GetFloatCellsMode() != 1 || !ClipToData(pGrid, rangeIn, range)) return;
    EnsurePools(pGrid);
    // Both the screen and print delayed pools get the range, so either pass evaluates it again.
    for (int slot : {CGXGridParam::nFloatDelayed, CGXGridParam::nFloatPrintDelayed})
        if (CGXDelayedRangePool* p = DelayedPoolAt(pGrid, slot)) p->AddRange(range);
}

BOOL CGXFloatCellsImp::Resolve(CGXGridCore* pGrid, const CGXCellRange& range, BOOL, BOOL, BOOL)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Pools are ensured before the span pool is fetched, so a copied parameter object resolves on
    // first use.
    EnsurePools(pGrid);
    CGXSpanCellPool* pSpans = GetSpanPool(pGrid);
    if (!pParam || !pSpans || !pParam->GetFloatCellsMode() || m_bEvaluating) return FALSE;
    CGXDelayedRangePool* pDelayed = pParam->GetFloatCellsMode() == 1 ? GetDelayedPool(pGrid) : nullptr;
    if (pParam->GetFloatCellsMode() == 1 && !pDelayed) return FALSE;
    const BOOL bChanged =
        EvaluateAndRedraw(pGrid, pDelayed, range, m_bEvaluating, [&](ROWCOL nRow, ROWCOL nCol, CGXCellRange& redraw) {
            return EvaluateCell(pGrid, nRow, nCol, redraw);
        });
    // Clears the once-per-pass memory, so the next pass measures every text again.
    m_nLastRow = m_nLastStart = kNo;
    return bChanged;
}

BOOL CGXFloatCellsImp::SpanOfCell(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, CGXCellRange& range)
{
    CGXGridParam* pParam = pGrid->GetParam();
    CGXSpanCellPool* pSpans = GetSpanPool(pGrid);
    return pParam && pParam->GetFloatCellsMode() && pSpans && FindRealSpan(*pSpans, nRow, nCol, range);
}

BOOL CGXFloatCellsImp::CanSpanCell(CGXControl*, ROWCOL, ROWCOL, const CGXStyle& style, BOOL bFlood)
{
    // With bFlood set, the cell must hold a value and have no rotated font; without it, the cell
    // must have no value or an empty one.
    const BOOL bEmpty = !style.GetIncludeValue() || style.GetValueRef().IsEmpty();
    if (!bFlood) return bEmpty;
    if (style.GetIncludeFont() && style.GetFont().GetOrientation() != 0) return FALSE;
    return !bEmpty;
}

BOOL CGXFloatCellsImp::CanTakePart(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, BOOL bFloat)
{
    if (!pGrid->GetFloatCellsMode()) return FALSE;
    CGXCellRange area;
    // Covered cells and merged cells never take part in floating.
    if (pGrid->GetCoveredCellsRowCol(nRow, nCol, area) || pGrid->MergeSpanOfCell(nRow, nCol, area)) return FALSE;
    const CGXStyle& style = pGrid->GetCellStyleCached(nRow, nCol);
    if (bFloat ? !(style.GetIncludeFloatCell() && style.GetFloatCell())
               : !(style.GetIncludeFloodCell() && style.GetFloodCell()) || nCol >= pGrid->ColCount())
        return FALSE;
    // The cell's control makes the final decision; a cell without a registered control never takes
    // part.
    CGXControl* pControl = ControlOf(pGrid, style);
    return pControl && pControl->CanFloatCell(nRow, nCol, style, bFloat);
}

BOOL CGXFloatCellsImp::EvaluateCell(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, CGXCellRange& redraw)
{
    CGXSpanCellPool* pSpans = GetSpanPool(pGrid);
    // Header cells never float and are never floated over.
    if (!pSpans || !pGrid->GetFloatCellsMode() || nRow <= pGrid->HeaderRows() || nCol <= pGrid->HeaderCols())
        return FALSE;
    // The text of the span before this cell may now reach further or less far, so it is floated
    // again first.
    BOOL bChanged = RefloatTextBefore(pGrid, *pSpans, nRow, nCol, redraw);
    // When the cell is in no span, old stays the cell itself, so old.left is then nCol.
    CGXCellRange old(nRow, nCol);
    pSpans->FindSpan(nRow, nCol, old);
    // The cells a text floats over lead back to it: within one evaluation it is measured once.
    if (m_bEvaluating && nRow == m_nLastRow && old.left == m_nLastStart) return bChanged;
    m_nLastRow = nRow;
    m_nLastStart = old.left;
    // Floats from the start of the span holding the cell, since that start cell's text decides the
    // span's width.
    bChanged = FloatFrom(pGrid, *pSpans, nRow, old.left, old, redraw) || bChanged;
    // A cell that the span before it no longer reaches floats on its own.
    CGXCellRange now;
    if (old.left != nCol && !pSpans->FindSpan(nRow, nCol, now))
        bChanged = FloatFrom(pGrid, *pSpans, nRow, nCol, CGXCellRange(nRow, nCol), redraw) || bChanged;
    return bChanged;
}

BOOL CGXFloatCellsImp::RefloatTextBefore(CGXGridCore* pGrid, CGXSpanCellPool& spans, ROWCOL nRow, ROWCOL nCol,
                                         CGXCellRange& redraw)
{
    CGXCellRange own;
    // Nothing to do in the first data column, or when the cell lies inside a span starting further
    // left; that span's start is floated by EvaluateCell itself.
    if (nCol <= pGrid->HeaderCols() + 1 || (spans.FindSpan(nRow, nCol, own) && own.left < nCol)) return FALSE;
    // The left neighbour itself when it lies in no span.
    CGXCellRange before(nRow, nCol - 1);
    spans.FindSpan(nRow, nCol - 1, before);
    if (m_bEvaluating && nRow == m_nLastRow && before.left == m_nLastStart) return FALSE;
    m_nLastRow = nRow;
    m_nLastStart = before.left;
    return FloatFrom(pGrid, spans, nRow, before.left, before, redraw);
}

BOOL CGXFloatCellsImp::FloatFrom(CGXGridCore* pGrid, CGXSpanCellPool& spans, ROWCOL nRow, ROWCOL nStart,
                                 const CGXCellRange& old, CGXCellRange& redraw)
{
    ROWCOL nLast = nStart;
    // Only a float cell starts a span; otherwise nLast stays nStart and any old span is removed
    // below.
    if (CanTakePart(pGrid, nRow, nStart, TRUE)) {
        const CGXStyle& style = pGrid->GetCellStyleCached(nRow, nStart);
        CGXControl* pControl = ControlOf(pGrid, style);
        CDC* pDC = pGrid->GetMeasureDC();
        // Without a control or a measuring DC the width is 0 and the text takes no extra cells.
        long nLeft = pControl && pDC ? pControl->ComputeContentSize(pDC, nRow, nStart, style).cx : 0;
        const ROWCOL nCols = pGrid->ColCount();
        // Takes columns while the text left over is wider than the column it stands in. Content
        // 250 over columns 100 wide: 250>100 takes one (150 left), 150>100 takes another (50
        // left), 50 stops, so the span covers three columns.
        while (nLeft > pGrid->ColWidth(nLast) && nLast < nCols && CanTakePart(pGrid, nRow, nLast + 1, FALSE)) {
            nLeft -= pGrid->ColWidth(nLast);
            ++nLast;
        }
    }
    // An old span counts only when it starts at nStart; otherwise the old state is the single
    // cell.
    const ROWCOL nOldLast = old.left == nStart ? old.right : nStart;
    if (nLast == nOldLast) return FALSE;
    // Reaching only its own column means no span.
    if (nLast == nStart)
        spans.RemoveSpan(nRow, nStart);
    else if (!spans.SetSpan(nRow, nStart, nRow, nLast))
        return FALSE;
    // Both the old and the new area are redrawn, so cells the text no longer covers are repainted
    // too.
    Widen(redraw, old);
    Widen(redraw, CGXCellRange(nRow, nStart, nRow, nLast));
    return TRUE;
}

void CGXFloatCellsImp::OnRowsOrColsChanged(CGXGridCore* pGrid, BOOL bRows, BOOL bInsert, ROWCOL a, ROWCOL b)
{
    SpansFollowStructure(pGrid, {CGXGridParam::nFloatSpans, CGXGridParam::nFloatPrintSpans}, bRows, bInsert, a, b);
    // On removal the delayed records beyond the new count are cut off; on insert they are kept.
    const ROWCOL nLast = bRows ? pGrid->RowCount() : pGrid->ColCount();
    for (int slot : {CGXGridParam::nFloatDelayed, CGXGridParam::nFloatPrintDelayed})
        if (CGXDelayedRangePool* p = DelayedPoolAt(pGrid, slot); p && !bInsert)
            bRows ? p->LimitRows(nLast) : p->LimitCols(nLast);
    // A column's change reaches back to the texts that floated over it.
    QueueRange(pGrid, LinesFrom(bRows, bRows ? a : 1, std::max(a, nLast)), -1);
}

void CGXFloatCellsImp::OnRowsOrColsMoved(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFrom, ROWCOL nTo, ROWCOL nDest)
{
    SpansFollowMove(pGrid, {CGXGridParam::nFloatSpans, CGXGridParam::nFloatPrintSpans}, bRows, nFrom, nTo, nDest);
    // The moved block and the place it went: moving rows 3-5 to 10 queues rows 3 to max(5,
    // 10+2)=12.
    const ROWCOL nFirst = std::min(nFrom, nDest);
    const ROWCOL nLast = std::max(nTo, nDest + (nTo - nFrom));
    QueueRange(pGrid, LinesFrom(bRows, bRows ? nFirst : 1, nLast), -1);
}

// ---- Merging ----

namespace {

// Mode bits 4 and 8 switch off column and row merging; the low two bits select delayed (1) or
// immediate (2) evaluation.
constexpr WORD kNoVertical = 4;
constexpr WORD kNoHorizontal = 8;

// nMergeSpans1 holds the spans along rows, nMergeSpans2 those along columns.
CGXSpanCellPool* MergePool(CGXGridCore* pGrid, BOOL bHorz)
{
    return SpanPoolAt(pGrid, bHorz ? CGXGridParam::nMergeSpans1 : CGXGridParam::nMergeSpans2);
}

// 0 when no merge implementation is installed, so every merge method then does nothing.
WORD MergeMode(CGXGridCore* pGrid)
{
    CGXGridParam* pParam = pGrid->GetParam();
    return pParam && pGrid->GetMergeCellsImp() ? pParam->GetMergeCellsMode() : WORD(0);
}

// Start and end of a cell's span along the direction (the cell itself without one).
void Extent(CGXSpanCellPool& pool, BOOL bHorz, ROWCOL nRow, ROWCOL nCol, ROWCOL& nStart, ROWCOL& nEnd)
{
    CGXCellRange span;
    if (pool.FindSpan(nRow, nCol, span)) {
        nStart = bHorz ? span.left : span.top;
        nEnd = bHorz ? span.right : span.bottom;
    } else {
        nStart = nEnd = bHorz ? nCol : nRow;
    }
}

}  // namespace

void CGXMergeCellsImp::SetMode(CGXGridCore* pGrid, WORD nMode, UINT flags)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Low bits 3 and values above 15 are rejected. Only the low bits decide the pools; bits 4 and
    // 8 stay in the stored mode.
    if (!pParam || (nMode & 3) == 3 || nMode > 15) return;
    pParam->SetMergeCellsMode(nMode);
    ResetPools(pParam, CGXGridParam::nMergeDelayed, {CGXGridParam::nMergeSpans1, CGXGridParam::nMergeSpans2},
               WORD(nMode & 3));
    pGrid->Redraw(flags, FALSE);
}

void CGXMergeCellsImp::EnsurePools(CGXGridCore* pGrid)
{
    const WORD nMode = MergeMode(pGrid);
    if ((nMode & 3) != 3)
        EnsurePoolsOf(pGrid->GetParam(), CGXGridParam::nMergeDelayed,
                      {CGXGridParam::nMergeSpans1, CGXGridParam::nMergeSpans2}, WORD(nMode & 3));
}

void CGXMergeCellsImp::QueueRange(CGXGridCore* pGrid, const CGXCellRange& rangeIn, int)
{
    EnsurePools(pGrid);
    CGXCellRange range;
    CGXDelayedRangePool* p = DelayedPoolAt(pGrid, CGXGridParam::nMergeDelayed);
    if (p && (MergeMode(pGrid) & 3) == 1 && ClipToData(pGrid, rangeIn, range)) p->AddRange(range);
}

// Even an immediate-mode grid has its pools ensured first.
BOOL CGXMergeCellsImp::Resolve(CGXGridCore* pGrid, const CGXCellRange& range, BOOL, BOOL, BOOL)
{
    EnsurePools(pGrid);
    const WORD nMode = MergeMode(pGrid);
    if (!(nMode & 3) || m_bEvaluating || !MergePool(pGrid, TRUE) || !MergePool(pGrid, FALSE)) return FALSE;
    CGXDelayedRangePool* pDelayed = (nMode & 3) == 1 ? DelayedPoolAt(pGrid, CGXGridParam::nMergeDelayed) : nullptr;
    if ((nMode & 3) == 1 && !pDelayed) return FALSE;
    // MergeAlong's walks are limited to the range evaluated; for non-cell ranges, and after the
    // pass, m_range takes its default.
    m_range = range.IsCells() ? range : CGXCellRange(0, 0, 0xFFFFFFFE, 0xFFFFFFFE);
    const BOOL bChanged =
        EvaluateAndRedraw(pGrid, pDelayed, range, m_bEvaluating, [&](ROWCOL nRow, ROWCOL nCol, CGXCellRange& redraw) {
            return EvaluateCell(pGrid, nRow, nCol, redraw);
        });
    m_range = CGXCellRange(0, 0, 0xFFFFFFFE, 0xFFFFFFFE);
    return bChanged;
}

BOOL CGXMergeCellsImp::SpanOfCell(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, CGXCellRange& range)
{
    if (!(MergeMode(pGrid) & 3)) return FALSE;
    // A cell in both kinds shows the row's span.
    for (BOOL bHorz : {TRUE, FALSE})
        if (CGXSpanCellPool* p = MergePool(pGrid, bHorz); p && FindRealSpan(*p, nRow, nCol, range)) return TRUE;
    return FALSE;
}

BOOL CGXMergeCellsImp::CanMerge(CGXGridCore* pGrid, BOOL bHorz, ROWCOL nRow, ROWCOL nCol)
{
    CGXCellRange area;
    if (nRow <= pGrid->HeaderRows() || nCol <= pGrid->HeaderCols() || pGrid->GetCoveredCellsRowCol(nRow, nCol, area))
        return FALSE;
    // The row's spans come first: a cell merged with its left and right neighbours stays out of
    // the column's spans.
    if (!bHorz && MergePool(pGrid, TRUE)->FindSpan(nRow, nCol, area)) return FALSE;
    return CanMergeCell(pGrid, nRow, nCol, pGrid->GetCellStyleCached(nRow, nCol));
}

BOOL CGXMergeCellsImp::CanMergeCell(CGXGridCore*, ROWCOL, ROWCOL, const CGXStyle& style)
{
    return style.GetIncludeMergeCell() && style.GetMergeCell() != 0;
}

BOOL CGXMergeCellsImp::IsMergeValueEqual(const CGXStyle& style, const CGXStyle& otherStyle)
{
    // Two empty cells, or cells without values, never merge.
    return style.GetIncludeValue() && otherStyle.GetIncludeValue() && !style.GetValueRef().IsEmpty() &&
           style.GetValueRef() == otherStyle.GetValueRef();
}

// Cell 1 lies before cell 2 along the direction. Returns 0 for no change, 1 when they joined, 2
// when a span between them was cut.
int CGXMergeCellsImp::MergePair(CGXGridCore* pGrid, BOOL bHorz, ROWCOL nRow1, ROWCOL nCol1, ROWCOL nRow2, ROWCOL nCol2,
                                CGXCellRange& redraw)
{
    CGXSpanCellPool& pool = *MergePool(pGrid, bHorz);
    ROWCOL nStart1 = 0, nEnd1 = 0, nStart2 = 0, nEnd2 = 0;
    Extent(pool, bHorz, nRow1, nCol1, nStart1, nEnd1);
    Extent(pool, bHorz, nRow2, nCol2, nStart2, nEnd2);
    // The span along the direction from a to b, in the line of the pair.
    auto area = [&](ROWCOL a, ROWCOL b) {
        return bHorz ? CGXCellRange(nRow1, a, nRow1, b) : CGXCellRange(a, nCol1, b, nCol1);
    };
    BOOL bMerge = CanMerge(pGrid, bHorz, nRow1, nCol1) && CanMerge(pGrid, bHorz, nRow2, nCol2);
    if (bMerge) {
        bMerge = IsMergeValueEqual(pGrid->GetCellStyleCached(nRow1, nCol1), pGrid->GetCellStyleCached(nRow2, nCol2));
    }
    if (bMerge) {
        if (nStart1 == nStart2) return 0;  // one span already
        // Runs from cell 1's span start to cell 2's span end, so two spans joined at their
        // touching ends become one.
        const CGXCellRange joined = area(nStart1, nEnd2);
        pool.RemoveSpan(nRow2, nCol2);
        if (!pool.SetSpan(joined.top, joined.left, joined.bottom, joined.right)) return 0;
        Widen(redraw, joined);
        if (bHorz) {
            // Cells now in the row's span leave the column's spans, which are evaluated again.
            CGXSpanCellPool& vert = *MergePool(pGrid, FALSE);
            // Cells now in a row span are taken out of any column span, whose cells are queued to
            // join again without them.
            for (ROWCOL c = joined.left;; ++c) {
                CGXCellRange v;
                if (vert.FindSpan(nRow1, c, v)) {
                    vert.RemoveSpan(nRow1, c);
                    Widen(redraw, v);
                    QueueRange(pGrid, v, -1);
                }
                if (c == joined.right) break;
            }
        }
        return 1;
    }
    // Not equal: a span that crosses between them is cut into its two sides.
    if (nStart1 != nStart2) return 0;
    const ROWCOL nFirst = bHorz ? nCol1 : nRow1, nSecond = bHorz ? nCol2 : nRow2;
    // A span of columns 2-6 cut between 4 and 5 becomes 2-4 and 5-6; cut between 2 and 3, the
    // start cell is left alone and 3-6 remains.
    if (nFirst > nStart1) {
        const CGXCellRange before = area(nStart1, nFirst);
        pool.SetSpan(before.top, before.left, before.bottom, before.right);
    } else {
        pool.RemoveSpan(nRow1, nCol1);
    }
    if (nEnd1 > nSecond) {
        const CGXCellRange after = area(nSecond, nEnd1);
        pool.SetSpan(after.top, after.left, after.bottom, after.right);
    }
    // The whole old extent is redrawn, since both sides change how they are drawn.
    Widen(redraw, area(nStart1, nEnd1));
    return 2;
}

BOOL CGXMergeCellsImp::MergeAlong(CGXGridCore* pGrid, BOOL bHorz, ROWCOL nRow, ROWCOL nCol, CGXCellRange& redraw)
{
    // The walk stays beside the range evaluated: equal cells further on join when they are
    // evaluated themselves, so that a long run of equal values costs nothing until it is shown.
    const ROWCOL nLow = bHorz ? m_range.left : m_range.top, nHigh = bHorz ? m_range.right : m_range.bottom;
    CGXSpanCellPool& pool = *MergePool(pGrid, bHorz);
    const BOOL bDelayed = (MergeMode(pGrid) & 3) == 1;
    const ROWCOL nHeader = bHorz ? pGrid->HeaderCols() : pGrid->HeaderRows();
    const ROWCOL nCount = std::min<ROWCOL>(bHorz ? pGrid->ColCount() : pGrid->RowCount(), GX_MAX_SPAN_INDEX - 1);
    // Hidden lines are stepped over only in delayed mode, where they are also never evaluated
    // themselves.
    auto hidden = [&](ROWCOL n) { return bDelayed && (bHorz ? pGrid->IsColHidden(n) : pGrid->IsRowHidden(n)); };
    // The neighbour before (after) n along the direction, hidden ones stepped over; 0 for none.
    auto before = [&](ROWCOL n) {
        // before returns 0 once it reaches the headers; after returns 0 past the capped count.
        do --n;
        while (n > nHeader && hidden(n));
        return n > nHeader ? n : 0;
    };
    auto after = [&](ROWCOL n) {
        do ++n;
        while (n <= nCount && hidden(n));
        return n <= nCount ? n : 0;
    };
    auto cellRow = [&](ROWCOL n) { return bHorz ? nRow : n; };
    auto cellCol = [&](ROWCOL n) { return bHorz ? n : nCol; };

    // The cell and its neighbour first; a join goes on from the joined span's edge.
    BOOL bChanged = FALSE;
    ROWCOL nStart = 0, nEnd = 0;
    // Walks backward: with equal values in columns 2, 3 and 4 and one header column, evaluating
    // column 4 joins 3-4, then from 3 joins 2-4, then before(2) is 0 and the walk stops.
    for (ROWCOL nFrom = bHorz ? nCol : nRow;;) {
        const ROWCOL n = before(nFrom);
        // The walk may reach one line outside the evaluated range, so that a range joins the cells
        // next to it.
        if (!n || n + 1 < nLow) break;
        const int r = MergePair(pGrid, bHorz, cellRow(n), cellCol(n), cellRow(nFrom), cellCol(nFrom), redraw);
        bChanged = bChanged || r != 0;
        // A cut (2) or no change (0) ends the walk in this direction.
        if (r != 1) break;
        Extent(pool, bHorz, nRow, nCol, nStart, nEnd);
        nFrom = nStart;
    }
    // Walks forward the same way, going on from the joined span's end.
    for (ROWCOL nFrom = bHorz ? nCol : nRow;;) {
        const ROWCOL n = after(nFrom);
        if (!n || n > nHigh + 1) break;
        const int r = MergePair(pGrid, bHorz, cellRow(nFrom), cellCol(nFrom), cellRow(n), cellCol(n), redraw);
        bChanged = bChanged || r != 0;
        if (r != 1) break;
        Extent(pool, bHorz, nRow, nCol, nStart, nEnd);
        nFrom = nEnd;
    }
    return bChanged;
}

BOOL CGXMergeCellsImp::EvaluateCell(CGXGridCore* pGrid, ROWCOL nRow, ROWCOL nCol, CGXCellRange& redraw)
{
    const WORD nMode = MergeMode(pGrid);
    if (!(nMode & 3) || !MergePool(pGrid, TRUE) || !MergePool(pGrid, FALSE) || nRow <= pGrid->HeaderRows() ||
        nCol <= pGrid->HeaderCols())
        return FALSE;
    BOOL bChanged = FALSE;
    // Rows are merged before columns, so that CanMerge already sees the row spans when columns are
    // merged.
    if (!(nMode & kNoHorizontal)) bChanged = MergeAlong(pGrid, TRUE, nRow, nCol, redraw);
    if (!(nMode & kNoVertical)) bChanged = MergeAlong(pGrid, FALSE, nRow, nCol, redraw) || bChanged;
    return bChanged;
}

void CGXMergeCellsImp::OnRowsOrColsChanged(CGXGridCore* pGrid, BOOL bRows, BOOL bInsert, ROWCOL a, ROWCOL b)
{
    SpansFollowStructure(pGrid, {CGXGridParam::nMergeSpans1, CGXGridParam::nMergeSpans2}, bRows, bInsert, a, b);
    const ROWCOL nLast = bRows ? pGrid->RowCount() : pGrid->ColCount();
    if (CGXDelayedRangePool* p = DelayedPoolAt(pGrid, CGXGridParam::nMergeDelayed); p && !bInsert)
        bRows ? p->LimitRows(nLast) : p->LimitCols(nLast);
    // The neighbours before the change meet new ones.
    QueueRange(pGrid, LinesFrom(bRows, a > 1 ? a - 1 : a, std::max(a, nLast)), -1);
}

void CGXMergeCellsImp::OnRowsOrColsMoved(CGXGridCore* pGrid, BOOL bRows, ROWCOL nFrom, ROWCOL nTo, ROWCOL nDest)
{
    SpansFollowMove(pGrid, {CGXGridParam::nMergeSpans1, CGXGridParam::nMergeSpans2}, bRows, nFrom, nTo, nDest);
    const ROWCOL nFirst = std::min(nFrom, nDest);
    const ROWCOL nLast = std::max(nTo, nDest + (nTo - nFrom));
    // One line on each side of the moved block and its destination gets a new neighbour, so both
    // are queued.
    QueueRange(pGrid, LinesFrom(bRows, nFirst > 1 ? nFirst - 1 : nFirst, nLast + 1), -1);
}

// ---- The older drawing path ----

BOOL CGXGridOldDrawingImp::DrawBlock(CGXGridCore* pGrid, CGXDrawingGrid& g, BOOL bAsked)
{
    CGXGridParam* pParam = pGrid->GetParam();
    // Draws only when the parameter object asks for the older path or the caller does.
    if (!pParam || !g.pDC || !(pParam->IsOldDrawing() || bAsked)) return FALSE;
    // A printer (or a recording without a device to measure on) takes the block unclipped.
    const BOOL bClipRows = !pGrid->IsPrinting() && !g.pDC->IsPrinting() && g.pDC->m_hAttribDC;
    for (ROWCOL i = 0; i < g.nRows; ++i) {
        if (g.heights[i] <= 0) continue;
        // The guard gets the DC only when clipping, so unclipped rows leave the DC's clip region
        // alone.
        CDCClipGuard guard(bClipRows ? g.pDC : nullptr);
        if (bClipRows) {
            // The row, and the whole of the spans its cells start.
            CRect clip(g.origin.x, g.tops[i], g.Right(), g.tops[i] + g.heights[i]);
            // A span's nStart is its index in the block counted row by row, so dividing by nCols
            // gives its first row; the clip grows over each following block row the span still
            // covers.
            for (const GXDrawnSpan& s : g.spans)
                if (s.nStart / std::max<ROWCOL>(g.nCols, 1) == i)
                    for (ROWCOL k = i; k < g.nRows && s.range.IsCellInRange(g.rows[k], s.range.left); ++k)
                        clip.bottom = std::max<int>(clip.bottom, g.tops[k] + g.heights[k]);
            g.pDC->IntersectClipRect(&clip);
        }
        for (ROWCOL j = 0; j < g.nCols; ++j) pGrid->DrawOneCell(g, i, j);
        // Selection marks of the current, inactive control are drawn after the row's cells and the
        // rectangle is cleared, so they are drawn only once.
        if (g.pCurrentControl && !g.pCurrentControl->IsActive() && !g.rectCurrent.IsRectEmpty()) {
            g.pCurrentControl->DrawSelectionMarks(g.pDC, g.rectCurrent);
            g.rectCurrent.SetRectEmpty();
        }
    }
    // Grid lines come after all cells, so no cell paints over them.
    DrawGridLines(pGrid, g);
    return TRUE;
}

void CGXGridOldDrawingImp::DrawGridLines(CGXGridCore* pGrid, CGXDrawingGrid& g)
{
    for (ROWCOL i = 0; i < g.nRows; ++i) pGrid->DrawRowGridLines(g, i);
    for (ROWCOL j = 0; j < g.nCols; ++j) pGrid->DrawColGridLines(g, j);
}

// ---- Installation and modes ----

CGXGridOldDrawingImp::~CGXGridOldDrawingImp()
{
    // Clears the grid's registration only while it still names this object.
    if (GXGetOldDrawingImp(m_pGrid) == this) GXSetOldDrawingImp(m_pGrid, nullptr);
}

void GXInstallFloatCellsImp(CGXGridCore* pGrid)
{
    // A second install is a no-op. The grid's delete list owns the new object.
    if (pGrid->GetFloatCellsImp()) return;
    auto* p = new CGXFloatCellsImp;
    pGrid->SetFloatCellsImp(p);
    pGrid->AddImpToDeleteList(p);
    GXInstallSpanCellPoolImp();
    GXInstallDelayedRangePoolImp();
    pGrid->InstallDrawSpannedCellsImp();
    pGrid->InstallCalcSizeImp();
}

void GXInstallMergeCellsImp(CGXGridCore* pGrid)
{
    // Unlike floating, merging installs no size calculation.
    if (pGrid->GetMergeCellsImp()) return;
    auto* p = new CGXMergeCellsImp;
    pGrid->SetMergeCellsImp(p);
    pGrid->AddImpToDeleteList(p);
    pGrid->InstallDrawSpannedCellsImp();
    GXInstallSpanCellPoolImp();
    GXInstallDelayedRangePoolImp();
}

void GXInstallOldDrawingImp(CGXGridCore* pGrid)
{
    if (GXGetOldDrawingImp(pGrid)) return;
    auto* p = new CGXGridOldDrawingImp(pGrid);
    GXSetOldDrawingImp(pGrid, p);
    pGrid->AddImpToDeleteList(p);
}

void GXSetFloatCellsMode(CGXGridCore* pGrid, WORD nMode, UINT flags)
{
    // Does nothing when floating is not installed.
    if (auto* p = dynamic_cast<CGXGridSpanCellsHooks*>(pGrid->GetFloatCellsImp())) p->SetMode(pGrid, nMode, flags);
}

void GXSetMergeCellsMode(CGXGridCore* pGrid, WORD nMode, UINT flags)
{
    if (auto* p = dynamic_cast<CGXGridSpanCellsHooks*>(pGrid->GetMergeCellsImp())) p->SetMode(pGrid, nMode, flags);
}
