// The grid demo driven by PV_SCRIPT: a click and typed text are stored when Enter leaves the
// cell; "25" in the cell that takes 10 to 20 shows one warning and stays in its editor.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../e2epixels.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the demo headless with a script; answers its standard output.
std::string RunDemo(const fs::path& dir, const std::string& script, const fs::path& msgboxLog)
{
    const fs::path scriptFile = dir / "script.txt", out = dir / "out.txt";
    std::ofstream(scriptFile) << script;
    const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + scriptFile.string() + "' PV_MSGBOX_LOG='" +
                            msgboxLog.string() + "' '" + PV_GRIDDEMO_PATH + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ReadAll(out);
}

// "cell 50001,2 at 276 126" lines: where the demo says its cells lie on the screen.
std::map<std::string, std::string> CellPoints(const std::string& out)
{
    std::map<std::string, std::string> points;
    std::istringstream in(out);
    std::string kind, cell, at, x, y;
    while (in >> kind >> cell >> at >> x >> y)
        if (at == "at") points[kind + " " + cell] = x + " " + y;
    return points;
}

TEST(GridDemoE2E, TypedTextIsStoredAndAnInvalidGradeStaysWithOneWarning)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto points = CellPoints(RunDemo(dir, "quit\n", dir / "layout-boxes.log"));
    ASSERT_EQ(points.count("cell 50001,2"), 1u);
    ASSERT_EQ(points.count("graded 50001,3"), 1u);

    const fs::path boxes = dir / "boxes.log", shot = dir / "editing.png";
    const std::string out = RunDemo(dir,
                                    "click " + points["cell 50001,2"] + "\n" +
                                        "char Hello\n"
                                        "key ENTER\n"
                                        "click " +
                                        points["graded 50001,3"] + "\n" +
                                        "char 25\n"
                                        "screenshot " +
                                        shot.string() + "\n" +
                                        "key ENTER\n"
                                        "quit\n",
                                    boxes);
    EXPECT_NE(out.find("value 50001,2: Hello\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("value 50001,3"), std::string::npos) << "the refused grade is not stored\n" << out;
    const std::string log = ReadAll(boxes);
    EXPECT_NE(log.find("\"text\": \"Grades run from 10 to 20.\""), std::string::npos) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "exactly one box\n" << log;
    EXPECT_GT(fs::file_size(shot), 1000u);
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

// Ctrl+Z takes the typed value back and Ctrl+R brings it again; the screenshots show both.
TEST(GridDemoE2E, CtrlZTakesTypedTextBackAndCtrlRBringsItAgain)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-undo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto points = CellPoints(RunDemo(dir, "quit\n", dir / "layout-boxes.log"));
    ASSERT_EQ(points.count("cell 50001,2"), 1u);
    const std::string typed = "click " + points["cell 50001,2"] + "\nchar Hello\nkey ENTER\n";
    const fs::path undone = dir / "undone.png", redone = dir / "redone.png";
    const std::string afterUndo =
        RunDemo(dir, typed + "key Z ctrl\nscreenshot " + undone.string() + "\nquit\n", dir / "boxes1.log");
    // The demo makes its values up in FetchStoredStyle, so Undo stores back the one shown before.
    EXPECT_NE(afterUndo.find("current 50001,2: \"Gia\"\nundo 0 redo 1\n"), std::string::npos) << afterUndo;
    const std::string afterRedo = RunDemo(dir,
                                          typed + "key Z ctrl\nscreenshot " + undone.string() +
                                              "\nkey R ctrl\nscreenshot " + redone.string() + "\nquit\n",
                                          dir / "boxes2.log");
    EXPECT_NE(afterRedo.find("current 50001,2: \"Hello\"\nundo 1 redo 0\n"), std::string::npos) << afterRedo;
    EXPECT_GT(fs::file_size(undone), 1000u);
    EXPECT_GT(fs::file_size(redone), 1000u);
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

bool IsWhite(uint32_t v) { return v == 0xFFFFFF; }
bool IsFace(uint32_t v) { return v == 0xC0C0C0; }

// The square of 2 * r pixels around a point the demo printed as "<name> <cell> at x y".
CRect AroundPoint(const std::string& out, const std::string& what, int rx, int ry)
{
    const auto points = CellPoints(out);
    const auto it = points.find(what);
    if (it == points.end()) return CRect();
    std::istringstream in(it->second);
    int x = 0, y = 0;
    in >> x >> y;
    return CRect(x - rx, y - ry, x + rx, y + ry);
}

}  // namespace

// Headless, with no script, the demo paints its grid, writes the screenshot at its first idle
// and ends by itself: the cells show their text on white, the header its titles on the face
// colour, and the selected block stands inverted.
TEST(GridDemo, HeadlessScreenshot)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-shot-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "griddemo.png", out = dir / "out.txt";
    const std::string cmd =
        "PV_BACKEND=headless PV_SCREENSHOT='" + shot.string() + "' '" + PV_GRIDDEMO_PATH + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string printed = ReadAll(out);
    const std::vector<uint32_t> cell = E2EPixelsIn(shot, AroundPoint(printed, "cell 50001,2", 40, 7));
    ASSERT_FALSE(cell.empty()) << printed;
    EXPECT_GT(E2ECount(cell, E2EIsDark), 20) << "the cell's text";
    EXPECT_GT(E2ECount(cell, IsWhite), int(cell.size()) / 2) << "the cell's white interior";
    const std::vector<uint32_t> header = E2EPixelsIn(shot, AroundPoint(printed, "header 0,7", 40, 7));
    ASSERT_FALSE(header.empty()) << printed;
    EXPECT_GT(E2ECount(header, E2EIsDark), 20) << "the column's title";
    EXPECT_GT(E2ECount(header, IsFace), int(header.size()) / 2) << "the header's face colour";
    // Rows 50003-50006 of columns 2-4 are selected at start: row 50004 lies two rows below 50002.
    const CRect one = AroundPoint(printed, "cell 50001,2", 40, 7), two = AroundPoint(printed, "cell 50002,2", 40, 7);
    const std::vector<uint32_t> selected = E2EPixelsIn(shot, two + CPoint(0, 2 * (two.top - one.top)));
    EXPECT_GT(E2ECount(selected, E2EIsDark), int(selected.size()) / 2) << "the selection's inverted cells";
    fs::remove_all(dir);
}

namespace {

// The screenshot's pixels (0x00RRGGBB) that have the colour of a tip's background.
int TipBackgroundPixels(const fs::path& png)
{
    E2EPixels img;
    if (!img.Load(png)) return -1;
    const COLORREF c = GetSysColor(COLOR_INFOBK);
    const uint32_t want = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    int n = 0;
    for (uint32_t v : img.px) n += v == want;
    return n;
}

// The pixels in which two screenshots differ; -1 when either cannot be read or they differ in size.
int DifferingPixels(const fs::path& a, const fs::path& b)
{
    E2EPixels one, two;
    if (!one.Load(a) || !two.Load(b) || one.width != two.width || one.height != two.height) return -1;
    int n = 0;
    for (size_t k = 0; k < one.px.size(); ++k) n += one.px[k] != two.px[k];
    return n;
}

// The rightmost near-black pixel column in [x0, x1) x [y0, y1) of a screenshot; -1 when none.
int RightmostDark(const fs::path& png, int x0, int y0, int x1, int y1)
{
    E2EPixels img;
    if (!img.Load(png)) return -2;
    int found = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (img.Inside(x, y) && img.Level(x, y) < 80) found = std::max(found, x);
    return found;
}

// The covered note at zoom 150 needs three lines and has room for two: the second line ends
// with a whole word, short of the area's right edge, instead of a word cut at the edge.
TEST(GridDemoE2E, AWrappedCoveredNoteShowsWholeWords)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-note-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "note.png";
    const std::string out = RunDemo(dir, "wait 50\nscreenshot " + shot.string() + "\nquit\n", dir / "boxes.log");
    int l = 0, t = 0, r = 0, b = 0;
    const size_t at = out.find("note 50008,6 from ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "note 50008,6 from %d %d to %d %d", &l, &t, &r, &b), 4) << out;
    // The lower line of text, inside the area's borders.
    const int right = RightmostDark(shot, l + 2, t + (b - t) / 2 + 2, r - 3, b - 2);
    ASSERT_GT(right, l) << "the second line has text";
    EXPECT_LT(right, r - 25) << "the line stops after a whole word, not at the edge";
    fs::remove_all(dir);
}

// The stored scores show in the first picture, without a repaint.
TEST(GridDemoE2E, TheScoreColumnShowsAtOnce)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-score-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "first.png";
    const std::string out = RunDemo(dir, "screenshot " + shot.string() + "\nquit\n", dir / "boxes.log");
    auto points = CellPoints(out);
    ASSERT_EQ(points.count("header 0,7"), 1u) << out;
    ASSERT_EQ(points.count("cell 50002,2"), 1u) << out;
    int x = 0, y = 0, unused = 0, rowY = 0;
    std::istringstream(points["header 0,7"]) >> x >> unused;
    std::istringstream(points["cell 50002,2"]) >> unused >> rowY;
    y = rowY;
    // Row 50,002's score, 3961, in the middle of the Score cell.
    E2EPixels px;
    ASSERT_TRUE(px.Load(shot));
    int dark = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -50; dx <= 50; ++dx)
            if (px.Inside(x + dx, y + dy) && E2EIsDark(px.At(x + dx, y + dy))) ++dark;
    EXPECT_GT(dark, 20) << "the score's digits are drawn";
    fs::remove_all(dir);
}

// The demo's other windows take the wheel as the viewer does: two notches over the selection
// window's grid scroll its rows.
TEST(GridDemoE2E, TheSelectionWindowScrollsWithTheWheel)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-wheel-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path before = dir / "before.png", after = dir / "after.png", scriptFile = dir / "script.txt";
    std::ofstream(scriptFile) << "screenshot " << before.string() << "\nwheel 250 200 -2\nwait 50\nscreenshot "
                              << after.string() << "\nquit\n";
    const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + scriptFile.string() + "' '" + PV_GRIDDEMO_PATH +
                            "' select > '" + (dir / "out.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_GT(DifferingPixels(before, after), 1000) << "the rows moved up";
    fs::remove_all(dir);
}

// Resting on the cut-off text shows it whole in a tip; two wheel notches toward the user
// scroll six rows and take the tip away, leaving no trace of it.
TEST(GridDemoE2E, TipOverACutOffTextAndTheWheelScrollsItAway)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-tip-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto points = CellPoints(RunDemo(dir, "quit\n", dir / "layout-boxes.log"));
    ASSERT_EQ(points.count("long 50002,4"), 1u);
    const fs::path tip = dir / "tip.png", wheeled = dir / "wheeled.png";
    const std::string out =
        RunDemo(dir,
                "move " + points["long 50002,4"] + "\nwait 600\nscreenshot " + tip.string() + "\nwheel " +
                    points["long 50002,4"] + " -2\nscreenshot " + wheeled.string() + "\nquit\n",
                dir / "boxes.log");
    EXPECT_NE(out.find("top 50006\n"), std::string::npos) << out;
    EXPECT_GT(TipBackgroundPixels(tip), 1000);
    EXPECT_EQ(TipBackgroundPixels(wheeled), 0);
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

}  // namespace

namespace {

// The "scores [a] [b] ..." line at exit: the scores of the first rows shown.
std::vector<std::string> Scores(const std::string& out)
{
    std::vector<std::string> v;
    const size_t at = out.find("scores ");
    if (at == std::string::npos) return v;
    std::istringstream in(out.substr(at + 7, out.find('\n', at) - at - 7));
    std::string item;
    while (in >> item) v.push_back(item.substr(1, item.size() - 2));
    return v;
}

double Number(const std::string& s) { return s.empty() ? 0.0 : std::stod(s); }

// A double click on the Score header sorts by the numbers (a second one reverses); Ctrl+Z brings
// the first order back. The screenshots show the sorted rows and the first order again.
TEST(GridDemoE2E, HeaderDoubleClickSortsTheScoresAndCtrlZTakesItBack)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-sort-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto points = CellPoints(RunDemo(dir, "quit\n", dir / "layout-boxes.log"));
    ASSERT_EQ(points.count("header 0,7"), 1u);
    const std::string top = "key HOME ctrl\n", header = "click " + points["header 0,7"] + " double\n";
    const std::vector<std::string> first = Scores(RunDemo(dir, top + "quit\n", dir / "boxes0.log"));
    ASSERT_EQ(first.size(), 6u);

    const std::string up = RunDemo(dir, top + header + "quit\n", dir / "boxes1.log");
    const std::vector<std::string> ascending = Scores(up);
    ASSERT_EQ(ascending.size(), 6u) << up;
    EXPECT_EQ(ascending[0], "-49998.5") << "numbers as numbers: the least after row 1's";
    for (size_t i = 1; i < ascending.size(); ++i) EXPECT_LE(Number(ascending[i - 1]), Number(ascending[i])) << up;
    EXPECT_NE(up.find("undo 1 redo 0\n"), std::string::npos) << up;

    const std::string down = RunDemo(dir, top + header + "wait 50\n" + header + "quit\n", dir / "boxes2.log");
    const std::vector<std::string> descending = Scores(down);
    ASSERT_EQ(descending.size(), 6u) << down;
    for (size_t i = 1; i < descending.size(); ++i) EXPECT_GE(Number(descending[i - 1]), Number(descending[i])) << down;

    const fs::path sorted = dir / "sorted.png", undone = dir / "undone.png";
    const std::string back = RunDemo(dir,
                                     top + header + "screenshot " + sorted.string() + "\nkey Z ctrl\nscreenshot " +
                                         undone.string() + "\nquit\n",
                                     dir / "boxes3.log");
    EXPECT_EQ(Scores(back), first) << back;
    EXPECT_NE(back.find("undo 0 redo 1\n"), std::string::npos) << back;
    EXPECT_EQ(ReadAll(dir / "boxes3.log"), "") << "no message";
    EXPECT_GT(fs::file_size(sorted), 1000u);
    EXPECT_GT(fs::file_size(undone), 1000u);
    EXPECT_NE(ReadAll(sorted), ReadAll(undone));
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

// Printed straight to a PDF file: the page tree counts the pages the demo printed, every page
// repeats the column headers and the frozen row, and the footer numbers the pages.
TEST(GridDemoE2E, PrintsToAPdfInPages)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-print-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path pdf = dir / "demo.pdf";
    const std::string out =
        E2EShell("PV_BACKEND=headless '" + std::string(PV_GRIDDEMO_PATH) + "' print '" + pdf.string() + "'");
    unsigned nPages = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "pages %u", &nPages), 1) << out;
    EXPECT_GT(nPages, 4u);
    const std::string bytes = ReadAll(pdf);
    EXPECT_NE(bytes.find("/Count " + std::to_string(nPages)), std::string::npos);
    if (E2EShell("command -v pdftotext").empty()) GTEST_SKIP() << "poppler-utils is not installed";
    auto pageText = [&](unsigned n) {
        return E2EShell("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf.string() +
                        "' -");
    };
    const std::string first = pageText(1), second = pageText(2), fourth = pageText(4);
    EXPECT_NE(first.find("Grid demo"), std::string::npos) << "the grid's name heads the page";
    EXPECT_NE(first.find("1/" + std::to_string(nPages)), std::string::npos);
    EXPECT_NE(second.find("2/" + std::to_string(nPages)), std::string::npos);
    EXPECT_NE(second.find("Street"), std::string::npos) << "the next columns, headers repeated";
    EXPECT_NE(fourth.find("Last name"), std::string::npos);
    EXPECT_NE(fourth.find("Baker"), std::string::npos) << "the frozen row on a later page row";
    EXPECT_EQ(fourth.find(" 54 "), std::string::npos) << "the rows of the first page row stay there";
    EXPECT_EQ(
        std::system(("pdftoppm -f 1 -l 2 -r 50 -png '" + pdf.string() + "' '" + (dir / "page").string() + "'").c_str()),
        0);
    EXPECT_TRUE(fs::exists(dir / "page-01.png") || fs::exists(dir / "page-1.png"));
    fs::remove_all(dir);
}

}  // namespace
