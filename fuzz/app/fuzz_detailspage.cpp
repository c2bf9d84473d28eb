// The details page a template builds for a made-up person, shown as the pop-up shows it: the
// expanded page is flattened where too deep, laid out and drawn. A template that nests
// conditional blocks thousands deep gives such a page.
#include <cstdint>
#include <string>

#include "fake_details_source.h"
#include "fuzz/support/draw_page.h"

using namespace fuzzdetails;

// Fontconfig keeps the insides of its patterns as offsets rather than pointers, so the leak
// checker cannot follow them and reports the font caches as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("PV_BACKEND", "headless", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10)) return 0;
    Source source;
    std::string title;
    std::string page = ExpandDetailsTemplate(JoinedLines(data, size), source, title);
    ReplaceDetailsPlaceholders(page, {"m/", "d/", "g/", "i/", "p/"});

    DrawPage(page, "/nonexistent/details.htm");
    return 0;
}
