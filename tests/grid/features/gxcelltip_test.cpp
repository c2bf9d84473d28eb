// Plug-ins and cell tips over a headless grid window, on the test clock.

#include "tests/grid/core/window/gridwnd_fixture.h"
#include "tests/grid/gxbmpfile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "grid/controls/gxstatic.h"
#include "grid/core/gxctrl.h"
#include "grid/core/gxdib.h"
#include "grid/features/gxcelltip.h"
#include "grid/features/gxmwheel.h"
#include "platform/gdi/gdi.h"

namespace {

// Handles one private message through its message map; logs what it saw.
class CSpyPlugin : public CGXPluginComponent {
public:
    // Keeps a reference to the log, so the vector must outlive the plug-in; the id is both what it
    // logs and, times ten, what it answers.
    CSpyPlugin(std::vector<int>& log, int id, BOOL bHandle) : m_log(log), m_id(id), m_bHandle(bHandle) {}
    static constexpr UINT kMsg = WM_USER + 9;
    // Setting m_bHandled from m_bHandle decides whether the grid stops at this plug-in. In the
    // test below, plug-in 1 declines and plug-in 2 handles, so both are logged and the message
    // returns 2 * 10 = 20.
    afx_msg LRESULT OnSpy(WPARAM, LPARAM)
    {
        m_log.push_back(m_id);
        m_bHandled = m_bHandle;
        return m_id * 10;
    }

protected:
    DECLARE_MESSAGE_MAP()
    std::vector<int>& m_log;
    int m_id;
    BOOL m_bHandle;
};

BEGIN_MESSAGE_MAP(CSpyPlugin, CGXPluginComponent)
    ON_MESSAGE(kMsg, OnSpy)
END_MESSAGE_MAP()

const char kLong[] = "A text far too long for its narrow cell";
const char kLong2[] = "Another text that runs well past its cell";

// Each test builds its grid through the fixture's MakeGrid, held in m_grid, and resets it to start
// a case afresh.
class CellTipTest : public GridWindowTest {
protected:
    // A 30-row, 6-column grid with scroll bars and a tip delay of 500, which the tests pass as 499
    // then 1 on the test clock. Rows 2 to 4 of column 1 get texts too long for the cell; row 3's
    // differs, so a move between rows 2 and 3 shows whether the tip's text changed.
    CTestGridWnd& MakeTipGrid(BOOL bHeaderTips = FALSE, BOOL bEditTips = FALSE, int w = 600, int h = 400)
    {
        CTestGridWnd& grid = MakeGrid(30, 6, w, h, WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
        grid.InstallCellTipPlugin(nullptr, bHeaderTips, bEditTips, 500);
        grid.SetValueRange(CGXCellRange(2, 1), kLong);
        grid.SetValueRange(CGXCellRange(3, 1), kLong2);
        grid.SetValueRange(CGXCellRange(4, 1), kLong);
        return grid;
    }
    // The cast holds only once MakeTipGrid or InstallCellTipPlugin has put a cell tip plug-in on
    // m_grid.
    CGXCellTipPlugin& Tips() { return *static_cast<CGXCellTipPlugin*>(m_grid->GetCellTipPlugin()); }
    // The screen point of a cell's centre (or an offset from its top-left).
    CPoint CellPoint(ROWCOL nRow, ROWCOL nCol, CPoint offset = CPoint(-1, -1))
    {
        // CellToRect gives client coordinates; the default offset's negative x picks the centre,
        // any other offset counts from the top-left corner, so (3, 3) lands 3 pixels right of and
        // below the corner. The point is then made a screen point for the input functions.
        CRect r = m_grid->CellToRect(nRow, nCol);
        CPoint p = offset.x < 0 ? r.CenterPoint() : r.TopLeft() + offset;
        m_grid->ClientToScreen(&p);
        return p;
    }
    void MoveTo(CPoint p)
    {
        // Pumping lets the grid act on the move before the test advances the clock.
        PvInputMouseMove(p.x, p.y);
        PvPumpMessages();
    }
    CString TipText()
    {
        // Empty when no tip is shown.
        CString s;
        if (CGXCellTipWnd* p = Tips().GetShownTipWnd()) p->GetWindowText(s);
        return s;
    }
    // The cell text's extent in the grid's font at its zoom.
    CSize TextExtent(ROWCOL nRow, ROWCOL nCol)
    {
        // Composing the style gives the font the grid draws the cell with; the old font is put
        // back before the memory DC goes away.
        CGXStyle style;
        m_grid->ComposeCellStyle(nRow, nCol, style);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* pOld = m_grid->SelectStyleFont(&dc, style);
        const CSize size = dc.GetTextExtent(style.GetValue());
        dc.SelectObject(pOld);
        return size;
    }
};

}  // namespace

TEST_F(CellTipTest, PluginHearsTheGridWindowWhichKeepsItsOwnObject)
{
    std::vector<int> log;
    CTestGridWnd& grid = MakeGrid(10, 5);
    const HWND h = grid.GetSafeHwnd();
    // The first plug-in is on the heap so it can be deleted in the middle of the test.
    auto first = std::make_unique<CSpyPlugin>(log, 1, FALSE);
    CSpyPlugin second(log, 2, TRUE);
    ASSERT_TRUE(first->PlugIn(&grid));
    ASSERT_TRUE(second.PlugIn(&grid));
    grid.AddPlugin(first.get());
    grid.AddPlugin(&second);
    // The plug-in shares the grid's window handle, yet the permanent map still gives back the grid
    // object.
    EXPECT_EQ(first->GetSafeHwnd(), h);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &grid);

    // The first that handles ends the walk with its result.
    EXPECT_EQ(grid.SendMessage(CSpyPlugin::kMsg), 20);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    // The grid still gets its own messages.
    grid.SendMessage(WM_GX_LOCKREDRAW, 1);
    EXPECT_TRUE(grid.GetParam()->IsRedrawLocked());

    // A plug-in let go does not take the window with it.
    auto& plugins = const_cast<std::vector<CGXPluginComponent*>&>(grid.GetPlugins());
    // Taken out of the grid's list before it is deleted, so the grid never walks into a freed
    // plug-in; afterwards only plug-in 2 is logged.
    plugins.erase(std::find(plugins.begin(), plugins.end(), first.get()));
    first.reset();
    ASSERT_TRUE(::IsWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &grid);
    grid.SendMessage(WM_GX_LOCKREDRAW, 0);
    EXPECT_FALSE(grid.GetParam()->IsRedrawLocked());
    log.clear();
    EXPECT_EQ(grid.SendMessage(CSpyPlugin::kMsg), 20);
    EXPECT_EQ(log, (std::vector<int>{2}));

    // Installed plug-ins go with the grid (auto-scroll comes with every grid); the window
    // outlives each of them.
    grid.InstallCellTipPlugin();
    grid.InstallIntelliMousePlugin();
    grid.InstallIntelliMousePlugin();  // once per grid
    // Auto-scroll, plug-in 2, the cell tip and one mouse-wheel plug-in make four; the cell tip
    // plug-in goes to the front.
    EXPECT_EQ(grid.GetPlugins().size(), 4u);
    EXPECT_EQ(grid.GetPlugins().front(), grid.GetCellTipPlugin());
    grid.DestroyWindow();
    EXPECT_FALSE(::IsWindow(h));
    // The stack plug-in is left with a null handle once the grid's window is gone.
    EXPECT_EQ(second.GetSafeHwnd(), nullptr);
}

TEST_F(CellTipTest, TipFollowsTheMouseOnTheTestClock)
{
    CTestGridWnd& grid = MakeTipGrid();
    CGXCellTipPlugin& tips = Tips();

    SCOPED_TRACE("no tip before the delay, a tip at it with the cell's text and size");
    MoveTo(CellPoint(2, 1));
    // 499 shows nothing and one more unit shows the tip, so the delay is exactly 500.
    PvAdvanceTime(499);
    EXPECT_FALSE(tips.IsTipShown());
    PvAdvanceTime(1);
    ASSERT_TRUE(tips.IsTipShown());
    EXPECT_EQ(tips.GetShownTipId(), GX_CELLTIP_TEXT);
    EXPECT_EQ(TipText(), kLong);
    CGXCellTipWnd* pTip = tips.GetShownTipWnd();
    ASSERT_NE(pTip, nullptr);
    CRect rectTip;
    pTip->GetWindowRect(&rectTip);
    const CSize text = TextExtent(2, 1);
    // The tip is the text's extent plus 6 pixels across and 2 down.
    EXPECT_EQ(rectTip.Size(), CSize(text.cx + 6, text.cy + 2));
    EXPECT_TRUE(pTip->IsWindowVisible());
    EXPECT_TRUE(pTip->GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_GE(rectTip.left, 0);
    EXPECT_LE(rectTip.right, GetSystemMetrics(SM_CXSCREEN));

    SCOPED_TRACE("another cell while a tip shows replaces it at once");
    // With a tip shown, a new cell's tip comes without waiting for the delay.
    MoveTo(CellPoint(3, 1));
    EXPECT_TRUE(tips.IsTipShown());
    EXPECT_EQ(tips.GetTipRow(), 3u);
    EXPECT_EQ(TipText(), kLong2);

    SCOPED_TRACE("a fitting text shows none");
    // Column 2 holds no text in row 5, so nothing overflows.
    MoveTo(CellPoint(5, 2));
    EXPECT_FALSE(tips.IsTipShown());
    PvAdvanceTime(600);
    EXPECT_FALSE(tips.IsTipShown());

    SCOPED_TRACE("moving within one cell does not restart the delay");
    // The two moves are 300 and 200 apart; the tip shows at a total of 500 only if the second move
    // kept the first one's timer.
    MoveTo(CellPoint(4, 1, CPoint(3, 3)));
    PvAdvanceTime(300);
    MoveTo(CellPoint(4, 1, CPoint(20, 8)));
    PvAdvanceTime(200);
    EXPECT_TRUE(tips.IsTipShown());

    SCOPED_TRACE("leaving the grid hides it");
    CRect rectGrid;
    grid.GetWindowRect(&rectGrid);
    // A point 20 pixels to the right of the grid's window.
    MoveTo(CPoint(rectGrid.right + 20, rectGrid.top + 20));
    PvAdvanceTime(500);
    EXPECT_FALSE(tips.IsTipShown());
    EXPECT_FALSE(pTip->IsWindowVisible());
}

TEST_F(CellTipTest, ACoveredAreaIsOneCell)
{
    CTestGridWnd& grid = MakeTipGrid();
    // Columns 1 and 2 of row 7 become one covered cell, so moving between them keeps the timer and
    // reports column 1.
    ASSERT_TRUE(grid.SetCoveredCellsRowCol(7, 1, 7, 2));
    grid.SetValueRange(CGXCellRange(7, 1), "A covered text that still does not fit in two columns of cells");
    MoveTo(CellPoint(7, 1));
    PvAdvanceTime(300);
    MoveTo(CellPoint(7, 2));
    EXPECT_EQ(Tips().GetTipCol(), 1u);
    PvAdvanceTime(200);
    EXPECT_TRUE(Tips().IsTipShown());
}

// A click or a character hides the tip until the mouse reaches another cell and the delay
// passes again. A wheel notch, a scroll-bar scroll and a navigation key move the cells under
// the mouse: they also forget the cell, so the next move starts a new delay.
TEST_F(CellTipTest, InputHidesTheTipUntilANewDelay)
{
    // bForgetsCell tells whether the input drops the cell under the mouse: if so, a one-pixel move
    // restarts the delay on the same cell; if not, that cell stays silent until the mouse reaches
    // another.
    struct Case {
        const char* name;
        void (*act)(CTestGridWnd&, CPoint);
        BOOL bForgetsCell;
    };
    const Case cases[] = {
        {"click", [](CTestGridWnd&, CPoint p) { PvInputClick(p.x, p.y); }, FALSE},
        {"character", [](CTestGridWnd& g, CPoint) { g.SendMessage(WM_CHAR, 'x', 1); }, FALSE},
        {"wheel notch", [](CTestGridWnd&, CPoint p) { PvInputWheel(p.x, p.y, -WHEEL_DELTA); }, TRUE},
        {"scroll bar", [](CTestGridWnd& g, CPoint) { g.SendMessage(WM_VSCROLL, SB_LINEDOWN); }, TRUE},
        {"navigation key", [](CTestGridWnd& g, CPoint) { g.SendMessage(WM_KEYDOWN, VK_DOWN, 1); }, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeTipGrid();
        // The mouse-wheel plug-in makes a wheel notch scroll the grid, by three rows as checked
        // below.
        grid.InstallIntelliMousePlugin();  // the wheel's own plug-in ends the wheel's walk
        // Every row of column 2 overflows, so whatever row lies under the mouse after scrolling
        // has a tip to show.
        for (ROWCOL r = 1; r <= 30; ++r) grid.SetValueRange(CGXCellRange(r, 2), kLong);
        grid.SetFocus();
        const CPoint p = CellPoint(2, 2);
        MoveTo(p);
        PvAdvanceTime(500);
        ASSERT_TRUE(Tips().IsTipShown());
        const ROWCOL nTopBefore = grid.GetTopRow();
        c.act(grid, p);
        PvPumpMessages();
        EXPECT_FALSE(Tips().IsTipShown());
        EXPECT_FALSE(Tips().IsTimerRunning());
        // Compared as std::string so the names' contents, not their pointers, are compared.
        if (c.name == std::string("wheel notch")) {
            EXPECT_EQ(grid.GetTopRow(), nTopBefore + 3);
        }
        MoveTo(p + CSize(1, 0));
        PvAdvanceTime(499);
        EXPECT_FALSE(Tips().IsTipShown());
        PvAdvanceTime(1);
        EXPECT_EQ(Tips().IsTipShown(), c.bForgetsCell);
        if (!c.bForgetsCell) {
            // A row three below the top one, in column 2 where every text overflows, counts as
            // another cell and starts a fresh delay.
            MoveTo(CellPoint(grid.GetTopRow() + 3, 2));
            PvAdvanceTime(499);
            EXPECT_FALSE(Tips().IsTipShown());
            PvAdvanceTime(1);
            EXPECT_TRUE(Tips().IsTipShown());
        }
        // Destroys this case's grid so the next MakeTipGrid starts from nothing.
        m_grid.reset();
    }
}

TEST_F(CellTipTest, HeaderAndEditedCellsOnlyWithTheirOptions)
{
    struct Case {
        const char* name;
        // Defaults let each case name only the fields it changes.
        BOOL bHeaderTips = FALSE, bEditTips = FALSE;
        ROWCOL nRow = 0, nCol = 0;
        BOOL bEdit = FALSE;
        BOOL bTip = FALSE;
    };
    const Case cases[] = {
        {.name = "header", .nRow = 0, .nCol = 1, .bTip = FALSE},
        {.name = "header with the option", .bHeaderTips = TRUE, .nRow = 0, .nCol = 1, .bTip = TRUE},
        {.name = "edited cell", .nRow = 2, .nCol = 1, .bEdit = TRUE, .bTip = FALSE},
        {.name = "edited cell with the option", .bEditTips = TRUE, .nRow = 2, .nCol = 1, .bEdit = TRUE, .bTip = TRUE},
        {.name = "current cell not edited", .nRow = 2, .nCol = 1, .bTip = TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeTipGrid(c.bHeaderTips, c.bEditTips);
        // The header of column 1 gets a long text so a tip would be due there.
        grid.SetStyleRange(CGXCellRange(0, 1), CGXStyle().SetValue(kLong));
        grid.PlaceCurrentCell(2, 1);
        if (c.bEdit) {
            grid.SetFocus();
            // Typing a character starts editing the current cell, which activates its control.
            grid.SendMessage(WM_CHAR, 'z', 1);
            ASSERT_TRUE(grid.IsCurrentCellControlActive());
        }
        if (c.bEdit) {
            // The editor's own window lies over the cell and takes the mouse there.
            EXPECT_EQ(!Tips().IsExcluded(c.nRow, c.nCol), c.bTip);
        } else {
            MoveTo(CellPoint(c.nRow, c.nCol));
            PvAdvanceTime(500);
            EXPECT_EQ(Tips().IsTipShown(), c.bTip);
        }
        m_grid.reset();
    }
}

TEST_F(CellTipTest, HiddenAndZeroSizeRowsAndColumnsNever)
{
    CTestGridWnd& grid = MakeTipGrid();
    // A hidden row, a row of height 0, a hidden column and a column of width 0; cell (2, 1) is the
    // one left in.
    grid.StoreHideRow(5, TRUE);
    grid.SetRowHeights(6, 6, 0);
    grid.HideCols(3, 3);
    grid.SetColWidths(4, 4, 0);
    EXPECT_TRUE(Tips().IsExcluded(5, 1));
    EXPECT_TRUE(Tips().IsExcluded(6, 1));
    EXPECT_TRUE(Tips().IsExcluded(2, 3));
    EXPECT_TRUE(Tips().IsExcluded(2, 4));
    EXPECT_FALSE(Tips().IsExcluded(2, 1));
}

TEST_F(CellTipTest, BitmapTipsAndBmpTextInAnEditCell)
{
    // Only id 4711 loads, as a 40 by 50 grey bitmap; any other id fails.
    PvSetBitmapResourceLoader([](UINT id, LPCTSTR, std::vector<BYTE>& out) {
        if (id != 4711) return false;
        out = GreyBmp(40, 50);
        return true;
    });
    CTestGridWnd& grid = MakeTipGrid();
    // A static control shows the bitmap named by its value, so its tip is the bitmap at its own
    // size; the edit cell below keeps the same words as plain text.
    grid.SetStyleRange(CGXCellRange(8, 1), CGXStyle().SetControl(GX_IDS_CTRL_STATIC).SetValue("#BMP(4711)"));
    grid.SetValueRange(CGXCellRange(9, 1), "#BMP(4711) in an edit cell is a text that is long");

    MoveTo(CellPoint(8, 1));
    PvAdvanceTime(500);
    ASSERT_TRUE(Tips().IsTipShown());
    EXPECT_EQ(Tips().GetShownTipId(), GX_CELLTIP_BITMAP);
    CRect rect;
    Tips().GetShownTipWnd()->GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(40, 50));

    // A tip is already shown, so the edit cell's text tip replaces it at once.
    MoveTo(CellPoint(9, 1));
    EXPECT_EQ(Tips().GetShownTipId(), GX_CELLTIP_TEXT);
    EXPECT_EQ(TipText(), "#BMP(4711) in an edit cell is a text that is long");
    // The loader and the bitmap pool are shared, so they are cleared for the tests that follow.
    PvSetBitmapResourceLoader(nullptr);
    CGXDIBPool::GetPool()->RemoveAll();
}

// Why a cell needs a tip, at the grid's and the screen's edges.
TEST_F(CellTipTest, NeedsTipReasons)
{
    struct Case {
        const char* name;
        ROWCOL nRow = 0, nCol = 0;
        const char* pszText = "";
        DWORD nHAlign = 0;
        BOOL bEllipsis = FALSE;
        BOOL bWrap = FALSE;
        int nFontSize = 0;
        BOOL bAtScreenEdge = FALSE;
        int nBits = 0;
    };
    const Case cases[] = {
        {.name = "fits", .nRow = 2, .nCol = 2, .pszText = "ab", .nBits = 0},
        {.name = "too wide", .nRow = 2, .nCol = 2, .pszText = kLong, .nBits = GX_TIP_WIDER},
        {.name = "wrapped lines that fit", .nRow = 2, .nCol = 2, .pszText = "ab cd", .bWrap = TRUE, .nBits = 0},
        {.name = "wrapped lines cut off below",
         .nRow = 2,
         .nCol = 2,
         .pszText = kLong,
         .bWrap = TRUE,
         .nBits = GX_TIP_TALLER},
        {.name = "too tall", .nRow = 2, .nCol = 2, .pszText = "ab", .nFontSize = 40, .nBits = GX_TIP_TALLER},
        {.name = "off the grid's right edge",
         .nRow = 2,
         .nCol = 5,
         .pszText = "ab",
         .nHAlign = 2,
         .nBits = GX_TIP_GRID_HORZ},
        {.name = "below the grid", .nRow = 12, .nCol = 2, .pszText = "ab", .nBits = GX_TIP_GRID_VERT},
        {.name = "off the screen's right edge",
         .nRow = 2,
         .nCol = 5,
         .pszText = "ab",
         .nHAlign = 2,
         .bAtScreenEdge = TRUE,
         .nBits = GX_TIP_GRID_HORZ | GX_TIP_SCREEN_HORZ},
        {.name = "below the screen",
         .nRow = 12,
         .nCol = 2,
         .pszText = "ab",
         .bAtScreenEdge = TRUE,
         .nBits = GX_TIP_GRID_VERT | GX_TIP_SCREEN_VERT},
        {.name = "centred with dots",
         .nRow = 2,
         .nCol = 2,
         .pszText = kLong,
         .nHAlign = 1,
         .bEllipsis = TRUE,
         .nBits = GX_TIP_WIDER},
        {.name = "right-aligned with dots",
         .nRow = 2,
         .nCol = 2,
         .pszText = kLong,
         .nHAlign = 2,
         .bEllipsis = TRUE,
         .nBits = GX_TIP_WIDER},
        {.name = "right-aligned without dots runs off the grid's left",
         .nRow = 2,
         .nCol = 1,
         .pszText = kLong,
         .nHAlign = 2,
         .nBits = GX_TIP_WIDER | GX_TIP_GRID_HORZ | GX_TIP_SCREEN_HORZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestGridWnd& grid = MakeTipGrid(FALSE, FALSE, 1000, 800);
        const CSize screen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        // The frame is made 600 pixels larger than the screen each way, so the grid can be placed
        // where the screen cuts it.
        m_frame->SetWindowPos(nullptr, 0, 0, screen.cx + 600, screen.cy + 600, SWP_NOZORDER);
        // Columns of 100 and rows of 30 pixels make the cut points below known.
        grid.SetColWidths(1, 6, 100);
        grid.SetRowHeights(1, 30, 30);
        // The window's right edge cuts column 5 and its bottom edge row 12 in their middles; at
        // the screen's edge the screen cuts them at the same places.
        CRect rectWnd, rectClient;
        grid.GetWindowRect(&rectWnd);
        grid.GetClientRect(&rectClient);
        // What the window adds around its client area: borders and scroll bars.
        const CSize bars(rectWnd.Width() - rectClient.Width(), rectWnd.Height() - rectClient.Height());
        // The client width ends 50 pixels into column 5, half its width; the height ends 8 pixels
        // into row 12. If column 5 began at 400, the client would be 450 wide and the window 450
        // plus bars.cx.
        const int cx = grid.CellToRect(2, 5).left + 50 + bars.cx, cy = grid.CellToRect(12, 2).top + 8 + bars.cy;
        CPoint at(10, 10);
        if (c.bAtScreenEdge) {
            // The window runs past the screen by its non-client size, so the screen's edge lies
            // where the client's edge did.
            at = CPoint(screen.cx - cx + bars.cx, screen.cy - cy + bars.cy);
            // SetWindowPos places a child in its parent's client coordinates, so the screen point
            // is converted through the frame.
            m_frame->ScreenToClient(&at);
        }
        grid.SetWindowPos(nullptr, at.x, at.y, cx, cy, SWP_NOZORDER);
        CGXStyle style;
        style.SetValue(c.pszText).SetWrapText(c.bWrap);
        // Cases with 0 keep the default alignment; 1 centres and 2 aligns right.
        if (c.nHAlign) style.SetHorizontalAlignment(c.nHAlign);
        if (c.bEllipsis) style.SetUserAttribute(GX_IDS_UA_ELLIPSISTYPE, "1");
        if (c.nFontSize) style.SetFont(CGXFont().SetSize(c.nFontSize));
        grid.SetStyleRange(CGXCellRange(c.nRow, c.nCol), style);
        CGXStyle composed;
        grid.ComposeCellStyle(c.nRow, c.nCol, composed);
        // The control registered for the composed style decides whether and why a tip is due.
        CGXControl* pControl = grid.GetRegisteredControl(composed.GetControl());
        ASSERT_NE(pControl, nullptr);
        // The reasons come back as bits. A long right-aligned text in column 1 overflows to the
        // left, past both the grid and the screen, so it yields three bits at once.
        EXPECT_EQ(pControl->NeedsCellTip(c.nRow, c.nCol, composed), c.nBits);
        m_grid.reset();
    }
}
