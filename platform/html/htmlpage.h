#pragma once
// One HTML page laid out by litehtml and drawn through a CDC: fonts, text, borders,
// backgrounds and images all go through platform/gdi. The browser control owns one page per
// document it shows.

#include "platform/base/CString.h"
#include "platform/base/geometry.h"

#include <memory>
#include <string>

class CDC;

namespace pvhtml {

// The scheme of an address ("http", "ext", "about"), empty for a path (a drive letter such as
// "C:" is a path, not a scheme).
std::string SchemeOf(const std::string& address);
// An address taken relative to the address of the page that holds it: paths (with '\' or '/')
// against the page's folder; addresses with a scheme and absolute paths stay as they are.
std::string ResolveAddress(const std::string& base, const std::string& address);
// The file an address names, as the operating system wants it ("file:" removed, '\' to '/',
// "%20" and other escapes decoded); empty when the address is not a file.
std::string FilePathOf(const std::string& address);

// Steps a page's selectors with combinators may take to match, over all its elements (each
// step tries one element against one part of a selector). Plenty for any page a person
// writes; a page that needs more loses the matches of those selectors past it.
constexpr size_t kMaxSelectorWork = 1u << 20;

// The cost of the compound parts (a tag and its conditions) a page's selectors may match, over
// all its elements: a condition is a step, a pseudo-class with an argument its length more.
// Plenty for thousands of elements under a page's style; a page that needs more matches nothing
// past it.
constexpr size_t kMaxSelectorPartWork = 2u << 20;

// Rules a page's elements are tried against, over all its elements and sheets (the default one
// too): the engine tries every rule on every element, a few nanoseconds each even where the
// match is refused at once. Thousands of elements under thousands of rules; past it the elements
// that remain get no more of the page's style.
constexpr size_t kMaxRuleTrials = 4u << 20;

// Typefaces (family, size, weight, slant) one page may have made: each one made stays for the
// process and costs tens of kilobytes and milliseconds. Plenty for any page a person writes; a
// page that asks for more is shown with the nearest of those it has.
constexpr size_t kMaxPageTypefaces = 64;

// The stylesheet every page starts from (compiled in from resources/html/default.css).
const char* DefaultStylesheet();

class Page {
public:
    Page();
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Parses UTF-8 (or plain 8-bit) HTML; relative links and images resolve against `address`.
    void Load(const std::string& html, const std::string& address);
    // Lays the page out for a viewport; answers the height of the laid out page.
    int Layout(int width, int height);
    int Width() const;
    int Height() const;
    // Draws the part of the page inside `clip` (DC coordinates) with the page's origin at (x, y).
    void Draw(CDC* pDC, int x, int y, const CRect& clip);
    // The resolved address of the link at a point of the page, empty when none.
    std::string LinkAt(int x, int y) const;
    CString Title() const;
    const std::string& Address() const { return m_address; }
    // The page's visible text, in document order (tests and printing checks).
    std::string Text() const;
    // The most boxes sized by their content (tables, cells, inline blocks, floats) nested on one
    // path of the page as loaded; a page that nests more is flattened when it loads.
    size_t ContentSizedNesting() const;
    // Steps its selectors with combinators took to match, at most kMaxSelectorWork.
    size_t SelectorWork() const;
    // The cost of the compound parts its selectors matched, at most kMaxSelectorPartWork.
    size_t SelectorPartWork() const;
    // Rules its elements were tried against, at most kMaxRuleTrials.
    size_t RuleTrials() const;
    // Whether the page as loaded or laid out was cut at one of its bounds (elements, text, style,
    // floats, positioned boxes, table cells, selector work, float placement, images); its end then says so.
    bool Cut() const;
    // Typefaces made for the page, at most kMaxPageTypefaces.
    size_t Typefaces() const;
    // Decoded bytes of the images the page holds, at most kMaxPageImageBytes.
    size_t ImageBytes() const;

private:
    void AppendCutNotice();

    class Container;
    std::unique_ptr<Container> m_container;
    std::string m_address;
    bool m_cutNoticeShown = false;
};

}  // namespace pvhtml
