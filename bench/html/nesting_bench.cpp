// Deep pages: the flattening before the parser, in time proportional to the page (n nested
// elements), and a deep page loaded and laid out against a flat page of the same size.

#include "platform/gdi/dc.h"
#include "platform/gdi/gdiobj.h"
#include "platform/html/htmlpage.h"
#include "platform/html/nesting.h"
#include "tools/pvsample/SampleFiles.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>
#include <string>

namespace {

std::string nested(const char* open, int n)
{
    std::string html = "<html><body>";
    for (int i = 0; i < n; ++i) html += open;
    return html + "text";
}

std::string flat(int n)
{
    std::string html = "<html><body>";
    for (int i = 0; i < n; ++i) html += "<div>x</div>";
    return html;
}

void BM_LimitNestingDeep(benchmark::State& state)
{
    const std::string html = nested("<div>", int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(pvhtml::LimitNesting(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(BM_LimitNestingDeep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LimitNestingFlat(benchmark::State& state)
{
    const std::string html = flat(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(pvhtml::LimitNesting(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(BM_LimitNestingFlat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void loadAndLayout(benchmark::State& state, const std::string& html)
{
    ::setenv("PV_BACKEND", "headless", 1);
    for (auto _ : state) {
        pvhtml::Page page;
        page.Load(html, "/nowhere/page.htm");
        benchmark::DoNotOptimize(page.Layout(800, 600));
    }
}

void BM_PageDeep(benchmark::State& state) { loadAndLayout(state, nested("<div>", int(state.range(0)))); }
BENCHMARK(BM_PageDeep)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PageDeepBold(benchmark::State& state) { loadAndLayout(state, nested("<b>", int(state.range(0)))); }
BENCHMARK(BM_PageDeepBold)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PageFlat(benchmark::State& state) { loadAndLayout(state, flat(int(state.range(0)))); }
BENCHMARK(BM_PageFlat)->Arg(2000)->Unit(benchmark::kMillisecond);

// Tables nested in one another a few dozen levels, far shallower than the nesting limit: the
// page is flattened until few enough are nested, each try from the depth the page reached.
void BM_PageNestedTables(benchmark::State& state)
{
    loadAndLayout(state, nested("<table><tr><td>", int(state.range(0))));
}
BENCHMARK(BM_PageNestedTables)->Arg(12)->Arg(80)->Arg(1000)->Unit(benchmark::kMillisecond);

// The open elements inside foreign content are asked about at every tag: thousands of tags
// under 250 open ones in an <svg>.
void BM_LimitPageDeepForeign(benchmark::State& state)
{
    const std::string html = "<svg>" + nested("<g>", 250).substr(12) + flat(2900).substr(12);
    for (auto _ : state) {
        bool cut = false;
        benchmark::DoNotOptimize(pvhtml::LimitPage(html, cut));
    }
}
BENCHMARK(BM_LimitPageDeepForeign)->Unit(benchmark::kMillisecond);

// A selector of fourteen parts over 32 nested elements: the engine alone would try every
// choice of thirteen ancestors for every element (days); the page's allowance ends it.
void BM_PageLongSelector(benchmark::State& state)
{
    std::string html = "<style>x";
    for (int i = 0; i < 13; ++i) html += " div";
    html += " {color:red}</style>";
    for (int i = 0; i < 32; ++i) html += "<div>";
    loadAndLayout(state, html + "text");
}
BENCHMARK(BM_PageLongSelector)->Unit(benchmark::kMillisecond);

// One window's worth of a page far wider than the window, under a tiled background: the cost
// is the window's tiles, not the page's.
void BM_DrawWideTiledPage(benchmark::State& state)
{
    ::setenv("PV_BACKEND", "headless", 1);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pv-bench-wide-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "tile.bmp", std::ios::binary) << pvsample::DrawBitmap(16, 16, 11, false);  // the sample's paper
    pvhtml::Page page;
    page.Load("<body background=\"tile.bmp\"><img width=" + std::to_string(state.range(0)) + " height=4000>",
              (dir / "page.htm").string());
    page.Layout(800, 600);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(800, 600, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    for (auto _ : state) page.Draw(&dc, 0, 0, CRect(0, 0, 800, 600));
    dc.SelectObject(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DrawWideTiledPage)->Arg(800)->Arg(100000)->Unit(benchmark::kMillisecond);

// Small pages that asked the engine for seconds or gigabytes, each held at the page's bounds:
// a cell spanning 2^31 columns, alternating floats, a rule of 2000 :not() over 5000 divs,
// positioned boxes, a long run of words, a page's fill of long rules over its fill of elements, a
// cell alone spanning 2^31 columns, floats beside lists in lists, floats after a long table,
// elements of thousands of classes under thousands of class rules, long searches of long values.
// Each should stay well under a second.
std::string repeated(int n, const std::function<std::string(int)>& piece)
{
    std::string out = "<html><body>";
    for (int i = 0; i < n; ++i) out += piece(i);
    return out;
}

void BM_PageHostile(benchmark::State& state)
{
    std::string html;
    switch (state.range(0)) {
    case 0: html = "<html><body><table><tr><td colspan=2147483647>x</td></tr></table></body></html>"; break;
    case 1:
        html = repeated(int(state.range(1)), [](int i) {
            return std::string("<div style=\"float:") + (i % 2 ? "right" : "left") +
                   ";width:" + std::to_string(40 + i % 30) + "%;height:" + std::to_string(1 + i % 9) + "px\">f</div>";
        });
        break;
    case 2:
        html = "<style>div" + repeated(2000, [](int i) { return ":not(.c" + std::to_string(i) + ")"; }) +
               "{color:red}</style>" + repeated(int(state.range(1)), [](int) { return "<div>x</div>"; });
        break;
    case 3:
        html = repeated(int(state.range(1)), [](int i) {
            return "<div style=\"position:absolute;left:" + std::to_string(i % 700) +
                   "px;top:" + std::to_string(i % 500) + "px;z-index:" + std::to_string(i % 97) + "\">a</div>";
        });
        break;
    case 5:  // rules of sixteen parts over as many elements as a page may hold
        html = "<style>" +
               repeated(int(state.range(1)),
                        [](int i) {
                            return "/* " + std::to_string(i) +
                                   " */ div div div div div div div div div div div div div div div b{color:red}";
                        })
                   .substr(12) +
               "</style>" + repeated(2900, [](int) { return "<b>x</b>"; });
        break;
    case 6:  // a cell standing alone spanning 2^31 columns, in a table the engine makes for it
        html = "<div style=\"display:table-row\"><span style=\"display:table-cell\" colspan=2147483647>x</span></div>";
        break;
    case 7: {  // lists in lists beside a run of floats, as the fuzzer found it
        std::ifstream in(PV_HTML_SEEDS "/floats-in-lists-beside-a-run-of-floats", std::ios::binary);
        html.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (html.empty()) std::abort();
        break;
    }
    case 8:  // a long table, then floats beside it
        html = "<table>" +
               repeated(int(state.range(1)),
                        [](int i) { return "<tr><td>r" + std::to_string(i) + "</td><td>s</td><td>t</td></tr>"; })
                   .substr(12) +
               "</table>" + repeated(250, [](int i) {
                   return std::string("<div style=\"float:") + (i % 2 ? "right" : "left") +
                          ";width:" + std::to_string(20 + i % 60) + "%\">f" + std::to_string(i) + "</div>";
               });
        break;
    case 9: {  // n elements of 3000 classes under 3000 rules of three classes each
        std::string classes = "c0";
        for (int i = 1; i < 3000; ++i) classes += " c" + std::to_string(i);
        html = "<style>" +
               repeated(3000,
                        [](int i) {
                            return ".c" + std::to_string(i) + ".c" + std::to_string(i + 1) + ".c" +
                                   std::to_string(i + 2) + "{color:red}";
                        })
                   .substr(12) +
               "</style>" + repeated(int(state.range(1)), [&](int) { return "<p class=\"" + classes + "\">p</p>"; });
        break;
    }
    case 10:  // 200 rules searching n titles of 60,000 bytes for needles of 1000
        html =
            "<style>" +
            repeated(200,
                     [](int i) { return "[title*=\"" + std::string(1000, 'y') + std::to_string(i) + "\"]{color:red}"; })
                .substr(12) +
            "</style>" +
            repeated(int(state.range(1)), [](int) { return "<p title=\"" + std::string(60000, 'y') + "\">t</p>"; });
        break;
    default: html = repeated(int(state.range(1)), [](int i) { return "word" + std::to_string(i % 1000) + " "; });
    }
    loadAndLayout(state, html);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(BM_PageHostile)
    ->ArgNames({"kind", "n"})
    ->Args({0, 1})
    ->Args({1, 2000})
    ->Args({1, 4000})
    ->Args({2, 5000})
    ->Args({3, 50000})
    ->Args({4, 1700000})
    ->Args({5, 1700})
    ->Args({5, 8000})
    ->Args({6, 1})
    ->Args({7, 1})
    ->Args({8, 600})
    ->Args({9, 200})
    ->Args({10, 100})
    ->Unit(benchmark::kMillisecond);

// A page of 30,000 marks loaded, laid out and drawn: on one letter, and three to each of 10,000
// letters. The text differs at each turn, as the shaped strings of the process are kept.
void BM_DrawPageOfMarks(benchmark::State& state)
{
    ::setenv("PV_BACKEND", "headless", 1);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(800, 600, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    int turn = 0;
    for (auto _ : state) {
        std::string html = "<p>" + std::to_string(turn++) + " ";
        for (int i = 0; i < 30000; ++i) html += (state.range(0) == 1 ? i == 0 : i % 3 == 0) ? "a\xCC\x81" : "\xCC\x81";
        pvhtml::Page page;
        page.Load(html + "</p>", "/nowhere/page.htm");
        page.Layout(800, 600);
        page.Draw(&dc, 0, 0, CRect(0, 0, 800, 600));
    }
    dc.SelectObject(old);
}
BENCHMARK(BM_DrawPageOfMarks)->ArgName("letters")->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
