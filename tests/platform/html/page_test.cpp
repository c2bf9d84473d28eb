// The default stylesheet and the presentational attributes, checked by pixels on small pages;
// addresses.

#include "htmltest.h"

#include "platform/gdi/gdiobj.h"
#include "platform/html/nesting.h"
#include "platform/html/pageimages.h"
#include "platform/sys/system.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include <unistd.h>

using namespace htmltest;

class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
    }
    Scratch scratch;
};

TEST_F(PageTest, StylesheetAndAttributesByPixels)
{
    const std::string blue = scratch.write("pics/blue.bmp", solidBmp(20, 20, RGB(0, 0, 255)));
    const std::string page = scratch.path("page.htm");
    struct Case {
        const char* name;
        std::string html;
        std::function<bool(const Canvas&)> check;
    };
    const Case cases[] = {
        {.name = "body bgcolor",
         .html = "<body bgcolor=\"#00ff00\">x</body>",
         .check = [](const Canvas& c) { return c.at(300, 150) == RGB(0, 255, 0); }},
        {.name = "font color",
         .html = "<body><font color=red size=7><b>MMMM</b></font></body>",
         .check = [](const Canvas& c) { return c.any(CRect(0, 0, 300, 100), reddish); }},
        {.name = "bordered table draws its frame, not its inside",
         .html = "<body leftmargin=0 topmargin=0><table border=1 cellspacing=0><tr><td width=100 "
                 "height=50></td></tr></table>",
         .check =
             [](const Canvas& c) { return c.at(0, 25) != RGB(255, 255, 255) && c.at(50, 25) == RGB(255, 255, 255); }},
        {.name = "img align=right floats to the right edge",
         .html = "<body leftmargin=0 topmargin=0><img src=\"pics\\blue.bmp\" align=right>text</body>",
         .check = [](const Canvas& c) { return bluish(c.at(390, 5)) && !bluish(c.at(5, 5)); }},
        {.name = "center",
         .html = "<body leftmargin=0 topmargin=0><center><table bgcolor=black width=50 height=20 "
                 "cellspacing=0><tr><td></td></tr></table></center>",
         .check = [](const Canvas& c) { return c.at(200, 10) == RGB(0, 0, 0) && c.at(10, 10) == RGB(255, 255, 255); }},
        {.name = "links are blue by default",
         .html = "<body><a href=x.htm><font size=7><b>MMM</b></font></a></body>",
         .check = [](const Canvas& c) { return c.any(CRect(0, 0, 300, 100), bluish); }},
        {.name = "body link colour",
         .html = "<body link=\"#ff0000\"><a href=x.htm><font size=7><b>MMM</b></font></a></body>",
         .check =
             [](const Canvas& c) {
                 return c.any(CRect(0, 0, 300, 100), reddish) && !c.any(CRect(0, 0, 300, 100), bluish);
             }},
        {.name = "body background image",
         .html = "<body background=\"pics/blue.bmp\">x</body>",
         .check = [](const Canvas& c) { return bluish(c.at(390, 290)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(400, 300);
        canvas.draw(c.html, page);
        EXPECT_TRUE(c.check(canvas));
    }
}

TEST_F(PageTest, HeadingIsLargerThanBodyText)
{
    Canvas h1(300, 200), body(300, 200);
    h1.draw("<body><h1>X</h1></body>");
    body.draw("<body>X</body>");
    EXPECT_GT(h1.inkRows(), body.inkRows() * 3 / 2);
    EXPECT_GT(body.inkRows(), 0);
}

TEST_F(PageTest, TitleTextAndLinks)
{
    pvhtml::Page page;
    page.Load("<html><head><title>Home</title></head><body leftmargin=0 topmargin=0>"
              "<a href=\"sub\\cal.htm\"><font size=7>CAL</font></a></body></html>",
              "C:\\media\\home.htm");
    page.Layout(400, 300);
    EXPECT_EQ(page.Title(), "Home");
    EXPECT_NE(page.Text().find("CAL"), std::string::npos);
    EXPECT_EQ(page.LinkAt(10, 10), "C:\\media\\sub\\cal.htm");
    EXPECT_EQ(page.LinkAt(390, 290), "");
}

// Style sheets the engine throws on (a media query cut short, found by fuzzing) give an empty
// page; they used to end the program.
TEST_F(PageTest, DamagedStyleSheetShowsAnEmptyPage)
{
    for (const char* html : {"<style>@media screen ({k } }</style><p>x</p>", "<p>x</p><style>@media ({</style>"}) {
        SCOPED_TRACE(html);
        pvhtml::Page page;
        page.Load(html, "/data/home.htm");
        page.Layout(400, 300);
        Canvas canvas(400, 300);
        canvas.draw(html);
        EXPECT_EQ(page.LinkAt(10, 10), "");
    }
    pvhtml::Page page;  // and the same page object shows the next page as usual
    page.Load("<style>@media screen ({k } }</style>", "/data/a.htm");
    page.Load("<p>after</p>", "/data/b.htm");
    page.Layout(400, 300);
    EXPECT_NE(page.Text().find("after"), std::string::npos);
}

// Each box sized by its content is laid out twice or more, so nesting them multiplies the work:
// a page that nests many is flattened until a layout can afford it, and keeps its text; a page
// of a few nested tables is left as written.
TEST_F(PageTest, NestedContentSizedBoxesAreFlattenedPastTheLimit)
{
    auto nest = [](const char* open, const char* close, int n) {
        std::string html;
        for (int i = 0; i < n; ++i) html += open;
        html += "deep text";
        for (int i = 0; i < n; ++i) html += close;
        return html;
    };
    const struct {
        std::string html;
        size_t nesting;  // as loaded; 0: flattened to within the limit
    } cases[] = {
        {nest("<table><tr><td>", "</td></tr></table>", 4), 8},
        {nest("<table><tr><td>", "</td></tr></table>", 5), 0},
        {nest("<table><tr><td>", "</td></tr></table>", 40), 0},
        {nest("<div style=\"display:inline-block\">", "</div>", 60), 0},
        {nest("<div style=\"float:left\">", "</div>", 60), 0},
        // Cells in SVG content nest in one another without end tags.
        {"<svg>" + nest("<td ali>", "", 40), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html.substr(0, 60));
        pvhtml::Page page;
        page.Load(c.html, "/data/home.htm");
        page.Layout(400, 300);
        if (c.nesting)
            EXPECT_EQ(page.ContentSizedNesting(), c.nesting);
        else
            EXPECT_LE(page.ContentSizedNesting(), pvhtml::kMaxContentSizedNesting);
        EXPECT_NE(page.Text().find("deep text"), std::string::npos);
    }
    // Pages found by fuzzing. Breaking out of MathML and SVG over and over builds a tree deeper
    // than four levels of tags: such a page is left with its text alone.
    for (const char* seed : {"svg-cells-nested-in-one-another", "math-cells-nested-in-one-another",
                             "cells-nested-past-four-levels", "script-comment-closed-at-once"}) {
        SCOPED_TRACE(seed);
        std::ifstream file(std::string(PV_HTML_SEEDS) + "/" + seed, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty());
        // As the fuzz target reads it: the page up to a NUL byte, its style sheet after it.
        const size_t nul = bytes.find('\0');
        std::string html = bytes.substr(0, nul);
        if (nul != std::string::npos) html = "<style>" + bytes.substr(nul + 1) + "</style>" + html;
        pvhtml::Page page;
        page.Load(html, "/data/home.htm");
        page.Layout(320, 200);
        EXPECT_LE(page.ContentSizedNesting(), pvhtml::kMaxContentSizedNesting);
    }
}

namespace {

std::string HtmlSeed(const char* name)
{
    std::ifstream file(std::string(PV_HTML_SEEDS) + "/" + name, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What a page shows in a 400 x 300 pane, and the selector work it cost.
struct Shown {
    size_t selectorWork;
    std::string text;
    bool redAtTop;
};

Shown Show(const std::string& html)
{
    pvhtml::Page page;
    page.Load(html, "/data/home.htm");
    page.Layout(400, 300);
    Canvas canvas(400, 300);
    canvas.draw(html);
    return {page.SelectorWork(), page.Text(), canvas.any(CRect(0, 0, 400, 100), reddish)};
}

constexpr const char* kHostileSelectorSeeds[] = {
    "descendant-selector-over-nested-divs", "sibling-selector-over-siblings", "mixed-combinators-over-nested-lists"};

}  // namespace

// A selector of many parts over a deep or wide page would take the engine minutes to match
// (each part tries every ancestor or earlier sibling again): its steps are bounded, the page's
// text shows, and the rest of its style still applies. Combinators on an ordinary page match.
TEST_F(PageTest, SelectorMatchingIsBoundedAndTheRestOfTheStyleApplies)
{
    for (const char* seed : kHostileSelectorSeeds) {
        SCOPED_TRACE(seed);
        const std::string bytes = HtmlSeed(seed);
        ASSERT_FALSE(bytes.empty());
        const Shown shown = Show("<style>b {color:red}</style><b><font size=7>MMMM</font></b>" + bytes);
        EXPECT_LE(shown.selectorWork, pvhtml::kMaxSelectorWork);
        EXPECT_NE(shown.text.find("deep text"), std::string::npos);
        EXPECT_TRUE(shown.redAtTop);
    }
    Canvas canvas(400, 300);
    canvas.draw("<style>div p > b ~ i {color:red}</style><div><p><b>x</b><i><font size=7>MMMM</font></i></p></div>");
    EXPECT_TRUE(canvas.any(CRect(0, 0, 400, 300), reddish));
}

// Matching a long selector tries each element against each of its parts once, so the hostile
// pages cost a small part of the allowance, and a combinator rule after them still matches.
// A page that asks for more than the allowance even so keeps its simple rules.
TEST_F(PageTest, LongSelectorsCostLittleAndLeaveTheAllowanceForLaterRules)
{
    for (const char* seed : kHostileSelectorSeeds) {
        SCOPED_TRACE(seed);
        const Shown shown =
            Show(HtmlSeed(seed) + "<style>body b {color:red}</style>"
                                  "<b style=\"position:absolute;left:0;top:0\"><font size=7>MMMM</font></b>");
        EXPECT_LT(shown.selectorWork, pvhtml::kMaxSelectorWork / 2);
        EXPECT_TRUE(shown.redAtTop);
    }

    // Twenty long rules over 200 nested divs: more than the allowance however it is matched.
    std::string html = "<style>b {color:red}</style><b><font size=7>MMMM</font></b><style>";
    for (int rule = 0; rule < 20; ++rule)
        html += "x" + std::to_string(rule) + " div div div div div div div div {color:blue}";
    html += "</style>";
    for (int i = 0; i < 200; ++i) html += "<div>";
    const Shown shown = Show(html + "deep text");
    EXPECT_EQ(shown.selectorWork, pvhtml::kMaxSelectorWork);
    EXPECT_NE(shown.text.find("deep text"), std::string::npos);
    EXPECT_TRUE(shown.redAtTop);
}

// The engine tries every rule on every element, even where the part allowance refuses each at
// once: thousands of rules over thousands of elements took seconds. The trials are bounded, the
// page says it was cut, and the rules of its first elements still apply.
TEST_F(PageTest, RulesTriedAgainstElementsAreBounded)
{
    std::string html = "<style>b {color:red}</style><b><font size=7>MMMM</font></b><style>";
    for (int rule = 0; rule < 4000; ++rule) html += "i.c" + std::to_string(rule) + "{color:blue}";
    html += "</style>";
    for (int i = 0; i < 2500; ++i) html += "<i>x</i>";
    pvhtml::Page page;
    page.Load(html + "last words", "/data/home.htm");
    EXPECT_LE(page.RuleTrials(), pvhtml::kMaxRuleTrials);
    EXPECT_GT(page.RuleTrials(), pvhtml::kMaxRuleTrials / 2);
    EXPECT_TRUE(page.Cut());
    const Shown shown = Show(html + "last words");
    EXPECT_NE(shown.text.find("last words"), std::string::npos);
    EXPECT_TRUE(shown.redAtTop);
}

// Floats in lists in lists: the engine searched room for each float against every other, again
// at every pass of every level, for minutes. Past its allowance a float goes where the search
// started; the page says it was cut, and a later layout has the whole allowance again.
namespace {

constexpr const char* kCutNote = "part of it is left out";

size_t Occurrences(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(PageTest, FloatsInNestedListsAreLaidOutInBoundedWork)
{
    const std::string html = HtmlSeed("floats-in-lists-in-lists");
    ASSERT_FALSE(html.empty());
    pvhtml::Page page;
    page.Load(html, "/data/home.htm");
    EXPECT_FALSE(page.Cut());
    page.Layout(320, 200);
    EXPECT_TRUE(page.Cut());
    EXPECT_NE(page.Text().find("f466"), std::string::npos);
    EXPECT_GT(page.Layout(320, 200), 0);
    // Cut while laid out, not while loaded: the page says so once, however often it is laid out.
    EXPECT_EQ(Occurrences(page.Text(), kCutNote), 1u);

    // Lists beside a run of floats: the line and height questions asked of every float at each
    // layout again took seconds where the search for room was already bounded.
    const std::string beside = HtmlSeed("floats-in-lists-beside-a-run-of-floats");
    ASSERT_FALSE(beside.empty());
    pvhtml::Page other;
    other.Load(beside, "/data/home.htm");
    other.Layout(320, 200);
    EXPECT_TRUE(other.Cut());
    EXPECT_NE(other.Text().find("f24"), std::string::npos);
    EXPECT_EQ(Occurrences(other.Text(), kCutNote), 1u);
}

// Every typeface a page asks for stays made for the process: a page of thousands of sizes took
// hundreds of megabytes and tens of seconds. Past its allowance a page gets the nearest
// typeface it already has, so the 300 px letter after 64 small sizes is drawn at the largest
// of them; a page of a few typefaces gets each exactly.
TEST_F(PageTest, APageMakesABoundedNumberOfTypefaces)
{
    std::string html = "<p>";
    for (size_t i = 0; i < pvhtml::kMaxPageTypefaces + 200; ++i)
        html += "<span style=\"font-family:f" + std::to_string(i) + ";font-size:" + std::to_string(i % 20 + 1) +
                "px\">x</span>";
    html += "</p><div style=\"font-size:300px\">M</div>";
    pvhtml::Page page;
    page.Load(html, "/data/home.htm");
    const int height = page.Layout(4000, 1);
    EXPECT_EQ(page.Typefaces(), pvhtml::kMaxPageTypefaces);
    EXPECT_LT(height, 200);
    EXPECT_NE(page.Text().find('M'), std::string::npos);

    page.Load("<p style=\"font-size:10px\">a</p><div style=\"font-size:300px\">M</div>", "/data/home.htm");
    EXPECT_GT(page.Layout(4000, 1), 300);
    EXPECT_LE(page.Typefaces(), 4u);
}

// The page's background is drawn where the clip asks and nowhere else, so a paint of a small
// part of a very wide page costs only that part.
TEST_F(PageTest, BackgroundIsDrawnOnlyInsideTheClip)
{
    scratch.write("pics/blue.bmp", solidBmp(16, 16, RGB(0, 0, 255)));
    pvhtml::Page page;
    page.Load("<body background=\"pics/blue.bmp\"><div style=\"width:20000px\">wide</div></body>",
              scratch.path("page.htm"));
    page.Layout(400, 300);
    Canvas canvas(400, 300);
    page.Draw(&canvas.dc, -9000, 0, CRect(100, 100, 150, 150));
    EXPECT_TRUE(bluish(canvas.at(120, 120)));
    EXPECT_EQ(canvas.at(50, 50), RGB(255, 255, 255));
    EXPECT_EQ(canvas.at(300, 250), RGB(255, 255, 255));
}

// A cell padding near the end of int puts a table's boxes at the ends of its range: the borders,
// clips and markers are drawn without their edges overflowing (the sanitizer build stops on one),
// the table's borders showing at both ends of the page and nothing beyond it.
TEST_F(PageTest, BoxesAtTheEndsOfIntAreDrawn)
{
    pvhtml::Page page;
    page.Load("<table border=2 cellpadding=777777777><td>><tr><td>d a<ul><li style=\"border:3px solid red\">b</li>"
              "</ul></td></table>",
              scratch.path("page.htm"));
    const int height = page.Layout(320, 200);
    ASSERT_GT(height, 200);
    const auto ink = [](COLORREF c) { return c != RGB(255, 255, 255); };
    // The top of the page: the table's top left corner, its top and left borders running on past
    // the canvas's right and bottom edges.
    Canvas top(320, 200);
    page.Draw(&top.dc, 0, 0, CRect(0, 0, 320, 200));
    int y = 0, x = 0;
    while (y < 40 && !top.any(CRect(0, y, 320, y + 1), ink)) ++y;
    while (x < 40 && !ink(top.at(x, y))) ++x;
    ASSERT_LT(y, 40);
    ASSERT_LT(x, 40);
    EXPECT_TRUE(ink(top.at(319, y)));
    EXPECT_TRUE(ink(top.at(x, 199)));
    // The bottom of the page: the left border comes down to the bottom border, which runs on past
    // the right edge; below the page nothing.
    Canvas bottom(320, 200);
    page.Draw(&bottom.dc, 0, -(height - 100), CRect(0, 0, 320, 200));
    EXPECT_TRUE(ink(bottom.at(x, 0)));
    int b = 99;
    while (b > 0 && !ink(bottom.at(319, b))) --b;
    EXPECT_GT(b, 50);
    EXPECT_FALSE(bottom.any(CRect(0, 101, 320, 200), ink));
    // The right end of the page: the table's right border, and nothing beyond it.
    Canvas right(320, 200);
    page.Draw(&right.dc, -(page.Width() - 100), 0, CRect(0, 0, 320, 200));
    EXPECT_TRUE(right.any(CRect(50, 100, 101, 101), ink));
    EXPECT_FALSE(right.any(CRect(101, 0, 320, 200), ink));
    // Far beyond the page's right end, nothing is drawn at all.
    Canvas beyond(320, 200);
    page.Draw(&beyond.dc, -2000000000, -2000000000, CRect(0, 0, 320, 200));
    EXPECT_EQ(beyond.inkRows(), 0);
}

// Once the program is asked to end, a page's load or layout gives up and the page shows
// nothing, so that the close is not kept waiting; a page after that request is forgotten lays
// out as before.
TEST_F(PageTest, ARequestToEndDropsThePageInHand)
{
    const std::string html = "<div style=\"float:left;width:20px\">a</div><p>words to lay out</p>";
    pvhtml::Page page;
    page.Load(html, scratch.path("page.htm"));
    PvNoteTerminateRequest();
    EXPECT_EQ(page.Layout(320, 200), 0);
    EXPECT_EQ(page.Text(), "");
    page.Load(html, scratch.path("page.htm"));
    EXPECT_EQ(page.Text(), "");
    PvForgetTerminateRequest();
    page.Load(html, scratch.path("page.htm"));
    EXPECT_GT(page.Layout(320, 200), 0);
    EXPECT_NE(page.Text().find("words"), std::string::npos);
}

TEST(Addresses, ResolveAndFilePaths)
{
    struct Case {
        const char* base;
        const char* address;
        const char* resolved;
        const char* file;
    } const cases[] = {
        {"/data/media/home.htm", "cal.htm", "/data/media/cal.htm", "/data/media/cal.htm"},
        {"/data/media/home.htm", "photos\\a b.jpg", "/data/media/photos\\a b.jpg", "/data/media/photos/a b.jpg"},
        {"C:\\media\\home.htm", "x.htm", "C:\\media\\x.htm", "C:/media/x.htm"},
        {"/data/home.htm", "http://example.org/", "http://example.org/", ""},
        {"/data/home.htm", "ext://handbook/", "ext://handbook/", ""},
        {"/data/home.htm", "/abs/page.htm", "/abs/page.htm", "/abs/page.htm"},
        {"/data/home.htm", "file:///tmp/a%20b.htm", "file:///tmp/a%20b.htm", "/tmp/a b.htm"},
        {"", "page.htm", "page.htm", "page.htm"},
        {"/data/home.htm#top", "#OUT:BLANK", "/data/home.htm#OUT:BLANK", "/data/home.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(pvhtml::ResolveAddress(c.base, c.address), c.resolved);
        EXPECT_EQ(pvhtml::FilePathOf(c.resolved), c.file);
    }
    EXPECT_EQ(pvhtml::SchemeOf("C:\\x"), "");
    EXPECT_EQ(pvhtml::SchemeOf("MailTo:a@b"), "mailto");
}

namespace {

std::string Repeated(int n, const std::function<std::string(int)>& piece)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += piece(i);
    return out;
}

}  // namespace

// A sheet that imports itself, under whatever name of its file, or through another sheet,
// recursed until the stack ran out. Each sheet reaches a page once, a sheet that cannot be read
// is skipped, and the rules of all of them apply.
TEST_F(PageTest, StyleSheetsThatImportThemselvesLoadOnce)
{
    scratch.write("site.css", "@import url(site.css); b {color:red}");
    scratch.write("Data/details.css", "@import url(" + scratch.path("Data/details.css") + "); b {color:red}");
    scratch.write("dot.css", "@import url(./DOT.CSS);\n@import url(\"dot.css\"); b {color:red}");
    scratch.write("a.css", "@import url(b.css); b {color:red}");
    scratch.write("b.css", "@import url(a.css); @import url(missing.css); @import url(folder.css); i {color:red}");
    std::filesystem::create_directories(scratch.path("folder.css"));
    for (const char* sheet : {"site.css", "Data/details.css", "dot.css", "a.css"}) {
        SCOPED_TRACE(sheet);
        const std::string html = std::string("<link rel=stylesheet href=\"") + sheet +
                                 "\"><b><font size=7>MMMM</font></b><p><i><font size=7>MMMM</font></i>";
        Canvas canvas(400, 300);
        canvas.draw(html, scratch.path("page.htm"));
        EXPECT_TRUE(canvas.any(CRect(0, 0, 400, 80), reddish));
        if (std::string(sheet) == "a.css") {
            EXPECT_TRUE(canvas.any(CRect(0, 80, 400, 300), reddish));
        }
    }

    // A chain of more sheets than a page may have: the page loads, and says it was cut.
    for (int i = 0; i < 100; ++i)
        scratch.write("chain" + std::to_string(i) + ".css", "@import url(chain" + std::to_string(i + 1) + ".css);");
    pvhtml::Page page;
    page.Load("<link rel=stylesheet href=chain0.css><p>text</p>", scratch.path("page.htm"));
    page.Layout(400, 300);
    EXPECT_TRUE(page.Cut());
    EXPECT_NE(page.Text().find("text"), std::string::npos);
}

// An import may name its sheet as a string, in either quotes, or inside url( ) with blanks, and
// may be followed by media: each form loads the sheet.
TEST_F(PageTest, EveryFormOfAnImportLoadsItsSheet)
{
    scratch.write("red.css", "b {color:red}");
    for (const char* rule : {"@import url(red.css);", "@import \"red.css\";", "@import 'red.css';",
                             "@import url( red.css );", "@import url( \"red.css\" );", "@import \"red.css\" screen;"}) {
        SCOPED_TRACE(rule);
        scratch.write("site.css", rule);
        Canvas canvas(400, 100);
        canvas.draw("<link rel=stylesheet href=\"site.css\"><b><font size=7>MMMM</font></b>", scratch.path("page.htm"));
        EXPECT_TRUE(canvas.any(CRect(0, 0, 400, 100), reddish));
    }
}

// A PNG of one colour (small on disk, large decoded).
std::string LargePng(int w, int h)
{
    CBitmap bm;
    EXPECT_TRUE(bm.CreateBitmap(w, h, 1, 32, nullptr));
    char tmpl[] = "/tmp/pvpngXXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    EXPECT_TRUE(bm.PvSavePng(tmpl));
    std::ifstream in(tmpl, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(tmpl);
    return bytes;
}

// Small pages that cost seconds or gigabytes: what reaches the layout engine is bounded, the
// page shows what comes before the bound, and a page cut at one says so once at its end.
TEST_F(PageTest, HostilePagesAreCutAtTheirBoundsAndSaySoOnce)
{
    struct Case {
        const char* name;
        std::string html;
        const char* shown;  // text that must still show
    };
    const std::string divs5000 = Repeated(5000, [](int) { return "<div>x</div>"; });
    // Forty different files of 2048 x 2048 pixels, 16 MB each once decoded.
    const std::string photo = LargePng(2048, 2048);
    const std::string photos = Repeated(40, [&](int i) {
        return "<img width=10 height=10 src=\"" + scratch.write("big" + std::to_string(i) + ".png", photo) + "\">";
    });
    const Case cases[] = {
        {"forty large photos", "<p>before</p>" + photos + "<p>after the photos</p>", "after the photos"},
        {"alternating floats",
         Repeated(2000,
                  [](int i) {
                      return std::string("<div style=\"float:") + (i % 2 ? "right" : "left") +
                             ";width:" + std::to_string(10 + i % 7) + "px\">f" + std::to_string(i) + "</div>";
                  }),
         "f1999"},
        {"a selector of 2000 :not() over 5000 divs",
         "<style>div" + Repeated(2000, [](int i) { return ":not(.c" + std::to_string(i) + ")"; }) +
             "{color:red}</style><p>first</p>" + divs5000,
         "first"},
        {":not() nested 2000 deep",
         "<style>div" + Repeated(2000, [](int) { return ":not("; }) + ".a" + std::string(2000, ')') +
             "{color:red}</style><p>first</p>" + divs5000,
         "first"},
        {"a selector of 100,000 parts",
         "<style>div" + Repeated(100000, [](int i) { return std::string(i % 2 ? ">" : " ") + "div"; }) +
             "{color:red}</style><p>first</p>",
         "first"},
        {"the same selector in a style element where the tags are read by other rules",
         "<svg><style>div" + Repeated(2000, [](int i) { return ":not(.c" + std::to_string(i) + ")"; }) +
             "{color:red}</style></svg><p>first</p>" + Repeated(2900, [](int) { return "<div>x</div>"; }),
         "first"},
        {"positioned boxes",
         Repeated(1000,
                  [](int i) {
                      return "<div style=\"position:absolute;left:" + std::to_string(i % 300) +
                             "px;top:" + std::to_string(i % 200) + "px\">p" + std::to_string(i) + "</div>";
                  }),
         "p999"},
        {"50,000 elements", Repeated(50000, [](int) { return "<span>w</span>"; }), "w"},
        {"2 MB of words", Repeated(300000, [](int i) { return "word" + std::to_string(i % 10) + " "; }), "word0"},
        {"a 2 MB style element, then text",
         "<style>" + Repeated(200000, [](int) { return ".a b{}\n"; }) + "</style><p>after the style</p>",
         "after the style"},
        {"a long table, then floats beside it",
         "<table>" + Repeated(600, [](int i) { return "<tr><td>r" + std::to_string(i) + "</td><td>s</td></tr>"; }) +
             "</table>" +
             Repeated(250,
                      [](int i) {
                          return std::string("<div style=\"float:") + (i % 2 ? "right" : "left") +
                                 ";width:" + std::to_string(20 + i % 60) + "%\">f" + std::to_string(i) + "</div>";
                      }),
         "r599"},
        // The block that holds these floats is a cell the engine makes itself around the row.
        {"floats in a block the engine makes around a row, laid out again line by line",
         "<div style=\"display:table-row\"91t-<st><div><div><div><li>><div>dntiv><div "
         "style=\"float:right;widtht:8px\">f7</div><div style=\"float:left;widteight:9px\">f8</div><div "
         "style=\"float:right;width:49%;height:1px\">f9</div><\x10"
         "div style=\"float:left;width:50%;height:2px\">f10</div><div style=\"float:right;wi:1px\">f11</div><div "
         "style=\"float:left;widtpx\">f12</div><v style=\"float:right;height:7px\">f6</div><div "
         "style=\"float:right;widthx\">f7</div><div style=\"float:left;wt:9px\">ff11</div><div "
         "style=\"float:left;wi:4px\">f12</div><t:left;widiv style=\"float:right;w%;height:4px\">f3</div><div "
         "style=\"float:left;widteight:5px\">f4</div><div style=\"float:right;width:45%;height:6px\">f5</div><div "
         "style=\"float:left;wi:7px\">f6</div><div style=\"float:right;widtpx\">f7</div><div "
         "style=\"float:left;8%;height:9px\">f8</div><div "
         "style=\"float:right;width:49%;height:1px\">f9</div>ight:2px\">f10</div><div "
         "style=\"float:right;width:51%;hei\">f11</div><div style=\"float:left;wt:4px\">f12</di",
         "f3"},
        // Shaping a cluster takes time that grows with the square of its marks.
        {"a letter carrying 20,000 marks", "<p>first a" + Repeated(20000, [](int) { return "\xCC\x81"; }) + " b</p>",
         "first"},
        {"a row of more cells than a table holds",
         "<table>" + Repeated(300, [](int) { return "<tr><td>r</td></tr>"; }) + "<tr>" +
             Repeated(1200, [](int) { return "<td>c</td>"; }) + "</tr></table>",
         "r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pvhtml::Page page;
        page.Load(c.html, "/data/home.htm");
        page.Layout(400, 300);
        Canvas canvas(400, 300);
        page.Draw(&canvas.dc, 0, 0, CRect(0, 0, 400, 300));
        EXPECT_TRUE(page.Cut());
        const std::string text = page.Text();
        EXPECT_EQ(Occurrences(text, kCutNote), 1u);
        EXPECT_NE(text.find(c.shown), std::string::npos);
        EXPECT_LT(text.size(), pvhtml::kMaxText + 100);
        EXPECT_LE(page.ImageBytes(), pvhtml::kMaxPageImageBytes);
    }

    // An ordinary page is shown whole and says nothing.
    pvhtml::Page page;
    page.Load("<style>p:not(.x) b {color:red}</style><table><tr><td colspan=2 rowspan=2>a</td><td>b</td></tr>"
              "<tr><td>c</td></tr></table><p><b>end</b></p><div style=\"float:left\">f</div>",
              "/data/home.htm");
    page.Layout(400, 300);
    EXPECT_FALSE(page.Cut());
    EXPECT_EQ(page.Text().find(kCutNote), std::string::npos);
    EXPECT_NE(page.Text().find("end"), std::string::npos);
}

// The engine compared each class a rule asks for with every class of the element, for every rule:
// thousands of classes under thousands of rules took seconds. Elements of many classes answer
// the rules of the page's sheets from an index of their own, as the engine would.
TEST_F(PageTest, ElementsOfManyClassesAreStyledByTheirClasses)
{
    const std::string classes =
        Repeated(60, [](int i) { return std::string(i % 7 ? " c" : " C") + std::to_string(i); });
    auto red = [&](const std::string& style, const std::string& own = "") {
        pvhtml::Page page;
        page.Load("<style>" + style + "</style><body leftmargin=0 topmargin=0><p class=\"" + classes + own +
                      "\"><font size=7><b>MMMM</b></font></p>",
                  "/data/home.htm");
        page.Layout(400, 300);
        Canvas canvas(400, 300);
        page.Draw(&canvas.dc, 0, 0, CRect(0, 0, 400, 300));
        EXPECT_FALSE(page.Cut());
        return canvas.any(CRect(0, 0, 400, 150), reddish);
    };
    const struct Case {
        const char* style;
        bool red;
    } cases[] = {
        {".c59{color:red}", true},
        {".c14{color:red}", true},  // written "C14": letters compare in either case
        {".C1.c2.c58{color:red}", true},
        {"p.c1.c2{color:red}", true},
        {"div.c1.c2{color:red}", false},
        {".c1.c60{color:red}", false},
        {".c1.c59:not(.c3){color:red}", false},
        {".c1.c59:not(.x){color:red}", true},
        {"body .c1.c2 font{color:red}", true},
        {".c1.c2#x{color:red}", false},
        {".c1.c2[title]{color:red}", false},
        {".c5.c6{color:red} .c7.c8{color:black}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(red(c.style), c.red);
    }
    EXPECT_TRUE(red(".c1.c2#x{color:red}", "\" id=\"x"));
}

// A match costs what it walks: the engine compares each class asked for (inside a ":not()", where
// no index answers) with every class of the element, and searches the whole of a value for a
// piece of it. A page of such matches over long lists and values meets its bound that much sooner.
TEST_F(PageTest, SelectorWorkCountsTheClassesAndValuesAMatchWalks)
{
    auto work = [](const std::string& style, const std::string& attributes) {
        pvhtml::Page page;
        page.Load("<style>" + style + "</style>" + Repeated(10, [&](int) { return "<p " + attributes + ">p</p>"; }),
                  "/data/home.htm");
        return page.SelectorPartWork();
    };
    const std::string manyClasses =
        "class=\"" + Repeated(4000, [](int i) { return "c" + std::to_string(i) + " "; }) + "\"";
    const std::string longTitle = "title=\"" + std::string(1u << 20, 'y') + "\"";
    const struct Case {
        const char* name;
        std::string style, shortAttributes, longAttributes;
    } cases[] = {
        {"classes inside :not()", Repeated(10, [](int i) { return "p:not(.x" + std::to_string(i) + "){color:red}"; }),
         "class=\"c1 c2\"", manyClasses},
        {"a piece of a value", Repeated(10, [](int i) { return "[title*=x" + std::to_string(i) + "]{color:red}"; }),
         "title=\"y\"", longTitle},
        {"the end of a value", Repeated(10, [](int i) { return "[title$=x" + std::to_string(i) + "]{color:red}"; }),
         "title=\"y\"", longTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 100 matches, each walking 4000 classes or a megabyte more.
        EXPECT_GE(work(c.style, c.longAttributes), work(c.style, c.shortAttributes) + 100 * 60);
    }
}

// A span below 1 sent the engine's grid before its first row or column, where it read what lay
// before it (pages 21,945 px high, 32,524 px wide, and a heap the fuzzer found damaged): a row
// standing in a row makes a table of the engine's own that no walk of ours reached. Such a span is
// read as 1, wherever its cell stands.
TEST_F(PageTest, ASpanBelowOneIsReadAsOne)
{
    const char* const spans[] = {"rowspan=0", "rowspan=-3", "colspan=0", "colspan=-5", "rowspan=0 colspan=0"};
    const char* const pages[] = {
        "<svg><tr><tr><td %s>x<td>y</svg><p>z",
        ("<div style=\"display:table-row\"><div style=\"display:table-row\"><span style=\"display:table-cell\" %s>"
         "x</span></div></div><p>z"),
        "<table><tr><td %s>x<td>y<tr><td>a<td>b</table><p>z",
    };
    auto size = [](const std::string& html) {
        pvhtml::Page page;
        page.Load(html, "/data/home.htm");
        const int height = page.Layout(400, 300);
        return std::make_pair(page.Width(), height);
    };
    for (const char* shape : pages) {
        char one[512];
        std::snprintf(one, sizeof one, shape, "rowspan=1");
        for (const char* span : spans) {
            char html[512];
            std::snprintf(html, sizeof html, shape, span);
            SCOPED_TRACE(html);
            EXPECT_EQ(size(html), size(one));
        }
    }
}

// A cell that spans 2^31 columns made the engine fill a grid row of that many slots (16 GB); a
// span past what the table can hold is held to it, as is a row span past the table's rows.
TEST_F(PageTest, TableSpansAreHeldToWhatTheTableCanHold)
{
    const char* tiny = "<html><body><table><tr><td colspan=2147483647>x</td></tr></table></body></html>";
    for (const std::string& html :
         {std::string(tiny), std::string("<table><tr><td rowspan=2147483647 colspan=99999999>x</td></tr></table>"),
          std::string("<div style=\"display:table\"><div style=\"display:table-cell\" colspan=2147483647>x</div>"
                      "</div>"),
          // Rows and cells standing alone, which the engine wraps in a table of its own.
          std::string("<div style=\"display:table-row\"><span style=\"display:table-cell\" colspan=2147483647>x"
                      "</span></div>"),
          std::string("<svg><tr><td colspan=2147483647>x<td>b</tr><tr><td>c</svg>")}) {
        SCOPED_TRACE(html);
        pvhtml::Page page;
        page.Load(html, "/data/home.htm");
        page.Layout(400, 300);
        EXPECT_NE(page.Text().find('x'), std::string::npos);
    }

    // Each column spanned costs its spacing: 5000 columns would make the table 50,000 px wide.
    pvhtml::Page page;
    page.Load("<body leftmargin=0><table cellspacing=10><tr><td colspan=5000>x</td></tr><tr><td>y</td></tr>"
              "</table>",
              "/data/home.htm");
    page.Layout(400, 300);
    EXPECT_LE(page.Width(), 1001 * 10 + 100);
    EXPECT_NE(page.Text().find('y'), std::string::npos);
}

// An image file is decoded once however a page names it, shared by the pages that show it, and
// freed when none does; an image past a page's bound is left out but keeps its box.
TEST_F(PageTest, AnImageIsDecodedOnceAndFreedWhenNoPageShowsIt)
{
    const std::string file = scratch.write("pics/blue.bmp", solidBmp(40, 20, RGB(0, 0, 255)));
    const std::string names[] = {"pics/blue.bmp",
                                 "./pics/blue.bmp",
                                 "pics//blue.bmp",
                                 "pics/../pics/blue.bmp",
                                 "PICS/Blue.BMP",
                                 "pics\\blue.bmp",
                                 file,
                                 "file://" + file};
    std::string html = "<body leftmargin=0 topmargin=0>";
    for (const auto& name : names) html += "<img src=\"" + name + "\">";
    const size_t held = pvhtml::ImageBytesHeld(), decodes = pvhtml::ImageDecodes();
    {
        pvhtml::Page first, second;
        first.Load(html, scratch.path("page.htm"));
        second.Load(html, scratch.path("page.htm"));
        EXPECT_EQ(pvhtml::ImageDecodes() - decodes, 1u);
        EXPECT_EQ(pvhtml::ImageBytesHeld() - held, 40u * 20 * 4);
        // Every name shows the picture.
        first.Layout(400, 300);
        Canvas canvas(400, 300);
        first.Draw(&canvas.dc, 0, 0, CRect(0, 0, 400, 300));
        for (size_t i = 0; i < std::size(names); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_TRUE(bluish(canvas.at(int(i) * 40 + 20, 10)));
        }
        EXPECT_FALSE(first.Cut());
        // A page that goes on to another lets go of its images; the other page still has it.
        first.Load("<p>text</p>", scratch.path("page.htm"));
        EXPECT_EQ(first.ImageBytes(), 0u);
        EXPECT_EQ(pvhtml::ImageBytesHeld() - held, 40u * 20 * 4);
    }
    EXPECT_EQ(pvhtml::ImageBytesHeld(), held);

    // Past the page's bound the rest are left out, once each, in boxes of their own size.
    const std::string photo = LargePng(2048, 2048);
    const size_t fit = pvhtml::kMaxPageImageBytes / (2048u * 2048 * 4);
    std::string many;
    for (size_t i = 0; i < fit + 3; ++i)
        many += "<img src=\"" + scratch.write("p" + std::to_string(i) + ".png", photo) + "\">";
    const size_t before = pvhtml::ImageDecodes();
    pvhtml::Page page;
    page.Load(many + many + "<p>end</p>", scratch.path("page.htm"));
    EXPECT_EQ(pvhtml::ImageDecodes() - before, fit);
    EXPECT_EQ(page.ImageBytes(), fit * 2048 * 2048 * 4);
    page.Layout(400, 300);
    EXPECT_TRUE(page.Cut());
    EXPECT_EQ(Occurrences(page.Text(), kCutNote), 1u);
    EXPECT_GE(page.Height(), int(2 * (fit + 3)) * 2048);

    // A program asked to end decodes no more.
    PvNoteTerminateRequest();
    const size_t asked = pvhtml::ImageDecodes();
    pvhtml::Page ending;
    ending.Load("<img src=\"" + scratch.write("late.png", photo) + "\">", scratch.path("page.htm"));
    CBitmap late;
    EXPECT_FALSE(late.PvLoadImageMemory(photo.data(), photo.size()));
    PvForgetTerminateRequest();
    EXPECT_EQ(pvhtml::ImageDecodes(), asked);
    EXPECT_TRUE(late.PvLoadImageMemory(photo.data(), photo.size()));
}
