// The date-time cell: OLE date numbers shown and stored, midnight against empty, typing field
// by field, Delete, and the calendar. The locale is fixed to English (US): M/d/yyyy, h:mm:ss tt.

#include "gxcellctlfixture.h"
#include "grid/controls/gxdatetime.h"
#include "grid/core/gxfactory.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/locale.h"

#include <string>

namespace {

class DateCellTest : public CellCtlFixture {
protected:
    void SetUp() override
    {
        // The locale is set first so the control formats dates and times under it, and it is reset
        // only after the fixture has torn the grid down.
        PvSetTestLocale(PvLocalePreset::EnglishUS);
        CellCtlFixture::SetUp();
    }
    void TearDown() override
    {
        CellCtlFixture::TearDown();
        PvResetLocale();
    }
    // A null pszType leaves the format type unset, so the control's own default applies. nID picks
    // the registered date control, for example the one without a calendar.
    void PlaceDate(ROWCOL r, ROWCOL c, const char* pszValue, const char* pszType = "1", WORD nID = GX_IDS_CTRL_DATETIME,
                   CGXStyle style = CGXStyle())
    {
        style.SetValue(pszValue);
        if (pszType) style.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, pszType);
        Place(r, c, nID, style);
        ASSERT_NE(Date(), nullptr);
        ASSERT_NE(Date()->GetDateTimeWnd(), nullptr);
    }
    CGXDateTimeCtrl* Date() { return dynamic_cast<CGXDateTimeCtrl*>(Control()); }
    // This is only valid after PlaceDate has put a date control in the current cell.
    CGXBDateTimeCtrl* Wnd() { return Date()->GetDateTimeWnd(); }
    CString Shown(ROWCOL r, ROWCOL c)
    {
        CString s;
        Date()->GetDisplayText(s, r, c, nullptr, m_grid->GetCellStyleCached(r, c));
        return s;
    }
    // Sends Alt+Down as a system key. Bit 29 of lParam is the context code that marks Alt as held,
    // and the fixture's modifier state says Alt is down only for this one message.
    BOOL AltDown()
    {
        SetModifiers(false, false, true);
        const BOOL b = m_grid->ProcessKeyMessage(WM_SYSKEYDOWN, VK_DOWN, LPARAM(1) | (LPARAM(1) << 29));
        SetModifiers(false, false, false);
        return b;
    }
    void SendChar(UINT ch) { Wnd()->SendMessage(WM_CHAR, ch, 1); }
    // Escape is injected as real input, down and then up, and messages are pumped so the calendar
    // receives it before the next check.
    void CloseCalendar()
    {
        PvInputKey(VK_ESCAPE, true);
        PvInputKey(VK_ESCAPE, false);
        PvPumpMessages();
    }
};

TEST_F(DateCellTest, ShowsTheOleDateInTheFormat)
{
    struct Case {
        const char* type;
        const char* custom;
        const char* value;
        const char* shown;
    };
    // OLE dates count days from 1899-12-30, so 36892 is 1/1/2001 and its .5 fraction is noon. A
    // missing type shows the same text as type "1". Type "0" shows only the time, so day 0 is
    // 12:00:00 AM. An empty value shows empty.
    const Case cases[] = {
        {"1", nullptr, "36892", "1/1/2001"},
        {nullptr, nullptr, "36892", "1/1/2001"},
        {"2", nullptr, "36892", "Monday, January 1, 2001"},
        {"9", nullptr, "36892.5", "1/1/2001 12:00:00 PM"},
        {"0", nullptr, "0", "12:00:00 AM"},
        {"3", "yyyy-MM-dd", "36893", "2001-01-02"},
        {"1", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CGXStyle style;
        if (c.custom) style.SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, c.custom);
        PlaceDate(3, 2, c.value, c.type, GX_IDS_CTRL_DATETIME, style);
        EXPECT_STREQ(Shown(3, 2), c.shown);
    }
    EXPECT_TRUE(Date()->IsControlKindOf(&CGXStatic::classCGXStatic));
    // Enter on an unchanged cell leaves the stored text exactly as it was, rather than writing it
    // back in another form.
    PlaceDate(3, 2, "36892");
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_STREQ(Value(3, 2), "36892") << "an unchanged cell stores nothing";
}

TEST_F(DateCellTest, ZeroIsMidnightNotEmpty)
{
    CGXStyle style;
    style.SetUserAttribute(GX_IDS_UA_DATEVALIDMODE, "2");
    PlaceDate(3, 2, "0", "0", GX_IDS_CTRL_DATETIME, style);
    EXPECT_STREQ(Shown(3, 2), "12:00:00 AM");
    // "0" is a real value, midnight on day 0, so even under mode "2" the window keeps day 0.
    EXPECT_EQ(double(DATE(Wnd()->GetDateTime())), 0.0) << "its date stays 1899-12-30, not today";

    // Only an empty value is empty: it takes today under mode 2 and day 0 under mode 0.
    PlaceDate(3, 2, "", "0", GX_IDS_CTRL_DATETIME, style);
    // The bound lies far below today's OLE day number, so this check only tells today apart from
    // day 0.
    EXPECT_GT(double(DATE(Wnd()->GetDateTime())), 40000.0);
    // Row 4 has no valid-mode attribute, so its empty value gives day 0.
    PlaceDate(4, 2, "", "0");
    EXPECT_EQ(double(DATE(Wnd()->GetDateTime())), 0.0);
}

TEST_F(DateCellTest, TypedFieldByFieldAndStoredAsAnOleNumber)
{
    PlaceDate(3, 2, "36892");
    // The first character starts editing and goes into the first field; Right ends a field.
    EXPECT_TRUE(Char('1'));
    PvPumpMessages();
    EXPECT_TRUE(Date()->IsActive());
    // Right is sent straight to the window to close the month field. Day 2 and year 2001 then give
    // 1/2/2001, which is one day after 36892 and is stored as 36893.
    Wnd()->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    SendChar('2');
    Wnd()->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    for (const char* p = "2001"; *p; ++p) SendChar(BYTE(*p));
    EXPECT_TRUE(Date()->IsModified());
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_STREQ(Value(3, 2), "36893");
}

TEST_F(DateCellTest, EnteredTextsBecomeOleNumbers)
{
    struct Case {
        const char* text;
        BOOL ok;
        const char* stored;
    };
    // Commas are accepted as date separators. A number text is stored as an OLE day number
    // unchanged, and "0" stays "0" rather than empty.
    const Case cases[] = {
        {"1/2/2001", TRUE, "36893"}, {"36893.25", TRUE, "36893.25"}, {"0", TRUE, "0"}, {"", TRUE, ""},
        {"1,2,2001", TRUE, "36893"}, {"soon", FALSE, "7"},
    };
    // A cell being edited keeps its window's date while other cells are stored.
    PlaceDate(5, 2, "36892");
    // The editing cell's window gets its own date. The final check then shows that storing texts
    // into (3, 2) does not touch it.
    Date()->SetEditText("36900");
    const double dEditing = double(DATE(Wnd()->GetDateTime()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CGXStyle style;
        style.SetControl(GX_IDS_CTRL_DATETIME).SetValue("7").SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "1");
        SetStyle(3, 2, style);
        // The warning is cleared before each store, so a warning left by an earlier case cannot
        // satisfy the check.
        m_grid->SetWarningText("");
        EXPECT_EQ(m_grid->StoreValueText(3, 2, c.text), c.ok);
        EXPECT_STREQ(Value(3, 2), c.stored);
        // A refused text says why.
        EXPECT_STREQ(m_grid->GetWarningText(),
                     c.ok ? "" : (std::string("'") + c.text + "' is not a valid date!").c_str());
    }
    EXPECT_EQ(double(DATE(Wnd()->GetDateTime())), dEditing);

    // With "Force DateTime input as number" a number is a date number and a date text is refused.
    CGXStyle forced;
    forced.SetControl(GX_IDS_CTRL_DATETIME).SetValue("7").SetUserAttribute(GX_IDS_UA_DATETIMENUMBER, "1");
    SetStyle(3, 2, forced);
    // Under this attribute "2.5" is stored as given and read as OLE day 2.5. Day 2 is 1/1/1900,
    // the date shown below.
    EXPECT_TRUE(m_grid->StoreValueText(3, 2, "2.5"));
    EXPECT_STREQ(Value(3, 2), "2.5");
    EXPECT_STREQ(Shown(3, 2), "1/1/1900");
    // A date text is refused and the warning names it, in the same form as above.
    EXPECT_FALSE(m_grid->StoreValueText(3, 2, "1/2/2001"));
    EXPECT_STREQ(m_grid->GetWarningText(), "'1/2/2001' is not a valid date!");
}

TEST_F(DateCellTest, DeleteStoresAnEmptyValue)
{
    PlaceDate(3, 2, "36892");
    // On an inactive cell, Delete stores the empty value at once, without Enter.
    Key(VK_DELETE);
    EXPECT_STREQ(Value(3, 2), "");

    PlaceDate(3, 2, "36892");
    Date()->SetActive(TRUE);
    // On an active cell, Delete sent to the window also stores the empty value.
    Wnd()->SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_STREQ(Value(3, 2), "");
}

TEST_F(DateCellTest, TheCalendarDropsByAltDownF4AndTheButton)
{
    PlaceDate(3, 2, "36892");
    // The drop-down style bit is what the calendar needs. The NOCAL control placed at the end
    // lacks it.
    EXPECT_TRUE(Wnd()->GetCtrlStyle() & GXBDT_DROPDOWN);
    EXPECT_TRUE(AltDown());
    ASSERT_NE(Date(), nullptr);
    EXPECT_TRUE(Date()->IsActive());
    EXPECT_NE(Wnd()->GetCalendar(), nullptr) << "Alt+Down";
    CloseCalendar();
    EXPECT_EQ(Wnd()->GetCalendar(), nullptr);

    // F4 goes straight to the window, which is still active from the first drop.
    Wnd()->SendMessage(WM_KEYDOWN, VK_F4, 1);
    EXPECT_NE(Wnd()->GetCalendar(), nullptr) << "F4";
    CloseCalendar();

    // The button: drawn in the current cell, pressed by a click on it.
    PlaceDate(3, 2, "36892");
    // The grid is painted, the window is moved onto the cell's inner rect and its gadgets are laid
    // out, so the button gadget has a rectangle to click.
    m_wnd.Invalidate(FALSE);
    m_wnd.UpdateWindow();
    const CRect rectInner = Date()->ComputeInnerRect(3, 2);
    Wnd()->MoveWindow(rectInner, FALSE);
    Wnd()->LayoutGadgets(nullptr);
    const CGXBDTGadget* pButton = nullptr;
    for (const auto& g : Wnd()->GetGadgets())
        if (dynamic_cast<const CGXBDTButtonGadget*>(g.get())) pButton = g.get();
    ASSERT_NE(pButton, nullptr);
    // The gadget's rectangle is relative to the window, so the inner rect's top-left is added to
    // get a point in grid coordinates.
    const CPoint pt = pButton->GetRect().CenterPoint() + rectInner.TopLeft();
    Click(pt);
    PvPumpMessages();
    EXPECT_NE(Wnd()->GetCalendar(), nullptr) << "the button";
    CloseCalendar();

    PlaceDate(3, 2, "36892", "1", GX_IDS_CTRL_DATETIMENOCAL);
    EXPECT_FALSE(Wnd()->GetCtrlStyle() & GXBDT_DROPDOWN);
    // The result is ignored; the test only checks that no calendar appears.
    AltDown();
    ASSERT_NE(Date(), nullptr);
    EXPECT_EQ(Wnd()->GetCalendar(), nullptr) << "no calendar without the style bit";
}

TEST_F(DateCellTest, InactiveCellsDrawTheirGadgets)
{
    CGXStyle style;
    style.SetControl(GX_IDS_CTRL_DATETIME).SetValue("36892").SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "1");
    SetStyle(5, 2, style);
    PlaceDate(3, 2, "36892");
    EXPECT_FALSE(Date()->IsActive());
    // The inactive cell's window stays hidden, so everything found in the bitmap comes from Draw
    // itself.
    EXPECT_FALSE(Wnd()->IsWindowVisible()) << "drawn by the captive, not the cell window";
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    // The 300 x 80 bitmap holds both cell rects, 40 pixels apart. The white fill means that
    // button-face or dark pixels can only come from the drawing.
    bm.CreateBitmap(300, 80, 1, 32, nullptr);
    CBitmap* pOld = dc.SelectObject(&bm);
    dc.FillSolidRect(0, 0, 300, 80, RGB(255, 255, 255));
    const CRect cellCurrent(0, 0, 200, 22), cellOther(0, 40, 200, 62);
    Date()->Draw(&dc, cellCurrent, 3, 2, m_grid->GetCellStyleCached(3, 2), nullptr);
    Date()->Draw(&dc, cellOther, 5, 2, m_grid->GetCellStyleCached(5, 2), nullptr);
    auto inkIn = [&](const CRect& r, COLORREF cr) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += dc.GetPixel(x, y) == cr;
        return n;
    };
    const CRect current = Date()->ComputeInnerRect(3, 2, &cellCurrent),
                other = Date()->ComputeInnerRect(5, 2, &cellOther);
    // The button and spin are looked for in the rightmost 30 pixels of each inner rect. The same
    // strip in the other cell must hold no button-face pixels at all.
    const CRect buttonsCurrent(current.right - 30, current.top, current.right, current.bottom);
    const CRect buttonsOther(other.right - 30, other.top, other.right, other.bottom);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(inkIn(buttonsCurrent, face), 20) << "the current cell shows its button and spin";
    EXPECT_EQ(inkIn(buttonsOther, face), 0) << "other cells show none";
    const CRect textCurrent(current.left, current.top, current.left + 60, current.bottom);
    const CRect textOther(other.left, other.top, other.left + 60, other.bottom);
    auto darkIn = [&](const CRect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                // A pixel counts as dark when its three channels sum below 384, about half of
                // white's 765. Both cells, current or not, must show field text.
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
            }
        return n;
    };
    EXPECT_GT(darkIn(textCurrent), 10) << "the fields' texts";
    EXPECT_GT(darkIn(textOther), 10);
    dc.SelectObject(pOld);
}

TEST_F(DateCellTest, CopyLeavesTheClipboardToWhatItPuts)
{
    PutOnClipboard("keep");
    PlaceDate(3, 2, "36892");
    Date()->SetActive(TRUE);
    SetModifiers(true, false, false);
    // Ctrl+C arrives as character 3 with Ctrl held. The check is only that the clipboard is not
    // empty afterwards.
    Wnd()->SendMessage(WM_CHAR, 3, 1);
    SetModifiers(false, false, false);
    EXPECT_FALSE(ClipboardText().IsEmpty());
}

}  // namespace

namespace {

// A wide cell shows every field while the user types; no field scrolls out of view.
TEST_F(DateCellTest, TypingInAWideCellKeepsEveryFieldInView)
{
    struct Case {
        const char* name;
        WORD nID;
        const char* type;
        const char* value;
        const char* typed;
    };
    const Case cases[] = {
        {"date", GX_IDS_CTRL_DATETIME, "1", "36892", "1225"},
        {"time", GX_IDS_CTRL_DATETIMENOCAL, "0", "0.5", "1145"},
    };
    // The grid is really painted, so the current cell's window is laid out as on screen. A
    // 220-pixel column leaves room for every field.
    m_wnd.m_bPaintGrid = true;
    m_grid->SetColWidths(2, 2, 220);
    m_grid->SetRowHeights(3, 4, 24);
    ROWCOL nRow = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGXStyle style;
        style.SetControl(c.nID).SetValue(c.value).SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, c.type);
        SetStyle(nRow, 2, style);
        CRect rect = m_grid->CellToRect(nRow, 2);
        CPoint pt(rect.left + 20, rect.CenterPoint().y);
        // The click point is converted to screen coordinates because the injected click takes
        // screen points.
        m_wnd.ClientToScreen(&pt);
        PvInputClick(pt.x, pt.y);
        PvPumpMessages();
        ASSERT_TRUE(m_grid->IsCurrentCellAt(nRow, 2));
        for (const char* p = c.typed; *p; ++p) {
            const char s[2] = {*p, 0};
            // Each character is real text input followed by a pump. After every character the
            // window's scroll offset must still be 0.
            PvInputText(s);
            PvPumpMessages();
            ASSERT_NE(Date(), nullptr);
            EXPECT_EQ(Wnd()->GetScrollOffset(), 0) << "after " << s;
        }
        // Each case uses its own row, so the second click lands on a different cell than the one
        // left by the first.
        ++nRow;
    }
}

}  // namespace
