#include "app/FrameCommands.h"

#include "platform/html/helpviewer.h"
#include "platform/sys/shell.h"
#include "resources/frame_ids.h"
#include "tests/app/msgbox_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    // The empty state enables only Print Media, Show All and Home. In the home state the browser's
    // back enables Go Back; in record mode Go Back follows the history instead, Go Forward stays
    // off despite the browser's forward, and Print Media goes off.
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
    // The jump text ends before the first asterisk unless the asterisk leads: "a*b*c" gives "a",
    // while "*abc" stays whole.
    EXPECT_STREQ(ScrollToJumpText("abc*xyz"), "abc");
    EXPECT_STREQ(ScrollToJumpText("*abc"), "*abc");
    EXPECT_STREQ(ScrollToJumpText("abc"), "abc");
    EXPECT_STREQ(ScrollToJumpText("a*b*c"), "a");
    EXPECT_STREQ(ShowAllQuery(""), "SELECT * FROM Data");
    EXPECT_STREQ(ShowAllQuery("Data.[_ILast Name], Data.[_IFirst Name]"),
                 "SELECT * FROM Data ORDER BY Data.[_ILast Name], Data.[_IFirst Name]");
    // Letter ids are not in alphabetical order: 32798 is J and 32799 is I; the id just past Z's
    // 32819 gives 0.
    EXPECT_EQ(LetterForCommand(32798), 'J');
    EXPECT_EQ(LetterForCommand(32799), 'I');
    EXPECT_EQ(LetterForCommand(32819), 'Z');
    EXPECT_EQ(LetterForCommand(32820), 0);
}

namespace {

// A stand-in for the desktop's handler that records what it was asked to open.
struct OpenerLog {
    // The folder name carries the process id, so test processes run at once stay apart.
    fs::path dir = fs::temp_directory_path() / ("pv_opener_" + std::to_string(::getpid()));
    fs::path script = dir / "opener.sh";
    fs::path log = dir / "opened.txt";
    OpenerLog()
    {
        fs::create_directories(dir / "data folder");
        // The script appends its first argument on a line of its own, so a path with blanks is
        // logged whole.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
        // owner_all includes execute permission, which running the script requires.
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
        // Polls up to 100 times 20 ms, two seconds, because the log exists only once the script
        // has run.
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
    // With neither file present, retry shows the same box again and cancel gives up, so two boxes
    // appear and the call returns false.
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
    // The file is found, so the call reports TRUE, but with no opener program the user gets one
    // information box.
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
    // Registering hh.exe as a built-in program sends its arguments to the lambda instead of
    // starting a process.
    PvRegisterBuiltinProgram("hh.exe", [](const std::string& arguments) { g_helpStarts.push_back(arguments); });
    const std::string data = "/media/cdrom/data folder/";
    StartHelpViewer(data.c_str());
    PvRegisterHelpViewer();
    // One argument string: a leading blank, then the path with its inner blank left unsplit.
    EXPECT_EQ(g_helpStarts, std::vector<std::string>{" " + data + "pv.chm"});
}
