// One person's details page from the sample template, in sample installations of 2,000 and
// 100,000 people: twenty-odd per-record queries on _IKEY, each value deciphered. The pages of
// people spread over the whole directory are built in turn, so no one page is cached.

#include "app/BlowfishCipher.h"
#include "app/BuildHtm.h"
#include "app/CipherKey.h"
#include "app/DirectoryKey.h"
#include "app/DetailsTemplate.h"
#include "app/ViewerDoc.h"
#include "bench/support/sampledir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

struct Installation {
    pvsample::SamplePaths paths;
    CBlowfishCipher cipher;
    CDaoDatabase database;
    CBuildHtm builder;
};

Installation& InstallationOf(int people)
{
    static std::map<int, std::unique_ptr<Installation>> installations;
    std::unique_ptr<Installation>& slot = installations[people];
    if (!slot) {
        if (installations.size() == 1) ::setenv("PV_BACKEND", "headless", 1);  // a box would wait for nobody
        slot = std::make_unique<Installation>();
        slot->paths = BenchSampleDirectory(people);
        slot->cipher.SetKey(DeriveCipherKey("Last Name", "First Name"));
        slot->database.Open(slot->paths.databasePath.c_str(), TRUE, TRUE, kDirectoryConnect);
        slot->builder.SetInputs(slot->paths.dataPath.c_str(), slot->paths.mediaPath.c_str(), &slot->database,
                                &slot->cipher);
    }
    return *slot;
}

void BM_DetailsPage(benchmark::State& state)
{
    const int people = int(state.range(0));
    Installation& in = InstallationOf(people);
    long key = 1;
    CString title;
    size_t bytes = 0;
    for (auto _ : state) {
        const CString page = in.builder.GetHtml("", key, "CD-ROM", title);
        if (title.IsEmpty()) state.SkipWithError("a page without its title");
        bytes += size_t(page.GetLength());
        key = (key + 7919) % people + 1;  // a stride prime to the count reaches everyone
    }
    state.counters["page_bytes"] = benchmark::Counter(double(bytes) / double(state.iterations()));
}

// A long template over a 2,000-person installation: copies of a block of values, a list and
// related rows, 1,000 (about 170 KB) and 6,000 (1 MB) of them. Each table the page names is read
// once, so the statements a page issues do not grow with the copies.
void BM_LongTemplatePage(benchmark::State& state)
{
    Installation& in = InstallationOf(2000);
    static const std::string folder = [] {
        const std::string f = (std::filesystem::temp_directory_path() / "pv_bench_long_template").string() + "/";
        std::filesystem::create_directories(f);
        return f;
    }();
    {
        std::string text = "<HTML><BODY>";
        for (int64_t i = 0; i < state.range(0); ++i)
            text += "<UL><IF><P><DATA><[Data].[First Name]></DATA> <DATA><[Data].[Last Name]></DATA></P></IF>"
                    "<IF><ul><RELTABLE><li><DATA><[Activities].[Activity]></DATA></li></RELTABLE></ul></IF>"
                    "<IF>Honors: <DATA><,[Awards].[Award],></DATA></IF></UL>";
        text += "</BODY></HTML>";
        std::ofstream(folder + "dyntemplate.det", std::ios::binary | std::ios::trunc) << text;
    }
    std::vector<PvStatementRun> log;
    PvSetStatementLog(&log);
    in.database.Close();  // the log reaches the connections opened while it is set
    in.database.Open(in.paths.databasePath.c_str(), TRUE, TRUE, kDirectoryConnect);
    CBuildHtm builder;
    builder.SetInputs(folder.c_str(), in.paths.mediaPath.c_str(), &in.database, &in.cipher);
    long key = 1;
    CString title;
    size_t bytes = 0, statements = 0;
    for (auto _ : state) {
        log.clear();
        const CString page = builder.GetHtml("", key, "CD-ROM", title);
        bytes += size_t(page.GetLength());
        statements += log.size();
        key = (key + 7919) % 2000 + 1;
    }
    PvSetStatementLog(nullptr);
    state.counters["page_bytes"] = benchmark::Counter(double(bytes) / double(state.iterations()));
    state.counters["statements"] = benchmark::Counter(double(statements) / double(state.iterations()));
}

// Values without a database: each table has one row whose values name their field.
class OneRowSource : public DetailsSource {
public:
    class Row : public DetailsRows {
    public:
        bool IsEOF() override { return m_done; }
        void MoveNext() override { m_done = true; }
        bool Read(const std::string& field, std::string& stored) override
        {
            stored = field;
            return true;
        }

    private:
        bool m_done = false;
    };
    std::unique_ptr<DetailsRows> Query(const std::string&) override { return std::make_unique<Row>(); }
    std::string Decode(const std::string& stored) override { return stored; }
    void Report(const std::string&, bool) override {}
};

// The expander alone over a template of many "<LR>" sections, the last tag of the opener
// priority: the time per section must not grow with their number.
void BM_ExpandManySections(benchmark::State& state)
{
    std::string text = "<HTML>";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "<LR>h<IF><DATA><[T].[F]></DATA>, <DATA><[T].[G]></DATA></IF>x</LR>";
    text += "</HTML>";
    OneRowSource source;
    std::string title;
    for (auto _ : state) benchmark::DoNotOptimize(ExpandDetailsTemplate(text, source, title));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ExpandManySections)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailsPage)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTemplatePage)->Arg(1000)->Arg(6000)->Unit(benchmark::kMillisecond);
