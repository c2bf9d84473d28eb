#pragma once
// The depth of the element tree the HTML parser builds from a page, walked without recursion:
// how deep the layout engine's tree really is, whatever the page's tags say.

#include <gumbo.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

inline size_t GumboTreeDepth(const std::string& html)
{
    GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    size_t deepest = 0;
    std::vector<std::pair<const GumboNode*, size_t>> todo{{out->root, 1}};
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                todo.emplace_back(child, depth + 1);
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, out);
    return deepest;
}
