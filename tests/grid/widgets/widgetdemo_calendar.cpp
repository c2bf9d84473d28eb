// `widgetdemo calendar`: a month calendar with marked dates beside three date-time controls: a
// short date with its calendar button and spin, an "hh:mm:ss tt" time with a spin and a
// read-only long date. The short date has the focus at the start. At the start it prints where
// the fields and some days lie on the screen (the pop-up's days as the short date drops it); at
// exit, every value.

#include <cstdio>
#include <functional>

#include "grid/core/gxlibdata.h"
#include "grid/widgets/gxbcalendar.h"
#include "grid/widgets/gxbdatetime.h"
#include "platform/controls/controls.h"
#include "platform/win/win.h"

// Builds a frame with a month calendar and three date-time controls, prints the screen points a
// script clicks, runs the message loop, and prints every value when the frame is destroyed.
// RunCalendarDemo fills two globals that the frame procedure reads. g_hCalendar lets the frame
// show the month calendar again after a date is chosen or the calendar closes. g_printValues holds
// a lambda over this function's locals, called on WM_DESTROY while the children still exist. A
// throwaway pop-up calendar is opened and destroyed to learn where the short date's pop-up puts
// its days.
int RunCalendarDemo();

namespace {

enum : UINT { kCalendarId = 201, kShortId = 202, kTimeId = 203, kLongId = 204 };

// A read-only date-time control: every change is refused, as a read-only cell refuses it.
class ReadOnlyDateTime : public CGXBDateTimeCtrl {
public:
    // Returning FALSE refuses the change before it starts, so a step such as Up leaves the value
    // and the modified flag as they were.
    BOOL BeginFieldChange(int) override { return FALSE; }
};

std::function<void()> g_printValues;
// Set once the month calendar is created; the frame procedure checks it for null, since these
// messages may come before creation or after the loop ends.
HWND g_hCalendar = nullptr;

LRESULT CalendarFrameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case GXB_WM_CALCHOSEN:
    case GXB_WM_CALCLOSED:
        // The month calendar hides itself when a date is chosen; this one stays.
        if (g_hCalendar) ShowWindow(g_hCalendar, SW_SHOW);
        return 0;
    case WM_DESTROY:
        if (g_printValues) g_printValues();
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(h, m, w, l);
    }
}

// Fixed, locale-free layout, so the test can match exact strings such as "2001-03-15 11:45:31".
CString text(const COleDateTime& dt)
{
    CString s;
    s.Format("%04d-%02d-%02d %02d:%02d:%02d", dt.GetYear(), dt.GetMonth(), dt.GetDay(), dt.GetHour(), dt.GetMinute(),
             dt.GetSecond());
    return s;
}

// What the control shows, gadget by gadget.
CString shown(const CGXBDateTimeCtrl& c)
{
    CString s;
    // Gadgets below GetFixedCount() are skipped, so the string holds only what the format shows.
    for (int i = c.GetFixedCount(); i < int(c.GetGadgets().size()); ++i) {
        const CGXBDTGadget* g = c.GetGadget(i);
        if (auto* n = dynamic_cast<const CGXBDTNumericGadget*>(g))
            s += n->GetText();
        else if (auto* l = dynamic_cast<const CGXBDTListGadget*>(g))
            s += l->GetText();
        else if (auto* t = dynamic_cast<const CGXBDTStaticGadget*>(g))
            s += t->GetText();
    }
    return s;
}

void printField(const char* name, CGXBDateTimeCtrl& c)
{
    // The first gadget past the fixed ones is the point a script clicks to focus the field.
    CPoint pt = c.GetGadget(c.GetFixedCount())->GetRect().CenterPoint();
    c.ClientToScreen(&pt);
    std::printf("%s at %d %d\n", name, int(pt.x), int(pt.y));
}

void printDay(const char* name, CGXBCalendar& cal, int nDay)
{
    // The calendar has 42 day boxes (six weeks of seven days). Days from the neighbouring months
    // are skipped, so day 8 matches only 8 March and prints once.
    for (int i = 0; i < 42; ++i) {
        const CGXBDayBox& box = cal.GetDayBox(i);
        if (!box.m_bOtherMonth && box.m_date.GetDay() == nDay) {
            CPoint pt = box.GetRect().CenterPoint();
            cal.ClientToScreen(&pt);
            std::printf("%s day %d at %d %d\n", name, nDay, int(pt.x), int(pt.y));
        }
    }
}

void printControl(const char* name, const CGXBDateTimeCtrl& c)
{
    std::printf("%s %s \"%s\"%s\n", name, static_cast<LPCTSTR>(text(c.GetDateTime())), static_cast<LPCTSTR>(shown(c)),
                c.IsModified() ? " modified" : "");
}

}  // namespace

int RunCalendarDemo()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = CalendarFrameProc;
    wc.lpszClassName = "WidgetDemoCalendar";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    RegisterClass(&wc);
    HWND hFrame = CreateWindowEx(0, "WidgetDemoCalendar", "Widgets: calendar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                 640, 330, nullptr, nullptr, nullptr, nullptr);
    PvSetMainWindow(hFrame);
    CWnd* pFrame = CWnd::FromHandle(hFrame);
    CFont* pFont = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));

    CGXBCalendar calendar;
    // With FALSE, the date only sets the shown month; nothing is selected. The final "selected"
    // line therefore comes from a click.
    calendar.SetCurrentDate(COleDateTime(2001, 3, 15, 12, 0, 0), FALSE);
    for (int d : {8, 15, 22}) calendar.MarkDate(COleDateTime(2001, 3, d, 12, 0, 0));
    calendar.Create(WS_VISIBLE | WS_BORDER, CRect(12, 12, 292, 252), pFrame, kCalendarId);
    g_hCalendar = calendar.GetSafeHwnd();

    const char* const labels[] = {"Short date", "Time", "Read-only"};
    CStatic captions[3];
    for (int i = 0; i < 3; ++i) {
        captions[i].Create(labels[i], WS_CHILD | WS_VISIBLE, CRect(310, 22 + 40 * i, 380, 42 + 40 * i), pFrame);
        captions[i].SetFont(pFont);
    }
    CGXBDateTimeCtrl shortDate, timeOfDay;
    ReadOnlyDateTime longDate;
    shortDate.SetDateTime(COleDateTime(2001, 3, 15, 0, 0, 0));
    shortDate.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP | GXBDT_DROPDOWN | GXBDT_SPIN, CRect(390, 18, 560, 42), pFrame,
                     kShortId);
    timeOfDay.SetDateTime(COleDateTime(2001, 3, 15, 14, 5, 30));
    timeOfDay.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP | GXBDT_SPIN, CRect(390, 58, 560, 82), pFrame, kTimeId);
    // The custom format is set after Create, replacing the default layout with hours, minutes,
    // seconds and AM/PM.
    timeOfDay.SetCustomFormat("hh:mm:ss tt");
    longDate.SetDateTime(COleDateTime(2001, 3, 15, 0, 0, 0));
    longDate.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(390, 98, 620, 122), pFrame, kLongId);
    longDate.SetFormatType(CGXBDateTimeCtrl::FormatLongDate);
    // WM_SETFONT with TRUE makes each control redraw at once, so the positions printed next use
    // the final layout.
    for (CGXBDateTimeCtrl* c : {&shortDate, &timeOfDay, static_cast<CGXBDateTimeCtrl*>(&longDate)})
        c->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont->GetSafeHandle()), TRUE);

    printField("short", shortDate);
    printField("time", timeOfDay);
    printField("readonly", longDate);
    printDay("month", calendar, 8);
    printDay("month", calendar, 22);
    {
        // Where the short date's pop-up puts its days: the same pop-up, opened and closed once.
        CGXBPopupCalendar probe;
        probe.SetCurrentDate(COleDateTime(2001, 3, 15, 12, 0, 0), FALSE);
        CRect rc;
        shortDate.GetWindowRect(&rc);
        // The probe gets the short date's window rect and parent, as the real pop-up does, so its
        // day 20 lies where the dropped pop-up's will.
        if (probe.Create(0, rc, &shortDate)) printDay("popup", probe, 20);
        probe.SetChooseOnDeactivate(FALSE);
        probe.DestroyWindow();
    }
    MSG drop;
    // Drains any chosen or closed messages queued for the short date's window in that range.
    // Otherwise the probe's closing could reach the control once the loop starts and change its
    // value.
    while (PeekMessage(&drop, shortDate.GetSafeHwnd(), GXB_WM_CALCHOSEN, GXB_WM_CALCLOSED, PM_REMOVE)) {}
    std::fflush(stdout);

    g_printValues = [&] {
        printControl("short", shortDate);
        printControl("time", timeOfDay);
        printControl("readonly", longDate);
        COleDateTime sel;
        // GetSelectedDate returns false when no day was clicked, and "none" is printed instead.
        const CString selected = calendar.GetSelectedDate(sel) ? text(sel) : CString("none");
        std::printf("calendar selected %s shows %04d-%02d marks %d\n", static_cast<LPCTSTR>(selected),
                    calendar.GetCurrentDate().GetYear(), calendar.GetCurrentDate().GetMonth(),
                    int(calendar.GetMarkedDates().size()));
        // Expected to be 0 at exit, showing no pop-up is still marked active after Escape or
        // Enter.
        std::printf("popup flag %d\n", GetGridPopupActive() ? 1 : 0);
        std::fflush(stdout);
    };
    ::SetActiveWindow(hFrame);
    shortDate.SetFocus();

    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Both globals are cleared because the lambda refers to locals that die on return.
    g_printValues = nullptr;
    g_hCalendar = nullptr;
    return int(msg.wParam);
}
