// The demo on a real X server: what the program paints reaches the screen while it works in
// slices between its peeks at the queue, never waiting for an event.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "../../e2e/x11_desktop.h"

namespace fs = std::filesystem;

namespace {

// Pure red pixels on the screen: the band the demo paints while it works.
long RedPixels(Display* d)
{
    XWindowAttributes root{};
    XGetWindowAttributes(d, DefaultRootWindow(d), &root);
    XImage* img =
        XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(root.width), unsigned(root.height), AllPlanes, ZPixmap);
    if (!img) return 0;
    long red = 0;
    for (int y = 0; y < root.height; ++y)
        for (int x = 0; x < root.width; ++x) red += (XGetPixel(img, x, y) & 0xFFFFFF) == 0xFF0000;
    XDestroyImage(img);
    return red;
}

TEST(WinDemoX11, WhatIsPaintedShowsWhileTheProgramWorksBetweenPeeks)
{
    const fs::path dir = fs::temp_directory_path() / ("pvwin-busy-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // F8 starts four seconds of work in slices; the script's next line runs once the program waits.
    std::ofstream(dir / "script.txt") << "wait 500\nkey F8\nwait 200\nquit\n";
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    const pid_t demo = ::fork();
    if (demo == 0) {
        ::setenv("DISPLAY", x.display().c_str(), 1);
        ::setenv("PV_BACKEND", "sdl", 1);
        ::setenv("PV_SCRIPT", (dir / "script.txt").c_str(), 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // X11's own allocations are not ours
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::execl(PV_WINDEMO_PATH, "pv_windemo", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    long mostRed = 0;
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        mostRed = std::max(mostRed, RedPixels(d));
        if (::waitpid(demo, &status, WNOHANG) == demo) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!WIFEXITED(status)) {
        ::kill(demo, SIGKILL);
        ::waitpid(demo, &status, 0);
        ADD_FAILURE() << "the demo did not end by itself";
    }
    // The band is 180 x 50 pixels; it is gone again when the work ends.
    EXPECT_EQ(mostRed, 180 * 50);
    EXPECT_EQ(RedPixels(d), 0);
    XCloseDisplay(d);
    fs::remove_all(dir);
}

}  // namespace
