// Cell buttons: the click cycle, Space, the arrows' repeat and their faces.

#include "grid/controls/gxbutton.h"

#include <vector>

#include "gxcellctlfixture.h"
#include "platform/gdi/recording.h"
#include "platform/sys/system.h"

namespace {

// An owner that counts the clicks of its children (and when they came).
class ClickCounter : public CGXControl {
public:
    using CGXControl::CGXControl;
    // GetTickCount stamps each click, so while a test clock is set the arrow test can read each
    // click's time as an offset from its base.
    void OnChildButtonClicked(CGXChild*) override { m_times.push_back(GetTickCount()); }
    std::vector<DWORD> m_times;
};

// Adds only a teardown that clears the test clock before the grid fixture's own teardown, so a
// clock set by one test does not carry into the next.
class ButtonTest : public CellCtlFixture {
protected:
    void TearDown() override
    {
        PvClearTestClock();
        CellCtlFixture::TearDown();
    }
};

TEST_F(ButtonTest, ClicksOnlyWhenReleasedOverTheButton)
{
    // The owner is built on the fixture's grid; these tests drive the buttons directly rather than
    // through grid cells.
    ClickCounter owner(m_grid.get());
    auto* pButton = new CGXButton(&owner);
    owner.AddChildObject(pButton);
    pButton->SetRect(CRect(10, 10, 50, 30));
    const CPoint in(20, 20), out(80, 20);

    // Pressing inside and then moving outside un-presses the button, so the release at the outside
    // point must produce no click.
    pButton->OnLButtonDown(0, in);
    pButton->OnMouseMove(0, out);
    EXPECT_FALSE(pButton->IsPressed());
    pButton->OnLButtonUp(0, out);
    EXPECT_TRUE(owner.m_times.empty()) << "released off the button";

    // Moving back inside before the release presses the button again, and the release then counts
    // as exactly one click.
    pButton->OnLButtonDown(0, in);
    pButton->OnMouseMove(0, out);
    pButton->OnMouseMove(0, in);
    pButton->OnLButtonUp(0, in);
    EXPECT_EQ(owner.m_times.size(), 1u) << "moved back before the release";
    EXPECT_FALSE(pButton->IsPressed());
}

TEST_F(ButtonTest, SpaceDownAndUpOnTheCapturedButtonClicksOnce)
{
    ClickCounter owner(m_grid.get());
    auto* pButton = new CGXButton(&owner);
    owner.AddChildObject(pButton);
    // Key messages reach the button only because it is the owner's captured child.
    owner.SetCapturedChild(pButton);
    EXPECT_TRUE(owner.HandleKeyMessage(WM_KEYDOWN, VK_SPACE, 1, 0));
    EXPECT_TRUE(pButton->IsPressed());
    EXPECT_TRUE(owner.HandleKeyMessage(WM_KEYUP, VK_SPACE, 1, 0));
    EXPECT_EQ(owner.m_times.size(), 1u);
    // A second key-up with no key-down in between is not handled and adds no click; Return is not
    // handled at all.
    EXPECT_FALSE(owner.HandleKeyMessage(WM_KEYUP, VK_SPACE, 1, 0)) << "no second click without a press";
    EXPECT_FALSE(owner.HandleKeyMessage(WM_KEYDOWN, VK_RETURN, 1, 0));
    EXPECT_EQ(owner.m_times.size(), 1u);
}

TEST_F(ButtonTest, AHeldArrowRepeatsFasterOnlyWhileMovesArrive)
{
    ClickCounter owner(m_grid.get());
    auto* pArrow = new CGXUpArrowButton(&owner);
    owner.AddChildObject(pArrow);
    pArrow->SetRect(CRect(0, 0, 14, 8));
    const CPoint in(5, 4);
    // Clicks are compared as offsets from this base. The loop below sends one move per simulated
    // millisecond for 9 s.
    const DWORD t0 = 100000;
    PvSetTestClock(t0);
    pArrow->OnLButtonDown(0, in);
    for (DWORD t = 1; t <= 9000; ++t) {
        PvSetTestClock(t0 + t);
        pArrow->OnMouseMove(0, in);
    }
    ASSERT_GE(owner.m_times.size(), 6u);
    // The press clicks at once and the first repeat comes 500 ms later; the gaps then run 150,
    // 145, 140 (650 to 795 is 145, 795 to 935 is 140).
    const std::vector<DWORD> first = {0, 500, 650, 795, 935};
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(owner.m_times[i] - t0, first[i]) << "click " << i;
    // 5 ms sooner each time, then steady at 50.
    DWORD expected = 145;
    // The check starts at the gap between clicks 2 and 3 (145) and expects each later gap to be 5
    // ms shorter until the gaps hold at 50.
    for (size_t i = 3; i < owner.m_times.size(); ++i) {
        EXPECT_EQ(owner.m_times[i] - owner.m_times[i - 1], expected) << "click " << i;
        if (expected > 50) expected -= 5;
    }
    EXPECT_EQ(owner.m_times.back() - owner.m_times[owner.m_times.size() - 2], 50u);

    // Released: moves click no more, and the release itself did not click.
    const size_t n = owner.m_times.size();
    pArrow->OnLButtonUp(0, in);
    // A move long after the release, at t0 + 20000, must still produce no click.
    PvSetTestClock(t0 + 20000);
    pArrow->OnMouseMove(0, in);
    EXPECT_EQ(owner.m_times.size(), n);
}

TEST_F(ButtonTest, ArrowFacesDrawRowsTheHeightAllows)
{
    ClickCounter owner(m_grid.get());
    struct Case {
        int nHeight;
        int nRows;
    };
    // Each case pairs a button height with the number of black rows, one pixel high, that the
    // arrow face should draw. A height of 4 draws none.
    const Case cases[] = {{8, 4}, {6, 3}, {4, 0}};
    for (BOOL bUp : {TRUE, FALSE}) {
        for (const Case& c : cases) {
            std::unique_ptr<CGXArrowButton> pArrow;
            if (bUp)
                pArrow = std::make_unique<CGXUpArrowButton>(&owner);
            else
                pArrow = std::make_unique<CGXDownArrowButton>(&owner);
            pArrow->SetRect(CRect(0, 0, 14, c.nHeight));
            CRecordingDC dc;
            pArrow->DrawFace(&dc, TRUE);
            int nRows = 0;
            std::vector<int> widths;
            for (const PvGdiRecord& r : dc.Find("FillSolidRect"))
                if (r.color == RGB(0, 0, 0) && r.rect.Height() == 1) {
                    ++nRows;
                    widths.push_back(r.rect.Width());
                }
            EXPECT_EQ(nRows, c.nRows) << "height " << c.nHeight << (bUp ? " up" : " down") << "\n" << dc.Dump();
            if (nRows > 1) {
                // When more than one row is drawn, the first recorded row is narrower than the
                // last for an up arrow, and the reverse for a down arrow.
                EXPECT_EQ(widths.front() < widths.back(), bool(bUp)) << "the narrow row leads in an up arrow";
            }
            dc.ClearRecords();
            pArrow->DrawFace(&dc, FALSE);
            EXPECT_EQ(dc.Records().size(), 0u) << "only the cell with the focus shows arrows";
        }
    }
}

}  // namespace

// A combo button fitted to the text height sits where the cell's vertical alignment puts the
// text: at the top, in the middle or at the bottom of the cell.
TEST_F(ButtonTest, AFittedComboButtonFollowsTheVerticalAlignment)
{
    const CRect cell(0, 0, 100, 40);
    struct Case {
        DWORD nAlign;
        int nTop;
    };
    // Text 10 high: the button is 12 high inside a margin of 2 on each side.
    for (const Case& c : {Case{GX_ALIGN_TOP, 0}, Case{GX_ALIGN_VCENTER, 12}, Case{GX_ALIGN_BOTTOM, 24}}) {
        CRect button = cell;
        // For each alignment, the cell is 40 high, the text 10 high and the margin 2. The fitted
        // button should be 15 high, with its top at 0, 12 or 24.
        CGXComboBoxButton::FitToText(button, cell, 10, 2, CGXStyle().SetVerticalAlignment(c.nAlign));
        EXPECT_EQ(button.top, c.nTop) << "alignment " << c.nAlign;
        EXPECT_EQ(button.Height(), 15) << "alignment " << c.nAlign;
    }
}
