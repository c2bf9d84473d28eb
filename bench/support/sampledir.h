// Sample installations of the directory, written once per size and run; the largest are kept
// between runs, since writing a million people takes minutes.
#pragma once

#include "bench/support/scratch.h"
#include "tools/pvsample/SampleWriter.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// Sizes from here on are written once under /tmp and reused by later runs.
constexpr int kCachedSampleFrom = 1000000;

inline const pvsample::SamplePaths& BenchSampleDirectory(int people)
{
    static std::map<int, pvsample::SamplePaths> installations;
    auto it = installations.find(people);
    if (it != installations.end()) return it->second;
    pvsample::SampleOptions options;
    options.people = people;
    if (people < kCachedSampleFrom) {
        options.dir = BenchScratchDir() + "/sample" + std::to_string(people);
        return installations[people] = pvsample::WriteSampleDirectory(options);
    }
    // A marker written last tells a whole installation from one a killed run left half written.
    namespace fs = std::filesystem;
    options.dir = "/tmp/pvbench-cache/sample" + std::to_string(people);
    const std::string marker = options.dir + "/.complete";
    if (!fs::exists(marker)) {
        std::error_code ec;
        fs::remove_all(options.dir, ec);
        fs::create_directories(options.dir);
        pvsample::WriteSampleDirectory(options);
        std::ofstream(marker) << people << "\n";
    }
    return installations[people] = pvsample::SamplePathsFor(options.dir);
}
