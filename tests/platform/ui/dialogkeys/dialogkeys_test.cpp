// The dialog keyboard interface with the real controls, as traces: each case names the documented
// behaviour, starts with the focus on one control, gives keys, and compares what the dialog heard
// and where the focus ended.

#include "notesdlg.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace notesdemo;

namespace {

// One input step for a case; when text is non-null the runner types it and ignores vk and the
// flags.
struct Key {
    UINT vk;
    bool shift = false;
    bool alt = false;
    const char* text = nullptr;  // typed characters instead of a key
};

// A traced case: the starting state and inputs, then the expected events in order, the control
// left with the focus (0 when none has it), the notes text and the grade selection index.
struct KeyCase {
    const char* name;
    UINT focus;       // where the focus starts
    bool wantReturn;  // the notes field has ES_WANTRETURN
    bool dropped;     // the grade list is open before the keys
    std::vector<Key> keys;
    std::vector<std::string> expected;  // what the dialog heard
    UINT focusAfter;
    const char* notesAfter;
    int gradeAfter;
};

// Each case gets a fresh headless window system with the standard controls and the notes template
// registered, and TearDown resets it so no window outlives its case.
class DialogKeys : public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override
    {
        setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
        PvRegisterStandardControls();
        PvRegisterDialog(IDD_NOTES, NotesTemplate());
    }
    void TearDown() override { PvResetWindowSystem(); }
    // At most eight passes, stopping once a pass handles nothing, so messages posted while others
    // are handled are delivered without risking an endless loop.
    static void Pump()
    {
        for (int i = 0; i < 8 && PvUiPumpMessages() > 0; ++i) {}
    }
    CWinApp app{"Dialog Keys"};
};

// The case name becomes the test name, so each must be unique in kCases and made of letters,
// digits and underscores.
std::string caseName(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

TEST_P(DialogKeys, Case)
{
    const KeyCase& c = GetParam();
    CNotesDlg dlg;
    std::vector<std::string> heard;
    ASSERT_TRUE(dlg.Create(IDD_NOTES));
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    HWND notes = ::GetDlgItem(dlg.m_hWnd, IDC_NOTES);
    HWND grade = ::GetDlgItem(dlg.m_hWnd, IDC_GRADE);
    // The style is added after creation, so only the wantReturn case treats Enter as a line break.
    if (c.wantReturn) ::SetWindowLong(notes, GWL_STYLE, ::GetWindowLong(notes, GWL_STYLE) | ES_WANTRETURN);
    ::SetWindowText(notes, "Line one");
    // The caret is then put at offset 8, the length of "Line one", so a typed character appends,
    // giving "Line oneg" in the last case.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(int(c.focus)));
    ::SendMessage(notes, EM_SETSEL, 8, 8);  // the dialog selected it all when it gave the focus
    if (c.dropped) ::SendMessage(grade, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    // The listener is attached only after the setup pump, so focus and selection changes made by
    // the setup stay out of the trace.
    dlg.m_onEvent = [&](const std::string& e) { heard.push_back(e); };
    for (const Key& k : c.keys) {
        if (k.text)
            PvInputText(k.text);
        else
            PvInputKeyStroke(k.vk, false, k.shift, k.alt);
        // Pumping after each step lets one key's effects finish before the next key arrives.
        Pump();
    }
    // Detached before checking and destroying, so teardown events are not recorded.
    dlg.m_onEvent = nullptr;
    EXPECT_EQ(heard, c.expected);
    HWND focus = ::GetFocus();
    // 0 means no control has the focus, which is what the Enter and Esc cases expect once the
    // dialog has ended.
    EXPECT_EQ(focus ? ::GetDlgCtrlID(focus) : 0, int(c.focusAfter));
    CString text;
    dlg.GetDlgItemText(IDC_NOTES, text);
    EXPECT_STREQ(text, c.notesAfter);
    // The selection starts at 1, and Down then Enter in the open list moves it to 2.
    EXPECT_EQ(int(::SendMessage(grade, CB_GETCURSEL, 0, 0)), c.gradeAfter);
    // Every case must leave the grade list closed, including those that opened it.
    EXPECT_EQ(::SendMessage(grade, CB_GETDROPPEDSTATE, 0, 0), 0);
    dlg.DestroyWindow();
}

// In the Alt cases, G moves to the grade combo that follows its label, while R clicks the remind
// check box and also gives it the focus.
const KeyCase kCases[] = {
    {"TabInAMultiLineEditMovesToTheNextControlWithoutTypingATab",
     IDC_NOTES,
     false,
     false,
     {{VK_TAB}},
     {"notes KILLFOCUS", "grade SETFOCUS"},
     IDC_GRADE,
     "Line one",
     1},
    {"ShiftTabInAMultiLineEditMovesToThePreviousControl",
     IDC_NOTES,
     false,
     false,
     {{VK_TAB, true}},
     {"notes KILLFOCUS"},
     IDCANCEL,
     "Line one",
     1},
    {"EnterInAMultiLineEditWithoutWantReturnPressesTheDefaultButton",
     IDC_NOTES,
     false,
     false,
     {{VK_RETURN}},
     {"ok", "notes KILLFOCUS"},
     0,
     "Line one",
     1},
    {"EnterInAMultiLineEditWithWantReturnBreaksTheLine",
     IDC_NOTES,
     true,
     false,
     {{VK_RETURN}},
     {},
     IDC_NOTES,
     "Line one\r\n",
     1},
    {"EscInAMultiLineEditCancelsTheDialog",
     IDC_NOTES,
     false,
     false,
     {{VK_ESCAPE}},
     {"cancel", "notes KILLFOCUS"},
     0,
     "Line one",
     1},
    {"EnterInADroppedComboSelectsTheItemClosesTheListAndKeepsTheDialog",
     IDC_GRADE,
     false,
     true,
     {{VK_DOWN}, {VK_RETURN}},
     {"grade SELENDOK", "grade CLOSEUP"},
     IDC_GRADE,
     "Line one",
     2},
    {"EscInADroppedComboClosesTheListAndKeepsTheDialog",
     IDC_GRADE,
     false,
     true,
     {{VK_ESCAPE}},
     {"grade SELENDCANCEL", "grade CLOSEUP"},
     IDC_GRADE,
     "Line one",
     1},
    {"EnterInAClosedComboPressesTheDefaultButton",
     IDC_GRADE,
     false,
     false,
     {{VK_RETURN}},
     {"ok", "grade KILLFOCUS"},
     0,
     "Line one",
     1},
    {"AltLetterMovesToTheControlAfterItsLabel",
     IDC_NOTES,
     false,
     false,
     {{'G', false, true}},
     {"notes KILLFOCUS", "grade SETFOCUS"},
     IDC_GRADE,
     "Line one",
     1},
    {"AltLetterClicksTheCheckBoxItNames",
     IDC_NOTES,
     false,
     false,
     {{'R', false, true}},
     {"notes KILLFOCUS", "remind CLICKED"},
     IDC_REMIND,
     "Line one",
     1},
    {"PlainLetterIsAMnemonicWhereTheFocusTakesNoCharacters",
     IDC_REMIND,
     false,
     false,
     {{0, false, false, "n"}},
     {"notes SETFOCUS"},
     IDC_NOTES,
     "Line one",
     1},
    {"PlainLetterInAnEditIsTyped", IDC_NOTES, false, false, {{0, false, false, "g"}}, {}, IDC_NOTES, "Line oneg", 1},
};
// Each KeyCase runs as Documented/DialogKeys.Case/ followed by its name.
INSTANTIATE_TEST_SUITE_P(Documented, DialogKeys, ::testing::ValuesIn(kCases), caseName);

// The control hears which key, and the message itself, each time a key is asked about.
TEST_F(DialogKeys, GetDlgCodeCarriesTheKeyAndTheMessageOnEveryKey)
{
    CNotesDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_NOTES));
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    HWND notes = ::GetDlgItem(dlg.m_hWnd, IDC_NOTES);
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_NOTES));
    // Static because the replacement procedure is a captureless lambda turned into a function
    // pointer, which can reach only static or global state.
    static std::vector<std::string> asked;
    static WNDPROC orig;
    asked.clear();
    // Subclasses the notes edit; SetWindowLong returns the previous procedure, and the hook
    // forwards every message to it.
    orig = reinterpret_cast<WNDPROC>(::SetWindowLong(
        notes, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_GETDLGCODE) {
                // For WM_GETDLGCODE the lParam is the MSG being asked about, or null, and wParam
                // is its key code.
                const MSG* msg = reinterpret_cast<const MSG*>(lp);
                asked.push_back(std::to_string(wp) + (msg ? (msg->message == WM_KEYDOWN ? " keydown"
                                                             : msg->message == WM_CHAR  ? " char"
                                                                                        : " other")
                                                          : " none"));
            }
            return ::CallWindowProc(orig, h, m, wp, lp);
        })));
    PvInputKeyStroke(VK_HOME);
    PvInputText("x");
    Pump();
    // VK_HOME is 36 and the typed x arrives as character 120, so the edit is asked once with the
    // key-down and once with the character.
    EXPECT_EQ(asked, (std::vector<std::string>{"36 keydown", "120 char"}));
    ::SetWindowLong(notes, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(orig));
    dlg.DestroyWindow();
}

}  // namespace
