// pvgrid over a generated sample directory, headless: the first screen shows deciphered names
// with the current record in the first row; Ctrl+End reaches the last record with no append row;
// a folder without a directory gives one message and a failing exit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../e2epixels.h"
#include "app/DirectoryKey.h"
#include "platform/dao/dao.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const fs::path& p)
{
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class PvGridE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = fs::temp_directory_path() / ("pvgrid-e2e-" + std::to_string(::getpid()));
        fs::remove_all(s_root);
        fs::create_directories(s_root);
        const std::string cmd =
            std::string("'") + PVSAMPLE_BIN + "' '" + (s_root / "sample").string() + "' --people 2000 > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        if (!std::getenv("PV_KEEP_E2E")) fs::remove_all(s_root);
    }

    // Runs pvgrid headless with the script, in the folder (where a print goes); answers its exit status.
    int Run(const std::string& args, const std::string& script, const fs::path& cwd = fs::path())
    {
        const fs::path scriptFile = s_root / "script.txt";
        std::ofstream(scriptFile) << script;
        fs::remove(Boxes());
        const std::string cmd = (cwd.empty() ? "" : "cd '" + cwd.string() + "' && ") +
                                "env PV_BACKEND=headless PV_SCRIPT='" + scriptFile.string() + "' PV_MSGBOX_LOG='" +
                                Boxes().string() + "' timeout 120 '" + PVGRID_BIN + "' " + args + " > '" +
                                Out().string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static fs::path Boxes() { return s_root / "boxes.log"; }
    static fs::path Out() { return s_root / "out.txt"; }

    static inline fs::path s_root;
};

TEST_F(PvGridE2E, ShowsNamesThenTheLastRecordWithoutAppendRow)
{
    const fs::path first = s_root / "first.png", last = s_root / "last.png";
    const fs::path db = s_root / "sample" / "Data" / "Directory.mdb";
    const std::string before = ReadAll(db);
    ASSERT_EQ(Run("'" + (s_root / "sample").string() + "'",
                  "screenshot " + first.string() + "\nkey END ctrl\nscreenshot " + last.string() + "\nquit\n"),
              0)
        << ReadAll(Out());
    EXPECT_FALSE(fs::exists(Boxes())) << ReadAll(Boxes());
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(last));
    const std::string out = ReadAll(Out());
    // The record key, then the entry "Last, First" in plain letters.
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(first record: \[\d+\] \[[^\],]+, [^\],]+\])"))) << out;
    // The current cell ends in the last of 2000 records: there is no append row below it.
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(current 2000,\d+ of 2000 rows)"))) << out;
    // Opened read-only: the directory is left as it was.
    EXPECT_TRUE(ReadAll(db) == before);
}

// Edit > Find on the Entry column: typed text and Enter make the first match down the column
// current; the print preview then opens on the page that holds the screen's first cell.
TEST_F(PvGridE2E, FindMakesTheFoundCellCurrentAndThePreviewShowsThePage)
{
    const fs::path found = s_root / "found.png", preview = s_root / "preview.png";
    // Row 1's Entry cell, then Ctrl+F over it; the dialog's text is replaced by what is typed.
    const std::string script = "click 330 202\nwait 50\nkey F ctrl\nwait 50\nchar haddad, g\nkey RETURN\nwait 50\n"
                               "screenshot " +
                               found.string() + "\nkey ESCAPE\nkey F2 ctrl\nwait 100\nscreenshot " + preview.string() +
                               "\nkey ESCAPE\nquit\n";
    ASSERT_EQ(Run("'" + (s_root / "sample").string() + "'", script), 0) << ReadAll(Out());
    EXPECT_FALSE(fs::exists(Boxes())) << ReadAll(Boxes());
    EXPECT_TRUE(fs::exists(found));
    EXPECT_TRUE(fs::exists(preview));
    // Sorted by name, the first Haddad whose first name starts with G, in the Entry column: the
    // entry above it is no match.
    const std::string out = ReadAll(Out());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(current (\d+),2 of \d+ rows)"))) << out;
    EXPECT_GT(std::stoi(m[1]), 1);
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(current text \[([^\]]*)\] above \[([^\]]*)\])"))) << out;
    EXPECT_EQ(std::string(m[1]).rfind("Haddad, G", 0), 0u) << m[1];
    EXPECT_EQ(std::string(m[2]).find("Haddad, G"), std::string::npos) << m[2];
    EXPECT_NE(std::string(m[2]), "") << "the entry above is shown";

    // The preview shows a printed page, and not the first: opened from the top of the grid, it
    // shows another one.
    const fs::path atTop = s_root / "preview-top.png";
    ASSERT_EQ(Run("'" + (s_root / "sample").string() + "'",
                  "key F2 ctrl\nwait 100\nscreenshot " + atTop.string() + "\nkey ESCAPE\nquit\n"),
              0)
        << ReadAll(Out());
    const CRect sheet(420, 240, 860, 800);  // the page's printed part in the preview at 1280 x 1024
    const auto shown = E2EPixelsIn(preview, sheet), first = E2EPixelsIn(atTop, sheet);
    EXPECT_GT(E2ECount(shown, E2EIsDark), 2000) << "no printed page in the preview";
    EXPECT_GT(E2ECount(first, E2EIsDark), 2000) << "no printed page in the preview";
    EXPECT_NE(shown, first) << "the preview did not follow the grid to the found cell's page";
}

// The words of the header row on a page rendered at screen resolution: below the frame's top
// line, in the header's grey, each run of dark pixels that is not a grid line. -1 when the row
// under the frame is not a header row.
int HeaderWords(const fs::path& png)
{
    E2EPixels img;
    if (!img.Load(png)) return -1;
    const int w = img.width, h = img.height;
    auto level = [&](int x, int y) { return img.Level(x, y); };
    auto darkRun = [&](int y) {
        int best = 0;
        for (int x = 0, run = 0; x < w; ++x) best = std::max(best, run = level(x, y) < 100 ? run + 1 : 0);
        return best;
    };
    int y = 0;
    while (y < h && darkRun(y) < 300) ++y;
    while (y < h && darkRun(y) >= 300) ++y;
    constexpr int kBand = 12;
    if (y + kBand > h) return -1;
    int grey = 0, all = 0, words = 0;
    for (int x = 0, gap = 99; x < w; ++x) {
        int dark = 0;
        for (int r = y + 2; r < y + kBand; ++r) {
            const int l = level(x, r);
            dark += l < 100;
            grey += l >= 150 && l <= 230;
            ++all;
        }
        const bool text = dark > 0 && dark < kBand - 2;
        if (text && gap > 6) ++words;
        gap = text ? 0 : gap + 1;
    }
    return grey * 4 < all ? -1 : words;
}

// File > Print of a record grid whose first columns were narrowed on the screen: the first page
// holds the first four columns side by side at their screen widths under their titles, the
// names whole, and every page numbers itself out of the true total.
TEST_F(PvGridE2E, PrintsTheColumnsThatFitUnderTheirTitles)
{
    if (E2EShell("command -v pdftotext").empty() || E2EShell("command -v pdftoppm").empty())
        GTEST_SKIP() << "poppler-utils is not installed";
    const std::string folder = "'" + (s_root / "sample").string() + "'";
    ASSERT_EQ(Run(folder, "quit\n"), 0) << ReadAll(Out());
    const std::string layout = ReadAll(Out());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(layout, m, std::regex(R"(first record: \[\d+\] \[([^\]]+)\])"))) << layout;
    const std::string firstName = m[1];
    int x[5] = {}, y = 0, width[5] = {};
    for (int c = 0; c <= 4; ++c) {
        ASSERT_TRUE(
            std::regex_search(layout, m, std::regex("border " + std::to_string(c) + R"( at (\d+) (\d+) width (\d+))")))
            << layout;
        x[c] = std::stoi(m[1]);
        y = std::stoi(m[2]);
        width[c] = std::stoi(m[3]);
    }
    // Entry and Last Name narrowed to 150 pixels each, by their header borders.
    constexpr int kNarrow = 150;
    const int d2 = std::max(0, width[2] - kNarrow), d4 = std::max(0, width[4] - kNarrow);
    std::ostringstream script;
    script << "drag " << x[2] << ' ' << y << ' ' << x[2] - d2 << ' ' << y << "\nwait 50\n"
           << "drag " << x[4] - d2 << ' ' << y << ' ' << x[4] - d2 - d4 << ' ' << y << "\nwait 50\n"
           << "key P ctrl\nwait 100\nkey RETURN\nwait 200\nquit\n";
    const fs::path dir = s_root / "print";
    fs::create_directories(dir);
    ASSERT_EQ(Run(folder, script.str(), dir), 0) << ReadAll(Out());
    EXPECT_FALSE(fs::exists(Boxes())) << ReadAll(Boxes());
    const fs::path pdf = dir / "pvgrid.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << ReadAll(Out());

    const std::string bytes = ReadAll(pdf);
    ASSERT_TRUE(std::regex_search(bytes, m, std::regex(R"(/Count (\d+))")));
    const std::string nPages = m[1];
    auto pageText = [&](const std::string& n) {
        return E2EShell("pdftotext -layout -f " + n + " -l " + n + " '" + pdf.string() + "' -");
    };
    const std::string first = pageText("1"), last = pageText(nPages);
    EXPECT_TRUE(std::regex_search(first, std::regex("_IKEY +Entry +_IEntry +Last Name"))) << first;
    EXPECT_NE(first.find(firstName), std::string::npos) << "the name whole: " << first;
    EXPECT_NE(first.find("1/" + nPages), std::string::npos) << "the total from the first page on: " << first;
    EXPECT_NE(last.find(nPages + "/" + nPages), std::string::npos) << last;
    // Page 2 holds the next columns of the same records, under their own titles.
    const std::string second = pageText("2");
    EXPECT_NE(second.find("_ILast Name"), std::string::npos) << second;
    EXPECT_NE(second.find("2/" + nPages), std::string::npos) << second;

    ASSERT_EQ(
        std::system(("pdftoppm -r 96 -f 1 -l 1 -png '" + pdf.string() + "' '" + (dir / "page").string() + "'").c_str()),
        0);
    fs::path png = dir / "page-1.png";
    for (const char* name : {"page-01.png", "page-001.png", "page-0001.png"})
        if (!fs::exists(png)) png = dir / name;
    EXPECT_GE(HeaderWords(png), 4) << "the titles of four columns side by side under the frame";
}

// Two wheel notches toward the user over the records scroll them six rows, as in the viewer.
TEST_F(PvGridE2E, TheWheelScrollsTheRecords)
{
    const fs::path shot = s_root / "wheeled.png";
    ASSERT_EQ(Run("'" + (s_root / "sample").string() + "'",
                  "wheel 500 400 -2\nwait 50\nscreenshot " + shot.string() + "\nquit\n"),
              0)
        << ReadAll(Out());
    const std::string out = ReadAll(Out());
    EXPECT_NE(out.find("top row 7\n"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(shot));
}

// A copy of the sample directory whose database also holds table T: a date with its time of day,
// a yes/no field, a number and a name, in two records.
fs::path EditableCopy(const fs::path& root, const fs::path& sample)
{
    const fs::path copy = root / "editable";
    fs::remove_all(copy);
    fs::copy(sample, copy, fs::copy_options::recursive);
    CDaoDatabase db;
    db.Open((copy / "Data" / "Directory.mdb").c_str(), FALSE, FALSE, kDirectoryConnect);
    db.Execute("CREATE TABLE T (Id LONG, Dt DATETIME, Flag BOOLEAN, Num LONG, Name TEXT(20))", dbFailOnError);
    db.Execute("INSERT INTO T VALUES (1, 36923.25, 0, 7, 'Bea'), (2, 36924.5, -1, 8, 'Ann')", dbFailOnError);
    db.Close();
    return copy;
}

// Record 1's Num in table T of the copy, as the database holds it.
std::string NumOfRecord1(const fs::path& copy)
{
    CDaoDatabase db;
    db.Open((copy / "Data" / "Directory.mdb").c_str(), FALSE, TRUE, kDirectoryConnect);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenSnapshot, "SELECT Num FROM T WHERE Id = 1");
    COleVariant v = rs.GetFieldValue(0);
    v.ChangeType(VT_BSTR);
    const std::string text = LPCTSTR(CString(v.bstrVal));
    rs.Close();
    db.Close();
    return text;
}

// Where pvgrid says a cell of the first records lies: "X Y", from its "cell R,C at X Y" line.
std::string CellPoint(const std::string& out, int nRow, int nCol)
{
    std::smatch m;
    if (!std::regex_search(
            out, m, std::regex("cell " + std::to_string(nRow) + "," + std::to_string(nCol) + R"( at (\d+ \d+))")))
        return "";
    return m[1];
}

// The header centre of a column, from the "border N at X Y width W" lines.
std::string HeaderPoint(const std::string& out, int nCol)
{
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("border " + std::to_string(nCol) + R"( at (\d+) (\d+) width (\d+))")))
        return "";
    return std::to_string(std::stoi(m[1]) - std::stoi(m[3]) / 2) + " " + std::string(m[2]);
}

// pvgrid --edit: the month typed into a date-time cell keeps the stored time of day; a number
// typed reaches its field; a header sort is taken back by Ctrl+Z. The database is read
// afterwards.
TEST_F(PvGridE2E, EditsOfARecordReachTheDatabaseAndASortIsUndone)
{
    const fs::path copy = EditableCopy(s_root, s_root / "sample");
    const std::string args = "'" + copy.string() + "' T --edit";
    ASSERT_EQ(Run(args, "quit\n"), 0) << ReadAll(Out());
    const std::string layout = ReadAll(Out());
    const std::string nameHeader = HeaderPoint(layout, 4);
    ASSERT_FALSE(nameHeader.empty()) << layout;
    const fs::path dir = s_root / "edit";
    fs::create_directories(dir);
    const fs::path typed = dir / "typed.png", sorted = dir / "sorted.png", undone = dir / "undone.png";
    // Record 1: Dt (column 2, reached with the arrow key) gets month 3 typed into its first field,
    // Num (column 4, clicked) "12"; a click on record 2 writes the record. Then a double click on
    // Num's header sorts by it, and Ctrl+Z takes the sort back.
    const std::string num1 = CellPoint(layout, 1, 4), num2 = CellPoint(layout, 2, 4);
    ASSERT_FALSE(num1.empty() || num2.empty()) << layout;
    const std::string script = "key RIGHT\nwait 50\nchar 3\nwait 50\nclick " + num1 +
                               "\nwait 600\nchar 12\n"
                               "wait 50\nscreenshot " +
                               typed.string() + "\nclick " + num2 + "\nwait 600\nclick " + nameHeader +
                               " double\nwait 100\nscreenshot " + sorted.string() +
                               "\nkey Z ctrl\nwait 100\nscreenshot " + undone.string() + "\nquit\n";
    ASSERT_EQ(Run(args, script), 0) << ReadAll(Out());
    const std::string out = ReadAll(Out());
    EXPECT_FALSE(fs::exists(Boxes())) << ReadAll(Boxes());
    EXPECT_NE(out.find("row [1] [3/1/2001 6:00:00 AM] [0] [12] [Bea]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("row [2] [2/2/2001 12:00:00 PM] [-1] [8] [Ann]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("current text [12]"), std::string::npos) << "Ctrl+Z left the records as they were: " << out;
    for (const fs::path& p : {typed, sorted, undone}) EXPECT_TRUE(fs::exists(p)) << p;
}

// The read-only pvgrid says so once, in its caption; typed letters, Backspace and Delete change
// nothing and raise no box.
TEST_F(PvGridE2E, TheReadOnlyGridSaysSoInItsCaptionNotAtEveryKey)
{
    ASSERT_EQ(Run("'" + (s_root / "sample").string() + "'",
                  "char q\nwait 50\nkey BACKSPACE\nwait 50\nkey DELETE\nwait 50\nchar smith\nwait 50\nquit\n"),
              0)
        << ReadAll(Out());
    EXPECT_FALSE(fs::exists(Boxes())) << ReadAll(Boxes());
    const std::string out = ReadAll(Out());
    EXPECT_NE(out.find("caption [Data (read-only) - pvgrid]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("current 1,1 of"), std::string::npos) << "the keys moved nothing: " << out;
}

TEST_F(PvGridE2E, AMissingFolderShowsOneMessageAndFails)
{
    EXPECT_NE(Run("'" + (s_root / "missing").string() + "'", "quit\n"), 0);
    const std::vector<std::string> boxes = Lines(Boxes());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Directory.mdb"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("\\n(Jet Error Number 3024)"), std::string::npos) << boxes[0];
}

TEST_F(PvGridE2E, AnUnknownTableShowsTheEnginesMessage)
{
    EXPECT_NE(Run("'" + (s_root / "sample").string() + "' NoSuchTable", "quit\n"), 0);
    const std::vector<std::string> boxes = Lines(Boxes());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\\n(Jet Error Number 3078)"), std::string::npos) << boxes[0];
}

// pvgrid --edit: a number with a letter after it is refused with the field's name, once, when a
// click leaves the record; the user stays in the record and types the number again, which is
// written.
TEST_F(PvGridE2E, ANumberWithALetterIsRefusedUntilMended)
{
    const fs::path copy = EditableCopy(s_root, s_root / "sample");
    const std::string args = "'" + copy.string() + "' T --edit";
    ASSERT_EQ(Run(args, "quit\n"), 0) << ReadAll(Out());
    const std::string layout = ReadAll(Out());
    const std::string num1 = CellPoint(layout, 1, 4), num2 = CellPoint(layout, 2, 4);
    ASSERT_FALSE(num1.empty() || num2.empty()) << layout;
    const fs::path refused = s_root / "refused.png";
    ASSERT_EQ(Run(args, "click " + num1 + "\nwait 600\nchar 12x\nwait 50\nclick " + num2 + "\nwait 100\nscreenshot " +
                            refused.string() + "\nchar 12\nwait 50\nclick " + num2 + "\nwait 100\nquit\n"),
              0)
        << ReadAll(Out());
    const std::vector<std::string> boxes = Lines(Boxes());
    ASSERT_EQ(boxes.size(), 1u) << ReadAll(Boxes());
    EXPECT_NE(boxes[0].find(R"(The value \"12x\" is not valid for the field \"Num\".)"), std::string::npos) << boxes[0];
    const std::string out = ReadAll(Out());
    EXPECT_NE(out.find("row [1] [2/1/2001 6:00:00 AM] [0] [12] [Bea]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("current 2,4 of"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(refused));
}

// pvgrid --edit closed with a typed number still in its cell: closing writes the record as
// leaving it would; a number the field refuses is told instead, and the record keeps its own.
TEST_F(PvGridE2E, ClosingWithARecordEditPendingWritesItOrSaysWhy)
{
    const fs::path copy = EditableCopy(s_root, s_root / "sample");
    const std::string args = "'" + copy.string() + "' T --edit";
    ASSERT_EQ(Run(args, "quit\n"), 0) << ReadAll(Out());
    const std::string num1 = CellPoint(ReadAll(Out()), 1, 4);
    ASSERT_FALSE(num1.empty());
    struct Case {
        const char* typed;
        const char* stored;
        const char* box;  // null: none
    };
    const Case cases[] = {
        {"42", "42", nullptr},
        {"5 apples", "42", R"(The value \"5 apples\" is not valid for the field \"Num\".)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const fs::path shot = s_root / "closing.png";
        ASSERT_EQ(Run(args, "click " + num1 + "\nwait 600\nchar " + c.typed + "\nwait 50\nscreenshot " + shot.string() +
                                "\nquit\n"),
                  0)
            << ReadAll(Out());
        EXPECT_EQ(NumOfRecord1(copy), c.stored) << ReadAll(Out());
        // The program ends whole either way: its document closes and says what it holds.
        const std::string row = std::string("row [1] [2/1/2001 6:00:00 AM] [0] [") + c.stored + "] [Bea]\n";
        EXPECT_NE(ReadAll(Out()).find(row), std::string::npos) << ReadAll(Out());
        const std::vector<std::string> boxes = Lines(Boxes());
        if (!c.box) {
            EXPECT_TRUE(boxes.empty()) << ReadAll(Boxes());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << ReadAll(Boxes());
        EXPECT_NE(boxes[0].find(c.box), std::string::npos) << boxes[0];
    }
}

// pvgrid --edit: "yes" pasted into the unchecked box of record 1 shows it checked at once, and
// closing writes it.
TEST_F(PvGridE2E, AYesPastedIntoACheckBoxShowsCheckedAtOnce)
{
    const fs::path copy = EditableCopy(s_root, s_root / "sample");
    const std::string args = "'" + copy.string() + "' T --edit";
    ASSERT_EQ(Run(args, "quit\n"), 0) << ReadAll(Out());
    const std::string layout = ReadAll(Out());
    const std::string name1 = CellPoint(layout, 1, 5), name2 = CellPoint(layout, 2, 5);
    const std::string flag1 = CellPoint(layout, 1, 3), flag2 = CellPoint(layout, 2, 3);
    ASSERT_FALSE(name1.empty() || name2.empty() || flag1.empty() || flag2.empty()) << layout;
    const fs::path before = s_root / "flag-before.png", pasted = s_root / "flag-pasted.png";
    // Record 2's name becomes "yes" and is copied from its cell; record 1's box takes the paste.
    const std::string script = "click " + name2 + "\nwait 600\nchar yes\nwait 50\nclick " + name1 +
                               "\nwait 600\nclick " + name2 + "\nwait 600\nkey C ctrl\nwait 50\nclick " + name1 +
                               "\nwait 600\nscreenshot " + before.string() +
                               "\nkey RIGHT\nwait 50\nkey LEFT\nwait 50\n" +
                               "key LEFT\nwait 50\nkey V ctrl\nwait 100\nscreenshot " + pasted.string() + "\nquit\n";
    ASSERT_EQ(Run(args, script), 0) << ReadAll(Out());
    EXPECT_FALSE(fs::exists(Boxes())) << ReadAll(Boxes());
    const std::string out = ReadAll(Out());
    EXPECT_NE(out.find("row [1] [2/1/2001 6:00:00 AM] [-1] [7] [Bea]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("row [2] [2/2/2001 12:00:00 PM] [-1] [8] [yes]\n"), std::string::npos) << out;
    // The box of record 1 holds a check mark like record 2's: more dark pixels than before.
    std::istringstream p1(flag1);
    int x = 0, y = 0;
    p1 >> x >> y;
    const CRect box(x - 8, y - 8, x + 8, y + 8);
    EXPECT_GT(E2ECount(E2EPixelsIn(pasted, box), E2EIsDark), E2ECount(E2EPixelsIn(before, box), E2EIsDark) + 6);
}

// pvgrid --edit: Ctrl+Z before any change of the user's takes back nothing: the date column keeps
// its date-time cells, so a month typed into one keeps the stored day and time.
TEST_F(PvGridE2E, TheFirstUndoLeavesTheProgramsOwnSetUp)
{
    const fs::path copy = EditableCopy(s_root, s_root / "sample");
    const std::string args = "'" + copy.string() + "' T --edit";
    ASSERT_EQ(Run(args, "quit\n"), 0) << ReadAll(Out());
    const std::string num2 = CellPoint(ReadAll(Out()), 2, 4);
    ASSERT_FALSE(num2.empty());
    const fs::path undone = s_root / "setup-undo.png";
    ASSERT_EQ(Run(args, "key Z ctrl\nwait 100\nkey RIGHT\nwait 50\nchar 3\nwait 50\nscreenshot " + undone.string() +
                            "\nclick " + num2 + "\nwait 600\nquit\n"),
              0)
        << ReadAll(Out());
    EXPECT_FALSE(fs::exists(Boxes())) << ReadAll(Boxes());
    const std::string out = ReadAll(Out());
    EXPECT_NE(out.find("row [1] [3/1/2001 6:00:00 AM] [0] [7] [Bea]\n"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(undone));
}

}  // namespace
