// The frame's commands as the user reaches them: routed through the frame, enabled by state.
// Also the command rules alone: what each state enables, and what a command does outside the frame.
#include "app/FrameCommands.h"
#include "app/History.h"
#include "platform/html/helpviewer.h"
#include "platform/sys/shell.h"
#include "resources/frame_ids.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/msgbox_log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

TEST(FrameCommands, UpdateRulesFollowTheState)
{
    struct Case {
        FrameCommandState state;
        std::vector<UINT> enabled, disabled;
    };
    FrameCommandState home;  // after Home: the browser drives Back and Forward
    home.browserCanGoBack = true;
    FrameCommandState record;  // a details page from the grid, two records back in history
    record.recordMode = true;
    record.detailsPageShown = true;
    record.historyCanGoBack = true;
    record.browserCanGoForward = true;
    FrameCommandState damaged = record;  // the same over a damaged file of notes and favorites
    damaged.customDamaged = true;
    const Case cases[] = {
        {FrameCommandState{},
         {ID_PRINT_MEDIA, ID_SHOW_ALL, ID_HOME},
         {ID_GO_BACK, ID_GO_FORWARD, ID_ADD_FAVORITES, ID_ORGANIZE_FAVORITES, ID_ADD_NOTES, ID_NOTES_PANE,
          ID_PRINT_DETAILS, ID_SAVE_LIST}},
        {home, {ID_GO_BACK, ID_PRINT_MEDIA}, {ID_GO_FORWARD, ID_SAVE_LIST, ID_PRINT_DETAILS}},
        {record,
         {ID_GO_BACK, ID_ADD_FAVORITES, ID_ORGANIZE_FAVORITES, ID_ADD_NOTES, ID_NOTES_PANE, ID_PRINT_DETAILS,
          ID_SAVE_LIST},
         {ID_GO_FORWARD, ID_PRINT_MEDIA}},
        {damaged, {ID_ADD_NOTES, ID_NOTES_PANE, ID_PRINT_DETAILS}, {ID_ADD_FAVORITES, ID_ORGANIZE_FAVORITES}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        for (UINT id : c.enabled) EXPECT_TRUE(IsFrameCommandEnabled(id, c.state)) << id;
        for (UINT id : c.disabled) EXPECT_FALSE(IsFrameCommandEnabled(id, c.state)) << id;
    }
}

TEST(FrameCommands, TextsOfScrollToShowAllAndLetters)
{
    EXPECT_STREQ(ScrollToJumpText("abc*xyz"), "abc");
    EXPECT_STREQ(ScrollToJumpText("*abc"), "*abc");
    EXPECT_STREQ(ScrollToJumpText("abc"), "abc");
    EXPECT_STREQ(ScrollToJumpText("a*b*c"), "a");
    EXPECT_STREQ(ShowAllQuery(""), "SELECT * FROM Data");
    EXPECT_STREQ(ShowAllQuery("Data.[_ILast Name], Data.[_IFirst Name]"),
                 "SELECT * FROM Data ORDER BY Data.[_ILast Name], Data.[_IFirst Name]");
    EXPECT_EQ(LetterForCommand(32798), 'J');
    EXPECT_EQ(LetterForCommand(32799), 'I');
    EXPECT_EQ(LetterForCommand(32819), 'Z');
    EXPECT_EQ(LetterForCommand(32820), 0);
}

namespace {

// A stand-in for the desktop's handler that records what it was asked to open.
struct OpenerLog {
    fs::path dir = fs::temp_directory_path() / ("pv_opener_" + std::to_string(::getpid()));
    fs::path script = dir / "opener.sh";
    fs::path log = dir / "opened.txt";
    OpenerLog()
    {
        fs::create_directories(dir / "data folder");
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        PvSetShellOpener(script.c_str());
    }
    ~OpenerLog()
    {
        PvSetShellOpener(nullptr);
        fs::remove_all(dir);
    }
    std::string opened()
    {
        for (int i = 0; i < 100 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(log);
        std::string line;
        std::getline(in, line);
        return line;
    }
};

}  // namespace

TEST(FrameCommands, CopyrightOpensTheFirstTextFound)
{
    OpenerLog opener;
    const std::string data = (opener.dir / "data folder").string() + "/";
    MsgBoxLog boxes;
    boxes.answers("retry,cancel");
    EXPECT_FALSE(OpenCopyrightText(nullptr, data.c_str()));
    ASSERT_EQ(boxes.entries().size(), 2u);
    EXPECT_EQ(boxes.entries()[0].text,
              "The files " + data + "cpyright.txt or " + data +
                  "cpyright.rtf could not be found.\nIf this path is to your CD-ROM drive, make "
                  "sure the program CD is in the drive.\nIf this path is to your hard drive, "
                  "please re-install this program and try again");

    std::ofstream(data + "cpyright.txt") << "(c)";
    EXPECT_TRUE(OpenCopyrightText(nullptr, data.c_str()));
    EXPECT_EQ(opener.opened(), data + "cpyright.txt");
}

// Found but with nothing on the desktop to open it: the user is told, not left waiting.
TEST(FrameCommands, CopyrightWithoutAnOpenerSaysSo)
{
    OpenerLog opener;
    const std::string data = (opener.dir / "data folder").string() + "/";
    std::ofstream(data + "cpyright.rtf") << "{\\rtf1 (c)}";
    PvSetShellOpener((opener.dir / "no-opener").c_str());
    MsgBoxLog boxes;
    EXPECT_TRUE(OpenCopyrightText(nullptr, data.c_str()));
    ASSERT_EQ(boxes.entries().size(), 1u);
    EXPECT_EQ(boxes.entries()[0].text, PvShellOpenFailureText((data + "cpyright.rtf").c_str(), SE_ERR_NOASSOC));
    EXPECT_EQ(boxes.entries()[0].icon, "information");
}

namespace {
std::vector<std::string> g_helpStarts;
}

// The help viewer is started by its command line, "hh.exe" and the help file's path as
// written: it takes the rest of the line as one path, so a folder with blanks works.
TEST(FrameCommands, HelpViewerGetsThePathWithBlanksWhole)
{
    g_helpStarts.clear();
    PvRegisterBuiltinProgram("hh.exe", [](const std::string& arguments) { g_helpStarts.push_back(arguments); });
    const std::string data = "/media/cdrom/data folder/";
    StartHelpViewer(data.c_str());
    PvRegisterHelpViewer();
    EXPECT_EQ(g_helpStarts, std::vector<std::string>{" " + data + "pv.chm"});
}

TEST_F(FrameTest, ShowDetailsWithoutACurrentRecordDoesNothing)
{
    HistoryInit();
    MsgBoxLog boxes;
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->SendMessage(WM_COMMAND, ID_SHOW_DETAILS);
    frame->SendMessage(WM_COMMAND, ID_NORMAL_VIEW);
    Pump();
    EXPECT_EQ(HistoryCurrentIndex(), 0);  // nothing pushed, no -1 on the history
    EXPECT_EQ(frame->m_nCurrentKey, -1);
    EXPECT_EQ(frame->m_lists.GetList(FALSE).size(), 0u);  // no pop-up opened
    EXPECT_TRUE(boxes.entries().empty());
    HistoryFree();
}

TEST_F(FrameTest, BackAndForwardFollowRecordModeAndHistory)
{
    HistoryInit();
    MsgBoxLog boxes;
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(enabledIn(frame, ID_GO_BACK));
    EXPECT_TRUE(enabledIn(frame, ID_PRINT_MEDIA));
    EXPECT_FALSE(enabledIn(frame, ID_SAVE_LIST));

    frame->ShowRecordDetails(7, TRUE);
    frame->ShowRecordDetails(9, TRUE);
    EXPECT_TRUE(enabledIn(frame, ID_GO_BACK));
    EXPECT_FALSE(enabledIn(frame, ID_GO_FORWARD));
    EXPECT_TRUE(enabledIn(frame, ID_SAVE_LIST));
    EXPECT_FALSE(enabledIn(frame, ID_PRINT_MEDIA));

    frame->SendMessage(WM_COMMAND, ID_GO_BACK);
    EXPECT_EQ(frame->m_nCurrentKey, 7);
    EXPECT_TRUE(enabledIn(frame, ID_GO_FORWARD));

    // After Home, Back and Forward belong to the browser again.
    frame->SendMessage(WM_COMMAND, ID_HOME);
    frame->m_bBrowserCanGoBack = FALSE;
    EXPECT_FALSE(enabledIn(frame, ID_GO_FORWARD));
    frame->SendMessage(WM_COMMAND, ID_GO_FORWARD);
    EXPECT_EQ(frame->m_nCurrentKey, 7);  // the history did not move
    EXPECT_FALSE(enabledIn(frame, ID_CLOSE_ALL));
    HistoryFree();
}

TEST_F(FrameTest, ScrollToListsTheTextOnceAndEmptiesTheBox)
{
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CWnd* combo = frame->m_wndDialogBar.GetDlgItem(IDC_SCROLL_COMBO);
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < 3; ++i) {
        combo->SetWindowText("abc*xyz");
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCROLL_TO, BN_CLICKED),
                           reinterpret_cast<LPARAM>(frame->m_wndDialogBar.GetDlgItem(IDC_SCROLL_TO)->m_hWnd));
        Pump();
    }
    EXPECT_EQ(combo->SendMessage(CB_GETCOUNT), 1);
    char item[64] = {};
    combo->SendMessage(CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "abc*xyz");
    CString text;
    combo->GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
}

// A shortcut runs its command only while the command's menu item would be enabled.
TEST_F(FrameTest, ShortcutsFollowTheirCommandsEnabledState)
{
    struct Case {
        const char* name;
        UINT vk;
        bool ctrl;
        bool recordMode;  // Save Current Directory List is enabled in record mode only
        size_t boxes;     // "Cannot save this directory list ..." once when it ran
        int layout;       // the save and search commands open the directory layout
        bool panesOpen;   // Toggle View opens the panes
    };
    const Case cases[] = {
        {.name = "F10, save disabled",
         .vk = VK_F10,
         .ctrl = false,
         .recordMode = false,
         .boxes = 0,
         .layout = 0,
         .panesOpen = false},
        {.name = "Ctrl+S, save disabled",
         .vk = 'S',
         .ctrl = true,
         .recordMode = false,
         .boxes = 0,
         .layout = 0,
         .panesOpen = false},
        {.name = "F10, save enabled",
         .vk = VK_F10,
         .ctrl = false,
         .recordMode = true,
         .boxes = 1,
         .layout = ID_LAYOUT_DIRECTORY,
         .panesOpen = true},
        {.name = "Ctrl+S, save enabled",
         .vk = 'S',
         .ctrl = true,
         .recordMode = true,
         .boxes = 1,
         .layout = ID_LAYOUT_DIRECTORY,
         .panesOpen = true},
        {.name = "F3, search always enabled",
         .vk = VK_F3,
         .ctrl = false,
         .recordMode = false,
         .boxes = 0,
         .layout = ID_LAYOUT_DIRECTORY,
         .panesOpen = true},
        {.name = "F4, toggle view always enabled",
         .vk = VK_F4,
         .ctrl = false,
         .recordMode = false,
         .boxes = 0,
         .layout = 0,
         .panesOpen = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryInit();
        MsgBoxLog boxes;
        CMainFrame* frame = OpenFrame();
        ASSERT_NE(frame, nullptr);
        frame->m_pNavigateView->m_bDetailsHistory = c.recordMode;
        EXPECT_EQ(enabledIn(frame, ID_SAVE_LIST), c.recordMode);
        frame->SetFocus();
        PvInputKeyStroke(c.vk, c.ctrl);
        Pump();
        auto shown = boxes.entries();
        EXPECT_EQ(shown.size(), c.boxes);
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].text, "Cannot save this directory list since there are no records found");
        }
        EXPECT_EQ(frame->m_nLayout, c.layout);
        EXPECT_EQ(bool(frame->m_bPanesOpen), c.panesOpen);
        m_template.reset();
        HistoryFree();
    }
}
