// The directory search over sample installations of up to 100,000 people (the condition sets to
// 1,000,000): the statement of three conditions (Last Name "Sm*", a Section, an Activity) built by
// key-range searches over the enciphered tables, with the decrypt calls each search makes; Find
// Now to a filled pane; and the typed-text jump of the directory pane, on a fresh query and again.

#include "app/MainFrm.h"  // first: the controls' definitions before the framework's
#include "app/DaoqueryView.h"

#include "app/Cipher.h"
#include "app/Config.h"
#include "app/FrameCommands.h"
#include "app/KeyRangeSearch.h"
#include "app/MediaView.h"
#include "app/SearchDirectoryDlg.h"
#include "app/ViewerDoc.h"
#include "app/DirectoryKey.h"
#include "bench/support/headless_main.h"
#include "bench/support/rawreplay.h"
#include "platform/dao/daoengine.h"
#include "bench/support/sampledir.h"
#include "bench/support/viewerframe.h"
#include "grid/controls/gxctlfactory.h"
#include "grid/core/gxcodes.h"
#include "platform/ui/ui.h"
#include "platform/win/pvwin.h"
#include "resources/frame_ids.h"
#include "tools/pvsample/SampleData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The document's cipher, counted.
class CountingCipher : public CCipher {
public:
    explicit CountingCipher(CCipher* inner) : m_inner(inner) {}
    void Decrypt(const CString& s, CString& p) override
    {
        ++m_calls;
        m_inner->Decrypt(s, p);
    }
    void Encrypt(const CString& p, CString& s) override { m_inner->Encrypt(p, s); }
    void SetKey(const CString& k) override { m_inner->SetKey(k); }
    long m_calls = 0;

private:
    CCipher* m_inner;
};

void UseInstallation(const pvsample::SamplePaths& paths)
{
    if (!UseBenchInstallation(paths)) std::abort();
}

void Criterion(const char* display, const char* table, const char* field, const char* value)
{
    auto f = std::make_unique<CSearchField>();
    f->m_strDisplay = display;
    f->m_strTable = table;
    f->m_strField = field;
    f->m_values.push_back(value);
    CSearchFieldArray::Instance().Add(std::move(f));
}

// The search's one field: the sample school's first Section, which most people share.
void SearchFirstSection()
{
    CSearchFieldArray::Instance().RemoveAll();
    const pvsample::School school = pvsample::MakeSchool(100, 1);
    Criterion("Section", "Data", "Section", school.sections.front().c_str());
}

void BM_SearchStatement(benchmark::State& state)
{
    const int people = int(state.range(0));
    UseInstallation(BenchSampleDirectory(people));
    CViewerDoc doc;
    doc.OpenDirectoryDatabase();
    CountingCipher cipher(doc.GetCipher());
    CSearchFieldArray::Instance().RemoveAll();
    const pvsample::School school = pvsample::MakeSchool(100, 1);
    Criterion("Last Name", "Data", "Last Name", "Sm*");
    Criterion("Section", "Data", "Section", school.sections.front().c_str());
    Criterion("Activity", "activities", "Activity", "Chess Club");
    CString select, from, where;
    for (auto _ : state) {
        CKeyRangeSearch search;  // fresh recordsets, as each Find Now opens them
        search.m_pDatabase = &doc.m_database;
        search.m_pCipher = &cipher;
        BuildSearchStatement(CSearchFieldArray::Instance(), search, "", select, from, where);
        benchmark::DoNotOptimize(where);
    }
    // Each of the six searches on its own: the most decrypts one of them made.
    long most = 0;
    {
        CKeyRangeSearch search;
        search.m_pDatabase = &doc.m_database;
        search.m_pCipher = &cipher;
        const struct {
            const char *table, *field, *text;
        } probes[] = {{"Data", "Last Name", "SM"},
                      {"Data", "Section", school.sections.front().c_str()},
                      {"activities", "Activity", "Chess Club"}};
        for (const auto& p : probes) {
            search.Open(p.table);
            for (int v = 0; v < 4; ++v) {
                long rank = 0;
                cipher.m_calls = 0;
                switch (v) {
                case 0: search.FindLowerBound(p.field, p.text, rank); break;
                case 1: search.FindUpperBound(p.field, p.text, rank); break;
                case 2: search.FindPrefixLowerBound(p.field, p.text, rank); break;
                default: search.FindPrefixUpperBound(p.field, p.text, rank); break;
                }
                most = std::max(most, cipher.m_calls);
            }
        }
    }
    cipher.m_calls = 0;
    {
        CKeyRangeSearch search;
        search.m_pDatabase = &doc.m_database;
        search.m_pCipher = &cipher;
        BuildSearchStatement(CSearchFieldArray::Instance(), search, "", select, from, where);
    }
    state.counters["decrypts_per_statement"] = double(cipher.m_calls);
    state.counters["decrypts_max_per_search"] = double(most);
    state.counters["log2N_plus_2"] = std::ceil(std::log2(double(people))) + 2;
    CSearchFieldArray::Instance().RemoveAll();
    ::unsetenv("PV_REGISTRY_DIR");
}
BENCHMARK(BM_SearchStatement)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The viewer's frame on a sample installation, every statement it runs logged, and raw SQLCipher
// on the same file with the viewer's page cache, to replay them. Closed when it goes.
struct LoggedViewer {
    std::vector<PvStatementRun> log;
    StatementLogScope logging{log};
    std::unique_ptr<RawReplay> raw;
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CDaoqueryView* view = nullptr;

    LoggedViewer(benchmark::State& state, int people)
    {
        const pvsample::SamplePaths& paths = BenchSampleDirectory(people);
        UseInstallation(paths);
        PrepareBenchWindows();
        raw = std::make_unique<RawReplay>(paths.databasePath, kDirectoryPassword);
        view = OpenMeasuredView(state, tmpl, paths, &frame);
        if (view) raw->AdoptSettings(view->GetViewerDoc()->m_database.PvConnection()->db);
    }
    ~LoggedViewer()
    {
        CSearchFieldArray::Instance().RemoveAll();
        if (frame) frame->SendMessage(WM_CLOSE);
        PumpBenchMessages();
        tmpl.reset();
        ::unsetenv("PV_REGISTRY_DIR");
    }
    LoggedViewer(const LoggedViewer&) = delete;
    LoggedViewer& operator=(const LoggedViewer&) = delete;
};

// Time and CPU time, summed over the iterations.
struct Spent {
    double ms = 0, cpuMs = 0;
};

// Raw SQLCipher's time for the viewer's statements, and the viewer's time as a ratio of it.
void ReportAgainstRaw(benchmark::State& state, Spent viewer, Spent raw)
{
    const double n = double(state.iterations());
    state.counters["raw_ms"] = raw.ms / n;
    state.counters["ratio_to_raw"] = raw.ms > 0 ? viewer.ms / raw.ms : 0;
    state.counters["raw_cpu_ms"] = raw.cpuMs / n;
    state.counters["cpu_ratio_to_raw"] = raw.cpuMs > 0 ? viewer.cpuMs / raw.cpuMs : 0;
}

// Find Now on a Section most people share (alone, and with an Activity), from the statement's run
// to a painted pane and its count, against the key-range probes that built the statement (the
// anchor), in the same run.
void BM_FindNowSection(benchmark::State& state)
{
    LoggedViewer viewer(state, int(state.range(0)));
    CDaoqueryView* view = viewer.view;
    if (!view) return;
    std::vector<PvStatementRun>& log = viewer.log;
    RawReplay& raw = *viewer.raw;
    SearchFirstSection();
    if (state.range(1)) Criterion("Activity", "activities", "Activity", "Chess Club");
    CViewerDoc* doc = view->GetViewerDoc();
    CString sort;  // the viewer's own: the document's default sort
    doc->GetDefaultSort(sort);
    double probes = 0, run = 0, runCpu = 0, count = 0, longestStep = 0, rawRun = 0, rawCpu = 0;
    long found = 0;
    for (auto _ : state) {
        CString select, from, where;
        auto t0 = Clock::now();
        {
            CKeyRangeSearch search;
            search.m_pDatabase = &doc->m_database;
            search.m_pCipher = doc->GetCipher();
            BuildSearchStatement(CSearchFieldArray::Instance(), search, sort, select, from, where);
        }
        probes += Ms(Clock::now() - t0);
        log.clear();
        t0 = Clock::now();
        const double cpu0 = ThreadCpuMs();
        view->RunQuery(select + from + where);
        view->Invalidate();
        view->UpdateWindow();
        run += Ms(Clock::now() - t0);
        runCpu += ThreadCpuMs() - cpu0;
        rawRun += raw.Run(log, &rawCpu);
        // What idle time does after the paint, in steps that let input through.
        for (bool more = true; more;) {
            t0 = Clock::now();
            more = view->StepRecordCount();
            const double step = Ms(Clock::now() - t0);
            count += step;
            longestStep = std::max(longestStep, step);
        }
        found = view->GetTotalRecords();
    }
    const double n = double(state.iterations());
    state.counters["probes_ms"] = probes / n;
    state.counters["find_now_ms"] = run / n;
    state.counters["find_now_cpu_ms"] = runCpu / n;
    state.counters["ratio_to_probes"] = probes > 0 ? run / probes : 0;
    ReportAgainstRaw(state, {run, runCpu}, {rawRun, rawCpu});
    state.counters["count_after_paint_ms"] = count / n;
    state.counters["longest_idle_step_ms"] = longestStep;
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindNowSection)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The condition sets the Search Directory dialog builds, as a secretary uses them: each field
// alone, the usual pairs, one that finds nobody, one that finds everyone, and the related
// tables' conditions alone and with others.
struct ConditionSet {
    const char* name;
    std::vector<std::array<const char*, 4>> criteria;  // display, table, field, value
};
const std::vector<ConditionSet>& ConditionSets()
{
    static const std::vector<ConditionSet> sets = [] {
        const pvsample::School school = pvsample::MakeSchool(100, 1);
        static const std::string section = school.sections.front(), year = school.classes.front();
        const std::array<const char*, 4> last{"Last Name", "Data", "Last Name", "S*"};
        const std::array<const char*, 4> first{"First Name", "Data", "First Name", "J*"};
        const std::array<const char*, 4> sect{"Section", "Data", "Section", section.c_str()};
        const std::array<const char*, 4> cls{"Class", "Data", "Class", year.c_str()};
        const std::array<const char*, 4> title{"Title", "Data", "Title", "Nurse"};
        const std::array<const char*, 4> city{"City", "Data", "City", "Westbrook"};
        const std::array<const char*, 4> mail{"E-Mail", "Data", "E-Mail", "a*"};
        const std::array<const char*, 4> chess{"Activity", "activities", "Activity", "Chess Club"};
        const std::array<const char*, 4> award{"Award", "Awards", "Award", "Honor Roll"};
        const std::array<const char*, 4> family{"Family Member", "Family", "Family Name", "M*"};
        return std::vector<ConditionSet>{
            {"last_name", {last}},
            {"first_name", {first}},
            {"section", {sect}},
            {"class", {cls}},
            {"title", {title}},
            {"city", {city}},
            {"e_mail", {mail}},
            {"activity", {chess}},
            {"award", {award}},
            {"family_member", {family}},
            {"last_name_class", {last, cls}},
            {"section_activity", {sect, chess}},
            {"title_section", {title, {"Section", "Data", "Section", "Staff"}}},
            {"none_matching", {{"Last Name", "Data", "Last Name", "Zzyzx"}}},
            {"all_matching", {{"Last Name", "Data", "Last Name", "*"}}},
            {"activity_award", {chess, award}},
            {"last_name_activity", {last, chess}},
            {"family_section", {family, sect}},
            {"three_fields", {last, sect, chess}},
            // Two conditions each too large for a set: the count reads rows, and End waits for it.
            {"section_class", {{"Section", "Data", "Section", "Students"}, cls}},
            {"every_name", {{"Last Name", "Data", "Last Name", "*"}, {"First Name", "Data", "First Name", "*"}}},
            // Two conditions each too large for a set that keep few records together.
            {"mail_faculty", {mail, {"Section", "Data", "Section", "Faculty"}}},
        };
    }();
    return sets;
}

// Find Now on each condition set, from the key-range probes to the painted pane, in a viewer
// opened for it (its first search a session's first), against raw SQLCipher replaying the
// viewer's statements in the same run; the first search apart, and the idle count's steps.
void BM_FindNowSets(benchmark::State& state)
{
    const ConditionSet& set = ConditionSets()[size_t(state.range(1))];
    state.SetLabel(set.name);
    LoggedViewer viewer(state, int(state.range(0)));
    CDaoqueryView* view = viewer.view;
    if (!view) return;
    CSearchFieldArray::Instance().RemoveAll();
    for (const auto& c : set.criteria) Criterion(c[0], c[1], c[2], c[3]);
    CViewerDoc* doc = view->GetViewerDoc();
    CString sort;
    doc->GetDefaultSort(sort);
    double run = 0, runCpu = 0, first = 0, firstCpu = 0, longestStep = 0, longestStepCpu = 0, rawRun = 0, rawCpu = 0;
    double countCpu = 0;
    long found = 0;
    bool firstDone = false;
    for (auto _ : state) {
        viewer.log.clear();
        const auto t0 = Clock::now();
        const double cpu0 = ThreadCpuMs();
        {
            CString select, from, where;
            CKeyRangeSearch search;
            search.m_pDatabase = &doc->m_database;
            search.m_pCipher = doc->GetCipher();
            BuildSearchStatement(CSearchFieldArray::Instance(), search, sort, select, from, where);
            view->RunQuery(select + from + where);
        }
        view->Invalidate();
        view->UpdateWindow();
        const double ms = Ms(Clock::now() - t0), cpu = ThreadCpuMs() - cpu0;
        if (!firstDone) {
            first = ms;
            firstCpu = cpu;
            firstDone = true;
        }
        run += ms;
        runCpu += cpu;
        rawRun += viewer.raw->Run(viewer.log, &rawCpu);
        // Wall time counts the time slices the machine gave others; CPU time what the step cost.
        for (bool more = true; more;) {
            const auto s0 = Clock::now();
            const double c0 = ThreadCpuMs();
            more = view->StepRecordCount();
            longestStep = std::max(longestStep, Ms(Clock::now() - s0));
            longestStepCpu = std::max(longestStepCpu, ThreadCpuMs() - c0);
            countCpu += ThreadCpuMs() - c0;
        }
        found = view->GetTotalRecords();
    }
    const double n = double(state.iterations());
    state.counters["find_now_ms"] = run / n;
    state.counters["find_now_cpu_ms"] = runCpu / n;
    state.counters["first_find_now_ms"] = first;
    state.counters["first_find_now_cpu_ms"] = firstCpu;
    ReportAgainstRaw(state, {run, runCpu}, {rawRun, rawCpu});
    state.counters["longest_idle_step_ms"] = longestStep;
    state.counters["longest_idle_step_cpu_ms"] = longestStepCpu;
    // What End waits for after the search: the rest of the count.
    state.counters["count_cpu_ms"] = countCpu / n;
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindNowSets)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, benchmark::CreateDenseRange(0, 21, 1)})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The three queries the End benches walk: the whole directory (0), a Section most people share
// (1), and that Section with an Activity (2), each in the viewer's own sort.
CString KeyBenchQuery(CViewerDoc* doc, const CString& sort, int64_t kind)
{
    if (kind == 0) return ShowAllQuery(sort);
    SearchFirstSection();
    if (kind > 1) Criterion("Activity", "activities", "Activity", "Chess Club");
    CString select, from, where;
    CKeyRangeSearch search;
    search.m_pDatabase = &doc->m_database;
    search.m_pCipher = doc->GetCipher();
    BuildSearchStatement(CSearchFieldArray::Instance(), search, sort, select, from, where);
    return select + from + where;
}

// Ctrl+End from a first screen, and Ctrl+Home back: on the whole directory (0), on a Section most
// people share (1) and on that Section with an Activity (2), each sorted by the viewer's own sort,
// against raw SQLCipher running the statements the viewer ran for it (caught by the statement log)
// in the same run.
void BM_CtrlEnd(benchmark::State& state)
{
    LoggedViewer viewer(state, int(state.range(0)));
    CDaoqueryView* view = viewer.view;
    if (!view) return;
    std::vector<PvStatementRun>& log = viewer.log;
    RawReplay& raw = *viewer.raw;
    CViewerDoc* doc = view->GetViewerDoc();
    CString sort;
    doc->GetDefaultSort(sort);
    const CString statement = KeyBenchQuery(doc, sort, state.range(1));
    double end = 0, endCpu = 0, home = 0, rawEnd = 0, rawCpu = 0;
    long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view->RunQuery(statement);
        view->Invalidate();
        view->UpdateWindow();
        while (view->StepRecordCount()) {}
        log.clear();
        state.ResumeTiming();
        auto t0 = Clock::now();
        const double cpu0 = ThreadCpuMs();
        view->MoveCurrentCellBy(GX_BOTTOMRIGHT, 1);
        view->UpdateWindow();
        end += Ms(Clock::now() - t0);
        endCpu += ThreadCpuMs() - cpu0;
        rawEnd += raw.Run(log, &rawCpu);
        ROWCOL row = 0, col = 0;
        view->QueryCurrentCell(row, col);
        rows = long(row);
        t0 = Clock::now();
        view->MoveCurrentCellBy(GX_TOPLEFT, 1);
        view->UpdateWindow();
        home += Ms(Clock::now() - t0);
    }
    const double n = double(state.iterations());
    state.counters["ctrl_end_ms"] = end / n;
    state.counters["ctrl_end_cpu_ms"] = endCpu / n;
    ReportAgainstRaw(state, {end, endCpu}, {rawEnd, rawCpu});
    state.counters["ctrl_home_ms"] = home / n;
    state.counters["last_row"] = double(rows);
}
BENCHMARK(BM_CtrlEnd)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1, 2}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// End and Home with a details page shown (the keys of the HTML pane, each showing the person's
// page), on the same three queries as Ctrl+End, against raw SQLCipher running the statements the
// viewer ran for End in the same run.
void BM_EndOnDetails(benchmark::State& state)
{
    LoggedViewer viewer(state, int(state.range(0)));
    CDaoqueryView* view = viewer.view;
    if (!view) return;
    std::vector<PvStatementRun>& log = viewer.log;
    RawReplay& raw = *viewer.raw;
    CViewerDoc* doc = view->GetViewerDoc();
    CString sort;
    doc->GetDefaultSort(sort);
    const CString statement = KeyBenchQuery(doc, sort, state.range(1));
    double end = 0, endCpu = 0, home = 0, homeCpu = 0, rawEnd = 0, rawCpu = 0;
    long rows = 0, key = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view->RunQuery(statement);
        view->Invalidate();
        view->UpdateWindow();
        while (view->StepRecordCount()) {}
        viewer.frame->m_pMediaView->m_bDetailsPageShown = TRUE;
        log.clear();
        state.ResumeTiming();
        auto t0 = Clock::now();
        double cpu0 = ThreadCpuMs();
        view->SendMessage(WM_COMMAND, ID_KEY_END);
        view->UpdateWindow();
        end += Ms(Clock::now() - t0);
        endCpu += ThreadCpuMs() - cpu0;
        rawEnd += raw.Run(log, &rawCpu);
        ROWCOL row = 0, col = 0;
        view->QueryCurrentCell(row, col);
        rows = long(row);
        key = viewer.frame->m_nCurrentKey;
        viewer.frame->m_pMediaView->m_bDetailsPageShown = TRUE;
        t0 = Clock::now();
        cpu0 = ThreadCpuMs();
        view->SendMessage(WM_COMMAND, ID_KEY_HOME);
        view->UpdateWindow();
        home += Ms(Clock::now() - t0);
        homeCpu += ThreadCpuMs() - cpu0;
    }
    const double n = double(state.iterations());
    state.counters["end_ms"] = end / n;
    state.counters["end_cpu_ms"] = endCpu / n;
    ReportAgainstRaw(state, {end, endCpu}, {rawEnd, rawCpu});
    state.counters["home_ms"] = home / n;
    state.counters["home_cpu_ms"] = homeCpu / n;
    state.counters["last_row"] = double(rows);
    state.counters["last_key"] = double(key);
}
BENCHMARK(BM_EndOnDetails)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1, 2}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Resident memory's high-water mark, in MB.
double PeakMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Starts the high-water mark again from what is resident now, so that a session's peak is its
// own and not the sample writer's.
void ResetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A user's session on a fresh start: Show All and its count, Ctrl+End, Find Now on a Section
// most people share and its count, Ctrl+End again. Each step's time, and the session's peak
// resident memory (run one size per process: the peak of an earlier size stays).
void BM_DirectorySession(benchmark::State& state)
{
    const int people = int(state.range(0));
    const pvsample::SamplePaths& paths = BenchSampleDirectory(people);
    UseInstallation(paths);
    PrepareBenchWindows();
    ResetPeak();
    const double startMb = PeakMb();
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CDaoqueryView* view = OpenMeasuredView(state, tmpl, paths, &frame);
    if (!view) return;
    SearchFirstSection();
    CViewerDoc* doc = view->GetViewerDoc();
    CString sort;
    doc->GetDefaultSort(sort);
    double showAll = 0, endAll = 0, findNow = 0, endFound = 0, counting = 0;
    auto timed = [](double& total, auto&& step) {
        const auto t0 = Clock::now();
        step();
        total += Ms(Clock::now() - t0);
    };
    auto run = [&](const CString& statement) {
        view->RunQuery(statement);
        view->Invalidate();
        view->UpdateWindow();
    };
    auto countInIdle = [&] {
        while (view->StepRecordCount()) {}
    };
    auto ctrlEnd = [&] {
        view->MoveCurrentCellBy(GX_BOTTOMRIGHT, 1);
        view->UpdateWindow();
    };
    // The heap the first Ctrl+End leaves in use (the database's page cache in it): what the end
    // of the table costs to keep.
    double endHeapMb = 0, endCpu = 0;
    for (auto _ : state) {
        timed(showAll, [&] { run(ShowAllQuery(sort)); });
        timed(counting, countInIdle);
        const double heap0 = double(mallinfo2().uordblks), cpu0 = ThreadCpuMs();
        timed(endAll, ctrlEnd);
        endCpu += ThreadCpuMs() - cpu0;
        endHeapMb += (double(mallinfo2().uordblks) - heap0) / (1024.0 * 1024.0);
        CString select, from, where;
        timed(findNow, [&] {
            CKeyRangeSearch search;
            search.m_pDatabase = &doc->m_database;
            search.m_pCipher = doc->GetCipher();
            BuildSearchStatement(CSearchFieldArray::Instance(), search, sort, select, from, where);
            run(select + from + where);
        });
        timed(counting, countInIdle);
        timed(endFound, ctrlEnd);
    }
    const double n = double(state.iterations());
    state.counters["show_all_ms"] = showAll / n;
    state.counters["ctrl_end_all_ms"] = endAll / n;
    state.counters["ctrl_end_all_cpu_ms"] = endCpu / n;
    state.counters["ctrl_end_all_heap_mb"] = endHeapMb / n;
    state.counters["find_now_ms"] = findNow / n;
    state.counters["ctrl_end_found_ms"] = endFound / n;
    state.counters["idle_counts_ms"] = counting / n;
    state.counters["start_mb"] = startMb;
    state.counters["peak_mb"] = PeakMb();
    CSearchFieldArray::Instance().RemoveAll();
    frame->SendMessage(WM_CLOSE);
    PumpBenchMessages();
    tmpl.reset();
    ::unsetenv("PV_REGISTRY_DIR");
}
BENCHMARK(BM_DirectorySession)->Arg(2000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Down from the first person, a details page shown for each (and each pushed on the history),
// after Show All: the heap in use grown per Down, over two walks of the same length, so that a
// cost that stays is told from one that keeps growing.
void BM_DownWalk(benchmark::State& state)
{
    const int people = int(state.range(0));
    const int downs = int(state.range(1));
    const pvsample::SamplePaths& paths = BenchSampleDirectory(people);
    UseInstallation(paths);
    PrepareBenchWindows();
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CDaoqueryView* view = OpenMeasuredView(state, tmpl, paths, &frame);
    if (!view) return;
    CString sort;
    view->GetViewerDoc()->GetDefaultSort(sort);
    auto heapBytes = [] {
        malloc_trim(0);
        return double(mallinfo2().uordblks);
    };
    double first = 0, second = 0, walk = 0;
    for (auto _ : state) {
        view->RunQuery(ShowAllQuery(sort));
        while (view->StepRecordCount()) {}
        frame->m_pMediaView->m_bDetailsPageShown = TRUE;
        view->SendMessage(WM_COMMAND, ID_KEY_HOME);
        auto walkDowns = [&] {
            const double before = heapBytes();
            const auto t0 = Clock::now();
            for (int i = 0; i < downs; ++i) {
                frame->m_pMediaView->m_bDetailsPageShown = TRUE;
                view->SendMessage(WM_COMMAND, ID_KEY_DOWN);
            }
            walk += Ms(Clock::now() - t0);
            return heapBytes() - before;
        };
        first += walkDowns();
        second += walkDowns();
    }
    const double n = double(state.iterations());
    state.counters["down_ms"] = walk / n / (2.0 * downs);
    state.counters["first_walk_bytes_per_down"] = first / n / downs;
    state.counters["second_walk_bytes_per_down"] = second / n / downs;
    frame->SendMessage(WM_CLOSE);
    PumpBenchMessages();
    tmpl.reset();
    ::unsetenv("PV_REGISTRY_DIR");
}
BENCHMARK(BM_DownWalk)
    ->Args({10000, 6000})
    ->Args({100000, 6000})
    ->Args({1000000, 6000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A letter jump right after Show All (the rows read up to the jump), and a second one.
void BM_LetterJump(benchmark::State& state)
{
    const int people = int(state.range(0));
    const pvsample::SamplePaths& paths = BenchSampleDirectory(people);
    UseInstallation(paths);
    PrepareBenchWindows();
    double first = 0, again = 0;
    for (auto _ : state) {
        std::unique_ptr<CSingleDocTemplate> tmpl;
        CMainFrame* frame = nullptr;
        CDaoqueryView* view = OpenBenchView(tmpl, paths, &frame);
        if (!view) {
            state.SkipWithError("no directory view");
            break;
        }
        CString sort;
        view->GetViewerDoc()->GetDefaultSort(sort);
        view->RunQuery(ShowAllQuery(sort));
        auto t0 = Clock::now();
        view->ScrollToEntry("O");
        first += Ms(Clock::now() - t0);
        t0 = Clock::now();
        view->ScrollToEntry("S");
        again += Ms(Clock::now() - t0);
        frame->SendMessage(WM_CLOSE);
        PumpBenchMessages();
        tmpl.reset();
    }
    const double n = double(state.iterations());
    state.counters["first_jump_ms"] = first / n;
    state.counters["second_jump_ms"] = again / n;
    ::unsetenv("PV_REGISTRY_DIR");
}
BENCHMARK(BM_LetterJump)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return PvBenchMain(argc, argv); }
