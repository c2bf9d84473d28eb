// pvsample: writes a complete, made-up sample installation of the directory viewer.
//   pvsample DIR [--people N] [--seed S] [--register]

#include "tools/pvsample/SampleWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kUsage[] = "usage: pvsample DIR [--people N] [--seed S] [--register]";

// Rejects null, empty and leading '-' text because strtoull would wrap "-1" to a huge value; errno
// catches overflow, the end check rejects trailing text such as "12x", and max bounds the result.
bool parseNumber(const char* text, unsigned long long max, unsigned long long& value)
{
    if (!text || !*text || *text == '-') return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && value <= max;
}

// Usage mistakes exit with 2, kept apart from write failures, which exit with 1.
int usage(const char* problem)
{
    std::fprintf(stderr, "pvsample: %s\n%s\n", problem, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    pvsample::SampleOptions options;
    bool registerValues = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long long n = 0;
        if (arg == "--people") {
            // The ++i consumes the value argument; n < 1 is checked here because parseNumber
            // accepts 0, and the 10000000 cap keeps the int cast exact.
            if (i + 1 >= argc || !parseNumber(argv[++i], 10000000, n) || n < 1)
                return usage("--people needs a number from 1 to 10000000");
            options.people = int(n);
        } else if (arg == "--seed") {
            // The max of ~0ULL lets any value strtoull can parse through.
            if (i + 1 >= argc || !parseNumber(argv[++i], ~0ULL, n)) return usage("--seed needs a non-negative number");
            options.seed = n;
        } else if (arg == "--register") {
            registerValues = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", kUsage);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            // Any other dash argument is refused, so the folder name cannot start with '-'.
            return usage(("unknown option " + arg).c_str());
        } else if (options.dir.empty()) {
            options.dir = arg;
        } else {
            return usage("only one folder may be given");
        }
    }
    if (options.dir.empty()) return usage("no folder given");

    try {
        const pvsample::SamplePaths paths = pvsample::WriteSampleDirectory(options);
        // Registration needs the full paths that WriteSampleDirectory returns, and a failed write
        // throws first, so nothing is registered for a half-written folder.
        if (registerValues) pvsample::RegisterSampleDirectory(paths);
        std::printf("pvsample: wrote %d people to %s%s\n", options.people, paths.root.c_str(),
                    registerValues ? " and registered it" : "");
    } catch (const pvsample::SampleError& e) {
        std::fprintf(stderr, "pvsample: %s\n", e.what());
        return 1;
    }
    return 0;
}
