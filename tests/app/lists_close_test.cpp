// Closing the frame stores the outline's visible items in table Tree; the custom database's
// failures are reported once and never keep the frame open.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "app/FrameClose.h"
#include "app/NotesIndicator.h"
#include "app/NotesRecordset.h"
#include "app/TreeRecordset.h"
#include "msgbox_log.h"
#include "platform/controls/controls.h"
#include "platform/dao/dao.h"
#include "platform/ui/ui.h"
#include "platform/win/pvwin.h"
#include "resources/frame_ids.h"

namespace {

struct Row {
    const char *key, *parent, *text;
};
// Favorites > Open Folder (expanded) > O'Neil; Favorites > Shut Folder (collapsed) > Inner (expanded
// inside it) > Deep.
const Row kRows[] = {
    {"Favorites", "", "Favorites"},       {"Open", "Favorites", "Open Folder"}, {"ONeil", "Open", "O'Neil"},
    {"Shut", "Favorites", "Shut Folder"}, {"Inner", "Shut", "Inner"},           {"Deep", "Inner", "Deep"},
};

// Fixture that builds a fresh database file with a Tree table holding kRows in order and an
// Annotations table with one note for key 7, plus a tree control that shows the same rows with
// Shut left collapsed.
class ListsClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before registering the controls, and again in TearDown, so each test starts with
        // the same window system.
        PvResetWindowSystem();
        PvRegisterStandardControls();
        // The process id keeps test processes that run at the same time from sharing one file, and
        // the remove clears any file left by an earlier run before Create makes it.
        m_path = "/tmp/pv_lists_custom_" + std::to_string(::getpid()) + ".mdb";
        std::remove(m_path.c_str());
        CDaoDatabase db;
        db.Create(m_path.c_str());
        // Every row goes in with Expanded 1, so a 0 read back later can only come from a close
        // that wrote it.
        db.Execute("CREATE TABLE [Tree] ([Key] TEXT(50), [Order] LONG, [Parent] TEXT(50), [Text] TEXT(255), "
                   "[Image] LONG, [Selected Image] LONG, [Type] TEXT(50), [Link] TEXT(255), [Expanded] LONG)");
        // The index is named Order so that SetCurrentIndex("Order") in RecordHasNotesAndAppendRow
        // can select it.
        db.Execute("CREATE INDEX [Order] ON [Tree] ([Order])");
        db.Execute("CREATE TABLE [Annotations] ([_IKEY] LONG, [MEMO] TEXT(255))");
        // Orders follow kRows: Favorites 1 through Deep 6, which is why rows added later take 7
        // and 8.
        int order = 1;
        for (const Row& r : kRows) {
            CString text = r.text;
            // Only the text is escaped, so O'Neil becomes 'O''Neil' inside the literal; none of
            // the keys or parents in kRows holds a quote.
            text.Replace("'", "''");
            CString sql;
            sql.Format("INSERT INTO [Tree] ([Key], [Order], [Parent], [Text], [Image], [Selected Image], [Type], "
                       "[Link], [Expanded]) VALUES ('%s', %d, '%s', '%s', 0, 0, '', '', 1)",
                       r.key, order++, r.parent, static_cast<LPCTSTR>(text));
            db.Execute(sql);
        }
        db.Execute("INSERT INTO [Annotations] ([_IKEY], [MEMO]) VALUES (7, 'Call back')");
        db.Close();

        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Outline", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 400, nullptr,
                                      nullptr));
        ASSERT_TRUE(m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                  CRect(0, 0, 300, 400), &m_parent, 100));
        std::map<std::string, HTREEITEM> items;
        // kRows lists each parent before its children, so items[r.parent] is already filled; an
        // empty parent string puts the item at the root.
        for (const Row& r : kRows) items[r.key] = m_tree.InsertItem(r.text, *r.parent ? items[r.parent] : TVI_ROOT);
        // With Favorites and Open expanded and Shut collapsed, the visible items are Favorites,
        // Open Folder, O'Neil and Shut Folder; Inner and Deep are hidden.
        m_tree.Expand(items["Favorites"], TVE_EXPAND);
        m_tree.Expand(items["Open"], TVE_EXPAND);
        m_tree.Expand(items["Inner"], TVE_EXPAND);  // its parent stays collapsed
    }
    void TearDown() override
    {
        // The child tree is destroyed before its parent window, and the file is removed only after
        // the windows are gone.
        m_tree.DestroyWindow();
        m_parent.DestroyWindow();
        PvResetWindowSystem();
        std::remove(m_path.c_str());
    }
    // Reads Key to Expanded for every Tree row through a fresh connection, so it sees only what a
    // store committed; if two rows shared a key, the later row's value would win.
    std::map<std::string, long> expanded()
    {
        std::map<std::string, long> out;
        CDaoDatabase db;
        db.Open(m_path.c_str());
        CTreeRecordset rs(&db);
        rs.Open();
        for (; !rs.IsEOF(); rs.MoveNext()) out[static_cast<LPCTSTR>(rs.m_Key)] = rs.m_Expanded;
        rs.Close();
        db.Close();
        return out;
    }
    std::string m_path;
    CWnd m_parent;
    CTreeCtrl m_tree;
};

}  // namespace

// The four visible rows are marked 1; Inner keeps its own expanded state but is hidden under
// collapsed Shut, so it is marked 0 along with Deep.
TEST_F(ListsClose, MarksExactlyTheVisibleRows)
{
    MsgBoxLog log;
    CTreeCtrlVisibleOutline outline(m_tree);
    EXPECT_TRUE(StoreOutlineState(m_path.c_str(), outline));
    // An empty log means no message box was shown during the store.
    EXPECT_TRUE(log.entries().empty());
    const std::map<std::string, long> want = {{"Favorites", 1}, {"Open", 1},  {"ONeil", 1},
                                              {"Shut", 1},      {"Inner", 0}, {"Deep", 0}};
    EXPECT_EQ(expanded(), want);
}

// A long outline as the close step sees it: numbered texts, with some of the table's own among
// them in other letter case.
class LongOutline : public IVisibleOutline {
public:
    // Item handles are positions in texts, so the outline walks the texts in vector order.
    explicit LongOutline(std::vector<CString> texts) : m_texts(std::move(texts)) {}
    HTREEITEM GetFirstVisibleItem() override { return At(0); }
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) override { return At(Index(hItem) + 1); }
    CString GetItemText(HTREEITEM hItem) override { return m_texts[Index(hItem)]; }

private:
    // Handles are index plus one, so the first item is never the null handle, and stepping past
    // the end gives nullptr, which ends the walk; with 1000 texts the handles run from 1 to 1000,
    // and At(1000) gives nullptr.
    HTREEITEM At(size_t i) { return i < m_texts.size() ? reinterpret_cast<HTREEITEM>(i + 1) : nullptr; }
    // The inverse of At: handle 501 gives index 500.
    static size_t Index(HTREEITEM h) { return reinterpret_cast<size_t>(h) - 1; }
    std::vector<CString> m_texts;
};

// Each statement reads the whole table (its texts compare case-blind, through no index), so the
// number of statements must not grow with the outline.
TEST_F(ListsClose, ALongOutlineIsStoredInOneReadOfTheTable)
{
    std::vector<CString> texts;
    for (int i = 0; i < 1000; ++i) {
        CString t;
        t.Format("Item %d", i);
        texts.push_back(t);
    }
    // These two match O'Neil and Open Folder only when compared case-blind, so those two rows stay
    // 1 and every other row drops to 0; Favorites and Shut change from 1 to 0, while Inner and
    // Deep were already 1 and are cleared too.
    texts[500] = "o'NEIL";
    texts[999] = "open folder";
    LongOutline outline(std::move(texts));
    std::vector<PvStatementRun> runs;
    // From here until the null reset at 143, every statement run is appended to runs.
    PvSetStatementLog(&runs);
    MsgBoxLog log;
    EXPECT_TRUE(StoreOutlineState(m_path.c_str(), outline));
    PvSetStatementLog(nullptr);
    int updates = 0;
    // strncasecmp gives 0 on a case-blind match of the first six characters, and the bool adds 1
    // for each UPDATE statement.
    for (const PvStatementRun& run : runs) updates += ::strncasecmp(run.sql.c_str(), "UPDATE", 6) == 0;
    EXPECT_TRUE(log.entries().empty());
    // There are two UPDATE statements for a 1000-item outline, so the count does not grow with its
    // length.
    EXPECT_EQ(updates, 2);  // the marks that went, then those that came
    const std::map<std::string, long> want = {{"Favorites", 0}, {"Open", 1},  {"ONeil", 1},
                                              {"Shut", 0},      {"Inner", 0}, {"Deep", 0}};
    EXPECT_EQ(expanded(), want);
}

// A close writes what changed since the last one: nothing when the outline shows what it showed,
// else the statements name only the texts that changed.
TEST_F(ListsClose, ACloseWritesOnlyWhatChanged)
{
    // Keeps only the UPDATE statements, in run order, so reads do not count as writes.
    const auto updates = [](const std::vector<PvStatementRun>& runs) {
        std::vector<std::string> out;
        for (const PvStatementRun& run : runs)
            if (::strncasecmp(run.sql.c_str(), "UPDATE", 6) == 0) out.push_back(run.sql);
        return out;
    };
    {
        // A row without a text, and one whose text differs from O'Neil's only by case.
        CDaoDatabase db;
        db.Open(m_path.c_str());
        // Orders 7 and 8 follow the six rows from SetUp; both new rows start marked 1.
        db.Execute(
            "INSERT INTO [Tree] ([Key], [Order], [Parent], [Text], [Expanded]) VALUES ('None', 7, 'Open', NULL, 1)");
        db.Execute("INSERT INTO [Tree] ([Key], [Order], [Parent], [Text], [Expanded]) VALUES ('Loud', 8, 'Open', "
                   "'O''NEIL', 1)");
        db.Close();
    }
    // After this store, None drops to 0 because a NULL text matches no shown item; Loud and ONeil
    // both match O'Neil and O'NEIL case-blind.
    LongOutline first({"Favorites", "Open Folder", "O'Neil", "Shut Folder", "O'NEIL"});
    MsgBoxLog log;
    ASSERT_TRUE(StoreOutlineState(m_path.c_str(), first));
    EXPECT_EQ(expanded()["None"], 0);
    std::vector<PvStatementRun> runs;
    PvSetStatementLog(&runs);
    // The same texts again lead to no UPDATE at all, so the store compares against what the table
    // already marks.
    LongOutline again({"Favorites", "Open Folder", "O'Neil", "Shut Folder", "O'NEIL"});
    EXPECT_TRUE(StoreOutlineState(m_path.c_str(), again));
    EXPECT_EQ(updates(runs), std::vector<std::string>{});
    runs.clear();
    // "Open Folder" shown in other letter case stays marked; O'Neil hides while O'NEIL stays,
    // Inner shows.
    LongOutline changed({"Favorites", "OPEN FOLDER", "Shut Folder", "Inner", "O'NEIL"});
    EXPECT_TRUE(StoreOutlineState(m_path.c_str(), changed));
    PvSetStatementLog(nullptr);
    // Favorites and Shut Folder are shown in both outlines, so no UPDATE may name them.
    for (const std::string& sql : updates(runs)) {
        EXPECT_EQ(sql.find("'Favorites'"), std::string::npos) << sql;
        EXPECT_EQ(sql.find("'Shut Folder'"), std::string::npos) << sql;
    }
    EXPECT_TRUE(log.entries().empty());
    // Loud stays 1 because O'NEIL is still shown; Deep, never shown, stays 0.
    EXPECT_EQ(expanded()["Loud"], 1);
    EXPECT_EQ(expanded()["Inner"], 1);
    EXPECT_EQ(expanded()["Favorites"], 1);
    EXPECT_EQ(expanded()["Open"], 1);
    EXPECT_EQ(expanded()["Deep"], 0);
}

// Three kinds of failure each give FALSE and one message box, and none of them changes a row.
TEST_F(ListsClose, UnchangeableDatabaseIsReportedOnce)
{
    CTreeCtrlVisibleOutline outline(m_tree);
    // Both messages end with this tail, and the Jet error number follows it.
    const std::string tail = "\nPlease re-install this program and try again\n(Jet Error Number ";
    {
        MsgBoxLog log;  // read-only: the first update fails, nothing more is tried
        CDaoDatabase db;
        // The arguments are not exclusive and read-only, and this overload of StoreOutlineState
        // takes the database that is already open.
        db.Open(m_path.c_str(), FALSE, TRUE);
        EXPECT_FALSE(StoreOutlineState(db, m_path.c_str(), outline));
        db.Close();
        const auto boxes = log.entries();
        ASSERT_EQ(boxes.size(), 1u);
        // rfind with position 0 is a prefix check, so the error number after the tail is left
        // unchecked.
        EXPECT_EQ(boxes[0].text.rfind("Error editing in the Tree table! This program was unable to Open Tree table in "
                                      "the custom database " +
                                          m_path + tail,
                                      0),
                  0u)
            << boxes[0].text;
    }
    {
        MsgBoxLog log;  // held exclusively elsewhere: cannot be opened
        CDaoDatabase holder;
        // Opening the file exclusively makes the store's own open fail with Jet error 3356, which
        // is the number the exact message expects.
        holder.Open(m_path.c_str(), TRUE);
        EXPECT_FALSE(StoreOutlineState(m_path.c_str(), outline));
        holder.Close();
        const auto boxes = log.entries();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Error opening the outline! This program was unable to open the table named Tree in "
                                 "the custom database " +
                                     m_path + tail + "3356)");
    }
    {
        MsgBoxLog log;
        // The directory does not exist; only the count of boxes is checked, not their wording.
        EXPECT_FALSE(StoreOutlineState("/tmp/pv_lists_no_such_dir/Custom.mdb", outline));
        EXPECT_EQ(log.entries().size(), 1u);
    }
    // After the three failed stores every row still holds the 1 from SetUp.
    for (const auto& [key, value] : expanded()) EXPECT_EQ(value, 1) << key;  // untouched
}

TEST_F(ListsClose, RecordHasNotesAndAppendRow)
{
    // Annotations holds only _IKEY 7, so 8 finds no note.
    EXPECT_TRUE(RecordHasNotes(m_path.c_str(), 7));
    EXPECT_FALSE(RecordHasNotes(m_path.c_str(), 8));
    {
        MsgBoxLog log;
        EXPECT_FALSE(RecordHasNotes("/tmp/pv_lists_no_such_dir/Custom.mdb", 7));
        const auto boxes = log.entries();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("Error opening the outline! This program was unable to open the table named "
                                      "Annotations in the custom database /tmp/pv_lists_no_such_dir/Custom.mdb",
                                      0),
                  0u);
    }

    CDaoDatabase db;
    db.Open(m_path.c_str());
    {
        CTreeRecordset rs(&db);
        rs.Open();
        // The appended rows below take Order 7 and 8, one past the highest existing Order of 6.
        rs.SetCurrentIndex("Order");
        // 255 characters fill TEXT(255) exactly, and the check below expects them back whole.
        const CString longText(std::string(255, 'x').c_str());
        rs.AppendRow("New1", "Favorites", longText, 0, 0, "12", "Details", 0);
        rs.AppendRow("New2", "Favorites", "Second", 0, 0, "13", "Details", 0);
        rs.Close();
        CTreeRecordset check(&db);
        // In Jet SQL, * is the LIKE wildcard, so this matches New1 and New2 only.
        check.Open(dbOpenDynaset, "SELECT * FROM Tree WHERE Key LIKE 'New*' ORDER BY [Order]");
        ASSERT_FALSE(check.IsEOF());
        EXPECT_EQ(check.m_Order, 7);
        EXPECT_EQ(check.m_Text, longText);
        check.MoveNext();
        ASSERT_FALSE(check.IsEOF());
        EXPECT_EQ(check.m_Order, 8);
        check.Close();
    }
    {
        // An empty table takes its first row at Order 1.
        db.Execute("DELETE FROM Tree");
        MsgBoxLog log;
        CTreeRecordset rs(&db);
        rs.Open();
        rs.SetCurrentIndex("Order");
        EXPECT_TRUE(rs.AppendRow("X", "", "X", 0, 0, "", "", 0));
        EXPECT_TRUE(rs.AppendRow("Y", "", "Y", 0, 0, "", "", 0));
        rs.Close();
        EXPECT_TRUE(log.entries().empty());
        CTreeRecordset check(&db);
        check.Open(dbOpenDynaset, "SELECT * FROM Tree ORDER BY [Order]");
        ASSERT_FALSE(check.IsEOF());
        EXPECT_EQ(check.m_Key, "X");
        EXPECT_EQ(check.m_Order, 1);
        check.MoveNext();
        ASSERT_FALSE(check.IsEOF());
        EXPECT_EQ(check.m_Order, 2);
        check.Close();
    }
    {
        // A failed append is shown, answers FALSE and leaves no transaction open.
        db.Execute("CREATE TABLE Narrow ([Key] TEXT(50), [Order] LONG, [Parent] TEXT(50), [Text] TEXT(5), "
                   "[Image] LONG, [Selected Image] LONG, [Type] TEXT(50), [Link] TEXT(255), [Expanded] LONG)");
        MsgBoxLog log;
        CTreeRecordset rs(&db);
        rs.Open(dbOpenDynaset, "SELECT * FROM Narrow");
        EXPECT_FALSE(rs.AppendRow("Z", "", "Too long for the column", 0, 0, "", "", 0));
        rs.Close();
        const auto boxes = log.entries();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("Error writing data to the table named Tree in the custom database.\n(Jet Error "
                                      "Number ",
                                      0),
                  0u);
        // Its row shows up through the fresh connection that expanded() opens, so this insert was
        // committed after the failed append.
        db.Execute("INSERT INTO Tree ([Key], [Order]) VALUES ('After', 3)");
    }
    db.Close();
    EXPECT_EQ(expanded().count("After"), 1u);
}

// The notes pane follows RecordHasNotes: for key 7 it shows "Notes" and the icon, for key 8 it
// shows empty text and no icon.
TEST_F(ListsClose, NotesIndicatorFollowsTheShownRecord)
{
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&m_parent));
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(panes, 4));
    bar.SetPaneInfo(3, ID_INDICATOR_NOTES, SBPS_NORMAL, 80);  // as the frame numbers its panes
    static int iconStandIn;
    HICON hIcon = reinterpret_cast<HICON>(&iconStandIn);
    // The order 7, 8, 7 checks turning the indicator on, clearing it, and setting it again after a
    // clear.
    for (long key : {7L, 8L, 7L}) {
        const BOOL bHas = RecordHasNotes(m_path.c_str(), key);
        SetNotesIndicator(bar, hIcon, bHas);
        EXPECT_EQ(bar.GetPaneText(3), bHas ? "Notes" : "") << key;
        EXPECT_EQ(bar.GetStatusBarCtrl().GetIcon(3), bHas ? hIcon : nullptr) << key;
    }
    bar.DestroyWindow();
}

namespace {

// A frame that closes as the main frame does: the outline state first, then the framework's close.
class ClosingFrame : public CFrameWnd {
public:
    // Only references to the outline and the flag are kept, so both must outlive the frame.
    ClosingFrame(std::string path, IVisibleOutline& outline, bool& destroyed)
        : m_path(std::move(path)), m_outline(outline), m_destroyed(destroyed)
    {}
    // CFrameWnd deletes itself once its window is destroyed, so this flag is how the test learns
    // that the frame was destroyed.
    ~ClosingFrame() override { m_destroyed = true; }
    afx_msg void OnClose()
    {
        // The result is ignored, so a failed store never stops the framework's close that follows.
        StoreOutlineState(m_path.c_str(), m_outline);
        CFrameWnd::OnClose();
    }
    DECLARE_MESSAGE_MAP()

private:
    std::string m_path;
    IVisibleOutline& m_outline;
    bool& m_destroyed;
};

// Routes WM_CLOSE to OnClose, so the store runs before the window is destroyed.
BEGIN_MESSAGE_MAP(ClosingFrame, CFrameWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

}  // namespace

// With the file held exclusively the store fails and shows one box, yet the frame is still
// destroyed.
TEST_F(ListsClose, FrameClosesOverAReadOnlyDatabase)
{
    MsgBoxLog log;
    CTreeCtrlVisibleOutline outline(m_tree);
    CDaoDatabase holder;  // the custom database cannot be opened for the close
    holder.Open(m_path.c_str(), TRUE);
    bool destroyed = false;
    // The test never deletes the frame; it frees itself when its window is destroyed.
    auto* frame = new ClosingFrame(m_path, outline, destroyed);
    ASSERT_TRUE(frame->Create(nullptr, "Paravel"));
    frame->SendMessage(WM_CLOSE);
    // Lets messages queued during the close run before the flag is checked.
    PvPumpMessages();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log.entries().size(), 1u);
    holder.Close();
}
