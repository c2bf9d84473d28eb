// The viewer under a modal dialog, driven as a user would: nothing reaches the window beneath the
// dialog, closing the program ends the dialog first and saves what Exit saves, and the activation
// comes back to the window a nested dialog was opened from.
#include "tests/grid/e2epixels.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Screen points of the sample installation at 1280x1024, after F5 and Enter.
const char kShowAll[] = "wait 1000\nkey F5\nkey ENTER\nwait 300\n";
const char kGridRow[] = "355 182";       // a directory row, not the current one
const char kOutlineItem[] = "99 152";    // "Class of 2027" in the outline
const char kFileMenu[] = "21 33";        // the menu bar's File
const char kLetterButton[] = "652 61";   // a letter of the letter bar
const char kScrollToArrow[] = "254 61";  // the Scroll To drop-down's arrow
const char kSearchCancel[] = "612 585";  // the Search Directory dialog's Cancel

class ModalE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("pv_modal_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "registry");
        ASSERT_EQ(run(std::string(PVSAMPLE_BIN) + " '" + (root / "sample").string() + "' --people 200 --register"), 0);
        fs::remove(settings());
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path settings() const { return root / "sample" / "Data" / "GridSettings.dat"; }
    std::string shot(const char* name) const { return (root / name).string(); }

    std::string env() const
    {
        return "PV_BACKEND=headless PV_SCREEN=1280x1024 PV_REGISTRY_DIR='" + (root / "registry").string() +
               "' PV_MSGBOX_LOG='" + (root / "boxes.log").string() + "'";
    }

    int run(const std::string& command, const std::string& extraEnv = "")
    {
        const std::string line = "env " + env() + " " + extraEnv + " timeout 120 " + command + " >'" +
                                 (root / "out.txt").string() + "' 2>&1";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int runScript(const std::string& script)
    {
        std::ofstream(root / "script.txt") << script;
        return run(PARAVEL_BIN, "PV_SCRIPT='" + (root / "script.txt").string() + "'");
    }

    std::string output() const
    {
        std::ifstream in(root / "out.txt");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool noBoxes() const { return !fs::exists(root / "boxes.log") || fs::file_size(root / "boxes.log") == 0; }

    fs::path root;
};

// Both pictures were written and show the same pixels.
::testing::AssertionResult samePicture(const std::string& a, const std::string& b)
{
    E2EPixels pa, pb;
    if (!pa.Load(a) || !pb.Load(b))
        return ::testing::AssertionFailure() << "missing picture " << (pa.px.empty() ? a : b);
    if (pa.px != pb.px) return ::testing::AssertionFailure() << a << " and " << b << " differ";
    return ::testing::AssertionSuccess();
}

}  // namespace

// With Search Directory up, clicks on the grid, the outline, the menu bar, the letter bar and the
// Scroll To drop-down, F3 and F5 change nothing and open nothing. Cancel brings back the picture of
// before (so there was one dialog only), F3 opens it again, Alt+F4 closes just the dialog, and a
// second Alt+F4 ends the program with the layout written.
TEST_F(ModalE2E, SearchDialogBlocksTheFrameUntilItEnds)
{
    std::string s = kShowAll;
    s += "screenshot " + shot("before.png") + "\nkey F3\nwait 300\nscreenshot " + shot("open.png") + "\n";
    for (const char* at : {kGridRow, kOutlineItem, kFileMenu, kLetterButton, kScrollToArrow})
        s += std::string("click ") + at + "\nwait 200\n";
    s += "key F3\nwait 300\nkey F5\nwait 300\nscreenshot " + shot("blocked.png") + "\n";
    s += std::string("click ") + kSearchCancel + "\nwait 300\nscreenshot " + shot("cancelled.png") + "\n";
    // A program still running after the second Alt+F4 would take the last screenshot; at the end
    // of the script it would be closed anyway.
    s += "key F3\nwait 300\nscreenshot " + shot("again.png") + "\nkey F4 alt\nwait 300\nscreenshot " +
         shot("closed.png") + "\nkey F4 alt\nwait 300\nscreenshot " + shot("still.png") + "\n";
    EXPECT_EQ(runScript(s), 0) << output();
    EXPECT_FALSE(fs::exists(shot("still.png"))) << "the second Alt+F4 did not end the program";
    EXPECT_TRUE(samePicture(shot("open.png"), shot("blocked.png")));
    EXPECT_TRUE(samePicture(shot("before.png"), shot("cancelled.png")));
    EXPECT_TRUE(samePicture(shot("open.png"), shot("again.png")));
    EXPECT_TRUE(samePicture(shot("before.png"), shot("closed.png")));
    EXPECT_TRUE(noBoxes());
    EXPECT_TRUE(fs::exists(settings())) << "Exit writes the layout";
}

// The program is closed while a clicked-at dialog runs (the harness's close, as the window
// manager's): the dialog ends first, then the frame closes as Exit does, and nothing freed is used.
TEST_F(ModalE2E, CloseUnderADialogEndsTheDialogAndThenTheProgram)
{
    std::string s = kShowAll;
    s += std::string("key F3\nwait 300\nclick ") + kGridRow + "\nwait 200\nquit\n";
    EXPECT_EQ(runScript(s), 0) << output();
    EXPECT_EQ(output().find("Sanitizer"), std::string::npos) << output();
    EXPECT_TRUE(noBoxes());
    EXPECT_TRUE(fs::exists(settings()));
}

// SIGTERM while Search Directory runs: the program stops at a screenshot into a pipe with the
// dialog up, is sent the signal there, and once let go ends as Exit does.
TEST_F(ModalE2E, SigtermUnderADialogEndsTheDialogAndThenTheProgram)
{
    const fs::path fifo = root / "held.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(root / "script.txt") << kShowAll << "key F3\nwait 300\nscreenshot " << fifo.string() << "\n";
    const std::string script = (root / "script.txt").string(), registry = (root / "registry").string(),
                      log = (root / "boxes.log").string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(120);
        ::setenv("PV_BACKEND", "headless", 1);
        ::setenv("PV_SCREEN", "1280x1024", 1);
        ::setenv("PV_REGISTRY_DIR", registry.c_str(), 1);
        ::setenv("PV_MSGBOX_LOG", log.c_str(), 1);
        ::setenv("PV_SCRIPT", script.c_str(), 1);
        ::execl(PARAVEL_BIN, PARAVEL_BIN, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The program blocks opening the pipe until it is read: the dialog is up by then.
    int fd = -1;
    for (int i = 0; i < 2400 && fd < 0; ++i) {
        fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) ::usleep(50 * 1000);
    }
    ASSERT_GE(fd, 0);
    // A writer has the pipe open once a read no longer fails for want of one.
    char buf[4096];
    ssize_t n = 0;
    bool wrote = false;
    for (int i = 0; i < 2400; ++i) {
        n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            wrote = true;
            break;
        }
        ::usleep(50 * 1000);
    }
    ::kill(pid, SIGTERM);
    while (wrote && (n = ::read(fd, buf, sizeof buf)) != 0)
        if (n < 0) ::usleep(10 * 1000);
    ::close(fd);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(noBoxes());
    EXPECT_TRUE(fs::exists(settings())) << "the close saved what Exit saves";
}

// Directory Lists, Rename, Esc: the rename prompt goes and gives the activation back to Directory
// Lists, so that a second Esc closes that too.
TEST_F(ModalE2E, EscAfterANestedDialogClosesTheOuterOne)
{
    std::string s = "wait 1000\nscreenshot " + shot("start.png") + "\nkey D alt\nwait 100\nchar d\nwait 300\n";
    s += "click 463 444\nwait 100\nkey R alt\nwait 300\nscreenshot " + shot("rename.png") + "\nkey ESC\nwait 300\n";
    s += "screenshot " + shot("lists.png") + "\nkey ESC\nwait 300\nscreenshot " + shot("closed.png") + "\nquit\n";
    EXPECT_EQ(runScript(s), 0) << output();
    EXPECT_FALSE(samePicture(shot("rename.png"), shot("lists.png")));
    EXPECT_FALSE(samePicture(shot("start.png"), shot("lists.png")));
    EXPECT_TRUE(samePicture(shot("start.png"), shot("closed.png")));
    EXPECT_TRUE(noBoxes());
}

// Add To Favorites opened from a details pop-up and cancelled: the pop-up is active again where
// it was, not minimised behind the frame.
TEST_F(ModalE2E, PopupStaysAfterItsAddToFavoritesIsCancelled)
{
    std::string s = kShowAll;
    s += std::string("click ") + kGridRow + "\nwait 200\nkey F2\nwait 300\nscreenshot " + shot("popup.png") +
         "\nkey A alt\nwait 300\nscreenshot " + shot("offer.png") + "\nkey ESC\nwait 300\nscreenshot " +
         shot("after.png") + "\nquit\n";
    EXPECT_EQ(runScript(s), 0) << output();
    EXPECT_FALSE(samePicture(shot("popup.png"), shot("offer.png")));
    EXPECT_TRUE(samePicture(shot("popup.png"), shot("after.png")));
    EXPECT_TRUE(noBoxes());
}
