// The date-time control: its gadgets per format, typing, stepping and clamping each field, moving
// between fields, the spin's repetition on the test clock, the validation range, the parent's
// notifications and the hooks, and the pop-up calendar dropped from it.

#include "grid/widgets/gxbdatetime.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/gxlibdata.h"
#include "grid/widgets/gxbcalendar.h"
#include "platform/gdi/dcguard.h"
#include "platform/sys/locale.h"
#include "platform/sys/system.h"
#include "platform/ui/afxres.h"
#include "platform/win/pvwin.h"
#include "platform/base/utf8.h"

namespace {

// Builds a value from calendar fields, with the time parts defaulting to zero, so the case tables
// can write T(2001, 5, 10) for midnight on that day.
COleDateTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return COleDateTime(y, mo, d, h, mi, s); }

// Prints a value as a fixed "YYYY-MM-DD HH:MM:SS" text, so each expectation compares the whole
// value, including the parts the format does not show. For example, T(2001, 3, 20, 8, 45, 10)
// becomes "2001-03-20 08:45:10".
std::string Str(const COleDateTime& dt)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", dt.GetYear(), dt.GetMonth(), dt.GetDay(),
                  dt.GetHour(), dt.GetMinute(), dt.GetSecond());
    return buf;
}

// Counts the control's change notifications.
class Owner : public CWnd {
public:
    // Counts WM_COMMAND messages whose high word of wParam is GXB_DTN_CHANGED, from any control
    // id. Make resets it, so notifications raised while the control is built do not count.
    int changes = 0;
    std::vector<int> nextControl;  // WM_NEXTDLGCTL's direction, 1 backwards

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == GXB_DTN_CHANGED) ++changes;
        if (message == WM_NEXTDLGCTL) nextControl.push_back(int(wParam));
        // Both messages still go on to the default handling; the owner only watches them.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Counts the hooks; the approve hook refuses on demand, as a read-only cell does.
class Ctrl : public CGXBDateTimeCtrl {
public:
    // Counts the BeginFieldChange calls; lastKinds keeps the mask from the latest call, which the
    // calendar test compares with GXBDT_DATEKINDS.
    int begins = 0;
    int ends = 0;
    int lastKinds = 0;
    // Returned from BeginFieldChange. With FALSE the control keeps its value and sends no
    // notification, as the calendar case with a refusing hook expects.
    BOOL approve = TRUE;

    BOOL BeginFieldChange(int nKinds) override
    {
        ++begins;
        lastKinds = nKinds;
        return approve;
    }
    // FieldsTypeStepAndClamp expects this count to equal the owner's notification count in every
    // case.
    void EndFieldChange(int) override { ++ends; }
};

// Joins the texts of the gadgets from GetFixedCount() on, so the fixed spin or drop button adds
// nothing. Gadgets of any other class add nothing either. For example, "h:mm tt" at 00:30 yields
// "12:30 AM".
std::string Shown(const CGXBDateTimeCtrl& c)
{
    std::string s;
    for (int i = c.GetFixedCount(); i < int(c.GetGadgets().size()); ++i) {
        const CGXBDTGadget* g = c.GetGadget(i);
        if (auto* n = dynamic_cast<const CGXBDTNumericGadget*>(g))
            s += std::string(n->GetText());
        else if (auto* l = dynamic_cast<const CGXBDTListGadget*>(g))
            s += std::string(l->GetText());
        else if (auto* t = dynamic_cast<const CGXBDTStaticGadget*>(g))
            s += std::string(t->GetText());
    }
    return s;
}

// Keys in braces, everything else typed.
void Type(const std::string& in)
{
    // One named key: its virtual-key code and whether Shift or Alt is held with it.
    struct Key {
        UINT vk;
        bool shift;
        bool alt;
    };
    // STAB is Shift+Tab, and ADOWN is Alt+Down, which opens the calendar; ADD and SUB are the
    // numeric-pad plus and minus.
    static const std::map<std::string, Key> keys = {
        {"UP", {VK_UP, false, false}},      {"DOWN", {VK_DOWN, false, false}},    {"HOME", {VK_HOME, false, false}},
        {"END", {VK_END, false, false}},    {"LEFT", {VK_LEFT, false, false}},    {"RIGHT", {VK_RIGHT, false, false}},
        {"TAB", {VK_TAB, false, false}},    {"STAB", {VK_TAB, true, false}},      {"F4", {VK_F4, false, false}},
        {"ADOWN", {VK_DOWN, false, true}},  {"ADD", {VK_ADD, false, false}},      {"SUB", {VK_SUBTRACT, false, false}},
        {"ESC", {VK_ESCAPE, false, false}}, {"ENTER", {VK_RETURN, false, false}},
    };
    for (size_t i = 0; i < in.size();) {
        if (in[i] == '{') {
            const size_t end = in.find('}', i);
            // keys.at throws on an unknown name, so a misspelled key fails the test instead of
            // being typed as text.
            const Key k = keys.at(in.substr(i + 1, end - i - 1));
            PvInputKeyStroke(k.vk, false, k.shift, k.alt);
            i = end + 1;
        } else {
            // A UTF-8 lead byte is sent together with its continuation bytes, so the German test's
            // non-ASCII letter arrives as one character and not as separate bytes.
            size_t n = 1;
            while (i + n < in.size() && PvIsUtf8Cont(in[i + n])) ++n;
            PvInputText(in.substr(i, n).c_str());
            i += n;
        }
        PvPumpMessages();
    }
}

class DateTimeTest : public ::testing::Test {
protected:
    // Each test starts on a headless backend with the US English locale, whose short date reads
    // "3/15/2001". An 800x600 visible owner window acts as parent, and the pop-up flag is FALSE,
    // which the calendar test later expects to see again.
    void SetUp() override
    {
        setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
        PvSetTestLocale(PvLocalePreset::EnglishUS);
        ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                     nullptr));
        m_owner.SetActiveWindow();
        SetGridPopupActive(FALSE);
    }
    // Restores the locale, since some tests switch to German, and clears the pop-up flag so a test
    // that leaves it set does not affect the next.
    void TearDown() override
    {
        m_owner.DestroyWindow();
        PvResetLocale();
        SetGridPopupActive(FALSE);
    }

    // The value is set before Create, so the control opens showing it. The format is applied after
    // creation, and a null format keeps the locale's default. The first editable field is then
    // made current and focused, and the notification count is reset so only the test's own input
    // is counted.
    void Make(Ctrl& c, const char* format, const COleDateTime& value, DWORD dwStyle = 0)
    {
        c.SetDateTime(value);
        ASSERT_TRUE(c.Create(WS_VISIBLE | dwStyle, CRect(20, 20, 320, 44), &m_owner, 7));
        if (format) c.SetCustomFormat(format);
        c.FirstEditableGadget();
        c.SetFocus();
        PvPumpMessages();
        m_owner.changes = 0;
    }
    // Returns the kind of the current gadget, or -1 when GetGadget yields no gadget.
    int CurrentKind(const CGXBDateTimeCtrl& c) const
    {
        const CGXBDTGadget* g = c.GetGadget(c.GetCurrentGadget());
        return g ? g->GetKind() : -1;
    }
    // The simulated mouse calls take screen coordinates, while gadget rectangles are given in
    // client coordinates.
    static CPoint Screen(CWnd& wnd, CPoint pt)
    {
        wnd.ClientToScreen(&pt);
        return pt;
    }

    Owner m_owner;
};

TEST_F(DateTimeTest, FieldsTypeStepAndClamp)
{
    // shown == nullptr leaves the display unchecked, and changes == -1 leaves the notification
    // count unchecked. min and max are used only when mode is nonzero. In the cases, mode 1 bounds
    // only the time of day, mode 2 only the date, and mode 3 a range inside one day down to the
    // minute.
    struct Case {
        const char* name;
        const char* format;
        COleDateTime start;
        const char* input;
        const char* value;
        const char* shown = nullptr;
        int beeps = 0;
        int changes = -1;  // -1: not checked
        DWORD style = 0;
        COleDateTime min = COleDateTime(-657434.0);
        COleDateTime max = COleDateTime(2958465.0);
        int mode = 0;
    };
    // Worked examples. From 09:00, typing "12" in a 12-hour field keeps the AM half and gives
    // 00:00, while from 15:00 it gives 12:00. A lone "3" in a two-digit month is shown as 03 but
    // stored only on leaving the field, since a second digit could still follow; "12" is stored at
    // once. "1207{RIGHT}" stores the month 12 and then the day 07, which makes two changes.
    // Stepping wraps: 28 February up gives 1 February.
    const Case cases[] = {
        {.name = "12-hour midnight shows 12",
         .format = "h:mm tt",
         .start = T(2001, 5, 10, 0, 30),
         .input = "",
         .value = "2001-05-10 00:30:00",
         .shown = "12:30 AM"},
        {.name = "12-hour noon shows 12",
         .format = "h:mm tt",
         .start = T(2001, 5, 10, 12, 30),
         .input = "",
         .value = "2001-05-10 12:30:00",
         .shown = "12:30 PM"},
        {.name = "quoted text is static, g is skipped",
         .format = "dd 'of' MMMM gg yyy",
         .start = T(2001, 4, 3),
         .input = "",
         .value = "2001-04-03 00:00:00",
         .shown = "03 of April  2001"},
        {.name = "t keeps the first character",
         .format = "h t",
         .start = T(2001, 4, 3, 21),
         .input = "",
         .value = "2001-04-03 21:00:00",
         .shown = "9 P"},
        {.name = "12 typed before noon is midnight",
         .format = "hh:mm tt",
         .start = T(2001, 5, 10, 9, 0),
         .input = "12",
         .value = "2001-05-10 00:00:00",
         .shown = "12:00 AM",
         .changes = 1},
        {.name = "12 typed from noon is noon",
         .format = "hh:mm tt",
         .start = T(2001, 5, 10, 15, 0),
         .input = "12",
         .value = "2001-05-10 12:00:00",
         .changes = 1},
        {.name = "13 in a 12-hour field is refused",
         .format = "hh:mm tt",
         .start = T(2001, 5, 10, 9, 0),
         .input = "13",
         .value = "2001-05-10 09:00:00",
         .beeps = 1,
         .changes = 0},
        {.name = "3 in a two-digit month waits",
         .format = "MM/dd/yyyy",
         .start = T(2001, 5, 10),
         .input = "3",
         .value = "2001-05-10 00:00:00",
         .shown = "03/10/2001",
         .changes = 0},
        {.name = "the month commits on leaving",
         .format = "MM/dd/yyyy",
         .start = T(2001, 5, 10),
         .input = "3{RIGHT}",
         .value = "2001-03-10 00:00:00",
         .changes = 1},
        {.name = "1 then 2 stores 12 and moves on",
         .format = "MM/dd/yyyy",
         .start = T(2001, 5, 10),
         .input = "12",
         .value = "2001-12-10 00:00:00",
         .changes = 1},
        {.name = "a leading zero does not count",
         .format = "MM/dd/yyyy",
         .start = T(2001, 5, 10),
         .input = "1207{RIGHT}",
         .value = "2001-12-07 00:00:00",
         .changes = 2},
        {.name = "a letter in a number beeps",
         .format = "MM/dd/yyyy",
         .start = T(2001, 5, 10),
         .input = "1x",
         .value = "2001-05-10 00:00:00",
         .beeps = 1,
         .changes = 0},
        {.name = "a day that does not exist is refused",
         .format = "MM/dd/yyyy",
         .start = T(2001, 4, 10),
         .input = "{RIGHT}31",
         .value = "2001-04-10 00:00:00",
         .beeps = 1},
        {.name = "31 March and a month up is 30 April",
         .format = "MM/dd/yyyy",
         .start = T(2001, 3, 31),
         .input = "{UP}",
         .value = "2001-04-30 00:00:00",
         .changes = 1},
        {.name = "numeric-pad plus and minus step",
         .format = "MM/dd/yyyy",
         .start = T(2001, 3, 15),
         .input = "{ADD}{ADD}{SUB}",
         .value = "2001-04-15 00:00:00",
         .changes = 3},
        {.name = "month wraps from 12 to 1",
         .format = "MM/dd/yyyy",
         .start = T(2001, 12, 15),
         .input = "{UP}",
         .value = "2001-01-15 00:00:00"},
        {.name = "day wraps past the month's last",
         .format = "MM/dd/yyyy",
         .start = T(2001, 2, 28),
         .input = "{RIGHT}{UP}",
         .value = "2001-02-01 00:00:00"},
        {.name = "day below 1 wraps to the last",
         .format = "MM/dd/yyyy",
         .start = T(2001, 2, 1),
         .input = "{RIGHT}{DOWN}",
         .value = "2001-02-28 00:00:00"},
        {.name = "Home and End on the month",
         .format = "MM/dd/yyyy",
         .start = T(2001, 3, 31),
         .input = "{HOME}",
         .value = "2001-01-31 00:00:00"},
        {.name = "End on the day is the month's last",
         .format = "MM/dd/yyyy",
         .start = T(2001, 4, 3),
         .input = "{RIGHT}{END}",
         .value = "2001-04-30 00:00:00"},
        {.name = "Home on the day",
         .format = "MM/dd/yyyy",
         .start = T(2001, 4, 3),
         .input = "{RIGHT}{HOME}",
         .value = "2001-04-01 00:00:00"},
        {.name = "Home on the year is the range's first",
         .format = "MM/dd/yyyy",
         .start = T(2001, 4, 3),
         .input = "{TAB}{TAB}{HOME}",
         .value = "0100-04-03 00:00:00"},
        {.name = "End on the year",
         .format = "MM/dd/yyyy",
         .start = T(2001, 4, 3),
         .input = "{TAB}{TAB}{END}",
         .value = "9999-04-03 00:00:00"},
        {.name = "Home and End on hours, minutes, seconds",
         .format = "HH:mm:ss",
         .start = T(2001, 4, 3, 10, 20, 30),
         .input = "{END}{RIGHT}{HOME}{RIGHT}{END}",
         .value = "2001-04-03 23:00:59",
         .changes = 3},
        {.name = "the hour wraps",
         .format = "HH:mm",
         .start = T(2001, 4, 3, 23, 5),
         .input = "{UP}",
         .value = "2001-04-03 00:05:00"},
        {.name = "AM/PM switches the half",
         .format = "hh:mm tt",
         .start = T(2001, 4, 3, 9, 5),
         .input = "{RIGHT}{RIGHT}{UP}",
         .value = "2001-04-03 21:05:00"},
        {.name = "p picks PM",
         .format = "hh:mm tt",
         .start = T(2001, 4, 3, 9, 5),
         .input = "{TAB}{TAB}p",
         .value = "2001-04-03 21:05:00"},
        {.name = "a separator character moves on",
         .format = "MM/dd/yyyy",
         .start = T(2001, 4, 3),
         .input = "/{UP}",
         .value = "2001-04-04 00:00:00"},
        {.name = "a blank passes a blank separator",
         .format = "MM dd",
         .start = T(2001, 4, 3),
         .input = " {UP}",
         .value = "2001-04-04 00:00:00"},
        {.name = "Shift+Tab goes back",
         .format = "MM/dd/yyyy",
         .start = T(2001, 4, 3),
         .input = "{TAB}{TAB}{STAB}{UP}",
         .value = "2001-04-04 00:00:00"},
        {.name = "Left at the first field stays",
         .format = "MM/dd/yyyy",
         .start = T(2001, 4, 3),
         .input = "{LEFT}{UP}",
         .value = "2001-05-03 00:00:00"},
        {.name = "Right past the last stays",
         .format = "MM/dd/yyyy",
         .start = T(2001, 4, 3),
         .input = "{RIGHT}{RIGHT}{RIGHT}{RIGHT}{UP}",
         .value = "2002-04-03 00:00:00"},
        {.name = "j on March: June",
         .format = "MMMM yyyy",
         .start = T(2001, 3, 3),
         .input = "j",
         .value = "2001-06-03 00:00:00",
         .shown = "June 2001"},
        {.name = "j j: July",
         .format = "MMMM yyyy",
         .start = T(2001, 3, 3),
         .input = "jj",
         .value = "2001-07-03 00:00:00"},
        {.name = "j j j: January",
         .format = "MMMM yyyy",
         .start = T(2001, 3, 3),
         .input = "jjj",
         .value = "2001-01-03 00:00:00",
         .changes = 3},
        {.name = "s after March: September",
         .format = "MMM yyyy",
         .start = T(2001, 3, 3),
         .input = "s",
         .value = "2001-09-03 00:00:00",
         .shown = "Sep 2001"},
        {.name = "a prefix: ju, then n",
         .format = "MMMM",
         .start = T(2001, 3, 3),
         .input = "jun",
         .value = "2001-06-03 00:00:00"},
        {.name = "a failed prefix beeps",
         .format = "MMMM",
         .start = T(2001, 3, 3),
         .input = "jx",
         .value = "2001-06-03 00:00:00",
         .beeps = 1},
        {.name = "the weekday moves within its week",
         .format = "ddd MM/dd",
         .start = T(2001, 3, 14),
         .input = "{HOME}",
         .value = "2001-03-11 00:00:00",
         .shown = "Sun 03/11"},
        {.name = "End on the weekday: Saturday",
         .format = "dddd",
         .start = T(2001, 3, 14),
         .input = "{END}",
         .value = "2001-03-17 00:00:00"},
        {.name = "f picks Friday",
         .format = "dddd",
         .start = T(2001, 3, 14),
         .input = "f",
         .value = "2001-03-16 00:00:00"},
        {.name = "two-digit year from the parser",
         .format = "yy",
         .start = T(2001, 5, 10),
         .input = "45",
         .value = "1945-05-10 00:00:00"},
        {.name = "two-digit year below 30",
         .format = "yy",
         .start = T(1960, 5, 10),
         .input = "05",
         .value = "1960-05-10 00:00:00",
         .shown = "05"},
        {.name = "two-digit year, leading zero",
         .format = "yy/MM",
         .start = T(1960, 5, 10),
         .input = "05{RIGHT}",
         .value = "2005-05-10 00:00:00"},
        {.name = "two-digit year, the value's century",
         .format = "yy",
         .start = T(2001, 5, 10),
         .input = "45",
         .value = "2045-05-10 00:00:00",
         .style = GXBDT_YEARCENTURY},
        {.name = "a year edit is refused at the range's start",
         .format = "MM/dd/yyyy",
         .start = T(2000, 6, 1),
         .input = "{TAB}{TAB}{DOWN}",
         .value = "2000-06-01 00:00:00",
         .beeps = 1,
         .changes = 0,
         .min = T(2000, 1, 1),
         .max = T(2000, 12, 31),
         .mode = 2},
        {.name = "a minute edit past the maximum is refused",
         .format = "HH:mm",
         .start = T(2000, 6, 15, 10, 30),
         .input = "{RIGHT}{UP}",
         .value = "2000-06-15 10:30:00",
         .beeps = 1,
         .changes = 0,
         .min = T(2000, 6, 15, 10, 0),
         .max = T(2000, 6, 15, 10, 30),
         .mode = 3},
        {.name = "Home on the minute clamps to the minimum",
         .format = "HH:mm",
         .start = T(2000, 6, 15, 10, 30),
         .input = "{RIGHT}{HOME}",
         .value = "2000-06-15 10:10:00",
         .changes = 1,
         .min = T(2000, 6, 15, 10, 10),
         .max = T(2000, 6, 15, 10, 40),
         .mode = 3},
        {.name = "Home on the year gives the minimum",
         .format = "MM/dd/yyyy",
         .start = T(2000, 1, 5),
         .input = "{TAB}{TAB}{HOME}",
         .value = "1995-03-10 00:00:00",
         .min = T(1995, 3, 10),
         .max = T(2010, 1, 1),
         .mode = 2},
        {.name = "a time range ignores the date",
         .format = "MM/dd HH",
         .start = T(2000, 1, 5, 9),
         .input = "{UP}{RIGHT}{RIGHT}{UP}{UP}",
         .value = "2000-02-05 10:00:00",
         .beeps = 1,
         .min = T(1990, 1, 1, 8),
         .max = T(1990, 1, 1, 10),
         .mode = 1},
    };
    // Each case builds a fresh control. The range is set after Make, and the beeps are counted as
    // a difference because PvBeepCount is cumulative.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ctrl ctrl;
        Make(ctrl, c.format, c.start, c.style);
        if (c.mode) {
            ASSERT_TRUE(ctrl.SetValidationRange(c.min, c.max, c.mode));
        }
        m_owner.changes = 0;
        const int before = PvBeepCount();
        Type(c.input);
        EXPECT_EQ(Str(ctrl.GetDateTime()), c.value);
        if (c.shown) {
            EXPECT_EQ(Shown(ctrl), c.shown);
        }
        EXPECT_EQ(PvBeepCount() - before, c.beeps);
        if (c.changes >= 0) {
            EXPECT_EQ(m_owner.changes, c.changes) << "one notification per stored change";
        }
        // Because the count must match in every case, a refused input such as "13" or an
        // out-of-range step ends no change at all.
        EXPECT_EQ(ctrl.ends, m_owner.changes) << "the after hook runs after every stored change";
    }
}

TEST_F(DateTimeTest, GermanFormatsAndEmptyDayHalves)
{
    // The locale is switched before Make, so the control starts with the German default format.
    PvSetTestLocale(PvLocalePreset::German);
    Ctrl ctrl;
    Make(ctrl, nullptr, T(2001, 3, 14, 9, 5));
    ctrl.SetFormatType(CGXBDateTimeCtrl::FormatLongDate);
    EXPECT_EQ(std::string(ctrl.GetFormatText()), "dddd, d. MMMM yyyy");
    std::vector<int> kinds;
    for (int i = ctrl.GetFixedCount(); i < int(ctrl.GetGadgets().size()); ++i)
        kinds.push_back(ctrl.GetGadget(i)->GetKind());
    // The -1 entries are the static separator gadgets between the named and numeric fields; the
    // era-less long date has seven gadgets after the fixed ones.
    EXPECT_EQ(kinds, (std::vector<int>{GXBDT_WEEKDAY, -1, GXBDT_DAY, -1, GXBDT_MONTHNAME, -1, GXBDT_YEAR4}));
    EXPECT_EQ(Shown(ctrl), "Mittwoch, 14. M\xC3\xA4rz 2001");
    EXPECT_TRUE(ctrl.HasDatePart());
    ctrl.SetFormatType(CGXBDateTimeCtrl::FormatShortDate);
    EXPECT_EQ(Shown(ctrl), "14.03.2001");
    // In the short date the day comes first and is current, so the Right that follows reaches the
    // month field.
    EXPECT_FALSE(ctrl.IsAtLastEditableGadget());
    Type("{RIGHT}m");  // not a digit: beeps, nothing changes
    EXPECT_EQ(Str(ctrl.GetDateTime()), "2001-03-14 09:05:00");
    // A time-only format leaves no date gadget, which is why HasDatePart turns false.
    ctrl.SetFormatType(CGXBDateTimeCtrl::FormatTime);
    EXPECT_EQ(Shown(ctrl), "09:05:00");
    EXPECT_FALSE(ctrl.HasDatePart());

    // German day halves have no names: "tt" still steps; letters beep.
    ctrl.SetCustomFormat("hh tt");
    ctrl.SetFocus();
    // Moves from the hour field to the day-half field, where 'a' has no name to match and beeps,
    // but Up still switches 09 to 21.
    Type("{RIGHT}");
    const int before = PvBeepCount();
    Type("a");
    EXPECT_EQ(PvBeepCount() - before, 1);
    Type("{UP}");
    EXPECT_EQ(Str(ctrl.GetDateTime()), "2001-03-14 21:05:00");
    // März by its umlaut, case-blind by whole characters.
    ctrl.SetCustomFormat("MMMM");
    // The value is set after the format, so the month starts at January. The two typed characters
    // form one prefix, matched case-blind by whole characters, which gives March.
    ctrl.SetDateTime(T(2001, 1, 5));
    Type("m\xC3\x84");
    EXPECT_EQ(Str(ctrl.GetDateTime()), "2001-03-05 00:00:00");
}

TEST_F(DateTimeTest, NoEditFieldsAndFocusByTab)
{
    Ctrl ctrl;
    Make(ctrl, "MM/dd/yyyy", T(2001, 4, 3));
    // With the month fixed, its gadget is the first after the fixed ones and reports that it
    // cannot be edited.
    ctrl.SetNoEditFields(GXBDT_FIX_MONTH);
    EXPECT_FALSE(ctrl.GetGadget(ctrl.GetFixedCount())->IsEditable());
    // Focus leaves and comes back, so the control picks its current field on gaining focus and
    // skips the fixed month.
    m_owner.SetFocus();
    ctrl.SetFocus();
    EXPECT_EQ(CurrentKind(ctrl), GXBDT_DAY) << "the first editable field";
    // Left from the day cannot land on the fixed month, so Up steps the day from 3 to 4.
    Type("{LEFT}{UP}");
    EXPECT_EQ(Str(ctrl.GetDateTime()), "2001-04-04 00:00:00");
    // With every field fixed there is no current gadget, yet the control keeps the focus and
    // ignores both the step and the digit.
    ctrl.SetNoEditFields(GXBDT_FIX_ALL);
    EXPECT_EQ(ctrl.GetCurrentGadget(), -1);
    EXPECT_EQ(GetFocus(), ctrl.GetSafeHwnd());
    Type("{UP}5");
    EXPECT_EQ(Str(ctrl.GetDateTime()), "2001-04-04 00:00:00");
}

TEST_F(DateTimeTest, TabMovesBetweenFieldsAndLeavesPastTheEnds)
{
    Ctrl ctrl;
    Make(ctrl, "MM/dd", T(2001, 4, 3));
    Type("{TAB}");
    EXPECT_EQ(CurrentKind(ctrl), GXBDT_DAY);
    EXPECT_TRUE(m_owner.nextControl.empty()) << "within the control";
    // After the first Tab the day is current. The next Tab passes the last field, so the owner
    // gets WM_NEXTDLGCTL with 0 while the day stays current. The first Shift+Tab moves back to the
    // month, and the second passes the first field, which sends 1.
    Type("{TAB}{STAB}{STAB}");
    EXPECT_EQ(CurrentKind(ctrl), GXBDT_MONTH);
    EXPECT_EQ(m_owner.nextControl, (std::vector<int>{0, 1})) << "past the last, then past the first";
}

TEST_F(DateTimeTest, SpinRepeatsOnTheClockWithGrowingSteps)
{
    Ctrl ctrl;
    // With GXBDT_SPIN the spin is gadget 0, one of the fixed gadgets before the fields, and the
    // single year field is what it steps.
    Make(ctrl, "yyyy", T(2000, 1, 1), GXBDT_SPIN);
    const auto* spin = dynamic_cast<const CGXBDTSpinGadget*>(ctrl.GetGadget(0));
    ASSERT_NE(spin, nullptr);
    const CPoint up = Screen(ctrl, spin->GetUpRect().CenterPoint());
    PvInputMouseMove(up.x, up.y);
    PvInputMouseButton(PV_BUTTON_LEFT, true);
    PvPumpMessages();
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2001) << "the press steps once";
    PvAdvanceTime(499);
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2001);
    PvAdvanceTime(1);
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2002) << "the first repeat after 500 ms";
    // After the first repeat at 500 ms, repeats follow every 100 ms. So 1900 ms adds 19 more steps
    // of 1, from 2002 to 2021, which completes 20 repeats.
    PvAdvanceTime(1900);
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2021) << "twenty repeats of 1";
    PvAdvanceTime(100);
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2023) << "then steps of 2";
    // Repeats 21 to 50 step by 2: the 21st gave 2023, and 29 more add 58, reaching 2081.
    PvAdvanceTime(2900);
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2081) << "up to the 50th repeat";
    PvAdvanceTime(100);
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2086) << "then steps of 5";
    // Off the pressed half the repetition pauses; back on, it goes on.
    PvInputMouseMove(up.x, up.y + 40);
    PvAdvanceTime(500);
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2086);
    EXPECT_FALSE(spin->GetState() & CGXBDTSpinGadget::UpPressed);
    PvInputMouseMove(up.x, up.y);
    PvAdvanceTime(100);
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2091);
    PvInputMouseButton(PV_BUTTON_LEFT, false);
    PvAdvanceTime(1000);
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2091) << "the release stops it";
    EXPECT_FALSE(spin->IsTimerRunning());
    EXPECT_EQ(spin->GetState(), 0);
    // One notification per step, whatever its size: the press, the first repeat, 19 more of 1, the
    // 21st repeat, 29 more of 2, and one step of 5 on each side of the pause.
    EXPECT_EQ(m_owner.changes, 1 + 1 + 19 + 1 + 29 + 1 + 1);

    // The lower half steps down.
    const CPoint down = Screen(ctrl, spin->GetDownRect().CenterPoint());
    // A single click on the lower half steps once, from 2091 down to 2090.
    PvInputClick(down.x, down.y);
    PvPumpMessages();
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), 2090);
}

TEST_F(DateTimeTest, ValidationRangeRefusesAndClamps)
{
    Ctrl ctrl;
    Make(ctrl, "MM/dd/yyyy HH:mm", T(2005, 1, 1, 8, 30));
    // A minimum after the maximum is refused, as is an invalid bound below; in both cases the
    // value is left as it was.
    EXPECT_FALSE(ctrl.SetValidationRange(T(2003, 1, 1), T(2000, 1, 1), 2)) << "minimum after maximum";
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(ctrl.SetValidationRange(bad, T(2000, 1, 1), 2));
    EXPECT_EQ(Str(ctrl.GetDateTime()), "2005-01-01 08:30:00");
    // Mode 2 compares dates only. 2005-01-01 is past the maximum date and clamps to 2003-12-31,
    // while 08:30 stays even though it lies outside 10:00 to 15:00.
    EXPECT_TRUE(ctrl.SetValidationRange(T(2000, 1, 1, 10), T(2003, 12, 31, 15), 2));
    EXPECT_EQ(Str(ctrl.GetDateTime()), "2003-12-31 08:30:00") << "the date clamps, the time stays";
    EXPECT_EQ(Shown(ctrl), "12/31/2003 08:30");
    // Mode 1 compares the time of day only. 08:30 is below 09:00 and clamps to it, and the 1990
    // date of the bounds is ignored.
    EXPECT_TRUE(ctrl.SetValidationRange(T(1990, 1, 1, 9), T(1990, 1, 1, 17), 1));
    EXPECT_EQ(Str(ctrl.GetDateTime()), "2003-12-31 09:00:00") << "the time clamps, the date stays";
    EXPECT_FALSE(ctrl.SetDateTime(bad));
    // Neither the clamping nor the refused invalid value sent a notification.
    EXPECT_EQ(m_owner.changes, 0);
}

TEST_F(DateTimeTest, TheCalendarDropsOnTheValueAndStoresAPickOnce)
{
    struct Case {
        const char* name;
        const char* open;    // "{F4}", "{ADOWN}", "button"
        const char* action;  // "click", "escape", "outside"
        BOOL approve = TRUE;
        BOOL formerPopup = FALSE;
        const char* value;
        int changes;
    };
    const Case cases[] = {
        {.name = "F4 and a click", .open = "{F4}", .action = "click", .value = "2001-03-20 08:45:10", .changes = 1},
        {.name = "Alt+Down and a click",
         .open = "{ADOWN}",
         .action = "click",
         .value = "2001-03-20 08:45:10",
         .changes = 1},
        {
            .name = "the button and a click",
            .open = "button",
            .action = "click",
            .value = "2001-03-20 08:45:10",
            .changes = 1,
        },
        {.name = "a refusing approve hook keeps the value",
         .open = "{F4}",
         .action = "click",
         .approve = FALSE,
         .value = "2001-03-15 08:45:10",
         .changes = 0},
        {.name = "Escape changes nothing",
         .open = "{F4}",
         .action = "escape",
         .value = "2001-03-15 08:45:10",
         .changes = 0},
        {.name = "a date outside the range changes nothing",
         .open = "{F4}",
         .action = "outside",
         .value = "2001-03-15 08:45:10",
         .changes = 0},
        {.name = "the former pop-up flag comes back",
         .open = "{F4}",
         .action = "escape",
         .formerPopup = TRUE,
         .value = "2001-03-15 08:45:10",
         .changes = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ctrl ctrl;
        // The range ends on 25 March, so the 28 March case picks a shown but out-of-range day.
        Make(ctrl, "MM/dd/yyyy", T(2001, 3, 15, 8, 45, 10), GXBDT_DROPDOWN | GXBDT_SPIN);
        ctrl.approve = c.approve;
        ASSERT_TRUE(ctrl.SetValidationRange(T(2001, 1, 1), T(2001, 3, 25), 2));
        // The flag is set before the calendar opens, so the test can check that its former value
        // is restored after the calendar closes.
        SetGridPopupActive(c.formerPopup);
        if (std::string(c.open) == "button") {
            // With GXBDT_DROPDOWN the drop button is gadget 0, so a click on its centre opens the
            // calendar.
            const CPoint pt = Screen(ctrl, ctrl.GetGadget(0)->GetRect().CenterPoint());
            PvInputClick(pt.x, pt.y);
            PvPumpMessages();
        } else {
            Type(c.open);
        }
        CGXBPopupCalendar* pCal = ctrl.GetCalendar();
        ASSERT_NE(pCal, nullptr);
        EXPECT_TRUE(GetGridPopupActive()) << "set while the calendar is open";
        COleDateTime sel;
        ASSERT_TRUE(pCal->GetSelectedDate(sel));
        // The calendar's dates are held at noon. The control's time of 08:45:10 survives a pick,
        // as the expected values show.
        EXPECT_EQ(Str(sel), "2001-03-15 12:00:00") << "the value's day";
        EXPECT_EQ(pCal->GetCurrentDate().GetMonth(), 3);
        const std::string action = c.action;
        const int before = PvBeepCount();
        if (action == "escape") {
            Type("{ESC}");
        } else {
            const COleDateTime day =
                action == "outside" ? COleDateTime(2001, 3, 28, 12, 0, 0) : COleDateTime(2001, 3, 20, 12, 0, 0);
            // Checks each of the 42 day boxes and clicks the one whose date matches; if no box
            // matches, nothing is clicked.
            for (int i = 0; i < 42; ++i) {
                if (pCal->GetDayBox(i).m_date == day) {
                    CPoint pt = pCal->GetDayBox(i).GetRect().CenterPoint();
                    pCal->ClientToScreen(&pt);
                    PvInputClick(pt.x, pt.y);
                }
            }
            PvPumpMessages();
        }
        // The calendar is gone after each action: a pick, Escape, or a day outside the range.
        EXPECT_EQ(ctrl.GetCalendar(), nullptr) << "destroyed after its report";
        EXPECT_EQ(Str(ctrl.GetDateTime()), c.value);
        EXPECT_EQ(m_owner.changes, c.changes);
        EXPECT_EQ(ctrl.IsModified(), c.changes > 0);
        EXPECT_EQ(GetGridPopupActive(), c.formerPopup) << "the former value once the calendar is gone";
        EXPECT_EQ(GetFocus(), ctrl.GetSafeHwnd());
        EXPECT_EQ(PvBeepCount(), before) << "silently";
        // Even with a refusing hook, the begin hook was asked once. Its mask holds every date
        // kind, and the end hook ran only when the value was stored.
        if (action == "click") {
            // A pick is approved like any change of the date's fields, and told after.
            EXPECT_EQ(ctrl.begins, 1);
            EXPECT_EQ(ctrl.lastKinds & GXBDT_DATEKINDS, GXBDT_DATEKINDS);
            EXPECT_EQ(ctrl.ends, c.changes);
        }
    }
}

TEST_F(DateTimeTest, DestroyingTheControlClosesItsCalendarAndRestoresTheFlag)
{
    auto ctrl = std::make_unique<Ctrl>();
    Make(*ctrl, "MM/dd/yyyy", T(2001, 3, 15), GXBDT_DROPDOWN);
    Type("{F4}");
    ASSERT_NE(ctrl->GetCalendar(), nullptr);
    const HWND hCalendar = ctrl->GetCalendar()->GetSafeHwnd();
    EXPECT_TRUE(GetGridPopupActive());
    // Destroying the control also destroys its open calendar window and restores the pop-up flag
    // to the FALSE set up for the test.
    ctrl->DestroyWindow();
    EXPECT_FALSE(IsWindow(hCalendar));
    EXPECT_FALSE(GetGridPopupActive());
    // The control object is deleted before the pump, so a report queued by the closing calendar is
    // handled after the control has gone.
    ctrl.reset();
    PvPumpMessages();  // the calendar's last report finds no one
}

TEST_F(DateTimeTest, ASettingChangeTakesTheNewLocaleFormat)
{
    Ctrl ctrl;
    Make(ctrl, nullptr, T(2001, 3, 15));
    EXPECT_EQ(Shown(ctrl), "3/15/2001");
    PvSetTestLocale(PvLocalePreset::German);
    // After the locale switch, WM_SETTINGCHANGE rebuilds the gadgets from the German short date,
    // which puts the month second instead of first.
    ctrl.SendMessage(WM_SETTINGCHANGE);
    EXPECT_EQ(Shown(ctrl), "15.03.2001");
    EXPECT_EQ(CurrentKind(ctrl), GXBDT_MONTH) << "the field being edited stays current";
}

// A name field is as wide as the name it shows, so a long date reads "Thursday, March 15, 2001"
// without blanks around the names; stepping to a longer name moves the fields after it.
TEST_F(DateTimeTest, NameFieldsTakeTheWidthOfTheirName)
{
    Ctrl ctrl;
    Make(ctrl, nullptr, T(2001, 3, 15));
    ctrl.SetFormatType(CGXBDateTimeCtrl::FormatLongDate);
    ASSERT_EQ(Shown(ctrl), "Thursday, March 15, 2001");
    // Text widths are measured in a client DC with the control's font selected; the guard restores
    // the DC's state afterwards.
    CClientDC dc(&ctrl);
    CDCStateGuard guard(&dc);
    guard.SelectFont(ctrl.GetFont());
    auto widthOf = [&](const char* s) { return dc.GetTextExtent(s).cx; };
    auto nameGadget = [&](int nKind) -> const CGXBDTGadget* {
        for (int i = ctrl.GetFixedCount(); i < int(ctrl.GetGadgets().size()); ++i)
            if (ctrl.GetGadget(i)->GetKind() == nKind) return ctrl.GetGadget(i);
        return nullptr;
    };
    const CGXBDTGadget* pWeekday = nameGadget(GXBDT_WEEKDAY);
    const CGXBDTGadget* pMonth = nameGadget(GXBDT_MONTHNAME);
    ASSERT_NE(pWeekday, nullptr);
    ASSERT_NE(pMonth, nullptr);
    // The margin is a field's width minus the width of the name it shows. The month field must
    // leave the same margin, so each name field is sized to its own name and not to the longest
    // one.
    const int nMargin = pWeekday->GetRect().Width() - widthOf("Thursday");
    EXPECT_GE(nMargin, 0);
    EXPECT_LT(nMargin, widthOf("y")) << "no room for the longer \"Wednesday\"";
    EXPECT_EQ(pMonth->GetRect().Width() - widthOf("March"), nMargin) << "\"March\", not \"September\"";

    // Up on the month: April, a wider name; the fields after it follow it.
    ctrl.FirstEditableGadget();
    Type("{RIGHT}{UP}");
    ASSERT_EQ(Shown(ctrl), "Sunday, April 15, 2001");
    EXPECT_EQ(pMonth->GetRect().Width() - widthOf("April"), nMargin);
    const CGXBDTGadget* pNext = nullptr;
    for (int i = ctrl.GetFixedCount(); i + 1 < int(ctrl.GetGadgets().size()); ++i)
        if (ctrl.GetGadget(i) == pMonth) pNext = ctrl.GetGadget(i + 1);
    ASSERT_NE(pNext, nullptr);
    // The field after the month starts exactly where the month ends, so the wider name moved it.
    EXPECT_EQ(pNext->GetRect().left, pMonth->GetRect().right);
}

TEST_F(DateTimeTest, FieldsScrollToKeepTheCurrentOneVisible)
{
    Ctrl ctrl;
    ctrl.SetDateTime(T(2001, 3, 14));
    // The control is only 130 pixels wide with a spin, too narrow for the long date, so the fields
    // have to scroll.
    ASSERT_TRUE(ctrl.Create(WS_VISIBLE | GXBDT_SPIN, CRect(20, 20, 150, 44), &m_owner, 7));
    ctrl.SetFormatType(CGXBDateTimeCtrl::FormatLongDate);
    ctrl.SetFocus();
    ctrl.FirstEditableGadget();
    EXPECT_EQ(ctrl.GetScrollOffset(), 0);
    ctrl.LastEditableGadget();
    EXPECT_GT(ctrl.GetScrollOffset(), 0);
    const CGXBDTGadget* pLast = ctrl.GetGadget(int(ctrl.GetGadgets().size()) - 1);
    CRect rcClient;
    ctrl.GetClientRect(&rcClient);
    // The last field's scrolled right edge stays left of the client width less the spin's width,
    // so the spin does not cover it.
    EXPECT_LE(pLast->GetRect().right - ctrl.GetScrollOffset(), rcClient.right - ctrl.GetGadget(0)->GetRect().Width());
    // A click finds the field by its scrolled place; the fixed spin by its own.
    const CPoint onLast(pLast->GetRect().CenterPoint().x - ctrl.GetScrollOffset(), 12);
    EXPECT_EQ(ctrl.GadgetFromPoint(onLast), int(ctrl.GetGadgets().size()) - 1);
    EXPECT_EQ(ctrl.GadgetFromPoint(ctrl.GetGadget(0)->GetRect().CenterPoint()), 0);
}

TEST_F(DateTimeTest, CalendarMessagesWithoutACalendarAreIgnored)
{
    Ctrl ctrl;
    Make(ctrl, "MM/dd/yyyy", T(2001, 3, 15), 0);
    // Without GXBDT_DROPDOWN there is no calendar, so both report messages are ignored and F4
    // opens nothing.
    ctrl.SendMessage(GXB_WM_CALCHOSEN);
    ctrl.SendMessage(GXB_WM_CALCLOSED);
    Type("{F4}");
    EXPECT_EQ(ctrl.GetCalendar(), nullptr) << "no calendar without its style bit";
    EXPECT_EQ(Str(ctrl.GetDateTime()), "2001-03-15 00:00:00");
    EXPECT_EQ(m_owner.changes, 0);
}

TEST_F(DateTimeTest, RebuildingStopsTheGadgetsTimers)
{
    Ctrl ctrl;
    Make(ctrl, "MMMM yyyy", T(2001, 3, 15), GXBDT_SPIN);
    // After March, 's' selects September and starts the list's prefix timer; rebuilding the format
    // must stop it before the 3000 ms pass.
    Type("s");  // the list's prefix timer runs
    EXPECT_EQ(ctrl.GetDateTime().GetMonth(), 9);
    ctrl.SetCustomFormat("yyyy MMMM");
    PvAdvanceTime(3000);
    // A running spin rebuilt under the pointer.
    const auto* spin = dynamic_cast<const CGXBDTSpinGadget*>(ctrl.GetGadget(0));
    ASSERT_NE(spin, nullptr);
    const CPoint up = Screen(ctrl, spin->GetUpRect().CenterPoint());
    PvInputMouseMove(up.x, up.y);
    PvInputMouseButton(PV_BUTTON_LEFT, true);
    PvAdvanceTime(700);
    // The year is read after 700 ms of repetition. WM_SETTINGCHANGE then rebuilds the gadgets, and
    // the year must not change during the next 3000 ms even while the button is still held.
    const int year = ctrl.GetDateTime().GetYear();
    ctrl.SendMessage(WM_SETTINGCHANGE);
    PvAdvanceTime(3000);
    PvInputMouseButton(PV_BUTTON_LEFT, false);
    PvPumpMessages();
    EXPECT_EQ(ctrl.GetDateTime().GetYear(), year);
    // After the release, the rebuilt control no longer holds the mouse capture.
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
