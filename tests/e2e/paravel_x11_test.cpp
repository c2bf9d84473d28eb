// The viewer as a real X11 client: under its own Xvfb without a window manager, with the SDL2 back
// end, driven by XTEST keys only (no clicks), and a stress run of dialogs opening and closing.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kXvfb[] = "/usr/bin/Xvfb";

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

// An X server of our own: nothing else runs on it, not even a window manager.
class Xvfb {
public:
    Xvfb()
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (m_pid > 0 && ::poll(&p, 1, 20000) > 0) {
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    ~Xvfb()
    {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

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
            ::kill(m_pid, SIGKILL);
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

    fs::path root;
    pid_t m_pid = -1;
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

void key(Display* d, KeySym sym, KeySym modifier = 0)
{
    if (modifier) XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), True, CurrentTime);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), True, CurrentTime);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), False, CurrentTime);
    if (modifier) XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), False, CurrentTime);
    XSync(d, False);
}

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
    XImage* empty = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            XImage* now = XGetImage(d, frame, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
            bool settled = now && empty && changedPixels(d, frame, empty) == 0;
            if (empty) XDestroyImage(empty);
            empty = now;
            return settled;
        },
        20000));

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

// Only the parts that changed are sent to the X server: after paging, a wheel notch, typing in
// the Scroll To box and a dialog come and gone, the screen shows exactly what the program drew.
TEST_F(X11E2E, ScreenShowsWhatTheProgramDrew)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    const fs::path shot = root / "drawn.png";
    std::ofstream(root / "script.txt") << "wait 1500\nkey F5\nwait 300\nkey ENTER\nwait 300\n"
                                       << "key PGDN\nwait 100\nkey PGDN\nwait 100\nkey PGUP\nwait 100\n"
                                       << "wheel 700 300 -2\nwait 200\nclick 170 60\nchar Co\nwait 300\n"
                                       << "key F3\nwait 300\nkey ESCAPE\nwait 500\n"
                                       << "screenshot " << shot.string() << "\nwait 4000\nquit\n";
    start(env(x.display()) + "PV_SCRIPT='" + (root / "script.txt").string() + "'");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(shot) && fs::file_size(shot) > 0; }, 60000))
        << readAll(root / "out.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the picture written whole, the screen caught up
    cairo_surface_t* drawn = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(drawn), CAIRO_STATUS_SUCCESS);
    const int cx = cairo_image_surface_get_width(drawn), cy = cairo_image_surface_get_height(drawn);
    XImage* screen = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(cx), unsigned(cy), AllPlanes, ZPixmap);
    ASSERT_NE(screen, nullptr);
    cairo_surface_flush(drawn);
    const unsigned char* data = cairo_image_surface_get_data(drawn);
    const int stride = cairo_image_surface_get_stride(drawn);
    long differ = 0;
    for (int y = 0; y < cy; ++y)
        for (int px = 0; px < cx; ++px) {
            uint32_t want = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[px] & 0xFFFFFF;
            if ((XGetPixel(screen, px, y) & 0xFFFFFF) != want) ++differ;
        }
    // The caret may blink between the picture and the look at the screen: a few pixels at most.
    EXPECT_LT(differ, 64) << "of " << cx * cy << " pixels";
    XDestroyImage(screen);
    cairo_surface_destroy(drawn);
    EXPECT_EQ(ended(60000), 0) << readAll(root / "out.txt");
    EXPECT_EQ(xErrors(), "");
    XCloseDisplay(d);
}

// Dialogs opened and closed many times in a row: X windows come and go while the loop waits;
// no request may name one that is gone, and an X error must not end the program. Both of SDL's
// ways of presenting (X shared memory, OpenGL) are run.
class X11Stress : public X11E2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(X11Stress, HintsAndSearchOpenAndClose50Times)
{
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::ofstream script(root / "script.txt");
    // The Home button leaves the directory, so that each F5 brings the Hints box back.
    script << "wait 1500\n";
    for (int i = 0; i < 50; ++i)
        script << "key F5\nwait 40\nkey ENTER\nwait 40\nkey F3\nwait 40\nkey ESCAPE\nwait 40\nclick 27 94\nwait 40\n";
    script << "screenshot " << (root / "last.png").string() << "\nquit\n";
    script.close();
    start(env(x.display()) + "SDL_FRAMEBUFFER_ACCELERATION=" + GetParam() + " PV_SCRIPT='" +
          (root / "script.txt").string() + "'");
    EXPECT_EQ(ended(110000), 0) << readAll(root / "out.txt");
    EXPECT_EQ(xErrors(), "");
    EXPECT_EQ(readAll(root / "boxes.log"), "");
    EXPECT_TRUE(fs::exists(root / "last.png"));
}

INSTANTIATE_TEST_SUITE_P(Presentations, X11Stress, ::testing::Values("0", "1"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param[0] == '0' ? "SharedMemory" : "OpenGL");
                         });
