#include "platform/html/nesting.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pvhtml {

namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isVoid(std::string_view n)
{
    return isOneOf(n, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
                       "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose content is text up to their own end tag: they never hold elements.
bool isRawText(std::string_view n)
{
    return isOneOf(n, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

bool isFormatting(std::string_view n)
{
    return isOneOf(n,
                   {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

// Where the parser stops re-opening formatting elements.
bool isMarker(std::string_view n)
{
    return isOneOf(n, {"applet", "caption", "html", "marquee", "object", "td", "th", "template"});
}

bool isHeading(std::string_view n) { return n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6'; }

bool isSpecial(std::string_view n)
{
    return isHeading(n) ||
           isOneOf(n, {"address",    "applet",   "area",     "article", "aside",   "base",     "basefont",  "bgsound",
                       "blockquote", "body",     "br",       "button",  "caption", "center",   "col",       "colgroup",
                       "dd",         "details",  "dir",      "div",     "dl",      "dt",       "embed",     "fieldset",
                       "figcaption", "figure",   "footer",   "form",    "frame",   "frameset", "head",      "header",
                       "hgroup",     "hr",       "html",     "iframe",  "img",     "input",    "keygen",    "li",
                       "link",       "listing",  "main",     "marquee", "menu",    "meta",     "nav",       "noembed",
                       "noframes",   "noscript", "object",   "ol",      "p",       "param",    "plaintext", "pre",
                       "script",     "section",  "select",   "source",  "style",   "summary",  "table",     "tbody",
                       "td",         "template", "textarea", "tfoot",   "th",      "thead",    "title",     "tr",
                       "track",      "ul",       "wbr",      "xmp"});
}

bool closesParagraph(std::string_view n)
{
    return isHeading(n) || isOneOf(n, {"address", "article", "aside",  "blockquote", "center",     "details", "dialog",
                                       "dir",     "div",     "dl",     "fieldset",   "figcaption", "figure",  "footer",
                                       "form",    "header",  "hgroup", "hr",         "listing",    "main",    "menu",
                                       "nav",     "ol",      "p",      "plaintext",  "pre",        "section", "summary",
                                       "table",   "ul",      "xmp",    "li",         "dd",         "dt"});
}

bool isScopeBoundary(std::string_view n)
{
    return isOneOf(n, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
}

bool isTablePart(std::string_view n)
{
    return isOneOf(n, {"caption", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"});
}

struct Entry {
    Entry() = default;
    Entry(std::string n, std::string a)
        : name(std::move(n)), attrs(std::move(a)), special(isSpecial(name)), boundary(isScopeBoundary(name)),
          table(name == "table"), select(name == "select"),
          otherRules(name == "svg" || name == "math" || name == "select" || name == "template")
    {}
    std::string name;
    std::string attrs;    // raw attribute text: formatting elements alike in it are "the same"
    bool reopen = true;   // a formatting element the parser would re-open once closed
    bool marker = false;  // closing it forgets the formatting elements opened inside it
    // What the name is, worked out once: the open elements are looked through for every tag.
    bool special = false, boundary = false, table = false, select = false, otherRules = false;
};

class Limiter {
public:
    Limiter(std::string_view html, size_t maxDepth, bool bounded) : m_in(html), m_max(maxDepth), m_bounded(bounded) {}

    std::string Run()
    {
        m_out.reserve(m_in.size());
        size_t pos = 0;
        while (pos < m_in.size()) {
            const size_t lt = m_in.find('<', pos);
            if (lt == std::string_view::npos) {
                text(pos, m_in.size());
                break;
            }
            if (lt > pos) text(pos, lt);
            if (m_stop) break;
            pos = markup(lt);
        }
        if (m_cut) m_dropped = true;
        return m_dropped ? std::move(m_out) : std::string(m_in);
    }

    // Flattened past the depth bound, a page loses its structure there (paragraphs run together):
    // that is a cut too.
    bool Cut() const { return m_cut || m_dropped; }
    size_t Deepest() const { return m_deepest; }

private:
    // ---- Tokens ----

    void text(size_t from, size_t to)
    {
        reopenFormatting();
        if (m_bounded && m_text + (to - from) > kMaxText) {
            // Cut where a character starts, never inside one.
            to = from + (kMaxText - m_text);
            while (to > from && (static_cast<unsigned char>(m_in[to]) & 0xC0) == 0x80) --to;
            m_cut = m_stop = true;
        }
        m_text += to - from;
        m_out.append(m_in.substr(from, to - from));
    }

    // One piece of markup at `lt`; answers where the text after it starts. Where this reading
    // and the parser's could differ, it sees more tags than the parser, never fewer.
    size_t markup(size_t lt)
    {
        const size_t n = m_in.size();
        // Every piece of markup costs its reading, end tags and stray ones too.
        if (m_bounded && ++m_markup > kMaxMarkup) {
            m_cut = m_stop = true;
            return n;
        }
        // Where the parser may be reading raw text (a script in SVG that a paragraph may have
        // taken back out of it), "<!" may be text rather than a comment hiding the tags after it.
        if (!m_maybeRawUntil.empty() && lt + 1 < n && (m_in[lt + 1] == '!' || m_in[lt + 1] == '?')) {
            text(lt, lt + 1);
            return lt + 1;
        }
        // Comments are elements of the engine's too.
        if (m_in.compare(lt, 4, "<!--") == 0) return countElement() ? copy(lt, commentEnd(lt + 4)) : n;
        if (lt + 1 < n && (m_in[lt + 1] == '!' || m_in[lt + 1] == '?'))
            return countElement() ? copy(lt, plainEnd(lt + 2)) : n;
        const bool endTag = lt + 1 < n && m_in[lt + 1] == '/';
        const size_t nameStart = lt + (endTag ? 2 : 1);
        if (nameStart >= n || !isAlpha(m_in[nameStart])) {
            if (endTag)  // "</>" and "</ ..." are dropped by the parser, whole
                return copy(lt, plainEnd(nameStart));
            text(lt, lt + 1);  // a '<' that starts no tag is text
            return lt + 1;
        }
        size_t i = nameStart;
        while (i < n && !isSpace(m_in[i]) && m_in[i] != '/' && m_in[i] != '>') ++i;
        const std::string name = lower(m_in.substr(nameStart, i - nameStart));
        const size_t end = tagEnd(i);
        const std::string_view attrs = m_in.substr(i, end - i);
        if (endTag) {
            closeTag(name, lt, end);
            return end;
        }
        return openTag(name, attrs, lt, end);
    }

    // Just past "-->" (or "--!>") of a comment whose text starts at `from`; "<!-->" and
    // "<!--->" are whole comments.
    size_t commentEnd(size_t from) const
    {
        const size_t n = m_in.size();
        if (m_in.compare(from, 1, ">") == 0) return from + 1;
        if (m_in.compare(from, 2, "->") == 0) return from + 2;
        for (size_t i = m_in.find("--", from); i != std::string_view::npos; i = m_in.find("--", i + 1)) {
            if (m_in.compare(i + 2, 1, ">") == 0) return i + 3;
            if (m_in.compare(i + 2, 2, "!>") == 0) return i + 4;
        }
        return n;
    }

    // Just past the first '>' from `from`, or the end of the page.
    size_t plainEnd(size_t from) const
    {
        const size_t gt = m_in.find('>', from);
        return gt == std::string_view::npos ? m_in.size() : gt + 1;
    }

    // Just past the '>' that ends a tag whose attributes start at `from` (a quoted value may
    // hold '>'), or the end of the page.
    size_t tagEnd(size_t from) const
    {
        const size_t n = m_in.size();
        size_t i = from;
        auto skipSpace = [&] {
            while (i < n && isSpace(m_in[i])) ++i;
        };
        while (i < n) {
            skipSpace();
            if (i >= n) break;
            if (m_in[i] == '>') return i + 1;
            if (m_in[i] == '/') {
                ++i;
                continue;
            }
            // A name (its first character may be '='), then perhaps "=" and a value.
            ++i;
            while (i < n && !isSpace(m_in[i]) && m_in[i] != '/' && m_in[i] != '>' && m_in[i] != '=') ++i;
            skipSpace();
            if (i >= n || m_in[i] != '=') continue;
            ++i;
            skipSpace();
            if (i >= n) break;
            const char c = m_in[i];
            if (c == '"' || c == '\'') {
                const size_t close = m_in.find(c, i + 1);
                if (close == std::string_view::npos) return n;
                i = close + 1;
            } else if (c == '>') {
                return i + 1;
            } else {
                while (i < n && !isSpace(m_in[i]) && m_in[i] != '>') ++i;
            }
        }
        return n;
    }

    size_t copy(size_t from, size_t to)
    {
        m_out.append(m_in.substr(from, to - from));
        return to;
    }

    size_t openTag(const std::string& name, std::string_view attrs, size_t lt, size_t end)
    {
        const size_t n = m_in.size();
        if (name == "frameset") m_frameset = true;
        const bool certain = !uncertain();
        if (name == "plaintext" && certain) {  // everything after it is text
            copy(lt, end);
            text(end, n);
            return n;
        }
        if (isRawText(name) && !certain) {
            m_maybeRawUntil = name;
        } else if (isRawText(name)) {
            reopenFormatting();
            const size_t close = name == "script" ? scriptEnd(end) : findEndTag(name, end);
            if (!countElement()) return n;
            if (m_bounded && name == "style") {
                m_styleText += close - end;
                copy(lt, end);
                if (m_styleText > kMaxStyleText)  // an empty style element in its place
                    m_cut = true;
                else
                    m_out += LimitStyleSheet(m_in.substr(end, close - end), m_cut);
                return close;
            }
            return copy(lt, close);
        }
        if ((name == "html" || name == "head" || name == "body") && certain)  // merged into the one there is
            return copy(lt, end);
        // Already as deep as a page may go: the tag is dropped without the work of what it would
        // close, which at worst leaves the page shallower than it could be.
        if (m_bounded && depth() >= m_max && !isVoid(name)) {
            ++m_droppedTags[name];
            m_dropped = true;
            return end;
        }
        if (certain) impliedEnds(name);
        // Blocks start before the waiting formatting elements are re-opened; phrasing inside them.
        if (!isSpecial(name) || isOneOf(name, {"applet", "area", "br", "button", "embed", "img", "input", "keygen",
                                               "marquee", "object", "select", "wbr", "xmp"}))
            reopenFormatting();
        if (isVoid(name) && certain)  // in SVG or MathML "image" or "frame" may hold elements
            return countElement() ? copy(lt, end) : n;
        if (depth() >= m_max) {
            ++m_droppedTags[name];
            m_dropped = true;
            return end;
        }
        if (!countElement()) return n;
        if (isFormatting(name)) noahsArk(name, attrs);
        pushOpen(Entry{name, std::string(attrs)});
        if (certain && isMarker(name)) {
            m_open.back().marker = true;
            m_reopen.push_back(Entry{std::string(), std::string()});
        }
        return copy(lt, end);
    }

    void closeTag(const std::string& name, size_t lt, size_t end)
    {
        if (auto it = m_droppedTags.find(name); it != m_droppedTags.end() && it->second > 0) {
            --it->second;
            return;
        }
        copy(lt, end);
        if (!m_maybeRawUntil.empty()) {
            if (name == m_maybeRawUntil) m_maybeRawUntil.clear();
            return;
        }
        if (name == "html" || name == "body" || name == "br" || m_frameset) return;
        // A list box ends only its own parts.
        if (name != "select" && name != "option" && name != "optgroup" && m_openSelects > 0) return;
        if (isFormatting(name)) {
            closeFormatting(name);
            return;
        }
        const size_t at = findOpen(name);
        if (at == kNone) return;
        // A table's part outside any table was ignored when it opened, and is so when it ends.
        if (isTablePart(name) &&
            std::none_of(m_open.begin(), m_open.begin() + long(at), [](const Entry& e) { return e.table; }))
            return;
        if (name == "form")  // the form alone closes; what it holds stays open
            eraseOpen(at);
        else
            popTo(at);
    }

    // The end of a raw text element's content: the start of its own end tag, or the page's end.
    size_t findEndTag(const std::string& name, size_t from) const
    {
        for (size_t i = m_in.find("</", from); i != std::string_view::npos; i = m_in.find("</", i + 2)) {
            const std::string candidate = lower(m_in.substr(i + 2, name.size()));
            const size_t after = i + 2 + name.size();
            if (candidate == name &&
                (after >= m_in.size() || isSpace(m_in[after]) || m_in[after] == '/' || m_in[after] == '>'))
                return i;
        }
        return m_in.size();
    }

    // In SVG or MathML, in a list box, a template or after a frameset the parser reads tags by
    // other rules: there a start tag closes nothing, and raw text is read as markup that opens
    // but never closes, whichever way the parser takes it.
    bool uncertain() const { return m_frameset || m_openOtherRules > 0; }

    // The end of a script's text: "<!--" hides a "<script" whose "</script>" ends nothing.
    size_t scriptEnd(size_t from) const
    {
        auto tagAt = [&](size_t i, std::string_view tag) {
            const size_t after = i + tag.size();
            return lower(m_in.substr(i, tag.size())) == tag &&
                   (after >= m_in.size() || isSpace(m_in[after]) || m_in[after] == '/' || m_in[after] == '>');
        };
        enum { Data, Escaped, DoubleEscaped } state = Data;
        for (size_t i = from; i < m_in.size(); ++i) {
            if (m_in[i] == '-' && m_in.compare(i, 3, "-->") == 0 && state != Data) {
                state = Data;
                i += 2;
            } else if (m_in[i] != '<') {
                continue;
            } else if (state == Data && m_in.compare(i, 4, "<!--") == 0) {
                // "<!-->" and "<!--->" open and close at once: their dashes end them too.
                size_t j = i + 4;
                while (j < m_in.size() && m_in[j] == '-') ++j;
                if (j < m_in.size() && m_in[j] == '>') {
                    i = j;
                    continue;
                }
                state = Escaped;
                i = j - 1;
            } else if (state != DoubleEscaped && tagAt(i, "</script")) {
                return i;
            } else if (state == Escaped && tagAt(i, "<script")) {
                state = DoubleEscaped;
            } else if (state == DoubleEscaped && tagAt(i, "</script")) {
                state = Escaped;
            }
        }
        return m_in.size();
    }

    // ---- The tree the parser would build ----

    static constexpr size_t kNone = size_t(-1);

    // Open elements and the formatting elements waiting to be re-opened, which the parser puts
    // back on the stack before the next content.
    size_t depth() const { return m_open.size() + m_reopenCount; }

    // The open elements change only here, so that what every tag asks of them (is a table, a
    // list box, foreign content open?) is a count rather than a look through the whole stack.
    void pushOpen(Entry e)
    {
        count(e, 1);
        m_open.push_back(std::move(e));
        m_deepest = std::max(m_deepest, depth());
    }
    void eraseOpen(size_t at)
    {
        count(m_open[at], -1);
        m_open.erase(m_open.begin() + long(at));
    }
    void count(const Entry& e, int step)
    {
        m_openTables += size_t(e.table ? step : 0);
        m_openSelects += size_t(e.select ? step : 0);
        m_openOtherRules += size_t(e.otherRules ? step : 0);
    }

    // The open element the end tag `name` would close, or kNone when the parser ignores it.
    size_t findOpen(const std::string& name) const
    {
        const bool special = isSpecial(name);
        const bool tableScope = isTablePart(name) || name == "table";
        const bool li = name == "li", p = name == "p";
        for (size_t i = m_open.size(); i-- > 0;) {
            const Entry& open = m_open[i];
            const std::string& e = open.name;
            if (e == name) return i;
            if (!special && open.special) return kNone;
            if (tableScope) {
                if (open.table || e == "html" || e == "template") return kNone;
            } else if (open.boundary || (li && (e == "ol" || e == "ul")) || (p && e == "button")) {
                return kNone;
            }
        }
        return kNone;
    }

    // Pops the open elements from index `at` up; formatting ones wait to be re-opened, unless a
    // marker among the popped ones ends their reach.
    void popTo(size_t at)
    {
        std::vector<Entry> waiting;
        for (size_t i = m_open.size(); i-- > at;) {
            Entry& e = m_open[i];
            if (e.marker) {
                waiting.clear();
                clearToMarker();
            } else if (isFormatting(e.name) && e.reopen) {
                waiting.push_back(std::move(e));
            }
        }
        while (m_open.size() > at) eraseOpen(m_open.size() - 1);
        for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) addReopen(std::move(*it));
    }

    void closeFormatting(const std::string& name)
    {
        for (size_t i = m_open.size(); i-- > 0;) {
            if (m_open[i].name == name) {
                bool specialAbove = false;
                for (size_t j = i + 1; j < m_open.size(); ++j) specialAbove = specialAbove || m_open[j].special;
                if (!specialAbove) {
                    m_open[i].reopen = false;
                    popTo(i);
                } else {
                    // The parser closes the element and leaves the block above it open.
                    eraseOpen(i);
                }
                return;
            }
            if (m_open[i].boundary) break;
        }
        // Not open: the parser forgets a waiting one.
        for (size_t i = m_reopen.size(); i-- > 0;) {
            if (m_reopen[i].name.empty()) break;
            if (m_reopen[i].name == name) {
                m_reopen.erase(m_reopen.begin() + long(i));
                --m_reopenCount;
                return;
            }
        }
    }

    void impliedEnds(const std::string& name)
    {
        auto closeSame = [&](std::initializer_list<std::string_view> same) {
            for (size_t i = m_open.size(); i-- > 0;) {
                const std::string& e = m_open[i].name;
                if (isOneOf(e, same)) {
                    popTo(i);
                    return;
                }
                if (m_open[i].special && e != "address" && e != "div" && e != "p") return;
            }
        };
        if (name == "li")
            closeSame({"li"});
        else if (name == "dd" || name == "dt")
            closeSame({"dd", "dt"});
        if (closesParagraph(name))
            if (const size_t at = findOpen("p"); at != kNone) popTo(at);
        if (isHeading(name) && !m_open.empty() && isHeading(m_open.back().name)) popTo(m_open.size() - 1);
        if (name == "a" || name == "nobr") {
            closeFormatting(name);
        } else if (name == "button") {
            if (const size_t at = findOpen(name); at != kNone) popTo(at);
        } else if (name == "option" || name == "optgroup") {
            if (!m_open.empty() && m_open.back().name == "option") popTo(m_open.size() - 1);
            if (name == "optgroup" && !m_open.empty() && m_open.back().name == "optgroup") popTo(m_open.size() - 1);
        } else if (name == "tr" || name == "td" || name == "th" || name == "tbody" || name == "thead" ||
                   name == "tfoot") {
            // Back to the row (cells), the table body (rows) or the table (bodies); outside a
            // table the parser ignores them.
            if (m_openTables == 0) return;
            for (size_t i = m_open.size(); i-- > 0;) {
                const std::string& e = m_open[i].name;
                const bool stop = e == "table" || e == "template" || e == "html" ||
                                  ((name == "tr" || name == "td" || name == "th") &&
                                   (e == "tbody" || e == "thead" || e == "tfoot")) ||
                                  ((name == "td" || name == "th") && e == "tr");
                if (stop) {
                    popTo(i + 1);
                    return;
                }
            }
        }
    }

    // The parser keeps at most three alike formatting elements to re-open; the earliest goes.
    void noahsArk(const std::string& name, std::string_view attrs)
    {
        int alike = 0;
        for (const Entry& e : m_reopen) alike += e.name == name && e.attrs == attrs;
        for (const Entry& e : m_open) alike += e.reopen && e.name == name && e.attrs == attrs;
        if (alike < 3) return;
        for (size_t i = 0; i < m_reopen.size(); ++i)
            if (m_reopen[i].name == name && m_reopen[i].attrs == attrs) {
                m_reopen.erase(m_reopen.begin() + long(i));
                --m_reopenCount;
                return;
            }
        for (Entry& e : m_open)
            if (e.reopen && e.name == name && e.attrs == attrs) {
                e.reopen = false;
                return;
            }
    }

    void addReopen(Entry e)
    {
        m_reopen.push_back(std::move(e));
        ++m_reopenCount;
    }

    void clearToMarker()
    {
        while (!m_reopen.empty()) {
            const bool marker = m_reopen.back().name.empty();
            if (!marker) --m_reopenCount;
            m_reopen.pop_back();
            if (marker) return;
        }
    }

    // Before content, the waiting formatting elements are open again.
    void reopenFormatting()
    {
        size_t first = m_reopen.size();
        while (first > 0 && !m_reopen[first - 1].name.empty()) --first;
        for (size_t i = first; i < m_reopen.size(); ++i) pushOpen(std::move(m_reopen[i]));
        m_reopenCount -= m_reopen.size() - first;
        m_reopen.resize(first);
    }

    // One more element; false once the page holds as many as it may, and it is cut there.
    bool countElement()
    {
        if (m_bounded && m_elements >= kMaxElements) m_cut = m_stop = true;
        ++m_elements;
        return !m_stop;
    }

    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    static std::string lower(std::string_view s)
    {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return out;
    }

    std::string_view m_in;
    size_t m_max;
    std::string m_out;
    bool m_dropped = false;
    std::vector<Entry> m_open;
    size_t m_openTables = 0, m_openSelects = 0, m_openOtherRules = 0;  // among m_open
    size_t m_deepest = 0;                                              // the most depth() reached
    std::vector<Entry> m_reopen;  // waiting formatting elements; an empty name is a marker
    size_t m_reopenCount = 0;     // the waiting ones, markers aside
    std::unordered_map<std::string, size_t> m_droppedTags;
    bool m_frameset = false;
    std::string m_maybeRawUntil;  // end tags wait for this one's
    bool m_bounded;               // by elements, text and style as well as by depth
    size_t m_elements = 0;
    size_t m_markup = 0;
    size_t m_text = 0;
    size_t m_styleText = 0;
    bool m_cut = false;   // something of the page is left out
    bool m_stop = false;  // and nothing after this point is read
};

}  // namespace

namespace {

// The most parts of any one selector of a rule's selectors (comments, arguments in parentheses
// and attribute conditions in brackets aside).
size_t selectorParts(std::string_view selectors)
{
    size_t most = 0, parts = 0, nested = 0;
    bool inPart = false;
    for (size_t i = 0; i < selectors.size(); ++i) {
        const char c = selectors[i];
        if (c == '/' && i + 1 < selectors.size() && selectors[i + 1] == '*') {
            const size_t end = selectors.find("*/", i + 2);
            i = end == std::string_view::npos ? selectors.size() : end + 1;
            inPart = false;
        } else if (c == '(' || c == '[') {
            ++nested;
        } else if ((c == ')' || c == ']') && nested > 0) {
            --nested;
        } else if (nested > 0) {
            continue;
        } else if (c == ',') {
            parts = 0;
            inPart = false;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '>' || c == '+' || c == '~') {
            inPart = false;
        } else if (!inPart) {
            inPart = true;
            most = std::max(most, ++parts);
        }
    }
    return most;
}

// Whether a statement is an at-rule (@import, @charset): the engine ends those at a semicolon, and
// a rule's selectors only at its brace, semicolons and all.
bool OpensAtRule(std::string_view statement)
{
    for (size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        if (c == '/' && i + 1 < statement.size() && statement[i + 1] == '*') {
            const size_t end = statement.find("*/", i + 2);
            if (end == std::string_view::npos) return false;
            i = end + 1;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
            return c == '@';
        }
    }
    return false;
}

}  // namespace

// Read as the engine reads a sheet: quotes are plain characters (read as strings, a quote with no
// partner hid every brace after it, and the rules there reached the engine unmeasured); a rule's
// block ends at its first closing brace, an at-rule's at the one that matches. A closing brace
// outside any block closes nothing: the engine takes the text from the rule before it up to the
// next opening brace for a selector, once for each such brace, the rest of the sheet for its
// block, and then the text after the brace again. That text before it goes, the brace with it.
std::string LimitStyleSheet(std::string_view css, bool& cut)
{
    std::string out;
    size_t copied = 0;     // of css, up to here in out
    size_t selectors = 0;  // where the text before the next block starts
    bool inBlock = false;  // a rule's declarations
    size_t atBlocks = 0;   // open at-rules' blocks (@media) around here
    for (size_t i = 0; i < css.size(); ++i) {
        const char c = css[i];
        if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const size_t end = css.find("*/", i + 2);
            i = end == std::string_view::npos ? css.size() : end + 1;
        } else if (c == '}') {
            if (inBlock) {
                inBlock = false;
            } else if (atBlocks > 0) {
                --atBlocks;
            } else {
                out.append(css.substr(copied, selectors - copied));
                copied = i + 1;
            }
            selectors = i + 1;
        } else if (c == ';' && !inBlock && OpensAtRule(css.substr(selectors, i - selectors))) {
            selectors = i + 1;
        } else if (c == '{' && !inBlock) {
            const std::string_view prelude = css.substr(selectors, i - selectors);
            if (prelude.size() > kMaxSelectorText || selectorParts(prelude) > kMaxSelectorParts) {
                // The rule goes, its block with it.
                size_t depth = 0, end = i;
                for (; end < css.size(); ++end) {
                    if (css[end] == '{') ++depth;
                    if (css[end] == '}' && --depth == 0) break;
                }
                out.append(css.substr(copied, selectors - copied));
                copied = std::min(end + 1, css.size());
                i = copied - 1;
                cut = true;
            } else if (OpensAtRule(prelude)) {
                ++atBlocks;
            } else {
                inBlock = true;
            }
            selectors = i + 1;
        }
    }
    if (copied == 0) return std::string(css);
    out.append(css.substr(copied));
    return out;
}

std::string LimitNesting(std::string_view html, size_t maxDepth) { return Limiter(html, maxDepth, false).Run(); }

std::string LimitPage(std::string_view html, bool& cut, size_t maxDepth, size_t* deepest)
{
    Limiter limiter(html, maxDepth, true);
    std::string out = limiter.Run();
    cut = limiter.Cut();
    if (deepest) *deepest = limiter.Deepest();
    return out;
}

}  // namespace pvhtml
