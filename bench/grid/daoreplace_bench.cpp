// Replace All down a column of a DAO grid over 1,000 and 10,000 records: every record replaced is
// written within one transaction, and the walk ends at the last record. The cost is the records
// written; the database is made afresh, untimed, for each iteration.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/support/headless_main.h"
#include "grid/controls/gxctlfactory.h"
#include "grid/core/gxlibdata.h"
#include "grid/record/gxdaogrid.h"
#include "platform/dao/dao.h"
#include "platform/win/pvwin.h"
#include "platform/win/win.h"

namespace {

// Connect-string suffix: appended to the locale when the file is created and passed again as the
// connect string when it is opened, so both must use this same value.
const char* kKey = ";PWD=BenchReplaceKey";

void MakeTable(const std::string& path, int nRows)
{
    // Starts from no file, so each iteration's table holds exactly nRows records and none of the
    // previous iteration's replacements.
    std::filesystem::remove(path);
    CDaoDatabase db;
    db.Create(path.c_str(), (std::string(dbLangGeneral) + kKey).c_str());
    db.Execute("CREATE TABLE N (Id LONG, Name TEXT(20))", dbFailOnError);
    // Builds rows 1 to nRows in one statement: record 7 becomes (7, 'name7x'), so each Name holds
    // one "x". The longest, 'name10000x', is 10 characters and fits TEXT(20).
    db.Execute(("INSERT INTO N WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                std::to_string(nRows) + ") SELECT x, 'name' || x || 'x' FROM c")
                   .c_str(),
               dbFailOnError);
    db.Close();
}

void BM_DaoReplaceAll(benchmark::State& state)
{
    const int nRows = int(state.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pv_bench_replace_" + std::to_string(::getpid()) + ".mdb")).string();
    PvResetWindowSystem();
    InitGridLibraryWithFactory();
    // One host window serves every iteration's grid.
    CWnd wnd;
    wnd.CreateEx(0, GX_WNDCLASS, "grid", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 1280, 1000, nullptr,
                 nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        MakeTable(path, nRows);
        {
            CDaoDatabase db;
            db.Open(path.c_str(), FALSE, FALSE, kKey);
            CDaoRecordset rs(&db);
            rs.Open(dbOpenDynaset, "SELECT * FROM N");
            CGXDaoGrid grid(&wnd);
            grid.SetRecordset(&rs);
            grid.Initialize();
            // Row 1, column 2 (Name) is where the walk starts, so it covers every record.
            grid.PlaceCurrentCell(1, 2);
            state.ResumeTiming();
            // Only this call is timed.
            benchmark::DoNotOptimize(grid.ReplaceAll("x", "y", FALSE));
            state.PauseTiming();
            // The recordset is closed before the database it was opened on.
            rs.Close();
            db.Close();
        }
        state.ResumeTiming();
    }
    state.counters["records"] = nRows;
    wnd.DestroyWindow();
    std::filesystem::remove(path);
}
// Three fixed iterations, since each one rebuilds the whole file.
BENCHMARK(BM_DaoReplaceAll)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return PvBenchMain(argc, argv); }
