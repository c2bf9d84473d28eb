#pragma once
// A desktop of its own for a test or a benchmark: an Xvfb server, and a window manager on it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

inline constexpr char kXvfb[] = "/usr/bin/Xvfb";

// An X server of its own: nothing else runs on it until a window manager is started.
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

// A window manager of its own on a display (none when the name is empty), given a home of its
// own for what it writes there; running once it names its check window.
class WindowManager {
public:
    WindowManager(const std::string& name, const std::string& display, const std::filesystem::path& home)
    {
        if (name.empty()) return;
        const std::string bin = "/usr/bin/" + name;
        if (!std::filesystem::exists(bin)) return;
        std::filesystem::create_directories(home);
        if (name == "fluxbox") {
            // Its style's wallpaper is set by whatever image viewer is installed; one that fails
            // says so in a window of its own, which takes the keyboard from the program under test.
            std::filesystem::create_directories(home / ".fluxbox");
            std::ofstream(home / ".fluxbox" / "overlay") << "background: none\n";
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("HOME", home.c_str(), 1);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::execl(bin.c_str(), name.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~WindowManager()
    {
        if (m_pid <= 0) return;
        // Asked to end, then made to: one may hold back SIGTERM for a while.
        ::kill(m_pid, SIGTERM);
        const int kGraceMs = 2000, kStepMs = 20;
        for (int waited = 0; waited < kGraceMs; waited += kStepMs) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
            ::usleep(kStepMs * 1000);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    bool started() const { return m_pid > 0; }

    // Whether it runs: the root names a check window that names itself.
    static bool running(Display* d)
    {
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        auto named = [&](Window on) -> Window {
            Atom type = None;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            Window w = 0;
            if (XGetWindowProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) ==
                    Success &&
                type == XA_WINDOW && n == 1)
                w = *reinterpret_cast<Window*>(data);
            if (data) XFree(data);
            return w;
        };
        const Window w = named(DefaultRootWindow(d));
        return w && named(w) == w;
    }

private:
    pid_t m_pid = -1;
};
