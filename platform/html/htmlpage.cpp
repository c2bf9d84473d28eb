// The page container: litehtml asks, platform/gdi draws and measures.

#include "platform/html/htmlpage.h"
#include "platform/html/nesting.h"
#include "platform/html/pageimages.h"

#include "platform/base/scopedvalue.h"
#include "platform/base/textcase.h"
#include "platform/base/utf8.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdiobj.h"
#include "platform/sys/fileio.h"
#include "platform/sys/system.h"

#include <litehtml/litehtml.h>
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace pvhtml {

// ---- Addresses ----

std::string SchemeOf(const std::string& address)
{
    size_t i = 0;
    while (i < address.size() && (std::isalnum(static_cast<unsigned char>(address[i])) || address[i] == '+' ||
                                  address[i] == '-' || address[i] == '.'))
        ++i;
    // One letter before ':' is a drive, not a scheme.
    if (i < 2 || i >= address.size() || address[i] != ':' || !std::isalpha(static_cast<unsigned char>(address[0])))
        return {};
    return PvLowerCase(address.substr(0, i));
}

static bool isAbsolutePath(const std::string& s)
{
    return !s.empty() && (s[0] == '/' || s[0] == '\\' ||
                          (s.size() > 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' &&
                           (s[2] == '\\' || s[2] == '/')));
}

std::string ResolveAddress(const std::string& base, const std::string& address)
{
    if (address.empty()) return base;
    if (address[0] == '#')  // a place in the same page
        return base.substr(0, base.find('#')) + address;
    if (!SchemeOf(address).empty() || isAbsolutePath(address)) return address;
    const size_t slash = base.find_last_of("/\\");
    if (slash == std::string::npos) return address;
    return base.substr(0, slash + 1) + address;
}

std::string FilePathOf(const std::string& address)
{
    std::string s = address;
    const std::string scheme = SchemeOf(s);
    if (scheme == "file") {
        s.erase(0, 5);
        while (s.size() > 1 && (s[0] == '/' || s[0] == '\\') && (s[1] == '/' || s[1] == '\\')) s.erase(0, 1);
    } else if (!scheme.empty()) {
        return {};
    }
    const size_t hash = s.find('#');
    if (hash != std::string::npos) s.erase(hash);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return pvsys::osPath(out);
}

// ---- Presentational attributes litehtml leaves alone ----

namespace {

// An import written as a string (`@import "x.css";`) reaches us with its quotes, and one written
// `url( x.css )` with its blanks: both name the file inside.
std::string ImportedAddress(std::string url)
{
    const auto trim = [](std::string& s) {
        const char* const blanks = " \t\r\n\f";
        const size_t first = s.find_first_not_of(blanks);
        if (first == std::string::npos) {
            s.clear();
            return;
        }
        s = s.substr(first, s.find_last_not_of(blanks) - first + 1);
    };
    trim(url);
    if (url.size() >= 2 && (url.front() == '"' || url.front() == '\'') && url.back() == url.front()) {
        url = url.substr(1, url.size() - 2);
        trim(url);
    }
    return url;
}

// A hostile page's layout reaches the ends of int (a box at -2^31 with a width of -2^31): its
// edges are worked out in 64 bits and held to a range no device needs more than.
constexpr long long kCoordLimit = 1LL << 28;
int clampCoord(long long v) { return int(std::clamp(v, -kCoordLimit, kCoordLimit)); }
CRect rectOf(long long x, long long y, long long cx, long long cy)
{
    return CRect(clampCoord(x), clampCoord(y), clampCoord(x + cx), clampCoord(y + cy));
}
CRect rectOf(const litehtml::position& p) { return rectOf(p.x, p.y, p.width, p.height); }

std::string attr(const litehtml::element& el, const char* name)
{
    const char* v = el.get_attr(name);
    return v ? std::string(v) : std::string();
}

// A length attribute: "10" is pixels, "50%" stays a percentage; anything else is ignored.
std::string lengthOf(const std::string& v)
{
    if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0]))) return {};
    const int n = std::atoi(v.c_str());
    return v.find('%') != std::string::npos ? std::to_string(n) + "%" : std::to_string(n) + "px";
}

void addStyle(litehtml::element& el, const std::string& css)
{
    if (!css.empty()) el.add_style(css, "");
}

void mapBody(litehtml::element& el)
{
    std::string css;
    if (auto v = attr(el, "bgcolor"); !v.empty()) css += "background-color:" + v + ";";
    if (auto v = attr(el, "text"); !v.empty()) css += "color:" + v + ";";
    if (auto v = attr(el, "background"); !v.empty()) css += "background-image:url('" + v + "');";
    if (auto v = lengthOf(attr(el, "leftmargin")); !v.empty()) css += "margin-left:" + v + ";margin-right:" + v + ";";
    if (auto v = lengthOf(attr(el, "topmargin")); !v.empty()) css += "margin-top:" + v + ";margin-bottom:" + v + ";";
    if (auto v = lengthOf(attr(el, "marginwidth")); !v.empty()) css += "margin-left:" + v + ";margin-right:" + v + ";";
    if (auto v = lengthOf(attr(el, "marginheight")); !v.empty()) css += "margin-top:" + v + ";margin-bottom:" + v + ";";
    addStyle(el, css);
    // The link colour reaches the links themselves; a page's own stylesheet still wins.
    if (auto v = attr(el, "link"); !v.empty())
        for (auto& a : el.select_all("a[href]")) addStyle(*a, "color:" + v + ";");
}

void mapImage(litehtml::element& el)
{
    std::string css;
    const std::string align = PvLowerCase(attr(el, "align"));
    if (align == "left" || align == "right")
        css += "float:" + align + ";";
    else if (align == "middle" || align == "absmiddle" || align == "center")
        css += "vertical-align:middle;";
    else if (align == "top" || align == "texttop")
        css += "vertical-align:top;";
    if (auto v = lengthOf(attr(el, "hspace")); !v.empty()) css += "margin-left:" + v + ";margin-right:" + v + ";";
    if (auto v = lengthOf(attr(el, "vspace")); !v.empty()) css += "margin-top:" + v + ";margin-bottom:" + v + ";";
    if (auto v = lengthOf(attr(el, "border")); !v.empty()) css += "border-width:" + v + ";border-style:solid;";
    addStyle(el, css);
}

// Cells of this table (not of tables nested in it).
void forOwnCells(litehtml::element& table, const std::function<void(litehtml::element&)>& fn)
{
    for (size_t i = 0; i < table.get_children_count(); ++i) {
        auto child = table.get_child(int(i));
        const std::string tag = child->get_tagName();
        if (tag == "tr") {
            for (size_t j = 0; j < child->get_children_count(); ++j) {
                auto cell = child->get_child(int(j));
                const std::string ct = cell->get_tagName();
                if (ct == "td" || ct == "th") fn(*cell);
            }
        } else if (tag == "tbody" || tag == "thead" || tag == "tfoot") {
            forOwnCells(*child, fn);
        }
    }
}

void mapTable(litehtml::element& el)
{
    std::string css;
    const std::string align = PvLowerCase(attr(el, "align"));
    if (align == "center")
        css += "margin-left:auto;margin-right:auto;";
    else if (align == "left" || align == "right")
        css += "float:" + align + ";";
    if (auto v = lengthOf(attr(el, "height")); !v.empty()) css += "height:" + v + ";";
    if (auto v = attr(el, "background"); !v.empty()) css += "background-image:url('" + v + "');";
    const std::string border = attr(el, "border");
    const int nBorder =
        border.empty() ? 0 : (std::isdigit(static_cast<unsigned char>(border[0])) ? std::atoi(border.c_str()) : 1);
    if (nBorder > 0) css += "border:" + std::to_string(nBorder) + "px outset gray;";
    addStyle(el, css);
    std::string cellCss;
    if (nBorder > 0) cellCss += "border:1px inset gray;";
    if (auto v = lengthOf(attr(el, "cellpadding")); !v.empty()) cellCss += "padding:" + v + ";";
    if (!cellCss.empty()) forOwnCells(el, [&](litehtml::element& cell) { addStyle(cell, cellCss); });
}

void mapCell(litehtml::element& el)
{
    std::string css;
    if (auto v = lengthOf(attr(el, "height")); !v.empty()) css += "height:" + v + ";";
    if (auto v = attr(el, "background"); !v.empty()) css += "background-image:url('" + v + "');";
    addStyle(el, css);
}

// The answers of the match under way, in a table kept from match to match: a match makes
// thousands of them, and allocating each one was most of its cost.
class MatchAnswers {
public:
    struct Key {
        const litehtml::element* element;
        const litehtml::css_selector* part;
        bool pseudo;
        bool ancestor;  // the nearest ancestor matching the part, or whether the element does
        bool operator==(const Key&) const = default;
    };
    struct Answer {
        int result = litehtml::select_no_match;
        litehtml::element* found = nullptr;
        bool foundPseudo = false;
    };

    void Forget()
    {
        m_count = 0;
        if (++m_generation != 0) return;
        for (Slot& slot : m_slots) slot.generation = 0;  // the count came round
        m_generation = 1;
    }
    const Answer* Find(const Key& key) const
    {
        if (m_slots.empty()) return nullptr;
        for (size_t i = start(key);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (slot.generation != m_generation) return nullptr;
            if (slot.key == key) return &slot.answer;
        }
    }
    void Add(const Key& key, const Answer& answer)
    {
        if ((m_count + 1) * 2 > m_slots.size()) grow();
        place(key, answer);
        ++m_count;
    }

private:
    struct Slot {
        Key key{};
        uint32_t generation = 0;
        Answer answer;
    };
    static constexpr size_t kFirstSize = 1024;

    size_t start(const Key& key) const
    {
        size_t h = std::hash<const void*>()(key.element) * 0x9E3779B97F4A7C15ull;
        h ^= std::hash<const void*>()(key.part) + (h << 6) + (h >> 2);
        h = h * 4 + (key.pseudo ? 2 : 0) + (key.ancestor ? 1 : 0);
        return (h ^ (h >> 29)) & (m_slots.size() - 1);
    }
    void place(const Key& key, const Answer& answer)
    {
        size_t i = start(key);
        while (m_slots[i].generation == m_generation) i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = Slot{key, m_generation, answer};
    }
    void grow()
    {
        std::vector<Slot> old(std::max(kFirstSize, m_slots.size() * 2));
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.generation == m_generation) place(slot.key, slot.answer);
    }

    std::vector<Slot> m_slots;  // a power of two long
    uint32_t m_generation = 1;  // slots of another generation are free
    size_t m_count = 0;
};

// The engine matches a selector with combinators by trying every ancestor (or earlier sibling)
// for each part, again for each part before it: a selector of n parts over a path of d
// elements costs up to d^n / n! steps, and a page of a few hundred bytes can ask for days.
// Within one match nothing changes, so each element is tried against each part, and each
// element's ancestors searched for each part, once, and the answers kept for the rest of that
// match: the cost is a few times d n. Every element of a page still counts its steps against
// one allowance; once a page has used it up, selectors with combinators match nothing more in
// it, and the rest of its style (the simple selectors, the default stylesheet) still applies.
//
// Every match of a compound part (a tag and its conditions) counts too, by what it costs
// (partCost, walkCost). Past that allowance nothing more matches.
//
// The engine finds a class by comparing it with each of the element's classes, and does that for
// every rule: thousands of classes under thousands of rules took seconds. The parts of the page's
// sheets that ask for classes are kept with their classes apart (ClassPart), and an element of
// many classes answers those from an index of its own.
struct ClassPart {
    litehtml::css_element_selector rest;  // the part without the classes, for the engine
    std::vector<std::string> classes;     // those it asks for, in lower case
    std::vector<uint64_t> hashes;         // and their hashes
};

// What a match of a part costs whatever the element: a condition a step; a pseudo-class with an
// argument (":not(...)") its argument's length more, as the engine reads the argument again at
// every match; a value compared a step per 64 bytes of it. `walks` where the element's classes or
// the length of its attributes add to that.
struct PartCost {
    size_t fixed = 1;
    bool walks = false;
};

struct SelectorBudget {
    size_t spent = 0;        // steps taken inside selectors with combinators
    size_t partWork = 0;     // the cost of the compound parts matched
    size_t trials = 0;       // rules tried against elements
    size_t floatWork = 0;    // float placements tried in the layout in hand, each against every float
    size_t renders = 0;      // elements laid out in the layout in hand, each time one is
    bool layoutCut = false;  // the layout in hand met one of the two bounds above
    bool floatsOff = false;  // the page is laid out with no floats, after a layout met a bound
    int nested = 0;          // selector matches under way on the stack
    int partNested = 0;      // compound parts under way on the stack (":not" within ":not")
    bool cut = false;        // the page lost something at one of its bounds
    MatchAnswers answers;
    // The costs of the parts of the page's style sheets, which stay while the page does.
    std::unordered_map<const litehtml::css_element_selector*, PartCost> partCosts;
    // The parts of the sheets the page's elements were tried against that ask for classes (not
    // those the engine makes for one match, as the argument of a ":not()"), and those sheets.
    std::unordered_map<const litehtml::css_element_selector*, ClassPart> classParts;
    std::unordered_set<const litehtml::css*> sheets;
};

// Floating and positioned boxes a page keeps: the engine places each float against all the
// others of its block, and each positioned box among its stacking context's, so their time grows
// with the square of their count. Past these the boxes stay where the flow puts them.
constexpr size_t kMaxFloats = 256;
constexpr size_t kMaxPositioned = 256;
// The engine finds room for a line or a float by trying the top and bottom of every float of
// the block against every other, and lays a block out again each time a float changes its
// width: floats in lists in lists took minutes. Past this much of that work in one layout, a
// float goes where the search started, beside or over the others.
constexpr size_t kMaxFloatWork = 32u << 20;
// Elements laid out in one layout, counting each time one is: the engine lays out again the whole
// line box before a float each time a float joins it, so a long table followed by floats was laid
// out once per float (0.5 s a layout). Past this the elements keep where they were last laid out.
constexpr size_t kMaxRenders = 100000;
// Columns one table may have, and the slots (rows times columns) of its grid: the engine keeps a
// slot for every column a cell spans. Spans are held to what the table can hold; the cells of a
// row past its columns are not shown.
constexpr int kMaxTableColumns = 1000;
constexpr int kMaxRowSpan = 65534;
constexpr size_t kMaxTableSlots = 1u << 16;
// Compound parts nested in one another (":not(:not(...))"): the engine parses and matches each
// level on the stack.
constexpr int kMaxPartNesting = 16;

// What the page's own elements carry beyond the engine's.
class PageElement {
public:
    virtual ~PageElement() = default;
    bool unfloated = false;     // a float past the page's allowance
    bool unpositioned = false;  // a positioned box past it
    virtual void Hide() = 0;    // taken out of the layout
};

PageElement* pageElement(const litehtml::element::ptr& el) { return dynamic_cast<PageElement*>(el.get()); }

// The floats a block of the engine's holds (their lists are the engine's own, reached through a
// member pointer that any block answers to).
struct FloatLists : litehtml::html_tag {
    static size_t Count(const litehtml::html_tag& block)
    {
        return (block.*&FloatLists::m_floats_left).size() + (block.*&FloatLists::m_floats_right).size();
    }
};

bool isClassCondition(const litehtml::css_attribute_selector& a)
{
    return a.condition == litehtml::select_equal && a.attribute == "class";
}

PartCost partCost(const litehtml::css_element_selector& part)
{
    PartCost cost;
    for (const auto& a : part.m_attrs) {
        if (a.condition == litehtml::select_pseudo_class && !a.val.empty())
            cost.fixed += 64 + 4 * a.val.size();
        else
            cost.fixed += 1 + a.val.size() / 64;
        cost.walks |= isClassCondition(a) || a.condition == litehtml::select_contain_str ||
                      a.condition == litehtml::select_end_str;
    }
    return cost;
}

// Comparisons of classes (the engine's, each asked-for class with each of the element's) a step
// costs, and bytes of an attribute's value searched (for a short needle; one of 256 bytes costs
// twice that, and so on).
constexpr size_t kClassesPerStep = 16;
constexpr size_t kSearchedPerStep = 16u << 10;

uint64_t classHash(std::string_view name)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : name) h = (h ^ uint8_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c)) * 0x100000001b3ull;
    return h;
}

// Classes compare as the engine compares them: ASCII letters in either case.
bool sameClass(std::string_view a, std::string_view lower)
{
    if (a.size() != lower.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + ('a' - 'A')) : a[i]) != lower[i]) return false;
    return true;
}

void addClassParts(const litehtml::css& sheet, SelectorBudget& work)
{
    for (const auto& selector : sheet.selectors()) {
        for (const litehtml::css_selector* s = selector.get(); s; s = s->m_left.get()) {
            const litehtml::css_element_selector& part = s->m_right;
            ClassPart classes;
            classes.rest.m_tag = part.m_tag;
            for (const auto& a : part.m_attrs) {
                if (!isClassCondition(a) || a.class_val.empty()) {
                    classes.rest.m_attrs.push_back(a);
                    continue;
                }
                for (const std::string& name : a.class_val) {
                    classes.classes.push_back(name);
                    for (char& c : classes.classes.back())
                        if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
                    classes.hashes.push_back(classHash(name));
                }
            }
            if (!classes.classes.empty()) work.classParts.emplace(&part, std::move(classes));
        }
    }
}

void limitTable(litehtml::element& table, SelectorBudget* work);
int spanOf(const litehtml::element& cell, const char* name);
void holdSpan(litehtml::element& el, const char* name, int most)
{
    if (!el.get_attr(name)) return;
    el.set_attr(name, std::to_string(std::min(spanOf(el, name), most)).c_str());
}
bool isTable(const litehtml::element& el)
{
    const auto display = el.get_display();
    return display == litehtml::display_table || display == litehtml::display_inline_table;
}

// Thrown from inside the engine's work once the program is asked to end: the page in hand is
// dropped (its load or layout answers nothing), so that the close goes ahead at once.
struct Abandoned : std::exception {
    const char* what() const noexcept override { return "the program is ending"; }
};

void AbandonIfEnding()
{
    if (PvTerminateRequested()) throw Abandoned();
}

template <class Base> class Budgeted : public Base, public PageElement {
public:
    Budgeted(SelectorBudget* work, const std::shared_ptr<litehtml::document>& doc) : Base(doc), m_work(work) {}

    int select(const litehtml::css_element_selector& part, bool apply_pseudo) override
    {
        if (m_work->partWork >= kMaxSelectorPartWork) return litehtml::select_no_match;
        PartCost known;
        // A part of a few conditions (most of them, tried millions of times) costs less to work
        // out than to look up; the argument of a ":not()" is made for this match.
        if (m_work->partNested > 0 || part.m_attrs.size() <= 8) {
            known = partCost(part);
        } else {
            auto it = m_work->partCosts.find(&part);
            if (it == m_work->partCosts.end()) it = m_work->partCosts.emplace(&part, partCost(part)).first;
            known = it->second;
        }
        size_t cost = known.fixed;
        const ClassPart* classes = known.walks ? walks(part, cost) : nullptr;
        if (m_work->partWork + cost > kMaxSelectorPartWork || m_work->partNested >= kMaxPartNesting) {
            m_work->cut = true;
            return litehtml::select_no_match;
        }
        m_work->partWork += cost;
        if (classes && !hasClasses(*classes)) return litehtml::select_no_match;
        PvScopedValue<int> nested(m_work->partNested, m_work->partNested + 1);
        return Base::select(classes ? classes->rest : part, apply_pseudo);
    }
    // Where an attribute is set anew, the index of classes and the lengths of values are made
    // again when next asked for.
    void set_attr(const char* name, const char* val) override
    {
        m_classIndex.clear();
        m_valueLengths.clear();
        Base::set_attr(name, val);
    }
    bool set_class(const char* pclass, bool add) override
    {
        m_classIndex.clear();
        return Base::set_class(pclass, add);
    }
    litehtml::element_float get_float() const override
    {
        return unfloated || m_work->floatsOff ? litehtml::float_none : Base::get_float();
    }
    litehtml::element_position get_element_position(litehtml::css_offsets* offsets = nullptr) const override
    {
        if (!unpositioned) return Base::get_element_position(offsets);
        if (offsets) *offsets = litehtml::css_offsets();
        return litehtml::element_position_static;
    }
    void Hide() override { this->m_display = litehtml::display_none; }
    // A span below 1 sends the engine's grid before its first row or column; and a table the engine
    // makes around a row standing in a row is walked by nothing of ours before its grid is built.
    // So every element holds its spans to what a grid can take as it is read.
    void parse_attributes() override
    {
        holdSpan(*this, "colspan", kMaxTableColumns);
        holdSpan(*this, "rowspan", kMaxRowSpan);
        Base::parse_attributes();
    }
    size_t floatCount() const { return this->m_floats_left.size() + this->m_floats_right.size(); }
    // Whether the layout's float work is spent, after this much more of it.
    bool spendFloatWork(size_t work) const
    {
        m_work->floatWork += work;
        if (m_work->floatWork <= kMaxFloatWork) return false;
        m_work->floatWork = kMaxFloatWork + 1;
        m_work->cut = m_work->layoutCut = true;
        return true;
    }
    // The floats of the block that answers this element's float questions, where the engine made
    // that block itself (a table's cell around a row standing alone): nothing of ours counts its
    // work, so the element of ours nearest below it does. False where a block of ours answers, or
    // an element of ours further up passes the question on. The tree stands still while it is
    // laid out, and which of the engine's blocks hold floats never changes: the block is found once.
    bool foreignFloats(size_t& floats) const
    {
        if (this->is_floats_holder()) return false;
        if (!m_foreignLooked) {
            m_foreignLooked = true;
            for (litehtml::element::ptr up = this->parent(); up && !pageElement(up); up = up->parent()) {
                if (up->is_floats_holder()) {
                    m_foreignHolder = dynamic_cast<const litehtml::html_tag*>(up.get());
                    break;
                }
            }
        }
        if (!m_foreignHolder) return false;
        floats = FloatLists::Count(*m_foreignHolder);
        return true;
    }
    // Whether a float question finds the allowance spent; each costs as many steps as the block
    // that answers it has floats, and finding the next line's top their square.
    bool floatsSpent(bool square = false) const
    {
        size_t floats = 0;
        if (this->is_floats_holder())
            floats = floatCount();
        else if (!foreignFloats(floats))
            return false;
        return spendFloatWork(square ? floats * floats : floats);
    }
    // The engine tries every rule of the sheet here, then goes on to the children.
    void apply_stylesheet(const litehtml::css& stylesheet) override
    {
        const size_t rules = stylesheet.selectors().size();
        if (rules > kMaxRuleTrials - std::min(m_work->trials, kMaxRuleTrials)) {
            m_work->trials = kMaxRuleTrials;
            m_work->cut = true;
            return;
        }
        m_work->trials += rules;
        if (m_work->sheets.insert(&stylesheet).second) addClassParts(stylesheet, *m_work);
        Base::apply_stylesheet(stylesheet);
    }
    void init() override
    {
        // The engine builds a table's grid here, from the spans its cells ask for; a table it made
        // itself around rows or cells standing alone is built in the same way, by its parent's
        // init, before it is reached.
        if (isTable(*this)) limitTable(*this, m_work);
        for (size_t i = 0; i < this->get_children_count(); ++i) {
            const litehtml::element::ptr child = this->get_child(int(i));
            if (isTable(*child) && !pageElement(child)) limitTable(*child, m_work);
        }
        Base::init();
    }
    int find_next_line_top(int top, int width, int def_right) override
    {
        if (floatsSpent(true)) return top;
        return Base::find_next_line_top(top, width, def_right);
    }
    // Each question below goes over every float of the block that holds them, and a block laid
    // out again for each float that changes its width asks them again and again. Once the
    // layout's allowance is spent the holder answers as if it held no more floats than it has.
    int get_floats_height(litehtml::element_float f) const override
    {
        if (floatsSpent()) return 0;
        return Base::get_floats_height(f);
    }
    int get_left_floats_height() const override
    {
        if (floatsSpent()) return 0;
        return Base::get_left_floats_height();
    }
    int get_right_floats_height() const override
    {
        if (floatsSpent()) return 0;
        return Base::get_right_floats_height();
    }
    int get_line_left(int y) override
    {
        if (floatsSpent()) return 0;
        return Base::get_line_left(y);
    }
    int get_line_right(int y, int def_right) override
    {
        if (floatsSpent()) return def_right;
        return Base::get_line_right(y, def_right);
    }
    void get_line_left_right(int y, int def_right, int& ln_left, int& ln_right) override
    {
        if (floatsSpent()) {
            ln_left = 0;
            ln_right = def_right;
            return;
        }
        Base::get_line_left_right(y, def_right, ln_left, ln_right);
    }
    void add_float(const litehtml::element::ptr& el, int x, int y) override
    {
        if (floatsSpent()) return;
        Base::add_float(el, x, y);
    }
    // Every element's layout passes here, so a long one notices the request to end.
    int render(int x, int y, int max_width, bool second_pass) override
    {
        AbandonIfEnding();
        if (m_work->renders >= kMaxRenders) {
            m_work->cut = m_work->layoutCut = true;
            return this->width();
        }
        ++m_work->renders;
        return Base::render(x, y, max_width, second_pass);
    }
    int select(const litehtml::css_selector& selector, bool apply_pseudo) override
    {
        AbandonIfEnding();
        const bool inner = m_work->nested > 0;
        if (selector.m_left || inner) {
            if (m_work->spent >= kMaxSelectorWork) return litehtml::select_no_match;
            ++m_work->spent;
        }
        if (!inner) {
            if (!selector.m_left) return Base::select(selector, apply_pseudo);
            m_work->answers.Forget();  // the last match's answers, and the elements they name
            PvScopedValue<int> nested(m_work->nested, 1);
            return Base::select(selector, apply_pseudo);
        }
        const MatchAnswers::Key key{this, &selector, apply_pseudo, false};
        if (const MatchAnswers::Answer* known = m_work->answers.Find(key)) return known->result;
        PvScopedValue<int> nested(m_work->nested, m_work->nested + 1);
        MatchAnswers::Answer answer;
        answer.result = Base::select(selector, apply_pseudo);
        m_work->answers.Add(key, answer);
        return answer.result;
    }
    using Base::select;

    // The nearest ancestor that matches the part: the parent, or the parent's nearest one.
    litehtml::element::ptr find_ancestor(const litehtml::css_selector& selector, bool apply_pseudo,
                                         bool* is_pseudo) override
    {
        if (m_work->nested == 0) return Base::find_ancestor(selector, apply_pseudo, is_pseudo);
        const MatchAnswers::Key key{this, &selector, apply_pseudo, true};
        MatchAnswers::Answer answer;
        if (const MatchAnswers::Answer* known = m_work->answers.Find(key)) {
            answer = *known;
        } else {
            answer.found = Base::find_ancestor(selector, apply_pseudo, &answer.foundPseudo).get();
            m_work->answers.Add(key, answer);
        }
        if (!answer.found) return nullptr;
        if (is_pseudo) *is_pseudo = answer.foundPseudo;
        return answer.found->shared_from_this();
    }

private:
    // What matching the part walks on this element, added to its cost: the engine's walk of the
    // element's classes, and its search through the values of its attributes. Answers the part's
    // classes apart, where the element has so many classes that its index finds them for less.
    const ClassPart* walks(const litehtml::css_element_selector& part, size_t& cost) const
    {
        size_t asked = 0;  // classes the part asks for
        for (const auto& a : part.m_attrs) {
            if (isClassCondition(a)) {
                asked += a.class_val.size();
            } else if (a.condition == litehtml::select_contain_str || a.condition == litehtml::select_end_str) {
                cost += valueLength(a.attribute) * (1 + a.val.size() / 256) / kSearchedPerStep;
            }
        }
        const size_t compared = asked * this->m_class_values.size();
        if (compared <= kClassesPerStep) return nullptr;
        // A class found in the index costs no more than the step its condition counts.
        if (const auto it = m_work->classParts.find(&part); it != m_work->classParts.end()) return &it->second;
        cost += compared / kClassesPerStep;
        return nullptr;
    }
    // The length of an attribute's value, measured once: measuring it each time cost as much as
    // the search.
    size_t valueLength(const std::string& name) const
    {
        const char* value = this->get_attr(name.c_str());
        if (!value) return 0;
        for (const auto& [known, length] : m_valueLengths)
            if (known == value) return length;
        m_valueLengths.emplace_back(value, std::strlen(value));
        return m_valueLengths.back().second;
    }
    bool hasClasses(const ClassPart& part) const
    {
        const litehtml::string_vector& own = this->m_class_values;
        if (m_classIndex.empty()) {
            m_classIndex.reserve(own.size());
            for (size_t i = 0; i < own.size(); ++i) m_classIndex.emplace_back(classHash(own[i]), i);
            std::sort(m_classIndex.begin(), m_classIndex.end());
        }
        for (size_t k = 0; k < part.classes.size(); ++k) {
            auto it =
                std::lower_bound(m_classIndex.begin(), m_classIndex.end(), std::make_pair(part.hashes[k], size_t(0)));
            bool found = false;
            for (; it != m_classIndex.end() && it->first == part.hashes[k] && !found; ++it)
                found = sameClass(own[it->second], part.classes[k]);
            if (!found) return false;
        }
        return true;
    }

    SelectorBudget* m_work;
    mutable std::vector<std::pair<uint64_t, size_t>> m_classIndex;       // hash of each class, its place; sorted
    mutable std::vector<std::pair<const char*, size_t>> m_valueLengths;  // of the values searched
    mutable bool m_foreignLooked = false;
    mutable const litehtml::html_tag* m_foreignHolder = nullptr;
};

template <class Base, void (*Map)(litehtml::element&)> class Presentational : public Budgeted<Base> {
public:
    using Budgeted<Base>::Budgeted;
    void parse_attributes() override
    {
        Map(*this);
        Budgeted<Base>::parse_attributes();
    }
};

class PageStyle final : public litehtml::element {
public:
    PageStyle(SelectorBudget* work, const std::shared_ptr<litehtml::document>& doc) : element(doc), m_work(work) {}
    void parse_attributes() override
    {
        std::string text;
        for (const auto& child : m_children) child->get_text(text);
        text = LimitStyleSheet(text, m_work->cut);
        if (const auto doc = get_document()) doc->add_stylesheet(text.c_str(), nullptr, nullptr);
    }
    bool appendChild(const litehtml::element::ptr& el) override
    {
        m_children.push_back(el);
        return true;
    }
    const char* get_tagName() const override { return "style"; }

private:
    SelectorBudget* m_work;
    litehtml::elements_vector m_children;
};

// Every element the engine would make for a tag, as its budgeted kind; the presentational
// attributes of body, images, tables and cells mapped onto style.
litehtml::element::ptr CreateElement(const std::string& tag, SelectorBudget* work,
                                     const std::shared_ptr<litehtml::document>& doc)
{
    using Make = litehtml::element::ptr (*)(SelectorBudget*, const std::shared_ptr<litehtml::document>&);
    auto make = []<class T>() -> Make {
        return [](SelectorBudget* w, const std::shared_ptr<litehtml::document>& d) -> litehtml::element::ptr {
            return std::make_shared<T>(w, d);
        };
    };
    static const std::map<std::string, Make, std::less<>> kinds = {
        {"a", make.operator()<Budgeted<litehtml::el_anchor>>()},
        {"base", make.operator()<Budgeted<litehtml::el_base>>()},
        {"body", make.operator()<Presentational<litehtml::el_body, mapBody>>()},
        {"br", make.operator()<Budgeted<litehtml::el_break>>()},
        {"div", make.operator()<Budgeted<litehtml::el_div>>()},
        {"font", make.operator()<Budgeted<litehtml::el_font>>()},
        {"img", make.operator()<Presentational<litehtml::el_image, mapImage>>()},
        {"link", make.operator()<Budgeted<litehtml::el_link>>()},
        {"p", make.operator()<Budgeted<litehtml::el_para>>()},
        {"table", make.operator()<Presentational<litehtml::el_table, mapTable>>()},
        {"td", make.operator()<Presentational<litehtml::el_td, mapCell>>()},
        {"th", make.operator()<Presentational<litehtml::el_td, mapCell>>()},
        {"title", make.operator()<Budgeted<litehtml::el_title>>()},
        {"tr", make.operator()<Budgeted<litehtml::el_tr>>()},
    };
    // Style and script elements hold no elements and match no selector: the engine's own
    // script, and a style element of ours whose text loses the rules no person writes wherever
    // in the page it stands.
    if (tag == "style") return std::make_shared<PageStyle>(work, doc);
    if (tag == "script") return nullptr;
    const auto it = kinds.find(tag);
    return it != kinds.end() ? it->second(work, doc) : std::make_shared<Budgeted<litehtml::html_tag>>(work, doc);
}

// The rows of a table in order, those of its row groups included.
void tableRows(const litehtml::element& el, std::vector<litehtml::element::ptr>& rows)
{
    for (size_t i = 0; i < el.get_children_count(); ++i) {
        litehtml::element::ptr child = el.get_child(int(i));
        switch (child->get_display()) {
        case litehtml::display_table_row: rows.push_back(child); break;
        case litehtml::display_table_row_group:
        case litehtml::display_table_header_group:
        case litehtml::display_table_footer_group: tableRows(*child, rows); break;
        default: break;
        }
    }
}

int spanOf(const litehtml::element& cell, const char* name)
{
    const char* v = cell.get_attr(name);
    if (!v) return 1;
    const long n = std::strtol(v, nullptr, 10);
    return n < 1 ? 1 : int(std::min<long>(n, INT_MAX));
}

// Spans and cells held to what the table can hold, walking its grid as the engine fills it: a
// cell takes the first column no span from a row above covers.
void limitTable(litehtml::element& table, SelectorBudget* work)
{
    std::vector<litehtml::element::ptr> rows;
    tableRows(table, rows);
    const int rowCount = int(std::min<size_t>(rows.size(), INT_MAX));
    const int columns = int(std::clamp<size_t>(kMaxTableSlots / std::max<size_t>(1, rows.size()), 1, kMaxTableColumns));
    std::vector<int> covered;  // per column, the rows below still covered from above
    for (int r = 0; r < rowCount; ++r) {
        int col = 0;
        for (size_t i = 0; i < rows[size_t(r)]->get_children_count(); ++i) {
            litehtml::element::ptr cell = rows[size_t(r)]->get_child(int(i));
            if (cell->get_display() != litehtml::display_table_cell) continue;
            while (col < int(covered.size()) && covered[size_t(col)] > 0) ++col;
            PageElement* own = pageElement(cell);
            if (col >= columns && own) {
                own->Hide();
                work->cut = true;
                continue;
            }
            const int colspan = std::clamp(spanOf(*cell, "colspan"), 1, std::max(1, columns - col));
            const int rowspan = std::clamp(spanOf(*cell, "rowspan"), 1, rowCount - r);
            cell->set_attr("colspan", std::to_string(colspan).c_str());
            cell->set_attr("rowspan", std::to_string(rowspan).c_str());
            if (int(covered.size()) < col + colspan) covered.resize(size_t(col + colspan), 0);
            for (int c = col; c < col + colspan; ++c) covered[size_t(c)] = rowspan;
            col += colspan;
        }
        for (int& c : covered)
            if (c > 0) --c;
    }
}

}  // namespace

// ---- The container ----

class Page::Container final : public litehtml::document_container {
public:
    Container()
    {
        m_measure.CreateCompatibleDC(nullptr);
        m_context.load_master_stylesheet(DefaultStylesheet());
    }
    ~Container()
    {
        m_doc.reset();  // fonts go back through delete_font first
    }

    litehtml::document::ptr m_doc;
    litehtml::context m_context;
    int m_viewWidth = 800, m_viewHeight = 600;
    CString m_title;
    std::string m_base;
    CDC* m_pDrawDC = nullptr;
    std::vector<int> m_clipSaves;
    SelectorBudget m_selectorWork;

    struct Font {
        CFont font;
        litehtml::font_metrics fm;
        bool overline = false;
    };
    PageImages m_images;

    // ---- document_container ----
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override
    {
        auto f = std::make_unique<Font>();
        const Typeface type = typeface(
            {firstFamily(faceName ? faceName : ""), std::max(1, size), weight, italic == litehtml::fontStyleItalic});
        LOGFONT lf{};
        lf.lfHeight = -type.size;
        lf.lfWeight = type.weight;
        lf.lfItalic = type.italic;
        lf.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0;
        lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", type.family.c_str());
        f->font.CreateFontIndirect(&lf);
        f->overline = (decoration & litehtml::font_decoration_overline) != 0;
        CDCStateGuard guard(&m_measure);
        guard.SelectFont(&f->font);
        TEXTMETRIC tm{};
        m_measure.GetTextMetrics(&tm);
        f->fm.ascent = tm.tmAscent;
        f->fm.descent = tm.tmDescent;
        f->fm.height = tm.tmHeight;
        f->fm.x_height = m_measure.GetTextExtent("x", 1).cy > 0 ? tm.tmAscent / 2 : 0;
        f->fm.draw_spaces = lf.lfUnderline || lf.lfStrikeOut;
        if (fm) *fm = f->fm;
        Font* raw = f.get();
        m_fonts.emplace(raw, std::move(f));
        return reinterpret_cast<litehtml::uint_ptr>(raw);
    }
    void delete_font(litehtml::uint_ptr hFont) override { m_fonts.erase(reinterpret_cast<Font*>(hFont)); }

    int text_width(const char* text, litehtml::uint_ptr hFont) override
    {
        auto* f = reinterpret_cast<Font*>(hFont);
        if (!f || !text) return 0;
        // Every word of the page is measured as it loads: one whose marks are not all shown cuts it.
        const std::string_view word(text);
        if (PvHasOverlongCluster(word)) m_selectorWork.cut = true;
        CDCStateGuard guard(&m_measure);
        guard.SelectFont(&f->font);
        return m_measure.GetTextExtent(text, int(word.size())).cx;
    }

    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                   const litehtml::position& pos) override
    {
        auto* dc = reinterpret_cast<CDC*>(hdc);
        auto* f = reinterpret_cast<Font*>(hFont);
        if (!dc || !f || !text) return;
        CDCStateGuard guard(dc);
        guard.SelectFont(&f->font);
        guard.SetTextColor(rgb(color));
        guard.SetBkMode(TRANSPARENT);
        guard.SetTextAlign(TA_LEFT | TA_TOP);
        dc->TextOut(pos.x, pos.y, text, int(std::strlen(text)));
        if (f->overline) {
            const CRect line = rectOf(pos.x, pos.y, pos.width, 1);
            dc->FillSolidRect(&line, rgb(color));
        }
    }

    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "Times New Roman"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        auto* dc = reinterpret_cast<CDC*>(hdc);
        if (!dc) return;
        const auto& p = marker.pos;
        const COLORREF c = rgb(marker.color);
        switch (marker.marker_type) {
        case litehtml::list_style_type_disc:
        case litehtml::list_style_type_circle: {
            CBrush brush(c);
            CPen pen(PS_SOLID, 1, c);
            CDCStateGuard guard(dc);
            guard.SelectPen(&pen);
            if (marker.marker_type == litehtml::list_style_type_disc)
                guard.SelectBrush(&brush);
            else
                dc->SelectStockObject(NULL_BRUSH);
            dc->Ellipse(rectOf(p));
            break;
        }
        case litehtml::list_style_type_square: {
            const CRect square = rectOf(p);
            dc->FillSolidRect(&square, c);
            break;
        }
        case litehtml::list_style_type_none: break;
        default: {
            // Numbered and lettered lists: the number right-aligned before the item.
            std::string text;
            if (marker.marker_type == litehtml::list_style_type_lower_alpha ||
                marker.marker_type == litehtml::list_style_type_upper_alpha) {
                const char first = marker.marker_type == litehtml::list_style_type_lower_alpha ? 'a' : 'A';
                text = std::string(1, char(first + (std::max(1, marker.index) - 1) % 26));
            } else {
                text = std::to_string(marker.index);
            }
            text += ".";
            auto* f = reinterpret_cast<Font*>(marker.font);
            if (!f) return;
            const int w = text_width(text.c_str(), marker.font);
            litehtml::position tp(p.x - w + p.width - 2, p.y - (f->fm.height - p.height) / 2 - f->fm.descent / 2, w,
                                  f->fm.height);
            draw_text(hdc, text.c_str(), marker.font, marker.color, tp);
            break;
        }
        }
    }

    void load_image(const char* src, const char* baseurl, bool) override { image(src, baseurl); }

    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override
    {
        const PageImages::Entry& img = image(src, baseurl);
        sz.width = img.size.cx;
        sz.height = img.size.cy;
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        auto* dc = reinterpret_cast<CDC*>(hdc);
        if (!dc) return;
        const auto& cb = bg.clip_box;
        CRect visible = rectOf(cb);
        if (bg.color.alpha > 0) dc->FillSolidRect(&visible, rgb(bg.color));
        if (bg.image.empty()) return;
        const PageImages::Entry& img = image(bg.image.c_str(), bg.baseurl.c_str());
        if (!img.image || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
        // Only the tiles that reach the visible part: a page far wider or taller than the window
        // would otherwise cost a blit per tile of the whole page on every paint.
        CRect dcClip;
        if (dc->GetClipBox(&dcClip) == NULLREGION || !visible.IntersectRect(&visible, &dcClip)) return;
        CDC mem;
        if (!mem.CreateCompatibleDC(dc)) return;
        CDCStateGuard memGuard(&mem);
        memGuard.SelectBitmap(img.Bitmap());
        const int w = bg.image_size.width, h = bg.image_size.height;
        const int x0 = bg.position_x, y0 = bg.position_y;
        // A repeated axis fills what is visible; the other holds the one tile.
        using R = litehtml::background_repeat;
        CRect area = visible;
        if (bg.repeat != R::background_repeat_repeat && bg.repeat != R::background_repeat_repeat_x) {
            area.left = std::max<LONG>(area.left, x0);
            area.right = LONG(std::min<long long>(area.right, 0LL + x0 + w));
        }
        if (bg.repeat != R::background_repeat_repeat && bg.repeat != R::background_repeat_repeat_y) {
            area.top = std::max<LONG>(area.top, y0);
            area.bottom = LONG(std::min<long long>(area.bottom, 0LL + y0 + h));
        }
        PvTileBlt(dc, area, CPoint(x0, y0), CSize(w, h), &mem, img.size);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p, bool) override
    {
        auto* dc = reinterpret_cast<CDC*>(hdc);
        if (!dc) return;
        // inset and outset: the light and the dark side of a raised or sunken edge.
        auto shade = [](const litehtml::border& side, bool topLeft) {
            COLORREF c = rgb(side.color);
            const bool dark = (side.style == litehtml::border_style_inset) == topLeft;
            if (side.style != litehtml::border_style_inset && side.style != litehtml::border_style_outset) return c;
            if (dark) return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
            return RGB(std::min(255, GetRValue(c) + 64), std::min(255, GetGValue(c) + 64),
                       std::min(255, GetBValue(c) + 64));
        };
        auto visible = [](const litehtml::border& side) {
            return side.width > 0 && side.style > litehtml::border_style_hidden;
        };
        const CRect r = rectOf(p);
        auto fill = [dc](long long x, long long y, long long cx, long long cy, COLORREF c) {
            const CRect side = rectOf(x, y, cx, cy);
            dc->FillSolidRect(&side, c);
        };
        if (visible(b.top)) fill(r.left, r.top, r.Width(), b.top.width, shade(b.top, true));
        if (visible(b.bottom))
            fill(r.left, r.bottom - (long long)b.bottom.width, r.Width(), b.bottom.width, shade(b.bottom, false));
        if (visible(b.left)) fill(r.left, r.top, b.left.width, r.Height(), shade(b.left, true));
        if (visible(b.right))
            fill(r.right - (long long)b.right.width, r.top, b.right.width, r.Height(), shade(b.right, false));
    }

    void set_caption(const char* caption) override { m_title = caption ? caption : ""; }
    void set_base_url(const char* base_url) override
    {
        if (base_url && *base_url) m_base = ResolveAddress(m_base, base_url);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        if (tt == litehtml::text_transform_uppercase)
            text = PvUpperCase(text);
        else if (tt == litehtml::text_transform_lowercase)
            text = PvLowerCase(text);
    }
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override
    {
        const std::string address = ResolveAddress(baseurl.empty() ? m_base : baseurl, ImportedAddress(url));
        baseurl = address;
        text.clear();
        // A sheet reaches the page once: the engine parses what it imports inside the sheet that
        // imports it, so a sheet that imports itself (under any name of the file) would recurse
        // until the stack ran out. The sheets of a page, and their size, are bounded as a whole.
        const std::string path = FilePathOf(address);
        if (path.empty()) return;
        const std::string found = pvsys::findPathNoCase(path);
        struct stat st {};
        if (::stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        if (m_sheets.size() >= kMaxSheets) {
            m_selectorWork.cut = true;
            return;
        }
        if (!m_sheets.insert({st.st_dev, st.st_ino}).second) return;
        if (const int error = pvsys::readWholeFile(found, text, kMaxStylesheet - m_sheetBytes); error != 0) {
            text.clear();
            if (error == EFBIG) m_selectorWork.cut = true;
            return;
        }
        m_sheetBytes += text.size();
        text = LimitStyleSheet(text, m_selectorWork.cut);
    }
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override
    {
        if (!m_pDrawDC) return;
        m_clipSaves.push_back(m_pDrawDC->SaveDC());
        m_pDrawDC->IntersectClipRect(rectOf(pos));
    }
    void del_clip() override
    {
        if (!m_pDrawDC || m_clipSaves.empty()) return;
        m_pDrawDC->RestoreDC(m_clipSaves.back());
        m_clipSaves.pop_back();
    }
    void get_client_rect(litehtml::position& client) const override
    {
        client = litehtml::position(0, 0, m_viewWidth, m_viewHeight);
    }
    std::shared_ptr<litehtml::element> create_element(const char* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& doc) override
    {
        return CreateElement(PvLowerCase(tag ? tag : ""), &m_selectorWork, doc);
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = m_viewWidth;
        media.height = m_viewHeight;
        media.device_width = m_viewWidth;
        media.device_height = m_viewHeight;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }

private:
    static constexpr size_t kMaxStylesheet = kMaxStyleText;  // a page's style sheets together
    static constexpr size_t kMaxSheets = 32;                 // sheets a page may import, links included

    static COLORREF rgb(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

    // The first family of a CSS list, generic names mapped onto the faces the platform renders.
    static std::string firstFamily(const std::string& list)
    {
        std::string f = list.substr(0, list.find(','));
        f.erase(std::remove(f.begin(), f.end(), '"'), f.end());
        f.erase(std::remove(f.begin(), f.end(), '\''), f.end());
        while (!f.empty() && f.front() == ' ') f.erase(0, 1);
        while (!f.empty() && f.back() == ' ') f.pop_back();
        const std::string g = PvLowerCase(f);
        if (g == "serif" || g.empty()) return "Times New Roman";
        if (g == "sans-serif") return "Arial";
        if (g == "monospace") return "Courier New";
        return f;
    }

    const PageImages::Entry& image(const char* src, const char* baseurl)
    {
        // Between images, a program asked to end gives the page up.
        AbandonIfEnding();
        return m_images.Get(FilePathOf(ResolveAddress(baseurl && *baseurl ? baseurl : m_base, src ? src : "")));
    }

    struct Typeface {
        std::string family;
        int size;
        int weight;
        bool italic;
        auto operator<=>(const Typeface&) const = default;
    };

    // The typeface asked for, or once the page has made as many as it may, the nearest one it
    // has: the same family, weight and slant if it has those, at the closest size.
    Typeface typeface(const Typeface& asked)
    {
        if (m_typefaces.count(asked) || m_typefaces.size() < kMaxPageTypefaces) {
            m_typefaces.insert(asked);
            return asked;
        }
        const Typeface* best = nullptr;
        auto worse = [&](const Typeface& t) {
            const bool sameStyle = t.family == asked.family && t.weight == asked.weight && t.italic == asked.italic;
            const bool bestSameStyle =
                best->family == asked.family && best->weight == asked.weight && best->italic == asked.italic;
            if (sameStyle != bestSameStyle) return bestSameStyle;
            return std::abs(t.size - asked.size) >= std::abs(best->size - asked.size);
        };
        for (const Typeface& t : m_typefaces)
            if (!best || !worse(t)) best = &t;
        return *best;
    }

public:
    size_t TypefaceCount() const { return m_typefaces.size(); }
    void ForgetTypefaces() { m_typefaces.clear(); }
    void ForgetSheets()
    {
        m_sheets.clear();
        m_sheetBytes = 0;
    }

private:
    CDC m_measure;
    std::set<Typeface> m_typefaces;  // made for the page
    std::map<Font*, std::unique_ptr<Font>> m_fonts;
    std::set<std::pair<dev_t, ino_t>> m_sheets;  // the files of the sheets the page has
    size_t m_sheetBytes = 0;
};

namespace {

// Boxes whose width comes from their content: the engine lays out what they hold once to
// measure it and again to place it, so each of them nested in another multiplies the time a
// layout takes. A handful of nested tables costs nothing; a few dozen take hours.
bool SizedByContent(const litehtml::element& el)
{
    switch (el.get_display()) {
    case litehtml::display_inline_block:
    case litehtml::display_inline_table:
    case litehtml::display_table:
    case litehtml::display_table_cell:
    case litehtml::display_table_caption: return true;
    default: return el.get_float() != litehtml::float_none;
    }
}

// The most boxes sized by their content on one path from the root, walked without recursion.
size_t ContentSizedNestingOf(const litehtml::element::ptr& root)
{
    size_t most = 0;
    std::vector<std::pair<litehtml::element::ptr, size_t>> stack;
    if (root) stack.emplace_back(root, 0);
    while (!stack.empty()) {
        auto [el, above] = std::move(stack.back());
        stack.pop_back();
        const size_t here = above + (SizedByContent(*el) ? 1 : 0);
        most = std::max(most, here);
        for (size_t i = 0; i < el->get_children_count(); ++i)
            if (litehtml::element::ptr child = el->get_child(int(i))) stack.emplace_back(std::move(child), here);
    }
    return most;
}

// Floats and positioned boxes past the page's allowance, in document order, stay in the flow.
void LimitBoxes(const litehtml::element::ptr& root, SelectorBudget& work)
{
    size_t floats = 0, positioned = 0;
    std::vector<litehtml::element::ptr> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        litehtml::element::ptr el = std::move(stack.back());
        stack.pop_back();
        if (PageElement* own = pageElement(el)) {
            if (el->get_float() != litehtml::float_none && ++floats > kMaxFloats) {
                own->unfloated = true;
                work.cut = true;
            }
            if (el->get_element_position() != litehtml::element_position_static && ++positioned > kMaxPositioned) {
                own->unpositioned = true;
                work.cut = true;
            }
        }
        for (size_t i = el->get_children_count(); i-- > 0;)
            if (litehtml::element::ptr child = el->get_child(int(i))) stack.push_back(std::move(child));
    }
}

constexpr const char* kCutNotice =
    "<p style=\"clear:both;font:12px sans-serif;color:gray\">This page is larger than the viewer shows: "
    "part of it is left out.</p>";

}  // namespace

Page::Page() : m_container(std::make_unique<Container>()) {}
Page::~Page() = default;

void Page::Load(const std::string& html, const std::string& address)
{
    m_address = address;
    m_container->m_base = address;
    m_container->m_title.Empty();
    m_container->m_doc.reset();
    m_container->m_images.Clear();  // the last page's images go, unless another page shows them
    m_container->m_selectorWork = SelectorBudget{};
    m_cutNoticeShown = false;
    m_container->ForgetTypefaces();
    // The layout engine recurses once per level: a page too deep for it is flattened first, and
    // flattened further while it nests more boxes sized by their content than a layout can
    // afford (each such level multiplies the work).
    // The engine throws on some damaged style sheets (a media query cut short): such a page shows
    // nothing rather than ending the program.
    bool cut = false;
    try {
        // A page nested less deeply than the limit in hand comes out the same under any limit down
        // to its depth, so the next try halves that instead.
        size_t deepest = kMaxNesting;
        for (size_t depth = kMaxNesting;; depth = std::min(depth, deepest) / 2) {
            const std::string limited = LimitPage(html, cut, depth, &deepest);
            m_container->m_selectorWork = SelectorBudget{};
            m_container->ForgetSheets();
            m_container->m_doc =
                litehtml::document::createFromUTF8(limited.c_str(), m_container.get(), &m_container->m_context);
            if (m_container->m_doc) LimitBoxes(m_container->m_doc->root(), m_container->m_selectorWork);
            if (!m_container->m_doc || ContentSizedNestingOf(m_container->m_doc->root()) <= kMaxContentSizedNesting)
                break;
            m_container->m_doc.reset();
            // Still too nested with no element left: the reading of the tags and the parser's
            // differ, and the page shows nothing rather than taking hours.
            if (depth == 0) break;
        }
        if (cut || m_container->m_selectorWork.cut || m_container->m_images.Cut()) AppendCutNotice();
    } catch (const std::exception&) {
        m_container->m_doc.reset();
    }
}

// A page cut at a bound says so, once, at its end.
void Page::AppendCutNotice()
{
    m_container->m_selectorWork.cut = true;
    if (m_cutNoticeShown || !m_container->m_doc || !m_container->m_doc->root()) return;
    litehtml::element::ptr end = m_container->m_doc->root();
    for (size_t i = 0; i < end->get_children_count(); ++i)
        if (litehtml::element::ptr child = end->get_child(int(i));
            child->get_tagName() && std::string_view(child->get_tagName()) == "body") {
            end = child;
            break;
        }
    m_container->m_doc->append_children_from_utf8(*end, kCutNotice);
    m_cutNoticeShown = true;
}

int Page::Layout(int width, int height)
{
    m_container->m_viewWidth = std::max(1, width);
    m_container->m_viewHeight = std::max(1, height);
    if (!m_container->m_doc) return 0;
    SelectorBudget& work = m_container->m_selectorWork;
    auto render = [&] {
        work.floatWork = 0;
        work.renders = 0;
        work.layoutCut = false;
        m_container->m_doc->render(m_container->m_viewWidth);
    };
    try {
        m_container->m_doc->media_changed();
        render();
        // Floats are what make the engine lay the same boxes out again and again: a layout that
        // met a bound is done again with none, whole and in order, and says it was cut.
        if (work.layoutCut && !work.floatsOff) {
            work.floatsOff = true;
            AppendCutNotice();
            render();
        }
        // An image first asked for by the layout and left out at its bound.
        if (m_container->m_images.Cut() && !m_cutNoticeShown) {
            AppendCutNotice();
            render();
        }
    } catch (const std::exception&) {
        m_container->m_doc.reset();
        return 0;
    }
    return m_container->m_doc->height();
}

int Page::Width() const { return m_container->m_doc ? m_container->m_doc->width() : 0; }
int Page::Height() const { return m_container->m_doc ? m_container->m_doc->height() : 0; }

void Page::Draw(CDC* pDC, int x, int y, const CRect& clip)
{
    if (!m_container->m_doc || !pDC) return;
    // Nothing outside the clip is drawn, whatever the engine asks for (a page's background
    // spans the whole page).
    CDCClipGuard clipGuard(pDC);
    pDC->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
    m_container->m_pDrawDC = pDC;
    litehtml::position c(clip.left, clip.top, clip.Width(), clip.Height());
    try {
        m_container->m_doc->draw(reinterpret_cast<litehtml::uint_ptr>(pDC), x, y, &c);
    } catch (const std::exception&) {
        m_container->m_doc.reset();
    }
    while (!m_container->m_clipSaves.empty()) m_container->del_clip();
    m_container->m_pDrawDC = nullptr;
}

std::string Page::LinkAt(int x, int y) const
{
    if (!m_container->m_doc || !m_container->m_doc->root()) return {};
    for (auto el = m_container->m_doc->root()->get_element_by_point(x, y, x, y); el; el = el->parent()) {
        const char* tag = el->get_tagName();
        const char* href = el->get_attr("href");
        if (tag && PvCompareNoCase(tag, "a") == 0 && href) return ResolveAddress(m_container->m_base, href);
    }
    return {};
}

CString Page::Title() const { return m_container->m_title; }

size_t Page::RuleTrials() const { return m_container->m_selectorWork.trials; }

size_t Page::SelectorWork() const { return m_container->m_selectorWork.spent; }

size_t Page::SelectorPartWork() const { return m_container->m_selectorWork.partWork; }

bool Page::Cut() const { return m_container->m_selectorWork.cut || m_container->m_images.Cut(); }

size_t Page::ImageBytes() const { return m_container->m_images.Bytes(); }

size_t Page::Typefaces() const { return m_container->TypefaceCount(); }

size_t Page::ContentSizedNesting() const
{
    return m_container->m_doc ? ContentSizedNestingOf(m_container->m_doc->root()) : 0;
}

std::string Page::Text() const
{
    std::string text;
    if (m_container->m_doc && m_container->m_doc->root()) m_container->m_doc->root()->get_text(text);
    return text;
}

}  // namespace pvhtml
