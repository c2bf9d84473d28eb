// The grid demo used as a spreadsheet user uses it, driven by PV_SCRIPT: a click on a cell's text
// and Ctrl+V pastes a copied block as a block, undoing a freeze of the first rows shows them
// again, and a long text spreads again once the cell that stopped it is emptied or its typing
// undone.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class GridDemoSpreadsheetE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("pv-griddemo-sheet-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(m_dir);
    }
    // Runs the demo in a mode with the script; what it printed.
    std::string Run(const std::string& mode, const std::string& script)
    {
        const fs::path scriptFile = m_dir / "script.txt", out = m_dir / "out.txt";
        std::ofstream(scriptFile) << script;
        const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + scriptFile.string() + "' PV_MSGBOX_LOG='" +
                                (m_dir / "boxes.log").string() + "' timeout 120 '" + PV_GRIDDEMO_PATH + "' " + mode +
                                " > '" + out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // "NAME at X Y" lines of a demo's start: NAME to "X Y".
    static std::map<std::string, std::pair<int, int>> Points(const std::string& out)
    {
        std::map<std::string, std::pair<int, int>> points;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.rfind(" at ");
            int x = 0, y = 0;
            if (at != std::string::npos && std::sscanf(line.c_str() + at, " at %d %d", &x, &y) == 2)
                points[line.substr(0, at)] = {x, y};
        }
        return points;
    }
    static std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

    fs::path m_dir;
};

TEST_F(GridDemoSpreadsheetE2E, AClickOnACellsTextThenCtrlVPastesTheCopiedBlock)
{
    auto p = Points(Run("", "quit\n"));
    for (const char* k : {"cell 50001,2", "cell 50002,2", "cell 50002,3", "cell 50010,2"})
        ASSERT_EQ(p.count(k), 1u) << k;
    const auto [x1, y1] = p["cell 50001,2"];
    const auto [x3, y3] = p["cell 50002,3"];
    const int nWidth = x3 - x1;
    const auto [x10, y10] = p["cell 50010,2"];
    // Copied: rows 50,001-50,002 of columns 2-3; clicked: the first letter of 50010,2's text.
    const std::string shot = (m_dir / "pasted.png").string();
    const std::string out = Run("", "click " + At(x1, y1) + "\ndrag " + At(x1, y1) + " " + At(x3, y3) +
                                        "\nkey C ctrl\nclick " + At(x10 - nWidth / 2 + 6, y10) +
                                        "\nwait 600\nkey V ctrl\nwait 300\nscreenshot " + shot + "\nquit\n");
    for (const char* line : {"value 50010,2: Gia\n", "value 50010,3: 10\n", "value 50011,2: Hal\n",
                             "value 50011,3: 11\n", "current 50010,2: \"Gia\"\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    EXPECT_TRUE(fs::exists(shot));
}

bool HaveTool(const char* name)
{
    for (const char* d : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (fs::exists(std::string(d) + name)) return true;
    return false;
}

// The same gesture under Xvfb with the SDL back end: text with tabs and line breaks that another
// program put on the desktop's clipboard (xclip) lands as a block. Skipped without Xvfb or xclip.
TEST_F(GridDemoSpreadsheetE2E, AClickOnTextThenCtrlVTakesTheDesktopsBlockUnderXvfb)
{
    if (!HaveTool("xvfb-run") || !HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (!HaveTool("xclip")) GTEST_SKIP() << "xclip is not installed";
    auto p = Points(Run("", "quit\n"));
    ASSERT_EQ(p.count("cell 50002,2"), 1u);
    ASSERT_EQ(p.count("cell 50010,2"), 1u);
    const int nWidth = p["cell 50002,3"].first - p["cell 50002,2"].first;
    const auto [x10, y10] = p["cell 50010,2"];
    const fs::path script = m_dir / "paste.txt", out = m_dir / "out.txt", shell = m_dir / "run.sh";
    std::ofstream(script) << "wait 500\nclick " << At(x10 - nWidth / 2 + 6, y10)
                          << "\nwait 600\nkey V ctrl\nwait 300\nquit\n";
    // Every wait is bounded: the demo by timeout, xclip's serving by timeout.
    std::ofstream(shell) << "#!/bin/sh\n"
                         << "export PV_BACKEND=sdl ASAN_OPTIONS=detect_leaks=0\n"
                         << "printf 'p1\\tq1\\np2\\tq2\\n' | timeout 20 xclip -i -selection clipboard &\n"
                         << "sleep 0.3\n"
                         << "PV_SCRIPT='" << script.string() << "' timeout 30 '" << PV_GRIDDEMO_PATH << "' > '"
                         << out.string() << "' 2>&1\n"
                         << "status=$?\n"
                         << "kill %1 2>/dev/null\n"
                         << "exit $status\n";
    const std::string cmd = "timeout 90 xvfb-run -a -s '-screen 0 1280x800x24' sh '" + shell.string() + "' > '" +
                            (m_dir / "run.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* line :
         {"value 50010,2: p1\n", "value 50010,3: q1\n", "value 50011,2: p2\n", "value 50011,3: q2\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST_F(GridDemoSpreadsheetE2E, UndoingAFreezeOfTheFirstRowsShowsThemAgain)
{
    // Row headers at x 50, row 1 at y 69, row 3 at y 101 while nothing is scrolled.
    const std::string shot = (m_dir / "undone.png").string();
    const std::string out =
        Run("select", "wait 300\nclick 50 69\nwait 600\nclick 50 101 shift\nwait 600\nkey F9\nwait 200\n"
                      "key Z ctrl\nwait 200\nscreenshot " +
                          shot + "\nclick 50 69\nwait 600\nquit\n");
    EXPECT_NE(out.find("frozen 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("selection R1-1\n"), std::string::npos) << "row 1 is the first row shown: " << out;
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(GridDemoSpreadsheetE2E, ALongTextSpreadsAgainWhenItsBlockerIsEmptied)
{
    auto p = Points(Run("float", "quit\n"));
    ASSERT_EQ(p.count("C4"), 1u);
    ASSERT_EQ(p.count("C6"), 1u);
    const std::string cleared = (m_dir / "cleared.png").string(), undone = (m_dir / "undone.png").string();
    const std::string out = Run("float", "wait 300\nclick " + At(p["C4"].first, p["C4"].second) +
                                             "\nwait 600\nkey DELETE\nwait 200\nscreenshot " + cleared + "\nclick " +
                                             At(p["C6"].first, p["C6"].second) +
                                             "\nwait 600\nchar x\nkey ENTER\nwait 200\nkey Z ctrl\nwait 200\n"
                                             "screenshot " +
                                             undone + "\nquit\n");
    EXPECT_NE(out.find("float A4 A-D\n"), std::string::npos) << out;
    EXPECT_NE(out.find("float A6 A-D\n"), std::string::npos) << out;
    EXPECT_NE(out.find("undo 1\n"), std::string::npos) << "the clearing stays; the typing was undone: " << out;
    EXPECT_TRUE(fs::exists(cleared));
    EXPECT_TRUE(fs::exists(undone));
    EXPECT_FALSE(fs::exists(m_dir / "boxes.log"));
}

}  // namespace
