// Where a box centred over its owner may stand: on screen, and clear of the owner's caption when
// there is room below it.

#include "wintest.h"

namespace {

// The assertion below shows the caption gives the owner's client area a top edge lower than the
// window's top of 18, so the client top (client.y) is the line a box must not rise above.
class PlacementTest : public WinTest {};

TEST_F(PlacementTest, BoxOverItsOwnerStaysOnScreenAndClearOfTheOwnersCaption)
{
    // The owner: a captioned window at (12, 18), 400 x 250.
    HWND owner = CreateWindowEx(0, "WinTestPlain", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 12, 18, 400, 250,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    POINT client{0, 0};
    ClientToScreen(owner, &client);
    ASSERT_GT(client.y, 18);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* name;
        RECT wanted;
        RECT expected;
    };
    // Each case follows one rule. A 480 x 300 box at left -20 keeps its size and moves to left 0,
    // top client.y. A 200 x 100 box overhanging the work area by 120 right and 80 down keeps its
    // size but ends at the work area's edges. A box as tall as the work area less 10 would
    // overflow below the caption, so it starts at work.top and ends at work.bottom - 10.
    const Case cases[] = {
        {"larger than its owner: below the caption", {-20, 0, 460, 300}, {0, client.y, 480, client.y + 300}},
        {"inside the owner's client area: as wanted", {50, 100, 250, 200}, {50, 100, 250, 200}},
        {"beside the owner: as wanted", {600, 0, 800, 100}, {600, 0, 800, 100}},
        {"off the work area's bottom right: pulled back",
         {work.right - 80, work.bottom - 20, work.right + 120, work.bottom + 80},
         {work.right - 200, work.bottom - 100, work.right, work.bottom}},
        {"too tall to go below the caption: top of the work area",
         {0, 0, 300, work.bottom - work.top - 10},
         {0, work.top, 300, work.bottom - 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each edge is compared on its own, so a failure names the edge that is off.
        const RECT r = PvFitOverOwner(c.wanted, owner);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

}  // namespace
