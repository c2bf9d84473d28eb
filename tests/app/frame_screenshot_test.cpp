// Pictures of the main window in both layouts and of the About box. They are written to
// $PV_FRAME_SHOT_DIR when it is set (run this test on the SDL2 back end under Xvfb for the
// desktop's view); otherwise to a temporary file that is checked and removed.

#include "frame_fixture.h"

#include "app/AboutDlg.h"
#include "tests/grid/e2epixels.h"

#include <cstdio>
#include <string>

namespace {

std::string shotPath(const char* name)
{
    const char* dir = std::getenv("PV_FRAME_SHOT_DIR");
    if (dir && *dir) return std::string(dir) + "/" + name;
    return "/tmp/pv_frame_" + std::to_string(::getpid()) + "_" + name;
}

// Writes the picture and reads it back as written.
E2EPixels shoot(const char* name)
{
    std::string path = shotPath(name);
    E2EPixels shot;
    EXPECT_TRUE(PvWriteScreenshot(path.c_str())) << path;
    EXPECT_TRUE(shot.Load(path)) << path;
    if (!std::getenv("PV_FRAME_SHOT_DIR")) std::remove(path.c_str());
    return shot;
}

// How many pixels of a screen rectangle differ between two pictures of the screen.
long differingIn(const E2EPixels& a, const E2EPixels& b, const CRect& rc)
{
    long n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) n += a.Inside(x, y) && b.Inside(x, y) && a.At(x, y) != b.At(x, y);
    return n;
}

long darkIn(const E2EPixels& shot, const CRect& rc)
{
    long n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) n += shot.Inside(x, y) && E2EIsDark(shot.At(x, y));
    return n;
}

// A window shown over the frame changes most of its own rectangle in the picture.
::testing::AssertionResult showsWindow(const E2EPixels& with, const E2EPixels& without, CWnd& wnd)
{
    CRect rc;
    wnd.GetWindowRect(&rc);
    const long changed = differingIn(with, without, rc), area = long(rc.Width()) * rc.Height();
    if (area > 0 && changed * 2 > area) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << changed << " of " << area << " pixels of the window changed";
}

}  // namespace

TEST_F(FrameTest, Screenshots)
{
    CMainFrame* f = OpenFrame();
    ASSERT_NE(f, nullptr);
    // A toolbar button with its image: some pixel of the first button is not the bar's face.
    CRect rcButton;
    f->m_wndToolBar.GetItemRect(0, &rcButton);
    CClientDC dc(&f->m_wndToolBar);
    int inked = 0;
    for (int y = rcButton.top; y < rcButton.bottom; ++y)
        for (int x = rcButton.left; x < rcButton.right; ++x)
            if (dc.GetPixel(x, y) != GetSysColor(COLOR_BTNFACE)) ++inked;
    EXPECT_GT(inked, 40);
    f->m_wndStatusBar.SetPaneText(0, "Ready");
    f->m_wndStatusBar.SetPaneText(1, "Current Column: Last Name");
    f->m_wndStatusBar.SetPaneText(2, "2000 Total Records");
    f->m_wndStatusBar.SetPaneText(3, "Notes");
    f->m_wndStatusBar.GetStatusBarCtrl().SetIcon(3, f->m_hNotesIcon);
    f->SendMessage(WM_IDLEUPDATECMDUI, TRUE);  // as idle time does: commands without handlers grey out
    Pump();
    const E2EPixels home = shoot("frame_home.png");
    ASSERT_GT(home.width, 0);
    CRect rcFrame;
    f->GetWindowRect(&rcFrame);
    CRect rcStatus;
    f->m_wndStatusBar.GetWindowRect(&rcStatus);
    EXPECT_GT(darkIn(home, rcStatus), 100) << "the status bar's texts";

    // The other layout shows the directory pane where the home page was.
    f->SwitchLayout(ID_LAYOUT_DIRECTORY);
    Pump();
    const E2EPixels directory = shoot("frame_directory.png");
    EXPECT_GT(differingIn(home, directory, rcFrame), long(rcFrame.Width()) * rcFrame.Height() / 10);

    CAboutDlg about;
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX, f));
    about.ShowWindow(SW_SHOW);
    Pump();
    EXPECT_TRUE(showsWindow(shoot("frame_about.png"), directory, about));
    about.DestroyWindow();

    CSplashWindow::EnableSplash(TRUE);
    CSplashWindow::ShowSplash(f);
    Pump();
    ASSERT_NE(CSplashWindow::GetSplash(), nullptr);
    EXPECT_TRUE(showsWindow(shoot("frame_splash.png"), directory, *CSplashWindow::GetSplash()));
    PvAdvanceTime(750);
}
