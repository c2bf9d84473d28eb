// The ordering rule's cost: comparing two names, making one name's key, sorting a class list.

#include "platform/base/textcase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> names(size_t n)
{
    static const char* const kParts[] = {"Smith",
                                         "M\xC3\xBCller",
                                         "\xC5\x81uczak",
                                         "\xC3\x98"
                                         "degaard",
                                         "O'Neil",
                                         "van der Berg",
                                         "Hern\xC3\xA1ndez",
                                         "Abbott",
                                         "Zhang",
                                         "Stra\xC3\x9F"
                                         "er"};
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(std::string(kParts[i % 10]) + ", " + kParts[(i / 10) % 10] + std::to_string(i % 7));
    return out;
}

// Two names of a list compared by one rule, as a sort or a search compares them.
void compareTwoNames(benchmark::State& state, int (*compare)(std::string_view, std::string_view))
{
    const auto list = names(64);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compare(list[i % 64], list[(i + 7) % 64]));
        ++i;
    }
}

void BM_CollateTwoNames(benchmark::State& state) { compareTwoNames(state, PvCollateNoCase); }
BENCHMARK(BM_CollateTwoNames);

// The older rule, which the indexes of older files keep.
void BM_LegacyCollateTwoNames(benchmark::State& state) { compareTwoNames(state, PvLegacyCollateNoCase); }
BENCHMARK(BM_LegacyCollateTwoNames);

void BM_CollationKey(benchmark::State& state)
{
    const auto list = names(64);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(PvCollationKeyNoCase(list[i++ % 64]));
}
BENCHMARK(BM_CollationKey);

// What the sample writer does per ranked column: a key per value, then a sort of the keys.
void BM_SortByKeys(benchmark::State& state)
{
    const auto list = names(size_t(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> keys;
        keys.reserve(list.size());
        for (const auto& s : list) keys.push_back(PvCollationKeyNoCase(s));
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortByKeys)->Arg(2000)->Arg(100000);

}  // namespace
