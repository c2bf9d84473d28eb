// Sample installations of the directory, written once per size and run. From a million people
// on, writing one takes minutes: a pristine one is kept under /tmp between runs, keyed by the
// sample writer's sources, and each run works on its own copy of it.
#pragma once

#include "bench/support/scratch.h"
#include "tools/pvsample/SampleWriter.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#ifndef PV_SAMPLE_WRITER_KEY
#define PV_SAMPLE_WRITER_KEY "unkeyed"
#endif

inline constexpr int kBenchCachedPeople = 1000000;

// The kept installation of that many people, written first when there is none: into a folder of
// its own, then renamed, so that two runs at once never see half of one.
inline std::string BenchCachedSample(int people)
{
    namespace fs = std::filesystem;
    const std::string base = "/tmp/pvbench-samples";
    const std::string dir = base + "/sample" + std::to_string(people) + "-" + PV_SAMPLE_WRITER_KEY;
    if (fs::exists(dir + "/.complete")) return dir;
    fs::create_directories(base);
    const std::string partial = dir + ".partial" + std::to_string(getpid());
    fs::remove_all(partial);
    pvsample::SampleOptions options;
    options.dir = partial;
    options.people = people;
    pvsample::WriteSampleDirectory(options);
    std::ofstream(partial + "/.complete") << people << "\n";
    std::error_code ec;
    fs::rename(partial, dir, ec);
    if (ec) fs::remove_all(partial);  // another run kept its own first
    return dir;
}

inline const pvsample::SamplePaths& BenchSampleDirectory(int people)
{
    static std::map<int, pvsample::SamplePaths> installations;
    auto it = installations.find(people);
    if (it != installations.end()) return it->second;
    pvsample::SampleOptions options;
    options.dir = BenchScratchDir() + "/sample" + std::to_string(people);
    options.people = people;
    if (people < kBenchCachedPeople) return installations[people] = pvsample::WriteSampleDirectory(options);
    std::filesystem::copy(BenchCachedSample(people), options.dir, std::filesystem::copy_options::recursive);
    return installations[people] = pvsample::SamplePathsFor(options.dir);
}
