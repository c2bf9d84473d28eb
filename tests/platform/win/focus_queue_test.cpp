// Focus, activation and the message queue as message traces: each case names the behaviour the
// desktop documents, does one thing to a small tree of windows, and compares what the windows heard.
//
//   A (top-level) ─ V (child) ─ E (child of V: an in-place editor)
//                 └ D (child)
//   P (pop-up owned by A) ─ PE (child)

#include "wintest.h"

#include "platform/sys/system.h"

#include <map>
#include <string>

namespace {

// The six handles of the fixture's window tree, filled once by TraceTest::SetUp and handed to
// every case's arrange and act steps.
struct Windows {
    HWND A, V, E, D, P, PE;
};

class TraceTest;
using Step = std::function<void(TraceTest&, const Windows&)>;
using Hook = std::function<void(HWND, UINT, WPARAM, LPARAM)>;

// A case's name also names the generated test, so it must be unique and may hold only letters,
// digits and underscores. `expected` is the exact trace that the act step must produce. An empty
// list asserts that no traced message was heard at all.
struct TraceCase {
    const char* name;
    Step arrange;  // before the trace starts
    Step act;
    std::vector<std::string> expected;
};

class TraceTest : public WinTest, public ::testing::WithParamInterface<TraceCase> {
public:
    // onMessage runs this after note(), so the traced line always comes before anything the
    // reaction causes. For example, "E KILLFOCUS D" is recorded before the DESTROY that the
    // handler triggers.
    Hook extra;  // a case's own reaction to a message, after it is traced
    std::vector<std::string> trace;

protected:
    Windows w{};
    // Maps each handle to its letter, with nullptr shown as "0". The "0" entries in expected
    // traces are messages whose other-window argument is null, such as "D SETFOCUS 0".
    std::map<HWND, std::string> names;
    // Only messages heard while this is true reach the trace, so the creation traffic and each
    // case's arrange step stay out of it.
    bool recording = false;

    void SetUp() override
    {
        WinTest::SetUp();
        w.A = makeTop();
        w.V = makeChild(w.A, 1, RECT{10, 10, 310, 210});
        w.E = makeChild(w.V, 2, RECT{20, 20, 120, 40});
        w.D = makeChild(w.A, 3, RECT{10, 220, 110, 250});
        // P is a top-level pop-up owned by A, not a child. It starts hidden, since WS_VISIBLE is
        // absent, until a case shows it with SW_SHOWNA.
        w.P = CreateWindowEx(WS_EX_TOOLWINDOW, "WinTestPlain", "", WS_POPUP | WS_BORDER, 600, 100, 200, 200, w.A,
                             nullptr, nullptr, nullptr);
        w.PE = makeChild(w.P, 4, RECT{10, 10, 100, 30});
        names = {{w.A, "A"}, {w.V, "V"}, {w.E, "E"}, {w.D, "D"}, {w.P, "P"}, {w.PE, "PE"}, {nullptr, "0"}};
        // Every message any window hears passes through here. Tracing depends on `recording`,
        // while a case's reaction runs whether or not recording is on.
        onMessage = [this](HWND h, UINT m, WPARAM wp, LPARAM lp) {
            if (recording) note(h, m, wp, lp);
            if (extra) extra(h, m, wp, lp);
        };
        // Drains the messages that creation queued, so the first case starts from an empty queue.
        PvPumpMessages();
    }

    std::string name(HWND h) const
    {
        auto it = names.find(h);
        // Handles outside the tree, such as a message box, print as "?" rather than being dropped.
        return it == names.end() ? "?" : it->second;
    }

    // Turns one message into a trace line of the form "<window> <event> <detail>". Other windows
    // in the detail are named through name(). Messages not listed here return early and leave no
    // line.
    void note(HWND h, UINT m, WPARAM wp, LPARAM lp)
    {
        std::string s = name(h) + " ";
        switch (m) {
        // For WM_SETFOCUS, wParam holds the window that lost the focus; for WM_KILLFOCUS, it holds
        // the window that gains it.
        case WM_SETFOCUS: s += "SETFOCUS " + name(reinterpret_cast<HWND>(wp)); break;
        case WM_KILLFOCUS: s += "KILLFOCUS " + name(reinterpret_cast<HWND>(wp)); break;
        case WM_ACTIVATE:
            s += LOWORD(wp) == WA_INACTIVE ? "ACTIVATE off " : "ACTIVATE on ";
            s += name(reinterpret_cast<HWND>(lp));
            break;
        case WM_CANCELMODE: s += "CANCELMODE"; break;
        case WM_ENABLE: s += wp ? "ENABLE 1" : "ENABLE 0"; break;
        case WM_PARENTNOTIFY:
            s += "PARENTNOTIFY ";
            // For a button press, WM_PARENTNOTIFY carries the point in the parent's own client
            // coordinates in lParam instead of a child handle.
            if (LOWORD(wp) == WM_CREATE || LOWORD(wp) == WM_DESTROY) {
                s += LOWORD(wp) == WM_CREATE ? "create " : "destroy ";
                s += name(reinterpret_cast<HWND>(lp));
            } else {
                s += "lbutton " + std::to_string(GET_X_LPARAM(lp)) + "," + std::to_string(GET_Y_LPARAM(lp));
            }
            break;
        case WM_DESTROY: s += "DESTROY"; break;
        case WM_LBUTTONDOWN: s += "LBUTTONDOWN"; break;
        case WM_MOUSEMOVE:
            s += "MOUSEMOVE " + std::to_string(GET_X_LPARAM(lp)) + "," + std::to_string(GET_Y_LPARAM(lp));
            break;
        case WM_KEYDOWN: s += "KEYDOWN " + std::to_string(wp); break;
        case WM_KEYUP: s += "KEYUP " + std::to_string(wp); break;
        // The character is cast to a single char, so only codes below 256 print faithfully here.
        case WM_CHAR: s += "CHAR " + std::string(1, char(wp)); break;
        default:
            // Private messages print as offsets, so WM_USER + 1 appears as "USER+1".
            if (m >= WM_USER && m < WM_APP) {
                s += "USER+" + std::to_string(m - WM_USER);
                break;
            }
            return;
        }
        trace.push_back(s);
    }

    // Runs the arrange step, pumps it to completion, then records only the act step. The trace
    // comparison happens after recording stops, so that any messages the assertion machinery
    // causes are not included.
    void run(const TraceCase& c)
    {
        if (c.arrange) c.arrange(*this, w);
        PvPumpMessages();
        recording = true;
        c.act(*this, w);
        recording = false;
        // Cleared so that messages after the act, such as those during teardown, no longer run the
        // case's reaction.
        extra = nullptr;
        EXPECT_EQ(trace, c.expected);
    }
};

// Supplies the per-case suffix for the test names generated by INSTANTIATE_TEST_SUITE_P.
std::string caseName(const ::testing::TestParamInfo<TraceCase>& info) { return info.param.name; }

// A point inside a window, in screen coordinates.
POINT at(HWND h, int x, int y)
{
    // x and y are in h's client coordinates. ClientToScreen shifts them by h's client origin on
    // the screen.
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
}

void click(HWND h, int x, int y)
{
    POINT p = at(h, x, y);
    // The pump keeps the click's messages inside the act step while recording is on.
    PvInputClick(p.x, p.y);
    PvPumpMessages();
}

// ---- Focus and activation ----
class FocusTrace : public TraceTest {};

TEST_P(FocusTrace, Case) { run(GetParam()); }

// Each entry is one documented rule. Expected traces list messages in the order they were heard
// across all six windows.
const TraceCase kFocusCases[] = {
    {"SetFocusOnADisabledWindowFailsAndLeavesTheFocus",
     [](TraceTest&, const Windows& w) {
         SetFocus(w.V);
         EnableWindow(w.D, FALSE);
     },
     [](TraceTest&, const Windows& w) {
         // A refused SetFocus returns null and sends nothing, which is why the expected trace is
         // empty.
         EXPECT_EQ(SetFocus(w.D), nullptr);
         EXPECT_EQ(GetFocus(), w.V);
     },
     {}},
    {"SetFocusInsideADisabledParentFails",
     [](TraceTest&, const Windows& w) {
         SetFocus(w.A);
         EnableWindow(w.V, FALSE);
     },
     [](TraceTest&, const Windows& w) {
         // The disabled ancestor V refuses the focus for its enabled child E as well.
         EXPECT_EQ(SetFocus(w.E), nullptr);
         EXPECT_EQ(GetFocus(), w.A);
     },
     {}},
    {"DisablingSendsCancelModeBeforeEnable",
     [](TraceTest&, const Windows& w) { SetFocus(w.A); },
     [](TraceTest&, const Windows& w) { EnableWindow(w.D, FALSE); },
     {"D CANCELMODE", "D ENABLE 0"}},
    {"DisablingTheCaptureHolderReleasesItThroughCancelMode",
     [](TraceTest&, const Windows& w) { SetCapture(w.D); },
     [](TraceTest&, const Windows& w) {
         // The capture holder hears WM_CANCELMODE, and capture is already gone when EnableWindow
         // returns.
         EnableWindow(w.D, FALSE);
         EXPECT_EQ(GetCapture(), nullptr);
     },
     {"D CANCELMODE", "D ENABLE 0"}},
    {"ClickOnADisabledChildGoesToItsParent",
     [](TraceTest&, const Windows& w) {
         SetFocus(w.A);
         EnableWindow(w.D, FALSE);
     },
     [](TraceTest&, const Windows& w) { click(w.D, 5, 5); },
     {"A MOUSEMOVE 15,225", "A LBUTTONDOWN"}},
    {"ButtonPressOverAChildNotifiesEveryAncestorInItsOwnCoordinates",
     [](TraceTest&, const Windows& w) { SetFocus(w.A); },
     [](TraceTest&, const Windows& w) { click(w.E, 5, 6); },
     {"E MOUSEMOVE 5,6", "V PARENTNOTIFY lbutton 25,26", "A PARENTNOTIFY lbutton 35,36", "E LBUTTONDOWN"}},
    {"DestroyingTheFocusWindowNotifiesAncestorsAndMovesFocusToItsParent",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest&, const Windows& w) {
         // The parent notifications come first, then the focus moves to V, and only then does E
         // hear WM_DESTROY.
         DestroyWindow(w.E);
         EXPECT_EQ(GetFocus(), w.V);
     },
     {"V PARENTNOTIFY destroy E", "A PARENTNOTIFY destroy E", "E KILLFOCUS V", "V SETFOCUS E", "E DESTROY"}},
    {"DestroyingAHiddenFocusWindowStillMovesFocusToItsParent",
     [](TraceTest&, const Windows& w) {
         ShowWindow(w.E, SW_HIDE);
         SetFocus(w.E);  // a hidden window may hold the focus
         // Turning off parent notification here removes the PARENTNOTIFY lines, leaving only the
         // focus hand-over and the destroy.
         SetWindowLong(w.E, GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY);
     },
     [](TraceTest&, const Windows& w) { DestroyWindow(w.E); },
     {"E KILLFOCUS V", "V SETFOCUS E", "E DESTROY"}},
    {"HidingTheFocusWindowMovesFocusToItsParent",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest&, const Windows& w) {
         ShowWindow(w.E, SW_HIDE);
         EXPECT_EQ(GetFocus(), w.V);
     },
     {"E KILLFOCUS V", "V SETFOCUS E"}},
    {"HidingAnAncestorOfTheFocusMovesFocusToThatAncestorsParent",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest&, const Windows& w) {
         ShowWindow(w.V, SW_HIDE);
         EXPECT_EQ(GetFocus(), w.A);
     },
     {"E KILLFOCUS A", "A SETFOCUS E"}},
    {"FocusIntoAnotherTopLevelWindowActivatesItAndGoesStraightToTheChild",
     [](TraceTest&, const Windows& w) {
         // SW_SHOWNA shows P without activating it, so A stays active until the act step.
         ShowWindow(w.P, SW_SHOWNA);
         SetFocus(w.E);
     },
     [](TraceTest&, const Windows& w) {
         // Focusing a child of an inactive top-level window first deactivates A and activates P.
         // Then the focus moves directly from E to PE, without passing through P.
         SetFocus(w.PE);
         EXPECT_EQ(GetActiveWindow(), w.P);
     },
     {"A ACTIVATE off P", "P ACTIVATE on A", "E KILLFOCUS PE", "PE SETFOCUS E"}},
    // A handler of WM_KILLFOCUS runs after the focus has moved: what it does to the focus wins.
    {"KillFocusHandlerThatDestroysItsWindowEndsWithoutRecursion",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest& t, const Windows& w) {
         // Destroying E inside its own WM_KILLFOCUS leaves D with the focus. D's SETFOCUS names no
         // previous window, shown as 0, because E is already gone.
         t.extra = [&w](HWND h, UINT m, WPARAM, LPARAM) {
             if (h == w.E && m == WM_KILLFOCUS) DestroyWindow(w.E);
         };
         SetFocus(w.D);
         EXPECT_FALSE(IsWindow(w.E));
         EXPECT_EQ(GetFocus(), w.D);
     },
     {"E KILLFOCUS D", "V PARENTNOTIFY destroy E", "A PARENTNOTIFY destroy E", "E DESTROY", "D SETFOCUS 0"}},
    {"KillFocusHandlerThatTakesTheFocusBackKeepsIt",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest& t, const Windows& w) {
         // `once` limits the reaction to the first WM_KILLFOCUS that E hears, so a later loss of
         // focus is not fought a second time.
         t.extra = [&w, once = false](HWND h, UINT m, WPARAM, LPARAM) mutable {
             if (h == w.E && m == WM_KILLFOCUS && !once) {
                 once = true;
                 SetFocus(w.E);
             }
         };
         SetFocus(w.D);
         EXPECT_EQ(GetFocus(), w.E);
     },
     {"E KILLFOCUS D", "D KILLFOCUS E", "E SETFOCUS D"}},
    {"KillFocusHandlerThatShowsAMessageBoxShowsItOnce",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest& t, const Windows& w) {
         t.extra = [&w](HWND h, UINT m, WPARAM, LPARAM) {
             // The box runs its own activation cycle inside E's handler. The original SetFocus(D)
             // still completes afterwards, so D ends with the focus and hears SETFOCUS twice.
             if (h == w.E && m == WM_KILLFOCUS) MessageBox(w.A, "Text", "Caption", MB_OK);
         };
         SetFocus(w.D);
         EXPECT_EQ(GetFocus(), w.D);
     },
     {"E KILLFOCUS D", "A CANCELMODE", "A CANCELMODE", "D KILLFOCUS 0", "A ENABLE 0", "A ACTIVATE off 0", "A ENABLE 1",
      "A ACTIVATE on 0", "A SETFOCUS 0", "A KILLFOCUS D", "D SETFOCUS A", "D SETFOCUS E"}},
    {"KillFocusHandlerThatSendsTheFocusToAThirdWindowWins",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest& t, const Windows& w) {
         t.extra = [&w](HWND h, UINT m, WPARAM, LPARAM) {
             // The handler's SetFocus(D) takes the focus from V before V's own SETFOCUS is
             // delivered, so V hears only the kill.
             if (h == w.E && m == WM_KILLFOCUS) SetFocus(w.D);
         };
         SetFocus(w.V);
         EXPECT_EQ(GetFocus(), w.D);
     },
     {"E KILLFOCUS V", "V KILLFOCUS D", "D SETFOCUS V"}},
    {"ActivatingBackMovesTheFocusFromThePopupWithItsHandle",
     [](TraceTest&, const Windows& w) {
         ShowWindow(w.P, SW_SHOWNA);
         SetFocus(w.PE);
     },
     [](TraceTest&, const Windows& w) { SetActiveWindow(w.A); },
     {"P ACTIVATE off A", "A ACTIVATE on P", "PE KILLFOCUS A", "A SETFOCUS PE"}},
    {"AModalBoxSendsCancelModeToTheActiveWindowBeforeDisablingItsOwner",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest&, const Windows& w) { MessageBox(w.A, "Text", "Caption", MB_OK); },
     {"A CANCELMODE", "A CANCELMODE", "E KILLFOCUS 0", "A ENABLE 0", "A ACTIVATE off 0", "A ENABLE 1",
      "A ACTIVATE on 0", "A SETFOCUS 0", "A KILLFOCUS E", "E SETFOCUS A"}},
};
// Every case in kFocusCases becomes its own test, named Documented/FocusTrace.Case/<name>.
INSTANTIATE_TEST_SUITE_P(Documented, FocusTrace, ::testing::ValuesIn(kFocusCases), caseName);

// ---- Message queue and keyboard state ----
class QueueTrace : public TraceTest {};

TEST_P(QueueTrace, Case) { run(GetParam()); }

// These cases cover queue ordering, key-state bookkeeping, nested modal loops and message
// coalescing.
const TraceCase kQueueCases[] = {
    {"TranslatedCharacterIsPostedAfterWhatKeyTranslationPosted",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest&, const Windows&) {
         // The framework's key handling runs before TranslateMessage; what it posts comes first.
         PvSetPreTranslateHook([](MSG* m) -> BOOL {
             // This hook runs before TranslateMessage, so its post enters the queue ahead of the
             // WM_CHAR that translation posts. Returning FALSE lets the key-down continue to
             // translation and dispatch.
             if (m->message == WM_KEYDOWN) PostMessage(m->hwnd, WM_USER + 1, 0, 0);
             return FALSE;
         });
         // 'A' is virtual key 65. With no Shift held, it translates to the character 'a'.
         PvInputKeyStroke('A');
         MSG m;
         while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT) AfxPumpMessage();
         PvSetPreTranslateHook(nullptr);
     },
     {"E KEYDOWN 65", "E USER+1", "E CHAR a", "E KEYUP 65"}},
    {"TranslatedCharacterIsPostedBeforeTheKeysWindowProcedureRuns",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest& t, const Windows& w) {
         t.extra = [&](HWND h, UINT m, WPARAM, LPARAM) {
             // This post happens inside the window procedure. TranslateMessage has already posted
             // WM_CHAR by then, so CHAR comes before USER+1.
             if (h == w.E && m == WM_KEYDOWN) PostMessage(w.E, WM_USER + 1, 0, 0);
         };
         PvInputKeyStroke('A');
         PvPumpMessages();
     },
     {"E KEYDOWN 65", "E CHAR a", "E USER+1", "E KEYUP 65"}},
    {"PostedKeysAndClicksLeaveTheKeyStateAlone",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest&, const Windows& w) {
         // Posted input is delivered but leaves GetKeyState untouched, because a set high bit,
         // which makes the short negative, marks a key that is down.
         PostMessage(w.E, WM_KEYDOWN, VK_SHIFT, 0);
         PostMessage(w.E, WM_LBUTTONDOWN, MK_LBUTTON, 0);
         PvPumpMessages();
         EXPECT_GE(GetKeyState(VK_SHIFT), 0);
         EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
         // Real input does move it.
         PvInputKey(VK_SHIFT, true);
         PvPumpMessages();
         EXPECT_LT(GetKeyState(VK_SHIFT), 0);
         PvInputKey(VK_SHIFT, false);
         PvPumpMessages();
     },
     {"E KEYDOWN 16", "E LBUTTONDOWN", "E KEYDOWN 16", "E KEYUP 16"}},
    {"HeadlessMessageBoxRunsItsModalLoopBeforeItAnswers",
     [](TraceTest&, const Windows& w) {
         SetFocus(w.A);
         // Timer 9 on D is due after 50 ms of test-clock time.
         SetTimer(w.D, 9, 50, nullptr);
     },
     [](TraceTest& t, const Windows& w) {
         // The observer lambda has no captures, so it reaches the fixture through this static
         // pointer, which is set just before the lambda is registered.
         static TraceTest* s_t;
         s_t = &t;
         PvSetMessageBoxObserver([](LPCTSTR, UINT) { s_t->trace.push_back("box answered"); });
         PostMessage(w.V, WM_USER + 2, 0, 0);
         // At 60 ms the timer is already overdue when the box comes up. Both V's posted message
         // and D's timer are therefore delivered inside the box's modal loop, while A is still
         // disabled.
         PvAdvanceTestClock(60);  // the timer is due; nobody has read the queue yet
         t.extra = [&](HWND h, UINT m, WPARAM, LPARAM) {
             if (m == WM_TIMER && h == w.D) {
                 t.trace.push_back("D TIMER while " + std::string(IsWindowEnabled(w.A) ? "enabled" : "disabled"));
                 // Killing the timer here keeps it to exactly one TIMER line.
                 KillTimer(w.D, 9);
             }
         };
         // The expected trace shows the box answering after its loop has handled the queue but
         // before A is enabled again.
         MessageBox(w.A, "Text", "Caption", MB_OK);
         PvSetMessageBoxObserver(nullptr);
     },
     {"A CANCELMODE", "A CANCELMODE", "A KILLFOCUS 0", "A ENABLE 0", "A ACTIVATE off 0", "V USER+2",
      "D TIMER while disabled", "box answered", "A ENABLE 1", "A ACTIVATE on 0", "A SETFOCUS 0"}},
    {"WmQuitIsRetrievedWhateverTheFilter",
     nullptr,
     [](TraceTest&, const Windows& w) {
         // Since arrange is null, run() skips it. The window and range filters passed to
         // PeekMessage below exclude WM_QUIT, yet WM_QUIT is still returned with exit code 3.
         PostQuitMessage(3);
         MSG m{};
         ASSERT_TRUE(PeekMessage(&m, w.E, WM_USER, WM_USER, PM_REMOVE));
         EXPECT_EQ(m.message, UINT(WM_QUIT));
         EXPECT_EQ(m.wParam, WPARAM(3));
     },
     {}},
    {"QueuedMouseMovesCoalesceIntoOne",
     [](TraceTest&, const Windows& w) { SetFocus(w.E); },
     [](TraceTest&, const Windows& w) {
         // Five moves along y = 3, at x = 1 through 5, are all queued before any of them is read.
         // The expected trace keeps only the last one, 5,3.
         for (int x = 1; x <= 5; ++x) {
             POINT p = at(w.E, x, 3);
             PvInputMouseMove(p.x, p.y);
         }
         PvPumpMessages();
     },
     {"E MOUSEMOVE 5,3"}},
};
INSTANTIATE_TEST_SUITE_P(Documented, QueueTrace, ::testing::ValuesIn(kQueueCases), caseName);

}  // namespace
