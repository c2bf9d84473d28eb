// Program cursors of the program's own images: what is registered is what a cursor shows, and
// an image that breaks the rules registers nothing, so the cursor falls back as a missing one.

#include <gtest/gtest.h>

#include "platform/win/pvwin.h"
#include "platform/win/win.h"

namespace {

TEST(CursorImage, RegisteredImagesAndRefusedOnes)
{
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(1);
    const PvCursorImage arrow{{" X ", "XXX", ".X."}, POINT{1, 0}};
    struct Case {
        const char* name;
        PvCursorImage image;
        bool registers;
    };
    const Case cases[] = {
        {"a small image", arrow, true},
        {"rows of different widths", PvCursorImage{{"XX", "X"}, POINT{0, 0}}, false},
        {"a character that is no pixel", PvCursorImage{{"X?"}, POINT{0, 0}}, false},
        {"the hot spot outside", PvCursorImage{{"XX"}, POINT{2, 0}}, false},
        {"no rows", PvCursorImage{{}, POINT{0, 0}}, false},
        {"wider than a cursor can be", PvCursorImage{{std::string(kPvCursorMaxSize + 1, 'X')}, POINT{0, 0}}, false},
    };
    UINT id = 30000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        EXPECT_EQ(PvRegisterCursorImage(id, c.image), c.registers);
        const HCURSOR h = ::LoadCursor(module, MAKEINTRESOURCE(id));
        if (!c.registers) {
            EXPECT_EQ(h, nullptr) << "falls back as a missing cursor does";
            continue;
        }
        const PvCursorImage* shown = PvGetCursorImage(h);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->rows, c.image.rows);
        EXPECT_EQ(shown->hotSpot.x, c.image.hotSpot.x);
    }
    EXPECT_EQ(PvGetCursorImage(::LoadCursor(nullptr, IDC_ARROW)), nullptr) << "a system shape has no image";
}

}  // namespace
