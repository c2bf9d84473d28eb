// Pages from untrusted input (a home page, a media page), with a stylesheet: the text before
// the first NUL byte is the page, the rest its stylesheet. Each is flattened where too deep,
// laid out and drawn on an image; the tree the HTML parser builds from the flattened page must
// stay as shallow as the limit promises.

#include "fuzz/support/draw_page.h"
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10)) return 0;
    const std::string in(reinterpret_cast<const char*>(data), size);
    const size_t nul = in.find('\0');
    std::string page = in.substr(0, nul);
    if (nul != std::string::npos) page = "<style>" + in.substr(nul + 1) + "</style>" + page;

    // Tables add up to two implied levels for every two counted.
    if (GumboTreeDepth(pvhtml::LimitNesting(page)) > 2 * pvhtml::kMaxNesting + 8) std::abort();

    DrawPage(page, "/nonexistent/page.htm");
    return 0;
}
