// The grid demo driven by PV_SCRIPT with the mouse, its screenshots checked by pixels: a header
// border dragged (wider, then hidden), Ctrl+End and Ctrl+Home, Undo; a click on a cell's text
// that starts editing; a selection held below the grid.
// The select window's layout: the column headers on y 44-61 with grid lines (RGB 128,128,128)
// through the headers and the cells, cells from y 63 on, 16 pixels a row, the columns 80 wide
// from x 78 (B|C border at 238).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/gdi/gdi.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kGridLine = 0x808080;

struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0x00RRGGBB
    uint32_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; }
    bool Dark(int x, int y) const
    {
        const uint32_t v = At(x, y);
        return ((v >> 16) & 0xFF) < 100 && ((v >> 8) & 0xFF) < 100 && (v & 0xFF) < 100;
    }
};

Shot Load(const fs::path& png)
{
    Shot s;
    CBitmap bm;
    if (!bm.PvLoadImageFile(png.c_str())) return s;
    BITMAP info{};
    bm.GetBitmap(&info);
    s.w = info.bmWidth;
    s.h = info.bmHeight;
    s.px.resize(size_t(s.w) * size_t(s.h));
    bm.GetBitmapBits(DWORD(s.px.size() * 4), s.px.data());
    return s;
}

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GridDemoMouseE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("pv-griddemo-mouse-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(m_dir);
    }
    // Runs "pv_griddemo MODE" headless with the script; answers its standard output.
    std::string Run(const std::string& mode, const std::string& script)
    {
        const fs::path file = m_dir / "script.txt", out = m_dir / "out.txt", boxes = m_dir / "boxes.log";
        std::ofstream(file) << script;
        const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + file.string() + "' PV_MSGBOX_LOG='" +
                                boxes.string() + "' '" + PV_GRIDDEMO_PATH + "' " + mode + " > '" + out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_FALSE(fs::exists(boxes)) << ReadAll(boxes);
        return ReadAll(out);
    }
    fs::path Png(const std::string& name) const { return m_dir / (name + ".png"); }
    fs::path m_dir;
};

// The x of every grid line that runs unbroken through the rows y0..y1, left of x1.
std::vector<int> VerticalLines(const Shot& s, int x0, int x1, int y0, int y1)
{
    std::vector<int> xs;
    for (int x = x0; x < x1; ++x) {
        bool all = true;
        for (int y = y0; y <= y1 && all; ++y) all = s.At(x, y) == kGridLine;
        if (all) xs.push_back(x);
    }
    return xs;
}

std::string Join(const std::vector<int>& v)
{
    std::string s;
    for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

}  // namespace

// Every column's header divider stands where its cells' border is, after a border is dragged 20
// px right, after Ctrl+End and Ctrl+Home, after Undo and after the border is dragged 97 px left
// (the column hidden).
TEST_F(GridDemoMouseE2E, HeaderDividersStayOnTheCellBordersAfterResizeHideAndUndo)
{
    const std::string out = Run(
        "select", "wait 300\nscreenshot " + Png("0-start").string() + "\ndrag 238 51 258 51\nwait 300\nscreenshot " +
                      Png("1-wider").string() + "\nkey END ctrl\nwait 200\nkey HOME ctrl\nwait 200\nscreenshot " +
                      Png("2-scrolled").string() + "\nkey Z ctrl\nwait 200\nscreenshot " + Png("3-undone").string() +
                      "\ndrag 238 51 141 51\nwait 300\nscreenshot " + Png("4-hidden").string() + "\nquit\n");
    EXPECT_NE(out.find("undo 1\n"), std::string::npos) << "the hiding is the one step left: " << out;
    struct Step {
        const char* name;
        size_t nColumns;  // column borders right of the row headers
        int nBWidth;      // from B's left border to the next one
    };
    const Step steps[] = {
        {"0-start", 8, 80}, {"1-wider", 8, 100}, {"2-scrolled", 8, 100}, {"3-undone", 8, 80}, {"4-hidden", 7, 80},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Shot s = Load(Png(step.name));
        ASSERT_GT(s.w, 760);
        const std::vector<int> headers = VerticalLines(s, 60, 760, 45, 58);
        const std::vector<int> cells = VerticalLines(s, 60, 760, 64, 520);
        EXPECT_EQ(Join(headers), Join(cells));
        ASSERT_EQ(cells.size(), step.nColumns + 1) << Join(cells);  // with the row headers' right edge
        EXPECT_EQ(cells[2] - cells[1], step.nBWidth);
    }
}

namespace {

// The runs of columns with dark (text) pixels inside the box: one per glyph, or per group of
// touching glyphs.
std::vector<std::pair<int, int>> GlyphRuns(const Shot& s, int x0, int x1, int y0, int y1)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = x0; x <= x1; ++x) {
        bool dark = false;
        for (int y = y0; y <= y1 && !dark; ++y) dark = s.Dark(x, y);
        if (dark && (runs.empty() || runs.back().second != x - 1))
            runs.emplace_back(x, x);
        else if (dark)
            runs.back().second = x;
    }
    return runs;
}

// The columns of the box whose pixels differ between the two pictures.
std::vector<int> ChangedColumns(const Shot& a, const Shot& b, int x0, int x1, int y0, int y1)
{
    std::vector<int> xs;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            if (a.At(x, y) != b.At(x, y)) {
                xs.push_back(x);
                break;
            }
    return xs;
}

}  // namespace

// A click between two characters of a cell's text starts editing with the text where the
// inactive cell drew it: the only pixels that change are the caret's, at the click. The typed
// character lands there.
TEST_F(GridDemoMouseE2E, AClickEditsWhereItLandsWithTheTextInPlace)
{
    struct Case {
        const char* name;
        const char* mode;
        int x0, y0, x1, y1;  // inside the cell's grid lines
        size_t nBefore;      // the click falls between glyph run nBefore - 1 and nBefore
        const char* typed;   // typed after the click, then Enter
        const char* expect;  // in the demo's output
    };
    const Case cases[] = {
        // "R11C1" in the select window's column A.
        {"plain text", "select", 79, 223, 157, 237, 2, "X", " R1X1C1 "},
        // "(555) ___-____" in the masked window's phone cell.
        {"masked phone", "masked", 189, 63, 407, 85, 2, nullptr, "cell Phone: \"555\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.mode, "wait 300\nscreenshot " + Png("inactive").string() + "\nquit\n");
        const Shot inactive = Load(Png("inactive"));
        ASSERT_GT(inactive.w, c.x1);
        const auto runs = GlyphRuns(inactive, c.x0, c.x1, c.y0, c.y1);
        ASSERT_GT(runs.size(), c.nBefore);
        const int x = (runs[c.nBefore - 1].second + runs[c.nBefore].first + 1) / 2;
        const int y = (c.y0 + c.y1) / 2;
        const std::string click = "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 300\n";
        const std::string out =
            Run(c.mode, "wait 300\n" + click + "screenshot " + Png("editing").string() + "\n" +
                            (c.typed ? std::string("char ") + c.typed + "\nkey ENTER\n" : "") + "quit\n");
        EXPECT_NE(out.find(c.expect), std::string::npos) << out;
        const Shot editing = Load(Png("editing"));
        ASSERT_EQ(editing.w, inactive.w);
        const std::vector<int> changed = ChangedColumns(inactive, editing, c.x0, c.x1, c.y0 + 1, c.y1 - 1);
        ASSERT_FALSE(changed.empty()) << "a caret shows";
        EXPECT_LE(changed.size(), 3u) << "only the caret changed: " << Join(changed);
        EXPECT_LE(std::abs(changed.front() - x), 3) << "the caret at the click (x " << x << "): " << Join(changed);
    }
}

// A press on a cell held below the grid scrolls it to the last row with the selection following:
// the bottom row shown is selected.
TEST_F(GridDemoMouseE2E, ASelectionHeldBelowTheGridScrollsAndFollows)
{
    const std::string out =
        Run("select", "wait 300\npress 160 101\nmove 160 300\nmove 160 600\nwait 1500\nscreenshot " +
                          Png("held").string() + "\nrelease 160 600\nwait 100\nquit\n");
    // Rows 1-31 show at first; the selection runs from B3 to the last row.
    EXPECT_NE(out.find("selection 3,2-40,2\n"), std::string::npos) << out;
    const Shot s = Load(Png("held"));
    ASSERT_GT(s.w, 230);
    int dark = 0, all = 0;
    for (int y = 543; y <= 557; ++y)
        for (int x = 160; x <= 230; ++x, ++all) dark += s.Dark(x, y);
    EXPECT_GT(dark * 2, all) << "the bottom row's B cell is drawn selected";
}
