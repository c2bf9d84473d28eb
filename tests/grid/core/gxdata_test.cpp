/*
 * Checks the grid's cell data store and its keyed maps. Helpers write the values 1 to 8 down
 * column 1 and into the row base styles, then read them back one character per row. That turns
 * moves, inserts and removals into strings such as "14567238", with "-" for an empty cell, and
 * type -1 shows whether the base styles move with the cells. Further tests cover the merge modes
 * of storing a style, number detection through the formatter held in the app data, deep
 * assignment, DWORD-keyed maps whose keys shift with rows, and archive round trips.
 */
#include "grid/core/gxdata.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <gtest/gtest.h>

#include "grid/core/gxcoll.h"
#include "grid/core/gxserial.h"
#include "grid/core/gxstate.h"
#include "gxtesthelp.h"

namespace {

// Returns "-" where no style is stored, so an empty cell shows up as "-" in the compared strings.
CString ValueAt(const CGXData& d, ROWCOL r, ROWCOL c, int type = 0)
{
    const CGXStyle* s = d.LookupStyleRowCol(r, c, type);
    return s ? s->GetValue() : CString("-");
}

// Rows 1..8 hold "1".."8" in column 1 and as row base styles.
void FillRows(CGXData& d)
{
    for (ROWCOL r = 1; r <= 8; r++) {
        CString v;
        v.Format("%u", r);
        d.StoreValueRowCol(r, 1, v, gxOverride);
        d.StoreValueRowCol(r, 0, v, gxOverride, -1);
    }
}

std::string Column(const CGXData& d, int type = 0)
{
    std::string s;
    // Only the first character of each value is kept, which is enough because every value used is
    // a single digit.
    for (ROWCOL r = 1; r <= d.GetRowCount(); r++) s += std::string(ValueAt(d, r, 1, type).GetString()).substr(0, 1);
    return s;
}

TEST(GXData, StoreAndFetch)
{
    CGXData d;
    CGXStyle s;
    s.SetValue("x").SetHorizontalAlignment(1);
    d.StoreStyleRowCol(5, 3, &s, gxOverride);
    // Storing at (5, 3) grows the counts to 5 by 3. The style map also holds index 0, giving 6
    // rows, and row 5 holds 4 entries, columns 0 to 3.
    EXPECT_EQ(d.GetRowCount(), 5u);
    EXPECT_EQ(d.GetColCount(), 3u);
    EXPECT_EQ(d.m_pStyleMap.GetSize(), 6);
    EXPECT_EQ(d.m_pStyleMap.GetRow(5)->GetSize(), 4);

    struct Case {
        int mode;
        DWORD halign;
        bool wrap;
        const char* value;
    };
    CGXStyle change;
    change.SetHorizontalAlignment(2).SetWrapText(TRUE);
    // Override lets the change win (alignment 2, wrap added) and keeps the value. ApplyNew adds
    // only what is absent, so alignment stays 1. Copy replaces the whole style, so the value is
    // gone. Exclude removes alignment and wrap and keeps the value.
    const Case cases[] = {
        {gxOverride, 2, true, "x"},
        {gxApplyNew, 1, true, "x"},
        {gxCopy, 2, true, nullptr},
        {gxExclude, 99, false, "x"},
    };
    for (const Case& c : cases) {
        CGXData t;
        t.StoreStyleRowCol(2, 2, &s, gxOverride);
        t.StoreStyleRowCol(2, 2, &change, c.mode);
        CGXStyle got;
        ASSERT_TRUE(t.GetStyleRowCol(2, 2, got, gxCopy)) << c.mode;
        EXPECT_EQ(got.GetIncludeHorizontalAlignment() ? got.GetHorizontalAlignment() : 99, c.halign) << c.mode;
        EXPECT_EQ(bool(got.GetIncludeWrapText()), c.wrap) << c.mode;
        EXPECT_EQ(got.GetIncludeValue() ? std::string(got.GetValue()) : "none", c.value ? c.value : "none") << c.mode;
    }
    // Exclude into an empty cell stores nothing; no style removes.
    d.StoreStyleRowCol(1, 1, &s, gxExclude);
    EXPECT_EQ(d.LookupStyleRowCol(1, 1), nullptr);
    d.StoreStyleRowCol(5, 3, nullptr, gxRemove);
    EXPECT_EQ(d.LookupStyleRowCol(5, 3), nullptr);
    CGXStyle out;
    // Row 9 lies beyond the 5 rows stored, so the lookup fails.
    EXPECT_FALSE(d.GetStyleRowCol(9, 1, out, gxCopy));
    // Type -1: row 0 addresses the column's base style.
    d.StoreValueRowCol(0, 2, "colbase", gxOverride, -1);
    d.StoreValueRowCol(3, 0, "rowbase", gxOverride, -1);
    ASSERT_TRUE(d.GetStyleRowCol(0, 2, out, gxCopy, -1));
    EXPECT_EQ(out.GetValue(), "colbase");
    ASSERT_TRUE(d.GetStyleRowCol(3, 0, out, gxCopy, -1));
    EXPECT_EQ(out.GetValue(), "rowbase");
}

TEST(GXData, NumberDetection)
{
    // Accepts a text only when strtod consumes all of it, so "12.5" is a number and "abc" is not.
    struct Numbers : CGXAbstractNumberFormattingImp {
        BOOL ParseNumber(const char* p, double& v) override
        {
            char* e;
            v = std::strtod(p, &e);
            return e != p && *e == 0;
        }
    } numbers;
    GXGetAppData()->m_pNumberFormattingImp = &numbers;
    CGXData d;
    d.StoreValueRowCol(1, 1, "12.5", gxOverride, 1);
    d.StoreValueRowCol(1, 2, "abc", gxOverride, 1);
    // Type argument 0 asks for no detection, so "7" stays type 0.
    d.StoreValueRowCol(1, 3, "7", gxOverride, 0);
    EXPECT_EQ(d.LookupStyleRowCol(1, 1)->GetValueType(), 1u);
    EXPECT_EQ(d.LookupStyleRowCol(1, 2)->GetValueType(), 0u);
    EXPECT_EQ(d.LookupStyleRowCol(1, 3)->GetValueType(), 0u);
    // With no formatter installed, even "8" is not detected as a number.
    GXGetAppData()->m_pNumberFormattingImp = nullptr;
    d.StoreValueRowCol(1, 4, "8", gxOverride, 1);
    EXPECT_EQ(d.LookupStyleRowCol(1, 4)->GetValueType(), 0u);
}

TEST(GXData, RowAndColumnStructure)
{
    struct Case {
        const char* what;
        std::function<void(CGXData&)> op;
        const char* cells;
        ROWCOL rows;
    };
    // Tracing "12345678": moving 2 to 3 to 6 gives 1 4 5 6 7 2 3 8, so the block ends up at rows 6
    // and 7. Removing 10 to 12 lies beyond row 8 and changes nothing, while removing 5 to 12 is
    // clipped at 8 and leaves 4 rows. A count of 9 adds one empty row.
    const Case cases[] = {
        {"move 2-3 to 6", [](CGXData& d) { d.MoveRows(2, 3, 6); }, "14567238", 8},
        {"move 6-7 to 2", [](CGXData& d) { d.MoveRows(6, 7, 2); }, "16723458", 8},
        {"insert 2 at 3", [](CGXData& d) { d.InsertRows(3, 2); }, "12--345678", 10},
        {"remove 3-4", [](CGXData& d) { d.RemoveRows(3, 4); }, "125678", 6},
        {"remove 10-12", [](CGXData& d) { d.RemoveRows(10, 12); }, "12345678", 8},
        {"remove 5-12", [](CGXData& d) { d.RemoveRows(5, 12); }, "1234", 4},
        {"set count 3", [](CGXData& d) { d.SetRowCount(3); }, "123", 3},
        {"set count 9", [](CGXData& d) { d.SetRowCount(9); }, "12345678-", 9},
    };
    for (const Case& c : cases) {
        CGXData d;
        FillRows(d);
        c.op(d);
        EXPECT_EQ(d.GetRowCount(), c.rows) << c.what;
        EXPECT_EQ(Column(d), c.cells) << c.what;
        // The same string read through type -1 shows that the row base styles followed every
        // change.
        EXPECT_EQ(Column(d, -1), c.cells) << c.what << " (row bases)";
    }

    CGXData d;
    for (ROWCOL c = 1; c <= 5; c++) {
        CString v;
        v.Format("%u", c);
        d.StoreValueRowCol(2, c, v, gxOverride);
        d.StoreValueRowCol(0, c, v, gxOverride, -1);
    }
    auto row = [&](int type) {
        std::string s;
        for (ROWCOL c = 1; c <= d.GetColCount(); c++)
            s += std::string(ValueAt(d, type == -1 ? 0 : 2, c, type).GetString());
        return s;
    };
    // Column 1 goes to position 4, giving "23415". Inserting at 2 adds an empty column, and
    // removing columns 1 to 2 drops "2-". Removing 3 to 100 is clipped, leaving 2 columns.
    d.MoveCols(1, 1, 4);
    EXPECT_EQ(row(0), "23415");
    EXPECT_EQ(row(-1), "23415");
    d.InsertCols(2, 1);
    EXPECT_EQ(row(0), "2-3415");
    d.RemoveCols(1, 2);
    EXPECT_EQ(row(0), "3415");
    d.RemoveCols(3, 100);
    EXPECT_EQ(d.GetColCount(), 2u);
    EXPECT_EQ(row(-1), "34");
}

TEST(GXData, AssignIsDeep)
{
    CGXData a;
    FillRows(a);
    CGXData b;
    // Assign copies the styles themselves, so changing `a` leaves `b` alone and the two hold
    // different style objects. DeleteContents drops the styles but keeps the row count of 8.
    b.Assign(a);
    a.StoreValueRowCol(1, 1, "changed", gxOverride);
    EXPECT_EQ(ValueAt(b, 1, 1), "1");
    EXPECT_EQ(b.GetRowCount(), 8u);
    EXPECT_NE(a.LookupStyleRowCol(2, 1), b.LookupStyleRowCol(2, 1));
    b.DeleteContents();
    EXPECT_EQ(b.LookupStyleRowCol(2, 1), nullptr);
    EXPECT_EQ(b.GetRowCount(), 8u);
}

TEST(GXCollections, KeysFollowRows)
{
    CGXCollMapDWordToLong m(17);
    m[1] = 10;
    m[5] = 50;
    m[9] = 90;
    // Removing keys 4 to 6 deletes key 5 and shifts key 9 down by three to 6. Inserting three keys
    // at 2 shifts 6 back up to 9 and leaves 1 where it is.
    m.RemoveKeys(4, 6);
    LONG v;
    EXPECT_TRUE(m.Lookup(1, v));
    EXPECT_TRUE(m.Lookup(6, v));
    EXPECT_EQ(v, 90);
    EXPECT_EQ(m.GetCount(), 2);
    m.InsertKeys(2, 3);
    EXPECT_TRUE(m.Lookup(1, v));
    EXPECT_TRUE(m.Lookup(9, v));
    EXPECT_FALSE(m.Lookup(6, v));
    m.MoveKeys(9, 9, 1);  // row 9 moves to 1, row 1 to 2
    EXPECT_TRUE(m.Lookup(1, v));
    EXPECT_EQ(v, 90);
    EXPECT_TRUE(m.Lookup(2, v));
    EXPECT_EQ(v, 10);
    EXPECT_TRUE(m.RemoveKey(2));
    EXPECT_FALSE(m.RemoveKey(2));
}

TEST(GXCollections, SizeMapArchive)
{
    CGXMapDWordToLong m(257);
    m[0] = 6000;
    m[3] = -5;
    const Bytes bytes = StoreBytes([&](CArchive& ar) { m.Serialize(ar); });
    // 18 bytes for two entries matches a two-byte count followed by eight bytes per entry.
    EXPECT_EQ(bytes.size(), 2u + 16u);
    CGXMapDWordToLong back(257);
    // Loading merges into what is there: key 7 stays and keys 0 and 3 join it, making 3 entries.
    back[7] = 1;  // loading adds to what is there
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetCount(), 3);
    LONG v;
    EXPECT_TRUE(back.Lookup(3, v));
    EXPECT_EQ(v, -5);

    CGXCollMapDWordToString texts;
    texts[4] = "four";
    CGXCollMapDWordToString textsBack;
    LoadBytes(StoreBytes([&](CArchive& ar) { texts.Serialize(ar); }), [&](CArchive& ar) { textsBack.Serialize(ar); });
    CString t;
    EXPECT_TRUE(textsBack.Lookup(4, t));
    EXPECT_EQ(t, "four");
}

}  // namespace

namespace {

TEST(GXCollections, CellToObjectMap)
{
    GXInstallDocSerializeImp();
    CGXMapCellToOb m;
    m.SetAt(3, 4, new CGXStyle(CGXStyle().SetValue("a")));
    // Row 70000 is above 65535. The second store at (3, 4) replaces the first, so the count stays
    // 2. Lookup(4, 3) fails, so row and column are not interchangeable.
    m.SetAt(70000, 4, new CGXStyle(CGXStyle().SetValue("b")));
    m.SetAt(3, 4, new CGXStyle(CGXStyle().SetValue("c")));  // replaces, freeing the old one
    EXPECT_EQ(m.GetCount(), 2);
    CObject* p = nullptr;
    ASSERT_TRUE(m.Lookup(3, 4, p));
    EXPECT_EQ(static_cast<CGXStyle*>(p)->GetValue(), "c");
    EXPECT_FALSE(m.Lookup(4, 3, p));

    CGXMapCellToOb back;
    LoadBytes(StoreBytes([&](CArchive& ar) { m.Serialize(ar); }), [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetCount(), 2);
    ASSERT_TRUE(back.Lookup(70000, 4, p));
    EXPECT_EQ(static_cast<CGXStyle*>(p)->GetValue(), "b");
    EXPECT_TRUE(back.RemoveKey(70000, 4));
    EXPECT_FALSE(back.RemoveKey(70000, 4));

    // The same key twice is refused without leaking or freeing what the archive still names.
    CGXStyle s, s2;
    // Writes the same layout the map stores, a WORD count followed by row, column and object for
    // each entry, with both entries at (1, 1). Loading it must throw CArchiveException.
    const Bytes twice = StoreBytes([&](CArchive& ar) {
        ar << WORD(2) << DWORD(1) << DWORD(1);
        ar.WriteObject(&s);
        ar << DWORD(1) << DWORD(1);
        ar.WriteObject(&s2);
    });
    CGXMapCellToOb bad;
    LoadBytes(twice, [&](CArchive& ar) { EXPECT_THROW(bad.Serialize(ar), CArchiveException); });
}

}  // namespace
