// The Favorites menu built from tables Tree of 100 to 5,000 rows (folders of ten favorites each),
// the Organize Favorites dialog filled from them, and its Delete of one large folder.

#include "platform/controls/controls.h"  // first: the controls' definitions before the framework's

#include "app/FavoritesMenu.h"
#include "app/NavigateView.h"
#include "app/OrganizeFavoritesDlg.h"
#include "resources/favorites_ids.h"

#include "app/Config.h"
#include "platform/ui/ui.h"
#include "platform/win/pvwin.h"
#include "bench/support/customtree.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

// Called in each dialog benchmark after PvRegisterStandardControls and before any dialog is
// created from IDD_ORGANIZE_FAVORITES.
void PvRegisterAppResources();

namespace {

std::string CustomOf(int rows) { return BenchCustomTree(rows, false); }

// Points the outline at a table of the given row count, on the headless back end, with eight
// Cancel answers queued for message boxes raised while loading.
void UseCustom(int rows)
{
    ::setenv("PV_BACKEND", "headless", 1);
    // No image list in the scratch folder: Cancel goes on without pictures.
    ::setenv("PV_MSGBOX_ANSWERS", "cancel,cancel,cancel,cancel,cancel,cancel,cancel,cancel", 1);
    PvSetOutlinePathsForTest((BenchScratchDir() + "/").c_str(), CustomOf(rows).c_str());
}

// Each iteration builds a fresh pop-up with the two fixed entries and fills it from the table.
// Items processed counts rows, so 1,000 rows over 10 iterations reports 10,000.
void BM_BuildFavoritesMenu(benchmark::State& state)
{
    UseCustom(int(state.range(0)));
    PvResetWindowSystem();
    for (auto _ : state) {
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, 1, "&Add to Favorites...");
        menu.AppendMenu(MF_STRING, 2, "&Organize Favorites...");
        // FillFavoritesMenu takes next by reference, so it is set to 351 again in every iteration
        // and each run starts from the same value.
        int next = 351;
        benchmark::DoNotOptimize(FillFavoritesMenu(&menu, nullptr, next));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    PvResetWindowSystem();
}

// The dialog's tree over the outline's open table, created and destroyed.
void BM_OrganizeFavoritesFill(benchmark::State& state)
{
    UseCustom(int(state.range(0)));
    PvResetWindowSystem();
    PvRegisterStandardControls();
    PvRegisterAppResources();
    // The parent and view are built once, outside the loop, so only the dialog's creation, fill
    // and destruction are timed.
    CWnd parent;
    parent.CreateEx(0, nullptr, "Outline", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 900, nullptr, nullptr);
    auto* view = new CNavigateView;  // deletes itself with its window
    view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 900), &parent, 1, nullptr);
    for (auto _ : state) {
        COrganizeFavoritesDlg dlg(&parent);
        // The outline is assigned before Create; GetCount afterwards reads the tree that Create
        // filled.
        dlg.m_pOutline = view;
        dlg.Create(IDD_ORGANIZE_FAVORITES, &parent);
        benchmark::DoNotOptimize(dlg.m_tree.GetCount());
        dlg.DestroyWindow();
    }
    view->DestroyWindow();
    parent.DestroyWindow();
    PvResetWindowSystem();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Delete in the dialog on a folder of n favorites beside 10,000 other rows, answered Yes: each run
// on a fresh copy of the table.
void BM_OrganizeFavoritesDeleteFolder(benchmark::State& state)
{
    const int members = int(state.range(0));
    const std::string pristine = BenchScratchDir() + "/CustomFolder" + std::to_string(members) + ".mdb";
    // The pristine copy is built once per member count and kept in the scratch folder. Later runs
    // reuse it without checking its contents.
    if (!std::filesystem::exists(pristine)) {
        std::filesystem::copy_file(CustomOf(10000), pristine);
        CDaoDatabase db;
        db.Open(pristine.c_str());
        // One transaction, so the folder and all n members commit together.
        db.m_pWorkspace->BeginTrans();
        // The folder 'Big' has key 20000 under Favorites. Members take keys from 20001 up, so 100
        // members use 20001 to 20100. Their last text value cycles through 1 to 300 (i % 300 + 1).
        db.Execute("INSERT INTO [Tree] VALUES ('Big', 20000, 'Favorites', 'Big', 0, 0, '', '0', 0)");
        for (int i = 0; i < members; ++i)
            db.Execute(("INSERT INTO [Tree] VALUES ('Member " + std::to_string(i) + "', " + std::to_string(20001 + i) +
                        ", 'Big', 'Member " + std::to_string(i) + "', 0, 0, 'Details', '" +
                        std::to_string(i % 300 + 1) + "', 0)")
                           .c_str());
        db.m_pWorkspace->CommitTrans();
        db.Close();
    }
    const std::string working = BenchScratchDir() + "/CustomFolderRun.mdb";
    ::setenv("PV_BACKEND", "headless", 1);
    for (auto _ : state) {
        // The copy, path setup, window setup and dialog build run paused. Only the Delete message
        // is timed.
        state.PauseTiming();
        // The copy is overwritten each run so that every Delete starts from the unmodified table.
        std::filesystem::copy_file(pristine, working, std::filesystem::copy_options::overwrite_existing);
        ::setenv("PV_MSGBOX_ANSWERS", "cancel,cancel,cancel,cancel,cancel,cancel,cancel,cancel", 1);
        PvSetOutlinePathsForTest((BenchScratchDir() + "/").c_str(), working.c_str());
        PvResetWindowSystem();
        PvRegisterStandardControls();
        PvRegisterAppResources();
        auto* parent = new CWnd;
        parent->CreateEx(0, nullptr, "Outline", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 900, nullptr, nullptr);
        auto* view = new CNavigateView;  // deletes itself with its window
        view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 900), parent, 1, nullptr);
        auto* dlg = new COrganizeFavoritesDlg(parent);
        dlg->m_pOutline = view;
        dlg->Create(IDD_ORGANIZE_FAVORITES, parent);
        // Only the root's direct children are searched. If no child is named "Big", big stays null
        // and the check after the Delete reports an error.
        HTREEITEM big = nullptr;
        for (HTREEITEM h = dlg->m_tree.GetChildItem(dlg->m_tree.GetRootItem()); h && !big;
             h = dlg->m_tree.GetNextSiblingItem(h))
            if (dlg->m_tree.GetItemText(h) == "Big") big = h;
        dlg->m_tree.SelectItem(big);
        ::setenv("PV_MSGBOX_ANSWERS", "yes", 1);
        state.ResumeTiming();
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ORGANIZE_DELETE, BN_CLICKED), 0);
        state.PauseTiming();
        // The run fails if Big was never found, or if it is still the selected item after the
        // Delete.
        if (!big || dlg->m_tree.GetItemText(dlg->m_tree.GetSelectedItem()) == "Big") state.SkipWithError("not deleted");
        dlg->DestroyWindow();
        // The dialog and parent were allocated with new here and are deleted after DestroyWindow.
        // The view is not deleted here, because it deletes itself with its window.
        delete dlg;
        view->DestroyWindow();
        parent->DestroyWindow();
        delete parent;
        PvResetWindowSystem();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * members);
}

}  // namespace

// Only three iterations are run, since each one copies the database and rebuilds every window.
BENCHMARK(BM_OrganizeFavoritesDeleteFolder)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFavoritesMenu)->Arg(100)->Arg(1000)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrganizeFavoritesFill)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
