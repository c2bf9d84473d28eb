// Deep pages: the tree the HTML parser builds from a limited page stays within a small multiple
// of the limit however the page nests (measured with the parser the layout engine uses), pages
// within the limit pass unchanged, and a deep page lays out and draws.

#include "htmltest.h"

#include "platform/html/nesting.h"
#include "treedepth.h"

using namespace htmltest;

namespace {

std::string repeat(const std::string& piece, int n)
{
    std::string out;
    out.reserve(piece.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// Each piece numbered, so that formatting elements differ and none is merged with another.
std::string numbered(const char* format, int n)
{
    std::string out;
    char buf[128];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, format, i);
        out += buf;
    }
    return out;
}

}  // namespace

TEST(Nesting, DeepPagesBuildShallowTrees)
{
    // Tables add up to two implied levels for every two counted.
    const size_t bound = 2 * pvhtml::kMaxNesting + 8;
    const int n = 3000;
    struct Case {
        const char* name;
        std::string html;
    };
    const Case cases[] = {
        {"nested div", repeat("<div>", n)},
        {"nested b, then text", repeat("<b>", n) + "x"},
        {"unknown elements from a template", repeat("<IF>x", n)},
        {"self-closing div", repeat("<div/>", n)},
        {"cells in tables", repeat("<div><table><td>", n)},
        {"rows in tables", repeat("<table><tr><td>x", n)},
        {"span end tag stopped by a block", repeat("<span><div></span>", n)},
        {"li end tag stopped by a list", repeat("<li><ul></li>", n)},
        {"form end closes the form alone", repeat("<form><div></form>", n)},
        {"misnested formatting closed across a block", numbered("<b id=%d><div></b></div>x", n)},
        {"misnested formatting inside a paragraph", numbered("<b id=%d><p>x</b>y</p><i>", n)},
        {"distinct fonts left open", numbered("<p><font face=f%d>x", n)},
        {"a quote inside an unquoted value", "<div a=b='>" + repeat("<div>", n)},
        {"a spaced quoted value", "<div a= \"x>\">" + repeat("<div>", n)},
        {"comment ended by --!>", "<!-- x --!>" + repeat("<div>", n)},
        {"script comment opened and closed at once", "<script><!--><script></script>" + repeat("<div>", n)},
        {"script comment of three dashes", "<script><!---><script></script>" + repeat("<div>", n)},
        {"style inside svg holds elements", "<svg><style>" + repeat("<div>", n)},
        {"a paragraph leaves svg, and its script's comment ends with it",
         "<svg><p><script><!--</script>" + repeat("<div>", n)},
        {"a comment in a style that svg may hold", "<svg><style><!--</style>" + repeat("<div>", n)},
        {"select holding elements", "<select>" + repeat("<div><option>", n)},
        {"headings", repeat("<h1><div>", n)},
        {"marquee markers", numbered("<marquee><i class=c%d>", n)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string limited = pvhtml::LimitNesting(c.html);
        EXPECT_LE(GumboTreeDepth(limited), bound);
        // Tags go, text stays.
        EXPECT_EQ(std::count(limited.begin(), limited.end(), 'x'), std::count(c.html.begin(), c.html.end(), 'x'));
    }
}

TEST(Nesting, PagesWithinTheLimitPassUnchanged)
{
    const int n = 2000;  // far more elements than the limit, none of them deep
    const std::string cases[] = {
        repeat("<p>x", n),
        repeat("<li>x", n),
        "<table>" + repeat("<tr><td>x<td>y", n) + "</table>",
        repeat("<a href=x>x", n),
        repeat("<p><font face=x>x", n),  // the parser keeps three alike fonts to re-open
        repeat("<div><b>x</b></div>", n),
        repeat("<b><p>x</b>y</p>", n),  // misnested, re-opened and closed again
        "<script>" + repeat("<div>", n) + "</script>",
        "<textarea>" + repeat("<div>", n) + "</TEXTAREA >",
        "<!--" + repeat("<div>", n) + "-->",
        repeat("<div>", int(pvhtml::kMaxNesting) - 2) + "x",
        "<html><body bgcolor=\"#fff\"><img src=\"a>b.png\"><br/>text</body></html>",
    };
    for (const std::string& html : cases) {
        SCOPED_TRACE(html.substr(0, 40));
        EXPECT_TRUE(pvhtml::LimitNesting(html) == html);
    }
}

TEST(Nesting, DeepPageLaysOutAndDraws)
{
    setenv("PV_BACKEND", "headless", 1);
    PvResetWindowSystem();
    for (const char* open : {"<div>", "<b>", "<IF>"}) {
        SCOPED_TRACE(open);
        Canvas canvas(200, 100);
        canvas.draw("<body leftmargin=0 topmargin=0 text=red>" + repeat(open, 20000) + "<font size=7>MMMM</font>");
        // The text past the limit is still shown.
        EXPECT_TRUE(canvas.any(CRect(0, 0, 200, 100), reddish));
    }
}

// A page is cut after its elements or its text run out, at a character's start, and loses a
// style element past its style allowance without losing what comes after it.
TEST(Nesting, PagesAreCutAtTheirBounds)
{
    bool cut = true;
    EXPECT_EQ(pvhtml::LimitPage("<p>small</p>", cut), "<p>small</p>");
    EXPECT_FALSE(cut);

    const std::string many = repeat("<b>x</b>", int(pvhtml::kMaxElements) + 10);
    std::string limited = pvhtml::LimitPage(many, cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(limited, repeat("<b>x</b>", int(pvhtml::kMaxElements)));

    const std::string text = "<p>" + repeat("\xC3\xA9", int(pvhtml::kMaxText)) + "</p><b>after</b>";
    limited = pvhtml::LimitPage(text, cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(limited, "<p>" + repeat("\xC3\xA9", int(pvhtml::kMaxText / 2)));

    // Start tags dropped for their depth, end tags and the text after <plaintext> count too.
    for (const std::string& flood :
         {repeat("<div>", 70000), repeat("</p>", 70000), "<plaintext>" + std::string(pvhtml::kMaxText + 10, 'x')}) {
        limited = pvhtml::LimitPage(flood, cut);
        EXPECT_TRUE(cut);
        EXPECT_LT(limited.size(), pvhtml::kMaxText + 6 * pvhtml::kMaxMarkup);
    }

    // Flattened past the depth bound: the text stays, the page says it was cut.
    const auto nested = [](int depth) { return repeat("<div>", depth) + "<p>deep</p>" + repeat("</div>", depth); };
    EXPECT_EQ(pvhtml::LimitPage(nested(int(pvhtml::kMaxNesting) - 8), cut), nested(int(pvhtml::kMaxNesting) - 8));
    EXPECT_FALSE(cut);
    limited = pvhtml::LimitPage(nested(int(pvhtml::kMaxNesting) + 8), cut);
    EXPECT_TRUE(cut);
    EXPECT_NE(limited.find("deep"), std::string::npos);

    const std::string style = "<style>" + std::string(pvhtml::kMaxStyleText + 1, ' ') + "</style><p>after</p>";
    limited = pvhtml::LimitPage(style, cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(limited, "<style></style><p>after</p>");
}

// The depth a page reached: under any limit from there up the page comes out the same, and a
// limit below it loses a tag. A page flattened again tries below that depth, not the last limit.
TEST(Nesting, APageComesOutTheSameUnderAnyLimitFromTheDepthItReached)
{
    struct Case {
        std::string html;
        size_t deepest;
    };
    const Case cases[] = {
        {"<p>flat</p><p>page</p>", 1},
        {repeat("<div>", 40) + "x", 40},
        {repeat("<table><tr><td>", 12) + "x", 36},
        {"<svg>" + repeat("<g>", 30) + "</svg>" + repeat("<div>", 5), 31},
        {"<select>" + repeat("<div>", 20) + "</select><p>after</p>", 21},
        {repeat("<div>", 300) + "x", pvhtml::kMaxNesting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html.substr(0, 60));
        bool cut = false;
        size_t deepest = 0;
        const std::string full = pvhtml::LimitPage(c.html, cut, pvhtml::kMaxNesting, &deepest);
        EXPECT_EQ(deepest, c.deepest);
        EXPECT_EQ(pvhtml::LimitPage(c.html, cut, deepest), full);
        EXPECT_NE(pvhtml::LimitPage(c.html, cut, deepest - 1), full);
    }
}

// The rules whose selectors no person writes (too long, or of too many parts) go, block and
// all; the rest of the sheet stays.
TEST(Nesting, StyleSheetsLoseTheirOverlongSelectors)
{
    const std::string longSelector = repeat("div>", 5000) + "div";
    const int parts = int(pvhtml::kMaxSelectorParts);
    struct Case {
        std::string css, expected;
        bool cut;
    };
    const Case cases[] = {
        {"b {color:red} p, i > b {x:y}", "b {color:red} p, i > b {x:y}", false},
        {"b{color:red}" + longSelector + "{color:blue}i{color:red}", "b{color:red}i{color:red}", true},
        {"@media screen{" + longSelector + "{a:b}}b{c:d}", "@media screen{}b{c:d}", true},
        {"/* { */ b {content:\"{\"} " + longSelector + "{a:b{c}}", "/* { */ b {content:\"{\"}", true},
        {longSelector, longSelector, false},
        // Parts: a selector of more than a person writes goes; comments, arguments, attribute
        // conditions and the other selectors of the list do not add to one selector's parts.
        {"p{a:b}" + repeat("div ", parts) + "b{c:d}i{e:f}", "p{a:b}i{e:f}", true},
        {"p{a:b}" + repeat("div>", parts) + "b{c:d}", "p{a:b}", true},
        {repeat("div ", parts - 1) + "b{c:d}", repeat("div ", parts - 1) + "b{c:d}", false},
        {"/* " + repeat("a few words ", 50) + "*/ p > b {c:d}", "/* " + repeat("a few words ", 50) + "*/ p > b {c:d}",
         false},
        {repeat("div ~ ", parts - 1) + "b, " + repeat("p+", parts - 1) + "i{c:d}",
         repeat("div ~ ", parts - 1) + "b, " + repeat("p+", parts - 1) + "i{c:d}", false},
        // A quote hides no brace: not one without a partner, not one whose partner lies past it.
        {"p{a:b}\"" + longSelector + "{c:d}i{e:f}", "p{a:b}i{e:f}", true},
        {"p{a:b}\"" + longSelector + "{c:d}\"i{e:f}", "p{a:b}\"i{e:f}", true},
        {"a:not(" + repeat("b ", 40) + ") + c[x=\"" + repeat("y ", 40) + "\"]{c:d}",
         "a:not(" + repeat("b ", 40) + ") + c[x=\"" + repeat("y ", 40) + "\"]{c:d}", false},
        // A semicolon ends an at-rule (@import, @charset), not a rule's selectors.
        {"p{a:b}x;" + longSelector + "{c:d}i{e:f}", "p{a:b}i{e:f}", true},
        {"p{a:b}" + longSelector + "; b{c:d}i{e:f}", "p{a:b}i{e:f}", true},
        {"/* x */ @import url(a.css);" + repeat("div ", parts - 1) + "b{c:d}",
         "/* x */ @import url(a.css);" + repeat("div ", parts - 1) + "b{c:d}", false},
        {"@charset \"x\";@import url(a.css);" + longSelector + "{c:d}i{e:f}",
         "@charset \"x\";@import url(a.css);i{e:f}", true},
        // A closing brace that closes nothing goes with the text before it: the engine would take
        // that text up to the next block for a selector, the rest of the sheet for its block.
        {"p{a:b}x}i{e:f}", "p{a:b}i{e:f}", false},
        {repeat("<div>x</div>", 2000) + "}" + repeat("<p>", 2000) + "}i{e:f}", "i{e:f}", false},
        {"p{a:b{c}}q{d:e}", "p{a:b{c}q{d:e}", false},
        {"@media s{p{a:b}}}q{c:d}", "@media s{p{a:b}}q{c:d}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.css.substr(0, 60));
        bool cut = false;
        EXPECT_EQ(pvhtml::LimitStyleSheet(c.css, cut), c.expected);
        EXPECT_EQ(cut, c.cut);
    }
    bool cut = false;
    EXPECT_EQ(pvhtml::LimitPage("<style>" + longSelector + "{a:b}p{c:d}</style><p>x</p>", cut),
              "<style>p{c:d}</style><p>x</p>");
    EXPECT_TRUE(cut);
}
