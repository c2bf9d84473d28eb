// The Favorites menu and the favorites dialogs: the menu built from the sample and kept in step,
// adding, organizing and the refusals, with table Tree, the outline, the dialog and the menu
// compared after every change.
#include "tests/app/favorites_fixture.h"

#include "app/FavoritesMenu.h"
#include "app/MediaView.h"
#include "app/NotesRecordset.h"
#include "resources/outline_ids.h"

namespace {

// The sample's favorite with a quote in its name, D'Andre Hall, is this person.
constexpr long kQuoted = 31;

// ---- The menu's own edits ----

// "Add,Organize,-,Teachers[Kai:351,Yuki:352],Solo[Only:353],Empty[(Empty):354],Top:355"
std::string dump(CMenu& menu)
{
    // Renders every item of a menu in one line, fixed commands included. A separator has no text
    // and shows as "-" with no id. Items inside a folder always carry their id, the "(Empty)"
    // placeholder too, so a placeholder's id can be checked.
    std::string out;
    for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
        CString text;
        menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
        // An empty string from GetMenuString stands for the separator, so "-" keeps its position
        // visible in the string.
        out += (out.empty() ? "" : ",") + (text.IsEmpty() ? std::string("-") : std::string(text));
        if (CMenu* sub = menu.GetSubMenu(i)) {
            std::string inner;
            for (int j = 0; j < int(sub->GetMenuItemCount()); ++j) {
                CString t;
                sub->GetMenuString(UINT(j), t, MF_BYPOSITION);
                // Unlike menuState in the fixture, nothing inside a folder is skipped here, so
                // "(Empty)" appears with the id it holds.
                inner += (inner.empty() ? "" : ",") + std::string(t) + ":" + std::to_string(sub->GetMenuItemID(j));
            }
            out += "[" + inner + "]";
        } else if (!text.IsEmpty()) {
            out += ":" + std::to_string(menu.GetMenuItemID(i));
        }
    }
    return out;
}

// Drives the three menu edits on a menu built by hand, so no frame or database is involved. Each
// case starts from a fresh menu and compares the whole dump.
TEST(FavoritesMenuItems, RenameRemoveAndMoveKeepIds)
{
    enum Op { Rename, Remove, Move };
    struct Case {
        const char* name;
        Op op;
        const char* item;
        const char* from;
        // A Rename case carries the new text here; Remove ignores it; Move names the target
        // folder, with "Favorites" meaning the top level.
        const char* to;  // new name, or the folder moved to
        const char* expect;
        // False marks a case the edit must refuse: it returns FALSE and leaves the dump equal to
        // kStart.
        bool changed = true;
    };
    const char* const kStart =
        "Add:1,Organize:2,-,Teachers[Kai:351,Yuki:352],Solo[Only:353],Empty[(Empty):354],Top:355";
    const Case cases[] = {
        {"rename at the top", Rename, "Top", "Favorites", "Top's",
         "Add:1,Organize:2,-,Teachers[Kai:351,Yuki:352],Solo[Only:353],Empty[(Empty):354],Top's:355"},
        {"rename a folder keeps its entries", Rename, "Teachers", "Favorites", "Staff",
         "Add:1,Organize:2,-,Staff[Kai:351,Yuki:352],Solo[Only:353],Empty[(Empty):354],Top:355"},
        {"rename in a folder", Rename, "Yuki", "Teachers", "YUKI",
         "Add:1,Organize:2,-,Teachers[Kai:351,YUKI:352],Solo[Only:353],Empty[(Empty):354],Top:355"},
        {"remove at the top", Remove, "Top", "Favorites", "",
         "Add:1,Organize:2,-,Teachers[Kai:351,Yuki:352],Solo[Only:353],Empty[(Empty):354]"},
        {"remove in a folder", Remove, "Kai", "Teachers", "",
         "Add:1,Organize:2,-,Teachers[Yuki:352],Solo[Only:353],Empty[(Empty):354],Top:355"},
        {"remove a folder's last", Remove, "Only", "Solo", "",
         "Add:1,Organize:2,-,Teachers[Kai:351,Yuki:352],Solo[(Empty):353],Empty[(Empty):354],Top:355"},
        {"remove a folder", Remove, "Solo", "Favorites", "",
         "Add:1,Organize:2,-,Teachers[Kai:351,Yuki:352],Empty[(Empty):354],Top:355"},
        {"move into an empty folder", Move, "Top", "Favorites", "Empty",
         "Add:1,Organize:2,-,Teachers[Kai:351,Yuki:352],Solo[Only:353],Empty[Top:355]"},
        {"move into Favorites, a folder emptied", Move, "Only", "Solo", "Favorites",
         "Add:1,Organize:2,-,Teachers[Kai:351,Yuki:352],Solo[(Empty):356],Empty[(Empty):354],Top:355,Only:353"},
        {"move between folders", Move, "Kai", "Teachers", "Solo",
         "Add:1,Organize:2,-,Teachers[Yuki:352],Solo[Only:353,Kai:351],Empty[(Empty):354],Top:355"},
        {"a name not in the menu", Rename, "Nobody", "Favorites", "X", kStart, false},
        {"a name not in its folder", Remove, "Kai", "Solo", "", kStart, false},
        {"a folder not in the menu", Move, "Top", "Favorites", "Nowhere", kStart, false},
        {"an entry of the wrong case", Move, "top", "Favorites", "Empty", kStart, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new popup per case, so one case's edits cannot leak into the next.
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, 1, "Add");
        menu.AppendMenu(MF_STRING, 2, "Organize");
        // The first favorite id. Going by kStart, favorites and an empty folder's placeholder take
        // 351 to 355 in append order, and folders themselves show no id.
        int next = 351;
        AppendFavoritesMenuEntry(&menu, "Teachers", TRUE, "", next);
        AppendFavoritesMenuEntry(&menu, "Kai", FALSE, "Teachers", next);
        AppendFavoritesMenuEntry(&menu, "Yuki", FALSE, "Teachers", next);
        AppendFavoritesMenuEntry(&menu, "Solo", TRUE, "", next);
        AppendFavoritesMenuEntry(&menu, "Only", FALSE, "Solo", next);
        AppendFavoritesMenuEntry(&menu, "Empty", TRUE, "", next);
        AppendFavoritesMenuEntry(&menu, "Top", FALSE, "", next);
        // Guards the starting shape, so a failing case points at the edit and not at the building.
        ASSERT_EQ(dump(menu), kStart);
        BOOL done = FALSE;
        // Move receives next because emptying a folder needs a fresh placeholder id: in the "a
        // folder emptied" case Solo's placeholder gets 356, one past the 355 already used.
        if (c.op == Move)
            done = MoveFavoritesMenuItem(&menu, c.item, c.from, c.to, next);
        else
            done = RenameFavoritesMenuItem(&menu, c.item, c.from, c.op == Remove, c.to);
        // Compared as bool because the function returns BOOL, and the flag must match for refused
        // cases too.
        EXPECT_EQ(bool(done), c.changed);
        EXPECT_EQ(dump(menu), c.expect);
    }
}

}  // namespace

// ---- The menu of the sample ----

TEST_F(FavoritesFrameTest, MenuMirrorsTheSampleAndOpensByType)
{
    // Records each message box so that the final check can demand that none was shown while the
    // menu was read and used.
    MsgBoxLog log;
    Open();
    CMenu* menu = frame->GetFavoritesMenu();
    ASSERT_NE(menu, nullptr);
    CString fixed;
    menu->GetMenuString(0, fixed, MF_BYPOSITION);
    EXPECT_EQ(fixed, "&Add to Favorites...");
    menu->GetMenuString(1, fixed, MF_BYPOSITION);
    EXPECT_EQ(fixed, "&Organize Favorites...");
    // Position 2 must be a separator; menuState starts reading at position 3 on the strength of
    // this layout.
    EXPECT_EQ(menu->GetMenuState(2, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    // With ids: the eight sample favorites get 351 to 358 in table order, and the two folders take
    // none. The quoted favorite is 353 and the calendar 355, which later steps send.
    EXPECT_EQ(menuState(menu, true),
              "Teachers[Kai Gonzalez:351,Priya Wilson:352],Classmates[D'Andre Hall:353,John Moore:354],"
              "School Calendar:355,Athletics:356,School Website:357,Nora \xC3\x98stergaard:358");
    ExpectAgree("loaded");
    EXPECT_TRUE(log.entries().empty());

    // An id above the routed range is shown but does nothing.
    frame->m_nCurrentKey = -1;
    menu->AppendMenu(MF_STRING, 801, "Kai Gonzalez");
    // The appended item has a favorite's text but an id of 801. The unchanged marker shows that
    // dispatch goes by id and ignores this one.
    frame->SendMessage(WM_COMMAND, 801);
    Pump();
    EXPECT_EQ(frame->m_nCurrentKey, -1);

    // A quote in the name: the person of its Link opens.
    outline->m_bDetailsHistory = FALSE;
    // Id 353 is the favorite whose name holds an apostrophe. Its Link, not its text, must decide
    // which record opens, and that record is kQuoted.
    frame->SendMessage(WM_COMMAND, 353);
    Pump();
    EXPECT_EQ(frame->m_nCurrentKey, kQuoted);
    EXPECT_TRUE(outline->m_bDetailsHistory);
    ROWCOL row = 0, col = 0;
    ASSERT_TRUE(frame->m_pQueryView->QueryCurrentCell(row, col));
    EXPECT_EQ(frame->m_pQueryView->GetCurrentRecordKey(), kQuoted);
    // The query view's current cell must sit on that record, in column 1.
    EXPECT_EQ(col, 1u);

    // A media favorite opens its page, not a person numbered 0.
    frame->SendMessage(WM_COMMAND, 355);
    Pump();
    EXPECT_EQ(frame->m_nLayout, ID_LAYOUT_HOME);
    EXPECT_FALSE(outline->m_bDetailsHistory);  // Back and Forward drive the browser again
    EXPECT_EQ(frame->m_nCurrentKey, kQuoted);
    const std::string location(frame->m_pMediaView->GetBrowser()->GetLocationURL());
    EXPECT_NE(location.find("calendar.htm"), std::string::npos) << location;
    EXPECT_TRUE(log.entries().empty());
}

// The entries are read when first needed, and then as table Tree was at start-up: a row the
// outline adds before that is not read in as well (the dialog that adds it puts it in the menu).
// Opening the pop-up fills it too.
TEST_F(FavoritesFrameTest, MenuIsFilledOnFirstUseAsTheTableWasAtStart)
{
    MsgBoxLog log;
    Open();
    const std::string atStart = tableState(false);
    CMenu* bar = frame->GetMenu();
    ASSERT_NE(bar, nullptr);
    // The menu bar's popup is looked up by its caption, with the mnemonic ampersand, because
    // position numbers are not fixed.
    const int pos = FindMenuItemPosition(bar, "F&avorites");
    ASSERT_GE(pos, 0);
    const HMENU hFavorites = bar->GetSubMenu(pos)->m_hMenu;
    // Only the two fixed commands right after start-up: the separator and the entries are not in
    // the popup yet.
    EXPECT_EQ(::GetMenuItemCount(hFavorites), 2) << "read at start-up";

    // Adding a row through the outline makes the menu fill itself. It reads the table as it stood
    // before this insert, so the menu matches atStart and not the new table.
    ASSERT_TRUE(outline->AddOutlineItem("Added Later", "Favorites", "Added Later", 0, 0, "7", "Details"));
    EXPECT_GT(::GetMenuItemCount(hFavorites), 2) << "filled before the table changed";
    EXPECT_EQ(menuState(frame->GetFavoritesMenu()), atStart);
    EXPECT_TRUE(log.entries().empty());
    // Closing and reopening the frame starts over with an unfilled menu, over a table that now
    // holds the added row.
    frame->SendMessage(WM_CLOSE);
    Pump();

    // Another start: the pop-up's opening reads the entries, the new row with them.
    Open();
    bar = frame->GetMenu();
    CMenu* popup = bar->GetSubMenu(FindMenuItemPosition(bar, "F&avorites"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 2u);
    // WM_INITMENUPOPUP is the other trigger for filling, and this time it reads the table with the
    // new row.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->m_hMenu), 0);
    EXPECT_EQ(menuState(popup), tableState(false));
    EXPECT_NE(menuState(popup).find("Added Later"), std::string::npos);
}

TEST_F(FavoritesFrameTest, EmptyFolderShowsAnInertPlaceholder)
{
    // An empty Type and image 2 are what tableState and treeState treat as a folder. Order 100
    // places it after the sample rows, so its placeholder follows the eight favorites and takes
    // 359.
    Execute("INSERT INTO [Tree] ([Key], [Order], [Parent], [Text], [Image], [Selected Image], [Type], [Link], "
            "[Expanded]) VALUES ('Tennis', 100, 'Favorites', 'Tennis', 2, 1, '', '-1', 0)");
    Open();
    CMenu* menu = frame->GetFavoritesMenu();
    ASSERT_NE(menu, nullptr);
    const int pos = FindMenuItemPosition(menu, "Tennis");
    ASSERT_GE(pos, 0);
    CMenu* folder = menu->GetSubMenu(pos);
    ASSERT_NE(folder, nullptr);
    // The empty folder holds exactly one item, the placeholder.
    ASSERT_EQ(folder->GetMenuItemCount(), 1u);
    CString text;
    folder->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, "(Empty)");
    const UINT id = folder->GetMenuItemID(0);
    EXPECT_EQ(id, 359u);
    // enabledIn reports the command's update state: the placeholder is disabled while a real
    // favorite, 351, stays enabled.
    EXPECT_FALSE(enabledIn(frame, id));
    EXPECT_TRUE(enabledIn(frame, 351));
    frame->m_nCurrentKey = -1;
    const int layout = frame->m_nLayout;
    // Sent anyway, bypassing the disabled state. Neither the current key nor the layout may
    // change.
    frame->SendMessage(WM_COMMAND, id);
    Pump();
    EXPECT_EQ(frame->m_nCurrentKey, -1);
    EXPECT_EQ(frame->m_nLayout, layout);
    ExpectAgree("empty folder");
}

TEST_F(FavoritesFrameTest, NoFavoritesLeaveTheFixedCommands)
{
    // Keeps only rows with an empty Parent, so every favorite and folder is gone. The menu then
    // has no separator either, only the two fixed commands.
    Execute("DELETE FROM [Tree] WHERE [Parent] <> ''");
    Open();
    CMenu* menu = frame->GetFavoritesMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 2u);
}

// ---- One sequence over the sample, the four places compared after every step ----

TEST_F(FavoritesFrameTest, AddOrganizeAndEverythingAgrees)
{
    MsgBoxLog log;
    Open();
    ExpectAgree("loaded");
    CString kaiLink;
    {
        CDaoDatabase db;
        db.Open(m_custom.c_str());
        CTreeRecordset rs(&db);
        // The favorite's Link column holds the person's record key as text; atol turns it into the
        // number that RecordHasNotes and AddFavorite take.
        rs.Open(dbOpenDynaset, "Select * from Tree Where Key = 'Kai Gonzalez'");
        kaiLink = rs.m_Link;
        rs.Close();
        db.Close();
    }
    const long kai = std::atol(kaiLink);
    // The precondition of the next step: a favorite added for a person with a note must show
    // picture 3.
    ASSERT_TRUE(frame->RecordHasNotes(kai));

    // A second favorite of a person with a note, under Teachers: the notes picture.
    AddFavorite(kai, TRUE, "Kai Again", "Teachers");
    // The new row goes last in Teachers with picture 3, like the person's first favorite.
    EXPECT_NE(tableState().find("Teachers[Kai Gonzalez#3,Priya Wilson#0,Kai Again#3]"), std::string::npos)
        << tableState();
    ExpectAgree("added under Teachers");

    // New Folder, then a favorite into it.
    {
        DialogSteps steps;
        // New Folder opens a name prompt. The next queued step answers it in its own idle moment,
        // and the third then finds the new folder selected in the dialog.
        steps.then([] { DialogSteps::click(DialogSteps::top<CAddToFavoritesDlg>(), IDC_FAVORITES_NEW_FOLDER); })
            .then(DialogSteps::name("Tennis Team"))
            .then([this] {
                auto* dlg = DialogSteps::top<CAddToFavoritesDlg>();
                ASSERT_NE(dlg, nullptr);
                ASSERT_NE(dlg->m_tree.GetSelectedItem(), nullptr);
                EXPECT_EQ(dlg->m_tree.GetItemText(dlg->m_tree.GetSelectedItem()), "Tennis Team");
                // menuState drops "(Empty)", so a just-created folder reads "Tennis Team[]". The
                // menu already shows it while the add dialog is still open.
                EXPECT_EQ(menuState(frame->GetFavoritesMenu()).find("Tennis Team[]") != std::string::npos, true);
                dlg->SetDlgItemText(IDC_FAVORITES_NAME, "Coach Park");
                DialogSteps::click(dlg, IDOK);
            });
        // Record 5 with no notes, so Coach Park is expected with picture 0.
        RunAdd(5, FALSE);
        EXPECT_TRUE(DialogSteps::done());
    }
    EXPECT_NE(tableState().find("Tennis Team[Coach Park#0]"), std::string::npos) << tableState();
    ExpectAgree("added into a new folder");

    // Organize Favorites: every step checked with the dialog still up.
    long lastOrder = 0;
    {
        DialogSteps steps;
        // Looks the dialog up again in each step, because the folder picker and name prompts take
        // the active window in between.
        auto organizer = [] { return DialogSteps::top<COrganizeFavoritesDlg>(); };
        auto check = [this, organizer](const char* step) {
            auto* dlg = organizer();
            ASSERT_NE(dlg, nullptr) << step;
            ExpectAgree(step, &dlg->m_tree);
        };
        auto select = [organizer](const char* text) {
            auto* dlg = organizer();
            ASSERT_NE(dlg, nullptr);
            ASSERT_TRUE(DialogSteps::select(dlg->m_tree, text)) << text;
        };
        auto pickFolder = [](const char* folder) {
            return [folder] {
                auto* picker = DialogSteps::top<CAddToFavoritesDlg>();
                ASSERT_NE(picker, nullptr);
                CString caption;
                picker->GetWindowText(caption);
                EXPECT_EQ(caption, "Select Folder");
                EXPECT_FALSE(picker->m_editName.IsWindowVisible());
                EXPECT_TRUE(DialogSteps::select(picker->m_tree, folder)) << folder;
                DialogSteps::click(picker, IDOK);
            };
        };
        // Each step runs in a separate idle moment. A step that clicks Move or Rename opens a
        // nested modal box, and the following step is what answers it.
        steps
            .then([check] { check("opened"); })
            // Into the folder it is already in: nothing changes.
            .then([=] {
                select("Coach Park");
                DialogSteps::click(organizer(), IDC_ORGANIZE_MOVE);
            })
            .then(pickFolder("Tennis Team"))
            .then([check] { check("moved into its own folder"); })
            // Into "Favorites": last, with an Order above every row.
            .then([=] {
                select("Coach Park");
                DialogSteps::click(organizer(), IDC_ORGANIZE_MOVE);
            })
            .then(pickFolder("Favorites"))
            .then([this, check, &lastOrder] {
                check("moved into Favorites");
                const auto rows = tableRows();
                long others = 0, coach = 0;
                // The conditional picks which variable is assigned, coach or others, and each
                // keeps its largest Order. Coach Park's Order must then exceed every other row's.
                for (const Row& r : rows)
                    (r.key == "Coach Park" ? coach : others) =
                        std::max(r.key == "Coach Park" ? coach : others, r.order);
                EXPECT_GT(coach, others);
                lastOrder = coach;
                // The folder it left now reads as empty, and the moved entry is last at the top
                // level.
                EXPECT_NE(tableState().find("Tennis Team[],Coach Park#0"), std::string::npos) << tableState();
            })
            // A quote in the new name, then only the case changed.
            .then([=] {
                select("Tennis Team");
                DialogSteps::click(organizer(), IDC_ORGANIZE_RENAME);
            })
            .then(DialogSteps::name("Tennis Team's"))
            .then([check] { check("renamed with a quote"); })
            .then([=] {
                select("Tennis Team's");
                DialogSteps::click(organizer(), IDC_ORGANIZE_RENAME);
            })
            .then(DialogSteps::name("TENNIS TEAM'S"))
            .then([this, check] {
                check("renamed in other case");
                EXPECT_NE(outline->FindItem("TENNIS TEAM'S"), nullptr);
            })
            // A favorite whose person has a note: the note goes, the other favorite turns to 0.
            .then([=] {
                select("Kai Gonzalez");
                DialogSteps::click(organizer(), IDC_ORGANIZE_DELETE);
            })
            .then([this, check, kai] {
                check("deleted a favorite with a note");
                EXPECT_NE(tableState().find("Teachers[Priya Wilson#0,Kai Again#0]"), std::string::npos) << tableState();
                EXPECT_FALSE(frame->RecordHasNotes(kai));
            })
            // A folder with its favorites.
            .then([=] {
                select("Classmates");
                DialogSteps::click(organizer(), IDC_ORGANIZE_DELETE);
            })
            .then([this, check] {
                check("deleted a folder");
                for (const Row& r : tableRows())
                    EXPECT_TRUE(r.key != "Classmates" && r.parent != "Classmates" && r.key != "John Moore") << r.key;
            })
            .then([] { DialogSteps::click(DialogSteps::top<COrganizeFavoritesDlg>(), IDC_ORGANIZE_CLOSE); });
        // Two Yes answers, used in order for the two delete questions of this sequence.
        log.answers("yes,yes");
        // The command is offered while a details page shows.
        frame->ShowRecordDetails(5, TRUE);
        Pump();
        ASSERT_TRUE(enabledIn(frame, ID_ORGANIZE_FAVORITES));
        frame->SendMessage(WM_COMMAND, ID_ORGANIZE_FAVORITES);
        Pump();
        EXPECT_TRUE(DialogSteps::done());
        // The last step's Close ended the dialog, so none is found afterwards.
        EXPECT_EQ(DialogSteps::top<COrganizeFavoritesDlg>(), nullptr);
    }
    // Nonzero only if the step that read Coach Park's Order actually ran.
    EXPECT_GT(lastOrder, 0);
    ExpectAgree("after Organize Favorites");

    // "A*" is a name, not a pattern: "Athletics" stays.
    AddFavorite(3, FALSE, "A*", "Favorites");
    ExpectAgree("added A*");
    {
        DialogSteps steps;
        steps
            .then([] {
                auto* dlg = DialogSteps::top<COrganizeFavoritesDlg>();
                ASSERT_NE(dlg, nullptr);
                ASSERT_TRUE(DialogSteps::select(dlg->m_tree, "A*"));
                // Only the row whose text is exactly "A*" may go. Athletics, also beginning with
                // A, must survive.
                DialogSteps::click(dlg, IDC_ORGANIZE_DELETE);
            })
            .then([this] {
                auto* dlg = DialogSteps::top<COrganizeFavoritesDlg>();
                ASSERT_NE(dlg, nullptr);
                ExpectAgree("deleted A*", &dlg->m_tree);
                DialogSteps::click(dlg, IDC_ORGANIZE_CLOSE);
            });
        log.answers("yes");
        frame->SendMessage(WM_COMMAND, ID_ORGANIZE_FAVORITES);
        Pump();
        EXPECT_TRUE(DialogSteps::done());
    }
    const std::string final = tableState(false);
    EXPECT_NE(final.find("Athletics"), std::string::npos) << final;
    EXPECT_EQ(final.find("A*"), std::string::npos) << final;
    // The whole end state: the Teachers entry with the note is gone, the other shows no picture
    // since bImages is false, Classmates is gone, and the renamed empty folder and the moved entry
    // are last.
    EXPECT_EQ(final, "Teachers[Priya Wilson,Kai Again],School Calendar,Athletics,School Website,Nora "
                     "\xC3\x98stergaard,TENNIS TEAM'S[],Coach Park");
    ExpectAgree("at the end");

    const auto boxes = log.entries();
    // One question per delete: the favorite with a note, the folder, and "A*".
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Are you sure you want to delete this item from your list of saved Favorites?\nNote: If "
                            "this item contains notes, they will also be deleted.");
        EXPECT_EQ(box.buttons, "yesno");
        EXPECT_EQ(box.icon, "question");
    }
}

// ---- Refusals, each with its text, and nothing changed ----

TEST_F(FavoritesFrameTest, RefusalsChangeNothing)
{
    MsgBoxLog log;
    Open();
    const std::string before = tableState();
    // One text covers both cases, a duplicate name and an overlong one, and it is compared for
    // each of them below.
    const char* const refused = "The name you entered is either not unique or too long, please try another name";

    // Add: a name that differs only in case keeps the dialog open.
    {
        DialogSteps steps;
        steps
            .then([] {
                auto* dlg = DialogSteps::top<CAddToFavoritesDlg>();
                ASSERT_NE(dlg, nullptr);
                // Differs from an existing favorite only in case, so it counts as a duplicate. The
                // dialog stays open, which the next step relies on.
                dlg->SetDlgItemText(IDC_FAVORITES_NAME, "kai gonzalez");
                DialogSteps::click(dlg, IDOK);
            })
            .then([] {
                auto* dlg = DialogSteps::top<CAddToFavoritesDlg>();
                ASSERT_NE(dlg, nullptr);  // still open
                DialogSteps::click(dlg, IDCANCEL);
            });
        RunAdd(5, FALSE);
        EXPECT_TRUE(DialogSteps::done());
    }

    // 51 characters, refused as too long by the Rename prompt below.
    const std::string longName(51, 'n');
    {
        DialogSteps steps;
        auto organizer = [] { return DialogSteps::top<COrganizeFavoritesDlg>(); };
        // Builds a step that selects the item, or clears the selection when item is null, and
        // presses the button.
        auto press = [organizer](const char* item, int button) {
            return [=] {
                auto* dlg = organizer();
                ASSERT_NE(dlg, nullptr);
                if (item)
                    ASSERT_TRUE(DialogSteps::select(dlg->m_tree, item)) << item;
                else
                    dlg->m_tree.SelectItem(nullptr);
                DialogSteps::click(dlg, button);
            };
        };
        // The three buttons with nothing selected each show a box, and so do Display and Move with
        // a folder selected.
        steps.then(press(nullptr, IDC_ORGANIZE_DISPLAY))
            .then(press(nullptr, IDC_ORGANIZE_MOVE))
            .then(press(nullptr, IDC_ORGANIZE_DELETE))
            .then(press("Teachers", IDC_ORGANIZE_DISPLAY))
            .then(press("Teachers", IDC_ORGANIZE_MOVE))
            .then(press("John Moore", IDC_ORGANIZE_DELETE))  // answered No
            // Rename: a key of the table and a name too long for a key, then Cancel.
            .then(press("John Moore", IDC_ORGANIZE_RENAME))
            .then(DialogSteps::name("Views"))
            .then(DialogSteps::name(longName.c_str()))
            .then(DialogSteps::cancel())
            // The folder picker offers "Favorites" and its folders only; Cancel moves nothing.
            .then(press("John Moore", IDC_ORGANIZE_MOVE))
            .then([] {
                auto* picker = DialogSteps::top<CAddToFavoritesDlg>();
                ASSERT_NE(picker, nullptr);
                CTreeCtrl& tree = picker->m_tree;
                HTREEITEM root = tree.GetRootItem();
                EXPECT_EQ(tree.GetItemText(root), "Favorites");
                EXPECT_EQ(tree.GetNextSiblingItem(root), nullptr);
                std::string folders;
                for (HTREEITEM h = tree.GetChildItem(root); h; h = tree.GetNextSiblingItem(h)) {
                    folders += std::string(tree.GetItemText(h)) + ";";
                    EXPECT_EQ(tree.GetChildItem(h), nullptr);
                }
                // Only the folders appear, as childless children of the single "Favorites" root,
                // with no favorites listed.
                EXPECT_EQ(folders, "Teachers;Classmates;");
                DialogSteps::click(picker, IDCANCEL);
            })
            .then([organizer] { DialogSteps::click(organizer(), IDC_ORGANIZE_CLOSE); });
        // Six answers for the boxes from here on: five notices, then the delete question, answered
        // No. The Add refusal came before these were set.
        log.answers("ok,ok,ok,ok,ok,no");  // the delete question is the sixth box
        outline->OrganizeFavorites();
        Pump();
        EXPECT_TRUE(DialogSteps::done());
    }
    // Every refusal, the No and every Cancel left table Tree exactly as it was.
    EXPECT_EQ(tableState(), before);
    ExpectAgree("after the refusals");

    // A plain box shows the framework's exclamation; the refused name is told with no icon.
    struct Expected {
        const char* text;
        const char* icon;
    };
    // In the order shown: the Add refusal, the five notices from the button presses, the delete
    // question, then the two refused Rename names.
    const Expected expected[] = {
        {refused, "none"},
        {"You must first select an item from the list.", "information"},
        {"Please select an item to move from the tree...", "warning"},
        {"You must first select an item from the list.", "information"},
        {"Please select a valid item...", "warning"},
        {"Cannot select a folder to move..Please select an Item", "warning"},
        {"Are you sure you want to delete this item from your list of saved Favorites?\nNote: If this item contains "
         "notes, they will also be deleted.",
         "question"},
        {refused, "none"},
        {refused, "none"},
    };
    const auto boxes = log.entries();
    ASSERT_EQ(boxes.size(), std::size(expected));
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i].text, expected[i].text);
        EXPECT_EQ(boxes[i].icon, expected[i].icon);
    }
}

// ---- Select One ----

TEST_F(FavoritesFrameTest, SelectOneListsAndFollowsRenamedKeys)
{
    // An extra Views row with type Query and an empty Link. The list check below expects it not to
    // appear among the saved lists.
    Execute("INSERT INTO [Tree] ([Key], [Order], [Parent], [Text], [Image], [Selected Image], [Type], [Link], "
            "[Expanded]) VALUES ('Unsaved', 100, 'Views', 'Unsaved', 18, 18, 'Query', '', 0)");
    MsgBoxLog log;
    Open();
    auto entries = [](CSelectOneDlg* dlg) {
        std::string out;
        for (int i = 0; i < dlg->m_list.GetCount(); ++i) {
            CString text;
            dlg->m_list.GetText(i, text);
            out += std::string(text) + ";";
        }
        return out;
    };
    {
        DialogSteps steps;
        steps
            .then([entries] {
                auto* dlg = DialogSteps::top<CSelectOneDlg>();
                ASSERT_NE(dlg, nullptr);
                CString caption;
                dlg->GetWindowText(caption);
                EXPECT_EQ(caption, "Organize Saved Directory Lists");
                EXPECT_EQ(entries(dlg), "Class of 2027;Faculty;");
                // Rename with nothing selected shows the information box, which the first "ok"
                // answers.
                DialogSteps::click(dlg, IDC_SELECT_RENAME);  // nothing selected
            })
            .then([] {
                auto* dlg = DialogSteps::top<CSelectOneDlg>();
                dlg->m_list.SetCurSel(1);
                // The second entry is selected for deletion; the "no" answer leaves the list
                // unchanged, as the next step confirms.
                DialogSteps::click(dlg, IDC_SELECT_DELETE);  // answered No
            })
            .then([entries] {
                auto* dlg = DialogSteps::top<CSelectOneDlg>();
                EXPECT_EQ(entries(dlg), "Class of 2027;Faculty;");
                DialogSteps::click(dlg, IDOK);
            });
        // One answer per box, in order: the notice, then No for the delete question.
        log.answers("ok,no");
        frame->SendMessage(WM_COMMAND, ID_DIRECTORY_LISTS);
        Pump();
        EXPECT_TRUE(DialogSteps::done());
    }
    const auto boxes = log.entries();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "You must first select an item from the list.");
    EXPECT_EQ(boxes[0].icon, "information");
    EXPECT_EQ(boxes[1].text, "Are you sure you want to delete this item from your list of saved views?");

    // The favorites kind: after Rename the entry carries the new key, so Display finds its row.
    frame->m_nCurrentKey = -1;
    {
        DialogSteps steps;
        steps
            .then([] {
                auto* dlg = DialogSteps::top<CSelectOneDlg>();
                ASSERT_NE(dlg, nullptr);
                ASSERT_GE(dlg->m_list.FindStringExact(-1, "Nora \xC3\x98stergaard"), 0);
                // FindStringExact with -1 searches from the start of the list; the index is
                // checked above before it is used.
                dlg->m_list.SetCurSel(dlg->m_list.FindStringExact(-1, "Nora \xC3\x98stergaard"));
                DialogSteps::click(dlg, IDC_SELECT_RENAME);
            })
            .then(DialogSteps::name("Nora O."))
            .then([this] {
                auto* dlg = DialogSteps::top<CSelectOneDlg>();
                ASSERT_NE(dlg, nullptr);
                const int at = dlg->m_list.GetCurSel();
                CString text;
                dlg->m_list.GetText(at, text);
                EXPECT_EQ(text, "Nora O.");
                // The outline's selection moves elsewhere; the entry still knows its own row.
                outline->GetTreeCtrl().SelectItem(outline->FindItem("School Website"));
                DialogSteps::click(dlg, IDC_SELECT_DISPLAY);
            });
        CSelectOneDlg dlg(frame);
        dlg.m_strCaption = "Select One";
        dlg.m_pOutline = outline;
        // Set to 1 so that the dialog lists favorites and not saved lists; its caption is one that
        // top searches for.
        dlg.m_bFavorites = 1;
        dlg.m_pTreeSet = &outline->m_treeSet;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        Pump();
        EXPECT_TRUE(DialogSteps::done());
    }
    long renamed = 0;
    for (const Row& r : tableRows())
        if (r.key == "Nora O.") renamed = 1;
    EXPECT_EQ(renamed, 1);
    // The marker changed, so a person record opened. The outline's selection returning to the
    // renamed row confirms which one.
    EXPECT_NE(frame->m_nCurrentKey, -1);  // the person opened, not the web page
    EXPECT_EQ(outline->GetTreeCtrl().GetSelectedItem(), outline->FindItem("Nora O."));
    ExpectAgree("renamed through Select One");
}

TEST_F(FavoritesFrameTest, OrganizeDisplayOpensTheSelectedFavorite)
{
    MsgBoxLog log;
    Open();
    frame->m_nCurrentKey = -1;
    DialogSteps steps;
    steps.then([] {
        auto* dlg = DialogSteps::top<COrganizeFavoritesDlg>();
        ASSERT_NE(dlg, nullptr);
        // The root is expanded before the favorite inside a folder is selected.
        dlg->m_tree.Expand(dlg->m_tree.GetRootItem(), TVE_EXPAND);
        ASSERT_TRUE(DialogSteps::select(dlg->m_tree, "D'Andre Hall"));
        DialogSteps::click(dlg, IDC_ORGANIZE_DISPLAY);
    });
    outline->OrganizeFavorites();
    Pump();
    EXPECT_TRUE(DialogSteps::done());
    // Display closes the dialog by itself, so no Close step is queued.
    EXPECT_EQ(DialogSteps::top<COrganizeFavoritesDlg>(), nullptr);  // Display ends the dialog
    EXPECT_EQ(frame->m_nCurrentKey, kQuoted);
    EXPECT_EQ(outline->GetTreeCtrl().GetSelectedItem(), outline->FindItem("D'Andre Hall"));
    EXPECT_TRUE(log.entries().empty());
}

// A folder renamed with favorites in it keeps them: in the table, so at the next start too.
TEST_F(FavoritesFrameTest, RenamedFolderKeepsItsFavoritesAtTheNextStart)
{
    MsgBoxLog log;
    Open();
    const std::string before = tableState();
    // The folder holds favorites, so a rename that loses them shows in the state below.
    ASSERT_NE(before.find("Teachers["), std::string::npos) << before;
    // The folder must hold favorites at the start; otherwise a rename that loses them would look
    // the same as one that keeps them.
    ASSERT_EQ(before.find("Teachers[]"), std::string::npos) << before;
    DialogSteps steps;
    steps
        .then([] {
            auto* dlg = DialogSteps::top<COrganizeFavoritesDlg>();
            ASSERT_NE(dlg, nullptr);
            ASSERT_TRUE(DialogSteps::select(dlg->m_tree, "Teachers"));
            DialogSteps::click(dlg, IDC_ORGANIZE_RENAME);
        })
        .then(DialogSteps::name("Staff Room"))
        .then([this] {
            auto* dlg = DialogSteps::top<COrganizeFavoritesDlg>();
            ASSERT_NE(dlg, nullptr);
            ExpectAgree("renamed", &dlg->m_tree);
            DialogSteps::click(dlg, IDC_ORGANIZE_CLOSE);
        });
    outline->OrganizeFavorites();
    Pump();
    EXPECT_TRUE(DialogSteps::done());
    std::string after = before;
    // Eight is the length of "Teachers", so only the folder name changes, and its contents must
    // stay as they were.
    after.replace(after.find("Teachers"), 8, "Staff Room");
    EXPECT_EQ(tableState(), after);

    // The frame is closed and built again, so the outline is reread from the table and not kept
    // from the earlier session.
    frame->SendMessage(WM_CLOSE);
    Pump();
    Open();
    EXPECT_EQ(outlineState(), after);
    ExpectAgree("at the next start");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(FavoritesFrameTest, DeletingAFavoriteClosesItsPersonsNotesWindow)
{
    MsgBoxLog log;
    Open();
    long kai = 0;
    {
        CDaoDatabase db;
        db.Open(m_custom.c_str());
        CTreeRecordset rs(&db);
        rs.Open(dbOpenDynaset, "Select * from Tree Where Key = 'Kai Gonzalez'");
        kai = std::atol(rs.m_Link);
        rs.Close();
        db.Close();
    }
    // A notes window for the person is opened first; deleting the favorite below must close it
    // along with the note.
    frame->OpenNotesWindow(kai, "Kai Gonzalez", frame);
    Pump();
    ASSERT_NE(frame->m_lists.FindWindowOf(kai, TRUE), nullptr);
    DialogSteps steps;
    steps
        .then([] {
            auto* dlg = DialogSteps::top<COrganizeFavoritesDlg>();
            ASSERT_NE(dlg, nullptr);
            ASSERT_TRUE(DialogSteps::select(dlg->m_tree, "Kai Gonzalez"));
            DialogSteps::click(dlg, IDC_ORGANIZE_DELETE);
        })
        .then([] { DialogSteps::click(DialogSteps::top<COrganizeFavoritesDlg>(), IDC_ORGANIZE_CLOSE); });
    log.answers("yes");
    outline->OrganizeFavorites();
    Pump();
    EXPECT_TRUE(DialogSteps::done());
    // FindWindowOf with TRUE returns null now, so the window has closed, and the record has no
    // notes left either.
    EXPECT_EQ(frame->m_lists.FindWindowOf(kai, TRUE), nullptr);
    EXPECT_FALSE(frame->RecordHasNotes(kai));
    ExpectAgree("deleted with its notes window open");
}
