// The details page a template builds for a made-up person, shown as the pop-up shows it: the
// expanded page is flattened where too deep, laid out and drawn. A template that nests
// conditional blocks thousands deep gives such a page. The page's sheets come from a folder of
// sheets that import themselves and one another; an input whose first byte is 0xFF is a
// program for a large template instead (fuzz/support/page_inputs.h).
#include <cstdint>
#include <string>

#include "fake_details_source.h"
#include "fuzz/support/draw_page.h"
#include "fuzz/support/page_inputs.h"

using namespace fuzzdetails;

// Fontconfig keeps the insides of its patterns as offsets rather than pointers, so the leak
// checker cannot follow them and reports the font caches as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("PV_BACKEND", "headless", 1);
    fuzzpage::SheetFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (4u << 20)) return 0;
    std::string generated;
    if (size > 0 && data[0] == 0xFF) {
        generated = fuzzpage::Generated(data, size);
        data = reinterpret_cast<const uint8_t*>(generated.data());
        size = generated.size();
    }
    Source source;
    std::string title;
    std::string page = ExpandDetailsTemplate(JoinedLines(data, size), source, title);
    const std::string& folder = fuzzpage::SheetFolder();
    ReplaceDetailsPlaceholders(page, {folder, folder, folder, folder, folder});

    DrawPage(page, (folder + "details.htm").c_str());
    return 0;
}
