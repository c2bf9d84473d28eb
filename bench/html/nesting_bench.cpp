// Deep pages: the flattening before the parser, in time proportional to the page (n nested
// elements), and a deep page loaded and laid out against a flat page of the same size.

#include "platform/gdi/dc.h"
#include "platform/html/htmlpage.h"
#include "platform/html/nesting.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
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

}  // namespace
