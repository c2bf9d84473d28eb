// Details templates from untrusted input, expanded against a made-up person: the expansion
// must end, stay inside the text, and give a page no larger than the template and the values
// it can draw on allow.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fake_details_source.h"

using namespace fuzzdetails;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = JoinedLines(data, size);

    Source source;
    std::string title;
    std::string page = ExpandDetailsTemplate(text, source, title);
    // Every query is made for some element of the text, and a page cannot outgrow what the
    // text and at most three rows of values give (entities take six bytes for one).
    if (source.queries > text.size() || page.size() > 64 * text.size() + 64) std::abort();
    ReplaceDetailsPlaceholders(page, {"m/", "d/", "g/", "i/", "p/"});
    if (title.size() > page.size() + 6 * text.size()) std::abort();
    return 0;
}
