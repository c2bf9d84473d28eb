// The tab window demo driven by PV_SCRIPT: tabs clicked, Ctrl- and Shift-clicked, the strip
// scrolled, a grid's tab renamed, the splitter dragged and the grid scrolled; the state printed at
// exit shows each step was taken. The first run, without a script, says where things are.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as text; a file that was never created reads as an empty string, which the
// check on the message-box log relies on.
std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the demo's tabs mode headless with the given script, its standard output sent to
// tabs-out.txt, and returns that output; both runs reuse the same script and output files, so the
// second run overwrites the first's.
std::string RunTabs(const fs::path& dir, const std::string& script)
{
    const fs::path scriptFile = dir / "tabs-script.txt", out = dir / "tabs-out.txt";
    std::ofstream(scriptFile) << script;
    const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + scriptFile.string() + "' PV_MSGBOX_LOG='" +
                            (dir / "tabs-boxes.log").string() + "' '" + PV_WIDGETDEMO_PATH + "' tabs > '" +
                            out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ReadFile(out);
}

// For a tab, x is where its label starts, w its width and y the strip's middle line; for a named
// point, only x and y are set.
struct Place {
    int x = 0, y = 0, w = 0;
};

// "name X Y" and "tab N START WIDTH Y" lines.
std::map<std::string, Place> Places(const std::string& out)
{
    std::map<std::string, Place> places;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string name;
        l >> name;
        Place p;
        // A line such as "tab 3 412 60 52" is stored as "tab3" with x 412, w 60 and y 52, read in
        // that order.
        if (name == "tab") {
            std::string n;
            l >> n >> p.x >> p.w >> p.y;
            name += n;
        } else {
            l >> p.x >> p.y;
        }
        // Lines that do not parse in full are dropped: "split 296" has no second number, and
        // "current 2 first 1 ..." or "grid 1 ..." fail on a word, so only positions are kept.
        if (l) places[name] = p;
    }
    return places;
}

TEST(WidgetDemoE2E, TabsAreSelectedScrolledRenamedAndSplit)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-widgetdemo-tabs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The first run only quits, so its output gives the screen positions that every later click is
    // computed from.
    auto places = Places(RunTabs(dir, "quit\n"));
    ASSERT_EQ(places.count("tab11"), 1u);
    ASSERT_EQ(places.count("splitter"), 1u);
    auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    // Gives the middle of tab n once the strip has scrolled so that tab shiftTabs is leftmost, by
    // moving every tab left by the gap between tab0's start and that tab's start; with tab0 at
    // 100, tab1 at 160 and tab2 at 225 with width 58, tab(2, 1) gives x 194.
    auto tab = [&](int n, int shiftTabs = 0) {
        const Place& p = places["tab" + std::to_string(n)];
        const int shift = places["tab" + std::to_string(shiftTabs)].x - places["tab0"].x;
        return at(p.x - shift + p.w / 2, p.y);
    };
    const Place next = places["next"], prev = places["prev"], split = places["splitter"], vdown = places["vdown"];
    const fs::path shot = dir / "renamed.png";
    // The Ctrl-click adds Music and the Shift-click extends the selection from Clubs back to
    // Grades; two next clicks and one prev leave Grades first, which is why Rooms is then clicked
    // with a shift of one tab.
    const std::string out = RunTabs(dir,
                                    "click " + tab(3) +
                                        "\n"  // Clubs becomes current
                                        "wait 1000\nclick " +
                                        tab(5) +
                                        " ctrl\n"  // Music joins the selection
                                        "wait 1000\nclick " +
                                        tab(1) +
                                        " shift\n"  // Grades to Clubs
                                        "wait 1000\nclick " +
                                        at(next.x, next.y) +
                                        "\n"
                                        "wait 1000\nclick " +
                                        at(next.x, next.y) +
                                        "\n"
                                        "wait 1000\nclick " +
                                        at(prev.x, prev.y) +
                                        "\n"  // first visible: Grades
                                        "wait 1000\nclick " +
                                        tab(2, 1) +
                                        "\n"  // Rooms, a grid, is selected
                                        "wait 1000\nclick " +
                                        tab(2, 1) +
                                        " double\n"
                                        "char Classrooms\n"
                                        "key ENTER\n"
                                        "screenshot " +
                                        shot.string() +
                                        "\n"
                                        "drag " +
                                        at(split.x, split.y) + " " + at(split.x - 100, split.y) +
                                        "\n"
                                        "wait 1000\nclick " +
                                        at(vdown.x, vdown.y) +
                                        "\n"
                                        "wait 1000\nclick " +
                                        at(vdown.x, vdown.y) +
                                        "\n"
                                        "wait 1000\nclick " +
                                        at(vdown.x, vdown.y) +
                                        "\n"
                                        "quit\n");
    EXPECT_NE(out.find("labels Staff,Grades,Classrooms,Clubs,Sports,Music,Library,Buses,Meals,Events,Alumni,Notes\n"),
              std::string::npos)
        << out;
    // Rooms is current and Grades first visible; the selection holds tabs 1 to 3 from the
    // Shift-click and tab 5 from the Ctrl-click.
    EXPECT_NE(out.find("current 2 first 1 selected 011101000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("split 296\n"), std::string::npos) << out;
    // Each of the three clicks on the lower arrow scrolls Rooms' grid by one row, from top 1 to
    // top 4, and its name follows the renamed tab.
    EXPECT_NE(out.find("grid 2 \"Classrooms\" top 4 left 1\n"), std::string::npos) << out;
    // The other grid was never shown or scrolled, so it keeps its tab's name and the first rows.
    EXPECT_NE(out.find("grid 1 \"Grades\" top 1 left 1\n"), std::string::npos) << out;
    EXPECT_TRUE(ReadFile(dir / "tabs-boxes.log").empty()) << "no message box";
    EXPECT_GT(fs::file_size(shot), 1000u);
    // Setting PV_KEEP_E2E keeps the folder, with scripts, output and screenshot, for inspection.
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

}  // namespace
