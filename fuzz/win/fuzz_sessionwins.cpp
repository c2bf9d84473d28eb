// The session's window list, which every process reads and rewrites: any file content is
// searched and rewritten without a crash, and the rewrite keeps only well-formed lines.

#include "platform/win/pvwin.h"
#include "platform/win/sessionwins.h"
#include "platform/win/win.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {
HWND g_window = nullptr;
int g_round = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char tmpl[] = "/tmp/pvfuzzwinXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    setenv("PV_REGISTRY_DIR", tmpl, 1);
    setenv("PV_BACKEND", "headless", 1);
    PvResetWindowSystem();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "FuzzFrame";
    RegisterClass(&wc);
    g_window = CreateWindowEx(0, "FuzzFrame", "Notes for someone", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10)) return 0;
    const std::string path = pvwin::SessionWindowsFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    FindWindow(nullptr, nullptr);
    FindWindow("ParavelSetupWnd", nullptr);
    FindWindow(nullptr, "Notes for someone");
    // A changed title makes this process rewrite the file, keeping the other live processes' lines.
    SetWindowText(g_window, (g_round++ % 2) ? "Notes for someone" : "Notes for someone else");
    pvwin::PublishSessionWindows();
    // This process's own line names no title: it holds a digest. (Lines of other live processes are
    // kept as the input gave them, and may spell anything.)
    std::ifstream in(path, std::ios::binary);
    const std::string own = std::to_string(getpid()) + "\t";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, own.size(), own) == 0 && line.find("someone") != std::string::npos) std::abort();
    return 0;
}
