// The desktop's keyboard focus among our windows, replayed from orders of desktop events seen
// under X11 window managers: each step's requests to the desktop and the active window after it.
//
//   F (frame) ─ P (pop-up owned by F), D (modal dialog owned by F), M (a menu: never focused)

#include "wintest.h"

#include "platform/win/deskfocus.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pvwin::DesktopFocus;

class FakeDesktop : public DesktopFocus::Host {
public:
    bool wm = true;
    HWND focused = nullptr;  // who holds the keyboard; nullptr: nobody
    std::vector<std::string> requests;
    std::map<HWND, std::string> names;

    bool windowManager() override { return wm; }
    bool native(HWND h) override { return names.count(h) != 0; }
    bool focusNobody() override { return focused == nullptr; }
    void activate(HWND h) override
    {
        requests.push_back("activate " + names[h]);
        focused = h;
    }
    void focus(HWND h, unsigned long time) override
    {
        requests.push_back("focus " + names[h] + (time ? "@" + std::to_string(time) : ""));
        focused = h;
    }
};

struct Step {
    std::string event;    // what happens, in the notation below
    std::string outcome;  // requests made, then the active window: "activate F; focus F@5 | F"
};

struct FocusCase {
    const char* name;
    bool windowManager;
    std::string arrange;  // "P" or "D": the window active when the events begin
    std::vector<Step> steps;
};

void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

class DesktopFocusTest : public WinTest, public ::testing::WithParamInterface<FocusCase> {
protected:
    FakeDesktop desktop;
    DesktopFocus focus{desktop};
    std::map<std::string, HWND> byName;
    bool minimiseOnFrameActivation = true;

    void SetUp() override
    {
        WinTest::SetUp();
        PvSetTestClock(100000);
        HWND f = makeTop();
        auto owned = [&](DWORD exStyle, DWORD style) {
            return CreateWindowEx(exStyle, "WinTestPlain", "", style, 150, 150, 200, 150, f, nullptr, nullptr, nullptr);
        };
        byName = {{"F", f},
                  {"P", owned(0, WS_OVERLAPPEDWINDOW)},
                  {"D", owned(0, WS_POPUP | WS_CAPTION)},
                  {"M", owned(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP)}};
        for (const auto& [n, h] : byName) desktop.names[h] = n;
        // The frame taking the keyboard back minimises the record's pop-up, as the viewer's does.
        onMessage = [this](HWND h, UINT m, WPARAM wp, LPARAM) {
            HWND p = byName["P"];
            if (m == WM_ACTIVATE && LOWORD(wp) == WA_ACTIVE && h == byName["F"] && IsWindowVisible(p) && !IsIconic(p)) {
                ShowWindow(p, SW_MINIMIZE);
                focus.minimizing();
            }
        };
    }

    HWND named(const std::string& n)
    {
        EXPECT_TRUE(byName.count(n)) << n;
        return byName[n];
    }

    // One event: "press X" (a button goes down on X), "activate X" (the program makes X active,
    // as reading a click does), "sync" (the loop shows what changed), "in X" (the desktop gives X
    // the keyboard), "out X" (X loses it, to nobody if X held it), "offer X T" (a take-focus offer
    // at server time T), "shown X" (X's native window is mapped), "wait MS".
    void play(const std::string& event)
    {
        std::istringstream in(event);
        std::string verb, who;
        in >> verb >> who;
        if (verb == "press") {
            focus.clicked(named(who));
        } else if (verb == "sync") {
            focus.sync();
        } else if (verb == "in") {
            desktop.focused = named(who);
            focus.focusIn(named(who));
        } else if (verb == "out") {
            if (desktop.focused == named(who)) desktop.focused = nullptr;
            focus.focusOut(named(who));
        } else if (verb == "offer") {
            unsigned long time = 0;
            in >> time;
            focus.offered(named(who), time);
        } else if (verb == "shown") {
            focus.shown(named(who));
        } else if (verb == "activate") {
            SetActiveWindow(named(who));
        } else if (verb == "wait") {
            PvAdvanceTime(DWORD(std::stoul(who)));
        } else {
            ADD_FAILURE() << "unknown event " << event;
        }
    }

    std::string outcome()
    {
        std::string s;
        for (const std::string& r : desktop.requests) s += (s.empty() ? "" : "; ") + r;
        desktop.requests.clear();
        HWND a = GetActiveWindow();
        return s + " | " + (a ? desktop.names[a] : std::string("none"));
    }
};

TEST_P(DesktopFocusTest, RequestsAndActiveWindowAfterEachEvent)
{
    const FocusCase& c = GetParam();
    desktop.wm = c.windowManager;
    HWND first = named(c.arrange);
    ShowWindow(first, SW_SHOW);
    if (c.arrange == "D") EnableWindow(named("F"), FALSE);
    SetActiveWindow(first);
    focus.give(first);
    PvPumpMessages();
    outcome();
    for (const Step& s : c.steps) {
        play(s.event);
        EXPECT_EQ(outcome(), s.outcome) << "after \"" << s.event << "\"";
    }
}

const FocusCase kCases[] = {
    // fluxbox: a click on the frame while the pop-up is active. The pop-up is minimised as the
    // frame becomes active, but fluxbox first hands it the focus once more, then leaves the focus
    // to nobody; the frame ends with the keyboard and nobody hands it back and forth.
    {"FluxboxClickOnTheFrameOverThePopup",
     true,
     "P",
     {
         {"press F", "activate F | P"},
         // The click's activation is still unread: the pop-up does not get the keyboard back.
         {"sync", " | P"},
         {"out P", " | P"},
         {"in F", " | F"},
         {"in P", "activate F | F"},
         {"out F", " | F"},
         {"sync", "activate F | F"},
         {"sync", " | F"},
         // Long after the minimise, a focus left to nobody is the user's doing.
         {"wait 3000", " | F"},
         {"out F", " | F"},
         {"sync", " | F"},
     }},
    // A click whose activation never comes (the window declined it): after a while the active
    // window takes the keyboard back.
    {"ClickNotFollowedByActivation",
     false,
     "P",
     {
         {"press F", "activate F | P"},
         {"sync", " | P"},
         {"wait 300", " | P"},
         {"sync", "activate P | P"},
     }},
    // Without a window manager a click on the window already given the keyboard still gives it
    // (nobody else does); with one it is left to the window manager.
    {"ClickOnTheFocusedWindowWithoutAWindowManager", false, "P", {{"press P", "activate P | P"}}},
    {"ClickOnTheFocusedWindowUnderAWindowManager", true, "P", {{"press P", " | P"}}},
    // Take-focus offers: answered with the focus alone at the offer's time; a disabled owner hands
    // it to its modal dialog; a menu never takes it.
    {"OffersAnsweredWithTheFocusAlone",
     true,
     "D",
     {
         {"offer D 5", "focus D@5 | D"},
         {"offer F 7", "activate D; focus D@7 | D"},
         {"offer M 9", " | D"},
         {"in M", " | D"},
     }},
    // The program makes another window active: it takes the keyboard at the next sync, once; a
    // native window mapped late takes it if its window is active and not minimised.
    {"ActivationByTheProgram",
     true,
     "P",
     {
         {"activate F", " | F"},
         {"sync", "activate F | F"},
         {"sync", " | F"},
         {"shown F", "focus F | F"},
         {"shown P", " | F"},
     }},
};

INSTANTIATE_TEST_SUITE_P(Orders, DesktopFocusTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FocusCase>& p) { return std::string(p.param.name); });

}  // namespace
