// The typed-text jump over names a school really has: apostrophes, hyphens, letters with marks,
// letters of their own, and names that differ only in case or accents. Every last name of the
// installation is one of a known list, so that where each typed text lands is known too.

#include "tests/app/dirview_fixture.h"

#include "app/AppTable.h"
#include "app/BlowfishCipher.h"
#include "app/CipherKey.h"
#include "app/DirectoryKey.h"
#include "app/DirectoryQuery.h"
#include "platform/base/textcase.h"
#include "platform/dao/dao.h"
#include "tests/app/msgbox_log.h"

#include <array>

namespace {

constexpr int kJumpPeople = 240;

// Names with letters beyond ASCII (Ø, Ł, Đ and đ, ć, Þ and ó, ü), and typed texts with them.
const char kOdegaard[] = "\xC3\x98\x64\x65gaard";
const char kLuczak[] = "\xC5\x81uczak";
const char kDordevic[] = "\xC4\x90or\xC4\x91\x65vi\xC4\x87";
const char kThorsson[] = "\xC3\x9E\xC3\xB3rsson";
const char kMuller[] = "M\xC3\xBCller";
const char kO[] = "\xC3\x98", kOd[] = "\xC3\xB8\x64", kOdeg[] = "\xC3\x98\x64\x65g";
const char kL[] = "\xC5\x81", kLucz[] = "\xC5\x81ucz", kDor[] = "\xC4\x90or";
const char kMu[] = "M\xC3\xBC", kThorn[] = "\xC3\x9E", kThornSmall[] = "\xC3\xBE", kTwoThorns[] = "\xC3\xBE\xC3\xBE";

// In rank order: D'Angelo after Dang, O'Neil after Oneal, Smith-Jones after Smithe, Đ beside D,
// Ł beside L, Ø beside O, Þ after Z.
const char* const kNames[] = {
    "Zhang",   "O'Neil", "Smith",    "Lucas", kLuczak,   kOdegaard, "Oneal", "smith",        "Smith-Jones", "O'Brien",
    kDordevic, "Dorsey", "Orr",      "SMITH", "Lambert", "Smithe",  "Oakes", kThorsson,      kMuller,       "Muller",
    "Mueller", "Dang",   "D'Angelo", "Lydia", "Odell",   "Smythe",  "Vance", "van der Berg",
};

class DirectoryJumpTest : public DirectoryViewFixture<kJumpPeople> {
protected:
    using Base = DirectoryViewFixture<kJumpPeople>;

    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        RenameEveryone();
    }
    // Gives person k the name kNames[k % count], with the ranks the sample writer gives, in one
    // transaction.
    static void RenameEveryone()
    {
        CDaoDatabase db;
        db.Open(s_paths->databasePath.c_str(), FALSE, FALSE, kDirectoryConnect);
        CString sort[2];
        for (int i = 0; i < 2; ++i) {
            CDaoRecordset app(&db);
            app.Open(dbOpenSnapshot,
                     CString("SELECT [Value] FROM [Application] WHERE [Key] = '") + kCipherKeyRows[i] + "'");
            ASSERT_FALSE(app.IsEOF());
            sort[i] = VariantText(app.GetFieldValue(int(0)));
        }
        CBlowfishCipher cipher;
        cipher.SetKey(DeriveCipherKey(sort[0], sort[1]));
        pvsample::TextTable names;
        names.fields = {{kLastNameField, true}};
        for (int key = 1; key <= kJumpPeople; ++key) names.AddRow(key, {nameOf(key)});
        const std::vector<int32_t> ranks = pvsample::RankColumn(names, 0);
        db.m_pWorkspace->BeginTrans();
        for (size_t i = 0; i < names.rows.size(); ++i) {
            CString stored;
            cipher.Encrypt(CString(names.rows[i][0]), stored);
            stored.Replace("'", "''");
            db.Execute("UPDATE Data SET [Last Name] = '" + stored +
                       "', [_ILast Name] = " + CString(std::to_string(ranks[i]).c_str()) +
                       " WHERE [_IKEY] = " + CString(std::to_string(names.keys[i]).c_str()));
        }
        db.m_pWorkspace->CommitTrans();
    }
    static std::string nameOf(int key) { return kNames[size_t(key) % std::size(kNames)]; }

    void SetUp() override
    {
        Base::SetUp();
        ASSERT_NE(openFrame(), nullptr);
        frame->SwitchLayout(ID_LAYOUT_DIRECTORY);
        ASSERT_TRUE(view->RunQuery(showAll()));
        lastCol = ROWCOL(view->GetColumnIndex(kLastNameField));
        ASSERT_GT(lastCol, 0u);
    }
    std::string lastNameAt(ROWCOL row) { return view->CellValueText(row, lastCol).str(); }
    ROWCOL currentRow()
    {
        ROWCOL row = 0, col = 0;
        return view->QueryCurrentCell(row, col) ? row : 0;
    }
    // Sorts the Last Name column in the given direction, the way the header does.
    void sortLastName(bool ascending)
    {
        view->PlaceCurrentCell(1, lastCol);
        view->ScrollToEntry("A");
        if (view->IsSortAscending() != BOOL(ascending)) view->HeaderButtonSort(lastCol);
        ASSERT_EQ(view->IsSortAscending(), BOOL(ascending));
    }
    ROWCOL lastCol = 0;
};

}  // namespace

// Each typed text lands on the first row holding the expected name (in either spelling of a
// name that differs only in case or accents), from the first, a middle and the last row.
TEST_F(DirectoryJumpTest, TypedTextLandsOnTheFirstMatchingNameFromAnyRow)
{
    MsgBoxLog boxes;
    struct Case {
        const char* typed;
        bool ascending;
        const char* lands;  // the name of the row it lands on, or "" for the last row
    };
    const Case cases[] = {
        {"oneil", true, "O'Neil"},
        {"O'Neil", true, "O'Neil"},
        {"On", true, "Oneal"},
        {"Onei", true, "O'Neil"},
        {"Ob", true, "O'Brien"},
        {"o'b", true, "O'Brien"},
        {kO, true, "Oakes"},  // Ø is O with a mark
        {"ode", true, kOdegaard},
        {kOd, true, kOdegaard},
        {"Odel", true, "Odell"},
        {"smithjones", true, "Smith-Jones"},
        {"Smith-J", true, "Smith-Jones"},
        {"SMITH", true, "Smith"},
        {"smithe", true, "Smithe"},
        {kL, true, "Lambert"},  // Ł is L with a mark: the L names begin with Lambert
        {kLucz, true, kLuczak},
        {"luczak", true, kLuczak},
        {kDor, true, kDordevic},
        {"dorde", true, kDordevic},
        {"Dors", true, "Dorsey"},
        {"dange", true, "D'Angelo"},
        {"Dan", true, "Dang"},
        {"muller", true, kMuller},
        {kMu, true, "Mueller"},          // ü is u: "Mu" begins with Mueller
        {kThornSmall, true, kThorsson},  // þ is a letter of its own, after z
        {"van d", true, "van der Berg"},
        {"Zh", true, "Zhang"},
        {"zzzz", true, kThorsson},
        {kTwoThorns, true, ""},
        // Descending: the first row whose leading letters are the typed text's or come before.
        {"Sm", false, "Smythe"},
        {"smithj", false, "Smith-Jones"},
        {"O'N", false, "O'Neil"},
        {"Ob", false, "O'Brien"},
        {"ode", false, "Odell"},
        {kOdeg, false, kOdegaard},
        {kL, false, "Lydia"},
        {"D'", false, "Dorsey"},  // "D" alone: the greatest D name
        {"muller", false, kMuller},
        {kThorn, false, kThorsson},
    };
    for (bool ascending : {true, false}) {
        sortLastName(ascending);
        const ROWCOL rows = ROWCOL(view->GetTotalRecords());
        ASSERT_EQ(rows, ROWCOL(kJumpPeople));
        for (const Case& c : cases) {
            if (c.ascending != ascending) continue;
            for (ROWCOL start : {ROWCOL(1), rows / 3, rows - 7, rows}) {
                SCOPED_TRACE(std::string(c.typed) + (ascending ? " ascending" : " descending") + " from row " +
                             std::to_string(start));
                view->PlaceCurrentCell(start, lastCol);
                ASSERT_EQ(currentRow(), start);
                view->ScrollToEntry(c.typed);
                const ROWCOL at = currentRow();
                if (!*c.lands) {
                    EXPECT_EQ(at, rows);
                    continue;
                }
                EXPECT_EQ(PvRankKey(lastNameAt(at)), PvRankKey(c.lands)) << lastNameAt(at);
                if (at > 1) {
                    EXPECT_NE(PvRankKey(lastNameAt(at - 1)), PvRankKey(c.lands)) << "the first such row";
                }
                EXPECT_EQ(view->IsSortAscending(), BOOL(ascending));
            }
        }
    }
    EXPECT_TRUE(boxes.entries().empty());
}

// Two rows give the halving nothing to halve: the first row is still found from the second.
TEST_F(DirectoryJumpTest, TwoRowsFromEitherRow)
{
    ASSERT_TRUE(view->RunQuery("SELECT * FROM Data WHERE [_IKEY] <= 2"));
    sortLastName(true);
    ASSERT_EQ(view->GetTotalRecords(), 2);
    const std::string first = lastNameAt(1), second = lastNameAt(2);
    ASSERT_LT(PvRankKey(first), PvRankKey(second));
    for (ROWCOL start : {ROWCOL(1), ROWCOL(2)}) {
        for (const auto& [typed, lands] : std::array{std::pair{first, ROWCOL(1)}, std::pair{second, ROWCOL(2)},
                                                     std::pair{std::string("A"), ROWCOL(1)}}) {
            SCOPED_TRACE(typed + " from row " + std::to_string(start));
            view->PlaceCurrentCell(start, lastCol);
            view->ScrollToEntry(typed.c_str());
            EXPECT_EQ(currentRow(), lands);
        }
    }
}

// Left and Right move the grid's current cell from the Scroll To box too, and the keyboard stays
// in the box: the next letters mend the typed text, and no box tells of a read-only grid.
TEST_F(DirectoryJumpTest, LeftAndRightLeaveTheKeyboardInTheScrollToBox)
{
    MsgBoxLog boxes;
    CWnd* combo = frame->m_wndDialogBar.GetDlgItem(IDC_SCROLL_COMBO);
    ASSERT_NE(combo, nullptr);
    view->PlaceCurrentCell(1, lastCol);
    frame->SetFocus();
    combo->SetFocus();
    Pump();
    const HWND typing = ::GetFocus();
    ASSERT_TRUE(typing == combo->GetSafeHwnd() || ::IsChild(combo->GetSafeHwnd(), typing));
    PvInputText("Smiht");
    Pump();
    auto currentCol = [&] {
        ROWCOL row = 0, col = 0;
        return view->QueryCurrentCell(row, col) ? col : 0;
    };
    PvInputKeyStroke(VK_LEFT, false);
    Pump();
    EXPECT_LT(currentCol(), lastCol);
    EXPECT_EQ(::GetFocus(), typing);
    PvInputKeyStroke(VK_RIGHT, false);
    Pump();
    EXPECT_EQ(currentCol(), lastCol);
    EXPECT_EQ(::GetFocus(), typing);
    PvInputKeyStroke(VK_BACK, false);
    PvInputKeyStroke(VK_BACK, false);
    PvInputText("th");
    Pump();
    CString text;
    combo->GetWindowText(text);
    EXPECT_EQ(text, "Smith");
    EXPECT_TRUE(boxes.entries().empty());
}
