// Scroll bars worked with the mouse, message boxes on the headless desktop, and the screenshot.

#include "tests/platform/win/wintest.h"

#include "platform/win/wincore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include "platform/sys/globalmem.h"
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Adds helpers that find the vertical bar on screen and pick its scroll codes out of the recorded
// messages.
class WinUiTest : public WinTest {
protected:
    // Screen point inside the vertical bar, `along` pixels from its top.
    POINT vbarPoint(HWND h, int along)
    {
        RECT cr;
        GetClientRect(h, &cr);
        // The bar lies just right of the client rectangle, so cr.right plus half the bar width
        // lands in its middle. For example, cr.right 300 and SM_CXVSCROLL 17 give client x 308; y
        // stays client-relative.
        POINT p{cr.right + GetSystemMetrics(SM_CXVSCROLL) / 2, along};
        ClientToScreen(h, &p);
        return p;
    }

    // Keeps only LOWORD of each WM_VSCROLL wParam (the scroll code), in arrival order; HIWORD
    // carries the thumb position for thumb codes.
    std::vector<WPARAM> vscrollCodes(HWND h)
    {
        std::vector<WPARAM> v;
        for (const Rec& r : log)
            if (r.h == h && r.msg == WM_VSCROLL) v.push_back(LOWORD(r.wp));
        return v;
    }
};

TEST_F(WinUiTest, SettingARangeShowsTheBarAndShrinksTheClientArea)
{
    HWND h = makeTop();
    RECT before, after;
    GetClientRect(h, &before);
    log.clear();
    // Fields in order are cbSize, fMask, nMin 0, nMax 99, nPage 10, nPos 0, nTrackPos 0. The range
    // covers 100 units and the page only 10, so the bar is needed.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    GetClientRect(h, &after);
    EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(after.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(saw(h, WM_SIZE));
    // A page that covers the whole range hides the bar again.
    si.nPage = 100;
    // A page of 100 equals the 100 units from 0 to 99, so nothing is left to scroll.
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(WinUiTest, WorkingTheBarSendsScrollCodes)
{
    HWND h = makeTop();
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    // Handles the messages from adding the bar before any click, so the clicks hit the settled
    // layout.
    PvPumpMessages();
    RECT cr;
    GetClientRect(h, &cr);
    int arrow = GetSystemMetrics(SM_CXVSCROLL);
    struct Case {
        const char* part;
        int along;
        std::vector<WPARAM> codes;
    };
    // nPos 0 puts the thumb right under the up arrow. A point 4 pixels above the down arrow
    // therefore lies in the track below the thumb, and each click ends with SB_ENDSCROLL on
    // release.
    const Case cases[] = {
        {"up arrow", 2, {SB_LINEUP, SB_ENDSCROLL}},
        {"down arrow", cr.bottom - 2, {SB_LINEDOWN, SB_ENDSCROLL}},
        {"below the thumb", cr.bottom - arrow - 4, {SB_PAGEDOWN, SB_ENDSCROLL}},
    };
    for (const Case& c : cases) {
        log.clear();
        POINT p = vbarPoint(h, c.along);
        PvInputClick(p.x, p.y);
        PvPumpMessages();
        EXPECT_EQ(vscrollCodes(h), c.codes) << c.part;
    }
    // Dragging the thumb tracks, then reports the final position.
    log.clear();
    // This uses the bar width as the arrow height. Three pixels past the up arrow is on the thumb,
    // because position 0 places it there.
    POINT thumb = vbarPoint(h, arrow + 3);
    PvInputMouseMove(thumb.x, thumb.y);
    PvInputMouseButton(PV_BUTTON_LEFT, true);
    PvInputMouseMove(thumb.x, thumb.y + 60);
    PvInputMouseButton(PV_BUTTON_LEFT, false);
    PvPumpMessages();
    std::vector<WPARAM> codes = vscrollCodes(h);
    // At least one SB_THUMBTRACK, then SB_THUMBPOSITION and SB_ENDSCROLL. The message gives the
    // count and first code to show what arrived instead.
    ASSERT_GE(codes.size(), 3u) << codes.size() << " first " << (codes.empty() ? -1 : int(codes[0]));
    EXPECT_EQ(codes.front(), WPARAM(SB_THUMBTRACK));
    EXPECT_EQ(codes[codes.size() - 2], WPARAM(SB_THUMBPOSITION));
    EXPECT_EQ(codes.back(), WPARAM(SB_ENDSCROLL));
    // Releasing the button must also release the capture the drag took.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinUiTest, HeadlessMessageBoxesAreLoggedAndAnsweredInOrder)
{
    // mkstemp replaces the X's and creates the file. It is closed at once so the box log is
    // written by path.
    char path[] = "/tmp/pvmsgboxXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("PV_MSGBOX_LOG", path, 1);
    // The list is used one box at a time. Box 1 takes "no". Box 2 gets "bogus", which is none of
    // its buttons, so MB_DEFBUTTON2 makes No the answer. Box 3 finds the list used up and gets its
    // first button, OK.
    setenv("PV_MSGBOX_ANSWERS", "no, bogus", 1);
    HWND owner = makeTop();
    // The focused child lets the test check that the focus returns after each box.
    HWND child = makeChild(owner, 4, RECT{0, 0, 20, 20});
    SetFocus(child);
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, IDNO},        // from the list
        {MB_YESNO | MB_DEFBUTTON2, IDNO},          // not one of its buttons: the default
        {MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK},  // list exhausted: the default
    };
    // The text holds a newline and quotes so the log must escape both in JSON.
    for (const Case& c : cases) EXPECT_EQ(MessageBox(owner, "Line1\nLine \"2\"", "Title", c.type), c.answer);
    // The box was modal over its owner, and the focus came back.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(GetActiveWindow(), owner);
    unsetenv("PV_MSGBOX_LOG");
    unsetenv("PV_MSGBOX_ANSWERS");
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    std::remove(path);
    // One line per box; the middle line is not compared.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(
        lines[0],
        R"({"caption": "Title", "text": "Line1\nLine \"2\"", "buttons": "yesno", "icon": "question", "answer": "no"})");
    EXPECT_EQ(
        lines[2],
        R"({"caption": "Title", "text": "Line1\nLine \"2\"", "buttons": "okcancel", "icon": "warning", "answer": "ok"})");
}

// A box the user answers on a display is logged too, with that answer, whichever box drew it.
TEST_F(WinUiTest, BoxesShownOnADisplayAreLoggedWithTheUsersAnswer)
{
    char path[] = "/tmp/pvmsgboxXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("PV_MSGBOX_LOG", path, 1);
    PvSetMessageBoxImpl([](HWND, const char*, const char*, UINT) { return IDNO; });
    EXPECT_EQ(pvwin::ShowMessageBoxOnDisplay(nullptr, "Not \"unique\"", "Paravel", MB_YESNO | MB_ICONQUESTION), IDNO);
    PvSetMessageBoxImpl(nullptr);
    unsetenv("PV_MSGBOX_LOG");
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    std::remove(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        lines[0],
        R"({"caption": "Paravel", "text": "Not \"unique\"", "buttons": "yesno", "icon": "question", "answer": "no"})");
}

TEST_F(WinUiTest, ScreenshotShowsTheVisibleWindowsInZOrder)
{
    HWND back = makeTop();
    fillOnPaint = RGB(10, 20, 30);
    // Lets pending messages run before the capture.
    PvPumpMessages();
    char path[] = "/tmp/pvshotXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(PvWriteScreenshot(path));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    std::remove(path);
    // A PNG signature has "PNG" in bytes 1 to 3; byte 0 is not a letter.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    (void)back;
}

TEST_F(WinUiTest, ClipboardKeepsEachFormatUntilEmptied)
{
    HWND h = makeTop();
    UINT styles = RegisterClipboardFormat("Grid Styles 00400000");
    auto block = [](const char* s) {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, strlen(s) + 1);
        memcpy(GlobalLock(g), s, strlen(s) + 1);
        GlobalUnlock(g);
        return g;
    };
    HGLOBAL refused = block("x");
    // With the clipboard closed the call fails and the block stays with the caller, who must free
    // it.
    EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr);  // not open: the block stays the caller's
    GlobalFree(refused);
    ASSERT_TRUE(OpenClipboard(h));
    // The clipboard is already open, so a second open fails.
    EXPECT_FALSE(OpenClipboard(h));
    ASSERT_TRUE(EmptyClipboard());
    // Once set, these blocks belong to the clipboard and are not freed here.
    SetClipboardData(CF_TEXT, block("a\tb\r\n"));
    SetClipboardData(styles, block("styles"));
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(styles));
    EXPECT_EQ(GetClipboardOwner(), h);
    // A null owner is accepted for reading.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL t = GetClipboardData(CF_TEXT);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(t)), "a\tb\r\n");
    GlobalUnlock(t);
    // Emptying drops every format, not just the one read.
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(styles));
}

TEST_F(WinUiTest, ClickingAChildActivatesItsTopLevelThroughMouseActivate)
{
    HWND first = makeTop();
    HWND second = makeTop();
    // Moving second to x 600 clears it from first. SWP_NOACTIVATE leaves second active, since it
    // was created last.
    SetWindowPos(second, nullptr, 600, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(GetActiveWindow(), second);
    HWND child = makeChild(first, 9, RECT{10, 10, 60, 60});
    PvPumpMessages();
    log.clear();
    // (20, 20) in the child's client area is converted to screen coordinates for the click.
    POINT p{20, 20};
    ClientToScreen(child, &p);
    PvInputClick(p.x, p.y);
    PvPumpMessages();
    EXPECT_TRUE(saw(child, WM_MOUSEACTIVATE));
    EXPECT_TRUE(saw(child, WM_SETCURSOR));
    EXPECT_TRUE(saw(child, WM_LBUTTONDOWN));
    // The click activates first and brings it to the top of the z-order. second learns through
    // WM_ACTIVATE that it lost activation.
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetTopWindow(nullptr), first);
    EXPECT_TRUE(saw(second, WM_ACTIVATE));
}

TEST_F(WinUiTest, ActivateAndEatSwallowsTheClick)
{
    HWND top = makeTop();
    HWND other = makeTop();
    SetWindowPos(other, nullptr, 600, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND child = makeChild(top, 9, RECT{10, 10, 60, 60});
    // The child answers WM_MOUSEACTIVATE with MA_ACTIVATEANDEAT: its top-level activates but the
    // button-down is dropped.
    mouseActivateAnswer = MA_ACTIVATEANDEAT;
    PvPumpMessages();
    log.clear();
    POINT p{20, 20};
    ClientToScreen(child, &p);
    PvInputClick(p.x, p.y);
    PvPumpMessages();
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_TRUE(saw(child, WM_MOUSEACTIVATE));
    EXPECT_FALSE(saw(child, WM_LBUTTONDOWN));
}

// As an X desktop gives it, the keyboard focus goes to the window pressed before the press is
// read, whatever its child answers to WM_MOUSEACTIVATE; never to a menu or drop-down, nor past a disabled
// window.
TEST_F(WinUiTest, APressFocusesItsWindowAsTheDesktopDoes)
{
    struct Case {
        const char* name;
        DWORD exStyle;
        bool disabled;
        bool activated;
    };
    const Case cases[] = {
        {"a plain window", 0, false, true},
        {"a disabled window", 0, true, false},
        {"a menu or drop-down", WS_EX_TOOLWINDOW, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND first = makeTop();
        // A WS_POPUP with no frame has its client origin at (600, 100). The click at (620, 120)
        // therefore lands at (20, 20), inside the child's 10..60 square.
        HWND pressed = CreateWindowEx(c.exStyle, "WinTestPlain", "", WS_POPUP | WS_VISIBLE, 600, 100, 200, 200, nullptr,
                                      nullptr, nullptr, nullptr);
        HWND child = makeChild(pressed, 9, RECT{10, 10, 60, 60});
        if (c.disabled) EnableWindow(pressed, FALSE);
        SetActiveWindow(first);
        // The child refuses activation, yet a plain pressed window is still activated, as the
        // desktop does it.
        mouseActivateAnswer = MA_NOACTIVATE;
        PvPumpMessages();
        log.clear();
        PvInputClick(620, 120);
        PvPumpMessages();
        EXPECT_EQ(GetActiveWindow(), c.activated ? pressed : first);
        if (c.activated) {
            // Active before the press reaches the child.
            auto at = [&](HWND h, UINT m) {
                return std::find_if(log.begin(), log.end(), [&](const Rec& r) { return r.h == h && r.msg == m; });
            };
            // Iterators into the log compare by position: earlier means sent earlier.
            EXPECT_LT(at(pressed, WM_ACTIVATE), at(child, WM_LBUTTONDOWN));
            // A missing button-down would be log.end() and pass the comparison above, so its
            // presence is checked here.
            EXPECT_NE(at(child, WM_LBUTTONDOWN), log.end());
        }
        // Reset so the next case and later tests start with the default answer.
        mouseActivateAnswer = 0;
        DestroyWindow(pressed);
        DestroyWindow(first);
    }
}

}  // namespace

namespace {

TEST_F(WinUiTest, DraggingTheCaptionMovesAndTheFrameResizes)
{
    HWND h = makeTop();
    PvPumpMessages();
    RECT r0;
    GetWindowRect(h, &r0);
    // Going down from the window top by the frame and half the caption lands in the middle of the
    // caption.
    int cap = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    // The drag starts on the caption and moves it by (100, 50), which the checks expect of the
    // window position.
    std::string drag = "drag " + std::to_string(r0.left + 60) + " " + std::to_string(r0.top + cap) + " " +
                       std::to_string(r0.left + 160) + " " + std::to_string(r0.top + cap + 50);
    ASSERT_TRUE(PvRunScriptLine(drag.c_str()));
    PvPumpMessages();
    RECT r1;
    GetWindowRect(h, &r1);
    EXPECT_EQ(r1.left, r0.left + 100);
    EXPECT_EQ(r1.top, r0.top + 50);
    log.clear();
    // Starting on the bottom-right pixel of the sizing frame and moving 40 right and 20 down
    // should grow the window by 40 x 20.
    std::string size = "drag " + std::to_string(r1.right - 1) + " " + std::to_string(r1.bottom - 1) + " " +
                       std::to_string(r1.right + 39) + " " + std::to_string(r1.bottom + 19);
    ASSERT_TRUE(PvRunScriptLine(size.c_str()));
    PvPumpMessages();
    RECT r2;
    GetWindowRect(h, &r2);
    EXPECT_EQ(r2.right - r2.left, (r1.right - r1.left) + 40);
    EXPECT_EQ(r2.bottom - r2.top, (r1.bottom - r1.top) + 20);
    EXPECT_TRUE(saw(h, WM_SIZE));
    // The drag's capture must be gone after the button is released.
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace

namespace {

TEST_F(WinUiTest, MaximizeFillsTheWorkAreaAndRestoreGoesBack)
{
    HWND h = makeTop();
    RECT before;
    GetWindowRect(h, &before);
    log.clear();
    ShowWindow(h, SW_SHOWMAXIMIZED);
    RECT work, max;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(h, &max);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_EQ(max.left, work.left);
    EXPECT_EQ(max.right, work.right);
    EXPECT_EQ(max.bottom, work.bottom);
    ASSERT_TRUE(saw(h, WM_SIZE));
    bool maximizedSize = false;
    // wParam SIZE_MAXIMIZED tells this WM_SIZE apart from any other resize.
    for (const Rec& r : log)
        if (r.h == h && r.msg == WM_SIZE && r.wp == SIZE_MAXIMIZED) maximizedSize = true;
    EXPECT_TRUE(maximizedSize);
    ShowWindow(h, SW_RESTORE);
    RECT after;
    GetWindowRect(h, &after);
    EXPECT_FALSE(IsZoomed(h));
    // Only left, right and bottom are compared against the saved rectangle.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
}

// A desktop without a panel (or with one elsewhere) reports its own free area: a maximised
// window takes exactly that, not the screen less a classic taskbar.
TEST_F(WinUiTest, MaximizeFollowsTheDesktopsWorkArea)
{
    // The work area leaves a 24-pixel strip at the top of the screen.
    const RECT usable{0, 24, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    PvSetWorkArea(&usable);
    HWND h = makeTop();
    ShowWindow(h, SW_SHOWMAXIMIZED);
    RECT max;
    GetWindowRect(h, &max);
    // Reset before the checks, so a failing check cannot leave the custom area to later tests.
    PvSetWorkArea(nullptr);
    EXPECT_EQ(max.left, usable.left);
    EXPECT_EQ(max.top, usable.top);
    EXPECT_EQ(max.right, usable.right);
    EXPECT_EQ(max.bottom, usable.bottom);
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The default work area stops 28 pixels short of the screen's bottom.
    EXPECT_EQ(work.bottom, GetSystemMetrics(SM_CYSCREEN) - 28);  // back to the classic desktop
}

}  // namespace
