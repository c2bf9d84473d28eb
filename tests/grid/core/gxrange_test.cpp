/*
 * Unit tests for the cell range value type and the list that holds ranges. Small factories build
 * normalised cell, row, column and whole-table ranges, and a raw builder makes ranges marked not
 * valid. Table-driven cases check intersection, union, membership, expansion, interval merging,
 * index shifts for inserted, removed and moved rows and columns, and the archive stream.
 * Compile-time concepts check that a const list hands out no writable range. Each test builds its
 * own ranges and lists, so no state passes between tests.
 */
#include "grid/core/gxrange.h"

#include <concepts>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each factory starts from a default range, which is not valid, and returns whatever the setter
// returns, so the setters normalise and mark the range valid.
CGXCellRange Cells(ROWCOL t, ROWCOL l, ROWCOL b, ROWCOL r) { return CGXCellRange().SetCells(t, l, b, r); }
CGXCellRange Rows(ROWCOL a, ROWCOL b) { return CGXCellRange().SetRows(a, b); }
CGXCellRange Cols(ROWCOL a, ROWCOL b) { return CGXCellRange().SetCols(a, b); }
CGXCellRange Table() { return CGXCellRange().SetTable(); }
// Writes the fields directly and clears m_bValid, with no setter involved, so nothing is
// normalised. In the intersection table such wanted results are checked only for being not valid;
// their coordinates are not compared there.
CGXCellRange Invalid(DWORD kind, ROWCOL t, ROWCOL l, ROWCOL b, ROWCOL r)
{
    CGXCellRange x;
    x.m_nKind = kind;
    x.top = t, x.left = l, x.bottom = b, x.right = r;
    x.m_bValid = 0;
    return x;
}

TEST(CellRange, SetCellsNormalises)
{
    CGXCellRange r;
    // The corners may come in any order: (5, 7, 2, 3) becomes top 2, left 3, bottom 5, right 7.
    r.SetCells(5, 7, 2, 3);
    EXPECT_EQ(r, Cells(2, 3, 5, 7));
    EXPECT_EQ(r.top, 2u);
    EXPECT_EQ(r.left, 3u);
    EXPECT_EQ(r.bottom, 5u);
    EXPECT_EQ(r.right, 7u);
    EXPECT_TRUE(r.IsValid());
    // A default-constructed range is not valid and contains no cell, not even (0, 0).
    CGXCellRange e;
    EXPECT_FALSE(e.IsValid());
    EXPECT_FALSE(e.IsCellInRange(0, 0));
    // Rows and columns normalise the same way: (9, 4) starts at 4.
    EXPECT_EQ(Rows(9, 4).top, 4u);
    EXPECT_EQ(Cols(9, 4).left, 4u);
    // Unsigned order: 0xFFFFFFFF is the largest row.
    EXPECT_EQ(Cells(0xFFFFFFFF, 1, 3, 1).bottom, 0xFFFFFFFFu);
}

TEST(CellRange, Intersection)
{
    struct Case {
        CGXCellRange a, b, want;
    };
    // Rows crossed with columns give a cells block: rows 2-4 with column 3 give (2,3)-(4,3). A
    // whole-table operand returns the other one unchanged, kind included, so Rows(1, 2) with
    // Table() stays a rows range. Ranges that share an edge line meet in it: cells rows 1-5 and
    // 5-9 give row 5 alone, while 1-5 and 6-9 have nothing in common.
    const Case cases[] = {
        {Rows(2, 4), Cols(3, 3), Cells(2, 3, 4, 3)},
        {Cols(3, 3), Rows(2, 4), Cells(2, 3, 4, 3)},
        {Rows(2, 4), Cells(10, 1, 12, 1), Invalid(gxCells, 10, 1, 4, 1)},
        {Rows(2, 6), Cells(4, 1, 12, 3), Cells(4, 1, 6, 3)},
        {Rows(2, 6), Rows(4, 9), Rows(4, 6)},
        {Cols(2, 6), Cols(4, 9), Cols(4, 6)},
        {Cols(2, 6), Cells(1, 5, 3, 9), Cells(1, 5, 3, 6)},
        {Cells(1, 1, 5, 5), Cells(3, 3, 8, 8), Cells(3, 3, 5, 5)},
        {Cells(1, 1, 2, 2), Cells(3, 3, 8, 8), Invalid(gxCells, 3, 3, 2, 2)},
        {Table(), Cells(1, 2, 3, 4), Cells(1, 2, 3, 4)},
        {Rows(1, 2), Table(), Rows(1, 2)},
        // Ranges that share one row or one column at an edge, and ranges one apart.
        {Cells(1, 1, 5, 5), Cells(5, 2, 9, 4), Cells(5, 2, 5, 4)},
        {Cells(5, 2, 9, 4), Cells(1, 1, 5, 5), Cells(5, 2, 5, 4)},
        {Cells(1, 1, 5, 5), Cells(2, 5, 4, 9), Cells(2, 5, 4, 5)},
        {Cells(2, 5, 4, 9), Cells(1, 1, 5, 5), Cells(2, 5, 4, 5)},
        {Cells(1, 1, 5, 5), Cells(5, 5, 9, 9), Cells(5, 5, 5, 5)},
        {Rows(2, 4), Rows(4, 9), Rows(4, 4)},
        {Cols(2, 4), Cols(4, 9), Cols(4, 4)},
        {Rows(3, 3), Cells(1, 2, 8, 6), Cells(3, 2, 3, 6)},
        {Cols(3, 3), Cells(1, 2, 8, 6), Cells(1, 3, 8, 3)},
        {Cells(1, 1, 5, 5), Cells(6, 1, 9, 5), Invalid(gxCells, 6, 1, 5, 5)},
        {Cells(1, 1, 5, 5), Cells(1, 6, 5, 9), Invalid(gxCells, 1, 6, 5, 5)},
        {Rows(2, 4), Rows(5, 9), Invalid(gxRows, 5, 0, 4, 0)},
    };
    // IntersectOf's return value must equal the wanted range's validity. For an empty overlap,
    // such as rows 2-4 against cells from row 10, only the not-valid state of the result is
    // checked.
    for (const Case& c : cases) {
        // The case index is the pointer distance from the start of the array, so a failure names
        // its row in the table.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        CGXCellRange r;
        EXPECT_EQ(r.IntersectOf(c.a, c.b), c.want.IsValid());
        if (c.want.IsValid())
            EXPECT_EQ(r, c.want);
        else
            EXPECT_FALSE(r.IsValid());
    }
    // Either argument may be the result itself.
    CGXCellRange r = Rows(2, 4);
    // Here r is also the first argument, so IntersectOf has to read both operands before it writes
    // r.
    r.IntersectOf(r, Cols(3, 3));
    EXPECT_EQ(r, Cells(2, 3, 4, 3));
}

TEST(CellRange, UnionAndMembership)
{
    CGXCellRange r;
    // Union takes the widest kind: a rows range joined with a columns range covers every cell, so
    // the result is the table.
    r.UnionOf(Rows(1, 2), Cols(3, 4));
    EXPECT_TRUE(r.IsTable());
    // A columns range joined with a cells block stays a columns range spanning both. Columns 5-6
    // and 2-3 give columns 2-6, and the block's rows drop out.
    r.UnionOf(Cols(5, 6), Cells(1, 2, 3, 3));
    EXPECT_EQ(r, Cols(2, 6));
    r.UnionOf(Rows(5, 6), Cells(1, 2, 3, 3));
    EXPECT_EQ(r, Rows(1, 6));
    // Two cell blocks give their bounding box, rows 1-6 and columns 1-3, although the cells
    // between them were in neither block.
    r.UnionOf(Cells(5, 1, 6, 1), Cells(1, 2, 3, 3));
    EXPECT_EQ(r, Cells(1, 1, 6, 3));

    // A rows range holds any column of its rows, and a columns range holds any row of its columns,
    // however large the other index is.
    EXPECT_TRUE(Rows(2, 3).IsCellInRange(3, 999));
    EXPECT_FALSE(Rows(2, 3).IsCellInRange(4, 0));
    EXPECT_TRUE(Cols(2, 3).IsCellInRange(999, 2));
    EXPECT_TRUE(Table().IsCellInRange(7, 7));
    EXPECT_FALSE(Cells(1, 1, 2, 2).IsCellInRange(2, 3));

    CGXCellRange x = Rows(2, 3);
    // ExpandToCells turns a rows range into a cells block bounded by the given columns 1-20 and
    // keeps its rows. A table range takes the whole given box.
    x.ExpandToCells(1, 1, 10, 20);
    EXPECT_EQ(x, Cells(2, 1, 3, 20));
    x = Table();
    x.ExpandToCells(1, 1, 10, 20);
    EXPECT_EQ(x, Cells(1, 1, 10, 20));
    // CopyOrClear with a null source leaves the range not valid.
    x.CopyOrClear(nullptr);
    EXPECT_FALSE(x.IsValid());
}

}  // namespace

#include "gxtesthelp.h"

namespace {

// Walks the list from its head position with GetNextRange, which advances pos and returns the
// current range. It copies each range into a vector so a test can compare the whole list in one
// check.
std::vector<CGXCellRange> ToVector(const CGXRangeList& list)
{
    std::vector<CGXCellRange> v;
    for (POSITION pos = list.GetHeadPosition(); pos;) v.push_back(*list.GetNextRange(pos));
    return v;
}

TEST(RangeList, AssignReversesAndDropsInvalid)
{
    CGXRangeList a, b;
    a.AddRange(Cells(1, 1, 1, 1));
    a.AddRange(Invalid(gxCells, 0, 0, 0, 0));
    a.AddRange(Rows(2, 3));
    a.AddRange(Cols(4, 5));
    b.AddRange(Table());
    // Assign drops the not-valid entry and stores the rest in reverse order, and b's own table
    // range is gone.
    b.Assign(a);
    EXPECT_EQ(ToVector(b), (std::vector<CGXCellRange>{Cols(4, 5), Rows(2, 3), Cells(1, 1, 1, 1)}));
    // Assigning a list to itself keeps its three ranges.
    b.Assign(b);
    EXPECT_EQ(b.GetCount(), 3);
    EXPECT_TRUE(b.IsCellInList(2, 99));
    // Rows 2-3 is the only range that holds (2, 99). With that range passed as the third argument
    // the answer is false.
    EXPECT_FALSE(b.IsCellInList(2, 99, b.FindRangeContaining(2, 99)));
    // No range holds (9, 9), so the search returns nullptr.
    EXPECT_EQ(b.FindRangeContaining(9, 9), nullptr);
    EXPECT_TRUE(b.IntersectsRow(77));  // the columns range spans every row
    CGXRangeList rowsOnly;
    rowsOnly.AddRange(Rows(2, 3));
    EXPECT_FALSE(rowsOnly.IntersectsRow(4));
    EXPECT_TRUE(rowsOnly.IntersectsCol(4));
}

// A read-only view of a list (the parameter object hands out only those) reaches no range it
// could change: neither through the range accessors nor through the list's own element access.
template <class L>
concept WritableRange = requires(L& l, POSITION pos)
{
    {
        l.GetRange(pos)
        } -> std::same_as<CGXCellRange*>;
};
template <class L>
concept WritableNextRange = requires(L& l, POSITION pos)
{
    {
        l.GetNextRange(pos)
        } -> std::same_as<CGXCellRange*>;
};
template <class L>
concept WritableEntry = requires(L& l, POSITION pos)
{
    // static_cast is used here instead of same_as because GetAt and GetNext need not return
    // CGXCellRange* exactly. Casting a const result to a mutable pointer is ill-formed, which
    // makes the requirement fail.
    static_cast<CGXCellRange*>(l.GetAt(pos));
    static_cast<CGXCellRange*>(l.GetNext(pos));
};
template <class L>
concept WritableEnd = requires(L& l)
{
    static_cast<CGXCellRange*>(l.GetHead());
    static_cast<CGXCellRange*>(l.GetTail());
};
// The non-const list must pass all four checks, so when the const checks below fail it is because
// of const-ness and not a missing accessor.
static_assert(WritableRange<CGXRangeList> && WritableNextRange<CGXRangeList> && WritableEntry<CGXRangeList> &&
              WritableEnd<CGXRangeList>);
static_assert(!WritableRange<const CGXRangeList> && !WritableNextRange<const CGXRangeList> &&
              !WritableEntry<const CGXRangeList> && !WritableEnd<const CGXRangeList>);

TEST(RangeList, ReadOnlyViewSeesTheRangesTheListChanges)
{
    CGXRangeList list;
    const POSITION first = list.AddRange(Cells(1, 1, 2, 2));
    list.AddRange(Rows(5, 6));
    const CGXRangeList& view = list;
    EXPECT_EQ(view.GetRange(first), list.GetRange(first)) << "the same range, not a copy";
    *list.GetRange(first) = Cols(3, 4);
    // A write through the non-const list shows up in every later read through the view: by
    // position, at the head and tail, and by iteration.
    EXPECT_EQ(*view.GetRange(first), Cols(3, 4));
    EXPECT_EQ(*static_cast<const CGXCellRange*>(view.GetHead()), Cols(3, 4));
    EXPECT_EQ(*static_cast<const CGXCellRange*>(view.GetTail()), Rows(5, 6));
    EXPECT_EQ(ToVector(view), (std::vector<CGXCellRange>{Cols(3, 4), Rows(5, 6)}));
}

TEST(RangeList, Intervals)
{
    CGXRangeList l;
    l.AddRange(Cols(10, 12));
    l.AddRange(Cols(4, 6));
    l.AddRange(Cols(1, 3));
    l.AddRange(Cells(2, 5, 3, 5));
    CDWordArray f, t;
    // Column intervals are merged and sorted. Columns 1-3 and 4-6 touch and give 1-6, which
    // already covers the cells block's column 5; 10-12 stays separate. The call returns true.
    EXPECT_TRUE(l.GetColIntervals(100, f, t, FALSE));
    ASSERT_EQ(f.GetSize(), 2);
    EXPECT_EQ(f[0], 1u);
    EXPECT_EQ(t[0], 6u);
    EXPECT_EQ(f[1], 10u);
    EXPECT_EQ(t[1], 12u);

    l.AddRange(Rows(3, 4));
    // Once a rows range is present, the single interval reaches the column limit passed in, 20.
    EXPECT_TRUE(l.GetColIntervals(20, f, t, FALSE));  // a rows range spans every column
    ASSERT_EQ(f.GetSize(), 1);
    EXPECT_EQ(t[0], 20u);
    // With TRUE as the last argument only rows 3-4 come back: neither the column ranges nor the
    // cells block's rows 2-3 add to the result.
    EXPECT_TRUE(l.GetRowIntervals(50, f, t, TRUE));
    ASSERT_EQ(f.GetSize(), 1);
    EXPECT_EQ(f[0], 3u);
    EXPECT_EQ(t[0], 4u);
    CGXRangeList empty;
    // An empty list returns false and also empties the arrays that the previous call filled.
    EXPECT_FALSE(empty.GetRowIntervals(5, f, t, FALSE));
    EXPECT_EQ(f.GetSize(), 0);
}

TEST(RangeList, AdjustForInsertedRemovedMoved)
{
    struct Case {
        const char* what;
        CGXCellRange before;
        std::function<void(CGXRangeList&)> op;
        CGXCellRange after;
    };
    // Removing rows 3-5, three rows, moves later rows up by three (6-8 becomes 3-5) and trims a
    // range that spans them (2-8 becomes 2-5). A range lying wholly inside the removed rows
    // becomes not valid. The last argument caps the bottom, so with 4 the range 2-8 ends at 4.
    const Case cases[] = {
        {"remove 3-5 over 4-5", Rows(4, 5), [](CGXRangeList& l) { l.AdjustForRemovedRows(3, 5, 100); },
         Invalid(gxRows, 4, 0, 5, 0)},
        {"remove 3-5 over 2-8", Rows(2, 8), [](CGXRangeList& l) { l.AdjustForRemovedRows(3, 5, 100); }, Rows(2, 5)},
        {"remove 3-5 over 6-8", Cells(6, 1, 8, 2), [](CGXRangeList& l) { l.AdjustForRemovedRows(3, 5, 100); },
         Cells(3, 1, 5, 2)},
        {"remove 3-5 clipped", Rows(2, 8), [](CGXRangeList& l) { l.AdjustForRemovedRows(3, 5, 4); }, Rows(2, 4)},
        {"remove rows keeps columns", Cols(2, 3), [](CGXRangeList& l) { l.AdjustForRemovedRows(0, 5, 100); },
         Cols(2, 3)},
        {"remove cols 2-2", Cols(3, 4), [](CGXRangeList& l) { l.AdjustForRemovedCols(2, 2, 100); }, Cols(2, 3)},
        {"insert 2 at 3", Cells(2, 1, 4, 1), [](CGXRangeList& l) { l.ShiftRows(3, 2); }, Cells(2, 1, 6, 1)},
        {"insert cols", Cols(5, 5), [](CGXRangeList& l) { l.ShiftCols(1, 1); }, Cols(6, 6)},
        {"move 2-3 to 6", Rows(2, 3), [](CGXRangeList& l) { l.AdjustForMovedRows(2, 3, 6, 100); }, Rows(6, 7)},
        {"move 2-3 to 6, 4", Rows(4, 4), [](CGXRangeList& l) { l.AdjustForMovedRows(2, 3, 6, 100); }, Rows(2, 2)},
        {"move 6-7 to 2", Rows(6, 7), [](CGXRangeList& l) { l.AdjustForMovedRows(6, 7, 2, 100); }, Rows(2, 3)},
        {"move 6-7 to 2, 3", Cells(3, 1, 3, 1), [](CGXRangeList& l) { l.AdjustForMovedRows(6, 7, 2, 100); },
         Cells(5, 1, 5, 1)},
        {"move cols 1-1 to 3", Cols(2, 2), [](CGXRangeList& l) { l.AdjustForMovedCols(1, 1, 3, 100); }, Cols(1, 1)},
        {"move leaves before", Rows(1, 1), [](CGXRangeList& l) { l.AdjustForMovedRows(2, 3, 6, 100); }, Rows(1, 1)},
    };
    // Inserting two rows at 3 stretches a block that reaches past row 3, so 2-4 becomes 2-6.
    // Moving rows 2-3 to 6 carries them to 6-7 and moves the rows between up, so row 4 becomes 2.
    // Moving 6-7 to 2 works the other way, and row 3 becomes 5. A row before the moved block stays
    // put.
    for (const Case& c : cases) {
        // Each case starts from a fresh one-range list and reads the head range. An operation must
        // therefore change the range in place and keep it in the list, even when it becomes not
        // valid.
        CGXRangeList l;
        l.AddRange(c.before);
        c.op(l);
        EXPECT_EQ(*l.GetRange(l.GetHeadPosition()), c.after) << c.what;
    }
    // Single indexes follow the same rule: MoveRows(2, 3, 6) on rows 1-8.
    std::vector<ROWCOL> order(9);
    // GXMovedIndex maps each old index to its new one, and order records which old row lands in
    // each slot. Rows 2 and 3 land at 6 and 7, rows 4-7 move up to 2-5, rows 1 and 8 stay, and
    // slot 0 keeps 0.
    for (ROWCOL i = 1; i <= 8; i++) order[GXMovedIndex(i, 2, 3, 6)] = i;
    EXPECT_EQ(order, (std::vector<ROWCOL>{0, 1, 4, 5, 6, 7, 2, 3, 8}));
}

TEST(RangeList, Archive)
{
    CGXRangeList l;
    l.AddRange(Cells(1, 2, 3, 4));
    l.AddRange(Invalid(gxRows, 1, 0, 2, 0));
    l.AddRange(Table());
    const Bytes bytes = StoreBytes([&](CArchive& ar) { l.Serialize(ar); });
    // The not-valid rows range adds nothing to the stream. Only the cells range and the table
    // range are written, and loading gives back exactly those two.
    const Bytes want = ByteBuilder()
                           .word(1)
                           .dword(2)
                           .dword(1)
                           .dword(2)
                           .dword(3)
                           .dword(4)
                           .byte(0)
                           .byte(1)
                           .dword(0)
                           .dword(0)
                           .dword(0)
                           .dword(0)
                           .byte(3)
                           .byte(1)
                           .b;
    EXPECT_EQ(bytes, want);
    CGXRangeList back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(ToVector(back), (std::vector<CGXCellRange>{Cells(1, 2, 3, 4), Table()}));

    CGXRangeList bad;
    // This stream differs from a good one in its leading word and must be refused with
    // CArchiveException.
    LoadBytes(ByteBuilder().word(2).dword(0).b,
              [&](CArchive& ar) { EXPECT_THROW(bad.Serialize(ar), CArchiveException); });
    // A count the file cannot hold is refused before anything is allocated.
    LoadBytes(ByteBuilder().word(1).dword(0x7FFFFFFF).b,
              [&](CArchive& ar) { EXPECT_THROW(bad.Serialize(ar), CArchiveException); });
}

}  // namespace
