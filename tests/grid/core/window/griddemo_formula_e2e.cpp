// The grid demo's formula sheet driven by PV_SCRIPT: a sum typed and edited, a precedent changed,
// Undo and Redo, a bad formula's one message, and a relative reference moved by copy and paste.

#include "tests/grid/e2epixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string FileText(const fs::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(GridDemoFormulaE2E, TypingEditingUndoAMessageAndAPaste)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-formula-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "script.txt", out = dir / "out.txt", boxes = dir / "boxes.log";
    const fs::path sum = dir / "1-sum.png", edit = dir / "2-formula.png", seven = dir / "3-seven.png",
                   undone = dir / "4-undone.png", redone = dir / "4-redone.png", pasted = dir / "5-pasted.png";
    // Columns A to E at x 118, 198, 278, 358 and 438; rows 1 and 3 at y 69 and 101.
    auto type = [](const char* at, const char* text) {
        return std::string("click ") + at + "\nwait 600\nchar " + text + "\nkey ENTER\nwait 200\n";
    };
    std::ofstream(script) << "wait 300\n"
                          << type("118 69", "1") << type("198 69", "2") << type("278 69", "=A1+B1") << "screenshot "
                          << sum.string() << "\n"
                          << "click 278 69\nwait 600\nkey F2\nwait 200\nscreenshot " << edit.string() << "\nkey ESC\n"
                          << type("118 69", "5") << "screenshot " << seven.string() << "\n"
                          << "key Z ctrl\nwait 200\nscreenshot " << undone.string() << "\n"
                          << "key R ctrl\nwait 200\nscreenshot " << redone.string() << "\n"
                          << type("358 69", "=1+") << type("438 69", "=A1*2")
                          << "click 438 69\nwait 600\nkey C ctrl\nclick 438 101\nwait 600\nkey V ctrl\nwait 200\n"
                          << "screenshot " << pasted.string() << "\nquit\n";
    const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + script.string() + "' PV_MSGBOX_LOG='" + boxes.string() +
                            "' '" + PV_GRIDDEMO_PATH + "' formula > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = FileText(out);
    EXPECT_NE(text.find("data CGXFormulaSheet\n"), std::string::npos) << text;
    for (const char* line : {"cell A1 \"5\" \"5\"", "cell B1 \"2\" \"2\"", "cell C1 \"=A1+B1\" \"7\"",
                             "cell D1 \"\" \"\"", "cell E1 \"=A1*2\" \"10\"", "cell E3 \"=A3*2\" \"Error!\""})
        EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;
    const std::string log = FileText(boxes);
    EXPECT_NE(log.find("Cell D1: ERROR: expected to find an operand here (Pos 3)"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one box: " << log;
    for (const fs::path& p : {sum, edit, seven, undone, redone, pasted}) EXPECT_TRUE(fs::exists(p)) << p;
    // C1 as shown: 3 for A1 = 1, 7 once A1 is 5; Undo shows 3 again and Redo 7.
    const CRect c1(241, 65, 315, 77);
    const auto sumC1 = E2EPixelsIn(sum, c1), sevenC1 = E2EPixelsIn(seven, c1);
    ASSERT_GT(E2ECount(sumC1, E2EIsDark), 0) << "C1 shows its sum";
    ASSERT_NE(sumC1, sevenC1);
    EXPECT_EQ(E2EPixelsIn(undone, c1), sumC1) << "Undo took A1 back to 1";
    EXPECT_EQ(E2EPixelsIn(redone, c1), sevenC1) << "Redo made it 5 again";
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}

// A paste that makes the 20-row sheet longer than its window brings the vertical bar.
TEST(GridDemoFormulaE2E, ASheetGrownByAPasteGetsAScrollBar)
{
    const fs::path dir = fs::temp_directory_path() / ("pv-griddemo-grown-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "script.txt", out = dir / "out.txt", grown = dir / "grown.png";
    // 1 to 20 typed down column A (Enter moves down), A1:A20 selected with the keys and copied,
    // then pasted from A15 on (a click right of its text, at y 293, leaves no selection): 34 rows.
    std::string keys = "wait 300\nkey HOME ctrl\n";
    for (int i = 1; i <= 20; ++i) keys += "char " + std::to_string(i) + "\nkey ENTER\n";
    keys += "key HOME ctrl\n";
    for (int i = 0; i < 19; ++i) keys += "key DOWN shift\n";
    keys += "key C ctrl\nwait 100\nclick 150 293\nwait 600\nkey V ctrl\nwait 200\nkey END ctrl\nwait 100\nscreenshot " +
            grown.string() + "\nquit\n";
    std::ofstream(script) << keys;
    const std::string cmd = "PV_BACKEND=headless PV_SCRIPT='" + script.string() + "' PV_MSGBOX_LOG='" +
                            (dir / "boxes.log").string() + "' '" + PV_GRIDDEMO_PATH + "' formula > '" + out.string() +
                            "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = FileText(out);
    EXPECT_NE(text.find("rows 34\n"), std::string::npos) << text;
    const size_t at = text.find("vbar shown thumb ");
    ASSERT_NE(at, std::string::npos) << text;
    int top = 0, bottom = 0, pos = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "vbar shown thumb %d-%d pos %d", &top, &bottom, &pos), 3) << text;
    EXPECT_GT(pos, 0) << "Ctrl+End scrolled down: " << text;
    EXPECT_TRUE(fs::exists(grown));
    if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(dir);
}
