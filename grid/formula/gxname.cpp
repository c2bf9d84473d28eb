#include "grid/formula/gxname.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "grid/formula/gxeval.h"
#include "grid/formula/gxparse.h"
#include "grid/formula/gxrecalc.h"
#include "grid/formula/gxref.h"
#include "platform/base/textcase.h"

namespace {

// A reference split into its two corners and the make-range flags of its absolute bits.
struct Corners {
    // Engine coordinates of both corners; flags hold GX_MAKE_* bits so Join rebuilds the same kind
    // of reference with the same absolute parts.
    int top, left, bottom, right, flags;
};

Corners Split(const GXRange& r)
{
    Corners c{r.Top(), r.Left(), r.Bottom(), r.Right(), 0};
    // A single-cell reference gets its far corner set to its near one, so every rule can treat it
    // as a one-cell rectangle; GX_MAKE_SINGLE remembers to rebuild it as a single.
    if (r.Single()) {
        c.bottom = c.top;
        c.right = c.left;
        c.flags |= GX_MAKE_SINGLE;
    }
    c.flags |= (r.AbsRow1() ? GX_MAKE_ABSROW1 : 0) | (r.AbsCol1() ? GX_MAKE_ABSCOL1 : 0) |
               (r.AbsRow2() ? GX_MAKE_ABSROW2 : 0) | (r.AbsCol2() ? GX_MAKE_ABSCOL2 : 0);
    return c;
}

// False when a corner has left the sheet.
bool Join(const Corners& c, GXRange& out)
{
    // A single whose rule pulled its corners apart cannot be rebuilt as a single, so the caller
    // marks it invalid instead of widening it.
    if ((c.flags & GX_MAKE_SINGLE) && (c.top != c.bottom || c.left != c.right)) return false;
    return gx_make_range(&out, c.top, c.left, c.bottom, c.right, c.flags) != 0;
}

bool Inside(const GXRange& r, int row, int column)
{
    return row >= r.Top() && row <= r.Bottom() && column >= r.Left() && column <= r.Right();
}

GXRange Rect(int top, int left, int bottom, int right)
{
    GXRange r;
    gx_make_range(&r, top, left, bottom, right, 0);
    return r;
}

void MakeInvalidRef(GXNode& n)
{
    // The node is changed in place, so it keeps its slot and its next link; clearing range, named
    // and text keeps reference and name scans from finding it.
    n.kind = gxNodeOperator;
    n.op = 26;  // "??": a dependency-list item keeps its link to the next item
    n.first = -1;
    n.range = GXRange{};
    n.named = nullptr;
    n.text.clear();
}

// Calls fn on every cell and range reference of a formula; fn returns false for a reference
// that has left the sheet, which becomes the invalid-reference marker. True when any changed.
bool AdjustRefs(GXFormula& f, const std::function<bool(Corners&)>& fn)
{
    bool changed = false;
    for (GXNode& n : f.nodes) {
        // Only plain cell and range nodes are adjusted here; named nodes follow their name entry.
        if (n.kind != gxNodeCell && n.kind != gxNodeRange) continue;
        Corners c = Split(n.range);
        GXRange out;
        if (!fn(c) || !Join(c, out)) {
            MakeInvalidRef(n);
            changed = true;
        } else if (!(out == n.range)) {
            n.range = out;
            changed = true;
        }
    }
    return changed;
}

std::vector<GXCell*> StoredFormulaCells(GXSheet* s)
{
    // Cells are gathered into a vector first, so callers can unlink or replace cells without
    // walking the pool they change.
    std::vector<GXCell*> out;
    GXPoolIter it;
    gx_pool_iter_init(&s->pools[1], &it);
    while (GXCell* c = gx_pool_iter_next(&it))
        if (c->Stored()) out.push_back(c);
    return out;
}

std::vector<GXCell*> CellsIn(int handle, const GXRange& r, int pools)
{
    std::vector<GXCell*> out;
    GXRangeIter it;
    gx_range_iter_init(handle, r, &it, pools);
    while (GXCell* c = gx_range_iter_next(&it)) out.push_back(c);
    return out;
}

// A cell taken out for good: into the undo snapshots while undo is recorded, else freed.
void Discard(int handle, GXSheet* s, GXCell* c)
{
    // The cell is unlinked either way; while undo is recorded the snapshot list becomes its owner
    // instead of it being freed.
    gx_unlink_cell(handle, c);
    if (s->undo_recording)
        gx_push_snapshot(handle, c);
    else
        gx_remove_cell(handle, c);
}

void MarkForRecalc(int handle, GXCell* c)
{
    // The flag alone does not reach recalculation; the cell's own range is also recorded as
    // changed.
    c->flags |= GX_CELL_NEEDS_RECALC;
    GXRange r;
    gx_make_range(&r, c->row, c->column, 0, 0, GX_MAKE_SINGLE);
    gx_record_changed_range(handle, r);
}

// The bracket of a range operation: deferred frees, and the index of dependents rebuilt after.
struct Operation {
    int handle;
    int pools;
    // The iteration token covers all pools and is handed back in the destructor; every function
    // that opens a bracket marks the sheet dirty and invalidates the dependents index, even when
    // nothing moves.
    explicit Operation(int h) : handle(h), pools(gx_begin_iteration(h, GX_POOL_ALL))
    {
        gx_deps_invalidate(h);
        if (GXSheet* s = gx_sheet(h)) s->dirty = 1;
    }
    ~Operation() { gx_end_iteration(handle, pools); }
};

// One axis of the sheet: rows (limit 8388607) or columns (limit 4095).
struct Axis {
    bool rows;
    // Rows run from 1 and columns from 0, which is why callers compute low from rows.
    int Max() const { return rows ? GX_MAX_ROW : GX_MAX_COL; }
    int& Lo(Corners& c) const { return rows ? c.top : c.left; }
    int& Hi(Corners& c) const { return rows ? c.bottom : c.right; }
    int Of(const GXCell* c) const { return rows ? c->row : c->column; }
    // Only the coordinate on this axis changes; the other is passed through unchanged.
    void Place(GXCell* c, int v) const { gx_place_cell(c, rows ? v : c->row, rows ? c->column : v); }
    // Every row (or column) from a to b, across the sheet.
    GXRange Band(int a, int b) const { return rows ? Rect(a, 0, b, GX_MAX_COL) : Rect(1, a, GX_MAX_ROW, b); }
};

// Applies a reference rule to every formula cell and, unless told not to, every name. A
// formula whose references change is first copied to the undo snapshots while undo is recorded.
void AdjustEverywhere(int handle, GXSheet* s, const std::function<bool(Corners&)>& fn, bool names = true)
{
    for (GXCell* c : StoredFormulaCells(s)) {
        // The unadjusted formula is kept so the snapshot can show the cell as it was.
        GXFormula before = *c->formula;
        if (!AdjustRefs(*c->formula, fn)) continue;
        if (s->undo_recording) {
            // The old formula is swapped back in just long enough for gx_dup_cell to copy the cell
            // as it stood, then the adjusted one returns.
            std::swap(before, *c->formula);
            gx_push_snapshot(handle, gx_dup_cell(handle, c));
            std::swap(before, *c->formula);
        }
        MarkForRecalc(handle, c);
    }
    // MoveLines passes names=false and moves names with gx_permute_names instead.
    for (GXName* n = names ? s->names : nullptr; n; n = n->next) {
        GXRange r;
        if (!gx_name_range(n, &r)) continue;
        Corners c = Split(r);
        // A name whose range leaves the sheet is reset to a default range rather than removed.
        if (!fn(c) || !Join(c, n->range)) n->range = GXRange{};
    }
}

// Moves every cell whose coordinate on the axis is at least from (all pools) by map; a cell
// mapped off the sheet is discarded.
void MoveCells(int handle, GXSheet* s, const Axis& axis, int from, int to, const std::function<int(int)>& map)
{
    std::vector<GXCell*> moving;
    // All cells in from..to are collected and unlinked before any is placed, so no cell lands on a
    // place another moving cell still holds: inserting 2 rows before row 5 sends row 5 to 7 while
    // row 7 is already out of the way on its way to 9.
    for (int p = 0; p < 3; ++p) {
        GXPoolIter it;
        gx_pool_iter_init(&s->pools[p], &it);
        while (GXCell* c = gx_pool_iter_next(&it))
            if (c->Stored() && axis.Of(c) >= from && axis.Of(c) <= to) moving.push_back(c);
    }
    for (GXCell* c : moving) gx_unlink_cell(handle, c);
    for (GXCell* c : moving) {
        int v = map(axis.Of(c));
        // Off the sheet means below the axis's low (row 1, column 0) or past its maximum.
        if (v < (axis.rows ? 1 : 0) || v > axis.Max()) {
            if (s->undo_recording)
                gx_push_snapshot(handle, c);
            else
                gx_remove_cell(handle, c);
            continue;
        }
        axis.Place(c, v);
        gx_insert_cell(handle, c);
    }
}

int InsertLines(int handle, const Axis& axis, int before, int count)
{
    GXSheet* s = gx_sheet(handle);
    int low = axis.rows ? 1 : 0;
    if (!s || before < low || before > axis.Max() || count < 1) return 0;
    // count is capped at the axis length: rows GX_MAX_ROW, columns GX_MAX_COL + 1.
    count = std::min(count, axis.Max() + 1 - low);
    Operation op(handle);
    MoveCells(handle, s, axis, before, axis.Max(), [&](int v) { return v + count; });
    // Corners at or past the insertion move; a range pushed past the edge keeps what is left.
    AdjustEverywhere(handle, s, [&](Corners& c) {
        int& lo = axis.Lo(c);
        int& hi = axis.Hi(c);
        if (lo >= before) lo += count;
        if (hi >= before) hi = std::min(hi + count, axis.Max());
        return lo <= axis.Max();
    });
    // Everything from the insertion line to the edge of the sheet is recorded as changed.
    gx_record_changed_range(handle, axis.Band(before, axis.Max()));
    return 1;
}

int RemoveLines(int handle, const Axis& axis, int first, int count)
{
    GXSheet* s = gx_sheet(handle);
    int low = axis.rows ? 1 : 0;
    if (!s || first < low || first > axis.Max() || count < 1) return 0;
    // The sum is formed in 64 bits so a huge count cannot overflow; first=4, count=3 gives last=6.
    int last = int(std::min<int64_t>(int64_t(first) + count - 1, axis.Max()));
    count = last - first + 1;
    // Cells in the removed lines are cleared, under their own bracket, before the remaining cells
    // shift back by count.
    gx_clear_range(handle, axis.Band(first, last));
    Operation op(handle);
    MoveCells(handle, s, axis, last + 1, axis.Max(), [&](int v) { return v - count; });
    // Removed lines shrink a range; a reference wholly inside them becomes "??".
    AdjustEverywhere(handle, s, [&](Corners& c) {
        int& lo = axis.Lo(c);
        int& hi = axis.Hi(c);
        if (lo > last)
            lo -= count;
        else if (lo >= first)
            lo = first;
        if (hi > last)
            hi -= count;
        else if (hi >= first)
            hi = first - 1;
        return lo <= hi;
    });
    gx_record_changed_range(handle, axis.Band(first, axis.Max()));
    return 1;
}

// Where line v goes when lines first..last move so that first lands on destination.
int Permute(int v, int first, int last, int destination)
{
    int size = last - first + 1;
    if (v >= first && v <= last) return destination + (v - first);
    if (destination < first && v >= destination && v < first) return v + size;
    if (destination > first && v > last && v <= destination + size - 1) return v - size;
    return v;
}

// The smallest span holding the images of lines lo..hi: the permutation is linear between
// its pieces' ends, so only those need trying.
void PermuteSpan(int& lo, int& hi, int first, int last, int destination)
{
    int size = last - first + 1;
    int a = lo, b = hi, mn = Permute(a, first, last, destination), mx = mn;
    for (int v : {a, b, first, last, first - 1, last + 1, destination, destination - 1, destination + size - 1,
                  destination + size}) {
        if (v < a || v > b) continue;
        int p = Permute(v, first, last, destination);
        mn = std::min(mn, p);
        mx = std::max(mx, p);
    }
    lo = mn;
    hi = mx;
}

int MoveLines(int handle, const Axis& axis, int first, int last, int destination)
{
    GXSheet* s = gx_sheet(handle);
    int low = axis.rows ? 1 : 0;
    // The far end of the destination is checked in 64 bits so destination plus the block length
    // cannot overflow.
    if (!s || first < low || last < first || last > axis.Max() || destination < low ||
        int64_t(destination) + (last - first) > axis.Max())
        return 0;
    // Moving a block onto itself is a success with nothing done and no bracket opened.
    if (destination == first) return 1;
    // spanLo..spanHi covers every line the move renumbers: moving 2..3 to 5 touches 2..6.
    int spanLo = std::min(first, destination), spanHi = std::max(last, destination + (last - first));
    Operation op(handle);
    MoveCells(handle, s, axis, spanLo, spanHi, [&](int v) { return Permute(v, first, last, destination); });
    AdjustEverywhere(
        handle, s,
        [&](Corners& c) {
            // The rule never rejects a reference, since a permutation keeps every line on the
            // sheet.
            PermuteSpan(axis.Lo(c), axis.Hi(c), first, last, destination);
            return true;
        },
        false);
    gx_permute_names(handle, axis.Band(spanLo, spanHi), axis.rows, first, last, destination);
    gx_record_changed_range(handle, axis.Band(spanLo, spanHi));
    return 1;
}

}  // namespace

bool gx_name_range(const GXName* entry, GXRange* range)
{
    // A name with Top() of 0 has no place, since real rows start at 1; it then yields no range.
    if (!entry || entry->range.Top() == 0) return false;
    *range = entry->range;
    return true;
}

bool gx_node_reference(const GXNode& n, GXRange* range)
{
    if (n.kind == gxNodeCell || n.kind == gxNodeRange) {
        *range = n.range;
        return true;
    }
    if (n.kind == gxNodeNamedCell || n.kind == gxNodeNamedRange)
        return gx_name_range(static_cast<const GXName*>(n.named), range);
    return false;
}

namespace {
// An offset the formula writes as a number, signs allowed; false for one it computes.
bool WrittenOffset(const GXFormula& f, int at, long long& out)
{
    // A negative index means no offset was written, which counts as 0.
    out = 0;
    bool negative = false;
    for (;;) {
        if (at < 0) return true;
        if (size_t(at) >= f.nodes.size()) return false;
        const GXNode& n = f.nodes[size_t(at)];
        // Operators 2 and 3 are passed through by their next link; each 3 flips the sign, so 3
        // applied to 2.7 yields -2.
        if (n.kind == gxNodeOperator && (n.op == 2 || n.op == 3)) {
            negative = negative != (n.op == 3);
            at = n.next;
            continue;
        }
        if (n.kind != gxNodeNumber) return false;
        const double d = std::trunc(n.number);
        // The truncated number must lie below 1e9 in magnitude; a NaN fails this test too.
        if (!(std::fabs(d) < 1e9)) return false;
        out = negative ? -(long long)d : (long long)d;
        return true;
    }
}
}  // namespace

int gx_current_reference(const GXCell* cell, const GXNode& n, GXRange* range)
{
    // Returns 0 for no reference, 1 for a single cell, and 2 when an offset is computed, in which
    // case the whole sheet is handed back.
    if (n.kind != gxNodeCurrent || !cell || !cell->formula) return 0;
    long long dr = 0, dc = 0;
    if (!WrittenOffset(*cell->formula, n.row_offset, dr) || !WrittenOffset(*cell->formula, n.col_offset, dc)) {
        gx_make_range(range, 1, 0, GX_MAX_ROW, GX_MAX_COL, 0);
        return 2;
    }
    // A cell at row 10, column 2 with offsets -3 and 1 refers to row 7, column 3; anything off the
    // sheet returns 0.
    const long long row = cell->row + dr, col = cell->column + dc;
    if (row < 1 || row > GX_MAX_ROW || col < 0 || col > GX_MAX_COL) return 0;
    return gx_make_range(range, int(row), int(col), 0, 0, GX_MAKE_SINGLE) ? 1 : 0;
}

int gx_define_name(int handle, const char* name, const GXRange& range)
{
    GXSheet* s = gx_sheet(handle);
    if (!s || !name) return 0;
    // The name is cut to GX_MAX_NAME characters before it is checked and compared.
    std::string cut = std::string(name).substr(0, GX_MAX_NAME);
    // A name a formula cannot reach (a cell like Q1, a cell and a dot) is no name.
    if (cut.empty() || !gx_scans_as_name(cut)) return 0;
    GXRange r = range;
    if (!gx_normalize_range(&r)) return 0;
    GXName** tail = &s->names;
    // Names match without regard to case, so defining an existing name in other case redefines it;
    // a new name goes at the end of the list.
    for (; *tail; tail = &(*tail)->next)
        if (PvCompareNoCase((*tail)->name, cut) == 0) break;
    if (*tail) {
        GXRange old;
        // Both the old and the new range are recorded, so formulas depending on either
        // recalculate.
        if (gx_name_range(*tail, &old)) gx_record_changed_range(handle, old);
        (*tail)->range = r;
    } else {
        *tail = new GXName{nullptr, cut, r};
    }
    gx_record_changed_range(handle, r);
    gx_deps_invalidate(handle);
    s->dirty = 1;
    return 1;
}

GXName* gx_find_name(int handle, const char* name, GXRange* range)
{
    GXSheet* s = gx_sheet(handle);
    if (!s || !name) return nullptr;
    for (GXName* n = s->names; n; n = n->next)
        if (PvCompareNoCase(n->name, name) == 0) {
            // The stored range is handed out even for a name without a place.
            if (range) *range = n->range;
            return n;
        }
    return nullptr;
}

namespace {
// Turns every use of the entry into its plain reference ("??" once its place is gone).
void Unname(int handle, GXSheet* s, const GXName* entry, bool snapshots)
{
    GXRange r;
    bool placed = gx_name_range(entry, &r);
    for (GXCell* c : StoredFormulaCells(s)) {
        // A use is any node whose named pointer is this very entry; each cell using it is
        // snapshotted once, before its first node changes.
        bool uses = std::any_of(c->formula->nodes.begin(), c->formula->nodes.end(),
                                [&](const GXNode& n) { return n.named == entry; });
        if (!uses) continue;
        if (snapshots) gx_push_snapshot(handle, gx_dup_cell(handle, c));
        for (GXNode& n : c->formula->nodes) {
            if (n.named != entry) continue;
            if (!placed) {
                MakeInvalidRef(n);
                continue;
            }
            n.kind = n.kind == gxNodeNamedCell ? gxNodeCell : gxNodeRange;
            n.range = r;
            // A named-cell use whose range is not a single becomes a range node.
            if (n.kind == gxNodeCell && !r.Single()) n.kind = gxNodeRange;
            n.named = nullptr;
            n.text.clear();
        }
    }
}
}  // namespace

int gx_delete_name(int handle, const char* name)
{
    GXSheet* s = gx_sheet(handle);
    GXName* entry = gx_find_name(handle, name, nullptr);
    if (!entry) return 0;
    // Uses are unnamed before the entry leaves the list, so no stored formula keeps pointing at
    // it.
    Unname(handle, s, entry, s->undo_recording != 0);
    GXName** pp = &s->names;
    while (*pp != entry) pp = &(*pp)->next;
    *pp = entry->next;
    entry->next = nullptr;
    // The same entry object is kept, so snapshots whose formulas still point at it stay valid
    // until gx_restore_name relinks it.
    if (s->undo_recording)
        s->kept_names.push_back(entry);
    else
        delete entry;
    gx_deps_invalidate(handle);
    s->dirty = 1;
    return 1;
}

void gx_restore_name(int handle, GXName* entry)
{
    GXSheet* s = gx_sheet(handle);
    if (!s || !entry) return;
    std::erase(s->kept_names, entry);
    // A restored name is linked at the head of the list, not its old position.
    entry->next = s->names;
    s->names = entry;
    gx_deps_invalidate(handle);
}

void gx_free_names(int handle)
{
    GXSheet* s = gx_sheet(handle);
    if (!s) return;
    while (GXName* n = s->names) {
        // Each name's uses are turned into plain references, without snapshots, before the entry
        // is deleted.
        Unname(handle, s, n, false);
        s->names = n->next;
        delete n;
    }
    gx_deps_invalidate(handle);
}

void gx_shift_names(int handle, const GXRange& range, int rowDelta, int colDelta)
{
    GXSheet* s = gx_sheet(handle);
    if (!s) return;
    for (GXName* n = s->names; n; n = n->next) {
        GXRange r;
        if (!gx_name_range(n, &r)) continue;
        Corners c = Split(r);
        // Each corner inside the moved range shifts on its own, clamped to the sheet, so a name
        // with one corner inside stretches or shrinks.
        if (Inside(range, c.top, c.left)) {
            c.top = std::clamp(c.top + rowDelta, 1, GX_MAX_ROW);
            c.left = std::clamp(c.left + colDelta, 0, GX_MAX_COL);
        }
        if (Inside(range, c.bottom, c.right)) {
            c.bottom = std::clamp(c.bottom + rowDelta, 1, GX_MAX_ROW);
            c.right = std::clamp(c.right + colDelta, 0, GX_MAX_COL);
        }
        if (c.flags & GX_MAKE_SINGLE) {
            c.bottom = c.top;
            c.right = c.left;
        }
        Join(c, n->range);
    }
    gx_deps_invalidate(handle);
}

void gx_permute_names(int handle, const GXRange& span, bool byRows, int first, int last, int destination)
{
    GXSheet* s = gx_sheet(handle);
    if (!s) return;
    Axis axis{byRows};
    for (GXName* n = s->names; n; n = n->next) {
        GXRange r;
        // Only names overlapping the renumbered span are touched; their corners take the same span
        // rule as formula references.
        if (!gx_name_range(n, &r) || !gx_ranges_overlap(r, span)) continue;
        Corners c = Split(r);
        PermuteSpan(axis.Lo(c), axis.Hi(c), first, last, destination);
        Join(c, n->range);
    }
    gx_deps_invalidate(handle);
}

GXRange gx_dest_range(const GXRange& source, int top, int left)
{
    Corners c = Split(source);
    // The destination has the source's size, anchored at top and left and cut at the sheet's edge;
    // the 64-bit sum prevents overflow.
    int bottom = int(std::min<int64_t>(int64_t(top) + (c.bottom - c.top), GX_MAX_ROW));
    int right = int(std::min<int64_t>(int64_t(left) + (c.right - c.left), GX_MAX_COL));
    return Rect(top, left, bottom, right);
}

int gx_clear_range(int handle, const GXRange& range)
{
    GXSheet* s = gx_sheet(handle);
    GXRange r = range;
    if (!s || !gx_clip_to_extent(handle, &r)) return 0;
    Operation op(handle);
    for (GXCell* c : CellsIn(handle, r, GX_POOL_VALUE | GX_POOL_FORMULA)) {
        const GXFormula* f = c->formula;
        // A cell whose formula is just one cell reference also records that referenced cell as
        // changed.
        if (f && f->nodes.size() == 1 && f->root == 0 && f->nodes[0].kind == gxNodeCell)
            gx_record_changed_range(handle, f->nodes[0].range);
        Discard(handle, s, c);
    }
    gx_record_changed_range(handle, r);
    return 1;
}

int gx_copy_range(int handle, const GXRange& source, int top, int left, int quiet)
{
    GXSheet* s = gx_sheet(handle);
    GXRange src = source, clipped = source;
    // clipped only tests that the source meets the sheet's extent; the copy itself walks the whole
    // normalized source.
    if (!s || !gx_normalize_range(&src) || !gx_clip_to_extent(handle, &clipped)) return 0;
    GXRange dest = gx_dest_range(src, top, left);
    if (dest.Top() == 0) return 0;
    int dr = top - src.Top(), dc = left - src.Left();
    Operation op(handle);
    std::vector<GXCell*> copies;
    // All copies are made before the destination is cleared, so an overlapping copy reads the
    // original cells.
    for (GXCell* c : CellsIn(handle, src, GX_POOL_ALL)) {
        int row = c->row + dr, col = c->column + dc;
        if (row < 1 || row > GX_MAX_ROW || col < 0 || col > GX_MAX_COL)
            continue;  // its place is off the sheet: dropped
        GXCell* d = gx_dup_cell(handle, c);
        gx_place_cell(d, row, col);
        if (d->formula)
            AdjustRefs(*d->formula, [&](Corners& k) {
                if (!(k.flags & GX_MAKE_ABSROW1)) k.top += dr;
                if (!(k.flags & GX_MAKE_ABSCOL1)) k.left += dc;
                if (!(k.flags & GX_MAKE_ABSROW2)) k.bottom += dr;
                if (!(k.flags & GX_MAKE_ABSCOL2)) k.right += dc;
                if (k.flags & GX_MAKE_SINGLE) {
                    k.bottom = k.top;
                    k.right = k.left;
                }
                return true;
            });
        copies.push_back(d);
    }
    for (GXCell* c : CellsIn(handle, dest, GX_POOL_ALL)) Discard(handle, s, c);
    for (GXCell* d : copies) gx_insert_cell(handle, d);
    // With quiet set, nothing is recorded as changed and no recalculation runs.
    if (!quiet) {
        gx_record_changed_range(handle, src);
        gx_record_changed_range(handle, dest);
        gx_recalc_sheet(handle);
    }
    return 1;
}

int gx_move_range(int handle, const GXRange& source, int top, int left, int keepNames)
{
    GXSheet* s = gx_sheet(handle);
    GXRange src = source;
    if (!s || !gx_normalize_range(&src)) return 0;
    // The source is rebuilt as a plain rectangle from its corners, dropping absolute bits.
    src = Rect(src.Top(), src.Left(), src.Single() ? src.Top() : src.Bottom(), src.Single() ? src.Left() : src.Right());
    GXRange dest = gx_dest_range(src, top, left);
    if (dest.Top() == 0) return 0;
    int dr = top - src.Top(), dc = left - src.Left();
    if (!keepNames) gx_shift_names(handle, src, dr, dc);
    Operation op(handle);
    std::vector<GXCell*> moved = CellsIn(handle, src, GX_POOL_ALL);
    std::vector<GXCell*> displaced;
    // Destination cells that are also in the source move themselves, so only the others are
    // displaced.
    for (GXCell* c : CellsIn(handle, dest, GX_POOL_ALL))
        if (!Inside(src, c->row, c->column)) displaced.push_back(c);
    for (GXCell* c : moved) {
        gx_unlink_cell(handle, c);
        c->flags |= GX_CELL_CHANGED;
    }
    for (GXCell* c : displaced) {
        gx_unlink_cell(handle, c);
        c->flags |= GX_CELL_CHANGED;
    }
    // References into the source follow it; others into the destination keep their place.
    std::vector<GXCell*> formulas = StoredFormulaCells(s);
    for (GXCell* c : moved)
        if (c->Type() == gxFormulaRefs) formulas.push_back(c);
    for (GXCell* c : formulas) {
        bool keeps = false;
        bool changed = AdjustRefs(*c->formula, [&](Corners& k) {
            // Moving A1:B2 to D5: a reference wholly inside, such as A1:B2, becomes D5:E6; one
            // with a corner in the destination but not wholly in the source keeps its place and is
            // marked for recalculation.
            bool inSource = Inside(src, k.top, k.left) && Inside(src, k.bottom, k.right);
            if (inSource) {
                k.top += dr;
                k.bottom += dr;
                k.left += dc;
                k.right += dc;
            } else if (Inside(dest, k.top, k.left) || Inside(dest, k.bottom, k.right)) {
                keeps = true;
            }
            return true;
        });
        if (keeps && s->undo_recording && c->Stored()) gx_push_snapshot(handle, gx_dup_cell(handle, c));
        if (changed || keeps) {
            c->flags |= GX_CELL_NEEDS_RECALC;
            if (c->Stored()) MarkForRecalc(handle, c);
        }
    }
    for (GXCell* c : displaced) {
        if (s->undo_recording)
            gx_push_snapshot(handle, c);
        else
            gx_remove_cell(handle, c);
    }
    for (GXCell* c : moved) {
        int row = c->row + dr, col = c->column + dc;
        // A moved cell landing off the sheet is freed even while undo is recorded.
        if (row < 1 || row > GX_MAX_ROW || col < 0 || col > GX_MAX_COL) {
            gx_remove_cell(handle, c);
            continue;
        }
        gx_place_cell(c, row, col);
        // Any cell still at the target place is discarded before the moved cell is linked in.
        if (GXCell* old = gx_find_cell(handle, row, col)) Discard(handle, s, old);
        gx_insert_cell(handle, c);
    }
    gx_record_changed_range(handle, src);
    gx_record_changed_range(handle, dest);
    return 1;
}

int gx_insert_rows(int handle, int before, int count) { return InsertLines(handle, Axis{true}, before, count); }
int gx_insert_cols(int handle, int before, int count) { return InsertLines(handle, Axis{false}, before, count); }
int gx_remove_rows(int handle, int first, int count) { return RemoveLines(handle, Axis{true}, first, count); }
int gx_remove_cols(int handle, int first, int count) { return RemoveLines(handle, Axis{false}, first, count); }
int gx_move_rows(int handle, int first, int last, int destination)
{
    return MoveLines(handle, Axis{true}, first, last, destination);
}
int gx_move_cols(int handle, int first, int last, int destination)
{
    return MoveLines(handle, Axis{false}, first, last, destination);
}

void gx_push_snapshot(int handle, GXCell* cell)
{
    GXSheet* s = gx_sheet(handle);
    if (!s || !cell) return;
    // Snapshots form a last-in-first-out chain linked through each cell's next field.
    cell->next = s->snapshots;
    s->snapshots = cell;
}

GXCell* gx_take_snapshots(int handle)
{
    GXSheet* s = gx_sheet(handle);
    if (!s) return nullptr;
    // The whole chain goes to the caller, which owns it from then on; the sheet's list is left
    // empty.
    GXCell* head = s->snapshots;
    s->snapshots = nullptr;
    return head;
}
