// The widget demo driven by PV_SCRIPT: typed digits, the decimal separator, the sign, Backspace,
// Delete and Ctrl+Z edit the English currency edit; the calculator doubles its value; a second
// calculator is left with Escape. The values printed at exit show each step was taken.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/grid/e2epixels.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string RunDemo(const fs::path& dir, const std::string& script)
{
    const fs::path scriptFile = dir / "script.txt", out = dir / "out.txt";
    std::ofstream(scriptFile) << script;
    const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + scriptFile.string() + "' PV_MSGBOX_LOG='" +
                            (dir / "boxes.log").string() + "' '" + PV_WIDGETDEMO_PATH + "' currency > '" +
                            out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ReadAll(out);
}

// Dark pixels (text, frames) and white ones in a rectangle of a screenshot.
std::pair<int, int> DarkAndWhite(const fs::path& png, const CRect& rc)
{
    const std::vector<uint32_t> px = E2EPixelsIn(png, rc);
    return {E2ECount(px, E2EIsDark), E2ECount(px, [](uint32_t v) { return v == 0xFFFFFF; })};
}

// Headless, with no script, the demo paints its window, writes the screenshot at its first idle
// and ends by itself: the English edit shows its amount on white, the read-only one its amount
// on grey, and the calculator its display.
TEST(WidgetDemo, HeadlessScreenshot)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-widgetdemo-shot-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "widgetdemo.png", out = dir / "out.txt";
    const std::string cmd = "PV_BACKEND=headless PV_SCREENSHOT='" + shot.string() + "' '" + PV_WIDGETDEMO_PATH +
                            "' currency > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // "english at x y": the edit's left end and middle; the German edit lies 40 pixels lower.
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(ReadAll(out).c_str(), "english at %d %d", &x, &y), 2) << ReadAll(out);
    const auto english = DarkAndWhite(shot, CRect(x, y - 8, x + 190, y + 8));
    EXPECT_GT(english.first, 30) << "the English amount";
    const auto german = DarkAndWhite(shot, CRect(x, y + 32, x + 170, y + 48));
    EXPECT_GT(german.first, 30) << "the German amount";
    EXPECT_GT(german.second, 1000) << "the German edit's white interior";
    const auto calculator = DarkAndWhite(shot, CRect(x + 230, y - 8, x + 390, y + 8));
    EXPECT_GT(calculator.first, 10) << "the calculator's display";
    fs::remove_all(dir);
}

TEST(WidgetDemoE2E, TypedEditsAndTheCalculatorReachTheValue)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-widgetdemo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "calculator.png";
    const std::string out = RunDemo(dir,
                                    "char 42\n"   // replaces the selected whole: $42.00
                                    "char .\n"    // past the separator
                                    "char 75\n"   // overtypes the decimals: $42.75
                                    "char -\n"    // ($42.75)
                                    "key BACK\n"  // the last decimal becomes 0: ($42.70)
                                    "key HOME\n"
                                    "key DELETE\n"  // the first digit goes: ($2.70)
                                    "key Z ctrl\n"  // back to ($42.70)
                                    "key F4\n"
                                    "char *2\n"
                                    "key ENTER\n"  // ($85.40)
                                    "key F4\n"
                                    "screenshot " +
                                        shot.string() +
                                        "\n"
                                        "key ESCAPE\n"  // nothing changes
                                        "quit\n");
    EXPECT_NE(out.find("english -85.40 \"($85.40)\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("german 1234.50 \"1.234,50 \xE2\x82\xAC\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("readonly -987.65 \"-987,65 \xE2\x82\xAC\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("calculator \"12.5\"\n"), std::string::npos) << out;
    EXPECT_TRUE(ReadAll(dir / "boxes.log").empty()) << "no message box";
    EXPECT_GT(fs::file_size(shot), 1000u);
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

}  // namespace
