// The help viewer: started by its command line, it shows the help file in its own window, comes
// back to the front on the next start, and says itself when the file cannot be opened.

#include "htmltest.h"

#include "platform/html/helpviewer.h"
#include "platform/sys/shell.h"

using namespace htmltest;

namespace {

std::vector<std::string> g_boxes;

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
        PvRegisterBrowserControl();
        g_boxes.clear();
        PvSetMessageBoxObserver([](LPCTSTR text, UINT) { g_boxes.push_back(text); });
    }
    void TearDown() override
    {
        PvSetMessageBoxObserver(nullptr);
        PvResetWindowSystem();
    }
    static BOOL start(const std::string& commandLine)
    {
        std::string line = commandLine;
        return WinExec(line.c_str(), SW_SHOWNORMAL) > 31;
    }
    static PvBrowser* helpBrowser()
    {
        CWnd* help = PvGetHelpWindow();
        return help ? PvBrowser::FromHandle(::GetDlgItem(help->m_hWnd, 1)) : nullptr;
    }
    Scratch scratch;
};

}  // namespace

TEST_F(HelpViewerTest, ShowsTheFileInItsWindowAndComesBackToTheFront)
{
    // The command line is not quoted: a folder with blanks still names one file.
    const std::string help = scratch.write("data folder/pv.chm", "<html><head><title>Paravel Help</title></head>"
                                                                 "<body><h1>Finding people</h1></body></html>");
    ASSERT_TRUE(start("hh.exe " + help));
    PvPumpMessages();
    CWnd* window = PvGetHelpWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(::GetParent(window->m_hWnd), nullptr);
    CString title;
    window->GetWindowText(title);
    EXPECT_EQ(title, "Paravel Help");
    ASSERT_TRUE(helpBrowser());
    EXPECT_NE(helpBrowser()->GetText().find("Finding people"), std::string::npos);

    // A second start reuses the window, and one closed is made anew.
    ASSERT_TRUE(start("hh.exe " + help));
    PvPumpMessages();
    EXPECT_EQ(PvGetHelpWindow(), window);
    window->DestroyWindow();
    EXPECT_EQ(PvGetHelpWindow(), nullptr);
    ASSERT_TRUE(start("HH.EXE \"" + help + "\""));
    PvPumpMessages();
    ASSERT_TRUE(PvGetHelpWindow());
    EXPECT_NE(helpBrowser()->GetText().find("Finding people"), std::string::npos);
    EXPECT_TRUE(g_boxes.empty());
    PvGetHelpWindow()->DestroyWindow();
}

TEST_F(HelpViewerTest, SaysWhenTheFileCannotBeOpened)
{
    const std::string missing = scratch.path("data/pv.chm");
    for (const std::string& file : {missing, std::string()}) {
        g_boxes.clear();
        // The start itself succeeds: the viewer, not its caller, reports the file.
        EXPECT_TRUE(start("hh.exe " + file));
        ASSERT_EQ(g_boxes.size(), 1u) << file;
        EXPECT_EQ(g_boxes[0], std::string(PvHelpFileMissingText(file.c_str())));
        EXPECT_EQ(PvGetHelpWindow(), nullptr);
    }
    EXPECT_EQ(std::string(PvHelpFileMissingText(missing.c_str())),
              "The help file " + missing + " could not be opened.\nIt may have been moved or deleted.");
}

// Running inside the program that started it, the viewer ends with that program's main window.
TEST_F(HelpViewerTest, ClosesWithTheProgramsMainWindow)
{
    const std::string help = scratch.write("pv.chm", "<html><body>Help</body></html>");
    BrowserHost program;  // a top-level window standing for the program's frame
    PvSetMainWindow(program.parent);
    ASSERT_TRUE(start("hh.exe " + help));
    PvPumpMessages();
    ASSERT_TRUE(PvGetHelpWindow());
    EXPECT_EQ(::GetWindow(PvGetHelpWindow()->m_hWnd, GW_OWNER), program.parent);
    DestroyWindow(program.parent);
    EXPECT_EQ(PvGetHelpWindow(), nullptr);
    PvSetMainWindow(nullptr);
}
