// The viewer as a real X11 client: under its own Xvfb, with the SDL2 back end, driven by XTEST
// keys and clicks; without a window manager, and under the window managers of light desktops.
#include <gtest/gtest.h>

// Before Xlib, whose macros (None, Status) would rename what these declare.
#include "platform/base/textcase.h"
#include "tools/pvsample/SampleData.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shmproto.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <cairo.h>

#include "tests/e2e/x11_desktop.h"
#include "tests/e2e/x11_typing.h"
#include <fcntl.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p)
{
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited <= ms; waited += 50) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class X11E2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
        root = fs::temp_directory_path() / ("pv_x11_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "registry");
        ASSERT_EQ(run(std::string(PVSAMPLE_BIN) + " '" + (root / "sample").string() + "' --people 200 --register"), 0);
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (!root.empty() && !std::getenv("PV_KEEP_E2E")) fs::remove_all(root);
    }

    std::string env(const std::string& display) const
    {
        // X11's own allocations are not ours to account for in a sanitizer build.
        return "env ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + display + " PV_BACKEND=sdl PV_REGISTRY_DIR='" +
               (root / "registry").string() + "' PV_MSGBOX_LOG='" + (root / "boxes.log").string() + "' ";
    }
    int run(const std::string& command)
    {
        const std::string line = "env PV_BACKEND=headless PV_REGISTRY_DIR='" + (root / "registry").string() + "' " +
                                 command + " >'" + (root / "setup.txt").string() + "' 2>&1";
        int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Starts the viewer in the background; its output goes to out.txt.
    void start(const std::string& command)
    {
        const std::string line =
            command + " timeout 120 " + PARAVEL_BIN + " >'" + (root / "out.txt").string() + "' 2>&1";
        m_pid = ::fork();
        if (m_pid == 0) {
            // A group of its own, so that the viewer under the shell ends with it.
            ::setpgid(0, 0);
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    // The viewer's exit status once it ended by itself within ms; -1 when it did not.
    int ended(int ms)
    {
        int status = 0;
        bool done = waitUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, ms);
        if (!done) return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // What the output says about X: Xlib's fatal report, or an error our handler survived.
    std::string xErrors() const
    {
        std::istringstream in(readAll(root / "out.txt"));
        std::string found;
        for (std::string line; std::getline(in, line);)
            if (line.find("X Error") != std::string::npos || line.find("X error") != std::string::npos)
                found += line + "\n";
        return found;
    }

    // Runs the viewer on a script that ends by picturing the desktop as the viewer drew it, and
    // answers how many pixels of the screen differ from that picture outside `hidden` (screen
    // coordinates), once fewer than `tolerated` do or the screen has had long enough to show it.
    // `meanwhile` is called between two looks.
    long screenAgainstPicture(
        Display* d, const std::string& display, const std::string& steps, long tolerated,
        const XRectangle& hidden = XRectangle{}, const std::function<void()>& meanwhile = [] {})
    {
        const fs::path shot = root / "drawn.png";
        std::ofstream(root / "script.txt") << steps << "screenshot " << shot.string() << "\nwait 8000\nquit\n";
        start(env(display) + "PV_SCRIPT='" + (root / "script.txt").string() + "'");
        long differ = -1;
        waitUntil(
            [&] {
                meanwhile();
                if (!fs::exists(shot)) return false;
                differ = pixelsOffPicture(d, shot, hidden);
                return differ >= 0 && differ < tolerated;
            },
            60000);
        return differ;
    }

    fs::path root;
    pid_t m_pid = -1;

private:
    // -1 while the picture can't be read whole.
    static long pixelsOffPicture(Display* d, const fs::path& png, const XRectangle& hidden)
    {
        cairo_surface_t* drawn = cairo_image_surface_create_from_png(png.c_str());
        long differ = -1;
        const int cx = cairo_image_surface_get_width(drawn), cy = cairo_image_surface_get_height(drawn);
        XImage* screen = cairo_surface_status(drawn) == CAIRO_STATUS_SUCCESS
                             ? XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(cx), unsigned(cy), AllPlanes, ZPixmap)
                             : nullptr;
        if (screen) {
            cairo_surface_flush(drawn);
            const unsigned char* data = cairo_image_surface_get_data(drawn);
            const int stride = cairo_image_surface_get_stride(drawn);
            differ = 0;
            for (int y = 0; y < cy; ++y)
                for (int px = 0; px < cx; ++px) {
                    if (px >= hidden.x && px < hidden.x + hidden.width && y >= hidden.y && y < hidden.y + hidden.height)
                        continue;
                    uint32_t want = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[px] & 0xFFFFFF;
                    if ((XGetPixel(screen, px, y) & 0xFFFFFF) != want) ++differ;
                }
            XDestroyImage(screen);
        }
        cairo_surface_destroy(drawn);
        return differ;
    }
};

// The main frame: the only top-level window in sight once the splash has gone (a key pressed
// while the splash shows only closes the splash).
Window soleFrame(Display* d)
{
    Window rootW, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    int shown = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &rootW, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
        ++shown;
        if (a.width >= 800 && a.height >= 500) found = kids[i];
    }
    if (kids) XFree(kids);
    return shown == 1 ? found : 0;
}

Window inputFocus(Display* d)
{
    Window w = 0;
    int revert = 0;
    XGetInputFocus(d, &w, &revert);
    return w == PointerRoot ? 0 : w;
}

bool viewable(Display* d, Window w)
{
    XWindowAttributes a;
    return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

void key(Display* d, KeySym sym, KeySym modifier = 0) { person::press(d, sym, modifier); }

// How many pixels of a window differ from a picture taken of it before.
long changedPixels(Display* d, Window w, XImage* before)
{
    XImage* now = XGetImage(d, w, 0, 0, unsigned(before->width), unsigned(before->height), AllPlanes, ZPixmap);
    if (!now) return 0;
    long n = 0;
    for (int y = 0; y < before->height; ++y)
        for (int x = 0; x < before->width; ++x)
            if (XGetPixel(now, x, y) != XGetPixel(before, x, y)) ++n;
    XDestroyImage(now);
    return n;
}

// A press and release of the left button at a screen point, from the server's own mouse.
void click(Display* d, int x, int y) { person::click(d, x, y); }

// A window that has gone between two requests is an answer, not a reason to end the test.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The viewable top-level windows other than `except`.
std::vector<Window> shownWindows(Display* d, Window except)
{
    Window rootW, parent, *kids = nullptr;
    unsigned n = 0;
    std::vector<Window> found;
    if (!XQueryTree(d, DefaultRootWindow(d), &rootW, &parent, &kids, &n)) return found;
    for (unsigned i = 0; i < n; ++i)
        if (kids[i] != except && viewable(d, kids[i])) found.push_back(kids[i]);
    if (kids) XFree(kids);
    return found;
}

// A picture of the window once two looks in a row agree (null when it never settles).
XImage* settledImage(Display* d, Window w, int ms)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return nullptr;
    XImage* last = nullptr;
    bool settled = waitUntil(
        [&] {
            XImage* now = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
            bool same = now && last && changedPixels(d, w, last) == 0;
            if (last) XDestroyImage(last);
            last = now;
            return same;
        },
        ms);
    if (!settled && last) {
        XDestroyImage(last);
        last = nullptr;
    }
    return last;
}

// What the screen shows, as a PNG to look at (kept with PV_KEEP_E2E).
void saveScreen(Display* d, const fs::path& png)
{
    const int cx = DisplayWidth(d, DefaultScreen(d)), cy = DisplayHeight(d, DefaultScreen(d));
    XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(cx), unsigned(cy), AllPlanes, ZPixmap);
    if (!img) return;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
    unsigned char* data = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride))[x] = uint32_t(XGetPixel(img, x, y));
    cairo_surface_mark_dirty(out);
    cairo_surface_write_to_png(out, png.c_str());
    cairo_surface_destroy(out);
    XDestroyImage(img);
}

// The caption's minimise button of a sizable window (screen point of its middle), and the colour
// of the bar drawn on it: 15-pixel buttons in a 19-pixel caption inside a 4-pixel frame, the
// maximise and close buttons to its right.
struct MinimiseButton {
    int x = 0, y = 0;
    unsigned long bar = 0;
};
MinimiseButton minimiseButton(Display* d, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return {};
    XImage* img = XGetImage(d, w, a.width - 47, 15, 1, 1, AllPlanes, ZPixmap);
    unsigned long bar = img ? XGetPixel(img, 0, 0) & 0xFFFFFF : 0;
    if (img) XDestroyImage(img);
    return MinimiseButton{a.x + a.width - 46, a.y + 13, bar};
}

// The button once its bar shows `expected`, or as last seen: a window is mapped before its
// first picture arrives, and a loaded machine can keep what was under it in sight for a while.
MinimiseButton minimiseButtonShowing(Display* d, Window w, unsigned long expected)
{
    MinimiseButton b;
    waitUntil([&] { return (b = minimiseButton(d, w)).bar == expected; }, 20000);
    return b;
}

const unsigned long kButtonText = 0x000000, kGreyText = 0x808080;

// A window manager's word on the root window, as one gives it: a check window that names itself.
// Not alive: the word left behind by one that has ended, naming a window that is gone.
void announceWindowManager(Display* d, bool alive)
{
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    auto name = [&](Window on) {
        XChangeProperty(d, on, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&w), 1);
    };
    name(DefaultRootWindow(d));
    if (alive)
        name(w);
    else
        XDestroyWindow(d, w);
    XSync(d, False);
}

// The window manager's request to close a window, as one sends it.
void askToClose(Display* d, Window w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
}

// The process under `top` (itself or a descendant) whose name is `comm`; -1 when none.
pid_t processNamed(pid_t top, const std::string& comm)
{
    auto parentOf = [](pid_t pid, std::string* name) -> pid_t {
        const std::string stat = readAll(fs::path("/proc") / std::to_string(pid) / "stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) return -1;
        if (name) *name = stat.substr(open + 1, close - open - 1);
        return pid_t(std::atoi(stat.c_str() + close + 4));
    };
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const pid_t pid = pid_t(std::atoi(e.path().filename().c_str()));
        std::string name;
        if (pid <= 0 || parentOf(pid, &name) < 0 || name != comm) continue;
        for (pid_t p = pid; p > 1; p = parentOf(p, nullptr))
            if (p == top) return pid;
    }
    return -1;
}

}  // namespace

// Without a window manager the active window holds the X input focus: after start, after the
// Hints box closes and after Search Directory closes, keys reach the viewer with no click.
TEST_F(X11E2E, KeysReachTheActiveWindowWithoutAClick)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    int ev, err, major, minor;
    ASSERT_TRUE(XTestQueryExtension(d, &ev, &err, &major, &minor));
    start(env(x.display()) + "PV_SCREENSHOT='" + (root / "exit.png").string() + "'");

    Window frame = 0;
    // The splash comes and goes; then the frame holds the focus.
    ASSERT_TRUE(waitUntil([&] { return (frame = soleFrame(d)) && inputFocus(d) == frame; }, 60000))
        << "focus 0x" << std::hex << inputFocus(d) << ", frame 0x" << frame << "\n"
        << readAll(root / "out.txt");
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, frame, &a));
    // The home page as it settles: the picture to tell the directory from.
    XImage* empty = settledImage(d, frame, 20000);
    ASSERT_NE(empty, nullptr);

    struct Step {
        const char* name;
        KeySym key;
        KeySym modifier;
        bool dialog;  // the key opens a dialog that takes the focus; else the frame keeps it
    };
    const Step steps[] = {
        {.name = "F5 shows the Hints box", .key = XK_F5, .modifier = 0, .dialog = true},
        {.name = "Enter closes it", .key = XK_Return, .modifier = 0, .dialog = false},
        {.name = "F3 opens Search Directory", .key = XK_F3, .modifier = 0, .dialog = true},
        {.name = "Esc closes it", .key = XK_Escape, .modifier = 0, .dialog = false},
        {.name = "F5 again", .key = XK_F5, .modifier = 0, .dialog = false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        key(d, s.key, s.modifier);
        if (s.dialog) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    Window f = inputFocus(d);
                    return f && f != frame && viewable(d, f);
                },
                20000))
                << "focus 0x" << std::hex << inputFocus(d);
        } else {
            EXPECT_TRUE(waitUntil([&] { return inputFocus(d) == frame; }, 20000))
                << "focus 0x" << std::hex << inputFocus(d);
        }
        if (s.key == XK_Return) {
            // The directory was filled behind the Hints box.
            EXPECT_TRUE(
                waitUntil([&] { return changedPixels(d, frame, empty) > long(a.width) * a.height / 20; }, 20000));
        }
    }
    XDestroyImage(empty);

    key(d, XK_F4, XK_Alt_L);
    EXPECT_EQ(ended(60000), 0) << readAll(root / "out.txt");
    EXPECT_EQ(xErrors(), "");
    EXPECT_EQ(readAll(root / "boxes.log"), "");
    EXPECT_TRUE(fs::exists(root / "exit.png"));
    XCloseDisplay(d);
}

// Scroll To with a name typed on the keyboard as a secretary types it, without its apostrophe:
// "oneil" lands on an O'Neil, whose page the Print Details Page button then prints. The name is
// the sample's first one that has an apostrophe and plain letters.
TEST_F(X11E2E, ScrollToFindsANameTypedWithoutItsApostrophe)
{
    const pvsample::School school = pvsample::MakeSchool(200, 1);
    const size_t lastName = school.data.FieldIndex("Last Name");
    std::string name;
    for (const auto& row : school.data.rows) {
        const std::string& n = row[lastName];
        const bool plain = std::all_of(n.begin(), n.end(),
                                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '\''; });
        if (plain && n.find('\'') != std::string::npos && (name.empty() || PvRankKey(n) < PvRankKey(name))) name = n;
    }
    ASSERT_FALSE(name.empty()) << "the sample has no name with an apostrophe";
    std::vector<KeySym> typed;
    for (char c : name)
        if (c != '\'') typed.push_back(XK_a + (std::tolower(static_cast<unsigned char>(c)) - 'a'));

    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    // Started in the test's folder, where the printout goes.
    start("cd '" + root.string() + "' && " + env(x.display()));
    Window frame = 0;
    ASSERT_TRUE(waitUntil([&] { return (frame = soleFrame(d)) && inputFocus(d) == frame; }, 60000))
        << readAll(root / "out.txt");
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, frame, &a));
    auto dialogUp = [&] {
        return waitUntil(
            [&] {
                Window f = inputFocus(d);
                return f && f != frame && viewable(d, f);
            },
            20000);
    };
    auto frameActive = [&] { return waitUntil([&] { return inputFocus(d) == frame; }, 20000); };
    key(d, XK_F5);  // the Hints box, then the directory
    ASSERT_TRUE(dialogUp());
    key(d, XK_Return);
    ASSERT_TRUE(frameActive());
    if (XImage* drawn = settledImage(d, frame, 20000)) XDestroyImage(drawn);  // the directory drawn
    // The Scroll To box, the name's letters, the Scroll To button (points of the frame at 1280 x 1024);
    // each step seen on the screen before the next.
    click(d, a.x + 170, a.y + 61);
    XImage* before = settledImage(d, frame, 20000);
    ASSERT_NE(before, nullptr);
    for (KeySym letter : typed) key(d, letter);
    EXPECT_TRUE(waitUntil([&] { return changedPixels(d, frame, before) > 30; }, 20000)) << "no text typed";
    XDestroyImage(before);
    before = settledImage(d, frame, 20000);
    ASSERT_NE(before, nullptr);
    saveScreen(d, root / "typed.png");
    click(d, a.x + 46, a.y + 61);
    EXPECT_TRUE(waitUntil([&] { return changedPixels(d, frame, before) > long(a.width) * a.height / 20; }, 20000))
        << "no jump";
    XDestroyImage(before);
    XImage* jumped = settledImage(d, frame, 20000);
    ASSERT_NE(jumped, nullptr);
    XDestroyImage(jumped);
    saveScreen(d, root / "jumped.png");
    click(d, a.x + 188, a.y + 94);  // Print Details Page
    ASSERT_TRUE(dialogUp());
    key(d, XK_Return);
    ASSERT_TRUE(frameActive());
    const fs::path pdf = root / "Paravel.pdf";
    ASSERT_TRUE(waitUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 20000));
    key(d, XK_F4, XK_Alt_L);
    EXPECT_EQ(ended(60000), 0) << readAll(root / "out.txt");
    EXPECT_EQ(xErrors(), "");
    EXPECT_EQ(readAll(root / "boxes.log"), "");
    XCloseDisplay(d);
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    const fs::path text = root / "page.txt";
    ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
    const std::string page = readAll(text);
    EXPECT_NE(page.find(" " + name + "\n"), std::string::npos) << name << "\n" << page;
}

// Only the parts that changed are sent to the X server: after paging, a wheel notch, typing in
// the Scroll To box and a dialog come and gone, the screen shows exactly what the program drew.
TEST_F(X11E2E, ScreenShowsWhatTheProgramDrew)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    // The caret may blink between the picture and the look at the screen: a few pixels at most.
    const long kCaretPixels = 64;
    const long differ = screenAgainstPicture(d, x.display(),
                                             "wait 1500\nkey F5\nwait 300\nkey ENTER\nwait 300\n"
                                             "key PGDN\nwait 100\nkey PGDN\nwait 100\nkey PGUP\nwait 100\n"
                                             "wheel 700 300 -2\nwait 200\nclick 170 60\nchar Co\nwait 300\n"
                                             "key F3\nwait 300\nkey ESCAPE\nwait 500\n",
                                             kCaretPixels);
    EXPECT_GE(differ, 0) << "no picture\n" << readAll(root / "out.txt");
    EXPECT_LT(differ, kCaretPixels);
    EXPECT_EQ(ended(60000), 0) << readAll(root / "out.txt");
    EXPECT_EQ(xErrors(), "");
    XCloseDisplay(d);
}

// The grid scrolled while another program's window hides its lower rows: the rows that come
// out from under that window are drawn anew, not moved from what the screen never showed.
TEST_F(X11E2E, RowsScrolledOutFromUnderAnotherWindowAreShown)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(&ignoreXError);
    // Across the grid's lower rows, in a colour nothing else has; kept above the viewer.
    XRectangle cover{300, 420, 900, 100};
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = 0xFF00FF;
    Window w = XCreateWindow(d, DefaultRootWindow(d), cover.x, cover.y, cover.width, cover.height, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(d, w);
    XSync(d, False);
    const long kCaretPixels = 64;
    std::string steps = "wait 1500\nkey F5\nwait 300\nkey ENTER\nwait 3000\n";
    for (int notch = 0; notch < 6; ++notch) steps += "wheel 700 300 -1\nwait 100\n";
    steps += "wheel 700 300 1\nwait 500\n";
    const long differ = screenAgainstPicture(d, x.display(), steps, kCaretPixels, cover, [&] {
        // The viewer raises its frame when it takes the keyboard back.
        XRaiseWindow(d, w);
        XSync(d, False);
    });
    EXPECT_GE(differ, 0) << "no picture\n" << readAll(root / "out.txt");
    EXPECT_LT(differ, kCaretPixels);
    saveScreen(d, root / "covered.png");
    EXPECT_EQ(ended(60000), 0) << readAll(root / "out.txt");
    EXPECT_EQ(xErrors(), "");
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

namespace {

// How many pixels two pictures of one size differ in; every pixel when either is missing.
long differingPixels(const fs::path& a, const fs::path& b)
{
    cairo_surface_t* pa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* pb = cairo_image_surface_create_from_png(b.c_str());
    long n = std::numeric_limits<long>::max();
    if (cairo_surface_status(pa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(pb) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(pa) == cairo_image_surface_get_width(pb) &&
        cairo_image_surface_get_height(pa) == cairo_image_surface_get_height(pb)) {
        const int cx = cairo_image_surface_get_width(pa), cy = cairo_image_surface_get_height(pa);
        const int sa = cairo_image_surface_get_stride(pa), sb = cairo_image_surface_get_stride(pb);
        const unsigned char *da = cairo_image_surface_get_data(pa), *db = cairo_image_surface_get_data(pb);
        n = 0;
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x)
                n += (reinterpret_cast<const uint32_t*>(da + size_t(y) * size_t(sa))[x] & 0xFFFFFF) !=
                     (reinterpret_cast<const uint32_t*>(db + size_t(y) * size_t(sb))[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(pa);
    cairo_surface_destroy(pb);
    return n;
}

// Between rounds the frame changes a few hundred pixels (the Back button, the status bar's
// current column); a dialog, thousands.
const long kFrameChangePixels = 1500;
const long kDialogPixels = 5000;

}  // namespace

// Dialogs opened and closed many times in a row: X windows come and go while the loop waits;
// no request may name one that is gone, and an X error must not end the program. Both of SDL's
// ways of presenting (X shared memory, OpenGL) are run.
class X11Stress : public X11E2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(X11Stress, HintsAndSearchOpenAndClose50Times)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::ofstream script(root / "script.txt");
    // The Home button leaves the directory, so that each F5 brings the Hints box back. The first
    // and the last round are pictured at each step.
    const int kRounds = 50;
    auto shot = [&](const char* step, int round) {
        return root / (std::string(step) + std::to_string(round) + ".png");
    };
    script << "wait 1500\n";
    for (int i = 0; i < kRounds; ++i) {
        const bool pictured = i == 0 || i == kRounds - 1;
        auto picture = [&](const char* step) {
            if (pictured) script << "wait 200\nscreenshot " << shot(step, i).string() << "\n";
        };
        script << "key F5\nwait 40\n";
        picture("hints");
        script << "key ENTER\nwait 40\nkey F3\nwait 40\n";
        picture("search");
        script << "key ESCAPE\nwait 40\nclick 27 94\nwait 40\n";
        picture("home");
    }
    script << "quit\n";
    script.close();
    start(env(x.display()) + "SDL_FRAMEBUFFER_ACCELERATION=" + GetParam() + " PV_SCRIPT='" +
          (root / "script.txt").string() + "'");
    EXPECT_EQ(ended(110000), 0) << readAll(root / "out.txt");
    EXPECT_EQ(xErrors(), "");
    EXPECT_EQ(readAll(root / "boxes.log"), "");
    // The first and the last round show the Hints box, then Search Directory, then the home page
    // with neither; the last round as the first did, the frame's own small changes apart.
    for (int round : {0, kRounds - 1}) {
        SCOPED_TRACE(round);
        EXPECT_GT(differingPixels(shot("hints", round), shot("home", round)), kDialogPixels) << "no Hints box";
        EXPECT_GT(differingPixels(shot("search", round), shot("home", round)), kDialogPixels) << "no Search";
        EXPECT_GT(differingPixels(shot("search", round), shot("hints", round)), kDialogPixels) << "one box twice";
    }
    for (const char* step : {"hints", "search", "home"}) {
        SCOPED_TRACE(step);
        EXPECT_LT(differingPixels(shot(step, 0), shot(step, kRounds - 1)), kFrameChangePixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Presentations, X11Stress, ::testing::Values("0", "1"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param[0] == '0' ? "SharedMemory" : "OpenGL");
                         });

// Without a window manager nothing could bring a minimised main window back: its minimise button
// is greyed and a click on it changes nothing, and the next click does what it is aimed at. A
// details pop-up minimised by its button goes out of sight, and F2 brings it back.
TEST_F(X11E2E, MinimiseWithoutAWindowManager)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(&ignoreXError);
    start(env(x.display()));
    Window frame = 0;
    ASSERT_TRUE(waitUntil([&] { return (frame = soleFrame(d)) && inputFocus(d) == frame; }, 60000))
        << readAll(root / "out.txt");
    key(d, XK_F5);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) != frame; }, 20000));
    key(d, XK_Return);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame; }, 20000));
    XImage* before = settledImage(d, frame, 20000);
    ASSERT_NE(before, nullptr);
    saveScreen(d, root / "directory.png");

    const MinimiseButton frameMin = minimiseButtonShowing(d, frame, kGreyText);
    EXPECT_EQ(frameMin.bar, kGreyText);
    click(d, frameMin.x, frameMin.y);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // time for the click to have done harm
    EXPECT_TRUE(viewable(d, frame));
    EXPECT_EQ(inputFocus(d), frame);
    EXPECT_EQ(changedPixels(d, frame, before), 0);
    // A directory row: its selection shows at once.
    click(d, 355, 182);
    EXPECT_TRUE(waitUntil([&] { return changedPixels(d, frame, before) > 0; }, 20000));
    XDestroyImage(before);

    key(d, XK_F2);
    Window popup = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            std::vector<Window> others = shownWindows(d, frame);
            popup = others.size() == 1 ? others[0] : 0;
            return popup != 0;
        },
        20000));
    XImage* page = settledImage(d, popup, 20000);
    ASSERT_NE(page, nullptr);
    XDestroyImage(page);
    saveScreen(d, root / "popup.png");
    const MinimiseButton popupMin = minimiseButtonShowing(d, popup, kButtonText);
    EXPECT_EQ(popupMin.bar, kButtonText);
    click(d, popupMin.x, popupMin.y);
    EXPECT_TRUE(waitUntil([&] { return shownWindows(d, frame).empty() && inputFocus(d) == frame; }, 20000));
    saveScreen(d, root / "minimised.png");
    key(d, XK_F2);
    EXPECT_TRUE(waitUntil([&] { return shownWindows(d, frame).size() == 1; }, 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    saveScreen(d, root / "restored.png");

    key(d, XK_F4, XK_Alt_L);
    // Alt+F4 closes the window that holds the keys: the frame, or the pop-up and then (once
    // more) the frame.
    int status = -1;
    bool popupClosed = false;
    waitUntil(
        [&] {
            if ((status = ended(0)) != -1) return true;
            popupClosed = viewable(d, frame) && shownWindows(d, frame).empty() && inputFocus(d) == frame;
            return popupClosed;
        },
        60000);
    if (popupClosed) {
        key(d, XK_F4, XK_Alt_L);
        status = ended(60000);
    }
    EXPECT_EQ(status, 0) << readAll(root / "out.txt");
    EXPECT_EQ(xErrors(), "");
    EXPECT_EQ(readAll(root / "boxes.log"), "");
    XCloseDisplay(d);
}

// Closing the program from outside while Search Directory runs, as a window manager does (a
// WM_DELETE_WINDOW message to the main window) and by SIGTERM: the dialog ends, then the program,
// having saved what Exit saves.
TEST_F(X11E2E, CloseFromOutsideUnderADialog)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(&ignoreXError);
    const fs::path settings = root / "sample" / "Data" / "GridSettings.dat";
    struct Case {
        const char* name;
        std::function<void(Window frame)> close;
    };
    const Case cases[] = {
        {"window manager close", [&](Window frame) { askToClose(d, frame); }},
        {"SIGTERM",
         [&](Window) {
             const pid_t viewer = processNamed(m_pid, "paravel");
             ASSERT_GT(viewer, 0);
             ::kill(viewer, SIGTERM);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(settings);
        start(env(x.display()));
        Window frame = 0;
        ASSERT_TRUE(waitUntil([&] { return (frame = soleFrame(d)) && inputFocus(d) == frame; }, 60000))
            << readAll(root / "out.txt");
        key(d, XK_F3);
        ASSERT_TRUE(waitUntil([&] { return inputFocus(d) != frame && shownWindows(d, frame).size() == 1; }, 20000));
        c.close(frame);
        EXPECT_EQ(ended(60000), 0) << readAll(root / "out.txt");
        EXPECT_TRUE(fs::exists(settings)) << "the close saved what Exit saves";
        EXPECT_EQ(xErrors(), "");
        EXPECT_EQ(readAll(root / "boxes.log"), "");
    }
    XCloseDisplay(d);
}

// A window manager is known by its check window. One that has ended leaves its word naming a
// window that is gone: the main window's minimise stays greyed. A running one keeps minimised
// windows: the button is offered; this one leaves the window in sight, and a click on it then
// does what it is aimed at (the press as well as the release).
TEST_F(X11E2E, WindowManagerIsKnownByItsCheckWindow)
{
    const struct {
        const char* name;
        bool alive;
        unsigned long bar;
    } cases[] = {{"ended", false, kGreyText}, {"running", true, kButtonText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Xvfb x;
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
        Display* d = XOpenDisplay(x.display().c_str());
        ASSERT_NE(d, nullptr);
        XSetErrorHandler(&ignoreXError);
        announceWindowManager(d, c.alive);
        start(env(x.display()));
        Window frame = 0;
        ASSERT_TRUE(waitUntil([&] { return (frame = soleFrame(d)) && inputFocus(d) == frame; }, 60000))
            << readAll(root / "out.txt");
        XImage* before = settledImage(d, frame, 20000);
        ASSERT_NE(before, nullptr);
        const MinimiseButton min = minimiseButtonShowing(d, frame, c.bar);
        EXPECT_EQ(min.bar, c.bar);
        if (c.alive) {
            click(d, min.x, min.y);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            // The Scroll To box's arrow: its list drops down as the button goes down.
            click(d, 254, 61);
            EXPECT_TRUE(waitUntil([&] { return shownWindows(d, frame).size() == 1; }, 20000));
            saveScreen(d, root / "dropped.png");
        }
        XDestroyImage(before);
        askToClose(d, frame);
        EXPECT_EQ(ended(60000), 0) << readAll(root / "out.txt");
        EXPECT_EQ(xErrors(), "");
        XCloseDisplay(d);
    }
}

namespace {

// Requests any client sends, as the server's RECORD extension sees them: each one, as sent, is
// handed to `seen`.
class RequestRecorder {
public:
    using Seen = std::function<void(const unsigned char* request, size_t bytes)>;
    RequestRecorder(const std::string& display, const std::function<void(Display*, XRecordRange*)>& select, Seen seen)
        : m_control(XOpenDisplay(display.c_str())), m_data(XOpenDisplay(display.c_str())), m_seen(std::move(seen))
    {
        int major = 0, minor = 0;
        if (!m_control || !m_data || !XRecordQueryVersion(m_control, &major, &minor)) return;
        XRecordRange* range = XRecordAllocRange();
        select(m_control, range);
        XRecordClientSpec all = XRecordAllClients;
        m_context = XRecordCreateContext(m_control, 0, &all, 1, &range, 1);
        XFree(range);
        XSync(m_control, False);
        if (m_context && !XRecordEnableContextAsync(m_data, m_context, &RequestRecorder::intercepted,
                                                    reinterpret_cast<XPointer>(this)))
            m_context = 0;
    }
    ~RequestRecorder()
    {
        if (m_context) {
            XRecordDisableContext(m_control, m_context);
            XSync(m_control, False);
            XRecordProcessReplies(m_data);
            XRecordFreeContext(m_control, m_context);
        }
        if (m_data) XCloseDisplay(m_data);
        if (m_control) XCloseDisplay(m_control);
    }
    bool works() const { return m_context != 0; }
    // Hands on what has come so far.
    void read() { XRecordProcessReplies(m_data); }

private:
    static void intercepted(XPointer self, XRecordInterceptData* data)
    {
        if (data->category == XRecordFromClient)
            reinterpret_cast<RequestRecorder*>(self)->m_seen(data->data, size_t(data->data_len) * 4);
        XRecordFreeData(data);
    }
    Display* m_control;
    Display* m_data;
    Seen m_seen;
    XRecordContext m_context = 0;
};

// Every SetInputFocus request any client sends.
class FocusRequestCounter {
public:
    explicit FocusRequestCounter(const std::string& display)
        : m_recorder(
              display,
              [](Display*, XRecordRange* r) {
                  r->core_requests.first = X_SetInputFocus;
                  r->core_requests.last = X_SetInputFocus;
              },
              [this](const unsigned char*, size_t) { ++m_count; })
    {}
    bool works() const { return m_recorder.works(); }
    // The requests seen so far.
    int count()
    {
        m_recorder.read();
        return m_count;
    }

private:
    int m_count = 0;
    RequestRecorder m_recorder;
};

// The pixels every client sends the server as images (MIT-SHM's ShmPutImage, the core PutImage),
// summed over the rectangles sent.
class ImageAreaCounter {
public:
    explicit ImageAreaCounter(const std::string& display)
        : m_recorder(
              display,
              [](Display* d, XRecordRange* r) {
                  r->core_requests.first = X_PutImage;
                  r->core_requests.last = X_PutImage;
                  int opcode = 0, event = 0, error = 0;
                  if (!XQueryExtension(d, "MIT-SHM", &opcode, &event, &error)) return;
                  r->ext_requests.ext_major.first = r->ext_requests.ext_major.last = (unsigned char)opcode;
                  r->ext_requests.ext_minor.first = r->ext_requests.ext_minor.last = X_ShmPutImage;
              },
              [this](const unsigned char* req, size_t bytes) { m_area += area(req, bytes); })
    {}
    bool works() const { return m_recorder.works(); }
    long area()
    {
        m_recorder.read();
        return m_area;
    }

private:
    static long area(const unsigned char* req, size_t bytes)
    {
        if (req[0] == X_PutImage && bytes >= sz_xPutImageReq) {
            xPutImageReq r;
            std::memcpy(&r, req, sizeof r);
            return long(r.width) * long(r.height);
        }
        if (req[0] != X_PutImage && bytes >= sz_xShmPutImageReq) {
            xShmPutImageReq r;
            std::memcpy(&r, req, sizeof r);
            return long(r.srcWidth) * long(r.srcHeight);
        }
        return 0;
    }
    long m_area = 0;
    RequestRecorder m_recorder;
};

std::string windowName(Display* d, Window w)
{
    char* name = nullptr;
    std::string s;
    if (XFetchName(d, w, &name) && name) s = name;
    if (name) XFree(name);
    return s;
}

// ICCCM's WM_STATE as a window manager sets it on a window it manages: 1 normal, 3 iconic; 0 none.
long wmState(Display* d, Window w)
{
    const Atom state = XInternAtom(d, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long s = 0;
    if (XGetWindowProperty(d, w, state, 0, 2, False, state, &type, &format, &n, &after, &data) == Success &&
        format == 32 && n >= 1)
        s = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    return s;
}

// The viewer's windows in sight, wherever a window manager's frames hold them: each window that
// names the viewer's process.
std::vector<Window> viewerWindows(Display* d, pid_t viewer)
{
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    std::vector<Window> found;
    std::function<void(Window)> walk = [&](Window parent) {
        Window rootW, up, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, parent, &rootW, &up, &kids, &n)) return;
        for (unsigned i = 0; i < n; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            bool ours = XGetWindowProperty(d, kids[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                           &after, &data) == Success &&
                        count == 1 && pid_t(*reinterpret_cast<long*>(data)) == viewer;
            if (data) XFree(data);
            if (ours) {
                if (viewable(d, kids[i])) found.push_back(kids[i]);
            } else {
                walk(kids[i]);
            }
        }
        if (kids) XFree(kids);
    };
    walk(DefaultRootWindow(d));
    return found;
}

// The viewer's window in sight whose title begins with `prefix`; 0 when none.
Window viewerWindow(Display* d, pid_t viewer, const std::string& prefix)
{
    for (Window w : viewerWindows(d, viewer))
        if (windowName(d, w).rfind(prefix, 0) == 0) return w;
    return 0;
}

// A menu or tip of the viewer in sight: a window no window manager handles.
bool popupShown(Display* d, pid_t viewer)
{
    for (Window w : viewerWindows(d, viewer)) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w, &a) && a.override_redirect) return true;
    }
    return false;
}

// A point of a window, on the screen.
XPoint onScreen(Display* d, Window w, int x, int y)
{
    Window child;
    int sx = 0, sy = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &sx, &sy, &child);
    return XPoint{short(sx), short(sy)};
}

void moveTo(Display* d, Window w, int x, int y)
{
    const XPoint p = onScreen(d, w, x, y);
    person::moveTo(d, p.x, p.y);
}

void clickIn(Display* d, Window w, int x, int y, unsigned button = 1)
{
    const XPoint p = onScreen(d, w, x, y);
    person::click(d, p.x, p.y, button);
}

void typeText(Display* d, const std::string& text) { person::type(d, text); }

// Every note of the sample's custom database, one after the other.
std::string notesText(const fs::path& custom)
{
    std::string all;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(custom.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT [MEMO] FROM [Annotations]", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                if (const unsigned char* t = sqlite3_column_text(stmt, 0)) all += reinterpret_cast<const char*>(t);
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
    return all;
}

// Where a window stands in the X server's stacking order, as the top-level window holding it (a
// window manager's frame, or the window itself): 0 at the bottom; -1 when it is not found.
int stackingIndex(Display* d, Window w)
{
    Window top = w;
    for (;;) {
        Window rootW, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, top, &rootW, &parent, &kids, &n)) return -1;
        if (kids) XFree(kids);
        if (!parent || parent == rootW) break;
        top = parent;
    }
    Window rootW, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &rootW, &parent, &kids, &n)) return -1;
    int found = -1;
    for (unsigned i = 0; i < n; ++i)
        if (kids[i] == top) found = int(i);
    if (kids) XFree(kids);
    return found;
}

// A window manager slow to take a window in, as a loaded one is: it reads the window's
// _NET_WM_NAME when asked to map it, and hears of later changes only once it has mapped it. What
// it knows of each title is what its panel would list.
class SlowWindowManager {
public:
    explicit SlowWindowManager(const std::string& display) : m_d(XOpenDisplay(display.c_str()))
    {
        if (!m_d) return;
        XSelectInput(m_d, DefaultRootWindow(m_d), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(m_d, False);
        m_thread = std::thread([this] { loop(); });
    }
    ~SlowWindowManager()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_d) XCloseDisplay(m_d);
    }
    std::string title(Window w)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_titles.find(w);
        return it == m_titles.end() ? "(not mapped)" : it->second;
    }

private:
    std::string read(Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        std::string t;
        if (XGetWindowProperty(m_d, w, XInternAtom(m_d, "_NET_WM_NAME", False), 0, 1024, False, AnyPropertyType, &type,
                               &format, &n, &after, &data) == Success &&
            data)
            t.assign(reinterpret_cast<const char*>(data), n);
        if (data) XFree(data);
        return t;
    }
    void loop()
    {
        const int kTakingInMs = 300;
        while (!m_stop) {
            if (!XPending(m_d)) {
                pollfd p{ConnectionNumber(m_d), POLLIN, 0};
                ::poll(&p, 1, 50);
                continue;
            }
            XEvent e;
            XNextEvent(m_d, &e);
            if (e.type == MapRequest) {
                const Window w = e.xmaprequest.window;
                const std::string t = read(w);
                std::this_thread::sleep_for(std::chrono::milliseconds(kTakingInMs));
                XSelectInput(m_d, w, PropertyChangeMask);
                XMapRaised(m_d, w);
                XSync(m_d, False);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_titles[w] = t;
            } else if (e.type == ConfigureRequest) {
                const XConfigureRequestEvent& c = e.xconfigurerequest;
                XWindowChanges ch{c.x, c.y, c.width, c.height, c.border_width, c.above, c.detail};
                XConfigureWindow(m_d, c.window, unsigned(c.value_mask), &ch);
                XSync(m_d, False);
            } else if (e.type == PropertyNotify && e.xproperty.atom == XInternAtom(m_d, "_NET_WM_NAME", False)) {
                const std::string t = read(e.xproperty.window);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_titles[e.xproperty.window] = t;
            }
        }
    }
    Display* m_d;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::map<Window, std::string> m_titles;
    std::thread m_thread;
};

// A window manager knows the title a window was given after its map request (the details
// pop-up is named once it shows), though it took the window in too late to hear of the change.
TEST_F(X11E2E, AWindowManagerTakingAWindowInLateKnowsItsTitle)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(&ignoreXError);
    SlowWindowManager wm(x.display());
    start(env(x.display()));
    Window frame = 0;
    ASSERT_TRUE(waitUntil([&] { return (frame = soleFrame(d)) && inputFocus(d) == frame; }, 60000))
        << readAll(root / "out.txt");
    key(d, XK_F5);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) != frame && viewable(d, inputFocus(d)); }, 20000));
    key(d, XK_Return);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame; }, 20000));
    key(d, XK_Down);
    key(d, XK_F2);
    Window popup = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            popup = inputFocus(d);
            return popup != frame && viewable(d, popup) && !windowName(d, popup).empty();
        },
        20000));
    const std::string person = windowName(d, popup);
    EXPECT_TRUE(waitUntil([&] { return wm.title(popup) == person; }, 5000))
        << "the window manager knows it as \"" << wm.title(popup) << "\", not \"" << person << "\"";
    EXPECT_EQ(wm.title(frame), windowName(d, frame));
    askToClose(d, frame);
    EXPECT_EQ(ended(60000), 0) << readAll(root / "out.txt");
    XCloseDisplay(d);
}

// On a display with the window manager named (none when empty).
class X11Desktop : public X11E2E, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        X11E2E::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string wm = GetParam();
        if (!wm.empty() && !fs::exists("/usr/bin/" + wm)) {
            GTEST_SKIP() << wm << " is not installed";
        }
        m_x = std::make_unique<Xvfb>();
        ASSERT_FALSE(m_x->display().empty()) << "Xvfb did not start";
        d = XOpenDisplay(m_x->display().c_str());
        ASSERT_NE(d, nullptr);
        XSetErrorHandler(&ignoreXError);
        m_wm = std::make_unique<WindowManager>(wm, m_x->display(), root / "home");
        if (!wm.empty()) {
            ASSERT_TRUE(waitUntil([&] { return WindowManager::running(d); }, 20000)) << wm;
        }
    }
    void TearDown() override
    {
        X11E2E::TearDown();
        if (d) XCloseDisplay(d);
        m_wm.reset();
        m_x.reset();
    }
    bool managed() const { return GetParam()[0] != '\0'; }

    // Starts the viewer; once the splash has gone its frame holds the keyboard, and the Hints box
    // that F5 brings is sent away with Enter.
    void startInDirectory()
    {
        start(env(m_x->display()));
        ASSERT_TRUE(waitUntil(
            [&] {
                viewer = processNamed(m_pid, "paravel");
                frame = viewer > 0 ? viewerWindow(d, viewer, "Paravel - ") : 0;
                return frame && inputFocus(d) == frame && viewerWindows(d, viewer).size() == 1;
            },
            60000))
            << readAll(root / "out.txt") << "viewer " << viewer << ", frame 0x" << std::hex << frame << ", focus 0x"
            << inputFocus(d) << " \"" << windowName(d, inputFocus(d)) << "\"\n"
            << shownTitles();
        key(d, XK_F5);
        ASSERT_TRUE(waitUntil([&] { return inputFocus(d) != frame && viewable(d, inputFocus(d)); }, 20000));
        key(d, XK_Return);
        ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame; }, 20000));
    }
    // The window titled so is in sight, and a window manager shows it as a normal window.
    bool shownNormally(const std::string& prefix)
    {
        Window w = viewerWindow(d, viewer, prefix);
        return w && (!managed() || wmState(d, w) == NormalState);
    }
    // A window whose title begins so holds the keyboard.
    bool focusedOn(const std::string& prefix)
    {
        Window f = inputFocus(d);
        return f && viewable(d, f) && windowName(d, f).rfind(prefix, 0) == 0;
    }
    // The titles of the viewer's windows in sight, for a failure's message.
    // F2 on the current person: their details pop-up, once it has the keyboard; its title is the
    // person's name.
    void openPopup(std::string& person)
    {
        key(d, XK_F2);
        ASSERT_TRUE(waitUntil(
            [&] {
                for (Window w : viewerWindows(d, viewer))
                    if (w != frame) person = windowName(d, w);
                return !person.empty() && focusedOn(person);
            },
            20000))
            << shownTitles();
    }
    std::string shownTitles()
    {
        std::string all;
        for (Window w : viewerWindows(d, viewer))
            all += "\"" + windowName(d, w) + "\" state " + std::to_string(wmState(d, w)) + "\n";
        return all;
    }
    // The titles of the viewer's windows in sight, from the bottom of the X server's stacking
    // order to its top.
    std::string stackedTitles()
    {
        std::vector<std::pair<int, std::string>> stacked;
        for (Window w : viewerWindows(d, viewer)) stacked.emplace_back(stackingIndex(d, w), windowName(d, w));
        std::sort(stacked.begin(), stacked.end());
        std::string all;
        for (const auto& [at, title] : stacked) all += std::to_string(at) + " \"" + title + "\"\n";
        return all;
    }
    // A click on the middle of a window's caption (the viewer draws its own).
    void clickCaption(Window w)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a)) return;
        clickIn(d, w, a.width / 2, 12);
    }
    // A click on a point of the frame's caption that no other window of the viewer covers.
    void clickUncoveredCaption()
    {
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(d, frame, &a));
        const XPoint origin = onScreen(d, frame, 0, 0);
        for (int x = a.width - 80; x > 100; x -= 20) {
            bool covered = false;
            for (Window w : viewerWindows(d, viewer)) {
                XWindowAttributes o;
                if (w == frame || !XGetWindowAttributes(d, w, &o)) continue;
                const XPoint p = onScreen(d, w, 0, 0);
                covered |= origin.x + x >= p.x && origin.x + x < p.x + o.width && origin.y + 12 >= p.y &&
                           origin.y + 12 < p.y + o.height;
            }
            if (covered) continue;
            clickIn(d, frame, x, 12);
            return;
        }
        FAIL() << "the frame's caption is covered";
    }
    // The titles of the viewer's windows in sight other than the frame, its menus and tips.
    std::string dialogsShown()
    {
        std::string all;
        for (Window w : viewerWindows(d, viewer)) {
            XWindowAttributes a;
            if (w != frame && XGetWindowAttributes(d, w, &a) && !a.override_redirect)
                all += "\"" + windowName(d, w) + "\"\n";
        }
        return all;
    }
    void shot(const std::string& name) { saveScreen(d, root / (std::string(GetParam()) + "-" + name + ".png")); }
    // Closes the viewer as a window manager does; it ends cleanly, with no X error.
    void closeViewer()
    {
        askToClose(d, frame);
        EXPECT_EQ(ended(60000), 0) << readAll(root / "out.txt");
        EXPECT_EQ(xErrors(), "");
        EXPECT_EQ(readAll(root / "boxes.log"), "");
    }

    std::unique_ptr<Xvfb> m_x;
    std::unique_ptr<WindowManager> m_wm;
    Display* d = nullptr;
    pid_t viewer = -1;
    Window frame = 0;
};

// A key press in the directory asks for the keyboard focus a handful of times at most, from
// every client together (the window manager's offers answered, no offer provoked by an answer).
TEST_P(X11Desktop, AKeyPressCausesAHandfulOfFocusRequests)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    FocusRequestCounter counter(m_x->display());
    if (!counter.works()) GTEST_SKIP() << "the X server does not record requests";
    const int kHandful = 4;
    for (KeySym k : {XK_Next, XK_Down}) {
        SCOPED_TRACE(XKeysymToString(k));
        const int before = counter.count();
        key(d, k);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_LE(counter.count() - before, kHandful);
    }
    closeViewer();
}

// One click on the frame's menu bar while the details pop-up or its notes window is active
// opens the menu: the click that makes the frame active also does what it clicked.
TEST_P(X11Desktop, OneClickOnTheMenuBarOverAPopupOpensTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    key(d, XK_Down);
    std::string person;
    ASSERT_NO_FATAL_FAILURE(openPopup(person));
    const int kFileMenu[] = {21, 33};
    const std::string notes = "Notes for " + person;
    for (const std::string& over : {person, notes}) {
        SCOPED_TRACE(over);
        if (over == notes) {
            key(d, XK_w, XK_Alt_L);
            key(d, XK_n);
        }
        ASSERT_TRUE(waitUntil([&] { return shownNormally(over) && focusedOn(over); }, 20000)) << shownTitles();
        if (over == notes) {
            // It opens over the menu bar: moved aside by its caption, as a user would.
            const Window w = viewerWindow(d, viewer, notes);
            const XPoint from = onScreen(d, w, 60, 10), before = onScreen(d, w, 0, 0);
            person::moveTo(d, from.x, from.y);
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            for (int step = 1; step <= 5; ++step) person::moveTo(d, from.x + step * 100, from.y + step * 80);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            XSync(d, False);
            ASSERT_TRUE(waitUntil([&] { return onScreen(d, w, 0, 0).x >= before.x + 400; }, 20000));
            ASSERT_TRUE(focusedOn(notes));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a window manager's stacking done
        clickIn(d, frame, kFileMenu[0], kFileMenu[1]);
        EXPECT_TRUE(waitUntil([&] { return popupShown(d, viewer); }, 10000)) << shownTitles();
        shot("menu-over-" + std::string(over == notes ? "notes" : "popup"));
        key(d, XK_Escape);
        ASSERT_TRUE(waitUntil([&] { return !popupShown(d, viewer) && inputFocus(d) == frame; }, 20000))
            << shownTitles();
    }
    closeViewer();
}

// A click that the viewer reads together with a change of the keyboard focus still does what it
// clicked: the focus handed to the frame and a right-click on the grid at once open its context
// menu (a loaded machine delivers them so).
TEST_P(X11Desktop, AClickReadWithAFocusChangeIsNotLost)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    const XPoint grid = onScreen(d, frame, 600, 300);
    person::moveTo(d, grid.x, grid.y);
    // A window of the test's own, that no window manager handles, takes the keyboard for a while.
    XSetWindowAttributes unmanaged{};
    unmanaged.override_redirect = True;
    const Window other = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect, &unmanaged);
    XMapWindow(d, other);
    XSync(d, False);
    ASSERT_TRUE(waitUntil([&] { return viewable(d, other); }, 20000));
    XSetInputFocus(d, other, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == other; }, 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the viewer has read it
    XSetInputFocus(d, frame, RevertToPointerRoot, CurrentTime);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XSync(d, False);
    person::pause(50, 150);
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    XSync(d, False);
    EXPECT_TRUE(waitUntil([&] { return popupShown(d, viewer); }, 10000)) << "the right-click was lost";
    shot("context-menu");
    XDestroyWindow(d, other);
    key(d, XK_Escape);
    EXPECT_TRUE(waitUntil([&] { return !popupShown(d, viewer) && inputFocus(d) == frame; }, 20000));
    closeViewer();
}

// A wheel notch over the grid sends the server only what it uncovered (the new rows, the scroll
// bar): the rows that stay are moved where they are shown, not sent again.
TEST_P(X11Desktop, AWheelNotchSendsOnlyTheRowsItUncovers)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    ImageAreaCounter sent(m_x->display());
    if (!sent.works()) GTEST_SKIP() << "the X server does not record requests";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, frame, &a));
    const long kFrameArea = long(a.width) * a.height;
    // A blinking caret sends a few hundred pixels now and then: the screen is still between them.
    const long kCaretPixels = 1000;
    auto settled = [&] {
        long now = sent.area();
        for (int look = 0; look < 40; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            const long later = sent.area();
            if (later - now < kCaretPixels) return later;
            now = later;
        }
        return now;
    };
    moveTo(d, frame, 700, 300);  // the grid's middle
    for (unsigned button : {5u, 5u, 4u}) {
        SCOPED_TRACE(button == 5 ? "down" : "up");
        const long before = settled();
        XImage* picture = XGetImage(d, frame, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        ASSERT_NE(picture, nullptr);
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
        XSync(d, False);
        EXPECT_TRUE(waitUntil([&] { return sent.area() - before >= kCaretPixels; }, 20000)) << "nothing was shown";
        const long shown = settled() - before;
        EXPECT_GT(changedPixels(d, frame, picture), 0) << "the grid did not scroll";
        XDestroyImage(picture);
        EXPECT_LT(shown, kFrameArea / 8) << "of " << kFrameArea;
    }
    closeViewer();
}

// After a tip, a menu and a context menu the keyboard still reaches the frame: F3 opens Search
// Directory with no click in between.
TEST_P(X11Desktop, KeysReachTheFrameAfterTipsAndMenus)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    struct Step {
        const char* name;
        std::function<void()> open, close;
        bool retried = false;  // opened a second time when the first try showed nothing
    };
    const int kLetterE[] = {393, 61}, kGrid[] = {600, 300};
    const Step steps[] = {
        {.name = "tip of letter E",
         .open = [&] { moveTo(d, frame, kLetterE[0], kLetterE[1]); },
         .close = [&] { moveTo(d, frame, 700, 700); }},
        {.name = "Help menu",
         .open = [&] { key(d, XK_h, XK_Alt_L); },
         .close =
             [&] {
                 key(d, XK_Escape);
                 key(d, XK_Escape);
             }},
        // Its first item has the same letter: one Alt+D must not choose it too.
        {.name = "Directory menu",
         .open = [&] { key(d, XK_d, XK_Alt_L); },
         .close =
             [&] {
                 key(d, XK_Escape);
                 key(d, XK_Escape);
             }},
        {.name = "context menu of the grid",
         .open = [&] { clickIn(d, frame, kGrid[0], kGrid[1], 3); },
         .close = [&] { key(d, XK_Escape); },
         .retried = true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.open();
        // A right-click read together with a focus change was dropped by SDL (mostly under
        // openbox, under load). Should one still show nothing, a user clicks again, and so does
        // the test, once, saying so: a rise in these lines is a click lost again.
        const auto shown = [&] { return popupShown(d, viewer); };
        if (!waitUntil(shown, s.retried ? 3000 : 20000)) {
            ASSERT_TRUE(s.retried);
            std::cout << "[  RETRY   ] " << GetParam() << ": " << s.name << " showed nothing; clicked again\n";
            RecordProperty("retried", s.name);
            s.open();
            ASSERT_TRUE(waitUntil(shown, 20000));
        }
        shot(std::string(s.name).substr(0, 3) + "-open");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // time for a second action to show
        EXPECT_EQ(dialogsShown(), "");
        s.close();
        ASSERT_TRUE(waitUntil([&] { return !popupShown(d, viewer); }, 20000));
        key(d, XK_F3);
        EXPECT_TRUE(waitUntil([&] { return focusedOn("Search Directory"); }, 20000))
            << "focus 0x" << std::hex << inputFocus(d);
        shot(std::string(s.name).substr(0, 3) + "-search");
        key(d, XK_Escape);
        // The dialog gone from the screen too: a click meant for the frame would otherwise land on it.
        EXPECT_TRUE(
            waitUntil([&] { return inputFocus(d) == frame && !viewerWindow(d, viewer, "Search Directory"); }, 20000))
            << "focus 0x" << std::hex << inputFocus(d) << "\n"
            << shownTitles();
    }
    closeViewer();
}

// F2 shows the details pop-up as a normal window holding the keyboard; Alt+N, Alt let go after
// the N, opens its notes window, which takes the keys typed next, stored when it closes; the
// frame taking the focus back minimises the windows of the record, Window > Add/View Notes brings
// the notes window back and Window > Cascade both. Coming back to the notes window (by the menu,
// Cascade, a click on its caption) keeps what was typed in it.
TEST_P(X11Desktop, PopupAndNotesWindowShowAndTakeTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    key(d, XK_Down);
    key(d, XK_F2);
    std::string person;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (Window w : viewerWindows(d, viewer))
                if (w != frame) person = windowName(d, w);
            return !person.empty() && shownNormally(person) && focusedOn(person);
        },
        20000))
        << "focus 0x" << std::hex << inputFocus(d) << ", state " << wmState(d, viewerWindow(d, viewer, person));
    shot("popup");

    // Alt let go after the N: the keys typed next go to the notes window, none to the frame's menus.
    const std::string notes = "Notes for " + person;
    key(d, XK_n, XK_Alt_L);
    ASSERT_TRUE(waitUntil([&] { return shownNormally(notes) && focusedOn(notes); }, 20000))
        << "focus 0x" << std::hex << inputFocus(d);
    typeText(d, "Hi");
    shot("notes");

    // The status bar: the frame takes the keyboard back, and minimises the windows of the record;
    // Window > Add/View Notes and Window > Cascade bring the notes window back. Each way back to
    // it, a click on its caption too, gives the keys back where they were: each letter goes after
    // the one before, none replaces the note.
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, frame, &a));
    const int kStatusBar[] = {150, a.height - 8};
    const auto leaveByTheStatusBar = [&] {
        clickIn(d, frame, kStatusBar[0], kStatusBar[1]);
        ASSERT_TRUE(
            waitUntil([&] { return inputFocus(d) == frame && !shownNormally(person) && !shownNormally(notes); }, 20000))
            << shownTitles();
    };
    ASSERT_NO_FATAL_FAILURE(leaveByTheStatusBar());
    key(d, XK_w, XK_Alt_L);
    key(d, XK_n);
    ASSERT_TRUE(waitUntil([&] { return shownNormally(notes) && focusedOn(notes); }, 20000)) << shownTitles();
    typeText(d, "B");
    ASSERT_NO_FATAL_FAILURE(leaveByTheStatusBar());
    key(d, XK_w, XK_Alt_L);
    key(d, XK_c);
    EXPECT_TRUE(waitUntil([&] { return shownNormally(person) && shownNormally(notes); }, 20000)) << shownTitles();
    // The last window brought up holds the keyboard.
    ASSERT_TRUE(waitUntil([&] { return focusedOn(notes); }, 20000)) << "focus 0x" << std::hex << inputFocus(d);
    typeText(d, "C");
    for (const std::string& title : {person, notes}) {
        clickCaption(viewerWindow(d, viewer, title));
        ASSERT_TRUE(waitUntil([&] { return focusedOn(title); }, 20000)) << title << "\n" << shownTitles();
    }
    typeText(d, "D");
    shot("typed");
    // Close stores the note and, the person not being a favorite, offers to add them: declined.
    key(d, XK_c, XK_Alt_L);
    ASSERT_TRUE(waitUntil([&] { return focusedOn("Add to Favorites"); }, 20000)) << shownTitles();
    key(d, XK_Escape);
    EXPECT_TRUE(waitUntil([&] { return !viewerWindow(d, viewer, notes); }, 20000)) << shownTitles();
    std::string stored;
    EXPECT_TRUE(waitUntil(
        [&] {
            stored = notesText(root / "sample" / "User" / "Custom.mdb");
            return stored.find("HiBCD") != std::string::npos;
        },
        20000))
        << stored;
    closeViewer();
}

// Window > Cascade shows every details pop-up and notes window above the frame, those the frame
// taking the keyboard left in sight beneath it too (two people, each with a pop-up and notes).
TEST_P(X11Desktop, CascadeShowsEveryPopupAndNotesWindowAboveTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, frame, &a));
    const auto clickFrameCaption = [&] { clickUncoveredCaption(); };
    std::vector<std::string> titles;
    for (int n = 0; n < 2; ++n) {
        key(d, XK_Down);
        key(d, XK_F2);
        std::string person;
        ASSERT_TRUE(waitUntil(
            [&] {
                person.clear();
                for (Window w : viewerWindows(d, viewer))
                    if (w != frame && std::find(titles.begin(), titles.end(), windowName(d, w)) == titles.end() &&
                        windowName(d, w).rfind("Notes for ", 0) != 0)
                        person = windowName(d, w);
                return !person.empty() && focusedOn(person);
            },
            20000))
            << shownTitles();
        key(d, XK_w, XK_Alt_L);
        key(d, XK_n);
        const std::string notes = "Notes for " + person;
        ASSERT_TRUE(waitUntil([&] { return shownNormally(notes) && focusedOn(notes); }, 20000)) << shownTitles();
        titles.push_back(person);
        titles.push_back(notes);
        // The frame takes the keyboard back and minimises this person's windows.
        ASSERT_NO_FATAL_FAILURE(clickFrameCaption());
        ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame && !shownNormally(person); }, 20000))
            << shownTitles();
    }
    const auto cascade = [&] {
        key(d, XK_w, XK_Alt_L);
        key(d, XK_c);
        ASSERT_TRUE(waitUntil(
            [&] {
                return std::all_of(titles.begin(), titles.end(),
                                   [&](const std::string& t) { return shownNormally(t); });
            },
            20000))
            << shownTitles();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a window manager's stacking done
    };
    ASSERT_NO_FATAL_FAILURE(cascade());
    // The second person's windows are minimised again; the first one's stay in sight, beneath
    // the frame.
    ASSERT_NO_FATAL_FAILURE(clickFrameCaption());
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame && !shownNormally(titles[3]); }, 20000)) << shownTitles();
    shot("before-cascade");
    ASSERT_NO_FATAL_FAILURE(cascade());
    shot("cascaded");
    const int frameAt = stackingIndex(d, frame);
    ASSERT_GE(frameAt, 0);
    for (const std::string& t : titles) {
        const Window w = viewerWindow(d, viewer, t);
        EXPECT_GT(stackingIndex(d, w), frameAt) << t << "\n" << stackedTitles();
    }
    // The last window brought up holds the keyboard.
    EXPECT_TRUE(waitUntil([&] { return focusedOn(titles[3]); }, 20000)) << "focus 0x" << std::hex << inputFocus(d);
    closeViewer();
}

// A window's title as the desktop reads it: _NET_WM_NAME (UTF-8), and the older WM_NAME decoded
// from whatever encoding it names; "(none)" when the property is missing.
std::pair<std::string, std::string> titleProperties(Display* d, Window w)
{
    std::pair<std::string, std::string> found{"(none)", "(none)"};
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &n, &after, &data) == Success &&
        type != None && data)
        found.first.assign(reinterpret_cast<const char*>(data), n);
    if (data) XFree(data);
    XTextProperty name{};
    if (XGetWMName(d, w, &name) && name.value) {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(d, &name, &list, &count) >= Success && list && count > 0)
            found.second = list[0];
        if (list) XFreeStringList(list);
        XFree(name.value);
    }
    return found;
}

// Every window of the viewer names itself in both title properties, a person's name that is not
// plain ASCII included (a details pop-up is titled after it is made): a panel reading either one
// lists the pop-up by its person.
TEST_P(X11Desktop, TitlesAreInBothNamePropertiesInUtf8AndTheirOwnEncoding)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    // The first people of the sample, down the directory, until one whose name is not plain ASCII.
    bool nonAscii = false;
    std::string seen;
    for (int n = 0; n < 20 && !nonAscii; ++n) {
        key(d, XK_Down);
        key(d, XK_F2);
        Window popup = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (Window w : viewerWindows(d, viewer))
                    if (w != frame && inputFocus(d) == w) popup = w;
                return popup && !titleProperties(d, popup).first.empty() && titleProperties(d, popup).first != "(none)";
            },
            20000))
            << shownTitles() << seen;
        for (Window w : {frame, popup}) {
            const auto [utf8, old] = titleProperties(d, w);
            seen += utf8 + "\n";
            EXPECT_EQ(old, utf8) << windowName(d, w);
            EXPECT_EQ(utf8.find("Unnamed"), std::string::npos);
            nonAscii |= std::any_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) != 0; });
        }
        key(d, XK_c, XK_Alt_L);
        ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame && viewerWindows(d, viewer).size() == 1; }, 20000))
            << shownTitles();
    }
    EXPECT_TRUE(nonAscii) << "no name beyond ASCII among\n" << seen;
    closeViewer();
}

// Alt+C closes the details pop-up with Alt let go late: the Alt went with a letter, so its
// release leaves the frame's menu bar alone. The next Down moves to the next person (F2 shows
// them), with no menu opened on the way.
TEST_P(X11Desktop, AnAltUsedToCloseAWindowLeavesTheMenuBarAlone)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    const auto popupOfSomeone = [&](std::string* person, int ms) {
        return waitUntil(
            [&] {
                person->clear();
                for (Window w : viewerWindows(d, viewer)) {
                    XWindowAttributes a;
                    if (w != frame && XGetWindowAttributes(d, w, &a) && !a.override_redirect)
                        *person = windowName(d, w);
                }
                return !person->empty() && focusedOn(*person);
            },
            ms);
    };
    key(d, XK_F2);
    std::string first;
    ASSERT_TRUE(popupOfSomeone(&first, 20000)) << shownTitles();
    key(d, XK_c, XK_Alt_L);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame && !viewerWindow(d, viewer, first); }, 20000))
        << shownTitles();
    key(d, XK_Down);
    key(d, XK_F2);
    std::string second;
    ASSERT_TRUE(popupOfSomeone(&second, 10000)) << "a menu open: " << popupShown(d, viewer) << "\n" << shownTitles();
    EXPECT_NE(second, first);
    EXPECT_FALSE(popupShown(d, viewer));
    shot("next-person");
    key(d, XK_c, XK_Alt_L);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame && !popupShown(d, viewer); }, 20000)) << shownTitles();
    closeViewer();
}

// The letter C does nothing in a details pop-up, typed alone, with Shift, or after a click in
// the page; Alt+C still closes it.
TEST_P(X11Desktop, TheLetterCLeavesTheDetailsPopupOpen)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    std::string person;
    ASSERT_NO_FATAL_FAILURE(openPopup(person));
    shot("before-c");
    key(d, XK_c);
    key(d, XK_c, XK_Shift_L);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, viewerWindow(d, viewer, person), &a));
    clickIn(d, viewerWindow(d, viewer, person), a.width / 2, a.height / 2);
    key(d, XK_c);
    // Nothing is to happen: the pop-up is given time to go, were it going.
    EXPECT_FALSE(waitUntil([&] { return !viewerWindow(d, viewer, person); }, 1500)) << shownTitles();
    shot("after-c");
    key(d, XK_c, XK_Alt_L);
    EXPECT_TRUE(waitUntil([&] { return !viewerWindow(d, viewer, person); }, 20000)) << shownTitles();
    closeViewer();
}

// With Alt still held, the letter of an item in the open menu chooses it, as it does once Alt
// is let go: Alt+D, S opens Search Directory; Alt+F, X ends the program.
TEST_P(X11Desktop, ALetterTypedWithAltStillHeldChoosesTheMenuItem)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    person::holding(d, XK_Alt_L, {XK_d, XK_s});
    ASSERT_TRUE(waitUntil([&] { return focusedOn("Search Directory"); }, 20000))
        << "a menu open: " << popupShown(d, viewer) << "\n"
        << shownTitles();
    shot("alt-d-s");
    key(d, XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame && !popupShown(d, viewer); }, 20000)) << shownTitles();
    person::holding(d, XK_Alt_L, {XK_f, XK_x});
    EXPECT_EQ(ended(60000), 0) << "a menu open: " << popupShown(d, viewer) << "\n"
                               << shownTitles() << readAll(root / "out.txt");
    EXPECT_EQ(xErrors(), "");
    EXPECT_EQ(readAll(root / "boxes.log"), "");
}

// The pointer resting on Scroll To shows its tip; a notes window opened by the keys, under the
// pointer or not, takes the tip away rather than leaving it above itself.
TEST_P(X11Desktop, ATipGoesWhenANotesWindowOpens)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    const int kScrollTo[] = {47, 60};
    moveTo(d, frame, kScrollTo[0], kScrollTo[1]);
    ASSERT_TRUE(waitUntil([&] { return popupShown(d, viewer); }, 20000)) << shownTitles();
    shot("tip");
    key(d, XK_w, XK_Alt_L);
    key(d, XK_n);
    ASSERT_TRUE(waitUntil([&] { return focusedOn("Notes for "); }, 20000)) << shownTitles();
    EXPECT_TRUE(waitUntil([&] { return !popupShown(d, viewer); }, 3000)) << shownTitles();
    shot("notes");
    key(d, XK_c, XK_Alt_L);
    ASSERT_TRUE(waitUntil([&] { return !viewerWindow(d, viewer, "Notes for "); }, 20000)) << shownTitles();
    closeViewer();
}

// A notes window left beneath the frame after Window > Cascade takes no click aimed at the frame
// where it lies: the click and the keys typed next go to the Scroll To box the user sees, and the
// note keeps what was typed into it.
TEST_P(X11Desktop, AClickGoesToTheWindowInSightNotToANotesWindowBeneathIt)
{
    ASSERT_NO_FATAL_FAILURE(startInDirectory());
    key(d, XK_Down);
    std::string person;
    ASSERT_NO_FATAL_FAILURE(openPopup(person));
    const std::string notes = "Notes for " + person;
    key(d, XK_n, XK_Alt_L);
    ASSERT_TRUE(waitUntil([&] { return shownNormally(notes) && focusedOn(notes); }, 20000)) << shownTitles();
    typeText(d, "Hi");
    // Another person's row clicked: this one's windows are minimised; Cascade brings them back; a
    // third person's row leaves them in sight, beneath the frame.
    clickIn(d, frame, 330, 440);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame && !shownNormally(notes); }, 20000)) << shownTitles();
    const auto cascade = [&] {
        key(d, XK_w, XK_Alt_L);
        key(d, XK_c);
        ASSERT_TRUE(waitUntil([&] { return shownNormally(person) && shownNormally(notes) && focusedOn(notes); }, 20000))
            << shownTitles();
    };
    ASSERT_NO_FATAL_FAILURE(cascade());
    // A third person's row in the grid, beside and beneath the cascaded windows.
    clickIn(d, frame, 330, 400);
    ASSERT_TRUE(waitUntil([&] { return inputFocus(d) == frame; }, 20000)) << shownTitles();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a window manager's stacking done
    const Window notesWindow = viewerWindow(d, viewer, notes);
    // Fluxbox leaves the cascaded windows in sight over the frame: a click there is theirs.
    if (stackingIndex(d, notesWindow) > stackingIndex(d, frame))
        GTEST_SKIP() << "the notes window is in sight over the frame\n" << stackedTitles();
    // The Scroll To box (a point of the frame at 1280 x 1024), where the notes window lies beneath.
    const XPoint box = onScreen(d, frame, 170, 61), at = onScreen(d, notesWindow, 0, 0);
    XWindowAttributes na;
    ASSERT_TRUE(XGetWindowAttributes(d, notesWindow, &na));
    ASSERT_TRUE(box.x >= at.x && box.x < at.x + na.width && box.y >= at.y && box.y < at.y + na.height);
    shot("buried");
    clickIn(d, frame, 170, 61);
    typeText(d, "Lee");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shot("typed");
    EXPECT_EQ(inputFocus(d), frame) << "\"" << windowName(d, inputFocus(d)) << "\"\n" << stackedTitles();
    EXPECT_LT(stackingIndex(d, notesWindow), stackingIndex(d, frame)) << stackedTitles();
    // The note, brought back and closed, holds what was typed into it alone.
    ASSERT_NO_FATAL_FAILURE(cascade());
    key(d, XK_c, XK_Alt_L);
    ASSERT_TRUE(waitUntil([&] { return focusedOn("Add to Favorites"); }, 20000)) << shownTitles();
    key(d, XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !viewerWindow(d, viewer, notes); }, 20000)) << shownTitles();
    std::string stored;
    EXPECT_TRUE(waitUntil(
        [&] {
            stored = notesText(root / "sample" / "User" / "Custom.mdb");
            return stored.size() >= 2 && stored.compare(stored.size() - 2, 2, "Hi") == 0;
        },
        20000))
        << stored;
    EXPECT_EQ(stored.find("Lee"), std::string::npos) << stored;
    closeViewer();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11Desktop, ::testing::Values("", "openbox", "fluxbox"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return p.param[0] ? std::string(p.param) : std::string("None");
                         });

}  // namespace
