// The current cell, the keys and the mouse of the grid core, with the edit control as the cell.

#include "gxgridfixture.h"

namespace {

// A row and column pair; Current answers {0, 0} when there is no current cell.
struct Cell {
    ROWCOL row, col;
};

class CurrentCellTest : public GridFixture {
protected:
    void SetUp() override
    {
        // The frozen row, hidden row and disabled cell are what the key cases move around. Down
        // from (2, 2) lands on (4, 2) because (3, 2) is disabled, and down from (4, 2) lands on
        // (6, 2) because row 5 is hidden.
        GridFixture::SetUp();
        // One frozen row, a hidden row 5 and a disabled cell (3, 2).
        m_grid->SetFrozenRows(1, 0);
        m_grid->StoreHideRow(5, TRUE);
        CGXStyle disabled;
        disabled.SetEnabled(FALSE);
        SetStyle(3, 2, disabled);
    }

    Cell Current()
    {
        Cell c{0, 0};
        // When no cell is current, {0, 0} is returned instead of whatever QueryCurrentCell left in
        // c.
        if (!m_grid->QueryCurrentCell(c.row, c.col)) return {0, 0};
        return c;
    }

    // Makes the cell current with its edit window active, holding sText as typed text.
    void Editing(ROWCOL r, ROWCOL c, const char* pszText)
    {
        // Activating the edit and setting its text leaves it modified, holding an unstored change.
        // The move, Esc and refusal tests depend on that pending change.
        ASSERT_TRUE(m_grid->PlaceCurrentCell(r, c, 0));
        CGXEditControl* pEdit = Edit();
        ASSERT_NE(pEdit, nullptr);
        pEdit->SetActive(TRUE);
        pEdit->SetEditText(pszText);
        ASSERT_TRUE(pEdit->IsModified());
    }

    void SendToEdit(UINT message, WPARAM wParam)
    {
        // Sent synchronously to the edit's own window, so the message takes the path real typing
        // takes rather than the grid's key handler. An lParam of 1 is a repeat count of one.
        CWnd* pWnd = Edit()->GetWindow();
        ASSERT_NE(pWnd, nullptr);
        pWnd->SendMessage(message, wParam, 1);
    }
};

TEST_F(CurrentCellTest, KeysMoveTheCurrentCell)
{
    // Default members let each case name only what differs. bHandled is what Key must return.
    struct Case {
        const char* name;
        Cell from;
        UINT vk;
        bool ctrl = false, shift = false, alt = false;
        WORD wEnter = 0;
        Cell to;
        BOOL bHandled = TRUE;
    };
    const Case cases[] = {
        {.name = "down skips the disabled cell", .from = {2, 2}, .vk = VK_DOWN, .to = {4, 2}},
        {.name = "down skips the hidden row", .from = {4, 2}, .vk = VK_DOWN, .to = {6, 2}},
        {.name = "up skips the hidden row", .from = {6, 2}, .vk = VK_UP, .to = {4, 2}},
        {.name = "up at the top edge stays", .from = {1, 2}, .vk = VK_UP, .to = {1, 2}},
        {.name = "left at the edge stays", .from = {2, 1}, .vk = VK_LEFT, .to = {2, 1}},
        {.name = "right at the edge stays", .from = {2, 6}, .vk = VK_RIGHT, .to = {2, 6}},
        {.name = "down from the frozen row", .from = {1, 3}, .vk = VK_DOWN, .to = {2, 3}},
        {.name = "ctrl+down: last row", .from = {2, 2}, .vk = VK_DOWN, .ctrl = true, .to = {20, 2}},
        {.name = "ctrl+up: first scrolled row", .from = {10, 3}, .vk = VK_UP, .ctrl = true, .to = {2, 3}},
        {.name = "ctrl+right: last column", .from = {4, 2}, .vk = VK_RIGHT, .ctrl = true, .to = {4, 6}},
        {.name = "ctrl+home", .from = {10, 4}, .vk = VK_HOME, .ctrl = true, .to = {2, 1}},
        {.name = "ctrl+end", .from = {2, 2}, .vk = VK_END, .ctrl = true, .to = {20, 6}},
        {.name = "tab", .from = {2, 2}, .vk = VK_TAB, .to = {2, 3}},
        {.name = "shift+tab", .from = {2, 2}, .vk = VK_TAB, .shift = true, .to = {2, 1}},
        {.name = "enter, direction 0, stays", .from = {2, 3}, .vk = VK_RETURN, .to = {2, 3}},
        {.name = "enter moves down", .from = {2, 3}, .vk = VK_RETURN, .wEnter = 3, .to = {3, 3}},
        {.name = "alt+enter stays",
         .from = {2, 3},
         .vk = VK_RETURN,
         .alt = true,
         .wEnter = 3,
         .to = {2, 3},
         .bHandled = FALSE},
        {.name = "ctrl+enter stays",
         .from = {2, 3},
         .vk = VK_RETURN,
         .ctrl = true,
         .wEnter = 3,
         .to = {2, 3},
         .bHandled = FALSE},
        {.name = "shift+enter stays",
         .from = {2, 3},
         .vk = VK_RETURN,
         .shift = true,
         .wEnter = 3,
         .to = {2, 3},
         .bHandled = FALSE},
    };
    // Each case places its start cell and sets its own Enter direction, because an earlier case
    // leaves the direction changed. In these cases ctrl+up from (10, 3) stops at row 2, below the
    // frozen row 1. Alt, ctrl or shift with Enter returns FALSE and does not move.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_grid->PlaceCurrentCell(c.from.row, c.from.col, 0));
        m_grid->GetParam()->SetEnterKeyDirection(c.wEnter);
        EXPECT_EQ(Key(c.vk, c.ctrl, c.shift, c.alt), c.bHandled);
        EXPECT_EQ(Current().row, c.to.row);
        EXPECT_EQ(Current().col, c.to.col);
    }
}

TEST_F(CurrentCellTest, MoveAtTheEdgeAnswersFalse)
{
    // Row 20 is the last row, so direction 3 has nowhere to go and answers FALSE, while direction
    // 1 moves the cell to row 19.
    ASSERT_TRUE(m_grid->PlaceCurrentCell(20, 2, 0));
    EXPECT_FALSE(m_grid->MoveCurrentCell(3, 1, TRUE));
    EXPECT_TRUE(m_grid->MoveCurrentCell(1, 1, TRUE));
    EXPECT_EQ(Current().row, 19u);
}

TEST_F(CurrentCellTest, PageDownNearTheEndTakesTheLastEnabledCellAbove)
{
    CGXStyle disabled;
    disabled.SetEnabled(FALSE);
    // With rows 19 and 20 of column 3 disabled, a page down from row 10 cannot reach the end and
    // settles on row 18, the last enabled cell above.
    SetStyle(19, 3, disabled);
    SetStyle(20, 3, disabled);
    ASSERT_TRUE(m_grid->PlaceCurrentCell(10, 3, 0));
    EXPECT_TRUE(Key(VK_NEXT));
    EXPECT_EQ(Current().row, 18u);
    EXPECT_EQ(Current().col, 3u);
}

TEST_F(CurrentCellTest, EscDuringMouseCaptureOnlyCancelsIt)
{
    Editing(4, 4, "typed");
    // The fixture window takes the mouse capture, so Esc has a capture to cancel. The edit must
    // keep its typed text and stay active.
    m_wnd.SetCapture();
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Current().row, 4u);
    CString s;
    Edit()->GetCellValueText(s);
    EXPECT_STREQ(s, "typed") << "the edit was not cancelled";
    EXPECT_TRUE(Edit()->IsActive());
}

TEST_F(CurrentCellTest, KeysTypedBeforeAMoveNeverReachTheNewCell)
{
    Editing(2, 2, "a");
    CWnd* pEditWnd = Edit()->GetWindow();
    pEditWnd->ShowWindow(SW_SHOW);
    pEditWnd->SetFocus();
    // The characters are only queued. The move below runs before they are pumped, and neither the
    // old cell (2, 2) nor the new cell (2, 3) may receive them.
    pEditWnd->PostMessage(WM_CHAR, 'x', 1);
    pEditWnd->PostMessage(WM_CHAR, 'y', 1);
    ASSERT_TRUE(m_grid->MoveCurrentCell(4, 1, TRUE));
    PvPumpMessages();
    EXPECT_STREQ(Value(2, 2), "a");
    EXPECT_STREQ(Value(2, 3), "");
    CString s;
    Edit()->GetCellValueText(s);
    EXPECT_STREQ(s, "");
}

TEST_F(CurrentCellTest, RefusedValueShowsTheWarningOnceAndKeepsTheCell)
{
    struct Case {
        const char* name;
        const char* warning;
        size_t boxes;
        ROWCOL col;
    };
    // The first case expects one box carrying its warning. The second sets no message attribute,
    // and a refusal then shows no box.
    const Case cases[] = {{"with a warning", "Please enter a number from 10 to 20", 1, 4}, {"empty warning", "", 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // s_boxes is cleared so that each case counts only its own boxes.
        s_boxes.clear();
        CGXStyle range;
        range.SetUserAttribute(GX_IDS_UA_VALID_MIN, "10").SetUserAttribute(GX_IDS_UA_VALID_MAX, "20");
        // The message attribute is set only for a non-empty warning, so the second case has none
        // at all.
        if (*c.warning) range.SetUserAttribute(GX_IDS_UA_VALID_MSG, c.warning);
        SetStyle(6, c.col, range);
        ASSERT_TRUE(m_grid->PlaceCurrentCell(6, c.col, 0));
        m_grid->GetParam()->SetEnterKeyDirection(3);
        // Typed as a user types: the first character through the grid, the next into the window.
        m_grid->ProcessKeyMessage(WM_CHAR, '2', 1);
        SendToEdit(WM_CHAR, '5');
        SendToEdit(WM_KEYDOWN, VK_RETURN);
        // "25" lies outside 10 to 20. The cell stays at row 6 with the edit active and holding
        // "25", and nothing is stored.
        ASSERT_EQ(s_boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(s_boxes[0], c.warning);
        }
        EXPECT_EQ(Current().row, 6u);
        EXPECT_EQ(Current().col, c.col);
        CString s;
        Edit()->GetCellValueText(s);
        EXPECT_STREQ(s, "25");
        EXPECT_TRUE(Edit()->IsActive());
        EXPECT_STREQ(Value(6, c.col), "");
        // A value in range is stored and the cell moves on.
        Edit()->SetEditText("15");
        SendToEdit(WM_KEYDOWN, VK_RETURN);
        EXPECT_STREQ(Value(6, c.col), "15");
        EXPECT_EQ(Current().row, 7u);
        EXPECT_EQ(s_boxes.size(), c.boxes);
    }
}

// Bounds take a text as a number by the rule the record fields store by: the whole text, blanks
// around it aside.
TEST_F(CurrentCellTest, BoundsTakeOnlyAWholeNumber)
{
    CGXStyle range;
    range.SetUserAttribute(GX_IDS_UA_VALID_MIN, "10")
        .SetUserAttribute(GX_IDS_UA_VALID_MAX, "20")
        .SetUserAttribute(GX_IDS_UA_VALID_MSG, "From 10 to 20");
    SetStyle(6, 4, range);
    m_grid->GetParam()->SetEnterKeyDirection(3);  // Enter moves down
    struct Case {
        const char* text;
        bool taken;
    };
    // Refused: trailing characters ("12x", "1e1x"), a hex form, "nan", and "25", which is out of
    // range. Taken: " 15 " with its blanks, "1.2e1", which is 12, and "\t11" with a leading tab.
    const Case cases[] = {{"12x", false}, {"0x12", false}, {"nan", false},  {"1e1x", false},
                          {"25", false},  {" 15 ", true},  {"1.2e1", true}, {"\t11", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        s_boxes.clear();
        Editing(6, 4, c.text);
        SendToEdit(WM_KEYDOWN, VK_RETURN);
        EXPECT_EQ(s_boxes.size(), c.taken ? 0u : 1u);
        EXPECT_EQ(Current().row, c.taken ? 7u : 6u);
        if (c.taken) {
            // A taken value is stored exactly as typed, blanks and all.
            EXPECT_STREQ(Value(6, 4), c.text);
        } else {
            EXPECT_STREQ(Value(6, 4), "");
            // After a refusal the edit still holds the rejected text. This call is made before the
            // next case enters Editing again.
            m_grid->StoreCurrentCellEdit(FALSE);
        }
    }
}

TEST_F(CurrentCellTest, PlacingBeyondTheGridKeepsTheCellBeingEdited)
{
    Editing(4, 3, "kept");
    // Row 50 and column 99 lie beyond the 20 rows and 6 columns. Both placements fail and leave
    // the cell being edited in place.
    EXPECT_FALSE(m_grid->PlaceCurrentCell(50, 3, 0x0A));
    EXPECT_FALSE(m_grid->PlaceCurrentCell(4, 99, 0x0A));
    EXPECT_EQ(Current().row, 4u);
    EXPECT_EQ(Current().col, 3u);
    EXPECT_TRUE(Edit()->IsActive());
    EXPECT_TRUE(Edit()->IsModified());
    CString s;
    Edit()->GetCellValueText(s);
    EXPECT_STREQ(s, "kept");
    EXPECT_STREQ(Value(4, 3), "") << "nothing stored";
}

TEST_F(CurrentCellTest, CancelModeWhileTrackingCommitsAndEndsTheCurrentCell)
{
    // With these activate flags, the left press in the middle of (4, 3) makes that cell current
    // and starts mouse tracking. Cancel mode must then store "done", end the current cell, stop
    // the tracking and release the capture.
    m_grid->GetParam()->SetActivateCellFlags(0x01);
    const CPoint pt = m_grid->CellToRect(4, 3).CenterPoint();
    m_grid->OnGridLButtonDown(MK_LBUTTON, pt);
    ASSERT_EQ(Current().row, 4u);
    ASSERT_NE(m_grid->GetMouseTracking(), 0u);
    Edit()->SetActive(TRUE);
    Edit()->SetEditText("done");
    m_wnd.SendMessage(WM_CANCELMODE);
    EXPECT_STREQ(Value(4, 3), "done");
    ROWCOL r = 0, c = 0;
    EXPECT_FALSE(m_grid->QueryCurrentCell(r, c));
    EXPECT_EQ(m_grid->GetMouseTracking(), 0u);
    EXPECT_EQ(::GetCapture(), nullptr);
}

// ---- Mouse ----

class CountingControl : public CGXStatic {
public:
    using CGXStatic::CGXStatic;
    // Counts the presses and releases the grid forwards to this cell control.
    int m_nDowns = 0, m_nUps = 0;
    BOOL OnLeftButtonDown(ROWCOL r, ROWCOL c, UINT f, CPoint p) override
    {
        ++m_nDowns;
        return CGXStatic::OnLeftButtonDown(r, c, f, p);
    }
    BOOL OnLeftButtonUp(ROWCOL r, ROWCOL c, UINT f, CPoint p) override
    {
        ++m_nUps;
        return CGXStatic::OnLeftButtonUp(r, c, f, p);
    }
};

class ClickGrid : public CGXGridCore {
public:
    using CGXGridCore::CGXGridCore;
    std::vector<UINT> m_clicks;
    BOOL OnLeftCellClick(ROWCOL r, ROWCOL c, UINT flags) override
    {
        // Records the flags of each left cell click so a test can inspect the last one.
        m_clicks.push_back(flags);
        return CGXGridCore::OnLeftCellClick(r, c, flags);
    }
};

class MouseTest : public CurrentCellTest {
protected:
    void SetUp() override
    {
        CurrentCellTest::SetUp();
        // The window's grid pointer is cleared before reset deletes the old grid, and set to the
        // new ClickGrid afterwards. The frozen and hidden rows of the base setup are not reapplied
        // to the new grid; only the counts and the disabled cell are.
        m_wnd.m_pGrid = nullptr;
        m_grid.reset(m_click = new ClickGrid(&m_wnd));
        m_wnd.m_pGrid = m_grid.get();
        m_grid->Initialize();
        m_grid->SetRowCount(20);
        m_grid->SetColCount(6);
        CGXStyle disabled;
        disabled.SetEnabled(FALSE);
        SetStyle(3, 2, disabled);
        m_pCounting = new CountingControl(m_grid.get());
        m_grid->RegisterControl(kCountingId, m_pCounting, FALSE, FALSE);
        CGXStyle counted;
        counted.SetControl(kCountingId);
        // Cells (5, 5) and (6, 5) use the counting control, so clicks on them can be counted.
        SetStyle(5, 5, counted);
        SetStyle(6, 5, counted);
        ASSERT_TRUE(m_grid->PlaceCurrentCell(2, 2, 0));
    }
    // The centre of a cell's rectangle, so each click lands inside that cell.
    CPoint At(ROWCOL r, ROWCOL c) { return m_grid->CellToRect(r, c).CenterPoint(); }

    static constexpr WORD kCountingId = 30001;
    ClickGrid* m_click = nullptr;
    CountingControl* m_pCounting = nullptr;
};

TEST_F(MouseTest, AClickMovesTheCellAndItsControlSeesThePress)
{
    m_grid->OnGridLButtonDown(MK_LBUTTON, At(5, 5));
    EXPECT_EQ(Current().row, 5u);
    EXPECT_EQ(Current().col, 5u);
    EXPECT_EQ(m_pCounting->m_nDowns, 1);
    EXPECT_TRUE(m_grid->HasMouseCapture());
    m_grid->OnGridLButtonUp(0, At(5, 5));
    EXPECT_EQ(m_pCounting->m_nUps, 1);
    EXPECT_FALSE(m_grid->HasMouseCapture());
}

TEST_F(MouseTest, ASecondButtonCancelsTracking)
{
    m_grid->OnGridLButtonDown(MK_LBUTTON, At(4, 4));
    ASSERT_TRUE(m_grid->HasMouseCapture());
    // A right press while the left is tracking cancels the tracking and releases the capture. The
    // cell stays at (4, 4), the cell of the left press.
    m_grid->OnGridRButtonDown(MK_LBUTTON | MK_RBUTTON, At(6, 4));
    EXPECT_FALSE(m_grid->HasMouseCapture());
    EXPECT_EQ(m_grid->GetMouseTracking(), 0u);
    EXPECT_EQ(Current().row, 4u) << "the second press is ignored";
}

TEST_F(MouseTest, AClickOnADisabledCellOrBelowTheGridChangesNothing)
{
    m_grid->OnGridLButtonDown(MK_LBUTTON, At(3, 2));
    EXPECT_EQ(Current().row, 2u);
    EXPECT_EQ(Current().col, 2u);
    EXPECT_FALSE(m_grid->HasMouseCapture());
    EXPECT_EQ(m_grid->GetMouseTracking(), 0u);

    const CRect last = m_grid->CellToRect(20, 2);
    // 20 pixels below the last row's rectangle hits no cell, so the current cell and the capture
    // stay as they were.
    m_grid->OnGridLButtonDown(MK_LBUTTON, CPoint(last.CenterPoint().x, last.bottom + 20));
    EXPECT_EQ(Current().row, 2u);
    EXPECT_EQ(Current().col, 2u);
    EXPECT_FALSE(m_grid->HasMouseCapture());
}

TEST_F(MouseTest, AReleaseOverAnotherCellIsNotAClickOnThePressedOne)
{
    m_grid->OnGridLButtonDown(MK_LBUTTON, At(4, 4));
    m_grid->OnGridMouseMove(MK_LBUTTON, At(6, 4));
    m_grid->OnGridLButtonUp(0, At(6, 4));
    ASSERT_FALSE(m_click->m_clicks.empty());
    // After the press on (4, 4), a drag and release on (6, 4) reports a click whose flags include
    // 0x10 but not 0x40.
    EXPECT_FALSE(m_click->m_clicks.back() & 0x40);
    EXPECT_TRUE(m_click->m_clicks.back() & 0x10);
}

}  // namespace
