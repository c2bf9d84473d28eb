// The viewer on damaged copies of a sample: pages nested tens of thousands deep, photos that are
// FIFOs or devices, and no deciphered name left on disk after a killed or a normal session.
#include "tests/e2e/e2e_fixture.h"
#include "platform/dao/dao.h"
#include "tools/pvsample/SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using e2e::ParavelSampleE2E;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeAll(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string repeat(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// The printed page's text (empty when nothing was printed).
std::string printedText(const fs::path& pdf, const fs::path& txt)
{
    if (!fs::exists(pdf) || std::system(("pdftotext '" + pdf.string() + "' '" + txt.string() + "'").c_str()) != 0)
        return {};
    return readAll(txt);
}

// Screen points: the toolbar's Print Media Page and Print Details Page buttons, and the fifth
// row's Entry cell once Show All has filled the directory.
const char kPrintMediaPage[] = "wait 1500\nclick 211 94\nwait 300\nkey ENTER\nwait 500\nquit\n";
const char kPrintFifthPersonsDetails[] = "wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\nclick 360 204\nwait 500\n"
                                         "click 188 94\nwait 300\nkey ENTER\nwait 500\nquit\n";

class ReliabilityE2E : public ParavelSampleE2E {
protected:
    // Runs the viewer in the test's folder (where it prints) with the script.
    int runScript(const std::string& script, const std::string& extraEnv = "")
    {
        writeAll(root / "script.txt", script);
        fs::remove(root / "Paravel.pdf");
        const std::string program = "sh -c \"cd '" + root.string() + "' && exec '" + PARAVEL_BIN + "'\"";
        return run(program, "PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "' " + extraEnv);
    }
    fs::path data() const { return root / "sample" / "Data"; }
    fs::path media() const { return root / "sample" / "Media"; }
    // Runs the viewer on the script with the wall clock and asks it to end after `seconds`: its
    // exit status.
    int runAndTerminate(const std::string& script, int seconds)
    {
        writeAll(root / "script.txt", script);
        writeAll(root / "term.sh", "cd '" + root.string() + "'\nPV_REAL_TIME=1 PV_SCREEN=1280x1024 PV_SCRIPT='" +
                                       (root / "script.txt").string() + "' '" + PARAVEL_BIN + "' &\npid=$!\nsleep " +
                                       std::to_string(seconds) + "\nkill -TERM $pid\nwait $pid\n");
        return run("sh '" + (root / "term.sh").string() + "'");
    }
    // Whether the stored outline shows the item: its Expanded, or -1 for no such item.
    long storedExpanded(const char* text)
    {
        CDaoDatabase custom;
        custom.Open((root / "sample" / "User" / "Custom.mdb").c_str());
        CDaoRecordset rs(&custom);
        rs.Open(dbOpenSnapshot, (std::string("SELECT [Expanded] FROM Tree WHERE [Text] = '") + text + "'").c_str());
        return rs.IsEOF() ? -1L : long(rs.GetFieldValue(0).lVal);
    }
};

}  // namespace

// A home page 20,000 elements deep and a details template with 20,000 nested conditional blocks:
// both pages show, and print, their text.
TEST_F(ReliabilityE2E, DeeplyNestedPagesShowTheirText)
{
    std::string home = readAll(media() / "home.htm");
    const size_t body = home.find("<BODY>");
    ASSERT_NE(body, std::string::npos);
    home.insert(body + 6, repeat("<div>", 10000) + repeat("<b>", 10000));
    writeAll(media() / "home.htm", home);
    std::string details = readAll(data() / "dyntemplate.det");
    const size_t firstBlock = details.find("<IF>");
    ASSERT_NE(firstBlock, std::string::npos);
    details.insert(firstBlock, repeat("<IF>", 20000));
    writeAll(data() / "dyntemplate.det", details);

    ASSERT_EQ(runScript(kPrintMediaPage), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    const std::string media = printedText(root / "Paravel.pdf", root / "media.txt");
    EXPECT_NE(media.find("Welcome to the Westbrook Academy Directory"), std::string::npos) << media;

    ASSERT_EQ(runScript(kPrintFifthPersonsDetails), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(root / "Paravel.pdf"));
    const std::string page = printedText(root / "Paravel.pdf", root / "details.txt");
    EXPECT_NE(page.find(e2e::PersonInRow(4)), std::string::npos) << page;
}

// Photos that are FIFOs without a writer, or a device with no end: the details page shows without
// them, at once.
TEST_F(ReliabilityE2E, PhotosThatAreNotFilesLeaveThePageWithoutThem)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(media() / "photos")) {
        const fs::path photo = e.path();
        fs::remove(photo);
        if (n++ % 2 == 0)
            ASSERT_EQ(::mkfifo(photo.c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", photo);
    }
    ASSERT_GT(n, 0);
    ASSERT_EQ(runScript(kPrintFifthPersonsDetails), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(root / "Paravel.pdf"));
    const std::string page = printedText(root / "Paravel.pdf", root / "details.txt");
    EXPECT_NE(page.find(e2e::PersonInRow(4)), std::string::npos) << page;
}

namespace {

// Every file under the folder whose bytes hold one of the names.
std::vector<std::string> filesNaming(const fs::path& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> found;
    if (!fs::exists(folder)) return found;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = readAll(e.path());
        for (const std::string& name : names)
            if (bytes.find(name) != std::string::npos) {
                found.push_back(e.path().string() + ": " + name);
                break;
            }
    }
    return found;
}

}  // namespace

// A session killed with SIGKILL while a person's notes window and a preview of their details are
// open, then one that ends normally: the preview reached the desktop's viewer as a descriptor of
// a file in memory, so nothing of it is left on disk, and the window list holds no title (nor
// anything derived from one) of the viewer's windows.
TEST_F(ReliabilityE2E, NoDecipheredNameLeftOnDisk)
{
    const pvsample::School school = pvsample::MakeSchool(200, 1);
    const auto& d = school.data;
    const size_t last = d.FieldIndex("Last Name"), first = d.FieldIndex("First Name");
    std::vector<std::string> names;
    for (const auto& row : d.rows) names.push_back(row[first] + " " + row[last]);
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "run");
    const fs::path opened = root / "opened.log", opener = root / "opener.sh";
    const fs::path copy = root / "viewer-copy.pdf";  // what the desktop's viewer read
    writeAll(opener, "#!/bin/sh\necho \"$@\" >> '" + opened.string() + "'\ncat \"$1\" > '" + copy.string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    const std::string env = "TMPDIR='" + (root / "tmp").string() + "' XDG_RUNTIME_DIR='" + (root / "run").string() +
                            "' PV_SHELL_OPENER='" + opener.string() + "'";
    // Show All, a person's details, Print Preview of them, then their notes window, and a
    // screenshot into a pipe where the first run stays until it is killed.
    const fs::path held = root / "held.fifo", shown = root / "shown.png";
    ASSERT_EQ(::mkfifo(held.c_str(), 0600), 0);
    const std::string session = "wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\nclick 360 204\nwait 500\n"
                                "click 374 94\nwait 1000\nclick 289 94\nwait 500\nscreenshot " +
                                shown.string() + "\nscreenshot " + held.string() + "\nquit\n";
    writeAll(root / "script.txt", session);
    const std::string line = "cd '" + root.string() + "' && exec env PV_BACKEND=headless PV_REGISTRY_DIR='" +
                             (root / "registry").string() + "' PV_MSGBOX_LOG='" + (root / "boxes.log").string() +
                             "' PV_SCREEN=1280x1024 PV_SCRIPT='" + (root / "script.txt").string() + "' " + env + " '" +
                             PARAVEL_BIN + "' >/dev/null 2>&1";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 1200 && !fs::exists(shown); ++i) ::usleep(50 * 1000);
    ASSERT_TRUE(fs::exists(shown)) << "the session never reached its notes window";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::string preview = [&] {
        std::string l;
        std::ifstream in(opened);
        std::getline(in, l);
        return l;
    }();
    EXPECT_EQ(fs::path(preview).filename(), "Print Preview.pdf") << preview;
    const std::string previewed = printedText(copy, root / "copy.txt");
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return previewed.find(n) != std::string::npos;
    })) << previewed;
    fs::remove(copy);
    // Killed: the window list stays behind, with a line for the frame and the notes window
    // (whose title names the person), each with its class and no title digest.
    const std::string windows = readAll(root / "registry" / "session-windows");
    EXPECT_GE(std::count(windows.begin(), windows.end(), '\n'), 2) << windows;
    std::istringstream lines(windows);
    for (std::string line; std::getline(lines, line);) {
        const size_t second = line.find('\t', line.find('\t') + 1);
        ASSERT_NE(second, std::string::npos) << line;
        EXPECT_EQ(line.substr(second + 1), "") << line;
    }
    for (const fs::path& folder : {root / "run", root / "tmp"})
        for (const auto& e : fs::recursive_directory_iterator(folder))
            EXPECT_FALSE(fs::is_regular_file(e.symlink_status())) << e.path() << " was left by the killed session";
    for (const fs::path& folder : {root / "registry", root / "tmp"})
        EXPECT_EQ(filesNaming(folder, names), std::vector<std::string>{}) << folder;

    // The next session ends normally.
    fs::remove(held);
    ASSERT_EQ(runScript("wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\nclick 360 204\nwait 500\nclick 374 94\n"
                        "wait 1000\nclick 289 94\nwait 500\nquit\n",
                        env),
              0);
    for (const fs::path& folder : {root / "registry", root / "tmp", root / "run"})
        EXPECT_EQ(filesNaming(folder, names), std::vector<std::string>{}) << folder;
    EXPECT_EQ(boxes(), std::vector<std::string>{});
}

namespace {

const char kDownTenRows[] = "wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\n"
                            "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\n"
                            "key DOWN\nwait 500\nquit\n";

// Ten rows down, then Window > Add/View Notes, Escape, and the Favorites menu opened and closed.
const char kSeveralActions[] =
    "wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\n"
    "key DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\nkey DOWN\n"
    "key DOWN\nwait 500\nkey W alt\nwait 100\nchar n\nwait 300\nkey ESC\nwait 300\n"
    "key A alt\nwait 300\nkey ESC\nwait 300\nquit\n";

bool validUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

void damagePage(const fs::path& file, size_t page)
{
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(page * 4096));
    f << std::string(4096, '\xa5');
}

// A journal as a write that never ended leaves one, with a true header (the first size 0 pages, the
// file's page size) and no page a checksum accepts: the engine would cut the file to nothing.
void forgeJournal(const fs::path& custom)
{
    const unsigned char head[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7, 0xff, 0xff, 0xff, 0xff, 0,  0,
                                  4,    0xd2, 0,    0,    0,    0,    0,    0,    2,    0,    0,    0,    16, 0};
    std::string journal(reinterpret_cast<const char*>(head), sizeof head);
    for (int i = 0; i < 9000; ++i) journal += char((i * 7919 + 13) & 0xff);
    std::ofstream(custom.string() + "-journal", std::ios::binary) << journal;
}

void changeOutline(const fs::path& custom, const char* sql)
{
    CDaoDatabase db;
    db.Open(custom.c_str());
    db.Execute(sql);
}

}  // namespace

// One fault, one box: a misspelt field (with bytes that are not UTF-8) in the details template,
// built into every page of a walk down ten rows, and a custom database with a damaged page or header,
// through the same walk, the notes window and the Favorites menu. The box for a damaged custom
// database names it and says it holds the user's notes and favorites, which a new installation
// would not bring back; a header the engine refuses to read is that damage, not a wrong password.
TEST_F(ReliabilityE2E, EachFaultIsToldOnceAndNamesTheDamagedFile)
{
    const fs::path custom = root / "sample" / "User" / "Custom.mdb";
    const std::string tmpl = readAll(data() / "dyntemplate.det");
    const std::string damagedCustom =
        "Cannot open database '" + custom.string() +
        "'.  It may not be a database that your application recognizes, or the file may be corrupt.\\nThis file "
        "holds your notes and favorites; re-installing the program does not replace it.";
    const auto setByte = [](const fs::path& file, long offset, char value) {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(offset);
        f.put(value);
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string expect;  // in the one box's text
    };
    const Case cases[] = {
        {.name = "misspelt field",
         .damage =
             [&] {
                 std::string t = tmpl;
                 const size_t at = t.find("[Data].[Telephone]");
                 ASSERT_NE(at, std::string::npos);
                 t.replace(at, 18, "[Data].[Telephon\xe9\xff]");
                 writeAll(data() / "dyntemplate.det", t);
             },
         .expect = "Error! Unable to read from the field named Telephon?? in the table named Data"},
        {.name = "custom database, outline page",
         .damage = [&] { damagePage(custom, 1); },
         .expect = custom.string() + "'.  It may not be a database that your application recognizes"},
        {.name = "custom database, notes page",
         .damage = [&] { damagePage(custom, 4); },
         .expect = "This file holds your notes and favorites; re-installing the program does not replace it."},
        // A header the engine still opens, with a schema format it never writes: every statement fails.
        {.name = "custom database, schema format in the header",
         .damage =
             [&] {
                 std::fstream f(custom, std::ios::in | std::ios::out | std::ios::binary);
                 f.seekp(47);
                 f.put('\x05');
             },
         .expect = custom.string() + "'.  It may not be a database that your application recognizes, or the file "
                                     "may be corrupt.\\nThis file holds your notes and favorites"},
        {.name = "custom database, page size in the header",
         .damage = [&] { setByte(custom, 16, '\xff'); },
         .expect = damagedCustom},
        {.name = "custom database, magic text in the header",
         .damage = [&] { setByte(custom, 0, '\0'); },
         .expect = damagedCustom},
        {.name = "custom database, every byte garbage",
         .damage =
             [&] {
                 std::mt19937 random(92);
                 std::string garbage(readAll(custom).size(), '\0');
                 for (char& c : garbage) c = char(random());
                 writeAll(custom, garbage);
             },
         .expect = damagedCustom},
        // Outline items whose parent is not there to hold them: the rest of the outline shows.
        {.name = "outline items whose parent is missing",
         .damage = [&] { changeOutline(custom, "UPDATE Tree SET Parent = 'Gone' WHERE Type = 'Details'"); },
         .expect = damagedCustom},
        {.name = "outline items each their own parent",
         .damage = [&] { changeOutline(custom, "UPDATE Tree SET Parent = [Key]"); },
         .expect = damagedCustom},
        {.name = "two outline folders each other's parent",
         .damage =
             [&] {
                 changeOutline(custom, "UPDATE Tree SET Parent = 'Classmates' WHERE [Key] = 'Teachers'");
                 changeOutline(custom, "UPDATE Tree SET Parent = 'Teachers' WHERE [Key] = 'Classmates'");
             },
         .expect = damagedCustom},
        // A file that opens but lacks a table or field the program made: every row would fail alike.
        {.name = "the notes table missing",
         .damage = [&] { changeOutline(custom, "DROP TABLE Annotations"); },
         .expect = damagedCustom},
        {.name = "the outline table missing",
         .damage = [&] { changeOutline(custom, "DROP TABLE Tree"); },
         .expect = damagedCustom},
        {.name = "an outline field missing",
         .damage =
             [&] {
                 changeOutline(custom, "DROP TABLE Tree");
                 changeOutline(custom, "CREATE TABLE [Tree] ([Key] TEXT(50), [Order] LONG, [Parent] TEXT(50), "
                                       "[Image] LONG, [Selected Image] LONG, [Type] TEXT(50), [Link] MEMO, "
                                       "[Expanded] LONG)");
             },
         .expect = damagedCustom},
        // Something else in the file's place: not missing, and no new installation brings the notes back.
        {.name = "a folder in the file's place",
         .damage =
             [&] {
                 fs::remove(custom);
                 fs::create_directory(custom);
             },
         .expect = damagedCustom},
        {.name = "a pipe in the file's place",
         .damage =
             [&] {
                 fs::remove(custom);
                 ASSERT_EQ(mkfifo(custom.c_str(), 0600), 0);
             },
         .expect = damagedCustom},
        {.name = "a link to itself in the file's place",
         .damage =
             [&] {
                 fs::remove(custom);
                 fs::create_symlink(custom.filename(), custom);
             },
         .expect = damagedCustom},
        {.name = "the zero device in the file's place",
         .damage =
             [&] {
                 fs::remove(custom);
                 fs::create_symlink("/dev/zero", custom);
             },
         .expect = damagedCustom},
        {.name = "a forged journal beside the file", .damage = [&] { forgeJournal(custom); }, .expect = damagedCustom},
    };
    const std::string customBytes = readAll(custom);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(data() / "dyntemplate.det", tmpl);
        fs::remove_all(custom);
        fs::remove(custom.string() + "-journal");
        writeAll(custom, customBytes);
        c.damage();
        fs::remove(root / "boxes.log");
        ASSERT_EQ(runScript(kSeveralActions), 0);
        const std::vector<std::string> shown = boxes();
        ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
        EXPECT_NE(shown[0].find(c.expect), std::string::npos) << shown[0];
        EXPECT_TRUE(validUtf8(shown[0])) << shown[0];
    }
}

// A custom database found damaged is not written again in that session: not the outline's
// Expanded flags at close, not a note. Where the notes window still opens, it shows the note to be
// read and takes no typing that would then be lost: one box, the damage's. An undamaged file takes
// the note and the flags as ever.
TEST_F(ReliabilityE2E, ADamagedCustomDatabaseIsNotWritten)
{
    const fs::path custom = root / "sample" / "User" / "Custom.mdb";
    const std::string kept = readAll(custom);
    const auto setByte = [&](long offset, char value) {
        std::string bytes = kept;
        bytes[size_t(offset)] = value;
        writeAll(custom, bytes);
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {.name = "undamaged", .damage = [] {}},
        {.name = "outline page", .damage = [&] { damagePage(custom, 1); }},
        {.name = "outline order page", .damage = [&] { damagePage(custom, 2); }},
        {.name = "notes page", .damage = [&] { damagePage(custom, 4); }},
        {.name = "schema format in the header", .damage = [&] { setByte(47, '\x05'); }},
        {.name = "magic text in the header", .damage = [&] { setByte(0, '\0'); }},
        {.name = "every byte garbage",
         .damage =
             [&] {
                 std::mt19937 random(92);
                 std::string garbage(kept.size(), '\0');
                 for (char& c : garbage) c = char(random());
                 writeAll(custom, garbage);
             }},
        {.name = "cut short", .damage = [&] { writeAll(custom, kept.substr(0, kept.size() / 2 + 100)); }},
        {.name = "a forged journal beside it", .damage = [&] { forgeJournal(custom); }},
    };
    // Classmates expanded, the fifth person's notes opened and a note typed, then the program closed.
    const char script[] = "wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 500\nclick 33 255\nwait 300\n"
                          "click 360 204\nwait 300\nclick 289 94\nwait 500\nchar H\nchar i\nwait 300\nquit\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(custom, kept);
        fs::remove(custom.string() + "-journal");
        c.damage();
        const std::string before = readAll(custom);
        fs::remove(root / "boxes.log");
        ASSERT_EQ(runScript(script, "PV_MSGBOX_ANSWERS=ok,yes"), 0);
        const std::vector<std::string> shown = boxes();
        if (std::string(c.name) == "undamaged") {
            EXPECT_EQ(shown, std::vector<std::string>{});
            EXPECT_TRUE(readAll(custom) != before) << "the note and the flags were not written";
            CDaoDatabase db;
            db.Open(custom.c_str());
            CDaoRecordset rs(&db);
            rs.Open(dbOpenSnapshot, "SELECT [MEMO] FROM Annotations WHERE [MEMO] = 'Hi'");
            EXPECT_FALSE(rs.IsEOF()) << "the note was not stored";
            continue;
        }
        EXPECT_TRUE(readAll(custom) == before) << "the damaged file was written";
        ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
        EXPECT_NE(shown[0].find("This file holds your notes and favorites"), std::string::npos) << shown[0];
    }
}

// A page of the notes table whose header points a note's cell past the page: the index still names
// the note, and the engine reads the table as if the note had been deleted, without an error. That
// is the damage, told once with the file's name and what it holds, not a deleted record to
// re-install for; the note is not shown empty without a word, and the file is not written.
TEST_F(ReliabilityE2E, ANoteHiddenByADamagedPageIsTheDamage)
{
    const fs::path custom = root / "sample" / "User" / "Custom.mdb";
    {
        // The notes table's first page is the file's fourth; its first cell holds Kai Gonzalez's note.
        std::fstream f(custom, std::ios::in | std::ios::out | std::ios::binary);
        const std::streamoff at = 3 * 4096 + 9;
        f.seekg(at);
        const char low = char(f.get());
        f.seekp(at);
        f.put(char(low ^ '\x80'));
    }
    const std::string before = readAll(custom);
    // Show All, the Kai Gonzalez favorite, its notes window, a note typed, then the program closed.
    ASSERT_EQ(runScript("wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\nclick 117 220\nwait 800\n"
                        "key W alt\nwait 100\nchar n\nwait 500\nchar H\nchar i\nwait 300\nquit\n",
                        "PV_MSGBOX_ANSWERS=ok,yes"),
              0);
    const std::vector<std::string> shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[0].find("Cannot open database '" + custom.string() + "'"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("This file holds your notes and favorites"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].find("Please re-install"), std::string::npos) << shown[0];
    EXPECT_TRUE(readAll(custom) == before) << "the damaged file was written";
}

// Asked to end while a note typed over a damaged custom database cannot be stored: the viewer
// ends, losing what it cannot store, rather than waiting on the question whether to lose it.
TEST_F(ReliabilityE2E, TerminateWithANoteThatCannotBeStoredEnds)
{
    const fs::path custom = root / "sample" / "User" / "Custom.mdb";
    damagePage(custom, 1);
    const std::string before = readAll(custom);
    // Show All, the fifth person's notes window from the toolbar, a note typed; then the signal.
    EXPECT_EQ(runAndTerminate("wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 500\nclick 360 204\nwait 300\n"
                              "click 289 94\nwait 500\nchar H\nchar i\nwait 100000\nquit\n",
                              4),
              0)
        << readAll(root / "out.txt");
    const std::vector<std::string> shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[0].find("This file holds your notes and favorites"), std::string::npos) << shown[0];
    EXPECT_TRUE(readAll(custom) == before) << "the damaged file was written";
}

// A selector of many parts over deeply nested elements, in the home page and in the details
// template (so in every details page): the pages show at once, with their text.
TEST_F(ReliabilityE2E, LongSelectorsOverDeepPagesShowAtOnce)
{
    const std::string style = "<style>x" + repeat(" div", 13) + " {color:red}</style>";
    const std::string deep = repeat("<div>", 32) + "deep text" + repeat("</div>", 32);
    std::string home = readAll(media() / "home.htm");
    const size_t body = home.find("<BODY>");
    ASSERT_NE(body, std::string::npos);
    home.insert(body + 6, style + deep);
    writeAll(media() / "home.htm", home);
    std::string details = readAll(data() / "dyntemplate.det");
    const size_t head = details.find("</HEAD>"), top = details.find("<A NAME=\"top\"></A>");
    ASSERT_NE(head, std::string::npos);
    ASSERT_NE(top, std::string::npos);
    details.insert(top + 18, deep);
    details.insert(head, style);
    writeAll(data() / "dyntemplate.det", details);

    ASSERT_EQ(runScript(kPrintMediaPage), 0);
    EXPECT_NE(printedText(root / "Paravel.pdf", root / "media.txt").find("deep text"), std::string::npos);
    ASSERT_EQ(runScript(kDownTenRows), 0);
    ASSERT_EQ(runScript(kPrintFifthPersonsDetails), 0);
    const std::string page = printedText(root / "Paravel.pdf", root / "details.txt");
    EXPECT_NE(page.find("deep text"), std::string::npos) << page;
    EXPECT_NE(page.find(e2e::PersonInRow(4)), std::string::npos) << page;
    EXPECT_EQ(boxes(), std::vector<std::string>{});
}

// SIGTERM while a page of thousands of floats is being laid out: the viewer gives the page up and
// closes as a user's close does, storing the outline's state (a folder just collapsed), rather
// than finishing the layout first or being ended by its grace alarm with nothing stored.
TEST_F(ReliabilityE2E, TerminateDuringALongLayoutClosesAndStores)
{
    std::string page = "<html><body>";
    for (int i = 0; i < 8000; ++i)
        page += std::string("<div style=\"float:") + (i % 2 ? "left" : "right") +
                ";width:" + std::to_string(10 + i % 7) + "px;height:" + std::to_string(5 + i % 11) + "px\">f" +
                std::to_string(i) + "</div>";
    writeAll(media() / "calendar.htm", page + "</body></html>");
    // Show All, collapse the outline's Teachers folder, then the School Calendar favorite from the
    // Favorites menu; the waits pass on the wall clock, and the signal comes while the page is laid out.
    EXPECT_EQ(runAndTerminate("wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\nclick 32 204\nwait 300\n"
                              "key A alt\nwait 300\nclick 216 153\nwait 100000\nquit\n",
                              4),
              0)
        << readAll(root / "out.txt");
    EXPECT_TRUE(boxes().empty());
    // The close stores which items the outline shows: the collapsed folder's people no longer.
    EXPECT_EQ(storedExpanded("Kai Gonzalez"), 0);
    EXPECT_EQ(storedExpanded("Athletics"), 1);
}

TEST_F(ReliabilityE2E, TerminateDuringARunawaySavedListClosesAndStores)
{
    // A saved list whose stored statement counts without end, each count costing far more time
    // than engine steps (it would take minutes to reach the bound of work); the viewer is asked to
    // end while the engine works on it.
    {
        CDaoDatabase custom;
        custom.Open((root / "sample" / "User" / "Custom.mdb").c_str());
        custom.Execute("UPDATE Tree SET Link = 'SELECT DATA.* FROM DATA WHERE DATA.[_IKEY] IN (WITH RECURSIVE r(x) AS "
                       "(SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE length(hex(zeroblob(100000))) > 0) "
                       "SELECT x FROM r)' WHERE [Text] = 'Class of 2027'");
    }
    // Show All, collapse the outline's Teachers folder, then the saved list.
    EXPECT_EQ(runAndTerminate("wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\nclick 32 204\nwait 300\n"
                              "click 99 152\nwait 100000\nquit\n",
                              3),
              0)
        << readAll(root / "out.txt");
    // Cut short by the request, the statement is neither an empty result nor an error to tell.
    EXPECT_TRUE(boxes().empty());

    EXPECT_EQ(storedExpanded("Kai Gonzalez"), 0);
}

// A saved list that joins five copies of the directory hands its rows back at once, so no single
// step works long: the count read hundreds of millions of them, then every record was read to
// learn it again. The statement's run as a whole meets a bound: the grid lists what it has read,
// and the user is told once. Its end is then the last record read: Ctrl+End and End go there
// without reading on (they read millions of records, and kept 3 GB of them).
TEST_F(ReliabilityE2E, ASavedListWhoseRowsNeverEndIsCutWithOneBox)
{
    {
        CDaoDatabase custom;
        custom.Open((root / "sample" / "User" / "Custom.mdb").c_str());
        custom.Execute("UPDATE Tree SET Link = 'SELECT DATA.* FROM DATA, DATA AS B, DATA AS C, DATA AS D, DATA AS E "
                       "ORDER BY Data.[_ILast Name]' WHERE [Text] = 'Class of 2027'");
    }
    ASSERT_EQ(runScript("wait 1000\nkey F5\nwait 300\nkey ENTER\nwait 300\nclick 32 204\nwait 300\n"
                        "click 99 152\nwait 3000\nkey END ctrl\nwait 500\nkey HOME ctrl\nwait 300\nkey END\n"
                        "wait 500\nquit\n",
                        "PV_STATEMENT_LOG='" + (root / "statements.log").string() + "'"),
              0)
        << readAll(root / "out.txt");
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("\"text\": \"System resource exceeded.\""), std::string::npos) << shown[0];
    // The rows the list's own statement handed back: the first screens' worth, no more.
    std::istringstream log(readAll(root / "statements.log"));
    long listRows = -1;
    for (std::string line; std::getline(log, line);) {
        const size_t rows = line.find(" rows=");
        if (rows != std::string::npos && line.find("SELECT [DATA].* FROM DATA, DATA AS B") != std::string::npos)
            listRows = std::stol(line.substr(rows + 6));
    }
    EXPECT_GT(listRows, 0);
    EXPECT_LE(listRows, 1000);
}
