// The grid demo's cell-control window driven by PV_SCRIPT: typing into the password cell and
// copying leaves the clipboard alone, the spin arrows step, check boxes and radio buttons take
// clicks and Space, the editing kinds store on Enter, and the push button and the hot spot
// reach the grid's button hook.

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

// Reads the whole file as text; a missing file yields an empty string.
std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the script into dir, runs the demo headless with the controls argument and PV_SCRIPT
// pointing at the script, and returns its stdout, redirected into out.txt; a nonzero exit counts
// as a failure but the output is still returned.
std::string RunControlsDemo(const fs::path& dir, const std::string& script)
{
    const fs::path scriptFile = dir / "script.txt", out = dir / "out.txt";
    // The temporary stream closes at the end of the statement, so the script is on disk before the
    // demo starts.
    std::ofstream(scriptFile) << script;
    const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + scriptFile.string() + "' PV_MSGBOX_LOG='" +
                            (dir / "boxes.log").string() + "' '" + PV_GRIDDEMO_PATH + "' controls > '" + out.string() +
                            "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ReadFile(out);
}

// "Spin at 338 86" lines.
std::map<std::string, std::string> Points(const std::string& out)
{
    std::map<std::string, std::string> points;
    std::istringstream in(out);
    std::string line;
    // Only lines of four or more words whose second is "at" count, so "button 3,2" and "cell Spin:
    // \"6\"" lines are skipped; a later line with the same name replaces an earlier one.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, at, x, y;
        if (words >> name >> at >> x >> y && at == "at") points[name] = x + " " + y;
    }
    return points;
}

TEST(GridDemoControlsE2E, EveryKindTakesItsInput)
{
    // Named after the process id so that runs side by side do not share files.
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-controls-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A first run that only quits yields the printed layout; every point clicked below comes from
    // it.
    auto p = Points(RunControlsDemo(dir, "quit\n"));
    // Check3D and RadioEx are clicked at their cell centres, the other check kinds at their boxes.
    for (const char* name : {"Password", "spinup", "spindown", "hotspot", "boxCheck", "Check3D", "boxCheckEx",
                             "firstRadio3D", "RadioEx", "Push"})
        ASSERT_EQ(p.count(name), 1u) << name;

    const fs::path shot = dir / "controls.png";
    // In order: pw1 typed into Password, then copy, cut and Shift+Delete, then Enter; the spin
    // goes 5, 6, 7, 6 and Enter stores it; hot spot and check boxes are clicked, Check3D also gets
    // Space; Enter and Down reach Check3DEx for Space, Enter and Down reach Radio for Space;
    // Radio3D's first entry and RadioEx are clicked, RadioEx also gets Space; last the push
    // button.
    const std::string out = RunControlsDemo(dir, "click " + p["Password"] +
                                                     "\n"
                                                     "char pw1\n"
                                                     "key C ctrl\n"
                                                     "key X ctrl\n"
                                                     "key DELETE shift\n"
                                                     "key ENTER\n"
                                                     "click " +
                                                     p["spinup"] +
                                                     "\n"
                                                     "click " +
                                                     p["spinup"] +
                                                     "\n"
                                                     "click " +
                                                     p["spindown"] +
                                                     "\n"
                                                     "key ENTER\n"
                                                     "click " +
                                                     p["hotspot"] +
                                                     "\n"
                                                     "click " +
                                                     p["boxCheck"] +
                                                     "\n"
                                                     "click " +
                                                     p["Check3D"] +
                                                     "\n"
                                                     "key SPACE\n"
                                                     "click " +
                                                     p["boxCheckEx"] +
                                                     "\n"
                                                     "key ENTER\n"
                                                     "key DOWN\n"
                                                     "key SPACE\n"
                                                     "key ENTER\n"
                                                     "key DOWN\n"
                                                     "key SPACE\n"
                                                     "click " +
                                                     p["firstRadio3D"] +
                                                     "\n"
                                                     "click " +
                                                     p["RadioEx"] +
                                                     "\n"
                                                     "key SPACE\n"
                                                     "key ENTER\n"
                                                     "click " +
                                                     p["Push"] +
                                                     "\n"
                                                     "screenshot " +
                                                     shot.string() +
                                                     "\n"
                                                     "quit\n");
    // Against kKinds' starting values: Check 0 to 1, Check3D 1 to 0, CheckEx and Check3DEx 0 to 1,
    // Radio 0 to 1, Radio3D 1 to 0, RadioEx 0 to 1; the clipboard stays empty despite copy and cut
    // in the password cell; the last entry needs four hook lines in this order with nothing
    // between: rows 6, 7, 9 and 12.
    const char* const expected[] = {
        "cell Password: \"pw1\"\n",
        "cell Spin: \"6\"\n",
        "cell Check: \"1\"\n",
        "cell Check3D: \"0\"\n",
        "cell CheckEx: \"1\"\n",
        "cell Check3DEx: \"1\"\n",
        "cell Radio: \"1\"\n",
        "cell Radio3D: \"0\"\n",
        "cell RadioEx: \"1\"\n",
        "clipboard \"\"\n",
        "button 3,2\n",
        "button 12,2\n",
        "button 6,2\nbutton 7,2\nbutton 9,2\nbutton 12,2\n",
    };
    // Each line may sit anywhere in the output, which is printed in full on a miss.
    for (const char* line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << out;
    EXPECT_EQ(out.find("pw1\"\nclip"), std::string::npos);
    // More than 1000 bytes shows a screenshot was written, not an empty file.
    EXPECT_GT(fs::file_size(shot), 1000u);
    // Setting PV_KEEP_E2E leaves the directory for inspection.
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

// The two-entry 3D radio cell is tall enough for both: a click on "Yes", then a line lower on
// "No", picks each in turn.
TEST(GridDemoControlsE2E, BothEntriesOfTheRadio3DCellTakeAClick)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-radio-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto p = Points(RunControlsDemo(dir, "quit\n"));
    ASSERT_EQ(p.count("firstRadio3D"), 1u);
    int x = 0, y = 0;
    // Radio3D's first entry, in screen pixels.
    std::istringstream(p["firstRadio3D"]) >> x >> y;
    const fs::path yes = dir / "yes.png", no = dir / "no.png";
    // y + 15 is one radio line lower, on the second entry "No"; the test counts on that point
    // staying inside the 30-pixel Radio3D row rather than reaching RadioEx below.
    const std::string out = RunControlsDemo(
        dir, "click " + std::to_string(x) + " " + std::to_string(y) + "\nscreenshot " + yes.string() + "\nclick " +
                 std::to_string(x) + " " + std::to_string(y + 15) + "\nscreenshot " + no.string() + "\nquit\n");
    // Radio3D starts at 1, the first click makes it 0 and the second 1 again, so 1 shows the click
    // on "No" took.
    EXPECT_NE(out.find("cell Radio3D: \"1\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cell RadioEx: \"0\"\n"), std::string::npos) << "the row below keeps its value: " << out;
    // Both screenshots exist, one after each click.
    EXPECT_TRUE(fs::exists(yes));
    EXPECT_TRUE(fs::exists(no));
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

}  // namespace
