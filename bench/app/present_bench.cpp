// What a frame costs the viewer in CPU, on the back end the environment chooses: headless, or
// the SDL2 back end on a display (PV_BACKEND=sdl, e.g. under Xvfb). Page Down and a wheel notch
// in the directory of 2,000 people on a 1280 x 1024 frame, each shown before the next; and a
// caret blink in the Scroll To box. Run once per back end and compare the CPU columns:
//     bench_present
//     xvfb-run -s '-screen 0 1280x1024x24' env PV_BACKEND=sdl bench_present

#include "app/MainFrm.h"  // first: the controls' definitions before the framework's
#include "app/DaoqueryView.h"

#include "app/FrameCommands.h"
#include "app/ViewerDoc.h"
#include "bench/support/sampledir.h"
#include "bench/support/viewerframe.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct Viewer {
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CDaoqueryView* view = nullptr;

    bool open()
    {
        if (!UseBenchInstallation(BenchSampleDirectory(2000))) return false;
        PrepareBenchWindows();
        frame = OpenBenchFrame(tmpl);
        view = frame ? frame->m_pQueryView : nullptr;
        if (!view) return false;
        frame->SetWindowPos(nullptr, 0, 0, 1280, 1024, SWP_NOZORDER | SWP_SHOWWINDOW);
        frame->SendMessage(WM_COMMAND, ID_SHOW_ALL);
        PumpBenchMessages();
        // The Hints box, if it came, goes the way the user sends it.
        if (HWND hints = ::GetActiveWindow(); hints && hints != frame->m_hWnd)
            ::SendMessage(hints, WM_COMMAND, IDOK, 0);
        PumpBenchMessages();
        view->SetFocus();
        PumpBenchMessages();
        PvPresentNow();
        return true;
    }
    ~Viewer()
    {
        if (frame) {
            frame->SendMessage(WM_CLOSE);
            PumpBenchMessages();
        }
        tmpl.reset();
        ::unsetenv("PV_REGISTRY_DIR");
    }
};

// One step, handled and shown: what the user waits for between two key presses.
void showStep()
{
    PumpBenchMessages();
    PvPresentNow();
}

void BM_PageDown(benchmark::State& state)
{
    Viewer v;
    if (!v.open()) return state.SkipWithError("no directory view");
    int step = 0;
    for (auto _ : state) {
        // Down through the list and back, so that every step moves.
        PvInputKeyStroke((step++ / 20) % 2 ? VK_PRIOR : VK_NEXT);
        showStep();
    }
    state.SetLabel(PvBackendName());
}
BENCHMARK(BM_PageDown)->Iterations(80)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_WheelNotch(benchmark::State& state)
{
    Viewer v;
    if (!v.open()) return state.SkipWithError("no directory view");
    CRect r;
    v.view->GetWindowRect(&r);
    int step = 0;
    for (auto _ : state) {
        PvInputWheel(r.CenterPoint().x, r.CenterPoint().y, (step++ / 40) % 2 ? WHEEL_DELTA : -WHEEL_DELTA);
        showStep();
    }
    state.SetLabel(PvBackendName());
}
BENCHMARK(BM_WheelNotch)->Iterations(160)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The caret going off and on in a 1280 x 1024 frame: only the caret's place is shown again.
void BM_CaretBlink(benchmark::State& state)
{
    Viewer v;
    if (!v.open()) return state.SkipWithError("no directory view");
    HWND edit = ::CreateWindowEx(0, WC_EDIT, "Scroll", WS_CHILD | WS_VISIBLE | WS_BORDER, 600, 40, 200, 22,
                                 v.frame->m_hWnd, nullptr, nullptr, nullptr);
    ::SetFocus(edit);
    showStep();
    bool shown = true;
    for (auto _ : state) {
        if (shown)
            ::HideCaret(edit);
        else
            ::ShowCaret(edit);
        shown = !shown;
        PvPresentNow();
    }
    ::DestroyWindow(edit);
    state.SetLabel(PvBackendName());
}
BENCHMARK(BM_CaretBlink)->Iterations(400)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The whole frame painted and shown: what every frame cost before only changed parts were shown.
void BM_WholeFrame(benchmark::State& state)
{
    Viewer v;
    if (!v.open()) return state.SkipWithError("no directory view");
    for (auto _ : state) {
        v.frame->RedrawWindow(nullptr, nullptr,
                              RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PvPresentNow();
    }
    state.SetLabel(PvBackendName());
}
BENCHMARK(BM_WholeFrame)->Iterations(40)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    // Headless unless the caller asked for a back end; the headless desktop is the frame's size.
    setenv("PV_BACKEND", "headless", 0);
    setenv("PV_SCREEN", "1280x1024", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
