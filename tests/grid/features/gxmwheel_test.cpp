// The wheel, wheel-button panning and auto-scroll over a headless grid window, on the test clock.

#include "tests/grid/core/window/gridwnd_fixture.h"

#include <string>
#include <vector>

#include "grid/features/gxautoscroll.h"
#include "grid/features/gxmwheel.h"
#include "platform/sys/system.h"
#include "platform/ui/splitter.h"

namespace {

// Sets the wheel lines as the desktop's settings would, and makes the grid read them again.
void SetWheelLines(int nLines)
{
    // The system setting is changed first. TRUE then makes the grid read it again instead of
    // keeping its cached value, as the settings test shows.
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, UINT(nLines), nullptr, 0);
    GXGetMouseWheelScrollLines(TRUE);
}

class WheelTest : public GridWindowTest {
protected:
    void TearDown() override
    {
        // Restores 3 lines so each later test starts from that value.
        SetWheelLines(3);
        GridWindowTest::TearDown();
    }
    CTestGridWnd& MakeWheelGrid(DWORD dwBars = WS_VSCROLL | WS_HSCROLL)
    {
        // 1000 rows, 40 columns and a 600 x 400 window. dwBars decides which scroll bars exist,
        // and the wheel direction depends on them.
        CTestGridWnd& grid = MakeGrid(1000, 40, 600, 400, WS_VISIBLE | dwBars);
        grid.InstallIntelliMousePlugin();
        return grid;
    }
    // The cast holds because MakeWheelGrid installed the plug-in.
    CGXIntelliMousePlugin& Mouse() { return *static_cast<CGXIntelliMousePlugin*>(m_grid->GetIntelliMousePlugin()); }
    CPoint GridScreenPoint(CPoint client)
    {
        // Cursor placement and the cursor checks use screen coordinates, while cell positions are
        // client ones.
        m_grid->ClientToScreen(&client);
        return client;
    }
    static CPoint Cursor()
    {
        POINT p{};
        ::GetCursorPos(&p);
        return p;
    }
};

// Records the scroll and zoom messages a window without a grid gets.
class CScrollLogWnd : public CWnd {
public:
    // Each entry is "V" or "H" with the scroll code from wParam's low word, or "Z" with a new
    // zoom.
    std::vector<std::string> m_log;
    // Answered to WM_GX_GETZOOM; setting it to 0 makes the window report no zoom.
    int m_nZoom = 100;
    CScrollBar* m_pBar = nullptr;  // a bar of its own outside the window, as a splitter pane has
    // Only the vertical bar can be redirected, as a splitter pane's would be.
    CScrollBar* GetScrollBarCtrl(int nBar) const override { return nBar == SB_VERT ? m_pBar : nullptr; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_VSCROLL: m_log.push_back("V" + std::to_string(LOWORD(wParam))); return 0;
        case WM_HSCROLL: m_log.push_back("H" + std::to_string(LOWORD(wParam))); return 0;
        case WM_GX_GETZOOM: return m_nZoom;
        case WM_GX_SETZOOM:
            m_nZoom = int(wParam);
            m_log.push_back("Z" + std::to_string(m_nZoom));
            return 0;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

// WM_MOUSEWHEEL's wParam: the key flags and the signed delta.
WPARAM WheelParam(UINT nKeys, int nDelta) { return WPARAM(nKeys & 0xFFFF) | (WPARAM(WORD(short(nDelta))) << 16); }

// A splitter that logs the scroll messages its panes' bars send it.
class CScrollLogSplitter : public CSplitterWnd {
public:
    std::vector<std::string> m_log;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_VSCROLL) {
            // A "b" is appended when lParam names a bar, so a bar's message can be told apart from
            // a plain one.
            m_log.push_back("V" + std::to_string(LOWORD(wParam)) + (lParam ? "b" : ""));
            return 0;
        }
        return CSplitterWnd::WindowProc(message, wParam, lParam);
    }
};

std::string Join(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

}  // namespace

TEST_F(WheelTest, WheelScrollsAndZooms)
{
    struct Case {
        const char* name;
        int nLines = 3;
        UINT nKeys = 0;
        int nDelta = 0;
        DWORD dwBars = 0;
        int nZoom = 0;
        ROWCOL nTop = 0, nLeft = 0;  // after the notch, from top row 10 and left column 10; 0: a page
        int nZoomAfter = 0;
    };
    const DWORD kBoth = WS_VSCROLL | WS_HSCROLL;
    // With 3 lines a notch is 120, so -120 gives 3 rows, -40 gives one and -20 gives none. -1
    // lines means a page per notch. Ctrl zooms 100 to 90 away or 110 toward, and the 50 and 200
    // cases stay where they are.
    const Case cases[] = {
        {.name = "3 lines, a notch toward", .nLines = 3, .nDelta = -120, .dwBars = kBoth, .nTop = 13, .nLeft = 10},
        {.name = "3 lines, a notch away", .nLines = 3, .nDelta = 120, .dwBars = kBoth, .nTop = 7, .nLeft = 10},
        {.name = "delta 40 is one line", .nLines = 3, .nDelta = -40, .dwBars = kBoth, .nTop = 11, .nLeft = 10},
        {.name = "delta 20 is nothing", .nLines = 3, .nDelta = -20, .dwBars = kBoth, .nTop = 10, .nLeft = 10},
        {.name = "a page a notch", .nLines = -1, .nDelta = -120, .dwBars = kBoth, .nTop = 0, .nLeft = 10},
        {.name = "Shift scrolls across",
         .nLines = 3,
         .nKeys = MK_SHIFT,
         .nDelta = -120,
         .dwBars = kBoth,
         .nTop = 10,
         .nLeft = 13},
        {.name = "no vertical bar scrolls across",
         .nLines = 3,
         .nDelta = -120,
         .dwBars = WS_HSCROLL,
         .nTop = 10,
         .nLeft = 13},
        {.name = "Ctrl away at 100",
         .nLines = 3,
         .nKeys = MK_CONTROL,
         .nDelta = 120,
         .dwBars = kBoth,
         .nZoom = 100,
         .nTop = 10,
         .nLeft = 10,
         .nZoomAfter = 90},
        {.name = "Ctrl toward at 100",
         .nLines = 3,
         .nKeys = MK_CONTROL,
         .nDelta = -120,
         .dwBars = kBoth,
         .nZoom = 100,
         .nTop = 10,
         .nLeft = 10,
         .nZoomAfter = 110},
        {.name = "Ctrl away at 50",
         .nLines = 3,
         .nKeys = MK_CONTROL,
         .nDelta = 120,
         .dwBars = kBoth,
         .nZoom = 50,
         .nTop = 10,
         .nLeft = 10,
         .nZoomAfter = 50},
        {.name = "Ctrl toward at 200",
         .nLines = 3,
         .nKeys = MK_CONTROL,
         .nDelta = -120,
         .dwBars = kBoth,
         .nZoom = 200,
         .nTop = 10,
         .nLeft = 10,
         .nZoomAfter = 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeWheelGrid(c.dwBars);
        SetWheelLines(c.nLines);
        // Zoom is set only in the Ctrl cases; 0 leaves the grid's default.
        if (c.nZoom) grid.SetZoom(c.nZoom);
        grid.SetTopRow(10);
        grid.SetLeftCol(10);
        // A page: the last row shown whole becomes the top row.
        const ROWCOL nPageTop = grid.LastFullyVisibleRow();
        grid.SendMessage(WM_MOUSEWHEEL, WheelParam(c.nKeys, c.nDelta), 0);
        // nTop 0 selects the page case.
        EXPECT_EQ(grid.GetTopRow(), c.nTop ? c.nTop : nPageTop);
        EXPECT_EQ(grid.GetLeftCol(), c.nLeft);
        if (c.nZoom) {
            EXPECT_EQ(grid.GetZoom(), c.nZoomAfter);
        }
        // The grid is destroyed before the next case builds its own.
        m_grid.reset();
    }
}

TEST_F(WheelTest, SettingChangeReadsTheWheelLinesAgain)
{
    CTestGridWnd& grid = MakeWheelGrid();
    // The cache now holds 3; the next line changes only the system value, without a refresh.
    SetWheelLines(3);
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 5, nullptr, 0);
    EXPECT_EQ(GXGetMouseWheelScrollLines(), 3);  // cached until told
    grid.SendMessage(WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(GXGetMouseWheelScrollLines(), 5);
}

// Without a grid the plug-in drives the window with its messages.
TEST_F(WheelTest, WithoutAGridTheWindowGetsMessages)
{
    CScrollLogWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                             CRect(0, 0, 200, 200), m_frame.get(), 5));
    CGXMouseWheelPlugin plugin;
    ASSERT_TRUE(plugin.PlugIn(&wnd));
    auto wheel = [&](UINT keys, int delta) {
        LRESULT r = 0;
        BOOL bStop = FALSE;
        // Returns whether the plug-in handled the message; the window's log shows what it sent.
        return plugin.HandlePluginMessage(WM_MOUSEWHEEL, WheelParam(keys, delta), 0, r, bStop);
    };
    SetWheelLines(3);
    EXPECT_TRUE(wheel(0, -120));
    // 3 lines give three SB_LINEDOWN (1) messages, then SB_ENDSCROLL (8).
    EXPECT_EQ(Join(wnd.m_log), "V1 V1 V1 V8");
    wnd.m_log.clear();
    EXPECT_TRUE(wheel(MK_SHIFT, 240));
    // Shift with two notches away gives six SB_LINELEFT (0) messages: 2 notches x 3 lines.
    EXPECT_EQ(Join(wnd.m_log), "H0 H0 H0 H0 H0 H0 H8");
    wnd.m_log.clear();
    SetWheelLines(-1);
    EXPECT_TRUE(wheel(0, 120));
    // At -1 lines a notch away becomes one SB_PAGEUP (2).
    EXPECT_EQ(Join(wnd.m_log), "V2 V8");
    wnd.m_log.clear();
    EXPECT_TRUE(wheel(MK_CONTROL, 120));
    EXPECT_EQ(Join(wnd.m_log), "Z90");
    wnd.m_log.clear();
    EXPECT_FALSE(wheel(MK_CONTROL | MK_SHIFT, 120));  // not a combination of the wheel's
    EXPECT_TRUE(wnd.m_log.empty());
    wnd.m_nZoom = 0;  // no zoom support
    // With no zoom reported, the Ctrl notch still counts as handled but sends nothing.
    EXPECT_TRUE(wheel(MK_CONTROL, 120));
    EXPECT_TRUE(wnd.m_log.empty());

    // A pane whose bar belongs to a splitter: the splitter scrolls, told which bar.
    SetWheelLines(3);
    CScrollLogSplitter splitter;
    ASSERT_TRUE(splitter.CreateStatic(m_frame.get(), 1, 1));
    CScrollBar bar;
    // A vertical bar parented by the splitter; the pane reports it through GetScrollBarCtrl.
    ASSERT_TRUE(bar.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 16, 100), &splitter, 7));
    wnd.m_pBar = &bar;
    EXPECT_TRUE(wheel(0, -120));
    // The same three lines and end go to the splitter, each naming the bar, and the pane gets
    // none.
    EXPECT_EQ(Join(splitter.m_log), "V1b V1b V1b V8b");
    EXPECT_TRUE(wnd.m_log.empty());
    wnd.m_pBar = nullptr;
    wnd.DestroyWindow();
}

TEST_F(WheelTest, AClickReleasedQuicklyEndsPanningAHeldOneGoesOn)
{
    CTestGridWnd& grid = MakeWheelGrid();
    // A point in the middle of the 600 x 400 client area, in screen coordinates.
    const CPoint start = GridScreenPoint(CPoint(300, 200));
    PvInputMouseMove(start.x, start.y);
    PvPumpMessages();

    SCOPED_TRACE("a click released within 400 ms without moving");
    PvInputMouseButton(PV_BUTTON_MIDDLE, true);
    PvPumpMessages();
    ASSERT_TRUE(Mouse().IsPanning());
    // While panning, the cursor stays at start - (15,15), the centre of the 30 x 30 origin mark
    // checked next.
    EXPECT_EQ(Cursor(), start - CSize(15, 15));
    EXPECT_EQ(::GetCapture(), grid.GetSafeHwnd());
    ASSERT_NE(Mouse().GetOriginWnd(), nullptr);
    CRect mark;
    Mouse().GetOriginWnd()->GetWindowRect(&mark);
    EXPECT_EQ(mark.Size(), CSize(30, 30));
    EXPECT_EQ(mark.CenterPoint(), start - CSize(15, 15));
    EXPECT_EQ(Mouse().GetCursorId(), UINT(GX_IDC_PAN_NONE));
    // 300 ms is within the 400 ms a click may last.
    PvAdvanceTime(300);
    PvInputMouseButton(PV_BUTTON_MIDDLE, false);
    PvPumpMessages();
    EXPECT_FALSE(Mouse().IsPanning());
    // The cursor returns to where the press was, and nothing scrolled.
    EXPECT_EQ(Cursor(), start);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Mouse().GetOriginWnd(), nullptr);
    EXPECT_EQ(grid.GetTopRow(), 1u);

    SCOPED_TRACE("held still for longer: panning goes on after release, until the next press");
    PvInputMouseButton(PV_BUTTON_MIDDLE, true);
    PvPumpMessages();
    // 500 ms held still exceeds the click limit, so the release does not end panning.
    PvAdvanceTime(500);
    PvInputMouseButton(PV_BUTTON_MIDDLE, false);
    PvPumpMessages();
    EXPECT_TRUE(Mouse().IsPanning());
    PvInputMouseButton(PV_BUTTON_MIDDLE, true);
    PvPumpMessages();
    EXPECT_FALSE(Mouse().IsPanning());
    PvInputMouseButton(PV_BUTTON_MIDDLE, false);
    PvPumpMessages();
    EXPECT_EQ(Cursor(), start);
}

TEST_F(WheelTest, PanningStepsAndCursorsByDistanceAndDirection)
{
    struct Case {
        const char* name;
        CPoint offset;
        int nRows, nCols;  // scrolled by the first step
        UINT nCursor;
    };
    // Offsets from the panning origin: 7 pixels is too close to scroll, 36 scrolls one line and 60
    // scrolls eleven. The cursor shows the direction.
    const Case cases[] = {
        {"7 below: nothing", CPoint(0, 7), 0, 0, GX_IDC_PAN_NONE},
        {"36 below: one row", CPoint(0, 36), 1, 0, GX_IDC_PAN_DOWN},
        {"60 below: eleven rows", CPoint(0, 60), 11, 0, GX_IDC_PAN_DOWN},
        {"60 above", CPoint(3, -60), -11, 0, GX_IDC_PAN_UP},
        {"36 right", CPoint(36, 5), 0, 1, GX_IDC_PAN_RIGHT},
        {"36 left", CPoint(-36, 5), 0, -1, GX_IDC_PAN_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeWheelGrid();
        // Starts mid-sheet so that scrolling up or left has room.
        grid.SetTopRow(100);
        grid.SetLeftCol(20);
        const CPoint start = GridScreenPoint(CPoint(300, 200));
        PvInputMouseMove(start.x, start.y);
        PvInputMouseButton(PV_BUTTON_MIDDLE, true);
        PvPumpMessages();
        ASSERT_TRUE(Mouse().IsPanning());
        // The origin is where panning moved the cursor; each offset is measured from there.
        const CPoint origin = Cursor();
        ::SetCursorPos(origin.x + c.offset.x, origin.y + c.offset.y);
        // 10 ms of test time gives the first panning step.
        PvAdvanceTime(10);
        EXPECT_EQ(int(grid.GetTopRow()) - 100, c.nRows);
        EXPECT_EQ(int(grid.GetLeftCol()) - 20, c.nCols);
        EXPECT_EQ(Mouse().GetCursorId(), c.nCursor);
        EXPECT_NE(Mouse().GetOriginWnd(), nullptr);  // shown again after the step
        PvInputMouseButton(PV_BUTTON_MIDDLE, false);
        PvPumpMessages();
        // Moved away, or released at once: the release ends panning.
        EXPECT_FALSE(Mouse().IsPanning());
        m_grid.reset();
    }
}

TEST_F(WheelTest, LeftButtonCancelModeOrAWheelNotchStopPanning)
{
    struct Case {
        const char* name;
        void (*act)(CTestGridWnd&);
        ROWCOL nTopAfter;
    };
    // The mouse buttons and cancel mode stop panning without scrolling. The wheel notch stops it
    // and then scrolls 3 rows, from 1 to 4.
    const Case cases[] = {
        {"left button", [](CTestGridWnd& g) { g.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)); }, 1},
        {"right button", [](CTestGridWnd& g) { g.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10)); }, 1},
        {"cancel mode", [](CTestGridWnd& g) { g.SendMessage(WM_CANCELMODE); }, 1},
        {"wheel notch, then scrolled by it",
         [](CTestGridWnd& g) { g.SendMessage(WM_MOUSEWHEEL, WheelParam(0, -120), 0); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeWheelGrid();
        SetWheelLines(3);
        const CPoint start = GridScreenPoint(CPoint(300, 200));
        PvInputMouseMove(start.x, start.y);
        PvInputMouseButton(PV_BUTTON_MIDDLE, true);
        PvPumpMessages();
        PvAdvanceTime(500);  // held still: panning goes on after the release
        PvInputMouseButton(PV_BUTTON_MIDDLE, false);
        PvPumpMessages();
        ASSERT_TRUE(Mouse().IsPanning());
        c.act(grid);
        EXPECT_FALSE(Mouse().IsPanning());
        EXPECT_EQ(Cursor(), start);
        EXPECT_EQ(grid.GetTopRow(), c.nTopAfter);
        PvAdvanceTime(50);  // no timer left
        EXPECT_EQ(grid.GetTopRow(), c.nTopAfter);
        m_grid.reset();
    }
}

class AutoScrollTest : public WheelTest {
protected:
    // The cast holds for every grid, which always has this plug-in.
    CGXAutoScrollPlugin& Auto() { return *static_cast<CGXAutoScrollPlugin*>(m_grid->GetAutoScrollPlugin()); }
    // Lets n ticks of the 10 ms timer pass.
    void Ticks(int n) { PvAdvanceTime(DWORD(10 * n)); }
};

TEST_F(AutoScrollTest, HeldBelowTheGridItScrollsFasterUpToEighty)
{
    // 100000 rows, so 200 ticks never reach the last row.
    CTestGridWnd& grid = MakeGrid(100000, 10, 600, 400, WS_VISIBLE | WS_VSCROLL);
    ASSERT_NE(grid.GetAutoScrollPlugin(), nullptr);  // every grid has it
    // y = 500 is below the 400-pixel-high window.
    const CPoint below = GridScreenPoint(CPoint(300, 500));
    ::SetCursorPos(below.x, below.y);
    grid.StartAutoScroll(TRUE, FALSE);
    std::vector<int> speeds;
    ROWCOL nTop = grid.GetTopRow();
    for (int i = 0; i < 200; ++i) {
        Ticks(1);
        // Records each speed once, when it changes.
        if (speeds.empty() || speeds.back() != Auto().GetSpeed()) speeds.push_back(Auto().GetSpeed());
    }
    ASSERT_TRUE(Auto().IsRunning());
    EXPECT_GT(grid.GetTopRow(), nTop);
    // 1, 3, 5, ... 79, 80: two more each step once the interval is spent, and 80 stays.
    ASSERT_GE(speeds.size(), 2u);
    // Each recorded speed is the one before plus 2, capped at 80; for example, 79 goes to 80.
    for (size_t i = 1; i < speeds.size(); ++i) EXPECT_EQ(speeds[i], std::min(speeds[i - 1] + 2, 80));
    EXPECT_EQ(speeds.back(), 80);
    EXPECT_EQ(Auto().GetStepInterval(), 0);
    nTop = grid.GetTopRow();
    Ticks(1);
    // At speed 80 a tick scrolls 80 / 10 = 8 rows.
    EXPECT_EQ(grid.GetTopRow(), nTop + 8);  // a step of speed / 10 rows each tick

    SCOPED_TRACE("a shrinking distance starts over");
    // 450 is nearer the grid than 500.
    const CPoint nearer = GridScreenPoint(CPoint(300, 450));
    ::SetCursorPos(nearer.x, nearer.y);
    Ticks(1);
    EXPECT_EQ(Auto().GetSpeed(), 1);

    SCOPED_TRACE("button up stops it");
    grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    EXPECT_FALSE(Auto().IsRunning());
    // The button-up message also ends the grid's drag.
    EXPECT_TRUE(grid.IsDragEnded());
    nTop = grid.GetTopRow();
    Ticks(20);
    EXPECT_EQ(grid.GetTopRow(), nTop);
}

TEST_F(AutoScrollTest, InsideTheCellsNothingScrolls)
{
    CTestGridWnd& grid = MakeGrid(1000, 10, 600, 400, WS_VISIBLE | WS_VSCROLL);
    const CPoint inside = GridScreenPoint(CPoint(300, 200));
    ::SetCursorPos(inside.x, inside.y);
    grid.StartAutoScroll(TRUE, TRUE);
    Ticks(50);
    EXPECT_EQ(grid.GetTopRow(), 1u);
    // Inside the cells the speed never rises above its start of 1.
    EXPECT_EQ(Auto().GetSpeed(), 1);
    grid.SendMessage(WM_CANCELMODE);
    EXPECT_FALSE(Auto().IsRunning());
}

// A keyboard drag repeats its key; another key, its release or the focus leaving stop it.
TEST_F(AutoScrollTest, KeyboardDragRepeatsItsKeyUntilStopped)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"another key", WM_KEYDOWN, VK_LEFT},
        {"Esc", WM_KEYDOWN, VK_ESCAPE},
        {"key up", WM_KEYUP, VK_DOWN},
        {"focus loss", WM_KILLFOCUS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeGrid(1000, 10, 600, 400, WS_VISIBLE | WS_VSCROLL);
        grid.PlaceCurrentCell(1, 1);
        // VK_DOWN is the key repeated on each step.
        grid.SetKeyAutoScroll(TRUE, VK_DOWN);
        grid.StartAutoScroll(TRUE, FALSE);
        // 100 ticks is one second of test time.
        Ticks(100);
        ROWCOL nRow = 0, nCol = 0;
        ASSERT_TRUE(grid.QueryCurrentCell(nRow, nCol));
        EXPECT_GT(nRow, 1u);  // the key repeated
        grid.SendMessage(c.message, c.wParam, 1);
        EXPECT_FALSE(Auto().IsRunning());
        ASSERT_TRUE(grid.QueryCurrentCell(nRow, nCol));
        // The row reached when stopping; 50 further ticks must leave it there.
        const ROWCOL nStopped = nRow;
        Ticks(50);
        ASSERT_TRUE(grid.QueryCurrentCell(nRow, nCol));
        EXPECT_EQ(nRow, nStopped);
        // Keyed auto-scroll is switched off, keeping its key, before the grid is destroyed.
        grid.SetKeyAutoScroll(FALSE, grid.GetAutoScrollKey());
        m_grid.reset();
    }
}

// A mouse drag held beyond an edge scrolls that way, and the selection (or the dragged rows'
// drop place) follows: the press itself starts auto-scrolling, as every grid has it.
TEST_F(AutoScrollTest, AMouseDragHeldPastAnEdgeScrollsAndTheSelectionFollows)
{
    struct Case {
        const char* name;
        ROWCOL nTop, nLeft;  // scrolled there first
        ROWCOL nRow, nCol;   // the cell pressed (column 0: its row header, the row selected first)
        CPoint held;         // where the pointer is held, in the grid's client coordinates
        bool bDown, bRight;  // which way it must scroll
        bool bVert;
    };
    const Case cases[] = {
        {"below", 1, 1, 3, 2, CPoint(300, 460), true, false, true},
        {"above", 500, 1, 505, 2, CPoint(300, -40), false, false, true},
        {"right", 1, 1, 3, 2, CPoint(660, 200), false, true, false},
        {"left", 1, 20, 3, 22, CPoint(-40, 200), false, false, false},
        {"dragging a selected row below", 1, 1, 4, 0, CPoint(300, 460), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeGrid(1000, 40, 600, 400, WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
        grid.SetTopRow(c.nTop);
        grid.SetLeftCol(c.nLeft);
        // For the row-header case the row is selected first, so the press drags the selected row.
        if (c.nCol == 0) grid.GetParam()->AddSelectedRange(CGXCellRange().SetRows(c.nRow, c.nRow));
        // Paint first so that the last visible row and column read next are current.
        grid.UpdateWindow();
        const ROWCOL nTop = grid.GetTopRow(), nLeft = grid.GetLeftCol();
        // The last rows and columns shown before scrolling; the selection must reach past them.
        const ROWCOL nLastRow = grid.LastVisibleRow(), nLastCol = grid.LastVisibleCol();
        const CPoint press = GridScreenPoint(grid.CellToRect(c.nRow, c.nCol).CenterPoint());
        PvInputMouseMove(press.x, press.y);
        PvInputMouseButton(PV_BUTTON_LEFT, true);
        PvPumpMessages();
        const CPoint held = GridScreenPoint(c.held);
        PvInputMouseMove(held.x, held.y);
        PvPumpMessages();
        // 150 ticks is 1.5 s held outside the cells.
        Ticks(150);
        ASSERT_TRUE(Auto().IsRunning());
        // The axis not being scrolled must stay put; the scrolled one must have moved more than 10
        // rows or 3 columns.
        if (c.bVert) {
            EXPECT_EQ(grid.GetLeftCol(), nLeft);
            if (c.bDown)
                EXPECT_GT(grid.GetTopRow(), nTop + 10);
            else
                EXPECT_LT(grid.GetTopRow(), nTop - 10);
        } else {
            EXPECT_EQ(grid.GetTopRow(), nTop);
            if (c.bRight)
                EXPECT_GT(grid.GetLeftCol(), nLeft + 3);
            else
                EXPECT_LT(grid.GetLeftCol(), nLeft - 3);
        }
        if (c.nCol != 0) {
            // The selection runs from the pressed cell to the cells scrolled in.
            const CGXRangeList& sel = grid.GetParam()->GetSelection();
            ASSERT_FALSE(sel.IsEmpty());
            // The last range is the one the drag extends.
            const CGXCellRange& r = *static_cast<const CGXCellRange*>(sel.GetTail());
            if (c.bVert && c.bDown)
                EXPECT_GT(r.bottom, nLastRow);
            else if (c.bVert)
                EXPECT_LT(r.top, nTop);
            else if (c.bRight)
                EXPECT_GT(r.right, nLastCol);
            else
                EXPECT_LT(r.left, nLeft);
        }
        // Back inside the cells it stops scrolling; the release ends it.
        const CPoint inside = GridScreenPoint(CPoint(300, 200));
        PvInputMouseMove(inside.x, inside.y);
        PvPumpMessages();
        // Five ticks let any step already under way finish before the position is taken.
        Ticks(5);
        const ROWCOL nStoppedTop = grid.GetTopRow(), nStoppedLeft = grid.GetLeftCol();
        Ticks(50);
        EXPECT_EQ(grid.GetTopRow(), nStoppedTop);
        EXPECT_EQ(grid.GetLeftCol(), nStoppedLeft);
        // The release stops auto-scroll and ends the drag.
        PvInputMouseButton(PV_BUTTON_LEFT, false);
        PvPumpMessages();
        EXPECT_FALSE(Auto().IsRunning());
        EXPECT_TRUE(grid.IsDragEnded());
        m_grid.reset();
    }
}
