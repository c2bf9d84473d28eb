// The outline on its own: loading table Tree, its pictures, adding items, and the rules for
// names and keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "app/DirectoryFault.h"
#include "app/NavigateView.h"
#include "platform/dao/dao.h"
#include "platform/controls/controls.h"
#include "platform/ui/ui.h"
#include "platform/win/pvwin.h"
#include "tests/app/msgbox_log.h"
#include "tests/app/outline_fixture.h"

// SetUp calls this before creating any view.
void PvRegisterAppResources();

namespace {

// The sample's outline, with a favorite whose folder comes after it.
const std::vector<OutlineRow> kSampleRows = {
    {.key = "Views", .parent = "", .text = "Directory Lists"},
    {.key = "Favorites", .parent = "", .text = "Favorites", .image = 1},
    {.key = "People with E-Mail Addresses",
     .parent = "Views",
     .text = "People with E-Mail Addresses",
     .image = 18,
     .type = "Query",
     .link = "SELECT * FROM Data"},
    {.key = "Class of 2027",
     .parent = "Views",
     .text = "Class of 2027",
     .image = 18,
     .type = "Query",
     .link = "SELECT * FROM Data WHERE 1",
     .expanded = 1},
    {.key = "Teachers", .parent = "Favorites", .text = "Teachers", .image = 2},
    {.key = "Classmates", .parent = "Favorites", .text = "Classmates", .image = 2},
    {.key = "Kai Larsen",
     .parent = "Teachers",
     .text = "Kai Larsen",
     .image = 3,
     .type = "Details",
     .link = "12",
     .expanded = 1},
    {.key = "Early", .parent = "Later", .text = "Early Bird", .type = "Details", .link = "5"},
    {.key = "Later", .parent = "Favorites", .text = "Later"},
    {.key = "Mia Lee", .parent = "Classmates", .text = "Mia Lee", .type = "Details", .link = "31"},
};

// Each test gets a fresh window system with the standard controls and the application's resources,
// an image list and custom outline in its own folder, and a visible 300 by 500 parent for the
// view.
class OutlineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PvResetWindowSystem();
        PvResetDirectoryFaults();
        PvRegisterStandardControls();
        PvRegisterAppResources();
        // Writes the picture file TreeList.bma, which the missing-pictures test moves away and
        // puts back.
        m_folder.WriteImageList();
        m_folder.WriteCustom(kSampleRows);
        // Makes this folder the outline's source; TearDown clears the paths again with
        // PvSetOutlinePathsForTest.
        m_folder.Use();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Outline", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 500, nullptr,
                                      nullptr));
    }
    void TearDown() override
    {
        // Checked with IsWindow because some tests destroy the view themselves before TearDown.
        if (m_view && ::IsWindow(m_view->m_hWnd)) m_view->DestroyWindow();
        m_parent.DestroyWindow();
        PvMessageBoxObserverReset();
        PvResetWindowSystem();
        PvSetOutlinePathsForTest("", "");
    }
    static void PvMessageBoxObserverReset() { PvSetMessageBoxObserver(nullptr); }

    // Creates the view as the splitter does: a visible child, loaded at its first showing.
    CNavigateView* Open()
    {
        m_view = new CNavigateView;  // deletes itself with its window
        // Created visible because the view loads its outline at its first showing, so the tree is
        // filled by the time this returns.
        if (!m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 500), &m_parent, 1, nullptr))
            return nullptr;
        return m_view;
    }
    CTreeCtrl& tree() { return m_view->GetTreeCtrl(); }
    std::string text(HTREEITEM h) { return std::string(tree().GetItemText(h)); }
    // Every item as "parent/text" -> item.
    std::map<std::string, HTREEITEM> items()
    {
        std::map<std::string, HTREEITEM> out;
        std::function<void(HTREEITEM, const std::string&)> walk = [&](HTREEITEM h, const std::string& path) {
            for (; h; h = tree().GetNextSiblingItem(h)) {
                const std::string name = path.empty() ? text(h) : path + "/" + text(h);
                out[name] = h;
                walk(tree().GetChildItem(h), name);
            }
        };
        walk(tree().GetRootItem(), "");
        return out;
    }
    bool expanded(HTREEITEM h) { return (tree().GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
    int image(HTREEITEM h)
    {
        int n = -1, sel = -1;
        tree().GetItemImage(h, n, sel);
        return n;
    }
    // The table's rows by Key: Order, Text, Image.
    struct Stored {
        long order;
        std::string text;
        long image;
    };
    // Reads Order, Text and Image for each Key straight from table Tree, apart from the tree
    // control.
    std::map<std::string, Stored> rows()
    {
        std::map<std::string, Stored> out;
        CDaoDatabase db;
        db.Open(m_folder.custom().c_str());
        CTreeRecordset rs(&db);
        rs.Open(dbOpenDynaset, "SELECT * FROM Tree");
        for (; !rs.IsEOF(); rs.MoveNext())
            out[std::string(rs.m_Key)] = {rs.m_Order, std::string(rs.m_Text), rs.m_Image};
        rs.Close();
        db.Close();
        return out;
    }

    OutlineFolder m_folder{"view"};
    CWnd m_parent;
    CNavigateView* m_view = nullptr;
};

}  // namespace

TEST_F(OutlineTest, LoadsRowsInOrderWithPicturesAndExpandedParents)
{
    MsgBoxLog log;
    ASSERT_NE(Open(), nullptr);
    const auto all = items();
    // Nine of the ten rows: the Details row whose parent row comes after it is absent, while that
    // parent shows with no children.
    const char* const shown[] = {"Directory Lists",
                                 "Directory Lists/People with E-Mail Addresses",
                                 "Directory Lists/Class of 2027",
                                 "Favorites",
                                 "Favorites/Teachers",
                                 "Favorites/Teachers/Kai Larsen",
                                 "Favorites/Classmates",
                                 "Favorites/Classmates/Mia Lee",
                                 "Favorites/Later"};
    EXPECT_EQ(all.size(), std::size(shown));
    for (const char* name : shown) EXPECT_EQ(all.count(name), 1u) << name;
    EXPECT_EQ(image(all.at("Favorites")), 1);
    EXPECT_EQ(image(all.at("Directory Lists/Class of 2027")), 18);
    EXPECT_EQ(image(all.at("Favorites/Teachers")), 2);
    EXPECT_EQ(image(all.at("Favorites/Teachers/Kai Larsen")), 3);
    // The first root always; the others where a child was showing.
    EXPECT_TRUE(expanded(all.at("Directory Lists")));
    EXPECT_TRUE(expanded(all.at("Favorites/Teachers")));
    EXPECT_FALSE(expanded(all.at("Favorites")));
    EXPECT_FALSE(expanded(all.at("Favorites/Classmates")));
    EXPECT_NE(tree().GetImageList(TVSIL_NORMAL), nullptr);
    EXPECT_EQ(m_view->m_nViewCount, 2);
    EXPECT_EQ(m_view->m_nFavoriteCount, 3);
    EXPECT_EQ(m_view->GetItemKey(m_view->FindItem("Kai Larsen")), "Kai Larsen");

    // The child that came before its parent is left out, and the user's file is told damaged.
    const auto boxes = log.entries();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CustomDamagedText().str());
    EXPECT_NE(boxes[0].text.find(m_folder.custom()), std::string::npos);
}

// A large outline is read from one pass over table Tree, not with a statement for each row, and
// every row of it is in the tree.
TEST_F(OutlineTest, ALargeOutlineIsReadInOnePass)
{
    // The names are all built before any pointer is taken, because the rows keep c_str pointers
    // into them and a later push_back could move the strings.
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i) names.push_back("Item " + std::to_string(i));
    std::vector<OutlineRow> rows = {{.key = "Views", .parent = "", .text = "Directory Lists"},
                                    {.key = "Favorites", .parent = "", .text = "Favorites", .image = 1}};
    for (int i = 0; i < 3000; ++i) {
        // Every tenth item is a folder under Favorites; the rest go under the folder that starts
        // their ten, so i = 2999 lands under Item 2990.
        const bool folder = i % 10 == 0;
        rows.push_back({.key = names[size_t(i)].c_str(),
                        .parent = folder ? "Favorites" : names[size_t(i - i % 10)].c_str(),
                        .text = names[size_t(i)].c_str(),
                        .type = folder ? "" : "Details",
                        .link = "7"});
    }
    m_folder.WriteCustom(rows);
    // Records each statement run while the view opens, to check the rows were not read one
    // statement at a time.
    std::vector<PvStatementRun> statements;
    PvSetStatementLog(&statements);
    ASSERT_NE(Open(), nullptr);
    PvSetStatementLog(nullptr);
    const auto all = items();
    // Both roots plus all 3000 items, 3002 in all: each folder comes before its children, so no
    // row is left out.
    EXPECT_EQ(all.size(), rows.size());
    EXPECT_EQ(all.count("Favorites/Item 2990/Item 2999"), 1u);
    EXPECT_EQ(m_view->m_nFavoriteCount, 300);
    EXPECT_LT(statements.size(), 30u) << "a statement for each of 3,000 rows";
}

namespace {
// Where the message box observer puts the picture file back; null leaves it away, as when the user
// cancels.
std::string* g_imageListPath = nullptr;
// Moves the file back as soon as a Retry/Cancel box appears and before it is answered, so an
// answer of retry finds the file in place.
void insertTheCd(LPCTSTR, UINT type)
{
    if ((type & MB_TYPEMASK) == MB_RETRYCANCEL && g_imageListPath)
        std::filesystem::rename(*g_imageListPath + ".away", *g_imageListPath);
}
}  // namespace

TEST_F(OutlineTest, MissingPicturesCanBeRetriedOrSkipped)
{
    const std::string path = m_folder.data() + "TreeList.bma";
    const std::string message = "The file " + m_folder.data() +
                                "TreeList.bma could not be found.\nIf this path is to your CD-ROM drive, make sure the "
                                "program CD is in the drive.\nIf this path is to your hard drive, please re-install "
                                "this program and try again";
    struct Case {
        const char* name;
        const char* answers;
        bool appears;
        bool pictures;
    };
    const Case cases[] = {
        {.name = "retry after the file appears", .answers = "retry", .appears = true, .pictures = true},
        {.name = "cancel goes on without", .answers = "cancel", .appears = false, .pictures = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears recorded directory faults before each case, as SetUp does once for the whole
        // test.
        PvResetDirectoryFaults();
        // The picture file is moved away before opening, so loading the image list fails and
        // raises the box.
        std::filesystem::rename(path, path + ".away");
        std::string p = path;
        // Only the retry case has the file come back.
        g_imageListPath = c.appears ? &p : nullptr;
        PvSetMessageBoxObserver(&insertTheCd);
        MsgBoxLog log;
        log.answers(c.answers);
        ASSERT_NE(Open(), nullptr);
        const auto boxes = log.entries();
        ASSERT_EQ(boxes.size(), 2u);  // the second is the misplaced row's
        EXPECT_EQ(boxes[0].text, message);
        EXPECT_EQ(boxes[0].buttons, "retrycancel");
        // Pictures are used only when the file came back and the user retried; after cancel the
        // tree has no image list.
        EXPECT_EQ(tree().GetImageList(TVSIL_NORMAL) != nullptr, c.pictures);
        EXPECT_EQ(items().size(), 9u);  // the texts load either way
        // Destroyed and cleared here so the next case and TearDown do not reuse the view.
        m_view->DestroyWindow();
        m_view = nullptr;
        PvSetMessageBoxObserver(nullptr);
        g_imageListPath = nullptr;
        // After cancel the file is put back here, so the next case can move it away again.
        if (!c.appears) std::filesystem::rename(path + ".away", path);
    }
}

TEST_F(OutlineTest, NamesAndKeys)
{
    // Abcdefghij_1 is already taken, so a made key from that stem has to go on to _2.
    m_folder.WriteCustom({{.key = "Views", .parent = "", .text = "Directory Lists"},
                          {.key = "Faculty", .parent = "Views", .text = "Faculty", .image = 18, .type = "Query"},
                          {.key = "Teachers", .parent = "Views", .text = "Teachers"},
                          {.key = "Abcdefghij_1", .parent = "Views", .text = "Taken stem"}});
    ASSERT_NE(Open(), nullptr);
    const std::string a255(255, 'a');
    // Each appended pair of bytes is one accented character, so 510 bytes are expected to pass as
    // 255 characters: the limit counts characters.
    const std::string e255 = [] {
        std::string s;
        for (int i = 0; i < 255; ++i) s += "\xC3\xA9";
        return s;
    }();
    struct NameCase {
        const char* name;
        std::string text, old;
        bool unique;
    };
    // A name is refused when it is empty, longer than 255 characters, or the same as another row's
    // text in any case, roots included; passing the old text allows a change to the case of its
    // own name.
    const NameCase names[] = {
        {"empty", "", "", false},
        {"255 characters", a255, "", true},
        {"255 accented characters", e255, "", true},
        {"256 characters", a255 + "a", "", false},
        {"another row's text in other case", "FACULTY", "", false},
        {"its own text in other case", "FACULTY", "Faculty", true},
        {"a root's text", "directory lists", "", false},
        {"free", "Seniors", "", true},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_view->IsNameUnique(c.text.c_str(), c.old.c_str()), c.unique);
    }
    // 51 characters starting with the stem Abcdefghij.
    const std::string k51 = "Abcdefghij" + std::string(41, 'k');
    struct KeyCase {
        const char* name;
        std::string key, made;
        bool unused;
    };
    // A key is unused only when it is not empty, at most 50 characters long, and differs from
    // every key in any case. MakeUniqueKey keeps such a key; otherwise it adds _1, _2 and so on,
    // after cutting a key that is too long to its first ten characters, and it keeps the caller's
    // case: views becomes views_1.
    const KeyCase keys[] = {
        {"empty", "", "_1", false},
        {"a root's key in other case", "views", "views_1", false},
        {"taken", "Teachers", "Teachers_1", false},
        {"50 characters", std::string(50, 'z'), std::string(50, 'z'), true},
        {"51 characters", "Zyxwvutsrq" + std::string(41, 'k'), "Zyxwvutsrq_1", false},
        {"51 characters, first made key taken", k51, "Abcdefghij_2", false},
        {"free", "Seniors", "Seniors", true},
    };
    for (const KeyCase& c : keys) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_view->IsKeyUnused(c.key.c_str()), c.unused);
        CString key = c.key.c_str();
        m_view->MakeUniqueKey(key);
        EXPECT_EQ(std::string(key), c.made);
    }
}

TEST_F(OutlineTest, AddingCreatesMissingRootsAndStoresRows)
{
    // An outline with no rows at all, not even the two roots.
    m_folder.WriteCustom({});
    MsgBoxLog log;
    ASSERT_NE(Open(), nullptr);
    // Each addition creates its missing root first: Favorites with image 1, and Views with image 0
    // and the text Directory Lists.
    EXPECT_TRUE(m_view->AddOutlineItem("Jo Smith", "Favorites", "Jo Smith", 0, 0, "44", "Details"));
    EXPECT_TRUE(m_view->AddOutlineItem("Seniors", "Views", "Seniors", 18, 18, "SELECT * FROM Data", "Query"));
    EXPECT_TRUE(log.entries().empty());
    const auto all = items();
    ASSERT_EQ(all.count("Favorites/Jo Smith"), 1u);
    ASSERT_EQ(all.count("Directory Lists/Seniors"), 1u);
    EXPECT_EQ(image(all.at("Favorites")), 1);
    EXPECT_EQ(image(all.at("Directory Lists")), 0);
    EXPECT_EQ(m_view->m_nFavoriteCount, 1);
    EXPECT_EQ(m_view->m_nViewCount, 1);
    const auto stored = rows();
    // Orders follow creation, each root before its first child: Favorites 1, the favorite 2, Views
    // 3 and the list 4.
    EXPECT_EQ(stored.at("Favorites").order, 1);
    EXPECT_EQ(stored.at("Jo Smith").order, 2);
    EXPECT_EQ(stored.at("Views").text, "Directory Lists");
    EXPECT_EQ(stored.at("Seniors").order, 4);
    EXPECT_EQ(stored.at("Seniors").image, 18);

    // A parent that is not in the outline: the row is stored, the box has no icon.
    EXPECT_TRUE(m_view->AddOutlineItem("Early Bird", "Later", "Early Bird", 0, 0, "45", "Details"));
    const auto boxes = log.entries();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error adding Early Bird to the outline, the parent node Later was not found.");
    EXPECT_EQ(boxes[0].icon, "none");
}

TEST_F(OutlineTest, ReadOnlyDatabaseRefusesAdditionAndTheTreeStays)
{
    ASSERT_NE(Open(), nullptr);
    // The item count while the database can still be written.
    const size_t before = items().size();
    // The view is destroyed and reopened after the file becomes read-only, so the new view loads
    // from a file it cannot write.
    m_view->DestroyWindow();
    std::filesystem::permissions(m_folder.custom(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
    MsgBoxLog log;
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(m_view->AddOutlineItem("Seniors", "Views", "Seniors", 18, 18, "SELECT * FROM Data", "Query"));
    EXPECT_EQ(items().size(), before);
    EXPECT_EQ(m_view->FindItem("Seniors"), nullptr);
    const auto boxes = log.entries();
    ASSERT_FALSE(boxes.empty());
    // A prefix test: the last box is expected to start with the write error that is followed by
    // the Jet error number.
    EXPECT_EQ(boxes.back().text.rfind("Error writing data to the table named Tree in the custom database.\n(Jet Error "
                                      "Number ",
                                      0),
              0u);
    EXPECT_EQ(rows().count("Seniors"), 0u);
}
