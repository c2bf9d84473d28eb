// The viewer's frame over outlines of 1,000 to 100,000 items (folders of ten favorites, every
// item showing), on a sample installation of 1,000 people: the frame's start-up as the program
// opens it (the outline loaded, the Favorites menu waiting for its first use), the first opening
// of the Favorites pop-up (its entries read), and the frame's close (the shown items stored, the
// views and the outline gone), with before it a first note stored for a person (its favorites'
// pictures changed: one in the folders' shape, 333 in the flat one at 100,000). Shape 1: every
// favorite straight under Favorites, 300 people each a favorite many times over.

#include "bench/support/viewerframe.h"  // first: the controls' definitions before the framework's

#include "bench/support/customtree.h"
#include "bench/support/headless_main.h"
#include "bench/support/sampledir.h"
#include "app/FavoritesMenu.h"
#include "app/OrganizeNotesDlg.h"

#include <chrono>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_FrameWithOutline(benchmark::State& state)
{
    const pvsample::SamplePaths& paths = BenchSampleDirectory(1000);
    const std::string tree = BenchCustomTree(int(state.range(0)), true, state.range(1) != 0);
    if (!UseBenchInstallation(paths)) std::abort();
    PrepareBenchWindows();
    double start = 0, menu = 0, note = 0, close = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(tree, paths.customPath, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(paths.dataPath + "GridSettings.dat");
        state.ResumeTiming();

        auto t0 = Clock::now();
        std::unique_ptr<CSingleDocTemplate> tmpl;
        CMainFrame* frame = OpenBenchFrame(tmpl);
        if (!frame) {
            state.SkipWithError("no frame");
            break;
        }
        PumpBenchMessages();
        start += Ms(Clock::now() - t0);

        t0 = Clock::now();
        CMenu* bar = frame->GetMenu();
        const int pos = bar ? FindMenuItemPosition(bar, "F&avorites") : -1;
        CMenu* popup = pos >= 0 ? bar->GetSubMenu(pos) : nullptr;
        if (popup) frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->m_hMenu), 0);
        menu += Ms(Clock::now() - t0);

        t0 = Clock::now();
        const long person = 150;  // no note in the sample
        frame->OpenNotesWindow(person, "Bench Person");
        PumpBenchMessages();
        auto* notes = dynamic_cast<COrganizeNotesDlg*>(frame->m_lists.FindWindowOf(person, TRUE));
        if (!notes) {
            state.SkipWithError("no notes window");
            break;
        }
        notes->m_edit.SendMessage(WM_CHAR, 'a');
        notes->CloseStoringNote(FALSE);
        PumpBenchMessages();
        note += Ms(Clock::now() - t0);

        t0 = Clock::now();
        frame->SendMessage(WM_CLOSE);
        PumpBenchMessages();
        tmpl.reset();
        close += Ms(Clock::now() - t0);
    }
    const double n = double(state.iterations());
    state.counters["start_ms"] = start / n;
    state.counters["first_menu_ms"] = menu / n;
    state.counters["first_note_ms"] = note / n;
    state.counters["close_ms"] = close / n;
    ::unsetenv("PV_REGISTRY_DIR");
}
BENCHMARK(BM_FrameWithOutline)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"rows", "flat"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return PvBenchMain(argc, argv); }
