// Copying 100,000 x 12 cells as table text beside composing those cells' display texts alone
// (the copy may cost at most twice that), and pasting the text into an empty grid with undo on,
// and the Undo of that paste.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_grid_window.h"
#include "grid/core/gxctrl.h"
#include "grid/core/gxstyle.h"
#include "platform/sys/sharedfile.h"

namespace {

// Benchmarks grid clipboard text on one shared source grid of 100,000 x 12 cells. `Source()` fills
// the grid once, and `BlockText()` copies the whole block to text once; both are function-local
// statics built on first use, outside any timed loop. The copy benchmark is measured against a
// baseline that composes each cell's style and display text. The paste benchmark and the Undo
// benchmark each build a fresh 1x1 target per iteration and time only the paste or only its Undo.
constexpr ROWCOL kRows = 100000;
constexpr ROWCOL kCols = 12;

BenchGridWindow& Source()
{
    // Undo is off during the fill, so the 1.2 million `SetValueRange` calls record nothing; row 3,
    // column 7 holds "v3.7".
    static BenchGridWindow* g = [] {
        auto* p = new BenchGridWindow(kRows, kCols);
        p->grid->GetParam()->EnableUndo(FALSE);
        for (ROWCOL r = 1; r <= kRows; ++r)
            for (ROWCOL c = 1; c <= kCols; ++c)
                p->grid->SetValueRange(CGXCellRange(r, c), ("v" + std::to_string(r) + "." + std::to_string(c)).c_str(),
                                       gxOverride, 0, GX_NOREDRAW);
        // The paste targets set the same flag value, so copy and paste run with matching clipboard
        // settings.
        p->grid->SetClipboardFlags(0x08);
        return p;
    }();
    return *g;
}

// The text of the whole block, made once.
const std::string& BlockText()
{
    static const std::string s = [] {
        CGXRangeList list;
        list.AddRange(CGXCellRange(1, 1, kRows, kCols));
        CSharedFile file;
        Source().grid->CopyTextToFile(file, list);
        // A zero byte after the text makes the string end in a terminator; it is counted in
        // `GetLength`, and the paste benchmarks pass that full size.
        file.Write("", 1);
        std::string t(size_t(file.GetLength()), '\0');
        // Writing left the position at the end, so it must be rewound before reading.
        file.SeekToBegin();
        file.Read(t.data(), UINT(t.size()));
        return t;
    }();
    return s;
}

void BM_ComposeDisplayTexts(benchmark::State& state)
{
    CGXGridCore& grid = *Source().grid;
    for (auto _ : state) {
        size_t n = 0;
        for (ROWCOL r = 1; r <= kRows; ++r)
            for (ROWCOL c = 1; c <= kCols; ++c) {
                // The scratch style is returned through `RecycleStyle` at the end of each cell; a
                // control id of zero is asked for when the style includes no control.
                CGXStyle* pStyle = grid.NewScratchStyle();
                grid.ComposeCellStyle(r, c, *pStyle, TRUE);
                CString s;
                if (CGXControl* pControl =
                        grid.GetRegisteredControl(pStyle->GetIncludeControl() ? pStyle->GetControl() : WORD(0)))
                    pControl->GetDisplayText(s, r, c, nullptr, *pStyle);
                // The summed lengths go to `DoNotOptimize` so the composing work is kept; a cell
                // with no registered control adds 0.
                n += size_t(s.GetLength());
                grid.RecycleStyle(pStyle);
            }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ComposeDisplayTexts)->Unit(benchmark::kMillisecond);

void BM_CopyAsText(benchmark::State& state)
{
    CGXGridCore& grid = *Source().grid;
    CGXRangeList list;
    list.AddRange(CGXCellRange(1, 1, kRows, kCols));
    for (auto _ : state) {
        // A new file each iteration, so every copy writes into an empty file.
        CSharedFile file;
        benchmark::DoNotOptimize(grid.CopyTextToFile(file, list));
        benchmark::DoNotOptimize(file.GetLength());
    }
}
BENCHMARK(BM_CopyAsText)->Unit(benchmark::kMillisecond);

// A fresh empty grid each time (set-up untimed); undo on, as a user's paste has it.
void BM_PasteTextWithUndo(benchmark::State& state)
{
    const std::string& text = BlockText();
    for (auto _ : state) {
        // Building and destroying the target grid are excluded, so only the paste of 1.2 million
        // cells is timed.
        state.PauseTiming();
        auto target = std::make_unique<BenchGridWindow>(1, 1);
        target->grid->SetClipboardFlags(0x08);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            target->grid->PasteTextFromBuffer(text.c_str(), DWORD(text.size()), CGXCellRange(1, 1)));
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteTextWithUndo)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoOfThePaste(benchmark::State& state)
{
    const std::string& text = BlockText();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<BenchGridWindow>(1, 1);
        target->grid->SetClipboardFlags(0x08);
        // The paste runs untimed, so only the Undo below is measured.
        target->grid->PasteTextFromBuffer(text.c_str(), DWORD(text.size()), CGXCellRange(1, 1));
        state.ResumeTiming();
        benchmark::DoNotOptimize(target->grid->Undo());
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoOfThePaste)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
