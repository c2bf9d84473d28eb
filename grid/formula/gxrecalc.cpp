/*
 * Decides which formula cells a change reaches and brings them up to date after their precedents.
 * Changed ranges are recorded per sheet. A pass seeds the formula cells inside them or referring
 * to them, through a lazily rebuilt index of dependents, then widens that set to everything that
 * depends on the seeds. Walk visits precedents with an explicit stack and evaluates a cell after
 * them. A cell not marked for recalculation is evaluated only when a precedent's stamp is newer
 * than its own. Strongly connected sets are flagged as cycles, which makes gx_recalc_sheet run
 * further passes, and constraints may then be counted into a sheet message.
 */
#include "grid/formula/gxrecalc.h"

#include <algorithm>
#include <cassert>

#include "grid/formula/gxeval.h"
#include "grid/formula/gxname.h"
#include "grid/formula/gxparse.h"
#include "grid/formula/gxref.h"

namespace {

// Packs a place into one key, row above bit 16 and column below; Query unpacks it with >> 16 and &
// 0xFFFF.
uint64_t PlaceKey(int row, int column) { return uint64_t(uint32_t(row)) << 16 | uint32_t(column); }
// Tile coordinates are packed the same way, with the column tile in the low 20 bits.
uint64_t TileKey(int rowTile, int colTile) { return uint64_t(uint32_t(rowTile)) << 20 | uint32_t(colTile); }

// Cell count of the range, multiplied in 64 bits; rows 1..10 by columns 0..2 gives 30.
int64_t Places(const GXRange& r) { return int64_t(r.Bottom() - r.Top() + 1) * int64_t(r.Right() - r.Left() + 1); }

bool Contains(const GXRange& r, int row, int column)
{
    return row >= r.Top() && row <= r.Bottom() && column >= r.Left() && column <= r.Right();
}

// A range with both corners filled in, so single cells and ranges compare alike.
GXRange Plain(const GXRange& r)
{
    GXRange p;
    // A single reference uses its first corner for both; $ marks and the single mark are not
    // copied into cols.
    int bottom = r.Single() ? r.Top() : r.Bottom(), right = r.Single() ? r.Left() : r.Right();
    p.top = uint32_t(r.Top());
    p.bottom = uint32_t(bottom);
    p.cols = uint32_t(r.Left()) | uint32_t(right) << 15;
    return p;
}

}  // namespace

// --- the index of dependents -------------------------------------------------------------

template <class Fn> void GXDepIndex::ForEachReference(const GXCell* cell, Fn&& fn)
{
    // Only formulas of type gxFormulaRefs carry references; any other cell adds nothing to the
    // index.
    if (!cell->formula || cell->Type() != gxFormulaRefs) return;
    for (const GXNode& n : cell->formula->nodes) {
        GXRange r;
        // A node counts when it is a reference itself or a '#' reference resolved against this
        // cell, so a cell with several references is filed under several keys.
        if (gx_node_reference(n, &r) || gx_current_reference(cell, n, &r)) fn(Plain(r));
    }
}

// Remove recomputes the same references to find the buckets, which matches Add only while the
// formula is unchanged; formulas changed in place go through gx_deps_invalidate instead.
void GXDepIndex::Change(GXCell* cell, bool add)
{
    ForEachReference(cell, [&](const GXRange& r) {
        // A one-cell reference is filed exactly by its place; std::erase drops every copy of the
        // cell from that bucket.
        if (Places(r) == 1) {
            auto& v = single_[PlaceKey(r.Top(), r.Left())];
            if (add)
                v.push_back(cell);
            else
                std::erase(v, cell);
            return;
        }
        // Range references try small tiles (64 rows by 16 columns), then large ones (4096 by 256),
        // filing an entry in each tile at the first level where the range covers at most
        // kMaxTiles. Rows 1..200 of column A span tiles 0..3 at level 0 and are filed there; rows
        // 1..5000 over columns 0..100 need 79 by 7 small tiles, too many, and fall to level 1 as 2
        // by 1.
        for (Level& l : levels_) {
            int t0 = r.Top() >> l.rowShift, t1 = r.Bottom() >> l.rowShift;
            int c0 = r.Left() >> l.colShift, c1 = r.Right() >> l.colShift;
            if (int64_t(t1 - t0 + 1) * (c1 - c0 + 1) > kMaxTiles) continue;
            for (int t = t0; t <= t1; ++t)
                for (int c = c0; c <= c1; ++c) {
                    auto& v = l.tiles[TileKey(t, c)];
                    if (add)
                        v.push_back({r, cell});
                    else
                        std::erase_if(v, [&](const Entry& e) { return e.cell == cell; });
                }
            // Filed at this level, so the coarser level and the wide list are not used for this
            // reference.
            return;
        }
        // Too many tiles at both levels: kept in one list that every query scans.
        if (add)
            wide_.push_back({r, cell});
        else
            std::erase_if(wide_, [&](const Entry& e) { return e.cell == cell; });
    });
}

void GXDepIndex::Add(GXCell* cell) { Change(cell, true); }
void GXDepIndex::Remove(GXCell* cell) { Change(cell, false); }

// Rebuilds from nothing out of the stored cells of pool 1; Add skips formulas without references.
void GXDepIndex::Build(GXSheet* sheet)
{
    single_.clear();
    for (Level& l : levels_) l.tiles.clear();
    wide_.clear();
    GXPoolIter it;
    gx_pool_iter_init(&sheet->pools[1], &it);
    while (GXCell* c = gx_pool_iter_next(&it))
        if (c->Stored()) Add(c);
    // From here on, gx_deps_inserted and gx_deps_unlinked keep the index current instead of
    // rebuilding it.
    valid = true;
}

template <class Fn> void GXDepIndex::Query(const GXRange& range, Fn&& fn) const
{
    GXRange r = Plain(range);
    // Probes each place of the range when that costs no more than walking every filed place;
    // otherwise it walks them and unpacks each key. A 1000-cell range against 40 filed places
    // scans the 40.
    if (Places(r) <= int64_t(single_.size())) {
        for (int c = r.Left(); c <= r.Right(); ++c)
            for (int row = r.Top(); row <= r.Bottom(); ++row)
                if (auto it = single_.find(PlaceKey(row, c)); it != single_.end())
                    for (GXCell* cell : it->second) fn(cell);
    } else {
        for (const auto& [key, cells] : single_)
            if (Contains(r, int(key >> 16), int(key & 0xFFFF)))
                for (GXCell* cell : cells) fn(cell);
    }
    // Tiles are coarse, so each entry is checked against the range itself; a reference filed in
    // several tiles that the query covers is reported once per tile.
    for (const Level& l : levels_) {
        int t0 = r.Top() >> l.rowShift, t1 = r.Bottom() >> l.rowShift;
        int c0 = r.Left() >> l.colShift, c1 = r.Right() >> l.colShift;
        auto visit = [&](const std::vector<Entry>& v) {
            for (const Entry& e : v)
                if (gx_ranges_overlap(e.range, r)) fn(e.cell);
        };
        // The same choice between probing the covered tiles and scanning all of them.
        if (int64_t(t1 - t0 + 1) * (c1 - c0 + 1) <= int64_t(l.tiles.size())) {
            for (int t = t0; t <= t1; ++t)
                for (int c = c0; c <= c1; ++c)
                    if (auto it = l.tiles.find(TileKey(t, c)); it != l.tiles.end()) visit(it->second);
        } else {
            for (const auto& [key, v] : l.tiles) visit(v);
        }
    }
    for (const Entry& e : wide_)
        if (gx_ranges_overlap(e.range, r)) fn(e.cell);
}

void gx_deps_inserted(GXSheet* sheet, GXCell* cell)
{
    // While the index is invalid nothing is updated; the next Index() rebuild reads the pool
    // instead.
    if (sheet->deps && sheet->deps->valid && cell->Type() == gxFormulaRefs) sheet->deps->Add(cell);
}

void gx_deps_unlinked(GXSheet* sheet, GXCell* cell)
{
    if (sheet->deps && sheet->deps->valid && cell->Type() == gxFormulaRefs) sheet->deps->Remove(cell);
}

void gx_deps_invalidate(int handle)
{
    GXSheet* s = gx_sheet(handle);
    // Only marks the index; Index() rebuilds it on the next query.
    if (s && s->deps) s->deps->valid = false;
}

namespace {

// Creates the sheet's index on first use and rebuilds it whenever it is invalid, so each query
// sees a current index.
GXDepIndex& Index(GXSheet* s)
{
    if (!s->deps) s->deps = std::make_unique<GXDepIndex>();
    if (!s->deps->valid) s->deps->Build(s);
    return *s->deps;
}

// The formula cells a change touches directly: those inside a changed range and those whose
// references overlap one. Each is marked reached and listed once.
void Seeds(int handle, GXSheet* s, std::vector<GXCell*>& out)
{
    GXDepIndex& index = Index(s);
    auto add = [&](GXCell* c) {
        // GX_CELL_REACHED lists each cell once across all changed ranges; gx_recalc_pass clears it
        // afterwards.
        if (c->Stored() && !(c->flags & GX_CELL_REACHED)) {
            c->flags |= GX_CELL_REACHED;
            out.push_back(c);
        }
    };
    for (const GXRange& r : s->changed) {
        GXRangeIter it;
        // Formula cells lying inside the changed range.
        gx_range_iter_init(handle, r, &it, GX_POOL_FORMULA);
        while (GXCell* c = gx_range_iter_next(&it)) add(c);
        // Cells whose references overlap the range; a repeat from the index is dropped by the
        // flag.
        index.Query(r, add);
    }
}

// Everything that depends on the listed cells, appended to them.
void Closure(GXSheet* s, std::vector<GXCell*>& reach)
{
    GXDepIndex& index = Index(s);
    // Indexed by position because the list grows while it is read. Each appended cell is queried
    // in turn, so the loop ends once no new cell is reached; the flag keeps cycles from looping.
    for (size_t i = 0; i < reach.size(); ++i) {
        GXRange here;
        // Only the cell's own place is asked for: a dependent is any cell whose references cover
        // it.
        gx_make_range(&here, reach[i]->row, reach[i]->column, 0, 0, GX_MAKE_SINGLE);
        index.Query(here, [&](GXCell* c) {
            if (c->Stored() && !(c->flags & GX_CELL_REACHED)) {
                c->flags |= GX_CELL_REACHED;
                reach.push_back(c);
            }
        });
    }
}

// The index span of a subtree (the parser's nodes of one expression lie apart from others').
void Span(const GXFormula& f, int node, int& lo, int& hi, int depth = 0)
{
    // Links outside the node array and a depth past GX_MAX_NODES end the descent, which bounds the
    // recursion.
    if (node < 0 || size_t(node) >= f.nodes.size() || depth > GX_MAX_NODES) return;
    lo = std::min(lo, node);
    hi = std::max(hi, node);
    const GXNode& n = f.nodes[size_t(node)];
    Span(f, n.first, lo, hi, depth + 1);
    Span(f, n.next, lo, hi, depth + 1);
    // A '#' node keeps its offset expressions in row_offset and col_offset, which are node indices
    // too.
    if (n.kind == gxNodeCurrent) {
        Span(f, n.row_offset, lo, hi, depth + 1);
        Span(f, n.col_offset, lo, hi, depth + 1);
    }
}

// One cell of a recalculation walk: where it stands among its nodes. A frame inside a range
// reference owns the top entry of the walk's iterator stack.
struct Frame {
    GXCell* cell;
    // Next node of the formula to read as a reference.
    uint32_t node = 0;
    // Node indices to pass over, those of the constraint expression; the default 1..0 is empty.
    int16_t skipLo = 1, skipHi = 0;
    // Lowest walk number reachable from this cell through cells still open, as in Tarjan's
    // strongly connected components.
    int low = 0;
    // Set while precedents come from the iterator at the top of iters_.
    bool inRange = false;
    // The cell must be evaluated: it was marked for recalculation, or a precedent has a newer
    // stamp.
    bool needed = false;
    // The cell reads itself, which makes a one-cell set a cycle.
    bool selfLoop = false;
};

class Walk {
public:
    Walk(int handle, GXSheet* s) : handle_(handle), s_(s) {}

    // Brings x up to date after its precedents, without recursion: a chain of any length
    // needs no deeper native stack. Cycles are found as strongly connected sets, so every
    // cell of a cycle is marked, and a cell that only reads a cycle is not.
    void Run(GXCell* x)
    {
        // Walk numbers restart at each run; cells closed by earlier runs have walk 0, so they
        // never lower another cell's low.
        counter_ = 0;
        Push(x);
        while (!stack_.empty()) {
            // An unvisited precedent is descended into; a visited one, finished or still on the
            // stack, only updates this frame.
            if (GXCell* p = NextPrecedent(stack_.back())) {
                if (!(p->flags & GX_CELL_VISITED))
                    Push(p);
                else
                    Edge(stack_.back(), p);
                continue;
            }
            // All precedents have been seen, so the cell finishes; its parent then takes its low
            // number and stamp through Edge.
            Frame f = stack_.back();
            stack_.pop_back();
            Finish(f);
            if (!stack_.empty()) Edge(stack_.back(), f.cell);
        }
        assert(open_.empty() && iters_.empty());
    }

private:
    void Push(GXCell* c)
    {
        // VISITED keeps the pass from walking the cell twice; EVALUATING is held until Finish.
        c->flags |= GX_CELL_VISITED | GX_CELL_EVALUATING;
        c->walk = ++counter_;
        open_.push_back(c);
        Frame f;
        f.cell = c;
        f.low = c->walk;
        f.needed = c->flags & GX_CELL_NEEDS_RECALC;
        // The constraint expression is not a precedent: NextPrecedent skips its node span.
        if (c->formula->constraint >= 0) {
            int lo = int(c->formula->nodes.size()), hi = -1;
            Span(*c->formula, c->formula->constraint, lo, hi);
            f.skipLo = int16_t(lo);
            f.skipHi = int16_t(hi);
        }
        stack_.push_back(f);
    }

    void Edge(Frame& f, GXCell* p)
    {
        // Only open cells have a nonzero walk number, so only they lower low.
        if (p->walk) f.low = std::min(f.low, p->walk);
        if (p == f.cell) f.selfLoop = true;
        // A cell stamped 4 that reads a precedent just evaluated under pass stamp 5 becomes
        // needed.
        if (f.cell->stamp < p->stamp) f.needed = true;
        // Reading a cell flagged as a cycle earlier in this pass also counts as finding one.
        if (p->flags & GX_CELL_CYCLE) s_->cycle_found = 1;
    }

    void Finish(const Frame& f)
    {
        GXCell* c = f.cell;
        // Evaluated after every precedent has finished; a cycle's cells are evaluated before the
        // cycle is known, and the sheet's further passes revisit them.
        if (f.needed) {
            gx_evaluate_cell(handle_, c);
            c->flags &= ~GX_CELL_NEEDS_RECALC;
            // The new stamp is what makes dependents needed in Edge.
            c->stamp = s_->recalc_stamp;
        }
        c->flags &= ~GX_CELL_EVALUATING;
        if (f.low != c->walk) {
            c->walk = f.low;  // still open: its cycle's first cell has not finished
            return;
        }
        // Its cycle is what was opened after it: look from the back, so a chain costs no search.
        auto found = std::find(open_.rbegin(), open_.rend(), c);
        assert(found != open_.rend());
        // found.base() - 1 turns the reverse iterator into a forward one at c; from there to the
        // end is c's set.
        auto first = found.base() - 1;
        // A set of two or more cells, or one cell reading itself, is a cycle; a lone cell is not.
        bool cycle = open_.end() - first > 1 || f.selfLoop;
        for (auto it = first; it != open_.end(); ++it) {
            (*it)->walk = 0;
            if (cycle) (*it)->flags |= GX_CELL_CYCLE;
        }
        if (cycle) s_->cycle_found = 1;
        open_.erase(first, open_.end());
    }

    // The next formula cell that f's formula refers to, or null when all have been seen.
    // Formulas without references are compared by stamp but not walked.
    GXCell* NextPrecedent(Frame& f)
    {
        const GXFormula& fm = *f.cell->formula;
        for (;;) {
            GXCell* c = nullptr;
            if (f.inRange) {
                // The range iterator is drained before the next node is read; an exhausted one is
                // popped and the node scan resumes.
                c = gx_range_iter_next(&iters_.back());
                if (!c) {
                    f.inRange = false;
                    iters_.pop_back();
                    continue;
                }
            } else {
                if (f.node >= fm.nodes.size()) return nullptr;
                int i = int(f.node++);
                const GXNode& n = fm.nodes[size_t(i)];
                // Constraint nodes and nodes flagged GX_NODE_NODEP add no ordering.
                if ((i >= f.skipLo && i <= f.skipHi) || (n.flags & GX_NODE_NODEP)) continue;
                GXRange r;
                // A "#" whose offset is computed is ordered by the cells of its offset only.
                if (!gx_node_reference(n, &r) && gx_current_reference(f.cell, n, &r) != 1) continue;
                // A one-cell reference is looked up directly; a larger one pushes an iterator over
                // its formula cells for this frame.
                if (Places(Plain(r)) == 1) {
                    c = gx_find_cell(handle_, r.Top(), r.Left());
                } else {
                    iters_.emplace_back();
                    gx_range_iter_init(handle_, r, &iters_.back(), GX_POOL_FORMULA);
                    f.inRange = true;
                    continue;
                }
            }
            // A place without a cell, or holding a plain value, has nothing to order.
            if (!c || !c->formula) continue;
            // Formulas with references are returned; Run decides whether to descend or only update
            // the frame.
            if (c->Type() == gxFormulaRefs) return c;
            // A formula without references still passes its stamp to this frame.
            Edge(f, c);
        }
    }

    int handle_;
    GXSheet* s_;
    std::vector<Frame> stack_;
    std::vector<GXRangeIter> iters_;
    std::vector<GXCell*> open_;  // cells whose cycle is not yet closed, in walk order
    int counter_ = 0;
};

// Every stored cell of pool 1, in pool order.
void AllFormulaCells(GXSheet* s, std::vector<GXCell*>& out)
{
    GXPoolIter it;
    gx_pool_iter_init(&s->pools[1], &it);
    while (GXCell* c = gx_pool_iter_next(&it))
        if (c->Stored()) out.push_back(c);
}

// Flags that belong to one pass and are cleared before each pass.
constexpr uint32_t kPassBits = GX_CELL_VISITED | GX_CELL_EVALUATING | GX_CELL_CYCLE;

}  // namespace

// Brings one formula cell and its precedents up to date within the current pass; a cell already
// visited in it, without a formula or not stored, returns at once.
void gx_recalc_cell(int handle, GXCell* cell)
{
    GXSheet* s = gx_sheet(handle);
    if (!s || !cell || !cell->formula || !cell->Stored() || (cell->flags & GX_CELL_VISITED)) return;
    // The walk runs between gx_begin_iteration and gx_end_iteration over all pools, and the value
    // begin returns is handed back to end.
    int pools = gx_begin_iteration(handle, GX_POOL_ALL);
    Walk(handle, s).Run(cell);
    gx_end_iteration(handle, pools);
}

// Runs one pass and returns the number of constraint violations, or 0 when constraints are not
// checked or the message slot is taken.
int gx_recalc_pass(int handle)
{
    GXSheet* s = gx_sheet(handle);
    if (!s) return 0;
    // A forced pass and an empty list take every formula cell, as a first pass must; otherwise
    // only the cells the changed ranges reach, through the index of dependents.
    std::vector<GXCell*> cells;
    size_t marked = 0;
    if (s->changed.empty() || (s->flags & GX_SHEET_FORCED)) {
        std::vector<GXCell*> seeds;
        // With changes recorded, seeds are computed only for their REACHED marks, which choose
        // which of all the cells get marked.
        if (!s->changed.empty()) Seeds(handle, s, seeds);
        AllFormulaCells(s, cells);
        for (GXCell* c : cells) {
            // Pass bits left by the previous pass are cleared on every cell, and REACHED just
            // below.
            c->flags &= ~kPassBits;
            if (s->changed.empty() || (c->flags & GX_CELL_REACHED)) {
                c->flags |= GX_CELL_NEEDS_RECALC;
                ++marked;
            }
            c->flags &= ~GX_CELL_REACHED;
        }
    } else {
        // Seeds come first in the list, so the first marked entries are exactly the cells to mark.
        // The closure cells are walked, but they are evaluated only when a precedent's stamp
        // becomes newer than theirs.
        Seeds(handle, s, cells);
        marked = cells.size();
        Closure(s, cells);
        for (size_t i = 0; i < cells.size(); ++i) {
            GXCell* c = cells[i];
            c->flags &= ~(kPassBits | GX_CELL_REACHED);
            if (i < marked) c->flags |= GX_CELL_NEEDS_RECALC;
        }
    }
    int pools = gx_begin_iteration(handle, GX_POOL_ALL);
    if (marked) {
        // A fresh stamp per pass makes every cell evaluated now newer than every cell that was
        // not.
        ++s->recalc_stamp;
        // Cells are walked only when recalc_method is 1; under any other method the marks stay
        // set.
        if (s->recalc_method == 1) {
            Walk walk(handle, s);
            for (GXCell* c : cells)
                if (c->Stored() && !(c->flags & GX_CELL_VISITED)) walk.Run(c);
        }
    }
    gx_end_iteration(handle, pools);
    // Constraints are checked only when enabled and when the message slot is free; a count of 0
    // leaves the message as it is.
    if (!s->constraint_check || !s->message_free) return 0;
    // Value and formula pools are counted separately and summed; one violation in each gives 2 and
    // the plural message.
    int n = gx_count_violations(handle, GX_POOL_VALUE) + gx_count_violations(handle, GX_POOL_FORMULA);
    if (n == 1) {
        s->message = "There is 1 constraint violation!";
        s->message_free = 0;
    } else if (n > 1) {
        s->message = "There are " + std::to_string(n) + " constraint violations!";
        s->message_free = 0;
    }
    return n;
}

// Recalculates after the recorded changes and clears them. It returns 0 only for a missing sheet
// or manual recalculation, where the changes are dropped without recalculating.
int gx_recalc_sheet(int handle)
{
    GXSheet* s = gx_sheet(handle);
    if (!s) return 0;
    if (s->manual_recalc) {
        gx_clear_changed_ranges(handle);
        return 0;
    }
    s->flags |= GX_SHEET_RECALCULATING;
    s->cycle_found = 0;
    gx_recalc_pass(handle);
    // Any cycle triggers up to iterations further passes over the same changed ranges; with
    // constraint checking on, a pass returning 0 ends them early.
    if (s->cycle_found) {
        s->flags |= GX_SHEET_ITERATING;
        for (int i = 0; i < s->iterations; ++i)
            if (gx_recalc_pass(handle) == 0 && s->constraint_check) break;
    }
    gx_clear_changed_ranges(handle);
    // Every sheet flag is cleared, including GX_SHEET_FORCED set by the caller.
    s->flags = 0;
    return 1;
}

// Runs even under manual recalculation and walks every formula cell. It marks all of them when
// nothing was recorded, else the seeds, then restores manual_recalc.
int gx_recalc_sheet_forced(int handle)
{
    GXSheet* s = gx_sheet(handle);
    if (!s) return 0;
    int manual = s->manual_recalc;
    s->manual_recalc = 0;
    s->flags |= GX_SHEET_FORCED;
    int r = gx_recalc_sheet(handle);
    s->flags = 0;
    s->manual_recalc = manual;
    return r;
}

// Evaluates the constraint at the cell's own place, and only a numeric 0 is a violation, so
// errors, text and any nonzero number pass. A change in the violation state sets GX_CELL_CHANGED.
int gx_check_constraint(int handle, GXCell* cell)
{
    if (!cell || !cell->formula || cell->formula->constraint < 0) return 0;
    GXValue v = gx_eval_expression(handle, cell->row, cell->column, *cell->formula, cell->formula->constraint);
    gx_result_to_cell_value(v);
    bool violated = v.type == gxvNumber && v.number == 0;
    uint32_t before = cell->flags & GX_CELL_CONSTRAINT;
    if (violated)
        cell->flags |= GX_CELL_CONSTRAINT;
    else
        cell->flags &= ~GX_CELL_CONSTRAINT;
    if ((cell->flags & GX_CELL_CONSTRAINT) != before) cell->flags |= GX_CELL_CHANGED;
    return violated ? 1 : 0;
}

// pool is a bitmask in which bit i selects pools[i], for i from 0 to 2; cells whose kind is
// gxError are not checked.
int gx_count_violations(int handle, int pool)
{
    GXSheet* s = gx_sheet(handle);
    if (!s) return 0;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(pool & (1 << i))) continue;
        GXPoolIter it;
        gx_pool_iter_init(&s->pools[i], &it);
        while (GXCell* c = gx_pool_iter_next(&it))
            if (c->Stored() && c->formula && c->formula->constraint >= 0 && c->Kind() != gxError)
                n += gx_check_constraint(handle, c);
    }
    return n;
}

// Stores the range's corners, normalized; an invalid range is dropped, and one the key set already
// holds is not listed again.
void gx_record_changed_range(int handle, const GXRange& range)
{
    GXSheet* s = gx_sheet(handle);
    GXRange r = Plain(range);
    if (!s || !gx_normalize_range(&r)) return;
    if (s->changed_keys.insert(r).second) s->changed.push_back(r);
}

void gx_clear_changed_ranges(int handle)
{
    if (GXSheet* s = gx_sheet(handle)) {
        s->changed.clear();
        // Clearing keeps (and wipes) every bucket a bulk load grew; a fresh set costs nothing.
        std::unordered_set<GXRange, GXRangeHash>().swap(s->changed_keys);
    }
}

// Tells whether the recorded changes reach the cell directly. With none recorded every cell
// counts, as in a full pass; otherwise the cell must lie in a changed range or have a reference
// overlapping one.
int gx_cell_is_affected(int handle, GXCell* cell)
{
    GXSheet* s = gx_sheet(handle);
    if (!s || !cell) return 0;
    if (s->changed.empty()) return 1;
    for (const GXRange& r : s->changed)
        if (Contains(r, cell->row, cell->column)) return 1;
    bool hit = false;
    if (cell->formula)
        for (const GXNode& n : cell->formula->nodes) {
            GXRange ref;
            if (!gx_node_reference(n, &ref) && !gx_current_reference(cell, n, &ref)) continue;
            for (const GXRange& r : s->changed) hit = hit || gx_ranges_overlap(Plain(ref), r);
        }
    return hit ? 1 : 0;
}
