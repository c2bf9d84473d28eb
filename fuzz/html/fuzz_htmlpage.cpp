// Pages from untrusted input (a home page, a media page), with a stylesheet: the text before
// the first NUL byte is the page, the rest its stylesheet, which the page both holds and links
// from a folder of sheets that import themselves and one another. An input whose first byte is
// 0xFF is a program for a large page instead (fuzz/support/page_inputs.h). Each page is
// flattened where too deep, laid out and drawn on an image; the tree the HTML parser builds from
// the flattened page must stay as shallow as the limit promises.

#include "fuzz/support/draw_page.h"
#include "fuzz/support/page_inputs.h"
#include "platform/html/nesting.h"
#include "tests/platform/html/treedepth.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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
    const std::string& folder = fuzzpage::SheetFolder();
    std::string page;
    if (size > 0 && data[0] == 0xFF) {
        page = fuzzpage::Generated(data, size);
    } else {
        const std::string in(reinterpret_cast<const char*>(data), size);
        const size_t nul = in.find('\0');
        page = in.substr(0, nul);
        const std::string sheet = nul == std::string::npos ? std::string() : in.substr(nul + 1);
        fuzzpage::WriteFile(folder + "input.css", sheet);
        if (nul != std::string::npos) page = "<link rel=stylesheet href=input.css><style>" + sheet + "</style>" + page;
    }

    // Tables add up to two implied levels for every two counted.
    if (page.size() <= (64u << 10) && GumboTreeDepth(pvhtml::LimitNesting(page)) > 2 * pvhtml::kMaxNesting + 8)
        std::abort();

    DrawPage(page, (folder + "page.htm").c_str());
    return 0;
}
