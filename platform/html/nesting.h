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

// The page with the tags that would open elements deeper than maxDepth removed, and the end
// tags that belonged to them. A page that stays within the limit comes back unchanged. Time
// and memory are proportional to the page's size.
std::string LimitNesting(std::string_view html, size_t maxDepth = kMaxNesting);

}  // namespace pvhtml
