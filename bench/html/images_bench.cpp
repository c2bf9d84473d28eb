// Pages of large photos (4096 x 4096 pixels, small on disk): distinct files, and one file under
// many names. A page decodes each file once and no more than its image bound holds; the counters
// give the decodes and the decoded bytes a load cost.

#include "platform/gdi/gdiobj.h"
#include "platform/html/htmlpage.h"
#include "platform/html/pageimages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        ::setenv("PV_BACKEND", "headless", 1);
        char tmpl[] = "/tmp/pvbenchimgXXXXXX";
        const std::string dir = std::string(mkdtemp(tmpl)) + "/";
        CBitmap bm;
        bm.CreateBitmap(4096, 4096, 1, 32, nullptr);
        bm.PvSavePng((dir + "big0.png").c_str());
        for (int i = 1; i < 40; ++i)
            std::filesystem::copy_file(dir + "big0.png", dir + "big" + std::to_string(i) + ".png");
        static std::string removed = dir;
        std::atexit([] { std::filesystem::remove_all(removed); });
        return dir;
    }();
    return folder;
}

void loadPage(benchmark::State& state, const std::string& html)
{
    size_t decodes = 0, bytes = 0;
    for (auto _ : state) {
        const size_t before = pvhtml::ImageDecodes();
        pvhtml::Page page;
        page.Load(html, Folder() + "page.htm");
        benchmark::DoNotOptimize(page.Layout(800, 600));
        decodes = pvhtml::ImageDecodes() - before;
        bytes = page.ImageBytes();
    }
    state.counters["decodes"] = double(decodes);
    state.counters["decodedMB"] = double(bytes >> 20);
}

void BM_PageOfDistinctPhotos(benchmark::State& state)
{
    std::string html = "<p>photos</p>";
    for (int i = 0; i < state.range(0); ++i)
        html += "<img width=10 height=10 src=\"big" + std::to_string(i) + ".png\">";
    loadPage(state, html);
}
BENCHMARK(BM_PageOfDistinctPhotos)->Arg(1)->Arg(5)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_PageOfOnePhotoUnderManyNames(benchmark::State& state)
{
    std::string html = "<p>photos</p>";
    std::string dots;
    for (int i = 0; i < 48; ++i, dots += "./")
        html += "<img width=10 height=10 src=\"" + dots + (i % 2 ? "BIG0.PNG" : "big0.png") + "\">";
    html += "<img src=\"" + Folder() + "big0.png\"><img src=\"file://" + Folder() + "big0.png\">";
    loadPage(state, html);
}
BENCHMARK(BM_PageOfOnePhotoUnderManyNames)->Unit(benchmark::kMillisecond);

}  // namespace
