// The select demo as a real X11 client, with and without a window manager: the pointer moved
// at a person's pace onto a column header, a row header and a cell shows the grid's own select
// arrows and then the plain arrow, as the X server itself reports the cursor.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "../../../e2e/x11_desktop.h"
#include "grid/core/gxcursors.h"

namespace fs = std::filesystem;

namespace {

constexpr char kTitle[] = "Grid: selecting, moving, freezing";

// The demo's top-level window, once mapped.
Window FindWindow(Display* d, Window w)
{
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::strcmp(name, kTitle) == 0;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = FindWindow(d, children[i]);
        if (children) XFree(children);
    }
    return found;
}

// The cursor the server shows now, in the rows-of-characters form of the grid's images.
PvCursorImage ShownCursor(Display* d)
{
    PvCursorImage shown;
    XFixesCursorImage* c = XFixesGetCursorImage(d);
    if (!c) return shown;
    for (int y = 0; y < c->height; ++y) {
        std::string row;
        for (int x = 0; x < c->width; ++x) {
            const unsigned long p = c->pixels[y * c->width + x];
            row += (p >> 24) < 128 ? ' ' : (p & 0xFFFFFF) < 0x808080 ? 'X' : '.';
        }
        shown.rows.push_back(row);
    }
    shown.hotSpot = POINT{c->xhot, c->yhot};
    XFree(c);
    return shown;
}

// Moves the pointer in a few steps, 100 ms apart, as a hand does, and lets it rest.
void MovePointer(Display* d, int fromX, int fromY, int x, int y)
{
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
        XTestFakeMotionEvent(d, -1, fromX + (x - fromX) * i / kSteps, fromY + (y - fromY) * i / kSteps, CurrentTime);
        XFlush(d);
        ::usleep(100 * 1000);
    }
    ::usleep(300 * 1000);
}

}  // namespace

TEST(GridDemoX11, HeadersShowTheGridsOwnSelectArrows)
{
    const fs::path home = fs::temp_directory_path() / ("pv-griddemo-x11-" + std::to_string(::getpid()));
    for (const char* wm : {"", "openbox"}) {
        SCOPED_TRACE(*wm ? wm : "no window manager");
        Xvfb x;
        ASSERT_FALSE(x.display().empty());
        WindowManager manager(wm, x.display(), home / (*wm ? wm : "none"));
        if (*wm && !manager.started()) continue;  // not installed here
        Display* d = XOpenDisplay(x.display().c_str());
        ASSERT_NE(d, nullptr);
        for (int i = 0; *wm && i < 250 && !WindowManager::running(d); ++i) ::usleep(20 * 1000);

        const pid_t demo = ::fork();
        if (demo == 0) {
            ::setenv("DISPLAY", x.display().c_str(), 1);
            ::unsetenv("PV_BACKEND");
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::execl(PV_GRIDDEMO_PATH, "pv_griddemo", "select", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        Window w = 0;
        for (int i = 0; i < 500 && !w; ++i) {
            w = FindWindow(d, DefaultRootWindow(d));
            if (!w) ::usleep(20 * 1000);
        }
        ASSERT_NE(w, 0u) << "the demo's window never showed";
        ::usleep(500 * 1000);  // its first paint
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &left, &top, &child);

        // Window points: column B's header, row 3's header and cell C5 (the headless script's
        // points less the window's place at 20, 20).
        struct Case {
            const char* name;
            int x, y;
            const PvCursorImage* image;
        };
        const Case cases[] = {
            {"column header", 178, 31, &GXSelectColumnCursorImage()},
            {"row header", 30, 81, &GXSelectRowCursorImage()},
            {"cell", 280, 180, nullptr},
        };
        int fromX = left + 400, fromY = top + 300;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            MovePointer(d, fromX, fromY, left + c.x, top + c.y);
            fromX = left + c.x;
            fromY = top + c.y;
            const PvCursorImage shown = ShownCursor(d);
            if (c.image) {
                EXPECT_EQ(shown.rows, c.image->rows);
                EXPECT_EQ(shown.hotSpot.x, c.image->hotSpot.x);
                EXPECT_EQ(shown.hotSpot.y, c.image->hotSpot.y);
            } else {
                EXPECT_NE(shown.rows, GXSelectColumnCursorImage().rows);
                EXPECT_NE(shown.rows, GXSelectRowCursorImage().rows);
                EXPECT_FALSE(shown.rows.empty());
            }
        }
        ::kill(demo, SIGTERM);
        ::waitpid(demo, nullptr, 0);
        XCloseDisplay(d);
    }
    fs::remove_all(home);
}
