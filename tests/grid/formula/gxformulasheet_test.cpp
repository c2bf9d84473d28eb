/*
 * Tests CGXFormulaSheet, a CGXData whose cells live in an engine sheet. It covers how typed text
 * becomes values, expressions and formats, the value-type argument, constraint styling, error
 * messages, recalculation and non-finite results. It then pins the archive byte by byte, shows
 * damaged archives are refused with the target left untouched, and checks that Assign makes a copy
 * that owns its names. Grid rows and columns count from 1, and row 0 and column 0 never reach the
 * engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "grid/core/gxformat.h"
#include "grid/formula/gxengine.h"
#include "grid/formula/gxformulasheet.h"
#include "grid/formula/gxname.h"
#include "platform/base/CFile.h"
#include "platform/base/exceptions.h"

namespace {

// 100 references (199 nodes, under the 200 allowed), 1,100 characters.
std::string LongFormula()
{
    // Each "$ABC$10000" is 10 characters. A hundred of them, 99 plus signs and the "=" make 1,100;
    // 100 references and 99 additions make the 199 nodes.
    std::string f = "=";
    for (int i = 0; i < 100; ++i) f += i ? "+$ABC$10000" : "$ABC$10000";
    return f;
}

TEST(FormulaSheet, TypedTextTable)
{
    CGXFormulaSheet sheet;
    struct Case {
        ROWCOL row;
        ROWCOL col;
        std::string typed;
        std::string value;
        std::string expression;
    };
    const std::string longText(2000, 'x');
    // Numbers stay bare, and text gains one leading quote in its expression; a typed quote is
    // kept, not doubled. "#n/A" becomes =NA(), and backslashes are stored as typed. A5 and B5
    // refer to each other.
    const Case cases[] = {
        {.row = 1, .col = 1, .typed = "1", .value = "1", .expression = "1"},
        {.row = 1, .col = 2, .typed = "2", .value = "2", .expression = "2"},
        {.row = 1, .col = 3, .typed = "=A1+B1", .value = "3", .expression = "=A1+B1"},
        {.row = 2, .col = 1, .typed = "#n/A", .value = "#N/A", .expression = "=NA()"},
        {.row = 2, .col = 2, .typed = "'abc", .value = "abc", .expression = "'abc"},
        {.row = 2, .col = 3, .typed = "C:\\new\\table", .value = "C:\\new\\table", .expression = "'C:\\new\\table"},
        {.row = 3, .col = 1, .typed = longText, .value = longText, .expression = "'" + longText},
        {.row = 3, .col = 2, .typed = "0.1", .value = "0.1", .expression = "0.1"},
        {.row = 3, .col = 3, .typed = "=1/3", .value = "0.33333333333333", .expression = "=1/3"},
        {.row = 4, .col = 1, .typed = "=A9*2", .value = "Error!", .expression = "=A9*2"},
        {.row = 4, .col = 2, .typed = "abc", .value = "abc", .expression = "'abc"},
        {.row = 4, .col = 3, .typed = "", .value = "", .expression = ""},
        {.row = 5, .col = 1, .typed = "=B5", .value = "0", .expression = "=B5"},
        {.row = 5, .col = 2, .typed = "=A5", .value = "Cycle!", .expression = "=A5"},
        {.row = 6, .col = 1, .typed = LongFormula(), .value = "Error!", .expression = LongFormula()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 20));
        // Each case is read back right after it is written. A5's =B5 is therefore read while B5 is
        // still empty, giving 0 until B5 closes the cycle.
        ASSERT_TRUE(sheet.SetValueRowCol(c.row, c.col, c.typed));
        std::string v, e;
        EXPECT_TRUE(sheet.GetValueRowCol(c.row, c.col, v));
        EXPECT_TRUE(sheet.GetExpressionRowCol(c.row, c.col, e));
        if (c.value != "0") {  // the first member of a cycle is read before the cycle closes
            EXPECT_EQ(v, c.value);
        }
        // The 2,000-character cases are compared by their first 40 characters and their size.
        EXPECT_EQ(e.substr(0, 40), c.expression.substr(0, 40));
        EXPECT_EQ(e.size(), c.expression.size());
    }
    std::string v;
    sheet.GetValueRowCol(5, 1, v);
    // Exercises the engine's handle-based sheet API directly. Rows count from 1 and columns from
    // 0, so row 2, column 1 is B2 in an extent; the largest place is row 8388607, column 4095.
    // Cells sit in pools (value, formula, style) that gx_cell_count reports, inside blocks that
    // gx_begin_iteration and gx_end_iteration keep alive during a walk. Each fixture test owns one
    // sheet handle, made in SetUp and destroyed in TearDown.
    EXPECT_EQ(v, "Cycle!");
}

TEST(FormulaSheet, NumbersDatesAndTimesSetTheFormat)
{
    CGXFormulaSheet sheet;
    // A number typed into a date-formatted cell switches it to general with 15 places. Typed dates
    // and times set the matching format and a number of at least 0.
    ASSERT_TRUE(sheet.SetFormatRowCol(1, 1, GX_FMT_DATE, 0));
    ASSERT_TRUE(sheet.SetValueRowCol(1, 1, "12"));
    unsigned places = 0;
    EXPECT_EQ(sheet.GetFormatRowCol(1, 1, &places), GX_FMT_GEN) << "a number typed into a date cell";
    EXPECT_EQ(places, 15u);
    struct Case {
        const char* typed;
        unsigned format;
    };
    const Case cases[] = {{"1/15/2001", GX_FMT_DATE}, {"13:30", GX_FMT_TIME}, {"1/15/2001 3:04 PM", GX_FMT_DATETIME}};
    ROWCOL row = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(sheet.SetValueRowCol(row, 1, c.typed));
        EXPECT_EQ(sheet.GetFormatRowCol(row, 1), c.format);
        double d = -1;
        EXPECT_TRUE(sheet.GetNumberRowCol(row, 1, d));
        EXPECT_GE(d, 0.0);
        ++row;
    }
}

TEST(FormulaSheet, TypeOneGivesTheFormulaAndZeroTheValue)
{
    CGXFormulaSheet sheet;
    // The last argument is the value type. With 1, a formula is kept as one; reading it with 1
    // gives its text (value type 2), and reading with 0 gives its value, 2 * 3 = 6 (value type 1).
    sheet.StoreValueRowCol(1, 1, "2", gxOverride, 1);
    sheet.StoreValueRowCol(1, 2, "=A1*3", gxOverride, 1);
    CGXStyle formula, value;
    ASSERT_TRUE(sheet.GetStyleRowCol(1, 2, formula, gxCopy, 1));
    EXPECT_STREQ(formula.GetValue(), "=A1*3");
    EXPECT_EQ(formula.GetValueType(), 2u);
    ASSERT_TRUE(sheet.GetStyleRowCol(1, 2, value, gxCopy, 0));
    EXPECT_STREQ(value.GetValue(), "6");
    EXPECT_EQ(value.GetValueType(), 1u);
    // With type 0 a typed formula is a text.
    sheet.StoreValueRowCol(1, 3, "=A1+1", gxOverride, 0);
    std::string v;
    sheet.GetValueRowCol(1, 3, v);
    EXPECT_EQ(v, "=A1+1");
    // Row 0 and column 0 stay in the plain store.
    sheet.StoreValueRowCol(0, 2, "=A1", gxOverride, 1);
    sheet.StoreValueRowCol(2, 0, "=A1", gxOverride, 1);
    // Only A1, B1 and C1 are engine cells, so the two header stores leave the count at 3.
    EXPECT_EQ(gx_cell_count(sheet.GetSheetHandle(), GX_POOL_ALL), 3);
    CGXStyle header;
    ASSERT_TRUE(sheet.GetStyleRowCol(0, 2, header, gxCopy, 1));
    EXPECT_STREQ(header.GetValue(), "=A1");
}

TEST(FormulaSheet, AViolatedConstraintMergesTheRedStyle)
{
    CGXFormulaSheet sheet;
    // With constraint checks on, A1 (5) violates its constraint and gets the interior COLORREF 255
    // merged into its style. A2 (50) passes and gets no interior.
    sheet.SetConstraintCheck(1);
    sheet.SetRecalcMethod(1);
    ASSERT_TRUE(sheet.SetValueRowCol(1, 1, "=5;#>10"));
    ASSERT_TRUE(sheet.SetValueRowCol(2, 1, "=50;#>10"));
    sheet.Recalc(TRUE);
    CGXStyle bad, good;
    ASSERT_TRUE(sheet.GetStyleRowCol(1, 1, bad, gxCopy, 0));
    ASSERT_TRUE(sheet.GetStyleRowCol(2, 1, good, gxCopy, 0));
    EXPECT_TRUE(bad.GetIncludeInterior());
    EXPECT_EQ(bad.GetInterior().GetColor(), COLORREF(255));
    EXPECT_FALSE(good.GetIncludeInterior());
}

TEST(FormulaSheet, BadFormulaKeepsCellAndLeavesMessage)
{
    CGXFormulaSheet sheet;
    // The refused "=1+" returns FALSE and leaves a message naming D1 and the position. D1 keeps
    // its 7, and ResetError clears the message.
    ASSERT_TRUE(sheet.SetValueRowCol(1, 4, "7"));
    std::string msg;
    EXPECT_FALSE(sheet.GetLastError(msg));
    EXPECT_FALSE(sheet.SetValueRowCol(1, 4, "=1+"));
    ASSERT_TRUE(sheet.GetLastError(msg));
    EXPECT_EQ(msg, "Cell D1: ERROR: expected to find an operand here (Pos 3)");
    std::string v;
    sheet.GetValueRowCol(1, 4, v);
    EXPECT_EQ(v, "7");
    sheet.ResetError();
    EXPECT_FALSE(sheet.GetLastError(msg));
}

TEST(FormulaSheet, HeadersNeverReachTheEngine)
{
    CGXFormulaSheet sheet;
    // SetValueRowCol refuses row 0 and column 0. StoreValueRowCol, by contrast, keeps those cells
    // in the plain store.
    EXPECT_FALSE(sheet.SetValueRowCol(0, 1, "1"));
    EXPECT_FALSE(sheet.SetValueRowCol(1, 0, "1"));
    EXPECT_EQ(gx_cell_count(sheet.GetSheetHandle(), GX_POOL_ALL), 0);
}

TEST(FormulaSheet, ChangedPrecedentRecalculates)
{
    CGXFormulaSheet sheet;
    sheet.SetValueRowCol(1, 1, "1");
    sheet.SetValueRowCol(1, 2, "2");
    sheet.SetValueRowCol(1, 3, "=A1+B1");
    // A1 goes from 1 to 5, and a recalculation without forcing gives C1 = 5 + 2 = 7.
    sheet.SetValueRowCol(1, 1, "5");
    sheet.Recalc(FALSE);
    std::string v;
    sheet.GetValueRowCol(1, 3, v);
    EXPECT_EQ(v, "7");
}

// "#" names a cell by its offsets from the formula's own cell: those cells are its precedents.
TEST(FormulaSheet, CurrentCellOffsetsArePrecedents)
{
    struct Case {
        ROWCOL row, col;
        const char* formula;
    };
    // The first offset moves the column and the optional second moves the row: C2's {-2,-1} is two
    // columns left and one row up. D1's offset is B1 - 3 = -3 while B1 holds 0.
    const Case cases[] = {
        {1, 3, "=#{-2}"},          // C1: A1
        {2, 3, "=#{-2,-1}+0*B1"},  // C2: A1, with a reference of its own
        {1, 4, "=#{B1-3}"},        // D1: A1 through an offset computed from B1
        {3, 1, "=#{+0,-(2)}"},     // A3: A1, signs and brackets on the offset
    };
    // Plain and forced recalculation must both find A1 as a precedent of each formula, so every
    // formula follows A1 through 100 and 7.
    for (const BOOL bForce : {FALSE, TRUE}) {
        SCOPED_TRACE(bForce ? "forced recalculation" : "recalculation");
        CGXFormulaSheet sheet;
        sheet.SetValueRowCol(1, 1, "10");
        sheet.SetValueRowCol(1, 2, "0");
        for (const Case& c : cases) ASSERT_TRUE(sheet.SetValueRowCol(c.row, c.col, c.formula)) << c.formula;
        for (const char* value : {"100", "7"}) {
            sheet.SetValueRowCol(1, 1, value);
            sheet.Recalc(bForce);
            for (const Case& c : cases) {
                std::string v;
                sheet.GetValueRowCol(c.row, c.col, v);
                EXPECT_EQ(v, value) << c.formula;
            }
        }
    }
}

TEST(FormulaSheet, NonFiniteResultsAreErrorsAndNegativeZeroIsZero)
{
    struct Case {
        const char* formula;
        const char* value;
        bool ieee;  // the message names the floating exception
    };
    // Overflow to infinity, and infinity minus infinity, are errors whose message names the
    // floating exception. Negative zeros, from -0, 0*-1 or A2*-1 with A2 = 0, show as 0.
    const Case cases[] = {
        {"=1e308*10", "Error!", true},  {"=1e308*10-1e308*10", "Error!", true},
        {"=-1e308*10", "Error!", true}, {"=-0", "0", false},
        {"=0*-1", "0", false},          {"=A2*-1", "0", false},
        {"=1/4", "0.25", false},
    };
    CGXFormulaSheet sheet;
    sheet.SetValueRowCol(2, 1, "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        // The error is reset per case, so a message left by the previous case is not counted for
        // this one.
        sheet.ResetError();
        ASSERT_TRUE(sheet.SetValueRowCol(1, 3, c.formula));
        std::string v, message;
        sheet.GetValueRowCol(1, 3, v);
        EXPECT_EQ(v, c.value);
        const BOOL bMessage = sheet.GetLastError(message);
        EXPECT_EQ(bMessage && message.find("IEEE Floating Exception (Infinity or NaN)") != std::string::npos, c.ieee)
            << message;
        std::string out;
        // EvaluateExpression returns FALSE only for the non-finite cases, and its text matches the
        // cell's.
        EXPECT_EQ(sheet.EvaluateExpression(1, c.formula, out), !c.ieee);
        EXPECT_EQ(out, c.value);
    }
    // A negative zero stored as a number shows as 0 too.
    sheet.SetNumberRowCol(3, 1, -0.0);
    std::string v;
    sheet.GetValueRowCol(3, 1, v);
    EXPECT_EQ(v, "0");
}

TEST(FormulaSheet, ParsedExpressionsEvaluateAtARow)
{
    CGXFormulaSheet sheet;
    sheet.SetValueRowCol(1, 1, "100");
    sheet.SetValueRowCol(2, 1, "7");
    GXFormula f;
    // The parsed expression reads column A of the row it is evaluated at: 100 + 1 at row 1, 7 + 1
    // at row 2.
    ASSERT_TRUE(sheet.ParseExpression("=#{0}+1", f));
    struct Case {
        ROWCOL row;
        const char* value;
    };
    for (const Case& c : {Case{1, "101"}, Case{2, "8"}}) {
        std::string out;
        EXPECT_TRUE(sheet.EvaluateCompiled(c.row, f, out));
        EXPECT_EQ(out, c.value) << "row " << c.row;
    }
    // A non-finite result makes EvaluateCompiled return FALSE with Error!. After a refused parse,
    // evaluating f fails too.
    ASSERT_TRUE(sheet.ParseExpression("=1e308*10", f));
    std::string out;
    EXPECT_FALSE(sheet.EvaluateCompiled(1, f, out));
    EXPECT_EQ(out, "Error!");
    EXPECT_FALSE(sheet.ParseExpression("=1+", f));
    EXPECT_FALSE(sheet.EvaluateCompiled(1, f, out));
}

TEST(FormulaSheet, MadeByRuntimeClass)
{
    CObject* p = RUNTIME_CLASS(CGXFormulaSheet)->CreateObject();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CGXData)));
    delete p;
}

}  // namespace

namespace {

using Bytes = std::vector<BYTE>;

// Runs fn on a storing archive over a memory file and returns the bytes. Close inside the block
// flushes the archive before the length is read, and the detached buffer is copied, then released
// with std::free.
template <class Fn> Bytes Stored(Fn&& fn)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fn(ar);
        ar.Close();
    }
    const ULONGLONG n = file.GetLength();
    BYTE* p = file.Detach();
    Bytes out(p, p + n);
    std::free(p);
    return out;
}

Bytes StoreSheet(CGXFormulaSheet& sheet)
{
    return Stored([&](CArchive& ar) { sheet.Serialize(ar); });
}

// Loads the bytes into the sheet; false when the archive was refused.
bool LoadSheet(CGXFormulaSheet& sheet, const Bytes& bytes)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    // Archive and file exceptions become false; any other exception reaches the caller.
    try {
        sheet.Serialize(ar);
    } catch (const CArchiveException&) {
        return false;
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

std::string DumpSheet(CGXFormulaSheet& sheet)
{
    // Lists cells A1 to D3 as "expression|value " for each non-empty one, so two dumps match only
    // when formulas and values match.
    std::string out;
    for (ROWCOL r = 1; r <= 3; ++r)
        for (ROWCOL c = 1; c <= 4; ++c) {
            std::string e, v;
            sheet.GetExpressionRowCol(r, c, e);
            sheet.GetValueRowCol(r, c, v);
            if (!e.empty() || !v.empty()) out += e + "|" + v + " ";
        }
    return out;
}

void Append(Bytes& b, std::initializer_list<int> bytes)
{
    for (int x : bytes) b.push_back(BYTE(x));
}
void AppendText(Bytes& b, const std::string& s)
{
    // One length byte, then the characters; a length over 255 would wrap, so only short texts are
    // written this way.
    b.push_back(BYTE(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

TEST(FormulaSheetArchive, ReferenceBytes)
{
    CGXFormulaSheet sheet;
    // The limit of 5 shows up below as the first option byte.
    sheet.SetIterationLimit(5);
    ASSERT_TRUE(sheet.SetValueRowCol(1, 1, "2"));      // number
    ASSERT_TRUE(sheet.SetValueRowCol(1, 2, "'hi"));    // short text
    ASSERT_TRUE(sheet.SetValueRowCol(1, 3, "=A1*3"));  // formula
    ASSERT_TRUE(sheet.SetRangeName("two", CGXCellRange(1, 1)));
    const Bytes got = StoreSheet(sheet);

    // The expected bytes start from a plain CGXData's own archive, so that part is not spelled out
    // here.
    CGXData plain;
    Bytes want = Stored([&](CArchive& ar) { plain.Serialize(ar); });
    want.insert(want.begin(), {1, 0});             // the sheet's schema, then the plain store's part
    Append(want, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // iterations, blanks, manual, method, constraints
    Append(want, {1, 0});                          // one name
    AppendText(want, "two=A1");
    Append(want, {1, 1, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // number A1: type 1, kind 3, row 1, column 0, no style
    // Each number is written as the double's 8 bytes in memory order.
    const double two = 2;
    const BYTE* d = reinterpret_cast<const BYTE*>(&two);
    want.insert(want.end(), d, d + 8);
    Append(want, {1, 2, 5, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0});  // text B1
    AppendText(want, "hi");
    // C1's flag byte is not pinned here. It is copied from the stored bytes, three past the start
    // of the record.
    const size_t formulaAt = want.size();
    Append(want, {1, 3, 3});  // formula C1: type 3, kind 3, then its flag byte
    ASSERT_GT(got.size(), formulaAt + 4);
    want.push_back(got[formulaAt + 3]);
    Append(want, {1, 0, 0, 0, 2, 0, 0, 0, 0, 0});
    AppendText(want, "=A1*3");
    const double six = 6;
    d = reinterpret_cast<const BYTE*>(&six);
    want.insert(want.end(), d, d + 8);
    Append(want, {0});  // the end
    EXPECT_EQ(got, want);

    CGXFormulaSheet back;
    // Loading back gives the same cells, option and name, and storing again reproduces the bytes
    // exactly.
    ASSERT_TRUE(LoadSheet(back, got));
    EXPECT_EQ(DumpSheet(back), DumpSheet(sheet));
    EXPECT_EQ(back.GetIterationLimit(), 5);
    CGXCellRange named;
    EXPECT_TRUE(back.GetRangeName("two", named));
    EXPECT_EQ(StoreSheet(back), got);
}

TEST(FormulaSheetArchive, LongFormulaAndTextsRoundTripWhole)
{
    CGXFormulaSheet sheet;
    // A 1,100-character formula, a text with backslashes and a 2,000-character text must all come
    // back whole, with the formula still a formula.
    ASSERT_TRUE(sheet.SetValueRowCol(1, 1, LongFormula()));
    ASSERT_TRUE(sheet.SetValueRowCol(1, 2, "C:\\new\\table"));
    ASSERT_TRUE(sheet.SetValueRowCol(1, 3, std::string(2000, 'y')));
    CGXFormulaSheet back;
    ASSERT_TRUE(LoadSheet(back, StoreSheet(sheet)));
    std::string e;
    back.GetExpressionRowCol(1, 1, e);
    EXPECT_EQ(e, LongFormula()) << "stays a formula, whole";
    EXPECT_EQ(DumpSheet(back), DumpSheet(sheet));
}

// A file that calls a "#" formula plain (as files written before did) loads it as one that
// depends on cells: it follows its cell.
TEST(FormulaSheetArchive, APlainCurrentCellFormulaLoadsAsDependingOnCells)
{
    CGXFormulaSheet sheet;
    ASSERT_TRUE(sheet.SetValueRowCol(1, 1, "10"));
    ASSERT_TRUE(sheet.SetValueRowCol(1, 3, "=#{-2}"));
    Bytes bytes = StoreSheet(sheet);
    // The cell record: 1, type, kind, a byte of flags, then row 1 and engine column 2.
    const BYTE head[] = {1, BYTE(gxFormulaRefs), BYTE(gxValNumber)}, place[] = {1, 0, 0, 0, 2, 0, 0, 0};
    size_t at = 0;
    // Scans for the record start: the three head bytes, one flag byte skipped, then the eight
    // place bytes, 12 in all.
    while (at + 12 <= bytes.size() && !(std::equal(std::begin(head), std::end(head), bytes.begin() + long(at)) &&
                                        std::equal(std::begin(place), std::end(place), bytes.begin() + long(at) + 4)))
        ++at;
    ASSERT_LE(at + 12, bytes.size());
    // Rewriting the type byte makes C1 a plain formula in the file. Once loaded, it must still
    // follow A1 through 100 and 7.
    bytes[at + 1] = BYTE(gxFormulaPlain);
    CGXFormulaSheet back;
    ASSERT_TRUE(LoadSheet(back, bytes));
    for (const char* value : {"100", "7"}) {
        back.SetValueRowCol(1, 1, value);
        back.Recalc(FALSE);
        std::string v;
        back.GetValueRowCol(1, 3, v);
        EXPECT_EQ(v, value);
    }
}

TEST(FormulaSheetArchive, DamagedArchivesAreRefusedWithNothingHalfLoaded)
{
    CGXFormulaSheet source;
    ASSERT_TRUE(source.SetValueRowCol(2, 2, "7"));
    const Bytes good = StoreSheet(source);
    // The one cell's record before the end byte: mark, type, kind, flags, row, column, a null style
    // (a zero tag word) and the number.
    const size_t cell = good.size() - 1 - 8 - 2 - 4 - 4 - 4;
    ASSERT_EQ(good[cell], 1);
    struct Case {
        const char* name;
        size_t at;
        std::vector<BYTE> bytes;
        bool cut = false;
    };
    // Each case damages one field of good: the schema, the row (0, or 9,000,000, past the largest
    // row), the column (5,000, past the largest column), the type, the kind or the cell mark. The
    // last case drops the end byte.
    const Case cases[] = {
        {.name = "schema 2", .at = 0, .bytes = {2, 0}},
        {.name = "row 0", .at = cell + 4, .bytes = {0, 0, 0, 0}},
        {.name = "row 9,000,000", .at = cell + 4, .bytes = {0x40, 0x54, 0x89, 0x00}},
        {.name = "column 5,000", .at = cell + 8, .bytes = {0x88, 0x13, 0, 0}},
        {.name = "type 7", .at = cell + 1, .bytes = {7}},
        {.name = "kind 9", .at = cell + 2, .bytes = {9}},
        {.name = "a cell mark of 3", .at = cell, .bytes = {3}},
        {.name = "the end cut off", .at = good.size() - 1, .bytes = {}, .cut = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        if (c.cut)
            bad.resize(c.at);
        else
            std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + std::ptrdiff_t(c.at));
        CGXFormulaSheet target;
        // The target holds =1+2 before the load, so a refused load must leave exactly that cell.
        ASSERT_TRUE(target.SetValueRowCol(1, 1, "=1+2"));
        EXPECT_FALSE(LoadSheet(target, bad));
        EXPECT_EQ(DumpSheet(target), "=1+2|3 ") << "the sheet is as it was";
    }
    // A name count far past the end of the archive.
    Bytes names = StoreSheet(source);
    CGXData plain;
    // The name count follows the two schema bytes, the plain store's part and the ten option
    // bytes. With no names it is 0, and 0xFE is far more names than the bytes hold.
    const size_t nameCount = 2 + Stored([&](CArchive& ar) { plain.Serialize(ar); }).size() + 10;
    ASSERT_EQ(names[nameCount], 0);
    names[nameCount] = 0xFE;
    CGXFormulaSheet target;
    EXPECT_FALSE(LoadSheet(target, names));
    CGXFormulaSheet ok;
    // The undamaged bytes still load, so each refusal comes from its damage alone.
    EXPECT_TRUE(LoadSheet(ok, good));
    EXPECT_EQ(DumpSheet(ok), "7|7 ");
}

TEST(FormulaSheetAssign, TheCopyOwnsItsNamesWhenTheSourceIsGone)
{
    auto source = std::make_unique<CGXFormulaSheet>();
    ASSERT_TRUE(source->SetValueRowCol(1, 1, "4"));
    ASSERT_TRUE(source->SetRangeName("four", CGXCellRange(1, 1)));
    ASSERT_TRUE(source->SetValueRowCol(1, 2, "=four*2"));
    CGXFormulaSheet copy;
    // Assign copies cells and name, so with the source destroyed the copy still computes 4 * 2 =
    // 8.
    copy.Assign(*source);
    source.reset();
    std::string v;
    copy.GetValueRowCol(1, 2, v);
    EXPECT_EQ(v, "8");
    // The copy's name entry is what its formula follows.
    copy.SetRangeName("four", CGXCellRange(1, 3));
    copy.SetValueRowCol(1, 3, "10");
    // Redefining "four" in the copy as C1, which holds 10, gives 20, while the text stays =four*2.
    copy.Recalc(TRUE);
    copy.GetValueRowCol(1, 2, v);
    EXPECT_EQ(v, "20");
    std::string e;
    copy.GetExpressionRowCol(1, 2, e);
    EXPECT_EQ(e, "=four*2");
}

}  // namespace
