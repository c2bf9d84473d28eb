/*
 * Keeps an INI file as its lines, so that writing it back gives the same bytes and edits replace,
 * insert or erase whole lines. parse splits the text, and classify works out each line's kind,
 * name and value. serialize writes only each line's text and ending. Lookups and edits go through
 * sectionRanges, which finds every header with the name plus the lines up to the next header.
 * Lines before the first header therefore belong to no section, and repeated sections are searched
 * in file order.
 */
#include "platform/sys/ini.h"

#include "platform/base/textcase.h"

namespace pvini {

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) { return a.size() == b.size() && PvCompareNoCase(a, b) == 0; }

void addUnique(std::vector<std::string>& names, const std::string& n)
{
    for (const std::string& have : names)
        if (sameName(have, n)) return;
    names.push_back(n);
}

}  // namespace

// A line whose trimmed text starts with [ is a header. Any other non-blank line not starting with
// ; that holds an = is an entry, split at the first =, so "a=b=c" has name a and value b=c.
// Everything else stays Other.
IniDocument::Line IniDocument::classify(std::string text, std::string eol)
{
    Line line;
    std::string_view t = trim(text);
    if (!t.empty() && t.front() == '[') {
        size_t close = t.rfind(']');
        std::string_view name = close == std::string_view::npos || close == 0 ? t.substr(1) : t.substr(1, close - 1);
        line.kind = Kind::Section;
        line.name = std::string(trim(name));
    } else if (!t.empty() && t.front() != ';') {
        size_t eq = t.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Kind::Entry;
            line.name = std::string(trim(t.substr(0, eq)));
            line.value = std::string(trim(t.substr(eq + 1)));
        }
    }
    line.text = std::move(text);
    line.eol = std::move(eol);
    return line;
}

void IniDocument::parse(std::string_view text)
{
    m_lines.clear();
    m_bom.clear();
    // A UTF-8 byte-order mark is held apart, so it never joins the first line's text and is
    // written back ahead of it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        m_bom = "\xEF\xBB\xBF";
        text.remove_prefix(3);
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view body, eol;
        if (nl == std::string_view::npos) {
            body = text.substr(start);
            start = text.size();
        } else {
            body = text.substr(start, nl - start);
            eol = "\n";
            start = nl + 1;
        }
        // Only a CR just before the newline or at the end of the text joins the ending, and a CR
        // inside a line stays in its text. "a\r\nb" gives a with \r\n and b with an empty ending.
        if (!body.empty() && body.back() == '\r') {
            body.remove_suffix(1);
            eol = eol.empty() ? std::string_view("\r") : std::string_view("\r\n");
        }
        m_lines.push_back(classify(std::string(body), std::string(eol)));
    }
}

std::string IniDocument::serialize() const
{
    std::string out = m_bom;
    for (const Line& l : m_lines) {
        out += l.text;
        out += l.eol;
    }
    return out;
}

void IniDocument::endLine(Line& line, const std::string& nl)
{
    // A last line may end in nothing, or in a lone CR that only counts at the end of the file.
    if (line.eol.empty())
        line.eol = nl;
    else if (line.eol == "\r")
        line.eol = "\r\n";
}

// The first CRLF or LF ending wins; a file with neither, or an empty one, gets LF.
std::string IniDocument::newline() const
{
    for (const Line& l : m_lines)
        if (l.eol == "\r\n" || l.eol == "\n") return l.eol;
    return "\n";
}

std::vector<std::pair<size_t, size_t>> IniDocument::sectionRanges(std::string_view section) const
{
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Kind::Section || !sameName(m_lines[i].name, section)) continue;
        size_t end = i + 1;
        while (end < m_lines.size() && m_lines[end].kind != Kind::Section) ++end;
        ranges.emplace_back(i, end);
        // Continues at end, the next header, so a repeated section later in the file gets its own
        // range.
        i = end - 1;
    }
    return ranges;
}

std::vector<std::string> IniDocument::sectionNames() const
{
    std::vector<std::string> names;
    for (const Line& l : m_lines)
        if (l.kind == Kind::Section) addUnique(names, l.name);
    return names;
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    for (auto [b, e] : sectionRanges(section))
        for (size_t i = b + 1; i < e; ++i)
            if (m_lines[i].kind == Kind::Entry) addUnique(names, m_lines[i].name);
    return names;
}

bool IniDocument::hasSection(std::string_view section) const { return !sectionRanges(section).empty(); }

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const
{
    for (auto [b, e] : sectionRanges(section))
        for (size_t i = b + 1; i < e; ++i)
            if (m_lines[i].kind == Kind::Entry && sameName(m_lines[i].name, key)) return m_lines[i].value;
    return std::nullopt;
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value)
{
    auto ranges = sectionRanges(section);
    // Only the first matching entry across all ranges is rewritten. The line is rebuilt as
    // name=value, so spacing around the = is dropped, and the same value written with spaces still
    // counts as a change.
    for (auto [b, e] : ranges) {
        for (size_t i = b + 1; i < e; ++i) {
            Line& l = m_lines[i];
            if (l.kind != Kind::Entry || !sameName(l.name, key)) continue;
            // Keep the key as it is spelled in the file; only the value changes.
            std::string text = l.name + "=" + std::string(value);
            if (text == l.text) return false;
            m_lines[i] = classify(std::move(text), l.eol);
            return true;
        }
    }
    std::string nl = newline();
    Line entry = classify(std::string(key) + "=" + std::string(value), nl);
    if (!ranges.empty()) {
        // After the section's last entry (or its header), ahead of trailing comments and blanks.
        auto [b, e] = ranges.front();
        // Header at 0, entry at 1, comment at 2 and blank at 3 give at = 2, so the new entry goes
        // before the comment.
        size_t at = b + 1;
        for (size_t i = b + 1; i < e; ++i)
            if (m_lines[i].kind == Kind::Entry) at = i + 1;
        // The line before the insert may be the file's unended last line, so it gets an ending
        // first.
        endLine(m_lines[at - 1], nl);
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        return true;
    }
    if (!m_lines.empty()) endLine(m_lines.back(), nl);
    // A blank line separates the new section from any non-blank text above it.
    if (!m_lines.empty() && !trim(m_lines.back().text).empty()) m_lines.push_back(classify(std::string(), nl));
    m_lines.push_back(classify("[" + std::string(section) + "]", nl));
    m_lines.push_back(std::move(entry));
    return true;
}

bool IniDocument::removeKey(std::string_view section, std::string_view key)
{
    bool changed = false;
    auto ranges = sectionRanges(section);
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        // Both loops run backwards, so an erase never shifts a line still to be visited; every
        // matching entry in every copy of the section goes.
        for (size_t i = it->second; i-- > it->first + 1;) {
            if (m_lines[i].kind == Kind::Entry && sameName(m_lines[i].name, key)) {
                m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
        }
    }
    return changed;
}

bool IniDocument::removeSection(std::string_view section)
{
    auto ranges = sectionRanges(section);
    // Later ranges are erased first, so earlier indexes stay valid; each range takes its header
    // and every line up to the next header, comments included.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(it->first),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(it->second));
    return !ranges.empty();
}

}  // namespace pvini
