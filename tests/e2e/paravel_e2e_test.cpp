// Starts the viewer as a user would, headless, and reads what it showed.
#include "tests/app/msgbox_log.h"
#include "tests/grid/e2epixels.h"
#include "app/DirectoryKey.h"
#include "platform/dao/dao.h"
#include "tests/e2e/e2e_fixture.h"
#include "platform/base/textcase.h"
#include "platform/gdi/dc.h"
#include "tests/grid/gxrefstream.h"
#include "tools/pvsample/SampleData.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sqlite3.h>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using e2e::ParavelE2E;
using e2e::ParavelSampleE2E;

namespace {

// How many pixels of a screenshot's rectangle are dark (text, ticks, lines).
int darkPixels(const fs::path& png, const CRect& rc) { return E2ECount(E2EPixelsIn(png, rc), E2EIsDark); }

}  // namespace

TEST_F(ParavelE2E, EmptyRegistryShowsOneMessageAndEnds)
{
    const fs::path shot = root / "shot.png";
    run(PARAVEL_BIN, "PV_SCREENSHOT='" + shot.string() + "'");
    const auto lines = boxes();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Registry root SOFTWARE\\\\Morlow Systems, Inc.\\\\Paravel\\\\3.0\\\\main does not exist."),
              std::string::npos)
        << lines[0];
    EXPECT_FALSE(fs::exists(shot));  // no window was ever shown
    EXPECT_EQ(lines[0].rfind("{\"caption\": \"Paravel\", ", 0), 0u) << lines[0];
}

TEST_F(ParavelE2E, SampleInstallationStartsAndQuitsCleanly)
{
    ASSERT_EQ(run(std::string(PVSAMPLE_BIN) + " '" + (root / "sample").string() + "' --people 200 --register"), 0);
    const fs::path script = root / "script.txt";
    const fs::path shot = root / "main.png";
    std::ofstream(script) << "wait 1000\nscreenshot " << shot.string() << "\nquit\n";
    EXPECT_EQ(run(PARAVEL_BIN, "PV_SCRIPT='" + script.string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    // The main window stands active with the sample's title (a caption of active colour with
    // its text) and the home page's heading and links in the pane below the bars.
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(darkPixels(shot, CRect(4, 2, 1200, 22)), 20000) << "no active caption";
    EXPECT_GT(darkPixels(shot, CRect(20, 130, 900, 180)), 500) << "no heading on the home page";
    EXPECT_GT(darkPixels(shot, CRect(60, 230, 400, 390)), 500) << "no links on the home page";
}

namespace {

Bytes readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& p, const Bytes& b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::string fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char kMainKey[] = "HKCU\\SOFTWARE\\Morlow Systems, Inc.\\Paravel\\3.0\\main";
const char kBrowserKey[] = "HKLM\\Software\\Microsoft\\Internet Explorer";
const char kInUse[] =
    "Another program is currently using the directory database.  Please close all programs and try again.";

// Starts the program in the background; it stops at its script's screenshot into a pipe until
// the test reads the pipe, so it holds whatever it opened at start-up meanwhile.
class HeldCopy {
public:
    HeldCopy(const fs::path& root, const std::string& env) : m_root(root)
    {
        m_fifo = root / "held.fifo";
        m_shown = root / "held.png";
        ::mkfifo(m_fifo.c_str(), 0600);
        std::ofstream(root / "held.txt") << "screenshot " << m_shown.string() << "\nscreenshot " << m_fifo.string()
                                         << "\nquit\n";
        const std::string line = "env PV_BACKEND=headless PV_REGISTRY_DIR='" + (root / "registry").string() +
                                 "' PV_SCRIPT='" + (root / "held.txt").string() + "' " + env + " timeout 120 " +
                                 PARAVEL_BIN + " >/dev/null 2>&1";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~HeldCopy() { release(); }
    // True once the program has shown its first window and is waiting at the pipe.
    bool waitShown()
    {
        for (int i = 0; i < 600 && !fs::exists(m_shown); ++i) ::usleep(50 * 1000);
        return fs::exists(m_shown);
    }
    // Lets the program go on to its end; answers its exit status.
    int release()
    {
        if (m_pid <= 0) return -1;
        // The program may not have reached its screenshot into the pipe yet: an empty read before
        // any writer came is no end. Read until the picture was written whole or the program ended.
        int status = 0;
        bool ended = false;
        if (int fd = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK); fd >= 0) {
            char buf[4096];
            bool got = false;
            for (int i = 0; i < 2400; ++i) {  // 120 s, as the program's own timeout
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) {
                    got = true;
                    continue;
                }
                if (n == 0 && got) break;
                if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    ended = true;
                    break;
                }
                ::usleep(50 * 1000);
            }
            ::close(fd);
        }
        if (!ended) ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    fs::path m_root, m_fifo, m_shown;
    pid_t m_pid = -1;
};

}  // namespace

// Every way start-up can refuse names the program in its box's caption.
TEST_F(ParavelSampleE2E, StartupMessagesAreCaptionedWithTheProgramsName)
{
    const fs::path data = root / "sample" / "Data", media = root / "sample" / "Media";
    struct Case {
        const char* name;
        std::string undo;  // shell command that breaks the installation; its reverse follows
        std::string redo;
        const char* text;  // the start of the one box start-up shows, as logged
    };
    auto mv = [](const fs::path& a, const fs::path& b) { return "mv '" + a.string() + "' '" + b.string() + "'"; };
    const std::string reg = std::string(PVREG_BIN);
    const Case cases[] = {
        {"no DatabasePath value", reg + " delete '" + kMainKey + "' DatabasePath",
         reg + " set '" + kMainKey + "' DatabasePath '" + (data / "Directory.mdb").string() + "'",
         "This program has not been properly installed!\\nRegistry key "},
        {"no directory database", mv(data / "Directory.mdb", data / "x"), mv(data / "x", data / "Directory.mdb"),
         "The file "},
        {"no outline file", mv(data / "treelist.bma", data / "x"), mv(data / "x", data / "treelist.bma"), "The file "},
        {"no copyright text", mv(data / "cpyright.rtf", data / "x"), mv(data / "x", data / "cpyright.rtf"),
         "The files "},
        {"no home page", mv(media / "home.htm", media / "x"), mv(media / "x", media / "home.htm"), "The file "},
        {"no custom database", mv(root / "sample" / "User" / "Custom.mdb", data / "x"),
         mv(data / "x", root / "sample" / "User" / "Custom.mdb"), "The file "},
        {"old browser", reg + " set '" + kBrowserKey + "' Version 4.72.3110.8",
         reg + " set '" + kBrowserKey + "' Version 6.0.2900.2180", "You need at least Internet Explorer version 5.0"},
        {"no browser", reg + " delete '" + kBrowserKey + "' Version", reg + " set '" + kBrowserKey + "' Version 6.0",
         "Internet Explorer version 5.0 is not installed!"},
        {"no program key", reg + " delete '" + kMainKey + "'", "",
         "This program has not been properly installed!\\nRegistry root "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root / "boxes.log");
        ASSERT_EQ(run(c.undo), 0);
        run(PARAVEL_BIN, "PV_MSGBOX_ANSWERS=cancel");
        const auto lines = boxes();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("{\"caption\": \"Paravel\", \"text\": \"", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.text), std::string::npos) << lines[0];
        if (!c.redo.empty()) {
            ASSERT_EQ(run(c.redo), 0);
        }
    }
}

// The first copy holds the directory database from start-up on: a second copy is told at once.
TEST_F(ParavelSampleE2E, SecondCopyIsToldTheDatabaseIsInUse)
{
    HeldCopy first(root, "PV_MSGBOX_LOG='" + (root / "first.log").string() + "'");
    ASSERT_TRUE(first.waitShown());
    const fs::path shot = root / "second.png";
    EXPECT_EQ(run(PARAVEL_BIN, "PV_MSGBOX_ANSWERS=cancel PV_SCREENSHOT='" + shot.string() + "'"), 0);
    const auto lines = boxes();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(std::string("\"text\": \"") + kInUse + "\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"answer\": \"cancel\""), std::string::npos);
    EXPECT_FALSE(fs::exists(shot));  // Cancel ended it before any window was shown
    EXPECT_EQ(first.release(), 0);
    EXPECT_FALSE(fs::exists(root / "first.log"));  // the first copy saw no box
}

// A scripted run left with a box that keeps coming back (Retry on a held database) and nobody
// to answer it ends by itself, and its log stays small.
TEST_F(ParavelSampleE2E, UnansweredRetryBoxEndsTheRun)
{
    HeldCopy first(root, "");
    ASSERT_TRUE(first.waitShown());
    std::ofstream(root / "script.txt") << "wait 100\nkey F5\n";
    EXPECT_EQ(run(PARAVEL_BIN, "PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    const auto lines = boxes();
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 100u);
    EXPECT_NE(lines.back().find(kInUse), std::string::npos);
    EXPECT_NE(lines.back().find("\"answer\": \"cancel\""), std::string::npos) << lines.back();
    EXPECT_EQ(first.release(), 0);
}

// F5 shows the Hints and then the directory; the column menu hides Zip, and the layout file
// brings it back hidden in the next run. Nothing along the way is a message box.
TEST_F(ParavelSampleE2E, DirectoryPaneKeepsItsLayoutAcrossRuns)
{
    const fs::path settings = root / "sample" / "Data" / "GridSettings.dat";
    // The grid lies right of the outline and above the HTML pane; the menu opens at the click,
    // Zip its last (twelfth) item.
    std::ofstream(root / "first.txt") << "wait 1000\nkey F5\nscreenshot " << (root / "hints.png").string()
                                      << "\nkey ENTER\nwait 300\nscreenshot " << (root / "grid.png").string()
                                      << "\nclick 730 313 right\nwait 300\nscreenshot " << (root / "menu.png").string()
                                      << "\nclick 770 568\nwait 300\nquit\n";
    EXPECT_EQ(run(PARAVEL_BIN, "PV_SCRIPT='" + (root / "first.txt").string() + "'"), 0);
    EXPECT_TRUE(fs::exists(root / "hints.png"));
    EXPECT_TRUE(fs::exists(root / "grid.png"));
    // Zip lies right of the pane's visible columns: its tick in the column menu is where the
    // user sees it shown or hidden.
    const CRect zipTick(736, 561, 755, 578), cityTick(736, 540, 755, 554);
    EXPECT_GT(darkPixels(root / "menu.png", zipTick), 0) << "Zip is shown before the Hide";
    ASSERT_TRUE(fs::exists(settings));
    const auto firstSize = fs::file_size(settings);
    const RefGridSettings first = RefReadGridSettings(readBytes(settings));

    std::ofstream(root / "second.txt") << "wait 1000\nkey F5\nkey ENTER\nwait 300\nscreenshot "
                                       << (root / "again.png").string()
                                       << "\nclick 730 313 right\nwait 300\nscreenshot "
                                       << (root / "menu2.png").string() << "\nkey ESC\nwait 300\nquit\n";
    EXPECT_EQ(run(PARAVEL_BIN, "PV_SCRIPT='" + (root / "second.txt").string() + "'"), 0);
    // The rows' text, above the scroll bar (whose thumb tells there is one column fewer).
    const CRect rows(300, 110, 1250, 515);
    EXPECT_EQ(darkPixels(root / "again.png", rows), darkPixels(root / "grid.png", rows))
        << "the visible columns are as they were";
    EXPECT_EQ(darkPixels(root / "menu2.png", zipTick), 0) << "Zip is hidden in the next run";
    EXPECT_EQ(darkPixels(root / "menu2.png", cityTick), darkPixels(root / "menu.png", cityTick)) << "City stays shown";
    EXPECT_GT(darkPixels(root / "menu2.png", cityTick), 0);
    EXPECT_EQ(fs::file_size(settings), firstSize);  // the same layout, written again
    EXPECT_EQ(RefReadGridSettings(readBytes(settings)).hiddenCols, first.hiddenCols);
    EXPECT_TRUE(boxes().empty());
}

namespace {

// The pixels of a screenshot's HTML pane (below the bars, above the status bar).
std::vector<uint32_t> panePixels(const fs::path& png)
{
    CBitmap bm;
    if (!bm.PvLoadImageFile(png.c_str())) return {};
    BITMAP info{};
    bm.GetBitmap(&info);
    std::vector<uint32_t> all(size_t(info.bmWidth) * size_t(info.bmHeight));
    bm.GetBitmapBits(DWORD(all.size() * 4), all.data());
    std::vector<uint32_t> pane;
    for (int y = 130; y < info.bmHeight - 80; ++y)
        for (int x = 20; x < info.bmWidth - 40; ++x) pane.push_back(all[size_t(y) * size_t(info.bmWidth) + size_t(x)]);
    return pane;
}

}  // namespace

// The viewer opens on the home page; Home, a link and Back walk the pane's own history.
TEST_F(ParavelSampleE2E, HomePageLinkAndBack)
{
    const fs::path home = root / "home.png", calendar = root / "calendar.png", back = root / "back.png";
    // Screen points: the Home and Back buttons of the toolbar, the "School calendar" link.
    std::ofstream(root / "script.txt") << "wait 1500\nscreenshot " << home.string() << "\nclick 27 94\nwait 200\n"
                                       << "click 125 243\nwait 300\nscreenshot " << calendar.string()
                                       << "\nclick 82 94\nwait 300\nscreenshot " << back.string() << "\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    const auto a = panePixels(home), b = panePixels(calendar), c = panePixels(back);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b) << "the link showed another page";
    EXPECT_EQ(a, c) << "Back showed the home page again";
}

// Print Media page goes through the print dialog to the PDF printer; Print Preview hands a PDF
// of the same page to the desktop's viewer, from memory.
TEST_F(ParavelSampleE2E, PrintMediaPageAndPreview)
{
    // The viewer the desktop opens the preview with keeps a copy, as a viewer has the file open.
    const fs::path opened = root / "opened.log", opener = root / "opener.sh", shown = root / "shown.pdf";
    std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\ncp \"$1\" '" << shown.string()
                          << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    fs::create_directories(root / "run");
    // Screen points: the toolbar's Print Media page and Print Preview buttons.
    std::ofstream(root / "script.txt")
        << "wait 1500\nclick 211 94\nwait 300\nkey ENTER\nwait 300\nclick 374 94\nwait 1000\nquit\n";
    const std::string program = "sh -c \"cd '" + root.string() + "' && exec '" + PARAVEL_BIN + "'\"";
    ASSERT_EQ(run(program, "PV_SCREEN=1280x1024 PV_SHELL_OPENER='" + opener.string() + "' PV_SCRIPT='" +
                               (root / "script.txt").string() + "' XDG_RUNTIME_DIR='" + (root / "run").string() + "'"),
              0);
    EXPECT_TRUE(boxes().empty());
    const fs::path pdf = root / "Paravel.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
        ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + (root / "page.txt").string() + "'").c_str()), 0);
        std::ifstream in(root / "page.txt");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("Press F5 to show the whole directory"), std::string::npos) << text;
    }
    std::string line;
    for (int i = 0; i < 100 && line.empty(); ++i) {
        std::ifstream in(opened);
        std::getline(in, line);
        if (line.empty()) ::usleep(20 * 1000);
    }
    // The preview holds the page's text: it reached the viewer as a descriptor of a file in
    // memory, and no folder ever held it; the viewer knows it by the page's name, through a link
    // that holds nothing.
    EXPECT_EQ(fs::path(line).filename(), "Print Preview.pdf") << line;
    for (const auto& e : fs::recursive_directory_iterator(root / "run"))
        EXPECT_FALSE(fs::is_regular_file(e.symlink_status())) << e.path();
    std::ifstream preview(shown, std::ios::binary);
    std::string head(4, '\0');
    preview.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
}

// Show All, the Hints closed, a click on the fifth row: the details page below is that person's
// (its printout names them), and no message box comes up on the way.
TEST_F(ParavelSampleE2E, ClickedRowShowsThatPersonsDetails)
{
    // Rows stand in the default order: last name, then first name, by the ordering rule.
    const std::string person = e2e::PersonInRow(4);

    const fs::path shot = root / "details.png";
    // Screen points: the fifth row's Entry cell, then the toolbar's Print Details Page button.
    std::ofstream(root / "script.txt") << "wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\nclick 360 204\nwait 300\n"
                                       << "screenshot " << shot.string()
                                       << "\nclick 188 94\nwait 300\nkey ENTER\nwait 500\nquit\n";
    const std::string program = "sh -c \"cd '" + root.string() + "' && exec '" + PARAVEL_BIN + "'\"";
    ASSERT_EQ(run(program, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(fs::exists(shot));
    const fs::path pdf = root / "Paravel.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
        ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + (root / "page.txt").string() + "'").c_str()), 0);
        std::ifstream in(root / "page.txt");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find(person), std::string::npos) << person << "\n" << text;
    }
}

// F3 through the keyboard: Last Name "Sm*" (Enter adds it, no search yet), Activity with the
// first activity of the list whose members tell "starts with Sm" from "Sm and after" apart, then
// Find Now; then Show All and the "O" button. No message box on the way.
TEST_F(ParavelSampleE2E, SearchDirectoryAndLetterJump)
{
    // The result rows: the sample's people whose last name starts with "Sm" and who take part
    // in the chosen activity. "Sm*" read as "from Sm on" would add the names after them.
    const pvsample::School school = pvsample::MakeSchool(200, 1);
    const size_t last = school.data.FieldIndex("Last Name");
    size_t activity = 0;
    int startsWithSm = 0, fromSmOn = 0;
    for (; activity < school.activityNames.size(); ++activity) {
        std::set<int32_t> takesPart;
        for (size_t i = 0; i < school.activities.rows.size(); ++i)
            if (school.activities.rows[i][0] == school.activityNames[activity])
                takesPart.insert(school.activities.keys[i]);
        startsWithSm = fromSmOn = 0;
        for (size_t i = 0; i < school.data.rows.size(); ++i) {
            if (!takesPart.count(school.data.keys[i])) continue;
            const std::string& name = school.data.rows[i][last];
            startsWithSm += PvCollatePrefixNoCase(name, "SM") == 0;
            fromSmOn += PvCollateNoCase(name, "SM") >= 0;
        }
        if (startsWithSm > 0 && fromSmOn > startsWithSm) break;
    }

    const fs::path found = root / "found.png", letter = root / "letter.png";
    std::ofstream script(root / "script.txt");
    script << "wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\nkey F3\nwait 300\n"
           << "key DOWN\nkey ENTER\nchar Sm*\nkey ENTER\n";
    for (int i = 0; i < 7; ++i)  // Activity, the eighth criterion
        script << "key DOWN\n";
    script << "key ENTER\nwait 200\n";
    for (size_t i = 0; i < activity; ++i) script << "key DOWN\n";
    // After the "O" button, the toolbar's Print Details Page button and the print dialog's OK.
    script << "key ENTER\nkey TAB\nkey TAB\nkey TAB\nkey TAB\nkey ENTER\nwait 500\n"
           << "screenshot " << found.string() << "\nkey F5\nwait 300\nclick 652 61\nwait 500\nscreenshot "
           << letter.string() << "\nclick 188 94\nwait 300\nkey ENTER\nwait 500\nquit\n";
    script.close();
    const std::string program = "sh -c \"cd '" + root.string() + "' && exec '" + PARAVEL_BIN + "'\"";
    ASSERT_EQ(run(program, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(fs::exists(found));
    EXPECT_TRUE(fs::exists(letter));
    EXPECT_NE(panePixels(found), panePixels(letter)) << "the letter jump showed another person";

    // The "O" button sorts by last name and shows the first person whose last name starts with O
    // (of equal names, the first in key order).
    const size_t firstName = school.data.FieldIndex("First Name");
    std::string firstO, firstOKey;
    for (const auto& row : school.data.rows) {
        const std::string key = PvRankKey(row[last]);
        if (PvComparePrefixInOrder(PvTextOrder::Collated, row[last], "O") == 0 && (firstO.empty() || key < firstOKey)) {
            firstOKey = key;
            firstO = row[firstName] + " " + row[last];
        }
    }
    ASSERT_FALSE(firstO.empty()) << "the sample has no last name with O";
    ASSERT_TRUE(fs::exists(root / "Paravel.pdf"));
    // The printed details page names the person; a PDF that yields no text is a failure too.
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
        const std::string printed = E2EShell("pdftotext '" + (root / "Paravel.pdf").string() + "' -");
        EXPECT_NE(printed.find(firstO), std::string::npos) << firstO << "\n" << printed;
    }

    ASSERT_GT(startsWithSm, 0);
    ASSERT_GT(fromSmOn, startsWithSm) << "the sample cannot tell the two readings apart";
    // Rows of the grid at 1280 x 1024: the first row's middle at y 139, one row every 16 pixels;
    // a row is shown when its Entry cell holds text.
    int shown = 0;
    while (shown < 22 && darkPixels(found, CRect(325, 134 + 16 * shown, 490, 145 + 16 * shown)) > 5) ++shown;
    EXPECT_EQ(shown, startsWithSm);
}

namespace {

// The top left corner of the first active caption (navy) below the frame's own caption, or
// (-1, -1) when the screenshot shows none.
CPoint activeCaptionCorner(const fs::path& png)
{
    CBitmap bm;
    if (!bm.PvLoadImageFile(png.c_str())) return CPoint(-1, -1);
    BITMAP info{};
    bm.GetBitmap(&info);
    std::vector<uint32_t> all(size_t(info.bmWidth) * size_t(info.bmHeight));
    bm.GetBitmapBits(DWORD(all.size() * 4), all.data());
    for (int y = 30; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
            if ((all[size_t(y) * size_t(info.bmWidth) + size_t(x)] & 0xFFFFFF) == 0x000080) return CPoint(x, y);
    return CPoint(-1, -1);
}

// The top of the details pane at 1280 x 1024 (the person's name, photo and first line), and where
// that part of the page stands in a pop-up, from its caption's corner.
const CRect kPaneHeading(300, 560, 700, 670);
const CPoint kPopupPageFromCaption(3, 31);

::testing::AssertionResult popupShowsThePanesPerson(const fs::path& png)
{
    const CPoint corner = activeCaptionCorner(png);
    CRect inPopup = kPaneHeading;
    inPopup.OffsetRect(corner + kPopupPageFromCaption - kPaneHeading.TopLeft());
    const std::vector<uint32_t> pane = E2EPixelsIn(png, kPaneHeading);
    if (E2ECount(pane, E2EIsDark) < 500) return ::testing::AssertionFailure() << "no page in the pane";
    if (pane != E2EPixelsIn(png, inPopup))
        return ::testing::AssertionFailure() << png << ": the pop-up shows another page than the pane";
    return ::testing::AssertionSuccess();
}

}  // namespace

// Show Details Page on two rows: each opens a pop-up with the person's page, the second 12
// pixels right and 18 lower; Esc closes it and the program ends without a message.
TEST_F(ParavelSampleE2E, DetailsPopupsCascade)
{
    const fs::path one = root / "one.png", two = root / "two.png", closed = root / "closed.png";
    // Screen points: the Entry cells of the directory's third and fourth rows.
    std::ofstream(root / "script.txt") << "wait 1000\nkey F5\nkey ENTER\nwait 300\nclick 355 182\nwait 200\nkey F2\n"
                                       << "wait 300\nscreenshot " << one.string()
                                       << "\nclick 355 198\nwait 200\nkey F2\n"
                                       << "wait 300\nscreenshot " << two.string() << "\nkey ESC\nwait 200\nscreenshot "
                                       << closed.string() << "\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    const CPoint first = activeCaptionCorner(one), second = activeCaptionCorner(two);
    ASSERT_NE(first, CPoint(-1, -1));
    EXPECT_EQ(second, first + CPoint(12, 18));
    EXPECT_EQ(activeCaptionCorner(closed), CPoint(-1, -1)) << "no pop-up left";
    // Each pop-up shows the person of the row clicked for it, whose page the pane below shows too:
    // the heading, photo and first line are the same pixels in both.
    EXPECT_TRUE(popupShowsThePanesPerson(one));
    EXPECT_TRUE(popupShowsThePanesPerson(two));
    EXPECT_NE(E2EPixelsIn(one, kPaneHeading), E2EPixelsIn(two, kPaneHeading)) << "two rows, two people";
}

// After End in the directory, a click on the Scroll To box while a details pop-up is active gives
// the frame back the keyboard as the desktop does: the pop-up is minimised out of sight and the
// letters typed go into the box.
TEST_F(ParavelSampleE2E, AClickOnTheScrollToBoxOverAPopupTakesTheKeyboardToTheFrame)
{
    const fs::path popup = root / "popup.png", typed = root / "typed.png";
    // Screen points: the Scroll To box, and the box itself as a rectangle.
    const CRect kBox(92, 52, 240, 70);
    std::ofstream(root / "script.txt")
        << "wait 1000\nkey F5\nkey ENTER\nwait 300\nkey END\nwait 300\nkey F2\nwait 500\n"
        << "screenshot " << popup.string() << "\nclick 170 61\nwait 300\nchar Zh\n"
        << "wait 300\nscreenshot " << typed.string() << "\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    const auto rgb = [](const fs::path& png, int x, int y) {
        const std::vector<uint32_t> px = E2EPixelsIn(png, CRect(x, y, x + 1, y + 1));
        return px.empty() ? 0u : px[0] & 0xFFFFFF;
    };
    const CPoint corner = activeCaptionCorner(popup);
    ASSERT_NE(corner, CPoint(-1, -1)) << "no pop-up";
    EXPECT_EQ(rgb(typed, 300, 8), 0x000080u) << "the frame is not active";
    EXPECT_EQ(activeCaptionCorner(typed), CPoint(-1, -1));
    EXPECT_NE(rgb(typed, corner.x + 20, corner.y + 5), 0x808080u) << "the pop-up is still in sight";
    EXPECT_GT(darkPixels(typed, kBox), darkPixels(popup, kBox) + 20) << "the letters did not reach the box";
}

// One wheel notch down over the directory moves its top row by three: the picture is the one
// that three clicks on the scroll bar's down arrow give.
TEST_F(ParavelSampleE2E, OneWheelNotchScrollsTheDirectoryThreeRows)
{
    const fs::path before = root / "before.png", wheeled = root / "wheeled.png", arrows = root / "arrows.png";
    // Screen points: a cell of the directory grid, the down arrow of its vertical scroll bar.
    std::ofstream(root / "wheel.txt") << "wait 1000\nkey F5\nkey ENTER\nwait 300\nscreenshot " << before.string()
                                      << "\nwheel 700 300 -1\nwait 100\nscreenshot " << wheeled.string() << "\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "wheel.txt").string() + "'"), 0);
    std::ofstream(root / "arrows.txt") << "wait 1000\nkey F5\nkey ENTER\nwait 300\n"
                                       << "click 1265 512\nclick 1265 512\nclick 1265 512\nwait 100\nscreenshot "
                                       << arrows.string() << "\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "arrows.txt").string() + "'"), 0);
    const std::string a = fileBytes(before), w = fileBytes(wheeled), s = fileBytes(arrows);
    ASSERT_FALSE(w.empty());
    EXPECT_NE(w, a) << "the notch scrolled nothing";
    EXPECT_EQ(w, s) << "the notch did not scroll what three line steps scroll";
    EXPECT_TRUE(boxes().empty());
}

namespace {

std::vector<DWORD> hiddenCols(const RefGridSettings& g)
{
    std::vector<DWORD> v;
    for (DWORD c = 0; c < g.hiddenCols.size() * 8; ++c)
        if (g.IsColHidden(c)) v.push_back(c);
    return v;
}

}  // namespace

// The layout file from end to end: the column menu hides First Name, the file the program leaves
// reads record by record with the tests' own reader, and the next start shows the column hidden.
// A cut file, or one whose cell data claims more style slots than any file may hold, gives the
// default layout without a word, costs no more memory than one file's slot budget, and is replaced
// whole at exit.
TEST_F(ParavelSampleE2E, LayoutFileReadsByItsRecordsAndDamagedOnesFallBack)
{
    const fs::path settings = root / "sample" / "Data" / "GridSettings.dat";
    // Runs the viewer on a script; answers its exit status and the peak memory of the run in KB.
    auto measured = [&](const std::string& script, long& maxRssKb) {
        std::ofstream(root / "script.txt") << script;
        const std::string line = "env PV_BACKEND=headless PV_SCREEN=1280x1024 PV_REGISTRY_DIR='" +
                                 (root / "registry").string() + "' PV_MSGBOX_LOG='" + (root / "boxes.log").string() +
                                 "' PV_SCRIPT='" + (root / "script.txt").string() + "' timeout 120 " + PARAVEL_BIN +
                                 " >/dev/null 2>&1";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (::wait4(pid, &status, 0, &usage) != pid) return -1;
        maxRssKb = usage.ru_maxrss;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto showDirectory = [&](const fs::path& shot) {
        return "wait 1000\nkey F5\nkey ENTER\nwait 300\nscreenshot " + shot.string() + "\n";
    };

    long baseRss = 0, rss = 0;
    ASSERT_EQ(measured(showDirectory(root / "default.png") + "quit\n", baseRss), 0);
    ASSERT_TRUE(fs::exists(settings));
    const RefGridSettings plain = RefReadGridSettings(readBytes(settings));
    EXPECT_EQ(plain.topClass, "CGXDaoParam");

    // The column menu opens at the click on the header; First Name is its third item.
    ASSERT_EQ(measured(showDirectory(root / "shown.png") +
                           "click 730 313 right\nwait 300\nclick 770 371\nwait 300\nscreenshot " +
                           (root / "hidden.png").string() + "\nquit\n",
                       rss),
              0);
    const Bytes hiddenFile = readBytes(settings);
    const RefGridSettings hidden = RefReadGridSettings(hiddenFile);
    EXPECT_EQ(hidden.topClass, "CGXDaoParam");
    EXPECT_TRUE(hidden.hasStylesMap);
    EXPECT_EQ(hidden.head[30 - 2], 15u) << "the directory's option mask";
    std::vector<DWORD> more = hiddenCols(hidden);
    const std::vector<DWORD> before = hiddenCols(plain);
    EXPECT_EQ(more.size(), before.size() + 1) << "one more column hidden";
    EXPECT_NE(fileBytes(root / "hidden.png"), fileBytes(root / "shown.png"));

    ASSERT_EQ(measured(showDirectory(root / "again.png") + "quit\n", rss), 0);
    EXPECT_EQ(fileBytes(root / "again.png"), fileBytes(root / "hidden.png"))
        << "the next start shows the column hidden";
    EXPECT_EQ(hiddenCols(RefReadGridSettings(readBytes(settings))), more);
    EXPECT_TRUE(boxes().empty());

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"cut in half", Bytes(hiddenFile.begin(), hiddenFile.begin() + ptrdiff_t(hiddenFile.size() / 2))},
        {"sixty rows far out", RefDaoFileWithData(WriteRefSixtyFarRows)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(settings, c.file);
        const fs::path shot = root / (std::string(c.name) + ".png");
        ASSERT_EQ(measured(showDirectory(shot) + "quit\n", rss), 0);
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(fileBytes(shot), fileBytes(root / "default.png")) << "the default layout";
        // A file may make the reader hold 16 million style pointers (128 MB) before it is refused;
        // the sixty rows claim fifteen times that.
        EXPECT_LT(rss, baseRss + 192 * 1024) << "peak " << rss << " KB against " << baseRss << " KB";
        RefGridSettings after;
        ASSERT_NO_THROW(after = RefReadGridSettings(readBytes(settings))) << "a whole file after exit";
        EXPECT_EQ(hiddenCols(after), before);
    }
}

// The directory's columns are sized and moved with the mouse: "Last Name" is made 40 pixels wider
// by its header's border, selected by a click on its header and dragged two columns right; the
// next run shows the same order and width.
TEST_F(ParavelSampleE2E, ColumnsSizedAndMovedByMouseKeepTheirPlaceAcrossRuns)
{
    const fs::path settings = root / "sample" / "Data" / "GridSettings.dat";
    const std::string show = "wait 1000\nkey F5\nkey ENTER\nwait 300\n";
    std::ofstream(root / "plain.txt") << show << "quit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCRIPT='" + (root / "plain.txt").string() + "'"), 0);
    const RefGridSettings plain = RefReadGridSettings(readBytes(settings));
    // Column 4 is "Last Name": its border lies at x 606 on the header row, its face at 560; the
    // left edge of "Class" two visible columns further right at 894 once it is wider. The pause
    // after the click keeps the press that starts the drag from being a double click.
    std::ofstream(root / "moved.txt") << show << "drag 606 122 646 122\nwait 200\nclick 560 122\nwait 800\n"
                                      << "drag 560 122 894 122\nwait 300\nscreenshot " << (root / "moved.png").string()
                                      << "\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCRIPT='" + (root / "moved.txt").string() + "'"), 0);
    const RefGridSettings moved = RefReadGridSettings(readBytes(settings));
    ASSERT_GT(moved.colOrder.size(), 9u);
    EXPECT_EQ(moved.colOrder[9], 4u) << "Last Name now stands after First Name and Section";
    EXPECT_EQ(moved.colOrder[4], 5u);
    ASSERT_TRUE(plain.colWidths.count(4) && moved.colWidths.count(9));
    EXPECT_GT(moved.colWidths.at(9), plain.colWidths.at(4)) << "and keeps the width it was given";

    std::ofstream(root / "again.txt") << show << "screenshot " << (root / "again.png").string() << "\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCRIPT='" + (root / "again.txt").string() + "'"), 0);
    const RefGridSettings again = RefReadGridSettings(readBytes(settings));
    EXPECT_EQ(again.colOrder, moved.colOrder);
    EXPECT_EQ(again.colWidths, moved.colWidths);
    EXPECT_TRUE(fs::exists(root / "again.png"));
    EXPECT_TRUE(boxes().empty());
}

namespace {

// The sample's custom database, read with the engine itself: each note's key and text.
std::map<long, std::string> notesIn(const fs::path& custom)
{
    std::map<long, std::string> notes;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(custom.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT [_IKEY], [MEMO] FROM [Annotations]", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                notes[long(sqlite3_column_int64(stmt, 0))] +=
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
    return notes;
}

// How many favorites of the person table Tree holds.
int favoritesIn(const fs::path& custom, long key)
{
    int count = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(custom.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql =
            "SELECT COUNT(*) FROM [Tree] WHERE [Type] = 'Details' AND [Link] = '" + std::to_string(key) + "'";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

uint32_t pixelAt(const fs::path& png, int x, int y)
{
    const std::vector<uint32_t> px = E2EPixelsIn(png, CRect(x, y, x + 1, y + 1));
    return px.empty() ? 0 : px[0];
}

const char kSampleNote[] = "Met at the open house; ask about the volunteer list.";
// Screen points at 1280 x 1024: the sample's favorite Kai Gonzalez (key 1, with a note) in the
// outline, the toolbar's Add/View Notes, the notes window's Close and its edit, and the Entry
// cell of the directory's sixth row once the outline has shown Kai Gonzalez (a person with
// neither a note nor a favorite).
const char kOpenKaisNotes[] =
    "wait 1000\nkey F5\nkey ENTER\nwait 300\nclick 110 220\nwait 500\nclick 289 94\nwait 500\n"
    "key END ctrl\nkey RETURN\nchar Second line typed in the test.\nclick 377 255\nwait 500\n";
constexpr uint32_t kNoteColour = 0xFFFFCC;  // the edit's background, as red-green-blue

}  // namespace

// Kai Gonzalez's note gets a second line; a first note of someone else stays when the offer to add
// a favorite (the Add to Favorites dialog) is cancelled with Esc.
TEST_F(ParavelSampleE2E, NotesAreStoredAndAFirstNoteSurvivesTheOffersCancel)
{
    const fs::path kai = root / "kai.png", offer = root / "offer.png";
    std::ofstream(root / "script.txt") << kOpenKaisNotes << "screenshot " << kai.string()
                                       << "\nclick 355 230\nwait 500\nclick 289 94\nwait 500\nchar A first note.\n"
                                       << "click 377 255\nwait 500\nscreenshot " << offer.string()
                                       << "\nkey ESC\nwait 300\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_NE(pixelAt(kai, 200, 150), kNoteColour) << "Close took Kai's window away";
    EXPECT_TRUE(fs::exists(offer));
    const auto notes = notesIn(root / "sample" / "User" / "Custom.mdb");
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes.at(1), std::string(kSampleNote) + "\r\nSecond line typed in the test.");
    int firstNotes = 0;
    for (const auto& [key, memo] : notes)
        if (memo == "A first note.") {
            ++firstNotes;
            EXPECT_NE(key, 1);
            EXPECT_NE(key, 5);
            EXPECT_EQ(favoritesIn(root / "sample" / "User" / "Custom.mdb", key), 0) << "the offer was cancelled";
        }
    EXPECT_EQ(firstNotes, 1);
}

// The keys that move a caret stay with the notes window's edit: the frame's accelerators give the
// arrows, Home and End to the directory, which moved the grid (End the current person, minimising
// the notes window) while the keys typed after them were lost or landed in the wrong place.
TEST_F(ParavelSampleE2E, CaretKeysStayWithTheNotesWindow)
{
    std::ofstream(root / "script.txt") << "wait 1000\nkey F5\nkey ENTER\nwait 300\nclick 110 220\nwait 500\n"
                                          "click 289 94\nwait 500\nkey END ctrl\nchar abc\nkey LEFT\nkey LEFT\n"
                                          "char X\nkey HOME\nchar >\nkey END\nchar Z\nclick 377 255\nwait 500\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    const auto notes = notesIn(root / "sample" / "User" / "Custom.mdb");
    ASSERT_TRUE(notes.count(1));
    EXPECT_EQ(notes.at(1), std::string(">") + kSampleNote + "aXbcZ");
}

// On a read-only custom database Close shows why the note was not stored and keeps the window
// with its text; a second Close asks, and Yes lets it go so that the program can end.
TEST_F(ParavelSampleE2E, ReadOnlyCustomDatabaseKeepsTheNoteWindowOpen)
{
    const fs::path custom = root / "sample" / "User" / "Custom.mdb";
    fs::permissions(custom, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path failed = root / "failed.png", gone = root / "gone.png";
    std::ofstream(root / "script.txt") << kOpenKaisNotes << "screenshot " << failed.string()
                                       << "\nclick 377 255\nwait 500\nscreenshot " << gone.string() << "\nquit\n";
    const int status = run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_MSGBOX_ANSWERS=ok,yes,ok PV_SCRIPT='" +
                                            (root / "script.txt").string() + "'");
    fs::permissions(custom, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(status, 0);
    const auto lines = boxes();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Error editing in the Annotation table! This program was unable to edit the note in "
                            "Annotations table in the custom database " +
                            custom.string() +
                            "\\nPlease re-install this program and try again\\n(Jet Error Number 3027)"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\"text\": \"Your note could not be saved. Close this window and lose it?\""),
              std::string::npos)
        << lines[1];
    EXPECT_EQ(pixelAt(failed, 200, 150), kNoteColour) << "the window is open after the failed store";
    EXPECT_NE(pixelAt(gone, 200, 150), kNoteColour) << "the window went after Yes";
    EXPECT_EQ(notesIn(custom).at(1), kSampleNote);
}

namespace {

// The favorites of the sample's custom database as "Parent/Text" in Order, read with the engine.
std::vector<std::string> favoritesIn(const fs::path& custom)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(custom.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT [Parent], [Text], [Key] FROM [Tree] WHERE [Parent] <> 'Views' AND "
                               "[Parent] <> '' ORDER BY [Order]",
                               -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const std::string text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
                rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "/" + text +
                               (key == text ? "" : " (key " + key + ")"));
            }
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
    return rows;
}

// The pixels of a rectangle of a screenshot.
std::vector<uint32_t> regionOf(const fs::path& png, const CRect& rc) { return E2EPixelsIn(png, rc); }

// Screen points at 1280 x 1024: the directory's seventh row (Ruby Ali in the 200-person
// sample), the Favorites menu's "Add to Favorites..." and "Organize Favorites...", and in the
// dialogs (centred, so fixed): Add's New Folder and OK, Organize's tree rows and buttons, the
// folder picker's "Favorites".
const char kShowRubyAli[] = "wait 1000\nkey F5\nkey ENTER\nwait 300\nclick 355 230\nwait 500\n";
const char kOpenFavoritesMenu[] = "key A alt\nwait 300\n";
// Where the Favorites pop-up lies; its entries end above y 250 in both runs.
const CRect kFavoritesPopup(148, 47, 300, 250);

}  // namespace

// Add to Favorites into a new folder, then Organize Favorites moves the favorite out, renames the
// folder with a quote and deletes a favorite; table Tree keeps it all and the next run's menu
// shows the same.
TEST_F(ParavelSampleE2E, FavoritesAddedAndOrganizedSurviveTheRun)
{
    const fs::path added = root / "added.png", organized = root / "organized.png", menu = root / "menu.png",
                   again = root / "again.png";
    std::ofstream(root / "script.txt")
        << kShowRubyAli << kOpenFavoritesMenu << "click 220 58\nwait 500\n"
        << "click 813 457\nwait 300\nchar Tennis Team\nkey RETURN\nwait 300\nclick 813 388\nwait 300\n"
        << kOpenFavoritesMenu << "screenshot " << added.string() << "\nkey ESCAPE\nwait 200\n"
        << kOpenFavoritesMenu
        << "click 228 80\nwait 500\n"
        // Expand Tennis Team, move Ruby Ali to "Favorites" (the folder picker stands below
        // Organize Favorites' caption).
        << "click 446 494\nwait 200\nclick 530 511\nclick 795 441\nwait 300\nclick 476 467\nclick 813 402\nwait 300\n"
        // Rename the emptied folder, delete School Website.
        << "click 512 494\nclick 795 410\nwait 300\nchar Racket Club's\nkey RETURN\nwait 300\n"
        << "click 519 461\nclick 795 472\nwait 300\nscreenshot " << organized.string() << "\nclick 795 633\nwait 300\n"
        << kOpenFavoritesMenu << "screenshot " << menu.string() << "\nkey ESCAPE\nwait 200\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN,
                  "PV_SCREEN=1280x1024 PV_MSGBOX_ANSWERS=yes PV_SCRIPT='" + (root / "script.txt").string() + "'"),
              0);
    const auto lines = boxes();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"text\": \"Are you sure you want to delete this item from your list of saved "
                            "Favorites?\\nNote: If this item contains notes, they will also be deleted.\""),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(fs::exists(added));
    EXPECT_TRUE(fs::exists(organized));

    const std::vector<std::string> expected = {
        "Favorites/Teachers",      "Favorites/Classmates",  "Favorites/School Calendar",
        "Favorites/Athletics",     "Teachers/Kai Gonzalez", "Teachers/Zo\xC3\xAB Gonzalez",
        "Classmates/D'Andre Hall", "Classmates/John Moore", "Favorites/Nora \xC3\x98stergaard",
        "Favorites/Racket Club's", "Favorites/Ruby Ali",
    };
    EXPECT_EQ(favoritesIn(root / "sample" / "User" / "Custom.mdb"), expected);

    std::ofstream(root / "again.txt") << kShowRubyAli << kOpenFavoritesMenu << "screenshot " << again.string()
                                      << "\nkey ESCAPE\nwait 200\nquit\n";
    ASSERT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "again.txt").string() + "'"), 0);
    const auto first = regionOf(menu, kFavoritesPopup), second = regionOf(again, kFavoritesPopup);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "the menu built at start-up shows what the first run left";
}

namespace {

// A text as the message-box log writes it inside its JSON string.
std::string logged(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

std::string damagedNotice(const fs::path& database)
{
    return logged(
        "Cannot open database '" + database.string() +
        "'.  It may not be a database that your application recognizes, or the file may be corrupt.\n"
        "The directory database is damaged or belongs to another installation.  Please re-install the Paravel "
        "program.  If the problem persists, read Help for information on technical support.\n"
        "(Jet Error Number 3049)");
}

// Runs statements on the sample's directory database, with its password.
bool changeDirectory(const fs::path& database, const std::vector<std::string>& statements)
{
    try {
        CDaoDatabase db;
        db.Open(database.c_str(), TRUE, FALSE, kDirectoryConnect);
        for (const std::string& sql : statements) db.Execute(sql.c_str());
        db.Close();
        return true;
    } catch (const CDaoException& e) {
        ADD_FAILURE() << e.m_pErrorInfo->m_strDescription.str();
        return false;
    }
}

// A run that shows the directory, the first person's details and the last row, and ends.
const char kBrowseTheDirectory[] = "wait 1000\nkey F5\nkey ENTER\nwait 300\nkey F2\nwait 300\nkey END ctrl\nwait 300\n"
                                   "key F2\nwait 300\n";

}  // namespace

// A directory whose cipher key cannot be derived, or whose key deciphers none of its names,
// is one message and an empty directory pane: no ciphered bytes are shown as names.
TEST_F(ParavelSampleE2E, UnreadableDirectoryIsOneMessageAndShowsNoNames)
{
    const fs::path database = root / "sample" / "Data" / "Directory.mdb";
    const fs::path kept = root / "Directory.kept";
    fs::copy_file(database, kept);
    struct Case {
        const char* name;
        std::vector<std::string> change;
    };
    const Case cases[] = {
        {"no DefaultSort2 row", {"DELETE FROM [Application] WHERE [Key] = 'DefaultSort2'"}},
        {"no Application table", {"DROP TABLE [Application]"}},
        {"another installation's key",
         {"UPDATE [Application] SET [Value] = 'First Name' WHERE [Key] = 'DefaultSort1'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::copy_file(kept, database, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(changeDirectory(database, c.change));
        fs::remove(root / "boxes.log");
        const fs::path start = root / "start.png", shot = root / "browsed.png";
        std::ofstream(root / "script.txt") << "wait 1500\nscreenshot " << start.string() << "\n"
                                           << kBrowseTheDirectory << "screenshot " << shot.string() << "\nquit\n";
        ASSERT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
        const auto lines = boxes();
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.back());
        EXPECT_NE(lines[0].find("\"text\": \"" + damagedNotice(database) + "\""), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("\"icon\": \"warning\""), std::string::npos) << lines[0];
        // Directory, details and last row asked for: the screen is the home page as it was.
        ASSERT_TRUE(fs::exists(shot));
        EXPECT_TRUE(fileBytes(shot) == fileBytes(start)) << "something of the directory opened";
    }
}

namespace {

// The first page (counted from 1) of a table or index of the directory database, 0 when unknown.
long RootPage(const fs::path& database, const std::string& name)
{
    long page = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const std::string key = std::string("PRAGMA key = '") + kDirectoryPassword + "'";
        sqlite3_exec(db, key.c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) page = long(sqlite3_column_int64(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return page;
}

// Flips one bit in the root page of the directory's table or index of that name.
void DamageRootPage(const fs::path& database, const std::string& name)
{
    const long page = RootPage(database, name);
    Bytes damaged = readBytes(database);
    ASSERT_GT(page, 1);
    ASSERT_GE(damaged.size(), size_t(page) * 1024);
    damaged[size_t(page - 1) * 1024 + 1000] ^= 0x10;
    writeBytes(database, damaged);
}

}  // namespace

// A directory whose table Application is damaged: Show All tells the user once, and Search
// Directory afterwards, which first puts the directory in its default order (read from that
// table), tells nothing more and leaves the program running.
TEST_F(ParavelSampleE2E, SearchOnADirectoryWithADamagedSortKeepsTheProgram)
{
    const fs::path database = root / "sample" / "Data" / "Directory.mdb";
    DamageRootPage(database, "Application");
    if (HasFatalFailure()) return;
    std::ofstream(root / "script.txt") << "wait 1000\nkey F5\nkey ENTER\nwait 300\nkey F3\nwait 300\nkey ESC\n"
                                       << "wait 300\nkey F3\nwait 300\nkey ESC\nwait 300\nquit\n";
    EXPECT_EQ(run(PARAVEL_BIN,
                  "PV_SCREEN=1280x1024 PV_MSGBOX_ANSWERS=cancel PV_SCRIPT='" + (root / "script.txt").string() + "'"),
              0);
    EXPECT_EQ(boxes().size(), 1u);
}

// A directory whose order of last names is damaged: Show All lists nobody and tells the user once.
// The favorites still show their people, whom the file holds, with no further box: not one that
// says a person the grid could not list does not exist.
TEST_F(ParavelSampleE2E, FavoritesOfADamagedDirectoryShowTheirPeople)
{
    const fs::path database = root / "sample" / "Data" / "Directory.mdb";
    DamageRootPage(database, "Data._ILast Name");
    if (HasFatalFailure()) return;
    // Show All, the outline's Kai Gonzalez, Zoë Gonzalez and Nora Østergaard, then Print Details Page.
    std::ofstream(root / "script.txt") << "wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 500\nclick 117 220\nwait 500\n"
                                       << "click 120 237\nwait 500\nclick 110 323\nwait 500\nclick 188 94\nwait 300\n"
                                       << "key ENTER\nwait 500\nquit\n";
    ASSERT_EQ(run("sh -c \"cd '" + root.string() + "' && exec '" + PARAVEL_BIN + "'\"",
                  "PV_SCREEN=1280x1024 PV_MSGBOX_ANSWERS=cancel PV_SCRIPT='" + (root / "script.txt").string() + "'"),
              0);
    const auto lines = boxes();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("\"text\": \"" + damagedNotice(database) + "\""), std::string::npos) << lines[0];
    ASSERT_EQ(
        std::system(
            ("pdftotext '" + (root / "Paravel.pdf").string() + "' '" + (root / "printed.txt").string() + "'").c_str()),
        0);
    EXPECT_NE(fileBytes(root / "printed.txt").find("Nora Østergaard"), std::string::npos)
        << fileBytes(root / "printed.txt");
}

// One bit flipped in one page of the directory database: whatever the page held, the user is
// told at most once, and then in words that say the file is damaged.
TEST_F(ParavelSampleE2E, ADamagedPageIsToldOnce)
{
    const fs::path database = root / "sample" / "Data" / "Directory.mdb";
    const Bytes kept = readBytes(database);
    constexpr size_t kPage = 1024;  // the cipher's page
    const size_t pages = kept.size() / kPage;
    ASSERT_GE(pages, 8u);
    int told = 0;
    // Pages spread over the file past the first (whose damage the opening reports): tables,
    // indexes and records alike.
    for (size_t page : {pages / 8, pages / 4, pages / 2, pages * 3 / 4, pages - 1}) {
        SCOPED_TRACE(page);
        Bytes damaged = kept;
        damaged[page * kPage + 1000] ^= 0x10;
        writeBytes(database, damaged);
        fs::remove(root / "boxes.log");
        std::ofstream(root / "script.txt") << kBrowseTheDirectory << "key F3\nwait 300\nkey ESC\nwait 300\nquit\n";
        EXPECT_EQ(run(PARAVEL_BIN, "PV_SCREEN=1280x1024 PV_MSGBOX_ANSWERS=cancel PV_SCRIPT='" +
                                       (root / "script.txt").string() + "'"),
                  0);
        const auto lines = boxes();
        ASSERT_LE(lines.size(), 1u) << lines.back();
        // Damage in the pages that opening reads is the opening's own message, with the
        // engine's number for a damaged file; any later damage is the notice.
        const std::string atOpen =
            logged("Error! Unable to open directory database " + database.string() +
                   ".\nIf this path is to your CD-ROM drive, make sure the program CD is in the "
                   "drive.\nIf this path is to your hard drive, please re-install this program and "
                   "try again.\n(Jet Error Number 3049)");
        for (const std::string& line : lines)
            EXPECT_TRUE(line.find("\"text\": \"" + damagedNotice(database) + "\"") != std::string::npos ||
                        line.find("\"text\": \"" + atOpen + "\"") != std::string::npos)
                << line;
        told += int(lines.size());
    }
    EXPECT_GT(told, 0) << "no damaged page was ever read";
    writeBytes(database, kept);
}

// An empty database file and a damaged registry file each say what happened, once.
TEST_F(ParavelSampleE2E, EmptyDatabaseAndDamagedRegistrySayWhatHappened)
{
    const fs::path database = root / "sample" / "Data" / "Directory.mdb";
    const Bytes kept = readBytes(database);
    std::ofstream(database, std::ios::binary | std::ios::trunc).close();
    ASSERT_EQ(fs::file_size(database), 0u);
    EXPECT_EQ(run(PARAVEL_BIN, "PV_MSGBOX_ANSWERS=cancel"), 0);
    auto lines = boxes();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].find("\"text\": \"" +
                      logged("Error! Unable to open directory database " + database.string() +
                             ".\nIf this path is to your CD-ROM drive, make sure the program CD is in the drive.\n"
                             "If this path is to your hard drive, please re-install this program and try again.\n"
                             "(Jet Error Number 3049)") +
                      "\""),
        std::string::npos)
        << lines[0];
    writeBytes(database, kept);

    fs::remove(root / "boxes.log");
    std::vector<fs::path> hives;
    for (const auto& entry : fs::directory_iterator(root / "registry"))
        if (entry.is_regular_file()) hives.push_back(entry.path());
    ASSERT_FALSE(hives.empty());
    for (const fs::path& hive : hives) std::ofstream(hive, std::ios::app) << "\n\x01 not a registry line\n[";
    EXPECT_EQ(run(PARAVEL_BIN), 0);
    lines = boxes();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"text\": \"This program's settings could not be read: the registry file "),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find(" is damaged ("), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("does not exist"), std::string::npos) << lines[0];
}

// ---- The first minutes of a new user, the program started from a folder other than the
// installation ----

namespace {

long countColour(const fs::path& png, const CRect& rc, uint32_t colour)
{
    long n = 0;
    for (uint32_t px : regionOf(png, rc)) n += (px & 0xFFFFFF) == colour;
    return n;
}

// At 1280 x 1024: the details pane below the directory (left of its scroll bar), the directory
// and the outline.
const CRect kDetailsPane(310, 560, 1250, 950);
const CRect kDirectoryPane(310, 115, 1250, 500);
const CRect kOutlinePane(5, 110, 280, 330);
// The Hints picture's highlighted row.
constexpr uint32_t kHintsBand = 0x183880;

std::string fromRoot() { return std::string("sh -c \"cd / && exec '") + PARAVEL_BIN + "'\""; }

}  // namespace

// The "Athletics" favorite names its page relative to the installation ("Media\athletics.htm"):
// the page opens with its navy heading, not the page that cannot be displayed.
TEST_F(ParavelSampleE2E, RelativeFavoriteOpensFromAnyFolder)
{
    const fs::path shot = root / "athletics.png";
    // Screen point: the Favorites menu's "Athletics".
    std::ofstream(root / "script.txt") << "wait 1500\n"
                                       << kOpenFavoritesMenu << "click 194 174\nwait 800\nscreenshot " << shot.string()
                                       << "\nquit\n";
    ASSERT_EQ(run(fromRoot(), "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_GT(countColour(shot, CRect(20, 130, 600, 190), 0x003366), 50) << "the Athletics page's heading";
}

// F3 as the first command: the directory behind the dialog, and after Cancel, stands in its
// default order, as after F5: the same first person's page below it.
TEST_F(ParavelSampleE2E, SearchFirstShowsTheDirectoryInItsDefaultOrder)
{
    const fs::path searched = root / "searched.png", shown = root / "shown.png";
    std::ofstream(root / "search.txt") << "wait 1000\nkey F3\nwait 500\nkey ENTER\nwait 500\nkey ESCAPE\nwait 500\n"
                                       << "screenshot " << searched.string() << "\nquit\n";
    std::ofstream(root / "show.txt") << "wait 1000\nkey F5\nwait 500\nkey ENTER\nwait 500\nscreenshot "
                                     << shown.string() << "\nquit\n";
    ASSERT_EQ(run(fromRoot(), "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "search.txt").string() + "'"), 0);
    ASSERT_EQ(run(fromRoot(), "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "show.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    const auto a = regionOf(searched, kDetailsPane), b = regionOf(shown, kDetailsPane);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the same first person as after Show All";
}

// A search that finds nobody leaves "No Records Found" and no person's page below it.
TEST_F(ParavelSampleE2E, EmptySearchShowsNoPreviousPage)
{
    const fs::path before = root / "before.png", after = root / "after.png";
    std::ofstream(root / "script.txt")
        << "wait 1000\nkey F5\nwait 500\nkey ENTER\nwait 500\nscreenshot " << before.string()
        << "\nkey F3\nwait 300\nkey DOWN\nkey ENTER\nchar Zzyzx\nkey ENTER\nkey TAB\nkey TAB\n"
        << "key TAB\nkey TAB\nkey ENTER\nwait 800\nscreenshot " << after.string() << "\nquit\n";
    ASSERT_EQ(run(fromRoot(), "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    const auto lines = boxes();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"text\": \"No records were found that match your search.\""), std::string::npos)
        << lines[0];
    const long area = kDetailsPane.Width() * kDetailsPane.Height();
    EXPECT_LT(countColour(before, kDetailsPane, 0xFFFFFF), area) << "a person's page was shown";
    EXPECT_EQ(countColour(after, kDetailsPane, 0xFFFFFF), area) << "and is gone";
}

// The Hints box: its texts stand on its picture, not on white boxes, and the picture's list
// ends inside the box, framed.
TEST_F(ParavelSampleE2E, HintsTextsStandOnTheirPicture)
{
    const fs::path shot = root / "hints.png";
    std::ofstream(root / "script.txt") << "wait 1000\nkey F3\nwait 800\nscreenshot " << shot.string()
                                       << "\nkey ENTER\nwait 300\nkey ESCAPE\nwait 300\nquit\n";
    ASSERT_EQ(run(fromRoot(), "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    const CPoint caption = activeCaptionCorner(shot);
    ASSERT_GE(caption.x, 0) << "the Hints box is shown";
    // The first text's line, from the box's left edge to past its text.
    EXPECT_EQ(countColour(shot, CRect(caption.x + 8, caption.y + 30, caption.x + 340, caption.y + 44), 0xFFFFFF), 0);
    const auto band = regionOf(shot, CRect(caption.x, caption.y, caption.x + 600, caption.y + 200));
    int bandEnd = -1, row = -1;
    for (size_t i = 0; i < band.size(); ++i)
        if ((band[i] & 0xFFFFFF) == kHintsBand) {
            row = int(i / 600);
            bandEnd = std::max(bandEnd, int(i % 600));
        }
    ASSERT_GE(row, 0) << "the picture's list is shown";
    const uint32_t frame = band[size_t(row) * 600 + size_t(bandEnd) + 1] & 0xFFFFFF;
    const uint32_t beyond = band[size_t(row) * 600 + size_t(bandEnd) + 4] & 0xFFFFFF;
    EXPECT_EQ(frame, 0x000000u) << "the list's frame";
    EXPECT_EQ(beyond & 0xFF, 0xFFu) << "then the picture's light ground";
    EXPECT_LT(beyond >> 16, 0xFFu) << "then the picture's light ground";
}

// The demo's picture without a display: after F5 and the Hints box closed, the outline, the
// directory and a person's page.
TEST_F(ParavelSampleE2E, DemoShowsTheViewerAtWork)
{
    const fs::path shot = root / "demo.png";
    std::ofstream(root / "script.txt") << "wait 1000\nkey F5\nwait 1000\nkey ESCAPE\nwait 800\nscreenshot "
                                       << shot.string() << "\nquit\n";
    ASSERT_EQ(run(fromRoot(), "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "'"), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(countColour(shot, kDirectoryPane, kHintsBand) + countColour(shot, kDetailsPane, kHintsBand), 0)
        << "the Hints box is closed";
    EXPECT_GT(countColour(shot, kOutlinePane, 0x000000), 100) << "the outline's names";
    EXPECT_GT(countColour(shot, kDirectoryPane, 0x000000), 2000) << "the directory's rows";
    EXPECT_LT(countColour(shot, kDetailsPane, 0xFFFFFF), kDetailsPane.Width() * kDetailsPane.Height() * 9 / 10)
        << "a person's page";
}
