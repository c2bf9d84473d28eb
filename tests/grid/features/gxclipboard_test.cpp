// The grid's clipboard: table text and styles exchange, direct copy and move of
// blocks, cut, copy, paste and clear with undo, and the faults mended in them,
// each as a case.

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "gxcliptext.h"
#include "gxundomenu.h"
#include "../controls/gxgridfixture.h"
#include "grid/core/gxarchive.h"
#include "grid/core/gxdata.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxlongop.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxstymap.h"
#include "grid/features/gxcmd.h"
#include "grid/features/gxcopymove.h"
#include "grid/features/gxcutpaste.h"
#include "grid/features/gxdataexch.h"
#include "grid/features/gxdirectcopy.h"
#include "platform/base/CArchive.h"
#include "platform/sys/sharedfile.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/menu.h"

namespace {

// A cell store whose block move fails.
class RefusingMoveData : public CGXData {
public:
    // Reports every block move as failed without touching the store or the info pointer, so the
    // grid's own MoveCells has nothing to record and must pass FALSE up to its caller.
    BOOL MoveCells(const CGXCellRange&, ROWCOL, ROWCOL, CObject*&, BOOL) override { return FALSE; }
};

// A grid that cannot grow its rows.
class FixedRowsGrid : public CGXGridCore {
public:
    using CGXGridCore::CGXGridCore;
    // Stays FALSE while the grid is initialized and sized, so SetRowCount can still add rows; the
    // test turns it on only once the grid is set up.
    BOOL m_bFixed = FALSE;
    // While m_bFixed is set, every row insertion is refused before the base class sees it;
    // otherwise the call goes through unchanged.
    BOOL StoreInsertRows(ROWCOL nRow, ROWCOL nCount, BOOL bForce) override
    {
        return m_bFixed ? FALSE : CGXGridCore::StoreInsertRows(nRow, nCount, bForce);
    }
};

// The helpers wrap grid calls in short forms. Message box texts are read back from s_boxes.
// Answers to a box come from the PV_MSGBOX_ANSWERS variable, which a test sets only around the one
// call that asks.
class ClipboardTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // The undo history starts empty, so each test's UndoCount checks count only the commands
        // that the test itself made.
        m_grid->GetParam()->ClearUndoList();
        setenv("PV_MSGBOX_ANSWERS", "", 1);
        // The variable ends up removed, so no answer is waiting when a test starts.
        unsetenv("PV_MSGBOX_ANSWERS");
    }
    void TearDown() override
    {
        // It is removed again, so an answer set inside a test cannot carry over into the next one.
        unsetenv("PV_MSGBOX_ANSWERS");
        GridFixture::TearDown();
    }
    // Writes one cell through SetValueRange on a one-cell range, so the write goes through the
    // same path as a normal range write.
    void Put(ROWCOL r, ROWCOL c, LPCTSTR v) { m_grid->SetValueRange(CGXCellRange(r, c), v); }
    // An empty cell compares equal to "", which the tests use to show that nothing was written.
    std::string V(ROWCOL r, ROWCOL c) { return std::string(LPCTSTR(Value(r, c))); }
    void Select(const CGXCellRange& r) { m_grid->SetSelection(&r); }
    CGXGridParam& Param() { return *m_grid->GetParam(); }
    INT_PTR UndoCount() { return Param().GetCommandCount(GXHistory::Undo); }
    // Gives "" when there is nothing to undo. Otherwise it gives the display name of the newest
    // command, such as "Paste." after a text paste or "Move" after a direct cut is pasted.
    std::string UndoName()
    {
        if (!Param().HasCommands(GXHistory::Undo)) return "";
        return std::string(
            LPCTSTR(static_cast<CGXCommand*>(Param().GetLastCommand(GXHistory::Undo))->GetDisplayName()));
    }
    // Gives the text of the undo menu item, which adds "Undo " before the command's name, as in
    // "Undo Paste.".
    std::string UndoMenuText() { return GridUndoMenuText(*m_grid); }
    // Copies through CopyRange with a list built here, so no selection is needed and several areas
    // can be passed in one call.
    BOOL CopyList(std::initializer_list<CGXCellRange> ranges)
    {
        CGXRangeList list;
        for (const CGXCellRange& r : ranges) list.AddRange(r);
        return m_grid->CopyRange(list);
    }
    // With bNulInside the length also counts the terminating NUL. For example, "a\r\n" is passed
    // with length 4. Without it, the length stops at the last character, as text left by another
    // program does.
    BOOL PasteTextAt(const std::string& s, ROWCOL r, ROWCOL c, bool bNulInside = true)
    {
        return m_grid->PasteTextFromBuffer(s.c_str(), DWORD(s.size() + (bNulInside ? 1 : 0)), CGXCellRange(r, c));
    }
};

// ---- Text ----

TEST_F(ClipboardTest, TextEdgeCasesOfTheTablePart)
{
    // One case: the values written into row 2 from column 1 on, the clipboard flags, and the exact
    // text the copy must leave.
    struct Case {
        const char* name;
        std::vector<std::string> values;  // one row
        DWORD options;
        std::string text;
    };
    // A single cell copies with no line break, but a row of two ends in CR LF. A TAB inside a
    // value always becomes the two characters backslash and t. CR LF, lone CR and lone LF each
    // become a blank unless the flags add 0x1000, in which case they are written as escapes.
    const Case cases[] = {
        {"single cell", {"abc"}, 0x08, "abc"},
        {"one row of two", {"a", "b"}, 0x08, "a\tb\r\n"},
        {"TAB inside", {"x\ty"}, 0x08, "x\\ty"},
        {"TAB inside, escapes", {"x\ty"}, 0x1008, "x\\ty"},
        {"CR LF inside", {"x\r\ny"}, 0x08, "x y"},
        {"CR LF inside, escapes", {"x\r\ny"}, 0x1008, "x\\r\\ny"},
        {"lone CR and LF", {"a\rb\nc"}, 0x08, "a b c"},
        {"UTF-8", {"M\xC3\xBCller", "\xE6\x9D\xB1\xE4\xBA\xAC"}, 0x08, "M\xC3\xBCller\t\xE6\x9D\xB1\xE4\xBA\xAC\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are set before the values are written, so each case copies under its own
        // options.
        m_grid->SetClipboardFlags(c.options);
        // Cells left by an earlier case stay in row 2. For example, "b" from "one row of two" is
        // still in column 2 for the later one-cell cases.
        for (size_t i = 0; i < c.values.size(); ++i) Put(2, ROWCOL(1 + i), c.values[i].c_str());
        // The copied range is exactly as wide as this case's values, so the leftover cells from
        // earlier cases are never copied.
        EXPECT_TRUE(CopyList({CGXCellRange(2, 1, 2, ROWCOL(c.values.size()))}));
        EXPECT_EQ(ClipText(), c.text);
        // The grid also keeps the size of the block it copied, here one row by as many columns as
        // there are values.
        EXPECT_EQ(m_grid->GetCopiedRows(), 1u);
        EXPECT_EQ(m_grid->GetCopiedCols(), ROWCOL(c.values.size()));
    }
}

TEST_F(ClipboardTest, TextPastesBackByTheSameRules)
{
    struct Case {
        const char* name;
        std::string text;
        DWORD options;
        std::vector<std::string> values;
    };
    // Escapes are decoded only when the flags carry 0x1000. Without it, "\t" stays as two
    // characters. A backslash that starts no escape is kept, and so is a trailing one.
    const Case cases[] = {
        {"TAB escape without option stays two characters", "x\\ty", 0x08, {"x\\ty"}},
        {"TAB escape with option", "x\\ty", 0x1008, {"x\ty"}},
        {"CR LF escape with option", "x\\r\\ny", 0x1008, {"x\r\ny"}},
        {"other backslash stays", "a\\b\\", 0x1008, {"a\\b\\"}},
        {"UTF-8 row",
         "M\xC3\xBCller\t\xE6\x9D\xB1\xE4\xBA\xAC\r\n",
         0x08,
         {"M\xC3\xBCller", "\xE6\x9D\xB1\xE4\xBA\xAC"}},
    };
    // Every case pastes at row 3, column 1 and checks only the columns it wrote, so wider values
    // left by earlier cases do not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_grid->SetClipboardFlags(c.options);
        EXPECT_TRUE(PasteTextAt(c.text, 3, 1));
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(V(3, ROWCOL(1 + i)), c.values[i]);
    }
}

TEST_F(ClipboardTest, UnicodeValuesRoundTripThroughTheClipboard)
{
    Put(1, 1, "M\xC3\xBCller");
    Put(1, 2, "\xE6\x9D\xB1\xE4\xBA\xAC");
    m_grid->SetClipboardFlags(0x08);
    // Copy takes the selected block. Paste writes starting at the top left of the new selection,
    // so the second value lands in column 4.
    Select(CGXCellRange(1, 1, 1, 2));
    ASSERT_TRUE(m_grid->Copy());
    Select(CGXCellRange(5, 3));
    ASSERT_TRUE(m_grid->Paste());
    EXPECT_EQ(V(5, 3), "M\xC3\xBCller");
    EXPECT_EQ(V(5, 4), "\xE6\x9D\xB1\xE4\xBA\xAC");
}

TEST_F(ClipboardTest, ThreeLinesIntoAGridOneRowShort)
{
    // The two passes differ only in the 0x0200 bit, which decides what happens to lines that run
    // past the last row.
    for (DWORD opt : {0x08u, 0x0208u}) {
        SCOPED_TRACE(opt);
        // The row count is reset on each pass, because the first pass grows the grid to 21 rows.
        m_grid->SetRowCount(20);
        m_grid->SetClipboardFlags(opt);
        // Three lines starting at row 19 need rows 19 to 21, which is one row more than the 20 the
        // grid has.
        EXPECT_TRUE(PasteTextAt("a\r\nb\r\nc\r\n", 19, 1));
        EXPECT_EQ(V(19, 1), "a");
        EXPECT_EQ(V(20, 1), "b");
        // With the 0x0200 bit the grid keeps its size and "c" is lost. Without it the grid grows
        // by exactly one row to hold "c".
        if (opt & 0x0200) {
            EXPECT_EQ(m_grid->RowCount(), 20u) << "the third line is dropped";
        } else {
            EXPECT_EQ(m_grid->RowCount(), 21u);
            EXPECT_EQ(V(21, 1), "c");
        }
    }
}

TEST_F(ClipboardTest, DesktopTextWithLineFeedsAndAFinalBreakPastes)
{
    m_grid->SetClipboardFlags(0x08);
    // As another program leaves it: LF ends, a trailing LF, no NUL inside the length.
    const std::string s = "p\tq\nr\ts\n";
    // The length leaves out the NUL. The final LF only ends the second line, so no third row is
    // made: row 3 stays empty and the grid keeps its 20 rows.
    EXPECT_TRUE(m_grid->PasteTextFromBuffer(s.c_str(), DWORD(s.size()), CGXCellRange(1, 1)));
    EXPECT_EQ(V(1, 1), "p");
    EXPECT_EQ(V(1, 2), "q");
    EXPECT_EQ(V(2, 1), "r");
    EXPECT_EQ(V(2, 2), "s");
    EXPECT_EQ(V(3, 1), "");
    EXPECT_EQ(m_grid->RowCount(), 20u);
}

TEST_F(ClipboardTest, APasteGrowsTheGridOnceAndIsOneUndoStep)
{
    m_grid->SetClipboardFlags(0x08);
    std::string s;
    // 30 lines of 8 fields each, pasted into a grid of 20 rows and 6 columns, so both the rows and
    // the columns must grow.
    for (int r = 0; r < 30; ++r) s += "a\tb\tc\tx\tx\tx\tx\tx\r\n";
    EXPECT_TRUE(PasteTextAt(s, 1, 1));
    EXPECT_EQ(m_grid->RowCount(), 30u);
    EXPECT_EQ(m_grid->ColCount(), 8u);
    // The growth and the writes are one command named "Paste.", so a single Undo brings row 1 back
    // to empty.
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(UndoName(), "Paste.");
    EXPECT_EQ(UndoMenuText(), "Undo Paste.");
    EXPECT_TRUE(m_grid->Undo());
    EXPECT_EQ(V(1, 1), "");
}

TEST_F(ClipboardTest, CalcBufferDimensionCountsLinesAndFields)
{
    struct Case {
        std::string text;
        DWORD length;
        ROWCOL rows, cols;
    };
    // The length is given explicitly so the string keeps its NUL: the bytes are "a\tb\r\nc"
    // followed by NUL, 7 in all.
    const std::string t = std::string("a\tb\r\nc\0", 7);
    // An empty buffer counts 0 rows but 1 column. In the last case a lone CR, a lone LF, a CR LF
    // and a final LF each end a line, which makes 4 rows. The line "d\t\te" has three fields, so
    // the column count is 3.
    const Case cases[] = {
        {t, 7, 2, 2},  // NUL inside the length
        {t, 6, 1, 2},  // the length ends just before the NUL
        {"", 0, 0, 1},
        {std::string("a\tb\r\n\0x\ty\tz", 11), 11, 1, 2},  // a break followed by NUL ends the count
        {"a\tb", 3, 1, 2},                                 // the length ends with a separator on the line
        {"abc", 3, 0, 1},                                  // no separator, no NUL: not a line
        {std::string("abc\0", 4), 4, 1, 1},
        {"a\rb\nc\r\nd\t\te\n", 12, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both start at 99, so a call that leaves them unset cannot pass by chance.
        ROWCOL nRows = 99, nCols = 99;
        EXPECT_TRUE(m_grid->CalcBufferDimension(c.text.data(), c.length, nRows, nCols));
        EXPECT_EQ(nRows, c.rows);
        EXPECT_EQ(nCols, c.cols);
    }
}

// ---- Styles ----

TEST_F(ClipboardTest, StylesRoundTripBordersFontsAndABaseStyle)
{
    CGXStylesMap* pMap = m_grid->GetStylesMap();
    // The base style is registered by name in the grid's styles map. The id it returns is kept in
    // the cell's style and must come back unchanged.
    const WORD wBase = pMap->RegisterStyleByName("Money", CGXStyle().SetInteriorColor(RGB(0, 128, 0)));
    CGXStyle style;
    style.SetValue("12.50")
        .SetBorders(0, CGXPackedPen(PS_SOLID, 2, RGB(255, 0, 0)))
        .SetFont(CGXFont().SetBold(TRUE).SetSize(14))
        .SetBaseStyle(wBase);
    SetStyle(2, 2, style);
    // With flags 0x18 the copy is expected to write the styles clipboard format, which the next
    // assertion checks.
    m_grid->SetClipboardFlags(0x18);
    Select(CGXCellRange(2, 2));
    ASSERT_TRUE(m_grid->Copy());
    ASSERT_TRUE(::IsClipboardFormatAvailable(GXGetLibraryState().m_nStylesClipboardFormat));
    Select(CGXCellRange(7, 4));
    ASSERT_TRUE(m_grid->Paste());
    CGXStyle got;
    // Reads the cell's stored style rather than the composed one, so the base style shows up as an
    // id and is not merged into the other attributes.
    ASSERT_TRUE(m_grid->FetchStoredStyle(7, 4, got, gxCopy, 0));
    EXPECT_EQ(std::string(LPCTSTR(got.GetValue())), "12.50");
    EXPECT_TRUE(got.GetBorders(0) == style.GetBorders(0));
    EXPECT_TRUE(got.GetFont() == style.GetFont());
    // Checks that the base style attribute is set at all, not only that its id matches.
    EXPECT_TRUE(got.GetIncludeBaseStyle());
    EXPECT_EQ(got.GetBaseStyle(), wBase);
    EXPECT_EQ(UndoName(), "Paste.");
}

TEST_F(ClipboardTest, AStylesBlockOf40000RowsIsTooBig)
{
    m_grid->SetRowCount(40000);
    m_grid->SetClipboardFlags(0x10);
    // With flags 0x10, a styles copy of 40000 rows by 1 column is refused, shows exactly one
    // message box, and puts no styles format on the clipboard.
    EXPECT_FALSE(CopyList({CGXCellRange(1, 1, 40000, 1)}));
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], "Range too big.");
    EXPECT_FALSE(::IsClipboardFormatAvailable(GXGetLibraryState().m_nStylesClipboardFormat));
}

TEST_F(ClipboardTest, ASizeMismatchAsksOkOrCancel)
{
    Put(1, 1, "a");
    Put(1, 2, "b");
    // The copied block is 1 by 2. The selection below is 2 by 3, so its size differs and the paste
    // asks first.
    m_grid->SetClipboardFlags(0x0118);
    ASSERT_TRUE(CopyList({CGXCellRange(1, 1, 1, 2)}));
    for (const char* answer : {"cancel", "ok"}) {
        SCOPED_TRACE(answer);
        s_boxes.clear();
        // The answer applies to the box the next paste shows. It is removed right after the call,
        // before any assertion can end the test early.
        setenv("PV_MSGBOX_ANSWERS", answer, 1);
        Select(CGXCellRange(5, 1, 6, 3));
        const BOOL b = m_grid->Paste();
        unsetenv("PV_MSGBOX_ANSWERS");
        ASSERT_EQ(s_boxes.size(), 1u);
        EXPECT_EQ(s_boxes[0], "Clipboard size is different from selected range");
        // "cancel" makes Paste return FALSE and write nothing. "ok" makes it paste the block at
        // the top left of the selection.
        EXPECT_EQ(bool(b), std::string(answer) == "ok");
        EXPECT_EQ(V(5, 1), std::string(answer) == "ok" ? "a" : "");
    }
    // The block's own size pastes without asking.
    s_boxes.clear();
    // A 1 by 2 selection matches the block, so no box is shown.
    Select(CGXCellRange(8, 1, 8, 2));
    EXPECT_TRUE(m_grid->Paste());
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_EQ(V(8, 2), "b");
}

TEST_F(ClipboardTest, AMultiAreaPasteIsRefused)
{
    SetClipText("x");
    // Two separate single-cell ranges make the selection multi-area, so Paste refuses before it
    // writes anything.
    m_grid->GetParam()->AddSelectedRange(CGXCellRange(1, 1));
    m_grid->GetParam()->AddSelectedRange(CGXCellRange(3, 3));
    EXPECT_FALSE(m_grid->Paste());
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], "Pasting is not possible for multi-area selections.");
    EXPECT_EQ(V(1, 1), "");
}

// A styles block written by hand: counts, then the array as the object archive writes it.
std::vector<BYTE> StylesBlock(CGXGridCore& grid, DWORD nRows, DWORD nCols, DWORD_PTR nCount,
                              const std::vector<CObject*>& elements)
{
    // The block is built in memory and then copied into a vector that the test can read.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The archive is given the grid's styles map through m_pDocument while the styles are
        // written.
        ar.m_pDocument = grid.GetStylesMap();
        // The block starts with the row count and then the column count.
        ar << nRows << nCols;
        // The array count is written on its own, so a case can make it disagree with rows times
        // columns or with the number of elements that follow.
        ar.WriteCount(nCount);
        // Each element is written as an object pointer. A nullptr element is written as a null
        // object.
        for (CObject* p : elements) ar << p;
        // Close flushes the archive into the file before its length is read.
        ar.Close();
    }
    const ULONGLONG n = file.GetLength();
    std::vector<BYTE> v(static_cast<size_t>(n));
    file.SeekToBegin();
    file.Read(v.data(), UINT(n));
    return v;
}

TEST_F(ClipboardTest, ADamagedStylesBlockChangesNothing)
{
    CGXStyle a, b;
    a.SetValue("A");
    b.SetValue("B");
    // A range list, an object of another class, used as an array element where a style is
    // expected.
    CGXRangeList other;
    other.AddRange(CGXCellRange(1, 1));
    struct Case {
        const char* name;
        std::vector<BYTE> block;
    };
    // Each case damages one part of the block: row, column or cell counts over the limit; zero
    // rows; an array count that disagrees with the block; a count larger than the elements
    // written; an impossible count; or an element of the wrong class.
    const std::vector<Case> cases = {
        {"rows over the limit", StylesBlock(*m_grid, 40000, 1, 0, {})},
        {"columns over the limit", StylesBlock(*m_grid, 1, 40000, 0, {})},
        {"cells over the limit", StylesBlock(*m_grid, 32767, 32767, 0, {})},
        {"no rows", StylesBlock(*m_grid, 0, 1, 0, {})},
        {"short array", StylesBlock(*m_grid, 2, 1, 1, {&a})},
        {"array longer than the block", StylesBlock(*m_grid, 1, 1, 2, {&a, &b})},
        {"array read past its end", StylesBlock(*m_grid, 3, 1, 3, {&a})},
        {"huge count", StylesBlock(*m_grid, 30000, 30000, 900000000, {&a})},
        {"another class", StylesBlock(*m_grid, 2, 1, 2, {&a, &other})},
    };
    // The undo count before the cases, to show that none of them adds a command.
    const INT_PTR nUndo = UndoCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The memory file reads straight from the vector's bytes. The const_cast is there only
        // because the constructor takes a non-const pointer, and the archive only loads from it.
        CMemFile file(const_cast<BYTE*>(c.block.data()), UINT(c.block.size()));
        CArchive ar(&file, CArchive::load);
        // Row 19 is the second-to-last row, so a two-row block fits without the grid growing.
        // After every failed case the grid must still be 20 by 6.
        EXPECT_FALSE(m_grid->PasteStylesFromArchive(ar, CGXCellRange(19, 1), TRUE));
        EXPECT_EQ(m_grid->RowCount(), 20u);
        EXPECT_EQ(m_grid->ColCount(), 6u);
        EXPECT_EQ(V(19, 1), "");
        EXPECT_EQ(UndoCount(), nUndo);
    }
    // The same form, whole, pastes.
    const std::vector<BYTE> good = StylesBlock(*m_grid, 2, 1, 2, {&a, nullptr});
    CMemFile file(const_cast<BYTE*>(good.data()), UINT(good.size()));
    CArchive ar(&file, CArchive::load);
    EXPECT_TRUE(m_grid->PasteStylesFromArchive(ar, CGXCellRange(19, 1), TRUE));
    EXPECT_EQ(V(19, 1), "A");
}

// ---- Faults ----

TEST_F(ClipboardTest, MoveCellsAnswersTheStoresResult)
{
    auto* pData = new RefusingMoveData;
    m_grid->GetParam()->SetData(pData, TRUE);
    // The counts are set after the new store is in place, and the undo list is cleared after that,
    // so only the move is counted.
    m_grid->SetRowCount(20);
    m_grid->SetColCount(6);
    Param().ClearUndoList();
    CObject* pInfo = nullptr;
    // The refusing store never fills pInfo, so it stays null and no command is recorded.
    EXPECT_FALSE(m_grid->MoveCells(CGXCellRange(1, 1, 2, 2), 5, 5, pInfo, GX_UPDATENOW, gxDo));
    EXPECT_EQ(pInfo, nullptr);
    EXPECT_EQ(UndoCount(), 0) << "no command for a move that did not happen";

    // A pending direct cut whose move fails is not reported pasted.
    Param().SetDirectCutPaste(TRUE);
    Select(CGXCellRange(1, 1));
    Put(1, 1, "x");
    m_grid->Cut();
    ASSERT_TRUE(Param().IsCutPending());
    Select(CGXCellRange(5, 5));
    EXPECT_FALSE(m_grid->Paste());
}

TEST_F(ClipboardTest, ARefusedCellRollsTheTextPasteBack)
{
    Put(1, 1, "old");
    // Row 2 is read-only, so the second of the three lines is refused after the first has already
    // been written to row 1.
    SetStyle(2, 1, CGXStyle().SetReadOnly(TRUE));
    Param().ClearUndoList();
    m_grid->SetClipboardFlags(0x08);
    EXPECT_FALSE(PasteTextAt("new\r\nrefused\r\nnever\r\n", 1, 1));
    // The write to row 1 is taken back, the third line is never written, and the failed paste
    // leaves no undo command.
    EXPECT_EQ(V(1, 1), "old") << "the part pasted goes back";
    EXPECT_EQ(V(3, 1), "");
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(ClipboardTest, AFailedGrowthRollsTheTextPasteBack)
{
    // The window's pointer is cleared before the old grid is destroyed and set to the new one
    // before Initialize, so the window never refers to a destroyed grid.
    m_wnd.m_pGrid = nullptr;
    m_grid.reset();
    auto grid = std::make_unique<FixedRowsGrid>(&m_wnd);
    // A typed pointer is kept so that m_bFixed can be switched on after setup.
    FixedRowsGrid* pGrid = grid.get();
    m_grid = std::move(grid);
    m_wnd.m_pGrid = m_grid.get();
    m_grid->Initialize();
    // Four lines starting at row 2 need rows 2 to 5, two more than the 3 rows the grid has, so the
    // paste must grow the grid, and the growth fails.
    m_grid->SetRowCount(3);
    m_grid->SetColCount(3);
    Put(2, 1, "old");
    Param().ClearUndoList();
    pGrid->m_bFixed = TRUE;
    m_grid->SetClipboardFlags(0x08);
    EXPECT_FALSE(PasteTextAt("a\r\nb\r\nc\r\nd\r\n", 2, 1));
    EXPECT_EQ(V(2, 1), "old");
    EXPECT_EQ(m_grid->RowCount(), 3u);
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(ClipboardTest, TheDirectCopyBlockHoldsATokenNotAnAddress)
{
    Param().SetDirectCopyPaste(TRUE);
    m_grid->SetClipboardFlags(0x08);
    Put(1, 1, "src");
    Select(CGXCellRange(1, 1));
    ASSERT_TRUE(m_grid->Copy());
    // The raw block is read back. It must be exactly one token in size, carry this process's id,
    // and carry the parameter object's current serial, which is never zero.
    ASSERT_TRUE(::OpenClipboard(nullptr));
    HGLOBAL h = ::GetClipboardData(GXDirectCopyFormat());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GlobalSize(h), sizeof(GXDirectCopyToken));
    GXDirectCopyToken token{};
    std::memcpy(&token, GlobalLock(h), sizeof token);
    GlobalUnlock(h);
    ::CloseClipboard();
    EXPECT_EQ(token.nProcessId, DWORD(::getpid()));
    EXPECT_EQ(token.nSerial, Param().GetDirectCopySerial());
    EXPECT_NE(token.nSerial, 0u);

    // The grid's own token pastes directly (the stored style, with its format, is copied).
    SetStyle(1, 1, CGXStyle().SetInteriorColor(RGB(1, 2, 3)));
    Select(CGXCellRange(1, 1));
    ASSERT_TRUE(m_grid->Copy());
    // If the paste read the clipboard text, cell 4,4 would get "from the text" instead of "src".
    SetClipText("from the text");  // the direct path does not read the text
    GXDirectCopyToken mine = GXDirectCopyTokenOf(&Param());
    // The token is put back after the text, so the clipboard holds both the text and this grid's
    // own token.
    SetClipBlock(GXDirectCopyFormat(), &mine, sizeof mine, false);
    Select(CGXCellRange(4, 4));
    EXPECT_TRUE(m_grid->Paste());
    EXPECT_EQ(V(4, 4), "src");

    // A block of the old form (the parameter object's address) or another serial takes the
    // clipboard path.
    struct Case {
        const char* name;
        std::vector<BYTE> block;
    };
    // The first two cases use the first 4 or 8 bytes of the parameter object's address as the
    // block.
    CGXGridParam* pAddress = &Param();
    // Copies of the grid's own token, changed in only the serial or only the process id.
    GXDirectCopyToken foreign = mine;
    foreign.nSerial += 1000;
    GXDirectCopyToken otherProcess = mine;
    otherProcess.nProcessId += 1;
    const std::vector<Case> cases = {
        {"address in 4 bytes",
         std::vector<BYTE>(reinterpret_cast<BYTE*>(&pAddress), reinterpret_cast<BYTE*>(&pAddress) + 4)},
        {"address in 8 bytes",
         std::vector<BYTE>(reinterpret_cast<BYTE*>(&pAddress), reinterpret_cast<BYTE*>(&pAddress) + 8)},
        {"another serial",
         std::vector<BYTE>(reinterpret_cast<BYTE*>(&foreign), reinterpret_cast<BYTE*>(&foreign) + 16)},
        {"another process",
         std::vector<BYTE>(reinterpret_cast<BYTE*>(&otherProcess), reinterpret_cast<BYTE*>(&otherProcess) + 16)},
    };
    // Each case pastes into its own row, from row 6 down, so a value from one case cannot stand in
    // for another.
    ROWCOL nRow = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetClipText("from the text");
        SetClipBlock(GXDirectCopyFormat(), c.block.data(), c.block.size(), false);
        Select(CGXCellRange(nRow, 2));
        // The paste still succeeds, but through the text path, since the block is not this grid's
        // token.
        EXPECT_TRUE(m_grid->Paste());
        EXPECT_EQ(V(nRow, 2), "from the text");
        ++nRow;
    }
}

TEST_F(ClipboardTest, CopyInAPasswordCellLeavesTheClipboardUnchanged)
{
    SetStyle(2, 2, CGXStyle().SetControl(WORD(GX_IDS_CTRL_PASSWORD)).SetValue("secret"));
    SetClipText("kept");
    // The current cell with no range selection, so Copy and Cut act on the password cell alone.
    m_grid->PlaceCurrentCell(2, 2);
    m_grid->ClearRangeSelection(GX_INVALIDATE);
    // Copy reports success but leaves the clipboard text as it was. Cut does the same and also
    // leaves the value in place.
    EXPECT_TRUE(m_grid->Copy());
    EXPECT_EQ(ClipText(), "kept");
    EXPECT_TRUE(m_grid->Cut());
    EXPECT_EQ(ClipText(), "kept");
    EXPECT_EQ(V(2, 2), "secret");
}

TEST_F(ClipboardTest, APasteDirectTakesEverySourceBlockBeforeWriting)
{
    for (ROWCOL r = 1; r <= 4; ++r) Put(r, 1, ("row " + std::to_string(r)).c_str());
    Param().ClearUndoList();
    Param().SetDirectCutPaste(TRUE);
    // Two separate single cells, rows 1 and 3, are cut together as one pending direct cut.
    Param().ClearSelection();
    Param().AddSelectedRange(CGXCellRange(1, 1));
    Param().AddSelectedRange(CGXCellRange(3, 1));
    EXPECT_TRUE(m_grid->Cut());
    EXPECT_TRUE(Param().IsCutPending());
    Select(CGXCellRange(3, 1));
    // The sources stack into rows 3 and 4. Row 3 is also a source, so its value has to be read
    // before "row 1" is written over it.
    EXPECT_TRUE(m_grid->Paste());
    EXPECT_EQ(V(1, 1), "");
    EXPECT_EQ(V(2, 1), "row 2");
    EXPECT_EQ(V(3, 1), "row 1");
    EXPECT_EQ(V(4, 1), "row 3") << "old row 3 is not lost";
    EXPECT_FALSE(Param().IsCutPending());
    // The whole move is one "Move" command, and a single Undo brings all four rows back.
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(UndoName(), "Move");
    EXPECT_TRUE(m_grid->Undo());
    for (ROWCOL r = 1; r <= 4; ++r) EXPECT_EQ(V(r, 1), "row " + std::to_string(r));
}

// ---- Commands ----

TEST_F(ClipboardTest, CopyWithNothingSelectedCopiesTheCurrentCell)
{
    Put(4, 3, "here");
    m_grid->PlaceCurrentCell(4, 3);
    m_grid->ClearRangeSelection(GX_INVALIDATE);
    m_grid->SetClipboardFlags(0x08);
    // With no range selected, CanCopy and Copy fall back to the current cell. The text has no line
    // break, just as for a single-cell range.
    EXPECT_TRUE(m_grid->CanCopy());
    EXPECT_TRUE(m_grid->Copy());
    EXPECT_EQ(ClipText(), "here");
}

TEST_F(ClipboardTest, AnAllEmptyCopyAnswersFalseAndLeavesTheClipboardEmpty)
{
    SetClipText("before");
    m_grid->SetClipboardFlags(0x08);
    Select(CGXCellRange(5, 1, 6, 2));
    EXPECT_FALSE(m_grid->Copy());
    EXPECT_EQ(ClipText(), "<none>");
}

TEST_F(ClipboardTest, DirectCutThenPasteMovesAndASecondPasteReadsTheClipboard)
{
    Put(1, 1, "a");
    Put(1, 2, "b");
    Param().ClearUndoList();
    Param().SetDirectCutPaste(TRUE);
    m_grid->SetClipboardFlags(0x08);
    Select(CGXCellRange(1, 1, 1, 2));
    ASSERT_TRUE(m_grid->Cut());
    EXPECT_TRUE(Param().IsCutPending());
    // In direct cut mode, Cut leaves the values in place until the paste.
    EXPECT_EQ(V(1, 1), "a") << "the cells stay until the paste";
    // The pending cut shows hatched.
    CGXStyle composed;
    m_grid->ComposeCellStyle(1, 1, composed);
    // While the cut is pending, the composed style of a source cell has a patterned interior.
    EXPECT_EQ(composed.GetInterior().GetStyle(), UINT(GX_BS_PATTERN));
    SetClipText("clip\tboard");  // the move does not read it
    Select(CGXCellRange(5, 3));
    // The pending cut is pasted as a move to 5,3 and 5,4 without reading the clipboard. The
    // pending state is then cleared.
    ASSERT_TRUE(m_grid->Paste());
    EXPECT_EQ(V(1, 1), "");
    EXPECT_EQ(V(5, 3), "a");
    EXPECT_EQ(V(5, 4), "b");
    EXPECT_FALSE(Param().IsCutPending());
    EXPECT_EQ(UndoName(), "Move");
    Select(CGXCellRange(8, 1));
    // With no cut pending, this paste reads the clipboard text and splits it at the TAB into two
    // cells.
    ASSERT_TRUE(m_grid->Paste());
    EXPECT_EQ(V(8, 1), "clip");
    EXPECT_EQ(V(8, 2), "board");
    // Undo the text paste, then the move.
    EXPECT_TRUE(m_grid->Undo());
    EXPECT_TRUE(m_grid->Undo());
    EXPECT_EQ(V(1, 1), "a");
    EXPECT_EQ(V(5, 3), "");
}

TEST_F(ClipboardTest, DirectCopyIntoAnotherGridReadsTheClipboard)
{
    Param().SetDirectCopyPaste(TRUE);
    m_grid->SetClipboardFlags(0x08);
    Put(1, 1, "mine");
    Select(CGXCellRange(1, 1));
    ASSERT_TRUE(m_grid->Copy());

    GXTestHostWnd wnd2;
    // A second grid on its own window. Its window pointer is cleared before the window is
    // destroyed.
    wnd2.CreateEx(0, GX_WNDCLASS, "grid2", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    CGXGridCore other(&wnd2);
    wnd2.m_pGrid = &other;
    other.Initialize();
    other.SetRowCount(5);
    other.SetColCount(5);
    other.GetParam()->SetDirectCopyPaste(TRUE);
    other.SetClipboardFlags(0x08);
    // Its own source list is not empty, yet the block on the clipboard is not its own.
    other.GetParam()->AddCutRange(CGXCellRange(2, 2));
    other.SetValueRange(CGXCellRange(2, 2), "theirs");
    SetClipText("text of the copy");
    GXDirectCopyToken mine = GXDirectCopyTokenOf(&Param());
    SetClipBlock(GXDirectCopyFormat(), &mine, sizeof mine, false);
    const CGXCellRange target(3, 3);
    other.SetSelection(&target);
    // The other grid does not take the token as its own, so it pastes the clipboard text.
    EXPECT_TRUE(other.Paste());
    EXPECT_EQ(std::string(LPCTSTR(other.StoredCellValueText(3, 3))), "text of the copy");
    wnd2.m_pGrid = nullptr;
    wnd2.DestroyWindow();
}

TEST_F(ClipboardTest, CutIsOneUndoStepNamedCutData)
{
    Put(2, 2, "cut me");
    Param().ClearUndoList();
    m_grid->SetClipboardFlags(0x08);
    Select(CGXCellRange(2, 2));
    // Cut writes the value as clipboard text, empties the cell, and records one command shown as
    // "Cut Data.".
    ASSERT_TRUE(m_grid->Cut());
    EXPECT_EQ(ClipText(), "cut me");
    EXPECT_EQ(V(2, 2), "");
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(UndoMenuText(), "Undo Cut Data.");
    EXPECT_TRUE(m_grid->Undo());
    EXPECT_EQ(V(2, 2), "cut me");
}

TEST_F(ClipboardTest, ClearKeepsFormatsSkipsHeadersAndIsOneStep)
{
    SetStyle(1, 1, CGXStyle().SetValue("v").SetInteriorColor(RGB(9, 9, 9)));
    Put(1, 2, "w");
    Param().ClearUndoList();
    CGXRangeList list;
    // The range covers the whole table. Only values are cleared, because the second argument is
    // FALSE.
    list.AddRange(CGXCellRange().SetTable());
    EXPECT_TRUE(m_grid->ClearCells(list, FALSE));
    EXPECT_EQ(V(1, 1), "");
    EXPECT_EQ(V(1, 2), "");
    CGXStyle stored;
    ASSERT_TRUE(m_grid->FetchStoredStyle(1, 1, stored, gxCopy, 0));
    EXPECT_TRUE(stored.GetInterior() == CGXPackedBrush(GX_BS_SOLID, RGB(9, 9, 9))) << "the format stays";
    CGXStyle header;
    // This passes either when header 0,1 has no stored style or when its stored style has no
    // value.
    EXPECT_FALSE(m_grid->FetchStoredStyle(0, 1, header, gxCopy, 0) && header.GetIncludeValue())
        << "no header cell is written";
    EXPECT_EQ(UndoCount(), 1);
    // The clear is one command, so one Undo brings back the value "v".
    EXPECT_EQ(UndoMenuText(), "Undo Clear Cells");
    EXPECT_TRUE(m_grid->Undo());
    EXPECT_EQ(V(1, 1), "v");
    // With the remove-styles flag the format goes too.
    EXPECT_TRUE(m_grid->ClearCells(list, TRUE));
    CGXStyle none;
    EXPECT_FALSE(m_grid->FetchStoredStyle(1, 1, none, gxCopy, 0));
}

TEST_F(ClipboardTest, EscDuringAClearRollsItBack)
{
    for (ROWCOL r = 1; r <= 20; ++r) Put(r, 1, "x");
    Param().ClearUndoList();
    // The long-operation state is shared. No question is asked and both waits are zero, so the
    // check for Esc runs at once.
    CGXLongOperationState& st = GXGetLongOperationState();
    st.m_bAskQuestion = FALSE;
    st.m_nFirstWait = st.m_nLaterWait = 0;
    PvSetTestClock(10000);
    // Esc is posted before the clear starts, so it is already in the queue when the clear checks
    // for it.
    PostMessage(m_wnd.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    CGXRangeList list;
    list.AddRange(CGXCellRange(1, 1, 20, 1));
    EXPECT_FALSE(m_grid->ClearCells(list, FALSE));
    // The shared state and the test clock are put back before the checks.
    st.m_bAskQuestion = TRUE;
    st.m_bCancelKey = FALSE;
    st.m_nFirstWait = CGXLongOperationState::kFirstWaitMs;
    st.m_nLaterWait = CGXLongOperationState::kLaterWaitMs;
    PvClearTestClock();
    // The cancelled clear rolls back every row it had cleared and records nothing.
    for (ROWCOL r = 1; r <= 20; ++r) EXPECT_EQ(V(r, 1), "x");
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(ClipboardTest, TheKeysCopyPasteDeleteAndUndo)
{
    Put(1, 1, "k");
    Param().ClearUndoList();
    m_grid->SetClipboardFlags(0x08);
    Select(CGXCellRange(1, 1));
    m_grid->PlaceCurrentCell(1, 1);
    Select(CGXCellRange(1, 1));
    SetModifiers(true, false, false);
    // A WM_CHAR of 3 with Ctrl held. The copy records no undo command.
    m_grid->ProcessKeyMessage(WM_CHAR, 3, 1);  // Ctrl+C
    SetModifiers(false, false, false);
    EXPECT_EQ(ClipText(), "k");
    m_grid->PlaceCurrentCell(3, 3);
    Select(CGXCellRange(3, 3));
    SetModifiers(true, false, false);
    m_grid->ProcessKeyMessage(WM_CHAR, 22, 1);  // Ctrl+V
    SetModifiers(false, false, false);
    EXPECT_EQ(V(3, 3), "k");
    Key(VK_DELETE);
    EXPECT_EQ(V(3, 3), "");
    // The two commands are the paste and the clear made by the Delete key. Ctrl+Z takes back only
    // the clear.
    EXPECT_EQ(UndoCount(), 2);
    EXPECT_EQ(UndoName(), "Clear Cells");
    m_grid->ProcessKeyMessage(WM_CHAR, 26, 1);  // Ctrl+Z
    EXPECT_EQ(V(3, 3), "k");
}

TEST_F(ClipboardTest, ABlockCopyOf40000RowsAsksTheUndoQuestion)
{
    // 80010 rows, so the copy's target rows 40001 to 80000 fit inside the grid.
    m_grid->SetRowCount(80010);
    Put(1, 1, "top");
    Param().ClearUndoList();
    for (const char* answer : {"cancel", "ok"}) {
        SCOPED_TRACE(answer);
        s_boxes.clear();
        setenv("PV_MSGBOX_ANSWERS", answer, 1);
        // A copy of 40000 rows asks whether to go on without undo. "cancel" returns FALSE and
        // copies nothing, while "ok" copies. Neither answer leaves an undo record.
        const BOOL b = m_grid->CopyCells(CGXCellRange(1, 1, 40000, 1), 40001, 1);
        unsetenv("PV_MSGBOX_ANSWERS");
        ASSERT_EQ(s_boxes.size(), 1u);
        EXPECT_EQ(s_boxes[0], "Operation is too large for the undo buffer. Do you want to continue?");
        EXPECT_EQ(bool(b), std::string(answer) == "ok");
        EXPECT_EQ(V(40001, 1), std::string(answer) == "ok" ? "top" : "");
        EXPECT_EQ(UndoCount(), 0) << "no undo record either way";
    }
}

TEST_F(ClipboardTest, CopyCellsAndMoveCellsWithUndoAndCommandMode1)
{
    Put(1, 1, "a");
    Put(2, 1, "b");
    Put(5, 1, "over");
    Param().ClearUndoList();
    // CopyCells puts the two values into column 2 and records one "Copy" command.
    EXPECT_TRUE(m_grid->CopyCells(CGXCellRange(1, 1, 2, 1), 1, 2));
    EXPECT_EQ(V(1, 2), "a");
    EXPECT_EQ(V(2, 2), "b");
    EXPECT_EQ(UndoName(), "Copy");
    EXPECT_TRUE(m_grid->Undo());
    EXPECT_EQ(V(1, 2), "");

    // A move onto stored cells, then taking it back, restores both.
    EXPECT_TRUE(m_grid->MoveCells(CGXCellRange(1, 1, 2, 1), 4, 1));
    EXPECT_EQ(V(4, 1), "a");
    EXPECT_EQ(V(5, 1), "b");
    EXPECT_EQ(V(1, 1), "");
    EXPECT_EQ(UndoName(), "Move");
    EXPECT_TRUE(m_grid->Undo());
    EXPECT_EQ(V(1, 1), "a");
    EXPECT_EQ(V(2, 1), "b");
    EXPECT_EQ(V(5, 1), "over");
    EXPECT_TRUE(m_grid->Redo());
    EXPECT_EQ(V(5, 1), "b");
    EXPECT_TRUE(m_grid->Undo());
    EXPECT_EQ(V(5, 1), "over");

    // Command mode 1 records nothing.
    Param().ClearUndoList();
    Param().ClearRedoList();
    CObject* pInfo = nullptr;
    // With gxRollback nothing goes onto either history, and the info object that is handed back is
    // deleted here by the caller.
    EXPECT_TRUE(m_grid->MoveCells(CGXCellRange(1, 1, 1, 1), 10, 1, pInfo, GX_UPDATENOW, gxRollback));
    EXPECT_EQ(V(10, 1), "a");
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(Param().GetCommandCount(GXHistory::Redo), 0);
    delete pInfo;
    // A read-only grid copies and moves nothing.
    m_grid->SetReadOnly(TRUE);
    EXPECT_FALSE(m_grid->CopyCells(CGXCellRange(10, 1), 11, 1));
    EXPECT_FALSE(m_grid->MoveCells(CGXCellRange(10, 1), 11, 1));
    m_grid->SetReadOnly(FALSE);
}

TEST_F(ClipboardTest, TheSharedFileHandsItsBlockOver)
{
    CSharedFile file;
    // The file grows with each write, to 11 bytes. Detach gives the caller a block of exactly that
    // size.
    file.Write("hello", 5);
    file.Write(" world", 6);
    EXPECT_EQ(file.GetLength(), 11u);
    HGLOBAL h = file.Detach();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 11u);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h)), 11), "hello world");
    GlobalUnlock(h);
    CSharedFile reader;
    // With FALSE the block is treated as fixed. Reading works, but a write that would grow it
    // throws.
    reader.SetHandle(h, FALSE);
    char buf[16] = {};
    EXPECT_EQ(reader.Read(buf, 16), 11u);
    EXPECT_THROW(reader.Write("x", 1), CFileException);  // a fixed block does not grow
    reader.Close();
    // Close leaves the caller's block in place. The caller still owns it and frees it.
    EXPECT_EQ(GlobalSize(h), 11u) << "the caller's block stays";
    GlobalFree(h);
    CSharedFile empty;
    // Detach on a file that was never written gives nullptr.
    EXPECT_EQ(empty.Detach(), nullptr);
}

}  // namespace

// A click on a cell's text opens its editor; with nothing typed yet, Ctrl+V takes a block from
// the clipboard as a block, the same as after a click beside the text. Text the user is typing
// takes the clipboard inline, as one line with blanks for its tabs.
TEST_F(ClipboardTest, AClickOnTextThenCtrlVPastesABlockAndAnEditTakesOneLine)
{
    // Rows 2 and 3, columns 2 and 3, are the 2 by 2 block that is copied. Row 11 starts with a
    // value, and row 14 starts with "abc".
    for (ROWCOL r = 2; r <= 3; ++r)
        for (ROWCOL c = 2; c <= 3; ++c) Put(r, c, ("R" + std::to_string(r) + "C" + std::to_string(c)).c_str());
    Put(11, 5, "R11C5");
    Put(14, 5, "abc");
    Param().ClearUndoList();
    Select(CGXCellRange(2, 2, 3, 3));
    ASSERT_TRUE(m_grid->Copy());
    // Clicks 6 pixels in from the cell's left edge at its vertical middle, on the value's first
    // letters. The click must make the cell current and open its editor.
    auto clickText = [&](ROWCOL r, ROWCOL c) {
        CRect rect = m_grid->CellToRect(r, c);
        CPoint pt(rect.left + 6, rect.CenterPoint().y);  // on the value's first letters
        m_wnd.ClientToScreen(&pt);
        PvInputClick(pt.x, pt.y);
        PvPumpMessages();
        ASSERT_TRUE(m_grid->IsCurrentCellAt(r, c));
        ASSERT_TRUE(Edit() && Edit()->IsActive()) << "the click opened the editor";
    };
    struct Case {
        const char* name;
        ROWCOL row;
        const char* typed;  // before Ctrl+V; nullptr: nothing
        std::vector<std::pair<CGXCellRange, std::string>> expected;
    };
    // With nothing typed, the block lands as 2 by 2 from 11,5. Once "-" has been typed at the end
    // of the text, only the first line goes in, with its TAB turned into a blank, and nothing
    // spills into the cells beside or below.
    const Case cases[] = {
        {"nothing typed: the block",
         11,
         nullptr,
         {{CGXCellRange(11, 5), "R2C2"},
          {CGXCellRange(11, 6), "R2C3"},
          {CGXCellRange(12, 5), "R3C2"},
          {CGXCellRange(12, 6), "R3C3"}}},
        {"typed: its first line inline",
         14,
         "-",
         {{CGXCellRange(14, 5), "abc-R2C2 R2C3"}, {CGXCellRange(14, 6), ""}, {CGXCellRange(15, 5), ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickText(c.row, 5);
        if (c.typed) {
            PvInputKeyStroke(VK_END);
            PvInputText(c.typed);
        }
        PvInputKeyStroke('V', true);
        PvPumpMessages();
        // Return commits the editor, so the values below are the stored ones.
        PvInputKeyStroke(VK_RETURN);
        PvPumpMessages();
        for (const auto& [cell, value] : c.expected)
            EXPECT_EQ(V(cell.top, cell.left), value) << cell.top << "," << cell.left;
    }
}

// A paste that grows a short grid, from text or from a grid's styles: the new rows get their
// headers and every column drawn, as a full repaint draws them, and scrolling over them
// afterwards moves what a repaint shows.
TEST_F(ClipboardTest, APasteThatGrowsTheGridDrawsTheNewRowsWhole)
{
    struct Case {
        const char* name;
        DWORD nFlags;      // the clipboard's form
        ROWCOL nScrollTo;  // the top row after the paste; 0: no scrolling
    };
    // "text" uses flags 0x08 and "styles" uses 0x10. The scrolled cases move the top row to 9
    // after the paste.
    const Case cases[] = {
        {"text", 0x08, 0},
        {"text, scrolled after", 0x08, 9},
        {"styles", 0x10, 0},
        {"styles, scrolled after", 0x10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_wnd.m_bPaintGrid = true;
        m_grid->SetClipboardFlags(c.nFlags);
        // 30 rows of two cells on the clipboard, then a grid of 20 rows.
        m_grid->SetRowCount(30);
        m_grid->SetColCount(8);
        for (ROWCOL r = 1; r <= 30; ++r) {
            Put(r, 1, ("r" + std::to_string(r)).c_str());
            Put(r, 2, ("x" + std::to_string(r)).c_str());
        }
        ASSERT_TRUE(CopyList({CGXCellRange(1, 1, 30, 2)}));
        // The grid is cut back to 20 rows after the copy. Pasting 30 rows at row 15 needs rows 15
        // to 44, so the grid grows to 44 rows.
        m_grid->SetRowCount(20);
        m_grid->SetTopRow(1);
        Select(CGXCellRange(15, 1));
        m_grid->PlaceCurrentCell(15, 1);
        Param().ClearUndoList();
        m_wnd.Invalidate();
        m_wnd.UpdateWindow();
        ASSERT_TRUE(m_grid->Paste());
        ASSERT_EQ(m_grid->RowCount(), 44u);
        EXPECT_EQ(V(44, 2), "x30");
        if (c.nScrollTo) {
            // Called first so the paste's own paints are drawn before the scroll.
            WindowPixels(8, 8);  // the paste's own paints first
            m_grid->SetTopRow(c.nScrollTo, GX_UPDATENOW);
        }
        // The window must look the same as a full repaint of the 620 by 470 client area would.
        EXPECT_TRUE(LeftAsRepaint(m_wnd, 620, 470, 2));
        // The rows are cleared so the next case builds its clipboard rows from scratch.
        m_grid->SetRowCount(0);
    }
}
