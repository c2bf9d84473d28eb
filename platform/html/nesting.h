#pragma once
// Pages are outside input, and the layout engine walks the element tree recursively: a page
// nested tens of thousands of levels deep would exhaust the stack and take time that grows
// with the square of its depth. Before a page is parsed, elements that would open deeper than
// a limit lose their tags (their text and the elements after them stay), as browsers flatten
// pages past their own limits. The depth is tracked the way the HTML parser builds its tree
// (implied ends, scopes, formatting elements that it re-opens), erring on the deep side.

#include <cstddef>
#include <string>
#include <string_view>

namespace pvhtml {

// Open elements a page may nest; the tree the parser builds from a limited page is at most a
// small multiple of this deep (tables add their implied rows and bodies).
constexpr size_t kMaxNesting = 256;

// Boxes sized by their content (tables and their cells, inline blocks, floats) a page may nest
// on one path: the layout of each measures what it holds before placing it, so the time grows
// with a power of their nesting. Four tables nested in one another take eight.
constexpr size_t kMaxContentSizedNesting = 8;

// Elements, bytes of text and bytes of style sheet text a page may hold. The engine makes an
// element of every word and keeps hundreds of bytes for each, and reads a megabyte of rules in
// more than half a second: past these a page is cut, and what comes after the bound is not
// shown. Plenty for any page a person writes.
constexpr size_t kMaxElements = 3000;
constexpr size_t kMaxText = 64u << 10;
constexpr size_t kMaxStyleText = 256u << 10;
// Pieces of markup (start and end tags, comments, those dropped for their depth too) read
// before a page is cut: each costs a look at the open elements.
constexpr size_t kMaxMarkup = 1u << 16;

// A rule's selectors as long as a person writes them, and then some: the engine parses a
// selector by copying what is left of it at every part, so a selector of a hundred thousand
// parts took gigabytes.
constexpr size_t kMaxSelectorText = 4096;
// And as many parts (compounds joined by combinators) in one selector: the engine splits what
// is left of a selector into its pieces again at every part, so the parse of one takes time
// that grows with the square of its parts. A sheet of selectors of a thousand parts took
// seconds; a sheet as large as a page may have of these takes a few tens of milliseconds.
constexpr size_t kMaxSelectorParts = 16;

// A style sheet without the rules whose selectors are longer than kMaxSelectorText or have more
// than kMaxSelectorParts parts (`cut` then says so); a sheet without such rules comes back
// unchanged.
std::string LimitStyleSheet(std::string_view css, bool& cut);

// The page with the tags that would open elements deeper than maxDepth removed, and the end
// tags that belonged to them. A page that stays within the limit comes back unchanged. Time
// and memory are proportional to the page's size.
std::string LimitNesting(std::string_view html, size_t maxDepth = kMaxNesting);

// The same, and cut after kMaxElements elements or kMaxText bytes of text, without the style
// elements past kMaxStyleText; `cut` says whether anything was left out, and `deepest` (when
// given) the most elements open at once in what is kept: any maxDepth from there up gives the
// same page.
std::string LimitPage(std::string_view html, bool& cut, size_t maxDepth = kMaxNesting, size_t* deepest = nullptr);

}  // namespace pvhtml
