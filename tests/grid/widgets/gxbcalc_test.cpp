// The calculator: its operations, limits and error state (beeps counted), its keys, and the
// pop-up's placement, result and closing.

#include "grid/widgets/gxbcalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "grid/core/gxstate.h"
#include "platform/sys/locale.h"
#include "platform/sys/system.h"
#include "platform/win/pvwin.h"

namespace {

// Records the text of every GXB_WM_CALCRESULT it receives, in order, so each case can compare
// exactly what reached the owner. When closeOnResult is set, it can also destroy a pop-up from
// inside that notification.
class Owner : public CWnd {
public:
    // One entry per result message. Cases clear it before they start, because a single Owner lives
    // for the whole fixture.
    std::vector<std::string> results;
    HWND closeOnResult = nullptr;  // a pop-up this owner closes as soon as it has the result

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The text is copied into a std::string while the message is being handled, so the record
        // never depends on the pointer after the handler returns.
        if (message == GXB_WM_CALCRESULT) {
            results.emplace_back(reinterpret_cast<LPCTSTR>(lParam));
            // The pop-up is destroyed while it is still sending its result. The last pop-up case
            // uses this to check that the calculator still delivers exactly one result and one
            // close.
            if (closeOnResult) ::DestroyWindow(closeOnResult);
            // Returning here keeps the result message away from CWnd's default handling.
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from a reset headless window system and the US English locale. The
        // expected display texts (with '.' as separator) and beep counts then do not depend on
        // earlier tests.
        setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
        PvSetTestLocale(PvLocalePreset::EnglishUS);
        // The owner is the parent of every child calculator and the owner of every pop-up, and
        // receives their results. An ASSERT in SetUp stops the test if the window cannot be made.
        ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                     nullptr));
    }
    void TearDown() override
    {
        m_owner.DestroyWindow();
        // Resetting the locale undoes tests that switch to German, such as the separator test.
        PvResetLocale();
    }

    // Buttons by their faces: digits, '.', + - * / % =, C, E (CE), < (back).
    static int idOf(char c)
    {
        // Digits map by offset, so '7' gives IdDigit0 + 7; this relies on the ten digit IDs being
        // consecutive. Any other character not listed yields 0, which is passed on to HandleButton
        // unchanged.
        if (c >= '0' && c <= '9') return CGXBCalculator::IdDigit0 + (c - '0');
        switch (c) {
        case '.': return CGXBCalculator::IdDecimal;
        case '+': return CGXBCalculator::IdAdd;
        case '-': return CGXBCalculator::IdSubtract;
        case '*': return CGXBCalculator::IdMultiply;
        case '/': return CGXBCalculator::IdDivide;
        case '%': return CGXBCalculator::IdPercent;
        case '=': return CGXBCalculator::IdEquals;
        case 'C': return CGXBCalculator::IdClear;
        case 'E': return CGXBCalculator::IdClearEntry;
        case '<': return CGXBCalculator::IdBackspace;
        default: return 0;
        }
    }
    static void press(CGXBCalculator& calc, const std::string& keys)
    {
        // Buttons are driven through HandleButton directly rather than through window input, so no
        // message pumping is needed.
        for (char c : keys) calc.HandleButton(idOf(c));
    }

    Owner m_owner;
};

TEST_F(CalculatorTest, OperationsLimitsAndErrors)
{
    struct Case {
        const char* keys;
        const char* display;
        int beeps;
    };
    // Every row starts from a fresh calculator. Integers show with a trailing separator ("12."),
    // and the error text ends in a space. The percent rows show the pending operator matters:
    // after '*' the result is 200 * 10 / 100 = 20, after '+' the row expects 0. In the error
    // state, '5', '+' and '.' each beep, which accounts for three beeps.
    const Case cases[] = {
        {"7+5=", "12.", 0},
        {"7+5=3", "3.", 0},  // the next digit starts afresh
        {"200*10%", "20.", 0},
        {"200+10%", "0.", 0},
        {"1/0=", "Error ", 0},
        {"1/0=5+.", "Error ", 3},  // every key but C and CE beeps
        {"1/0=5C", "0.", 1},
        {"1/0=E", "0.", 0},  // CE acts as C in the error state
        {"0", "0.", 0},
        {".", "0.", 0},
        {"..5", "0.5", 0},
        {"12<", "1.", 0},
        {"7+<", "7.", 0},  // nothing to take back from a result
        {"12E", "0.", 0},
        {"1.5*4=", "6.", 0},
        {"5-8=", "-3.", 0},
        // Fifteen characters of digits at most: fewer decimals, rounded.
        {"1/3=", "0.33333333333333", 0},
        {"2/3=", "0.66666666666667", 0},
        {"0.12345678901234", "0.12345678901234", 0},
        {"0.123456789012345", "0.12345678901234", 1},
        // Thirteen integer digits are taken, the fourteenth beeps.
        {"12345678901234", "1234567890123.", 1},
        // The minus sign does not count towards the limit.
        {"0-1234567890123=", "-1234567890123.", 0},
        // Fourteen integer digits do not fit the display.
        {"9999999999999*10=", "Error ", 0},
        {"C", "0.", 0},
    };
    for (const Case& c : cases) {
        // A new calculator and window per row, so no entry, operator or error state carries over
        // from the row before.
        CGXBCalculator calc;
        ASSERT_TRUE(calc.Create(0, WS_CHILD | WS_VISIBLE, 0, 0, &m_owner, 1));
        ASSERT_EQ(calc.GetDisplayCapacity(), 15) << "the expectations are those of a display of 15";
        // The beep counter is global, so only the difference across the keys is compared.
        const int before = PvBeepCount();
        press(calc, c.keys);
        EXPECT_EQ(std::string(calc.GetDisplayText()), c.display) << c.keys;
        EXPECT_EQ(PvBeepCount() - before, c.beeps) << c.keys;
    }
}

TEST_F(CalculatorTest, ValuesSetBeforeAndAfterTheWindow)
{
    CGXBCalculator calc;
    // The value is set before any window exists and must still be shown once Create runs.
    calc.SetValue(-2.5);
    ASSERT_TRUE(calc.Create(0, WS_CHILD | WS_VISIBLE, 0, 0, &m_owner, 1));
    EXPECT_EQ(std::string(calc.GetDisplayText()), "-2.5") << "a value set before the window survives it";
    press(calc, "*2=");
    EXPECT_EQ(std::string(calc.GetDisplayText()), "-5.");
    // 1e300 has far more than thirteen integer digits, so it lands in the same error state as
    // 9999999999999 * 10.
    calc.SetValue(1e300);
    EXPECT_TRUE(calc.IsError());
    calc.SetValue(std::nan(""));
    EXPECT_TRUE(calc.IsError()) << "a value that is not a number is no value to show";
    calc.SetValue(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(calc.IsError());
    // Setting a valid value leaves the error state on its own, without C.
    calc.SetValue(3);
    EXPECT_FALSE(calc.IsError());
    EXPECT_EQ(std::string(calc.GetDisplayText()), "3.");
}

TEST_F(CalculatorTest, SeparatorFromTheLocaleOrTheCaller)
{
    // The locale is switched before Create, and both the display and the decimal button's label
    // follow it. The '.' key still means IdDecimal and enters the locale's separator.
    PvSetTestLocale(PvLocalePreset::German);
    CGXBCalculator german;
    ASSERT_TRUE(german.Create(0, WS_CHILD | WS_VISIBLE, 0, 0, &m_owner, 1));
    press(german, "1.5+1=");
    EXPECT_EQ(std::string(german.GetDisplayText()), "2,5");
    EXPECT_EQ(std::string(german.FindButton(CGXBCalculator::IdDecimal)->m_strLabel), ",");

    CGXBCalculator given;
    // The locale is still German here, so a "." result shows that a separator set by the caller
    // wins over the locale.
    given.SetDecimalSeparator(".");
    ASSERT_TRUE(given.Create(0, WS_CHILD | WS_VISIBLE, 0, 0, &m_owner, 1));
    press(given, "1.5+1=");
    EXPECT_EQ(std::string(given.GetEntryText()), "2.5");

    CGXBCalculator wide;
    wide.SetDecimalSeparator("\xE2\x80\xA2");  // one character of three bytes
    ASSERT_TRUE(wide.Create(0, WS_CHILD | WS_VISIBLE, 0, 0, &m_owner, 1));
    // The three backspaces remove '4', '3' and then the whole separator. The multi-byte separator
    // is treated as one character, so the display never shows part of it. ".5*2=" then computes
    // 12.5 * 2 = 25.
    press(wide, "12.34<<<");
    EXPECT_EQ(std::string(wide.GetDisplayText()), "12\xE2\x80\xA2");
    press(wide, ".5*2=");
    EXPECT_EQ(std::string(wide.GetDisplayText()), "25\xE2\x80\xA2");
    EXPECT_EQ(std::string(wide.GetEntryText()), "25\xE2\x80\xA2");
}

TEST_F(CalculatorTest, TypedCharactersKeysAndMouse)
{
    CGXBCalculator calc;
    ASSERT_TRUE(calc.Create(0, WS_CHILD | WS_VISIBLE, 10, 10, &m_owner, 1));
    calc.SetFocus();
    // Typed characters go to the focused calculator. After "12+3" the display shows the second
    // operand; the pending sum appears only on Return.
    PvInputText("12+3");
    PvPumpMessages();
    EXPECT_EQ(std::string(calc.GetDisplayText()), "3.");
    PvInputKeyStroke(VK_RETURN);
    PvPumpMessages();
    EXPECT_EQ(std::string(calc.GetDisplayText()), "15.");
    PvInputText("98");
    // "98" then Delete leaves 9: Delete removes the last digit, just as backspace does.
    PvInputKeyStroke(VK_DELETE);
    PvPumpMessages();
    EXPECT_EQ(std::string(calc.GetDisplayText()), "9.") << "Delete acts as <-";
    PvInputText("E");
    PvPumpMessages();
    EXPECT_EQ(std::string(calc.GetDisplayText()), "0.") << "'e' is the key of CE";

    // A press on "7" released over "8" does nothing; released over "7" it enters the digit.
    auto centre = [&](int nID) {
        // Button rectangles are in client coordinates, while the input functions take screen
        // coordinates.
        CPoint pt = calc.FindButton(nID)->m_rect.CenterPoint();
        calc.ClientToScreen(&pt);
        return pt;
    };
    const CPoint seven = centre(CGXBCalculator::IdDigit0 + 7), eight = centre(CGXBCalculator::IdDigit0 + 8);
    PvInputMouseMove(seven.x, seven.y);
    PvInputMouseButton(PV_BUTTON_LEFT, true);
    PvPumpMessages();
    // The press flag follows the pointer while the button is held: set over the button, cleared
    // once the pointer moves onto another button.
    EXPECT_TRUE(calc.FindButton(CGXBCalculator::IdDigit0 + 7)->m_nFlags & CGXBCalcBtn::Pressed);
    PvInputMouseMove(eight.x, eight.y);
    PvPumpMessages();
    EXPECT_FALSE(calc.FindButton(CGXBCalculator::IdDigit0 + 7)->m_nFlags & CGXBCalcBtn::Pressed);
    PvInputMouseButton(PV_BUTTON_LEFT, false);
    PvPumpMessages();
    EXPECT_EQ(std::string(calc.GetDisplayText()), "0.");
    // Time is moved forward so this click is not paired with the earlier press as a double click.
    PvAdvanceTime(1000);
    PvInputClick(seven.x, seven.y);
    PvPumpMessages();
    EXPECT_EQ(std::string(calc.GetDisplayText()), "7.");
}

TEST_F(CalculatorTest, ButtonsAreLaidOutInSixRows)
{
    CGXBCalculator calc;
    ASSERT_TRUE(calc.Create(0, WS_CHILD | WS_VISIBLE | GXBCS_RAISEDFRAME, 0, 0, &m_owner, 1));
    // There are twenty buttons. The 0 key is two columns wide and Enter spans four columns and
    // sits below the 0 row. The display is as wide as Enter, and Enter's right edge is the client
    // area's right edge.
    ASSERT_EQ(calc.GetButtons().size(), 20u);
    const CRect zero = calc.FindButton(CGXBCalculator::IdDigit0)->m_rect;
    const CRect one = calc.FindButton(CGXBCalculator::IdDigit0 + 1)->m_rect;
    const CRect enter = calc.FindButton(CGXBCalculator::IdEquals)->m_rect;
    EXPECT_EQ(zero.Width(), 2 * one.Width());
    EXPECT_EQ(enter.Width(), 4 * one.Width());
    EXPECT_EQ(std::string(calc.FindButton(CGXBCalculator::IdEquals)->m_strLabel), "Enter");
    EXPECT_EQ(calc.GetDisplayRect().Width(), enter.Width());
    EXPECT_GT(enter.top, zero.bottom);
    CRect rcWindow, rcClient;
    calc.GetWindowRect(&rcWindow);
    calc.GetClientRect(&rcClient);
    // With GXBCS_RAISEDFRAME the frame takes two pixels on each side, so window width minus client
    // width is 4.
    EXPECT_EQ(rcWindow.Width() - rcClient.Width(), 4) << "its own two-pixel frame";
    EXPECT_EQ(rcClient.right, enter.right);
}

class PopupTest : public CalculatorTest {
protected:
    // An auto-deleting pop-up over rect that notifies on "=", as the currency edit opens it.
    CGXBPopupCalculator* open(const CRect& rect, double dValue)
    {
        // The pop-up is created with new and set to auto-delete, so after a successful Create the
        // test never deletes it. Only a failed Create is cleaned up here.
        auto* p = new CGXBPopupCalculator;
        p->SetAutoDelete(TRUE);
        p->SetValue(dValue);
        // Counts closes, so cases can check that each pop-up reports closing exactly once.
        p->SetClosedHandler([this] { ++m_nClosed; });
        if (!p->Create(WS_VISIBLE | GXBCS_RAISEDFRAME | GXBCS_NOTIFYONEQUALS, rect, &m_owner)) {
            delete p;
            return nullptr;
        }
        return p;
    }
    int m_nClosed = 0;
};

TEST_F(PopupTest, OpensBelowOrAboveAndAlignsRight)
{
    CRect rcWork;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0));
    CRect rc;
    CGXBPopupCalculator* p = open(CRect(100, 100, 200, 120), 0);
    ASSERT_NE(p, nullptr);
    p->GetWindowRect(&rc);
    // With room below, the pop-up's top-left is the rectangle's bottom-left, (100, 120), and it
    // takes the focus.
    EXPECT_EQ(rc.TopLeft(), CPoint(100, 120));
    EXPECT_EQ(CWnd::GetFocus(), p);
    p->DestroyWindow();

    // A rectangle near the work area's bottom-right corner: the pop-up must flip above it and line
    // up its right edge with the rectangle's right edge.
    p = open(CRect(rcWork.right - 60, rcWork.bottom - 30, rcWork.right - 10, rcWork.bottom - 10), 0);
    ASSERT_NE(p, nullptr);
    p->GetWindowRect(&rc);
    EXPECT_EQ(rc.bottom, rcWork.bottom - 30) << "above the rectangle near the work area's bottom";
    EXPECT_EQ(rc.right, rcWork.right - 10) << "right-aligned near its right edge";
    p->DestroyWindow();
    // Two pop-ups were destroyed, so the closed handler ran twice.
    EXPECT_EQ(m_nClosed, 2);
}

TEST_F(PopupTest, EachWayOfClosingDeliversAtMostOnceAndClosesOnce)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> results;
    };
    // Every case opens with 7 and types "*2", leaving 7 * 2 pending. The keys that deliver a
    // result therefore report 14. Escape and focus loss close without a result. "/0" then Return
    // turns 14 / 0 into the error state, which also closes without a result.
    const Case cases[] = {
        {"Return", [] { PvInputKeyStroke(VK_RETURN); }, {"14."}},
        {"=", [] { PvInputText("="); }, {"14."}},
        {"Alt+Down", [] { PvInputKeyStroke(VK_DOWN, false, false, true); }, {"14."}},
        {"Escape", [] { PvInputKeyStroke(VK_ESCAPE); }, {}},
        {"focus loss", [this] { m_owner.SetFocus(); }, {}},
        {"Return in error",
         [] {
             PvInputText("/0");
             PvInputKeyStroke(VK_RETURN);
         },
         {}},
    };
    for (const Case& c : cases) {
        m_owner.results.clear();
        m_nClosed = 0;
        CGXBPopupCalculator* p = open(CRect(100, 100, 200, 120), 7);
        ASSERT_NE(p, nullptr);
        // The handle is kept because the auto-deleting object may be gone after closing. IsWindow
        // checks the handle, not the object.
        const HWND h = p->GetSafeHwnd();
        PvInputText("*2");
        PvPumpMessages();
        c.act();
        PvPumpMessages();
        EXPECT_EQ(m_owner.results, c.results) << c.name;
        EXPECT_EQ(m_nClosed, 1) << c.name;
        EXPECT_FALSE(::IsWindow(h)) << c.name;
    }
}

// An owner may close the pop-up while it hears the result (ASan watches the rest of the way).
TEST_F(PopupTest, AnOwnerThatClosesThePopupOnTheResult)
{
    // Three routes to the result: Return, typed '=', and a click on the Enter button. Each has the
    // owner destroy the pop-up while it is handling the result.
    const std::function<void(CGXBPopupCalculator*)> ways[] = {
        [](CGXBPopupCalculator*) { PvInputKeyStroke(VK_RETURN); },
        [](CGXBPopupCalculator*) { PvInputText("="); },
        [](CGXBPopupCalculator* p) {
            CPoint pt = p->FindButton(CGXBCalculator::IdEquals)->m_rect.CenterPoint();
            p->ClientToScreen(&pt);
            // Time moves on before the click so it is not taken as a double click of an earlier
            // press.
            PvAdvanceTime(1000);
            PvInputClick(pt.x, pt.y);
        },
    };
    for (const auto& way : ways) {
        m_owner.results.clear();
        m_nClosed = 0;
        CGXBPopupCalculator* p = open(CRect(100, 100, 200, 120), 3);
        ASSERT_NE(p, nullptr);
        m_owner.closeOnResult = p->GetSafeHwnd();
        way(p);
        PvPumpMessages();
        m_owner.closeOnResult = nullptr;
        // Destroying the pop-up during the notification still yields one result, "3.", and one
        // close.
        EXPECT_EQ(m_owner.results, std::vector<std::string>{"3."});
        EXPECT_EQ(m_nClosed, 1);
    }
}

}  // namespace
