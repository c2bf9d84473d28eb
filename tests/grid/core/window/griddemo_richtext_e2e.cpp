// The grid demo's rich text window driven by PV_SCRIPT: two lines typed into the auto-sizing
// cell, joined by Ctrl+Enter, grow its row while they are edited and are stored as RTF on Enter.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string RunRichText(const fs::path& dir, const std::string& script)
{
    const fs::path scriptFile = dir / "script.txt", out = dir / "out.txt";
    std::ofstream(scriptFile) << script;
    const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + scriptFile.string() + "' PV_SCREENSHOT='" +
                            (dir / "start.png").string() + "' '" + PV_GRIDDEMO_PATH + "' richtext > '" + out.string() +
                            "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return ReadAll(out);
}

// "Note at 338 86" lines, and "default height 19".
std::map<std::string, std::string> Named(const std::string& out)
{
    std::map<std::string, std::string> m;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, at, x, y;
        if (words >> name >> at >> x && at == "at" && words >> y)
            m[name] = x + " " + y;
        else if (name == "default" && at == "height")
            m["default"] = x;
    }
    return m;
}

TEST(GridDemoRichTextE2E, TypedLinesGrowTheRowAndAreStoredAsRtf)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-richtext-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto p = Named(RunRichText(dir, "quit\n"));
    ASSERT_EQ(p.count("AutoSize"), 1u);
    ASSERT_EQ(p.count("default"), 1u);
    const int nDefault = std::atoi(p["default"].c_str());

    const fs::path shot = dir / "typed.png";
    const std::string out = RunRichText(dir, "click " + p["AutoSize"] +
                                                 "\n"
                                                 "char First line\n"
                                                 "key ENTER ctrl\n"
                                                 "char second {line}\n"
                                                 "screenshot " +
                                                 shot.string() +
                                                 "\n"
                                                 "key ENTER\n"
                                                 "quit\n");
    const char* const expected[] = {
        "cell Bold: height",
        "rtf yes \"A bold remark\"",
        "rtf yes \"Plain text, {braces} and C:\\temp\\new\"",
        "rtf yes \"A longer note with bold, italic and blue words",
        "cell AutoSize: height",
        "rtf yes \"First line\\nsecond {line}\"",
    };
    for (const char* line : expected) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // The row kept the height the two lines needed.
    const size_t at = out.find("cell AutoSize: height ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::atoi(out.c_str() + at + 22), nDefault + 5) << out;
    EXPECT_GT(fs::file_size(shot), 1000u);
    EXPECT_GT(fs::file_size(dir / "start.png"), 1000u);
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

// A click into the empty auto-sizing cell and one long typed line, committed with Enter: the
// row has grown to the wrapped lines at the first edit, not only at a second one.
TEST(GridDemoRichTextE2E, ALongFirstTextGrowsTheRowAtOnce)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-richgrow-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto p = Named(RunRichText(dir, "quit\n"));
    ASSERT_EQ(p.count("AutoSize"), 1u);
    const int nDefault = std::atoi(p["default"].c_str());
    const std::string text = "A long remark typed into the auto-sizing cell, long enough to wrap onto a second line";
    const fs::path shot = dir / "grown.png";
    const std::string out = RunRichText(dir, "click " + p["AutoSize"] + "\nchar " + text + "\nkey ENTER\nwait 50\n" +
                                                 "screenshot " + shot.string() + "\nquit\n");
    EXPECT_NE(out.find("\"" + text + "\""), std::string::npos) << out;
    const size_t at = out.find("cell AutoSize: height ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(std::atoi(out.c_str() + at + 22), nDefault + 5) << out;
    EXPECT_GT(fs::file_size(shot), 1000u);
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

// The cell reached by the arrow key, not by a click: the first typed character starts the edit
// and the rest follow it, in the order typed.
TEST(GridDemoRichTextE2E, TypingIntoACellReachedByKeysKeepsTheOrder)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-richkeys-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto p = Named(RunRichText(dir, "quit\n"));
    ASSERT_EQ(p.count("AutoSize"), 1u);
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(p["AutoSize"].c_str(), "%d %d", &x, &y), 2);
    // The "Kind" cell left of it: half the rich text column (320) and half its own (90) away.
    const std::string kind = std::to_string(x - 160 - 45) + " " + std::to_string(y);
    const std::string out = RunRichText(dir, "click " + kind + "\nkey RIGHT\nchar Typed in order\nkey ENTER\nquit\n");
    EXPECT_NE(out.find("cell AutoSize: height 16 rtf yes \"Typed in order\""), std::string::npos) << out;
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

}  // namespace
