// The outline over tables Tree of 1,000 to 100,000 rows (folders of ten favorites each): loading
// at the first showing, storing which items show as the frame closes, a name check over the whole
// table, and appending a saved list. Loading and storing are weighed against raw SQLCipher
// replaying, on the same file, the statements the outline itself handed the engine (captured as
// it ran them), with the program's text collation: raw_ms, and ratio = outline / raw.

#include "app/NavigateView.h"

#include "app/Config.h"
#include "app/FrameClose.h"
#include "platform/controls/controls.h"
#include "platform/ui/ui.h"
#include "platform/win/pvwin.h"
#include "bench/support/customtree.h"
#include "bench/support/rawreplay.h"

#include <benchmark/benchmark.h>

#include "platform/base/textcase.h"
#include "platform/dao/dao.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

void PvRegisterAppResources();

namespace {

std::string CustomOf(int rows) { return BenchCustomTree(rows, true); }

struct Desk {
    CWnd parent;
    Desk()
    {
        ::setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
        PvRegisterStandardControls();
        PvRegisterAppResources();
        parent.CreateEx(0, nullptr, "Outline", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 900, nullptr, nullptr);
    }
    ~Desk()
    {
        parent.DestroyWindow();
        PvResetWindowSystem();
    }
    CNavigateView* Open()
    {
        auto* view = new CNavigateView;  // deletes itself with its window
        view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 900), &parent, 1, nullptr);
        return view;
    }
};

void UseCustom(int rows)
{
    // No image list in the scratch folder: Cancel goes on without pictures.
    ::setenv("PV_MSGBOX_ANSWERS", "cancel,cancel,cancel,cancel,cancel,cancel,cancel,cancel", 1);
    PvSetOutlinePathsForTest((BenchScratchDir() + "/").c_str(), CustomOf(int(rows)).c_str());
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int CollateText(void*, int na, const void* a, int nb, const void* b)
{
    return PvCollateNoCase(std::string_view(static_cast<const char*>(a), size_t(na)),
                           std::string_view(static_cast<const char*>(b), size_t(nb)));
}

// Raw SQLCipher on the custom database, with the program's text collation: the statements as the
// program ran them (see RawReplay), from a cold connection.
double ReplayRaw(const std::vector<PvStatementRun>& runs)
{
    const auto t0 = Clock::now();
    {
        RawReplay raw(GetCustomPath().GetString(), nullptr, SQLITE_OPEN_READWRITE);
        sqlite3_create_collation_v2(raw.Handle(), "NOCASE", SQLITE_UTF8, nullptr, CollateText, nullptr);
        raw.Run(runs, nullptr, false);
    }
    return Ms(Clock::now() - t0);
}

void ReportAgainstRaw(benchmark::State& state, double outlineMs, double rawMs)
{
    const double n = double(state.iterations());
    state.counters["outline_ms"] = outlineMs / n;
    state.counters["raw_ms"] = rawMs / n;
    state.counters["ratio"] = rawMs > 0 ? outlineMs / rawMs : 0;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadOutline(benchmark::State& state)
{
    UseCustom(int(state.range(0)));
    Desk desk;
    double outlineMs = 0, rawMs = 0;
    for (auto _ : state) {
        CNavigateView* view = nullptr;
        std::vector<PvStatementRun> statements;
        {
            StatementLogScope recorder{statements};
            const auto t0 = Clock::now();
            view = desk.Open();
            benchmark::DoNotOptimize(view->GetTreeCtrl().GetCount());
            outlineMs += Ms(Clock::now() - t0);
        }
        state.PauseTiming();
        view->DestroyWindow();
        rawMs += ReplayRaw(statements);
        state.ResumeTiming();
    }
    ReportAgainstRaw(state, outlineMs, rawMs);
}

void BM_StoreShownItems(benchmark::State& state)
{
    UseCustom(int(state.range(0)));
    Desk desk;
    CNavigateView* view = desk.Open();
    view->GetTreeCtrl().Expand(view->FindItem("Favorites"), TVE_EXPAND);
    CTreeCtrlVisibleOutline outline(view->GetTreeCtrl());
    double outlineMs = 0, rawMs = 0;
    for (auto _ : state) {
        std::vector<PvStatementRun> statements;
        {
            StatementLogScope recorder{statements};
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(StoreOutlineState(GetCustomPath(), outline));
            outlineMs += Ms(Clock::now() - t0);
        }
        state.PauseTiming();
        rawMs += ReplayRaw(statements);
        state.ResumeTiming();
    }
    view->DestroyWindow();
    ReportAgainstRaw(state, outlineMs, rawMs);
}

// The same close when half the shown rows were stored as hidden: 50,000 texts written at 100k.
void BM_StoreChangedItems(benchmark::State& state)
{
    UseCustom(int(state.range(0)));
    Desk desk;
    CNavigateView* view = desk.Open();
    view->GetTreeCtrl().Expand(view->FindItem("Favorites"), TVE_EXPAND);
    CTreeCtrlVisibleOutline outline(view->GetTreeCtrl());
    double outlineMs = 0, rawMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            CDaoDatabase db;
            db.Open(GetCustomPath());
            db.Execute("Update Tree set Expanded = 0 Where Tree.Order Mod 2 = 0");
            db.Close();
        }
        state.ResumeTiming();
        std::vector<PvStatementRun> statements;
        {
            StatementLogScope recorder{statements};
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(StoreOutlineState(GetCustomPath(), outline));
            outlineMs += Ms(Clock::now() - t0);
        }
        state.PauseTiming();
        {
            CDaoDatabase db;
            db.Open(GetCustomPath());
            db.Execute("Update Tree set Expanded = 0 Where Tree.Order Mod 2 = 0");
            db.Close();
        }
        rawMs += ReplayRaw(statements);
        state.ResumeTiming();
    }
    view->DestroyWindow();
    ReportAgainstRaw(state, outlineMs, rawMs);
}

void BM_NameCheck(benchmark::State& state)
{
    UseCustom(int(state.range(0)));
    Desk desk;
    CNavigateView* view = desk.Open();
    for (auto _ : state) benchmark::DoNotOptimize(view->IsNameUnique("A name nobody has", ""));
    view->DestroyWindow();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AddSavedList(benchmark::State& state)
{
    UseCustom(int(state.range(0)));
    Desk desk;
    CNavigateView* view = desk.Open();
    int n = 0;
    for (auto _ : state) {
        CString key;
        key.Format("List %d", ++n);
        view->AddOutlineItem(key, "Views", key, 18, 18, "SELECT * FROM Data", "Query");
    }
    view->DestroyWindow();
}

}  // namespace

BENCHMARK(BM_LoadOutline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreShownItems)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreChangedItems)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameCheck)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSavedList)->Arg(1000)->Unit(benchmark::kMillisecond);
