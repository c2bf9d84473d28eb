// A grid whose data object is a formula sheet (made by its runtime class): what a person types,
// the message of a bad formula, Undo and Redo, paste, and row and column changes with undo.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "grid/core/gxparam.h"
#include "grid/formula/gxformulasheet.h"
#include "platform/base/CFile.h"
#include "tests/grid/controls/gxgridfixture.h"

namespace {

// Each test gets a reset window system and library, a 640 by 480 window, and a 12-row, 6-column
// grid whose data class is the formula sheet. s_boxes is cleared here, and the tests count the
// message boxes in it.
class FormulaGridTest : public GridFixture {
protected:
    void SetUp() override
    {
        PvResetWindowSystem();
        InitGridLibraryWithFactory();
        s_boxes.clear();
        PvSetMessageBoxObserver(&GridFixture::OnBox);
        m_wnd.CreateEx(0, GX_WNDCLASS, "grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
        m_grid = std::make_unique<CGXGridCore>(&m_wnd);
        m_grid->SetDataClass(RUNTIME_CLASS(CGXFormulaSheet));
        m_wnd.m_pGrid = m_grid.get();
        m_grid->Initialize();
        m_grid->SetRowCount(12);
        m_grid->SetColCount(6);
        // Clearing undo keeps the setup out of history, so a test's Undo reaches only its own
        // steps.
        m_grid->GetParam()->ClearUndoList();
        m_wnd.SetFocus();
    }

    // The cast result is dereferenced at once, so every helper relies on the data set in SetUp
    // being a formula sheet.
    CGXFormulaSheet& Sheet() { return *dynamic_cast<CGXFormulaSheet*>(m_grid->GetParam()->GetData()); }

    // Types the text into the cell and commits it with Enter.
    void Type(ROWCOL r, ROWCOL c, const std::string& text)
    {
        ASSERT_TRUE(m_grid->PlaceCurrentCell(r, c, 0));
        // Casting through BYTE keeps characters above 127 from sign-extending into WPARAM. Enter
        // then commits, and pumping lets posted messages run before the sheet is read.
        for (char ch : text) m_grid->ProcessKeyMessage(WM_CHAR, WPARAM(BYTE(ch)), 1);
        Key(VK_RETURN);
        PvPumpMessages();
    }
    // The value the sheet computed, e.g. "3" for =A1+B1 with 1 and 2.
    std::string Shown(ROWCOL r, ROWCOL c)
    {
        std::string v;
        Sheet().GetValueRowCol(r, c, v);
        return v;
    }
    // The expression text: "=A1+B1" for a formula, "" for an empty cell.
    std::string Formula(ROWCOL r, ROWCOL c)
    {
        std::string v;
        Sheet().GetExpressionRowCol(r, c, v);
        return v;
    }
    // Every cell of the first rows and columns: formula text and value.
    std::string Dump()
    {
        std::string out;
        // Walks all 12 by 6 cells and lists each non-empty one as "row,col:expression|value ",
        // e.g. "1,3:=A1+B1|11 " after Fill.
        for (ROWCOL r = 1; r <= 12; ++r)
            for (ROWCOL c = 1; c <= 6; ++c) {
                std::string e = Formula(r, c), v = Shown(r, c);
                if (!e.empty() || !v.empty())
                    out += std::to_string(r) + "," + std::to_string(c) + ":" + e + "|" + v + " ";
            }
        return out;
    }
    void Fill()
    {
        // Column B is ten times column A. Column C mixes a relative formula (C1 = 1 + 10 = 11), a
        // range (C2 = 10), a chain (C4 = C1 + C3 = 11 + 90 = 101) and an absolute reference (C5 =
        // 2 + 5 = 7).
        const char* cells[][3] = {
            {"1", "10", "=A1+B1"}, {"2", "20", "=SUM(A1:A4)"}, {"3", "30", "=A3*B3"},
            {"4", "40", "=C1+C3"}, {"5", "50", "=A2+$A$5"},    {"6", "60", "=B6-A6"},
        };
        for (ROWCOL r = 0; r < 6; ++r)
            for (ROWCOL c = 0; c < 3; ++c) m_grid->SetValueRange(CGXCellRange(r + 1, c + 1), cells[r][c]);
        m_grid->SetValueRange(CGXCellRange(8, 1), "=A3+A4");
        m_grid->SetValueRange(CGXCellRange(8, 2), "=SUM(B2:B6)");
        Sheet().SetRangeName("top", CGXCellRange(1, 1, 1, 2));
        // A9 sums the name: 1 + 10 = 11.
        m_grid->SetValueRange(CGXCellRange(9, 1), "=SUM(top)");
        // Clearing undo makes the filled sheet the furthest point Undo can return to.
        m_grid->GetParam()->ClearUndoList();
    }
};

// With the formula sheet installed, direct copy and cut paste are on, the default value type is 1,
// and the library finds the grid from its sheet.
TEST_F(FormulaGridTest, TheSheetIsTheGridsDataAndTurnsDirectCopyOn)
{
    EXPECT_TRUE(m_grid->GetParam()->GetData()->IsKindOf(RUNTIME_CLASS(CGXFormulaSheet)));
    EXPECT_TRUE(m_grid->GetParam()->IsDirectCopyPaste());
    EXPECT_TRUE(m_grid->GetParam()->IsDirectCutPaste());
    EXPECT_EQ(m_grid->DefaultValueType(), 1);
    EXPECT_EQ(GXGetLibraryState().LookupGridOfData(&Sheet()), m_grid.get());
}

TEST_F(FormulaGridTest, TypingShowsTheSumAndEditingShowsTheFormula)
{
    Type(1, 1, "1");
    Type(1, 2, "2");
    Type(1, 3, "=A1+B1");
    EXPECT_EQ(Shown(1, 3), "3");
    EXPECT_STREQ(m_grid->StoredCellValueText(1, 3), "=A1+B1") << "the edit text";
    EXPECT_STREQ(m_grid->CellValueText(1, 3), "3") << "the drawn text";
    // F2 on C1 must open the editor holding the formula, not its value 3.
    ASSERT_TRUE(m_grid->PlaceCurrentCell(1, 3, 0));
    Key(VK_F2);
    ASSERT_NE(Edit(), nullptr);
    EXPECT_TRUE(Edit()->IsActive());
    CString sEdit;
    Edit()->GetEditWnd()->GetWindowText(sEdit);
    EXPECT_STREQ(sEdit, "=A1+B1") << "F2 edits the formula";
    Key(VK_ESCAPE);
    // A1 becoming 5 recalculates C1 to 5 + 2 = 7 without an explicit Recalc, and nothing has
    // raised a message box.
    Type(1, 1, "5");
    EXPECT_EQ(Shown(1, 3), "7");
    EXPECT_TRUE(s_boxes.empty());
}

TEST_F(FormulaGridTest, ABadFormulaKeepsTheCellAndShowsOneMessage)
{
    Type(1, 4, "7");
    // "=1+" over D1's 7 is refused: D1 keeps 7, and one message box names the cell and position. A
    // later valid entry does not repeat the message.
    Type(1, 4, "=1+");
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], "Cell D1: ERROR: expected to find an operand here (Pos 3)");
    EXPECT_EQ(Shown(1, 4), "7");
    Type(1, 5, "=A1*2");
    EXPECT_EQ(s_boxes.size(), 1u) << "the message was fetched once";
}

TEST_F(FormulaGridTest, UndoAndRedoTakeTypingBack)
{
    Type(1, 1, "1");
    Type(1, 2, "2");
    Type(1, 3, "=A1+B1");
    Type(1, 1, "5");
    ASSERT_EQ(Shown(1, 3), "7");
    // Each Type is one undo step, so this Undo takes A1 back to 1, and C1 follows to 1 + 2 = 3.
    ASSERT_TRUE(m_grid->Undo());
    EXPECT_EQ(Shown(1, 1), "1");
    EXPECT_EQ(Shown(1, 3), "3");
    ASSERT_TRUE(m_grid->Redo());
    EXPECT_EQ(Shown(1, 3), "7");
    // After the Redo, two Undos take back A1's 5 and then C1's formula. The Redo restores the
    // formula, valued 3 since A1 is 1 again.
    ASSERT_TRUE(m_grid->Undo());
    ASSERT_TRUE(m_grid->Undo());
    EXPECT_EQ(Formula(1, 3), "");
    ASSERT_TRUE(m_grid->Redo());
    EXPECT_EQ(Formula(1, 3), "=A1+B1");
    EXPECT_EQ(Shown(1, 3), "3");
}

TEST_F(FormulaGridTest, CopyingCellsMovesRelativeReferences)
{
    Type(1, 1, "5");
    Type(1, 5, "=A1*2");
    // Copied two rows down, E1's A1*2 becomes A3*2; A3 is empty, so the value is Error!.
    ASSERT_TRUE(m_grid->CopyCells(CGXCellRange(1, 5), 3, 5));
    EXPECT_EQ(Formula(3, 5), "=A3*2");
    EXPECT_EQ(Shown(3, 5), "Error!") << "A3 is empty";
    ASSERT_TRUE(m_grid->Undo());
    EXPECT_EQ(Formula(3, 5), "");
    ASSERT_TRUE(m_grid->Redo());
    EXPECT_EQ(Formula(3, 5), "=A3*2");
}

// Each change compared as whole-sheet dumps before, after, after Undo and after Redo.
TEST_F(FormulaGridTest, StructureChangesUndoToTheSameSheet)
{
    // Each change returns the grid's BOOL, so ASSERT_TRUE stops on a refused operation.
    struct Case {
        const char* name;
        std::function<BOOL(CGXGridCore&)> change;
    };
    const Case cases[] = {
        {"insert rows", [](CGXGridCore& g) { return g.InsertRows(3, 2); }},
        {"remove rows", [](CGXGridCore& g) { return g.RemoveRows(3, 4); }},
        {"remove the named row", [](CGXGridCore& g) { return g.RemoveRows(1, 1); }},
        {"insert columns", [](CGXGridCore& g) { return g.InsertCols(2, 1); }},
        {"remove columns", [](CGXGridCore& g) { return g.RemoveCols(1, 1); }},
        {"move rows down", [](CGXGridCore& g) { return g.MoveRows(2, 3, 6); }},
        {"move rows up", [](CGXGridCore& g) { return g.MoveRows(5, 6, 1); }},
        {"move columns", [](CGXGridCore& g) { return g.MoveCols(1, 1, 3); }},
        {"move cells", [](CGXGridCore& g) { return g.MoveCells(CGXCellRange(1, 1, 2, 2), 10, 4); }},
        {"copy cells", [](CGXGridCore& g) { return g.CopyCells(CGXCellRange(1, 1, 3, 3), 9, 3); }},
        {"sort rows",
         [](CGXGridCore& g) {
             // One key on column B (nRC 2), descending. B rises from 10 to 60, so rows 1 to 6 come
             // back reversed.
             CGXSortInfoArray keys;
             keys.SetSize(1);
             keys[0] = GXSortInfo{};
             keys[0].nRC = 2;
             keys[0].sortType = 1;
             keys[0].sortOrder = 1;  // descending
             return g.SortRows(CGXCellRange().SetRows(1, 6), keys);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same freshly filled sheet, whatever the previous case left.
        Sheet().DeleteContents();
        Fill();
        const std::string before = Dump();
        ASSERT_TRUE(c.change(*m_grid));
        const std::string after = Dump();
        // Without this check, a change that did nothing would pass every undo comparison.
        EXPECT_NE(after, before);
        ASSERT_TRUE(m_grid->Undo());
        EXPECT_EQ(Dump(), before);
        ASSERT_TRUE(m_grid->Redo());
        EXPECT_EQ(Dump(), after);
        // A second Undo shows the entry still works after being redone.
        ASSERT_TRUE(m_grid->Undo());
        EXPECT_EQ(Dump(), before);
        // Clearing both lists keeps the next case from undoing or redoing this one.
        m_grid->GetParam()->ClearUndoList();
        m_grid->GetParam()->ClearRedoList();
    }
}

// Named ranges through the grid: set, redefine and delete, each taken back and done again, with
// the value and text of the formula that uses the name after every step.
TEST_F(FormulaGridTest, RangeNameChangesAreUndoneAndRedone)
{
    Fill();  // "top" names A1:B1 (1 and 10); A9 is =SUM(top)
    struct Step {
        const char* what;
        std::function<BOOL(CGXGridCore&)> change;
        const char* value;    // A9 afterwards
        const char* formula;  // the text of A9 afterwards
        bool pair;            // whether "pair" is a name afterwards
    };
    // Adding "pair" leaves A9 at 11. Redefining "top" as A3:B3 gives 3 + 30 = 33. Deleting "top"
    // puts A3..B3 into A9's text, and the value stays 33.
    const Step steps[] = {
        {"set a new name", [](CGXGridCore& g) { return g.SetRangeName("pair", CGXCellRange(2, 1, 2, 2)); }, "11",
         "=SUM(top)", true},
        {"redefine a name", [](CGXGridCore& g) { return g.SetRangeName("top", CGXCellRange(3, 1, 3, 2)); }, "33",
         "=SUM(top)", true},
        // Its uses keep the cells it named last.
        {"delete a name", [](CGXGridCore& g) { return g.DeleteRangeName("top"); }, "33", "=SUM(A3..B3)", true},
        {"delete the new name", [](CGXGridCore& g) { return g.DeleteRangeName("pair"); }, "33", "=SUM(A3..B3)", false},
    };
    CGXCellRange r;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        // Read before each step, so Undo is checked against what the previous step left.
        const std::string beforeValue = Shown(9, 1), beforeFormula = Formula(9, 1);
        const bool beforePair = m_grid->GetData()->GetRangeName("pair", r);
        ASSERT_TRUE(st.change(*m_grid));
        EXPECT_EQ(Shown(9, 1), st.value);
        EXPECT_EQ(Formula(9, 1), st.formula);
        EXPECT_EQ(m_grid->GetData()->GetRangeName("pair", r) != FALSE, st.pair);
        // Two rounds show an entry still works after it has been undone and redone once.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(m_grid->Undo());
            EXPECT_EQ(Shown(9, 1), beforeValue);
            EXPECT_EQ(Formula(9, 1), beforeFormula);
            EXPECT_EQ(m_grid->GetData()->GetRangeName("pair", r) != FALSE, beforePair);
            ASSERT_TRUE(m_grid->Redo());
            EXPECT_EQ(Shown(9, 1), st.value);
            EXPECT_EQ(Formula(9, 1), st.formula);
            EXPECT_EQ(m_grid->GetData()->GetRangeName("pair", r) != FALSE, st.pair);
        }
    }
    // Undone all the way back, "top" names A1:B1 again.
    while (m_grid->Undo()) {}
    // Fill cleared the undo list, so the loop stops at Fill's state and A9 is 1 + 10 = 11 again.
    EXPECT_EQ(Shown(9, 1), "11");
    EXPECT_EQ(Formula(9, 1), "=SUM(top)");
    ASSERT_TRUE(m_grid->GetData()->GetRangeName("top", r));
    EXPECT_EQ(r, CGXCellRange(1, 1, 1, 2));
    // A name the sheet does not hold cannot be deleted, and records nothing.
    const INT_PTR nUndo = m_grid->GetParam()->GetCommandCount(GXHistory::Undo);
    EXPECT_FALSE(m_grid->DeleteRangeName("nothing"));
    EXPECT_EQ(m_grid->GetParam()->GetCommandCount(GXHistory::Undo), nUndo);
}

// The settings file's fuzz target starts from a parameter object whose data is a formula sheet
// (behind a first byte 0: the bytes as they are). PV_WRITE_GRID_SEEDS=1 writes it afresh.
TEST_F(FormulaGridTest, AGridSettingsFileWithAFormulaSheetLoadsAndSeedsTheFuzzTarget)
{
    CGXGridParam param;
    auto* sheet = new CGXFormulaSheet;
    param.SetData(sheet, TRUE);
    // The cells cover a number, a formula, a quoted text, a name with a formula using it, and a
    // division by zero.
    sheet->SetValueRowCol(1, 1, "1");
    sheet->SetValueRowCol(1, 2, "2");
    sheet->SetValueRowCol(1, 3, "=A1+B1");
    sheet->SetValueRowCol(2, 1, "'text");
    sheet->SetRangeName("pair", CGXCellRange(1, 1, 1, 2));
    sheet->SetValueRowCol(2, 2, "=SUM(pair)");
    sheet->SetValueRowCol(2, 3, "=1/0");
    auto store = [](const CObject* p) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar.WriteObject(p);
            ar.Close();
        }
        const ULONGLONG n = file.GetLength();
        BYTE* b = file.Detach();
        std::vector<BYTE> out(b, b + n);
        std::free(b);
        return out;
    };
    const std::vector<BYTE> written = store(&param);
    const std::string path = std::string(PV_GRID_SEEDS) + "/formula-sheet";
    // The seed is rewritten only when PV_WRITE_GRID_SEEDS is set: a 0 byte, then the stored bytes
    // unchanged.
    if (std::getenv("PV_WRITE_GRID_SEEDS")) {
        std::vector<BYTE> seed{0};
        seed.insert(seed.end(), written.begin(), written.end());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<BYTE> seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(seed.size(), 1u);
    ASSERT_EQ(seed[0], 0);
    seed.erase(seed.begin());
    // After its 0 byte the seed must equal a fresh store, so any change in what the param writes
    // fails here until the seed is rewritten.
    EXPECT_EQ(seed, written);
    CMemFile file(seed.data(), UINT(seed.size()));
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> back(ar.ReadObject(RUNTIME_CLASS(CGXGridParam)));
    auto* pParam = dynamic_cast<CGXGridParam*>(back.get());
    ASSERT_NE(pParam, nullptr);
    auto* pSheet = dynamic_cast<CGXFormulaSheet*>(pParam->GetData());
    ASSERT_NE(pSheet, nullptr) << "made by its runtime class";
    std::string e, v;
    pSheet->GetExpressionRowCol(2, 2, e);
    pSheet->GetValueRowCol(2, 2, v);
    EXPECT_EQ(e, "=SUM(pair)");
    // 3 is A1 + B1, the two cells "pair" names.
    EXPECT_EQ(v, "3");
    // Storing the loaded object again gives the same bytes.
    EXPECT_EQ(store(pParam), written);
}

}  // namespace
