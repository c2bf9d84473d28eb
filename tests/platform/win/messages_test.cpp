// Message order, queues, timers, nested loops and window lifetime on the headless desktop.

#include "tests/platform/win/wintest.h"

#include "platform/win/wincore.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// SetFocus returns the window that held the focus before. In the log, WM_KILLFOCUS names the new
// window in wParam and WM_SETFOCUS names the old one.
TEST_F(WinTest, FocusChangeSendsKillThenSetWithTheOtherWindow)
{
    HWND top = makeTop();
    HWND a = makeChild(top, 1, RECT{0, 0, 50, 50});
    HWND b = makeChild(top, 2, RECT{60, 0, 110, 50});
    SetFocus(a);
    // Cleared after the first SetFocus, so that only the a-to-b change remains to be checked.
    log.clear();
    HWND prev = SetFocus(b);
    EXPECT_EQ(prev, a);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], (Rec{a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)}));
    EXPECT_EQ(log[1], (Rec{b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a)}));
    EXPECT_EQ(GetFocus(), b);
}

TEST_F(WinTest, PostedMessageArrivesAfterTheSentOnesOfTheSameHandler)
{
    HWND top = makeTop();
    // Inside the handler for WM_USER + 1, both sends are delivered at once, while the post waits
    // for the pump. The expected order is therefore +1, +2, +4, +3.
    onMessage = [&](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_USER + 1) {
            SendMessage(h, WM_USER + 2, 0, 0);
            PostMessage(h, WM_USER + 3, 0, 0);
            SendMessage(h, WM_USER + 4, 0, 0);
        }
    };
    // Drains the creation traffic before the log is cleared.
    PvPumpMessages();
    log.clear();
    SendMessage(top, WM_USER + 1, 0, 0);
    PvPumpMessages();
    EXPECT_EQ(userMessages(top), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 4, WM_USER + 3}));
}

TEST_F(WinTest, DoubleClickArrivesAsDownUpDoubleUpOnlyForDoubleClickClasses)
{
    struct Case {
        UINT classStyle;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        {CS_DBLCLKS, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const Case& c : cases) {
        // Each style gets a fresh window system and a fresh top-level window, so the previous
        // case's windows and click timing cannot affect the next case.
        PvResetWindowSystem();
        HWND top = makeTop(c.classStyle);
        PvPumpMessages();
        POINT p{20, 20};
        ClientToScreen(top, &p);
        log.clear();
        // The last argument asks for a double click. Without CS_DBLCLKS, the second press arrives
        // as a plain button-down instead of a double click.
        PvInputClick(p.x, p.y, PV_BUTTON_LEFT, true);
        PvPumpMessages();
        EXPECT_EQ(buttonMessages(top), c.expected) << "class style " << c.classStyle;
    }
}

TEST_F(WinTest, ClicksFartherApartInTimeOrSpaceAreTwoSingleClicks)
{
    HWND top = makeTop(CS_DBLCLKS);
    POINT p{20, 20};
    ClientToScreen(top, &p);
    PvPumpMessages();
    log.clear();
    PvInputClick(p.x, p.y);
    PvPumpMessages();
    // One millisecond past the double-click time, the second click can no longer pair with the
    // first.
    PvAdvanceTime(GetDoubleClickTime() + 1);
    PvInputClick(p.x, p.y);
    // The third click is sent at once but 30 pixels to the right. The expected six messages show
    // it is also treated as a single click.
    PvInputClick(p.x + 30, p.y);
    PvPumpMessages();
    EXPECT_EQ(buttonMessages(top), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                                      WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WinTest, CaptureLossSendsCancelMode)
{
    struct Case {
        const char* name;
        std::function<void(HWND top, HWND child)> loseIt;
    };
    const Case cases[] = {
        {"message box", [](HWND top, HWND) { MessageBox(top, "Stop", "Title", MB_OK); }},
        {"disabled", [](HWND, HWND child) { EnableWindow(child, FALSE); }},
        {"other window activated", [this](HWND, HWND) { SetActiveWindow(makeTop()); }},
    };
    for (const Case& c : cases) {
        PvResetWindowSystem();
        HWND top = makeTop();
        // SetCapture is called on a fresh child in every case, so each way of losing capture
        // starts from the same state.
        HWND child = makeChild(top, 7, RECT{0, 0, 40, 40});
        SetCapture(child);
        log.clear();
        c.loseIt(top, child);
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        EXPECT_TRUE(saw(child, WM_CANCELMODE)) << c.name;
        EXPECT_TRUE(saw(child, WM_CAPTURECHANGED)) << c.name;
    }
}

TEST_F(WinTest, CaptureRoutesMouseOutsideTheWindowToTheCapturer)
{
    HWND top = makeTop();
    HWND child = makeChild(top, 7, RECT{0, 0, 40, 40});
    SetCapture(child);
    // (300,300) in top's client area lies outside the 40 by 40 child. Capture still delivers the
    // move to the child.
    POINT far{300, 300};
    ClientToScreen(top, &far);
    log.clear();
    PvInputMouseMove(far.x, far.y);
    PvPumpMessages();
    ASSERT_TRUE(saw(child, WM_MOUSEMOVE));
    const Rec& r = first(child, WM_MOUSEMOVE);
    // The child's client origin is top's origin, so the child-relative coordinates equal the
    // 300,300 that was given.
    EXPECT_EQ(GET_X_LPARAM(r.lp), 300);
    EXPECT_EQ(GET_Y_LPARAM(r.lp), 300);
}

TEST_F(WinTest, KeysGoToTheFocusWindowAndTranslateToCharacters)
{
    HWND top = makeTop();
    HWND a = makeChild(top, 1, RECT{0, 0, 50, 50});
    SetFocus(a);
    log.clear();
    // The third argument adds Shift, as the VK_SHIFT down and up around 'A' show. That is why
    // WM_CHAR carries 'A' rather than 'a'.
    PvInputKeyStroke('A', false, true);
    // Text injected without a key press arrives only as WM_CHAR. "é" arrives as code 0xE9, U+00E9.
    PvInputText("é");
    PvPumpMessages();
    std::vector<Rec> keys;
    for (const Rec& r : log)
        if (r.h == a && r.msg >= WM_KEYFIRST && r.msg <= WM_KEYLAST) keys.push_back(r);
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0], (Rec{a, WM_KEYDOWN, VK_SHIFT}));
    EXPECT_EQ(keys[1], (Rec{a, WM_KEYDOWN, 'A'}));
    EXPECT_EQ(keys[2], (Rec{a, WM_CHAR, 'A'}));
    EXPECT_EQ(keys[3], (Rec{a, WM_KEYUP, 'A'}));
    EXPECT_EQ(keys[4], (Rec{a, WM_KEYUP, VK_SHIFT}));
    EXPECT_EQ(keys[5], (Rec{a, WM_CHAR, 0xE9}));
    EXPECT_EQ(LOWORD(keys[1].lp), 1);  // repeat count
    // Bit 31 of lParam is the transition state, which is set on key-up.
    EXPECT_TRUE(keys[3].lp & (LPARAM(1) << 31));
}

TEST_F(WinTest, AltKeysAreSystemKeys)
{
    HWND top = makeTop();
    HWND a = makeChild(top, 1, RECT{0, 0, 50, 50});
    SetFocus(a);
    log.clear();
    // The fourth argument holds Alt down. The letter then comes as WM_SYSKEYDOWN and WM_SYSCHAR,
    // with no WM_CHAR.
    PvInputKeyStroke('X', false, false, true);
    PvPumpMessages();
    EXPECT_TRUE(saw(a, WM_SYSKEYDOWN));
    EXPECT_TRUE(saw(a, WM_SYSCHAR));
    EXPECT_FALSE(saw(a, WM_CHAR));
}

// A back end that reports typed text itself (SDL) sends it for Alt+letter too: the key still
// gives one character message, as it does headless.
TEST_F(WinTest, AKeyWithTheBackEndsOwnTextGivesOneCharacterMessage)
{
    HWND top = makeTop();
    HWND a = makeChild(top, 1, RECT{0, 0, 50, 50});
    SetFocus(a);
    // Sets the back-end text flag for this test only. The destructor clears it again on every exit
    // path, including a failed assertion.
    struct NativeText {
        NativeText() { pvwin::Input().nativeText = true; }
        ~NativeText() { pvwin::Input().nativeText = false; }
    } native;
    const struct Case {
        const char* name;
        std::vector<UINT> held;
        UINT sysChars, chars;
    } cases[] = {
        {"Alt+D", {VK_MENU}, 1, 0},
        {"D", {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Held keys are pressed first and released in reverse order, so in "Alt+D", Alt stays down
        // across the whole stroke and its text.
        for (UINT k : c.held) PvInputKey(k, true);
        PvInputKey('D', true);
        PvInputText("d");
        PvInputKey('D', false);
        for (auto k = c.held.rbegin(); k != c.held.rend(); ++k) PvInputKey(*k, false);
        PvPumpMessages();
        // Although both the key and the reported text "d" arrive, each case yields exactly one
        // character message: WM_SYSCHAR under Alt, WM_CHAR otherwise.
        EXPECT_EQ(count(a, WM_SYSCHAR), int(c.sysChars));
        EXPECT_EQ(count(a, WM_CHAR), int(c.chars));
    }
}

// A key-down that a pre-translate filter swallows types nothing, though the back end reported
// its text: the text of a key that was translated still arrives, once.
TEST_F(WinTest, ASwallowedKeyDownGivesNoCharacterFromTheBackEndsText)
{
    HWND top = makeTop();
    HWND a = makeChild(top, 1, RECT{0, 0, 50, 50});
    SetFocus(a);
    struct NativeText {
        NativeText() { pvwin::Input().nativeText = true; }
        ~NativeText() { pvwin::Input().nativeText = false; }
    } native;
    // A pre-translate filter is stood in for by this loop, which never passes a key-down of 'C' to
    // TranslateMessage or dispatch.
    auto pump = [] {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_KEYDOWN && m.wParam == 'C') continue;  // swallowed, never translated
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    };
    const struct Case {
        const char* name;
        bool shift;
        UINT vk;
        const char* text;
        int chars;
    } cases[] = {
        {"c", false, 'C', "c", 0},
        {"Shift+C", true, 'C', "C", 0},
        {"d", false, 'D', "d", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        if (c.shift) PvInputKey(VK_SHIFT, true);
        PvInputKey(c.vk, true);
        PvInputText(c.text);
        PvInputKey(c.vk, false);
        if (c.shift) PvInputKey(VK_SHIFT, false);
        pump();
        EXPECT_EQ(count(a, WM_CHAR), c.chars);
    }
    // Text no key press reported (an input method's) still arrives.
    log.clear();
    PvInputText("e");
    // Text with no key press behind it is not tied to any swallowed key, so it gives one WM_CHAR.
    pump();
    EXPECT_EQ(count(a, WM_CHAR), 1);
}

TEST_F(WinTest, TimersFireOnTheTestClockAndStopWhenKilled)
{
    HWND top = makeTop();
    // A 100 ms period over 350 ms of test clock fires at 100, 200 and 300, giving three WM_TIMER
    // messages.
    SetTimer(top, 5, 100, nullptr);
    log.clear();
    PvAdvanceTime(350);
    EXPECT_EQ(count(top, WM_TIMER), 3);
    KillTimer(top, 5);
    PvAdvanceTime(500);
    // The log is not cleared after KillTimer, so the count stays at the three already seen if no
    // more timers fire.
    EXPECT_EQ(count(top, WM_TIMER), 3);
}

TEST_F(WinTest, PaintingTwoInvalidRectanglesPaintsTheirUnionOnce)
{
    HWND top = makeTop();
    PvPumpMessages();
    fillOnPaint = RGB(255, 0, 0);
    log.clear();
    RECT r1{10, 10, 20, 20}, r2{50, 30, 60, 40};
    InvalidateRect(top, &r1, TRUE);
    InvalidateRect(top, &r2, TRUE);
    PvPumpMessages();
    EXPECT_EQ(count(top, WM_PAINT), 1);
    // The union of (10,10,20,20) and (50,30,60,40) is (10,10,60,40), and it arrives as one
    // WM_PAINT.
    EXPECT_EQ(lastPaintRect.left, 10);
    EXPECT_EQ(lastPaintRect.top, 10);
    EXPECT_EQ(lastPaintRect.right, 60);
    EXPECT_EQ(lastPaintRect.bottom, 40);
    // Only the two rectangles were drawn although the handler filled its whole client area.
    EXPECT_EQ(pixel(top, 15, 15), RGB(255, 0, 0));
    EXPECT_EQ(pixel(top, 55, 35), RGB(255, 0, 0));
    // (35,25) lies inside the union but outside both rectangles. Keeping the window colour there
    // shows that drawing was clipped to the two rectangles themselves.
    EXPECT_EQ(pixel(top, 35, 25), GetSysColor(COLOR_WINDOW));
}

TEST_F(WinTest, ChildrenAreClippedOutOfTheirParentsPainting)
{
    HWND top = makeTop();
    HWND child = makeChild(top, 3, RECT{10, 10, 40, 40});
    PvPumpMessages();
    fillOnPaint = RGB(0, 0, 255);
    InvalidateRect(top, nullptr, FALSE);
    PvPumpMessages();
    EXPECT_EQ(pixel(top, 5, 5), RGB(0, 0, 255));
    // The child covers (10,10)-(40,40) of top's client area, so the parent's fill does not reach
    // (20,20).
    EXPECT_NE(pixel(top, 20, 20), RGB(0, 0, 255));
    (void)child;
}

TEST_F(WinTest, RedrawingTheFrameLeavesTheClientAreaAlone)
{
    HWND top = makeTop();
    fillOnPaint = RGB(200, 0, 0);
    PvPumpMessages();
    // The client area was painted red by the pump above. A later client repaint or erase would
    // lose the red checked at (5,5).
    fillOnPaint = CLR_INVALID;
    log.clear();
    SetWindowText(top, "New caption");  // the caption is redrawn, nothing else
    SetActiveWindow(nullptr);           // and the caption's colour changes twice
    SetActiveWindow(top);
    PvPumpMessages();
    EXPECT_TRUE(saw(top, WM_NCPAINT));
    EXPECT_EQ(pixel(top, 5, 5), RGB(200, 0, 0));
}

TEST_F(WinTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredBand)
{
    HWND top = makeTop();
    PvPumpMessages();
    {
        HDC dc = GetDC(top);
        // Paints a 10-pixel green band across the top, rows 0 to 9, directly rather than from
        // WM_PAINT.
        CDC::FromHandle(dc)->FillSolidRect(0, 0, 100, 10, RGB(0, 200, 0));
        ReleaseDC(top, dc);
    }
    // Scrolling down by 20 moves the band to rows 20 to 29. The 20 rows it uncovers, 0 to 19,
    // become the update region.
    ScrollWindowEx(top, 0, 20, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    EXPECT_EQ(pixel(top, 5, 25), RGB(0, 200, 0));
    RECT u;
    ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_EQ(u.top, 0);
    EXPECT_EQ(u.bottom, 20);
}

}  // namespace

namespace {

TEST_F(WinTest, ScriptLinesGiveTheUsersInput)
{
    HWND top = makeTop(CS_DBLCLKS);
    // The child a also has CS_DBLCLKS, so the "double" line can produce WM_LBUTTONDBLCLK for it.
    HWND a = makeChild(top, 1, RECT{0, 0, 100, 100}, CS_DBLCLKS);
    SetFocus(a);
    PvPumpMessages();
    POINT p{10, 10};
    ClientToScreen(a, &p);
    struct Case {
        std::string line;
        std::vector<UINT> expect;  // messages to `a`, in order, ignoring cursor and activation traffic
    };
    const Case cases[] = {
        {"key Enter", {WM_KEYDOWN, WM_CHAR, WM_KEYUP}},
        {"key F2 ctrl", {WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_KEYUP}},
        {"char ab", {WM_CHAR, WM_CHAR}},
        {"click " + std::to_string(p.x) + " " + std::to_string(p.y) + " right", {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        {"click " + std::to_string(p.x) + " " + std::to_string(p.y) + " double",
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {"wheel " + std::to_string(p.x) + " " + std::to_string(p.y) + " -2", {WM_MOUSEWHEEL}},
    };
    for (const Case& c : cases) {
        // A full second between lines keeps one case's click from pairing with the next case's as
        // a double click.
        PvAdvanceTime(1000);  // no double click across cases
        log.clear();
        // PvRunScriptLine returns false for a line it cannot parse. The bad lines below expect
        // false.
        ASSERT_TRUE(PvRunScriptLine(c.line.c_str())) << c.line;
        PvPumpMessages();
        std::vector<UINT> got;
        for (const Rec& r : log)
            if (r.h == a && r.msg != WM_MOUSEMOVE && r.msg != WM_SETCURSOR && r.msg != WM_MOUSEACTIVATE &&
                r.msg != WM_NCHITTEST && r.msg != WM_CONTEXTMENU)
                got.push_back(r.msg);
        EXPECT_EQ(got, c.expect) << c.line;
    }
    // The wheel line is the last case, so the log still holds its message. -2 notches give -240,
    // which is 2 × 120 per notch.
    EXPECT_EQ(short(HIWORD(first(a, WM_MOUSEWHEEL).wp)), -240);
    for (const char* bad : {"key NoSuchKey", "click 1", "wait -5", "fly 1 2", "wheel 1 2 x", "click 1 2 alt", "press 1",
                            "release 1 2 hyper", "drag 1 2 3 4 meta"})
        EXPECT_FALSE(PvRunScriptLine(bad)) << bad;
}

TEST_F(WinTest, DragHoldsTheButtonWhileMoving)
{
    HWND top = makeTop();
    onMessage = [&](HWND h, UINT m, WPARAM, LPARAM) {
        // Capture from the button-down onwards keeps delivering moves to top even as the drag
        // passes 500 pixels beyond b, outside the window.
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
    };
    PvPumpMessages();
    POINT a{10, 10}, b{300, 200};
    ClientToScreen(top, &a);
    ClientToScreen(top, &b);
    log.clear();
    std::string line = "drag " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(b.x + 500) +
                       " " + std::to_string(b.y);
    ASSERT_TRUE(PvRunScriptLine(line.c_str()));
    PvPumpMessages();
    int movesWithButton = 0;
    for (const Rec& r : log)
        if (r.h == top && r.msg == WM_MOUSEMOVE && (r.wp & MK_LBUTTON)) ++movesWithButton;
    // The drag must pass through intermediate moves. At least 8 of them must carry MK_LBUTTON,
    // showing the button is held during the motion.
    EXPECT_GE(movesWithButton, 8);
    EXPECT_EQ(buttonMessages(top), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(GetCapture(), nullptr);
}

// Modifiers reach the button messages' key flags; press and release hold the button between lines.
TEST_F(WinTest, ScriptMouseLinesCarryModifiersAndAHeldButton)
{
    HWND top = makeTop();
    onMessage = [&](HWND h, UINT m, WPARAM, LPARAM) {
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
    };
    PvPumpMessages();
    POINT a{10, 10}, b{200, 120};
    ClientToScreen(top, &a);
    ClientToScreen(top, &b);
    auto at = [](POINT p) { return " " + std::to_string(p.x) + " " + std::to_string(p.y); };
    // Returns only the Ctrl and Shift bits of the first matching message, because button messages
    // also carry their own button bit. ~0 stands for an absent message, which fails any case's
    // comparison.
    auto keyFlagsOf = [&](UINT msg) {
        for (const Rec& r : log)
            if (r.h == top && r.msg == msg) return r.wp & (MK_CONTROL | MK_SHIFT);
        return WPARAM(~0u);
    };
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        WPARAM downKeys, upKeys;
    };
    const Case cases[] = {
        {.name = "ctrl click", .lines = {"click" + at(a) + " ctrl"}, .downKeys = MK_CONTROL, .upKeys = MK_CONTROL},
        {.name = "shift click", .lines = {"click" + at(a) + " shift"}, .downKeys = MK_SHIFT, .upKeys = MK_SHIFT},
        {.name = "ctrl shift drag",
         .lines = {"drag" + at(a) + at(b) + " ctrl shift"},
         .downKeys = MK_CONTROL | MK_SHIFT,
         .upKeys = MK_CONTROL | MK_SHIFT},
        {.name = "press ctrl, release plain",
         .lines = {"press" + at(a) + " ctrl", "move" + at(b), "release" + at(b)},
         .downKeys = MK_CONTROL,
         .upKeys = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PvAdvanceTime(1000);
        log.clear();
        for (const std::string& line : c.lines) {
            ASSERT_TRUE(PvRunScriptLine(line.c_str())) << line;
            PvPumpMessages();
        }
        EXPECT_EQ(buttonMessages(top), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
        EXPECT_EQ(keyFlagsOf(WM_LBUTTONDOWN), c.downKeys);
        EXPECT_EQ(keyFlagsOf(WM_LBUTTONUP), c.upKeys);
        EXPECT_EQ(GetCapture(), nullptr);
        // After each case the script has released every modifier it pressed, so none leaks into
        // the next case.
        EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
        EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    }
    // The release lands where it was given, with the button still held on the way.
    log.clear();
    ASSERT_TRUE(PvRunScriptLine(("press" + at(a)).c_str()));
    ASSERT_TRUE(PvRunScriptLine(("release" + at(b)).c_str()));
    PvPumpMessages();
    // b in top's client coordinates is where the button-up must land.
    POINT client = b;
    ScreenToClient(top, &client);
    for (const Rec& r : log)
        if (r.h == top && r.msg == WM_LBUTTONUP) {
            EXPECT_EQ(r.lp, MAKELPARAM(client.x, client.y));
        }
}

// The desktop stacked the frame over a window it owns (a window manager stacks them apart): a
// press the server gave the frame goes to the frame, and the owned window is beneath it in our order
// too; a topmost window (a tip, a menu) and windows elsewhere keep their places.
TEST_F(WinTest, APressTheDesktopGaveAWindowGoesToItNotToAWindowWeHadOverIt)
{
    // The window beneath the press point is the one that must receive it: the frame's field, not
    // notes, which had been stacked over it.
    HWND frame = makeTop();  // 100,100 400x300
    HWND field = makeChild(frame, 1, RECT{0, 0, 380, 200});
    const auto owned = [&](int x, int y, DWORD exStyle) {
        return CreateWindowEx(exStyle, "WinTestPlain", "", WS_POPUP | WS_VISIBLE, x, y, 100, 80, frame, nullptr,
                              nullptr, nullptr);
    };
    HWND notes = owned(110, 140, 0), elsewhere = owned(450, 300, 0), tip = owned(180, 200, WS_EX_TOPMOST);
    const POINT inNotes{120, 150}, inTip{190, 210};
    // Before restacking, notes lies over the frame at this point.
    ASSERT_EQ(WindowFromPoint(inNotes), notes);
    // After the frame is stacked beneath at both points, notes goes under the frame. The topmost
    // tip and the pop-up at 450,300, which is away from both points, still answer WindowFromPoint
    // as before.
    pvwin::StackBeneathAt(frame, inNotes);
    pvwin::StackBeneathAt(frame, inTip);
    EXPECT_EQ(WindowFromPoint(inNotes), field);
    EXPECT_EQ(WindowFromPoint(inTip), tip);
    EXPECT_EQ(WindowFromPoint(POINT{460, 310}), elsewhere);
    log.clear();
    PvInputClick(inNotes.x, inNotes.y);
    PvPumpMessages();
    const auto pressedIn = [&](HWND h) {
        return std::any_of(log.begin(), log.end(), [&](const Rec& r) { return r.h == h && r.msg == WM_LBUTTONDOWN; });
    };
    EXPECT_TRUE(pressedIn(field));
    EXPECT_FALSE(pressedIn(notes));
    // The press must neither reach notes nor activate it.
    EXPECT_NE(GetActiveWindow(), notes);
}

}  // namespace

// A click on a window's close button made while the program was busy is read only once a box has
// come up over the window and disabled it: that close is not lost, the window hears it once the
// box is done (here, with no box's loop running, at once). A click made while the box is in sight
// (read after it came) is refused as ever.
TEST_F(WinTest, ACloseClickedBeforeABoxCameUpIsKept)
{
    // Until nothing is left: a click read may post what the next look finds.
    auto pump = [] {
        MSG m;
        // Stops only after two empty looks in a row. Dispatching a click can post a message that
        // the next look picks up, and a message found in between resets the count.
        for (int idle = 0; idle < 2;) {
            if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessage(&m);
                idle = 0;
            } else {
                ++idle;
            }
        }
    };
    struct Case {
        const char* name;
        int readsBetween;  // reads of the desktop between the box coming up and the click's
        bool closes;
    };
    const Case cases[] = {
        {"clicked while busy, read with the box", 0, true},
        {"read in the first read since", 1, true},
        {"clicked with the box in sight", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = makeTop();  // the close destroys it
        POINT close{-1, -1};
        RECT rc{};
        GetWindowRect(top, &rc);
        // Scans from the right edge inwards, over the top 40 rows, for the first point the window
        // reports as HTCLOSE. The click point is then taken 2 pixels left of and 2 below that
        // point.
        for (int x = rc.right - 1; x > rc.left && close.x < 0; --x)
            for (int y = rc.top; y < rc.top + 40 && close.x < 0; ++y)
                if (SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) close = POINT{x - 2, y + 2};
        ASSERT_GE(close.x, 0) << "no close button";
        pump();
        log.clear();
        // Marks the start of a new read of the desktop. readsBetween counts how many more reads
        // come after the box appears and before the click is added.
        PvInputNewRead();
        if (c.readsBetween == 0) {
            // The click is queued first and only then is the window disabled. It therefore belongs
            // to a read made before the box came up.
            PvInputClick(close.x, close.y);  // queued, unread while the program works
            EnableWindow(top, FALSE);        // then a box comes up over the window
        } else {
            EnableWindow(top, FALSE);
            for (int i = 0; i < c.readsBetween; ++i) PvInputNewRead();
            PvInputClick(close.x, close.y);
        }
        pump();
        // WM_CLOSE arrives only in the first two cases. In no case is the press itself delivered
        // as a button-down, client or non-client.
        EXPECT_EQ(saw(top, WM_CLOSE), c.closes);
        EXPECT_FALSE(saw(top, WM_LBUTTONDOWN) || saw(top, WM_NCLBUTTONDOWN));
        // The kept close has already destroyed the window, so only the refused case has a window
        // left to destroy before the next case makes its own.
        if (IsWindow(top)) DestroyWindow(top);
    }
}
