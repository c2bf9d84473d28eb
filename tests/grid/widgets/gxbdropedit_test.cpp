// The drop-down edit: its button in the frame, the mouse and keys that notify, the disabled look.

#include "grid/widgets/gxbdropedit.h"

#include <gtest/gtest.h>

#include <vector>

#include "grid/core/gxstate.h"
#include "platform/gdi/dc.h"
#include "platform/sys/system.h"
#include "platform/win/pvwin.h"

namespace {

constexpr UINT kBitmapId = 20036;
constexpr UINT kMissingBitmapId = 20999;  // no picture of ours, no resource
constexpr int kEditId = 101;
constexpr int kBitmapWidth = 8;
constexpr int kBitmapHeight = 6;

// A black picture: nothing of it is button face, so the disabled look shows all of it.
std::vector<BYTE> blackBitmap()
{
    // Each BMP row is padded to a multiple of four bytes: 8 pixels × 3 bytes = 24, and (24 + 3) &
    // ~3 stays 24, so the file is 54 + 24 × 6 = 198 bytes.
    const int stride = (kBitmapWidth * 3 + 3) & ~3;
    // The 54-byte prefix is the 14-byte BMP file header plus the 40-byte info header; the zero
    // fill leaves every pixel black and every header field not set below at zero.
    std::vector<BYTE> f(54 + size_t(stride) * kBitmapHeight, 0);
    // Writes v little-endian at byte offset at, the order in which BMP header fields are stored.
    auto put32 = [&f](size_t at, DWORD v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = BYTE(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    // Total file size, then at offset 10 the start of the pixels, right after both headers.
    put32(2, DWORD(f.size()));
    put32(10, 54);
    put32(14, 40);
    // Width and height go at 18 and 22, one plane at 26 and 24 bits per pixel at 28.
    put32(18, kBitmapWidth);
    put32(22, kBitmapHeight);
    f[26] = 1;
    f[28] = 24;
    return f;
}

// The parent keeps every WM_COMMAND it gets.
class Parent : public CWnd {
public:
    struct Command {
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Command> commands;

protected:
    // Only the drop-down notification (code 0); the edit's own notifications are not counted.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == 0) commands.push_back({wParam, lParam});
        // Returning TRUE reports every command as handled, the edit's own notifications included,
        // so none goes on to default processing.
        return TRUE;
    }
};

class DropEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PvResetWindowSystem();
        // Only kBitmapId yields a picture; any other id, kMissingBitmapId among them, makes the
        // loader report failure.
        PvSetBitmapResourceLoader([](UINT nID, LPCTSTR, std::vector<BYTE>& out) {
            if (nID != kBitmapId) return false;
            out = blackBitmap();
            return true;
        });
        GXGetAppData()->m_sysColors.Refresh();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
        // The edit's window is 140 × 22 at (20, 30) in the parent's client area; the move in
        // MouseTraces keeps that size.
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 30, 160, 52), &m_parent, kEditId));
    }
    void TearDown() override
    {
        m_edit.DestroyWindow();
        m_parent.DestroyWindow();
        PvSetBitmapResourceLoader(nullptr);
    }

    // The button's centre on the screen.
    CPoint buttonCentre()
    {
        // The button rectangle is in the parent's client coordinates, hence the parent's
        // ClientToScreen.
        CRect rc = m_edit.GetButtonRect();
        m_parent.ClientToScreen(&rc);
        return rc.CenterPoint();
    }
    CPoint editCentreOnScreen()
    {
        CRect rc;
        m_edit.GetWindowRect(&rc);
        // Ten pixels in from the left edge lands on the edit, away from the button at the right of
        // the frame.
        return CPoint(rc.left + 10, rc.CenterPoint().y);
    }
    void press(CPoint pt)
    {
        PvAdvanceTime(1000);  // a press of its own, not the second of a double click
        PvInputMouseMove(pt.x, pt.y);
        PvInputMouseButton(PV_BUTTON_LEFT, true);
        PvPumpMessages();
    }
    void moveTo(CPoint pt)
    {
        PvInputMouseMove(pt.x, pt.y);
        PvPumpMessages();
    }
    void release()
    {
        PvInputMouseButton(PV_BUTTON_LEFT, false);
        PvPumpMessages();
    }
    void expectOneDropDown()
    {
        ASSERT_EQ(m_parent.commands.size(), 1u);
        // WM_COMMAND layout: the control id in the low word, notification code 0 in the high word,
        // and the edit's handle as lParam.
        EXPECT_EQ(m_parent.commands[0].wParam, WPARAM(MAKEWPARAM(kEditId, 0)));
        EXPECT_EQ(m_parent.commands[0].lParam, reinterpret_cast<LPARAM>(m_edit.m_hWnd));
    }

    Parent m_parent;
    CGXBDropEdit m_edit;
};

TEST_F(DropEditTest, TheButtonTakesItsWidthFromTheFrame)
{
    CRect client;
    m_edit.GetClientRect(&client);
    const int before = client.Width();
    // Before any bitmap is set there is no button, and the frame takes nothing from the client
    // area.
    EXPECT_TRUE(m_edit.GetButtonRect().IsRectEmpty());
    m_edit.SetButtonBitmap(kBitmapId);
    m_edit.GetClientRect(&client);
    const CRect& button = m_edit.GetButtonRect();
    // For the 8-pixel picture the button is 1 + 1 + 8 + 4 = 14 pixels wide, and the client area
    // narrows by exactly that.
    EXPECT_EQ(button.Width(), 1 + 1 + kBitmapWidth + 4);
    EXPECT_EQ(client.Width(), before - button.Width());

    // An id that fails to load also removes the earlier button and gives its width back.
    m_edit.SetButtonBitmap(kMissingBitmapId);
    EXPECT_EQ(m_edit.GetButtonBitmap(), 0u) << "a bitmap that does not load leaves no button";
    EXPECT_TRUE(m_edit.GetButtonRect().IsRectEmpty());
    m_edit.GetClientRect(&client);
    EXPECT_EQ(client.Width(), before);
}

TEST_F(DropEditTest, MouseTraces)
{
    m_edit.SetButtonBitmap(kBitmapId);
    // Lets the frame change from SetButtonBitmap be handled before the first press is hit-tested.
    PvPumpMessages();

    SCOPED_TRACE("press and release on the button");
    press(buttonCentre());
    EXPECT_TRUE(m_edit.IsButtonPressed());
    release();
    EXPECT_FALSE(m_edit.IsButtonPressed());
    expectOneDropDown();

    m_parent.commands.clear();
    SCOPED_TRACE("press, off, back on, off, release outside");
    press(buttonCentre());
    moveTo(editCentreOnScreen());
    EXPECT_FALSE(m_edit.IsButtonPressed()) << "moving off releases it visually";
    // The edit keeps the capture while the button is held, even with the pointer off it, so the
    // later release still reaches the edit.
    EXPECT_EQ(CWnd::GetCapture(), &m_edit);
    moveTo(buttonCentre());
    EXPECT_TRUE(m_edit.IsButtonPressed()) << "moving back presses it again";
    moveTo(editCentreOnScreen());
    release();
    EXPECT_FALSE(m_edit.IsButtonPressed());
    // A release off the button sends no drop-down notification.
    EXPECT_TRUE(m_parent.commands.empty());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    SCOPED_TRACE("after a move at the same size the button is still hit");
    // At (40, 80) with the same 140 × 22 size, the button must be found at its new screen
    // position.
    m_edit.SetWindowPos(nullptr, 40, 80, 140, 22, SWP_NOZORDER);
    press(buttonCentre());
    release();
    expectOneDropDown();

    m_parent.commands.clear();
    SCOPED_TRACE("a quick second click is a click too");
    const CPoint at = buttonCentre();
    // One call gives two quick clicks; the count of two shows that the second, double-click press
    // notifies like the first.
    PvInputClick(at.x, at.y, PV_BUTTON_LEFT, true);
    PvPumpMessages();
    EXPECT_EQ(m_parent.commands.size(), 2u);
}

TEST_F(DropEditTest, WithoutABitmapOnlyTheKeysNotify)
{
    m_edit.SetFocus();
    CRect rc;
    m_edit.GetWindowRect(&rc);
    // Three pixels in from the right edge, where the button would be if a bitmap were set.
    press(CPoint(rc.right - 3, rc.CenterPoint().y));
    release();
    EXPECT_TRUE(m_parent.commands.empty()) << "no button, nothing from the mouse";

    PvInputKeyStroke(VK_F4);
    PvPumpMessages();
    expectOneDropDown();
    m_parent.commands.clear();
    // Down with the call's third modifier flag set notifies just as F4 does.
    PvInputKeyStroke(VK_DOWN, false, false, true);
    PvPumpMessages();
    expectOneDropDown();
}

TEST_F(DropEditTest, CancelModeEndsTrackingWithoutNotifying)
{
    m_edit.SetButtonBitmap(kBitmapId);
    press(buttonCentre());
    // WM_CANCELMODE during a press drops the pressed look and the capture, so the release that
    // follows sends nothing.
    m_edit.SendMessage(WM_CANCELMODE);
    EXPECT_FALSE(m_edit.IsButtonPressed());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    release();
    EXPECT_TRUE(m_parent.commands.empty());
}

TEST_F(DropEditTest, DisabledButtonLooksEmbossed)
{
    m_edit.SetButtonBitmap(kBitmapId);
    m_edit.EnableWindow(FALSE);
    // A wParam of 1 asks for the whole frame to be repainted, so the button is drawn at once.
    m_edit.SendMessage(WM_NCPAINT, 1);
    CRect rc = m_edit.GetButtonRect();
    m_parent.ClientToScreen(&rc);
    CRect rcWindow;
    m_edit.GetWindowRect(&rcWindow);
    // GetWindowDC's origin is the window's top-left corner, so the rectangle is moved from screen
    // to window coordinates.
    rc.OffsetRect(-rcWindow.left, -rcWindow.top);
    // A pixel inside the picture (and inside the embossed area, two pixels in), and the one
    // below and right of the picture's last.
    const CPoint origin(rc.left + 1, rc.top + (rc.Height() - kBitmapHeight) / 2);
    const CPoint first(origin.x + 2, origin.y + 2);
    const CPoint beyond(origin.x + kBitmapWidth, origin.y + kBitmapHeight);
    CDC* pDC = m_edit.GetWindowDC();
    ASSERT_NE(pDC, nullptr);
    // beyond lies one pixel past the picture's last pixel in both directions, so the highlight
    // there can only come from a copy of the picture shifted one pixel down and right.
    EXPECT_EQ(pDC->GetPixel(first), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pDC->GetPixel(beyond), GetSysColor(COLOR_BTNHIGHLIGHT));
    m_edit.ReleaseDC(pDC);

    m_edit.EnableWindow(TRUE);
    m_edit.SendMessage(WM_NCPAINT, 1);
    pDC = m_edit.GetWindowDC();
    // Enabled again, the same pixel shows the bitmap's own black.
    EXPECT_EQ(pDC->GetPixel(first), RGB(0, 0, 0)) << "enabled, the picture as it is";
    m_edit.ReleaseDC(pDC);
}

}  // namespace
