// A notes window on its own over a custom database of the test's: a database that refuses
// writes keeps the window and its text until the user gives it up or the file takes the note,
// and a process killed while it stores leaves the old note or the new one.
#include <gtest/gtest.h>

#include "app/Config.h"
#include "app/OrganizeNotesDlg.h"
#include "platform/controls/controls.h"
#include "platform/ui/ui.h"
#include "tests/app/msgbox_log.h"
#include "tests/app/outline_fixture.h"

#include <csignal>
#include <filesystem>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

void PvRegisterAppResources();

namespace {

namespace fs = std::filesystem;

constexpr long kWithNote = 5;

class NotesStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PvResetWindowSystem();
        PvRegisterStandardControls();
        PvRegisterAppResources();
        m_folder.WriteCustom({{.key = "Favorites", .parent = "", .text = "Favorites", .image = 1}}, {kWithNote});
        PvSetOutlinePathsForTest(m_folder.data().c_str(), m_folder.custom().c_str());
    }
    void TearDown() override
    {
        COrganizeNotesDlg::s_beforeLookup = nullptr;
        PvResetWindowSystem();
        PvSetOutlinePathsForTest("", "");
    }
    static void pump()
    {
        for (int i = 0; i < 8 && PvUiPumpMessages() > 0; ++i) {}
    }
    void setWritable(bool writable)
    {
        fs::permissions(m_folder.custom(),
                        writable ? fs::perms::owner_read | fs::perms::owner_write
                                 : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // The rows of the key and the MEMO of the last.
    std::pair<int, std::string> rowsOf(long key)
    {
        CDaoDatabase db;
        db.Open(m_folder.custom().c_str());
        CNotesRecordset rs(&db);
        CString sql;
        sql.Format("SELECT * FROM Annotations WHERE [_IKEY] = %ld", key);
        rs.Open(dbOpenDynaset, sql);
        std::pair<int, std::string> out{0, ""};
        for (; !rs.IsEOF(); rs.MoveNext()) {
            ++out.first;
            out.second = rs.m_MEMO.str();
        }
        rs.Close();
        db.Close();
        return out;
    }
    static std::string editText(COrganizeNotesDlg* dlg)
    {
        CString s;
        dlg->m_edit.GetWindowText(s);
        return s.str();
    }

    OutlineFolder m_folder{"notes_store"};
    MsgBoxLog boxes;
};

}  // namespace

// Edit, add and delete on a read-only file: the Part's message with the path and 3027, the
// window and its text stay, nothing is stored. Close again with the same text asks whether to
// give the note up; No keeps it, and once the file is writable Close stores it.
TEST_F(NotesStoreTest, ReadOnlyDatabaseKeepsTheWindowUntilTheNoteIsStored)
{
    const std::string tail =
        m_folder.custom() + "\nPlease re-install this program and try again\n(Jet Error Number 3027)";
    const struct Case {
        const char* name;
        long key;
        const char* memo;
        const char* message;
        std::pair<int, std::string> before, after;
    } cases[] = {
        {.name = "edit",
         .key = kWithNote,
         .memo = "Changed",
         .message = "Error editing in the Annotation table! This program was unable to edit the note in Annotations "
                    "table in the custom database ",
         .before = {1, "Call back"},
         .after = {1, "Changed"}},
        {.name = "add",
         .key = 6,
         .memo = "First",
         .message = "Error adding to the Annotation table! This program was unable to add the new note in Annotations "
                    "table in the custom database ",
         .before = {0, ""},
         .after = {1, "First"}},
        {.name = "delete",
         .key = kWithNote,
         .memo = "",
         .message = "Error deleting from the Annotation table! This program was unable to add the new note in "
                    "Annotations table in the custom database ",
         .before = {1, "Changed"},
         .after = {0, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setWritable(false);
        COrganizeNotesDlg* dlg = COrganizeNotesDlg::CreateNotesWindow(nullptr, c.key, "Kai Larsen", nullptr);
        ASSERT_NE(dlg, nullptr);
        HWND hWnd = dlg->m_hWnd;
        dlg->m_edit.SetWindowText(c.memo);
        boxes.clear();
        EXPECT_FALSE(dlg->CloseStoringNote(TRUE));
        auto shown = boxes.entries();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.message + tail);
        EXPECT_EQ(shown[0].icon, "warning");
        ASSERT_TRUE(::IsWindow(hWnd));
        EXPECT_EQ(editText(dlg), c.memo);
        EXPECT_EQ(rowsOf(c.key), c.before);

        // Enter answers the box with its default, which keeps the note.
        boxes.clear();
        boxes.answers("default");
        EXPECT_FALSE(dlg->CloseStoringNote(TRUE));
        shown = boxes.entries();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Your note could not be saved. Close this window and lose it?");
        EXPECT_EQ(shown[0].buttons, "yesno");
        EXPECT_EQ(shown[0].answer, "no");
        ASSERT_TRUE(::IsWindow(hWnd));

        setWritable(true);
        boxes.clear();
        EXPECT_TRUE(dlg->CloseStoringNote(TRUE));
        pump();
        EXPECT_FALSE(::IsWindow(hWnd));
        EXPECT_TRUE(boxes.entries().empty());
        EXPECT_EQ(rowsOf(c.key), c.after);
    }
}

// Yes gives the note up; a text changed since the failure is tried with the Part's message again.
TEST_F(NotesStoreTest, TheUserMayGiveUpAnUnstorableNote)
{
    setWritable(false);
    COrganizeNotesDlg* dlg = COrganizeNotesDlg::CreateNotesWindow(nullptr, 6, "Kai Larsen", nullptr);
    ASSERT_NE(dlg, nullptr);
    HWND hWnd = dlg->m_hWnd;
    dlg->m_edit.SetWindowText("One");
    EXPECT_FALSE(dlg->CloseStoringNote(TRUE));
    dlg->m_edit.SetWindowText("Two");
    boxes.clear();
    EXPECT_FALSE(dlg->CloseStoringNote(TRUE));
    ASSERT_EQ(boxes.entries().size(), 1u);
    EXPECT_EQ(boxes.entries()[0].text.rfind("Error adding to the Annotation table!", 0), 0u);
    boxes.clear();
    boxes.answers("yes");
    EXPECT_TRUE(dlg->CloseStoringNote(TRUE));
    pump();
    EXPECT_FALSE(::IsWindow(hWnd));
    setWritable(true);
    EXPECT_EQ(rowsOf(6).first, 0);
}

// Opening a window and closing it with nothing typed writes nothing back: a stored note longer
// than the edit holds (written by another program) stays whole, and so does a note the window
// could not look up as it opened (its edit stayed empty). A note the user changes is stored.
TEST_F(NotesStoreTest, ANoteLeftAsItWasIsNotWrittenBack)
{
    std::string longNote;
    for (int line = 0; longNote.size() < 100000; ++line)
        longNote += "Line " + std::to_string(line) + " of a long note, caf\xC3\xA9 \xE2\x82\xAC\r\n";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(m_folder.custom().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE Annotations SET MEMO = ? WHERE _IKEY = ?", -1, &stmt, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(stmt, 1, longNote.data(), int(longNote.size()), SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, kWithNote);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    ASSERT_EQ(rowsOf(kWithNote), std::make_pair(1, longNote));

    const struct Case {
        const char* name;
        bool lookupFails;   // the lookup as the window opens
        const char* typed;  // null: nothing typed
        std::pair<int, std::string> after;
    } cases[] = {
        {"longer than the edit, nothing typed", false, nullptr, {1, longNote}},
        {"lookup failed as it opened, nothing typed", true, nullptr, {1, longNote}},
        {"changed", false, "Changed", {1, "Changed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool failOnce = c.lookupFails;
        COrganizeNotesDlg::s_beforeLookup = [&] {
            if (std::exchange(failOnce, false)) PvThrowDaoError(JET_ERR_DISK_IO, "Disk or network error.");
        };
        boxes.clear();
        COrganizeNotesDlg* dlg = COrganizeNotesDlg::CreateNotesWindow(nullptr, kWithNote, "Kai Larsen", nullptr);
        ASSERT_NE(dlg, nullptr);
        EXPECT_LT(editText(dlg).size(), longNote.size()) << "the edit holds a part of the note at most";
        if (c.typed) dlg->m_edit.SetWindowText(c.typed);
        EXPECT_TRUE(dlg->CloseStoringNote(TRUE));
        pump();
        EXPECT_EQ(rowsOf(kWithNote), c.after);
        EXPECT_EQ(boxes.entries().size(), c.lookupFails ? 1u : 0u);
    }
}

// A child stores two notes in turn through the window, again and again, and is killed at a
// random moment; the file stays sound with one row holding one of the two notes.
TEST_F(NotesStoreTest, KilledWhileStoringLeavesTheOldNoteOrTheNew)
{
    const std::string a(255, 'A');
    std::string b;
    for (int line = 0; line < 5; ++line) b += std::string(49, 'b') + "\r\n";
    ASSERT_EQ(NotesStoredLength(b.c_str()), 255);
    std::mt19937 random(20261210);
    std::uniform_int_distribution<int> pause(200, 50000);  // microseconds before the kill
    // The old note is one of the two from the start.
    COrganizeNotesDlg* first = COrganizeNotesDlg::CreateNotesWindow(nullptr, kWithNote, "Kai Larsen", nullptr);
    ASSERT_NE(first, nullptr);
    first->m_edit.SetWindowText(a.c_str());
    ASSERT_TRUE(first->CloseStoringNote(FALSE));
    pump();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (long i = 0;; ++i) {
                COrganizeNotesDlg* dlg =
                    COrganizeNotesDlg::CreateNotesWindow(nullptr, kWithNote, "Kai Larsen", nullptr);
                if (!dlg) ::_exit(2);
                dlg->m_edit.SetWindowText(i % 2 ? a.c_str() : b.c_str());
                if (!dlg->CloseStoringNote(FALSE)) ::_exit(3);
            }
        }
        ::usleep(useconds_t(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_folder.custom().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    const auto rows = rowsOf(kWithNote);
    EXPECT_EQ(rows.first, 1);
    EXPECT_TRUE(rows.second == a || rows.second == b) << rows.second;
}

// A first note changes the pictures of all its person's favorites, or, where one cannot be
// written, of none: the table never shows some of them with notes and some without.
TEST_F(NotesStoreTest, AFirstNoteSetsAllItsFavoritesPicturesOrNone)
{
    m_folder.WriteCustom({{.key = "Favorites", .parent = "", .text = "Favorites", .image = 1},
                          {.key = "a7", .parent = "Favorites", .text = "a7", .type = "Details", .link = "7"},
                          {.key = "b7", .parent = "Favorites", .text = "b7", .type = "Details", .link = "7"},
                          {.key = "c7", .parent = "Favorites", .text = "c7", .type = "Details", .link = "7"},
                          {.key = "a8", .parent = "Favorites", .text = "a8", .type = "Details", .link = "8"},
                          {.key = "b8", .parent = "Favorites", .text = "b8", .type = "Details", .link = "8"}});
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(m_folder.custom().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE UPDATE ON Tree WHEN NEW.[Key] = 'c7' "
                               "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto pictures = [&](const char* link) {
        CDaoDatabase db;
        db.Open(m_folder.custom().c_str());
        CDaoRecordset rs(&db);
        rs.Open(dbOpenSnapshot, CString("SELECT [Image] FROM Tree WHERE Link = '") + link + "' ORDER BY [Key]");
        std::vector<long> out;
        COleVariant v;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            rs.GetFieldValue(0, v);
            out.push_back(v.lVal);
        }
        rs.Close();
        db.Close();
        return out;
    };
    const struct Case {
        long person;
        const char* link;
        std::vector<long> after;
        size_t boxes;
    } cases[] = {
        {7, "7", {0, 0, 0}, 1},  // the third cannot be written: the first two stay as they were
        {8, "8", {3, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        boxes.clear();
        COrganizeNotesDlg* dlg = COrganizeNotesDlg::CreateNotesWindow(nullptr, c.person, "Kai Larsen", nullptr);
        ASSERT_NE(dlg, nullptr);
        dlg->m_edit.SetWindowText("A first note");
        EXPECT_TRUE(dlg->CloseStoringNote(FALSE));
        pump();
        EXPECT_EQ(rowsOf(c.person), std::make_pair(1, std::string("A first note"))) << "the note stays";
        EXPECT_EQ(pictures(c.link), c.after);
        EXPECT_EQ(boxes.entries().size(), c.boxes);
    }
}
