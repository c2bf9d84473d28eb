// What a Page Down and a wheel notch cost the real viewer in CPU on each desktop: headless, and on
// the SDL2 back end under Xvfb with no window manager, with openbox and with fluxbox, the keys and
// the wheel given by XTEST as a user gives them. The directory of 2,000 people; every X figure is
// also given as a ratio against headless measured in the same run. Headless runs twice: its steps
// back to back on the test clock (hot caches), and paced on the wall clock with the X runs' gap
// between steps (PV_REAL_TIME), which is what a desktop's steps meet. x_headless is against the
// paced run, x_headless_hot against the other.
//     bench_desktops

#include "tests/e2e/x11_desktop.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPresses = 200;  // per kind and desktop
constexpr int kGapMs = 40;     // between two presses: each is handled and shown before the next
constexpr int kRunsHeadless = 3;
// Headless steps take no waiting: many of them, so that the start-up's own variation (tens of
// milliseconds) is lost in their sum.
constexpr int kStepsHeadless = 1000;

// A step down the list and back, so that every step moves: Page Down 20 times then Page Up 20
// times; the wheel 40 notches each way.
struct Kind {
    const char* name;
    std::function<std::string(int)> scriptLine;  // headless
    std::function<void(Display*, Window, int)> press;
};

void pressKey(Display* d, KeySym sym)
{
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), True, CurrentTime);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), False, CurrentTime);
    XSync(d, False);
}

// The grid's middle, in frame coordinates.
constexpr int kGridX = 700, kGridY = 300;
constexpr unsigned kWheelUp = 4, kWheelDown = 5;

const Kind kKinds[] = {
    {"PageDown", [](int i) { return std::string((i / 20) % 2 ? "key PGUP\n" : "key PGDN\n"); },
     [](Display* d, Window, int i) { pressKey(d, (i / 20) % 2 ? XK_Prior : XK_Next); }},
    {"WheelNotch",
     [](int i) {
         return "wheel " + std::to_string(kGridX) + " " + std::to_string(kGridY) + ((i / 40) % 2 ? " 1\n" : " -1\n");
     },
     [](Display* d, Window, int i) {
         const unsigned b = (i / 40) % 2 ? kWheelUp : kWheelDown;
         XTestFakeButtonEvent(d, b, True, CurrentTime);
         XTestFakeButtonEvent(d, b, False, CurrentTime);
         XSync(d, False);
     }},
};

fs::path scratch()
{
    static const fs::path dir = [] {
        fs::path p = fs::temp_directory_path() / ("pv_bench_desktops_" + std::to_string(::getpid()));
        fs::create_directories(p / "registry");
        const std::string cmd = "env PV_BACKEND=headless PV_REGISTRY_DIR='" + (p / "registry").string() + "' " +
                                PVSAMPLE_BIN + " '" + (p / "sample").string() + "' --people 2000 --register >/dev/null";
        if (std::system(cmd.c_str()) != 0) return fs::path();
        return p;
    }();
    return dir;
}

pid_t startViewer(const std::vector<std::string>& env)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execl(PARAVEL_BIN, "paravel", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The CPU a whole headless run takes with `presses` steps of the kind after the directory shows.
// Paced, the waits pass on the wall clock, and a run without steps idles as long as the steps take.
double headlessRun(const Kind& k, int presses, bool paced)
{
    const fs::path script = scratch() / "script.txt";
    std::ofstream out(script);
    out << "wait 1500\nkey F5\nwait 300\nkey ENTER\nwait 300\n";
    for (int i = 0; i < presses; ++i) out << k.scriptLine(i) << "wait " << kGapMs << "\n";
    if (paced && presses == 0) out << "wait " << kGapMs * kPresses << "\n";
    out << "quit\n";
    out.close();
    static std::vector<std::string> env;
    env = {"PV_BACKEND=headless", "PV_SCREEN=1280x1024", "PV_REGISTRY_DIR=" + (scratch() / "registry").string(),
           "PV_SCRIPT=" + script.string()};
    if (paced) env.push_back("PV_REAL_TIME=1");
    const pid_t pid = startViewer(env);
    int status = 0;
    rusage use{};
    if (::wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// Per step: the least run with the steps less the least run without them (start-up cancels out;
// the least of each, as a busy machine only ever adds).
double headlessPerStep(const Kind& k, bool paced)
{
    const int steps = paced ? kPresses : kStepsHeadless;
    double with = -1, without = -1;
    for (int r = 0; r < kRunsHeadless; ++r) {
        const double w = headlessRun(k, steps, paced), wo = headlessRun(k, 0, paced);
        if (w < 0 || wo < 0) return -1;
        if (with < 0 || w < with) with = w;
        if (without < 0 || wo < without) without = wo;
    }
    return (with - without) / steps;
}

// The CPU a process has used so far, all its threads, to the nanosecond (the scheduler's own
// count; /proc's ticks are 10 ms, a good part of a step's sum).
double cpuOf(pid_t pid)
{
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    unsigned long long ns = 0;
    for (const auto& t : fs::directory_iterator(tasks, ec)) {
        std::ifstream in(t.path() / "schedstat");
        unsigned long long onCpu = 0;
        if (in >> onCpu) ns += onCpu;
    }
    return ec ? -1 : double(ns) / 1e9;
}

Window focusWindow(Display* d)
{
    Window w = 0;
    int revert = 0;
    XGetInputFocus(d, &w, &revert);
    return w == PointerRoot ? 0 : w;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited <= ms; waited += 20) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Per step on a desktop: the viewer's CPU over the steps less its CPU over as long a time idle.
double desktopPerStep(const std::string& wmName, const Kind& k)
{
    Xvfb x;
    if (x.display().empty()) return -1;
    Display* d = XOpenDisplay(x.display().c_str());
    if (!d) return -1;
    XSetErrorHandler(&ignoreErrors);
    WindowManager wm(wmName, x.display(), scratch() / "home");
    if (!wmName.empty() && !waitFor([&] { return WindowManager::running(d); }, 20000)) {
        XCloseDisplay(d);
        return -1;
    }
    static std::vector<std::string> env;
    env = {"PV_BACKEND=sdl", "DISPLAY=" + x.display(), "PV_REGISTRY_DIR=" + (scratch() / "registry").string()};
    const pid_t pid = startViewer(env);
    double per = -1;
    Window frame = 0;
    // The main frame holds the keyboard once the splash has gone.
    auto isFrame = [&](Window w) {
        char* name = nullptr;
        bool frame = w && XFetchName(d, w, &name) && name && std::string(name).rfind("Paravel - ", 0) == 0;
        if (name) XFree(name);
        return frame;
    };
    if (waitFor([&] { return isFrame(frame = focusWindow(d)); }, 60000)) {
        // A key pressed while the splash shows only closes the splash: F5 until the Hints box comes.
        for (int tries = 0; tries < 20; ++tries) {
            pressKey(d, XK_F5);
            if (waitFor([&] { return focusWindow(d) != frame; }, 1000)) break;
        }
        pressKey(d, XK_Return);
        waitFor([&] { return focusWindow(d) == frame; }, 20000);
        Window child;
        int sx = 0, sy = 0;
        XTranslateCoordinates(d, frame, DefaultRootWindow(d), kGridX, kGridY, &sx, &sy, &child);
        XTestFakeMotionEvent(d, -1, sx, sy, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto gap = std::chrono::milliseconds(kGapMs);
        const double idleStart = cpuOf(pid);
        std::this_thread::sleep_for(gap * kPresses);
        const double idle = cpuOf(pid) - idleStart;
        const double start = cpuOf(pid);
        for (int i = 0; i < kPresses; ++i) {
            k.press(d, frame, i);
            std::this_thread::sleep_for(gap);
        }
        per = (cpuOf(pid) - start - idle) / kPresses;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    return per;
}

std::map<std::string, double> g_headless, g_headlessHot;

void registerAll()
{
    for (const Kind& k : kKinds)
        for (const bool paced : {false, true})
            benchmark::RegisterBenchmark(
                (std::string("BM_") + k.name + (paced ? "/headless-paced" : "/headless")).c_str(),
                [&k, paced](benchmark::State& state) {
                    double per = 0;
                    for (auto _ : state) {
                        per = headlessPerStep(k, paced);
                        if (per <= 0) return state.SkipWithError("the headless run failed");
                        state.SetIterationTime(per);
                    }
                    (paced ? g_headless : g_headlessHot)[k.name] = per;
                })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    for (const char* wm : {"", "openbox", "fluxbox"})
        for (const Kind& k : kKinds) {
            const std::string desk = *wm ? wm : "no-wm";
            benchmark::RegisterBenchmark((std::string("BM_") + k.name + "/xvfb-" + desk).c_str(),
                                         [&k, wm](benchmark::State& state) {
                                             if (!fs::exists(kXvfb)) return state.SkipWithError("no Xvfb");
                                             if (*wm && !fs::exists(std::string("/usr/bin/") + wm))
                                                 return state.SkipWithError("window manager not installed");
                                             for (auto _ : state) {
                                                 const double per = desktopPerStep(wm, k);
                                                 if (per <= 0) return state.SkipWithError("the X run failed");
                                                 state.SetIterationTime(per);
                                                 if (g_headless[k.name] > 0)
                                                     state.counters["x_headless"] = per / g_headless[k.name];
                                                 if (g_headlessHot[k.name] > 0)
                                                     state.counters["x_headless_hot"] = per / g_headlessHot[k.name];
                                             }
                                         })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (scratch().empty()) return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(scratch());
    return 0;
}
