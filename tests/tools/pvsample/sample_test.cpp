// The sample-directory generator: its data, and an installation as the viewer's readers see it.
#include "tools/pvsample/SampleData.h"
#include "tools/pvsample/SampleFiles.h"
#include "tools/pvsample/SampleWriter.h"

#include "app/BlowfishCipher.h"
#include "app/CipherKey.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/base/textcase.h"
#include "platform/base/utf8.h"
#include "platform/controls/imagelist.h"
#include "platform/dao/daodatabase.h"
#include "platform/dao/daorecordset.h"
#include "platform/dao/daotabledef.h"
#include "platform/sys/ole.h"
#include "platform/sys/profile.h"
#include "platform/sys/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace pvsample;

namespace {

// Returns the text of a BSTR value, taking its length from SysStringLen rather than a terminator.
// Any other variant type gives an empty string.
std::string text(const COleVariant& v)
{
    if (v.vt != VT_BSTR) return std::string();
    return std::string(v.bstrVal, SysStringLen(v.bstrVal));
}

// Converts a copy to a 32-bit integer, so the caller's value keeps its type.
long number(const COleVariant& v)
{
    COleVariant copy(v);
    copy.ChangeType(VT_I4);
    return copy.lVal;
}

// Reads the whole file in binary mode, so line ends and bytes come back unchanged.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One installation of 120 people, written once for the tests that only read it.
class SampleInstallation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder name carries the process id, so test programs running side by side do not
        // share it. A leftover from an earlier run with the same id is removed first, since
        // writing into an existing installation throws.
        s_dir = new std::string(fs::temp_directory_path() / ("pvsample_test_" + std::to_string(getpid())));
        fs::remove_all(*s_dir);
        SampleOptions options;
        options.dir = *s_dir + "/install";
        options.people = 120;
        options.seed = 42;
        s_paths = new SamplePaths(WriteSampleDirectory(options));
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(*s_dir);
        delete s_paths;
        delete s_dir;
    }
    // Held by pointer: created in SetUpTestSuite and deleted in TearDownTestSuite, so they exist
    // only while the suite runs.
    static std::string* s_dir;
    static SamplePaths* s_paths;
};
std::string* SampleInstallation::s_dir = nullptr;
SamplePaths* SampleInstallation::s_paths = nullptr;

}  // namespace

TEST(SampleData, RanksFollowTheOrderingRuleAndShareEqualOnes)
{
    TextTable t;
    t.fields = {{"F", true}};
    // b, A, (empty), a, B, c, é, Z, É, Ł, e
    const char* values[] = {"b", "A", "", "a", "B", "c", "\xC3\xA9", "Z", "\xC3\x89", "\xC5\x81", "e"};
    for (const char* v : values) t.AddRow(1, {v});
    const std::vector<int32_t> ranks = RankColumn(t, 0);
    // The empty value gets rank 1, and ranks then climb by one per distinct value with case
    // ignored. A and a share 2, b and B share 3, and c is 4. e shares 5 with two non-ASCII values,
    // the other non-ASCII value takes 6, and Z takes 7.
    const std::vector<int32_t> expected = {3, 2, 1, 2, 3, 4, 5, 7, 5, 6, 5};
    EXPECT_EQ(ranks, expected);

    // Apostrophes and hyphens are left out: O'Neil files as ONeil, after Oneal and before Orr.
    TextTable names;
    names.fields = {{"Last Name", true}};
    for (const char* v : {"Orr", "O'Neil", "Oneal", "Oakes", "ONeil", "Smith-Jones", "Smithe", "Smith"})
        names.AddRow(1, {v});
    // With no empty value the lowest rank is 2: Oakes 2, Oneal 3, O'Neil and ONeil share 4, and
    // Orr is 5. Smith-Jones compares as SmithJones, so Smith (6) and Smithe (7) come before it at
    // 8.
    EXPECT_EQ(RankColumn(names, 0), (std::vector<int32_t>{5, 4, 3, 2, 4, 8, 7, 6}));
}

TEST(SampleData, SameSeedSameSchoolAndNamesThatExerciseSorting)
{
    // The same count and seed give identical rows in the data and family tables; changing only the
    // seed changes the data.
    const School a = MakeSchool(300, 5), b = MakeSchool(300, 5), c = MakeSchool(300, 6);
    EXPECT_EQ(a.data.rows, b.data.rows);
    EXPECT_EQ(a.family.rows, b.family.rows);
    EXPECT_NE(a.data.rows, c.data.rows);
    ASSERT_EQ(a.data.rows.size(), 300u);

    bool apostrophe = false, hyphen = false, nonAscii = false, emptyMail = false, duplicate = false;
    std::set<std::string> names;
    const size_t last = a.data.FieldIndex("Last Name"), first = a.data.FieldIndex("First Name");
    for (const auto& row : a.data.rows) {
        apostrophe |= row[last].find('\'') != std::string::npos;
        hyphen |= row[last].find('-') != std::string::npos;
        for (char ch : row[last] + row[first]) nonAscii |= (unsigned char)ch >= 0x80;
        emptyMail |= row[a.data.FieldIndex("E-Mail")].empty();
        // A repeated "last,first" pair means two people share a full name.
        duplicate |= !names.insert(row[last] + "," + row[first]).second;
    }
    // All five kinds must occur at least once among the 300 people.
    EXPECT_TRUE(apostrophe && hyphen && nonAscii && emptyMail && duplicate);
    // Related tables have several rows for some people and none for others.
    std::map<int32_t, int> perPerson;
    for (int32_t k : a.activities.keys) ++perPerson[k];
    EXPECT_GT(std::count_if(perPerson.begin(), perPerson.end(), [](auto& p) { return p.second > 1; }), 0);
    // Fewer than 300 keys means some people have no activity row.
    EXPECT_LT(perPerson.size(), 300u);
}

// A real school: many surnames, a few common ones, none on more than a few percent of the
// people; the first screen of the sorted directory shows several families; every name begins
// with a capital; the names that test sorting and typed jumps are there, each on a few people.
// First names are spread too: no full name is held by more than a handful of people, even at
// 100,000, and the first screen shows different people.
TEST(SampleData, SurnamesAreSpreadAsInARealSchool)
{
    struct Case {
        int people;
        size_t minSurnames;
        size_t minOnFirstScreen;  // a large school shows one family's many members first
    };
    // Each case gives the school size, the least number of distinct surnames, and the least number
    // of distinct surnames among the first 24 sorted rows.
    const Case cases[] = {{2000, 150, 4}, {100000, 220, 1}};
    // A few namesakes, as a real school has.
    constexpr int kHandful = 4;
    const char* const tricky[] = {"O'Neil",
                                  "O'Brien",
                                  "Smith-Jones",
                                  "\xC3\x98"
                                  "degaard",
                                  "\xC5\x81uczak",
                                  "\xC4\x90or\xC4\x91"
                                  "evi\xC4\x87",
                                  "\xC3\x9E\xC3\xB3rsson"};
    // True when the first UTF-8 character is unchanged by upper-casing and changed by
    // lower-casing. A digit, a punctuation mark, a lower-case initial or an empty name all fail.
    // PvUtf8ByteOffset(name, 1) gives that character's byte length, so a multibyte initial is
    // taken whole.
    auto capitalised = [](const std::string& name) {
        const size_t n = name.empty() ? 0 : size_t(PvUtf8ByteOffset(name.c_str(), 1));
        const std::string initial = name.substr(0, n);
        return !initial.empty() && PvUpperCase(initial) == initial && PvLowerCase(initial) != initial;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.people);
        const School s = MakeSchool(c.people, 1);
        const size_t last = s.data.FieldIndex("Last Name"), first = s.data.FieldIndex("First Name");
        std::map<std::string, int> count, fullNames;
        for (const auto& row : s.data.rows) {
            ++count[row[last]];
            ++fullNames[row[last] + ", " + row[first]];
            EXPECT_TRUE(capitalised(row[last])) << row[last];
            EXPECT_TRUE(capitalised(row[first])) << row[first];
        }
        // The family table's names are in column 1.
        for (const auto& row : s.family.rows) EXPECT_TRUE(capitalised(row[1])) << row[1];
        const auto commonest = std::max_element(fullNames.begin(), fullNames.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
        // No full name may be held by more than kHandful people.
        EXPECT_LE(commonest->second, kHandful) << commonest->first;
        const long shared = std::count_if(s.data.rows.begin(), s.data.rows.end(), [&](const auto& row) {
            return fullNames[row[last] + ", " + row[first]] > 1;
        });
        // At most 5% of people may share their full name with someone: 100 of 2000, or 5000 of
        // 100000.
        EXPECT_LE(shared * 100, c.people * 5) << "people who share their full name with someone";
        EXPECT_GE(count.size(), c.minSurnames);
        const auto most = std::max_element(count.begin(), count.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        // The commonest surname may be held by at most 3% of people, for example 60 of 2000.
        EXPECT_LE(most->second * 100, c.people * 3) << most->first;
        for (const char* name : tricky) {
            EXPECT_GE(count[name], 1) << name;
            // Each name that tests sorting must be present and held by at most 1% of people:
            // between 1 and 20 in a school of 2000.
            EXPECT_LE(count[name] * 100, c.people) << name;
        }

        // The first screen of Show All: sorted as the directory sorts, by last and first name.
        std::vector<std::string> order;
        for (const auto& row : s.data.rows)
            order.push_back(PvCollationKeyNoCase(row[last]) + '\x01' + PvCollationKeyNoCase(row[first]));
        std::vector<size_t> rows(order.size());
        std::iota(rows.begin(), rows.end(), size_t(0));
        // Only the first 24 positions, one screen, are sorted; both cases hold far more rows than
        // that.
        std::partial_sort(rows.begin(), rows.begin() + 24, rows.end(),
                          [&](size_t a, size_t b) { return order[a] < order[b]; });
        std::set<std::string> firstScreen, firstScreenPeople;
        for (size_t i = 0; i < 24; ++i) {
            firstScreen.insert(s.data.rows[rows[i]][last]);
            firstScreenPeople.insert(s.data.rows[rows[i]][last] + ", " + s.data.rows[rows[i]][first]);
        }
        EXPECT_GE(firstScreen.size(), c.minOnFirstScreen);
        // At least 22 of the 24 full names shown must be different.
        EXPECT_GE(firstScreenPeople.size(), 22u) << "a namesake or two, no more";
    }
}

TEST(SampleData, AddressesPhonesAndFamiliesLookReal)
{
    const School s = MakeSchool(5000, 7);
    std::set<std::string> mails, phones;
    size_t withMail = 0, withPhone = 0;
    const size_t mail = s.data.FieldIndex("E-Mail"), phone = s.data.FieldIndex("Telephone");
    for (const auto& row : s.data.rows) {
        if (!row[mail].empty()) {
            ++withMail;
            EXPECT_TRUE(mails.insert(row[mail]).second) << "shared address " << row[mail];
        }
        if (!row[phone].empty()) {
            ++withPhone;
            phones.insert(row[phone]);
            // Every non-empty number is exactly 14 bytes long.
            EXPECT_EQ(row[phone].size(), 14u) << row[phone];
        }
    }
    // Over 80% of the 5000 people have an address, and the set insert above ensures each address
    // belongs to one person only.
    EXPECT_GT(withMail, 4000u);
    // Distinct numbers must exceed 99% of the people who have one; with 4000 numbers, more than
    // 3960 must be distinct.
    EXPECT_GT(phones.size(), withPhone * 99 / 100) << "few people share a number";

    // A first name that fits the relation, checked against names only one sex carries here.
    struct Fit {
        const char* relation;
        const char* never;  // a first name this relation never has
    };
    const Fit fits[] = {
        {"Mother", "John "},
        {"Grandmother", "Liam "},
        {"Father", "Mary "},
        {"Stepfather", "Emma "},
    };
    const size_t relation = s.family.FieldIndex("Relation"), name = s.family.FieldIndex("Family Name");
    std::map<std::string, int> seen;
    for (const auto& row : s.family.rows) {
        ++seen[row[relation]];
        for (const Fit& f : fits) {
            SCOPED_TRACE(f.relation);
            if (row[relation] == f.relation) {
                // rfind(never, 0) is 0 only when the name starts with never. The trailing space in
                // each never makes it match that first name alone, not a longer word beginning
                // with it.
                EXPECT_NE(row[name].rfind(f.never, 0), 0u) << row[name];
            }
        }
    }
    // Each relation must occur more than 50 times, so the name check above has rows to examine.
    for (const Fit& f : fits) EXPECT_GT(seen[f.relation], 50) << f.relation;
}

TEST_F(SampleInstallation, LinksInsideTheDatabasesSurviveAMove)
{
    // A copy somewhere else, as an installation copied from the CD or moved by the user.
    const std::string moved = *s_dir + "/moved";
    fs::copy(s_paths->root, moved, fs::copy_options::recursive);
    // Each stored link must be non-empty, relative, free of a leading backslash and free of any
    // trace of the first root. Backslashes become slashes, and the result is joined to the moved
    // copy.
    auto resolve = [&](std::string rel) {
        EXPECT_FALSE(rel.empty());
        EXPECT_NE(rel[0], '\\') << rel;
        EXPECT_EQ(rel.find(s_paths->root), std::string::npos) << "no trace of the first place: " << rel;
        for (char& c : rel)
            if (c == '\\') c = '/';
        return moved + "/" + rel;
    };

    CDaoDatabase custom;
    custom.Open((moved + "/User/Custom.mdb").c_str(), FALSE, TRUE, "");
    CDaoRecordset tree(&custom);
    tree.Open(dbOpenSnapshot, "SELECT * FROM Tree WHERE [Type] = 'EmbedWeb'");
    int embedded = 0;
    for (; !tree.IsEOF(); tree.MoveNext(), ++embedded)
        EXPECT_TRUE(fs::is_regular_file(resolve(text(tree.GetFieldValue("Link")))));
    // The outline holds exactly one embedded web entry, and its file exists in the copy.
    EXPECT_EQ(embedded, 1);
    tree.Close();
    custom.Close();

    CDaoDatabase settings;
    settings.Open((moved + "/Data/SchoolSettings.mdb").c_str(), FALSE, TRUE, "");
    CDaoRecordset row(&settings);
    row.Open(dbOpenDynaset, "SELECT * FROM Settings WHERE ([Settings].[SchoolCode]=\"WBA\")");
    ASSERT_FALSE(row.IsEOF());
    // File names are appended directly to the stored folders, which works only because DataPath
    // ends with a backslash, as checked below.
    EXPECT_TRUE(fs::is_regular_file(resolve(text(row.GetFieldValue("DataPath"))) + "dyntemplate.det"));
    EXPECT_TRUE(fs::is_regular_file(resolve(text(row.GetFieldValue("DatabasePath")))));
    EXPECT_TRUE(fs::is_regular_file(resolve(text(row.GetFieldValue("MediaPath"))) + "athletics.htm"));
    EXPECT_EQ(text(row.GetFieldValue("DataPath")).back(), '\\');
}

TEST_F(SampleInstallation, FilesTheReadersLookFor)
{
    const SamplePaths& p = *s_paths;
    for (const std::string& f :
         {p.databasePath, p.customPath, p.schoolSettingsPath, p.webDatabasePath, p.dataPath + "dyntemplate.det",
          p.dataPath + "cpyright.rtf", p.dataPath + "pv.chm", p.dataPath + "Settings.ini", p.mediaPath + "home.htm",
          p.mediaPath + "external/e_handbook.htm", p.mediaPath + "external/e_lunch.htm", p.mediaPath + "calendar.htm",
          p.mediaPath + "photos/p1.bmp"})
        EXPECT_TRUE(fs::is_regular_file(f)) << f;
    // Callers append file names directly, so both folders must end with a slash.
    EXPECT_EQ(p.dataPath.back(), '/');
    EXPECT_EQ(p.mediaPath.back(), '/');
    // The user's notes and favorites' names are nobody else's to read.
    EXPECT_EQ(fs::status(p.customPath).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The outline's image list, under both spellings the program uses, read back by the
    // platform's own reader: pictures 0 to 18, 16 pixels square.
    for (const char* name : {"treelist.bma", "TreeList.bma"}) {
        CFile file;
        // Both spellings must exist as files, since on a case-sensitive file system one name does
        // not answer for the other.
        ASSERT_TRUE(file.Open((p.dataPath + name).c_str(), CFile::modeRead | CFile::shareDenyWrite)) << name;
        CArchive ar(&file, CArchive::load);
        CImageList images;
        EXPECT_TRUE(images.Read(&ar));
        EXPECT_EQ(images.GetImageCount(), 19);
        int cx = 0, cy = 0;
        images.GetIconSize(&cx, &cy);
        EXPECT_EQ(cx, 16);
        EXPECT_EQ(cy, 16);
    }
    // No temporary image strip may be left beside the image lists.
    EXPECT_FALSE(fs::exists(p.dataPath + ".treelist-strip.bmp"));

    char hint[2] = {};
    // A buffer of 2 holds one character and its terminator. The default "0" comes back when the
    // key is absent, so "1" shows the setting was written.
    GetPrivateProfileString("Section1", "GridHint", "0", hint, 2, (p.dataPath + "Settings.ini").c_str());
    EXPECT_STREQ(hint, "1");

    const std::string photo = readFile(p.mediaPath + "photos/p1.bmp");
    ASSERT_GE(photo.size(), 54u);
    EXPECT_EQ(photo.substr(0, 2), "BM");
    // A 54-byte header followed by 60 * 144 = 8640 further bytes.
    EXPECT_EQ(photo.size(), 54u + 60u * 144u);

    // Lines are joined without separators, so no tag may be split across two lines.
    const std::string det = readFile(p.dataPath + "dyntemplate.det");
    std::istringstream lines(det);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(std::count(line.begin(), line.end(), '<'), std::count(line.begin(), line.end(), '>')) << line;
    for (const char* tag : {"<UL>", "<UR>", "<LL>", "<LR>", "<IF>", "<TITLEBAR>", "<RELTABLE>", "<DATA>", "<,[",
                            "<MEDIA>", "<DATAPATH>", "<GRAPHIC>", "<IMAGE>", "<PHOTO>", "ext://", "fjc://", "</HTML>"})
        EXPECT_NE(det.find(tag), std::string::npos) << tag;
    // Section tags are found by priority, not position: an HTML list written "<UL>" would be
    // taken for a section.
    auto count = [&](const std::string& tag) {
        size_t n = 0;
        // Overlapping hits count too, since each search restarts one byte after the last hit.
        for (size_t at = det.find(tag); at != std::string::npos; at = det.find(tag, at + 1)) ++n;
        return n;
    };
    for (const char* tag : {"<UL>", "</UL>", "<UR>", "</UR>", "</LL>", "<LR>", "</LR>"})
        EXPECT_EQ(count(tag), 1u) << tag;
}

// Every link of the shipped pages leads somewhere: a page or stylesheet that exists, a page of
// "external", or a family the directory holds; none does nothing. Each related list shows once.
TEST_F(SampleInstallation, EveryShippedLinkLeadsSomewhereAndEachListShowsOnce)
{
    const SamplePaths& p = *s_paths;
    const School school = MakeSchool(120, 42);
    const size_t last = school.data.FieldIndex("Last Name");
    auto hasFamily = [&](const std::string& name) {
        return std::any_of(school.data.rows.begin(), school.data.rows.end(),
                           [&](const auto& row) { return row[last] == name; });
    };
    auto target = [](std::string link, size_t from) {
        link = link.substr(from);
        while (!link.empty() && link.back() == '/') link.pop_back();
        for (size_t at; (at = link.find("%20")) != std::string::npos;) link.replace(at, 3, " ");
        return link;
    };
    // Scans the template, the help file, and every .htm under the media folder at any depth.
    std::vector<std::string> pages = {p.dataPath + "dyntemplate.det", p.dataPath + "pv.chm"};
    for (const auto& entry : fs::recursive_directory_iterator(p.mediaPath))
        if (entry.path().extension() == ".htm") pages.push_back(entry.path().string());
    size_t links = 0;
    for (const std::string& page : pages) {
        const std::string html = readFile(page);
        const std::string folder = fs::path(page).parent_path().string() + "/";
        // Finds only HREF=" in upper case; each link runs to the next double quote.
        for (size_t at = html.find("HREF=\""); at != std::string::npos; at = html.find("HREF=\"", at + 1)) {
            const size_t start = at + 6;
            const std::string link = html.substr(start, html.find('"', start) - start);
            SCOPED_TRACE(page + ": " + link);
            ++links;
            if (link.find("<[") != std::string::npos) continue;  // filled from the person's own record
            if (link.rfind("ext://", 0) == 0)
                EXPECT_TRUE(fs::is_regular_file(p.mediaPath + "external/e_" + target(link, 6) + ".htm"));
            else if (link.rfind("fjc://", 0) == 0)
                EXPECT_TRUE(hasFamily(target(link, 6)));
            else if (link.rfind("<MEDIA>", 0) == 0)
                EXPECT_TRUE(fs::is_regular_file(p.mediaPath + link.substr(7)));
            else if (link.rfind("<DATAPATH>", 0) == 0)
                EXPECT_TRUE(fs::is_regular_file(p.dataPath + link.substr(10)));
            else
                EXPECT_TRUE(link[0] != '#' && fs::is_regular_file(folder + link));
        }
    }
    // More than 15 links must be found, so the checks above did not pass on an empty set.
    EXPECT_GT(links, 15u);

    // The template's blocks: each related table feeds one of them.
    const std::string det = readFile(p.dataPath + "dyntemplate.det");
    for (const char* table : {"[Activities].", "[Awards].", "[Family]."}) {
        int blocks = 0;
        for (size_t at = det.find("<IF>"); at != std::string::npos; at = det.find("<IF>", at + 1)) {
            // Each block runs from an <IF> to the next </IF>, and each table must be named in
            // exactly one block.
            const std::string block = det.substr(at, det.find("</IF>", at) - at);
            blocks += block.find(table) != std::string::npos;
        }
        EXPECT_EQ(blocks, 1) << table;
    }
}

TEST_F(SampleInstallation, DirectoryOpensOnlyWithItsPassword)
{
    struct Case {
        const char* connect;
        long error;
    };
    // The right password opens the directory. No password, or the same password in lower case,
    // fails with JET_ERR_BAD_PASSWORD, so the check is case-sensitive.
    const Case cases[] = {
        {";PWD=KvRtWmPnoQaz", 0}, {"", JET_ERR_BAD_PASSWORD}, {";PWD=kvrtwmpnoqaz", JET_ERR_BAD_PASSWORD}};
    for (const Case& c : cases) {
        CDaoDatabase db;
        long error = 0;
        try {
            db.Open(s_paths->databasePath.c_str(), FALSE, TRUE, c.connect);
        } catch (const CDaoException& e) {
            // The error code comes from the thrown exception; it stays 0 when Open succeeds.
            error = e.m_pErrorInfo->m_lErrorCode;
        }
        EXPECT_EQ(error, c.error) << c.connect;
        // Close runs after a failed Open too.
        db.Close();
    }
}

TEST_F(SampleInstallation, DecipheredColumnsInRankOrderAreInUpperCasedByteOrder)
{
    CDaoDatabase db;
    db.Open(s_paths->databasePath.c_str(), FALSE, TRUE, ";PWD=KvRtWmPnoQaz");

    CString first, second;
    {
        CDaoRecordset app(&db);
        app.Open(dbOpenDynaset, "SELECT * FROM Application");
        std::vector<std::pair<std::string, std::string>> rows;
        for (; !app.IsEOF(); app.MoveNext())
            rows.push_back({text(app.GetFieldValue("Key")), text(app.GetFieldValue("Value"))});
        // The Application table has 4 rows, and its second and third rows name the default sort
        // fields.
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"DefaultSort1", "Last Name"}));
        EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"DefaultSort2", "First Name"}));
        first = rows[1].second.c_str();
        second = rows[2].second.c_str();
    }
    CBlowfishCipher cipher;
    // The cipher key is derived from the two sort field names just read, so the columns below
    // decipher only with them.
    cipher.SetKey(DeriveCipherKey(first, second));

    struct Column {
        const char *table, *field;
    };
    const Column columns[] = {{"Data", "Last Name"}, {"Data", "First Name"},     {"Data", "E-Mail"},
                              {"Data", "Class"},     {"Activities", "Activity"}, {"Family", "Family Name"}};
    for (const Column& c : columns) {
        SCOPED_TRACE(c.field);
        CDaoRecordset rs(&db);
        // Rows come in the order of the rank column, named _I followed by the field name.
        rs.Open(dbOpenSnapshot, (std::string("SELECT * FROM [") + c.table + "] ORDER BY [_I" + c.field + "]").c_str());
        std::string previous;
        // Starting from rank 1 and an empty previous key, a leading empty value counts as equal to
        // the previous one. A leading non-empty value, ranked 2 or more, counts as different.
        long previousRank = 1;  // as if an empty value came first
        int rows = 0, empty = 0;
        for (; !rs.IsEOF(); rs.MoveNext(), ++rows) {
            CString plain;
            cipher.Decrypt(CString(text(rs.GetFieldValue(c.field))), plain);
            const std::string upper = PvRankKey(plain.view());
            const long rank = number(rs.GetFieldValue((std::string("_I") + c.field).c_str()));
            // An empty key must carry rank 1; any other key carries a rank from 2 to 9999999.
            if (upper.empty()) {
                ++empty;
                EXPECT_EQ(rank, 1);
            } else {
                EXPECT_GE(rank, 2);
                EXPECT_LE(rank, 9999999);
            }
            // Keys never decrease in rank order, and neighbouring rows share a rank exactly when
            // their keys are equal.
            EXPECT_LE(previous, upper);
            EXPECT_EQ(rank == previousRank, upper == previous) << upper;
            previous = upper;
            previousRank = rank;
        }
        EXPECT_GT(rows, 0);
        // Some people have no address, so E-Mail must contain empty values, each ranked 1.
        if (std::string(c.field) == "E-Mail") {
            EXPECT_GT(empty, 0);
        }
    }

    // Every criterion names a rank column of its table, and COMBO criteria a lookup table.
    CDaoRecordset q(&db);
    q.Open(dbOpenDynaset, "SELECT * FROM qsearch ORDER BY Sequence");
    int criteria = 0;
    std::set<std::string> controls;
    for (; !q.IsEOF(); q.MoveNext(), ++criteria) {
        const std::string table = text(q.GetFieldValue("Table")), field = text(q.GetFieldValue("Field"));
        controls.insert(text(q.GetFieldValue("Control")));
        // The key-range search opens the criterion's table by its upper-cased name and walks
        // it in the order of the index named like the rank column.
        CDaoTableDef def(&db);
        CDaoRecordset probe(&db);
        // The table must open by its upper-cased name, accept the index _I plus the field name,
        // and have a first record in that order.
        EXPECT_NO_THROW({
            def.Open(PvUpperCase(table).c_str());
            probe.Open(&def);
            probe.SetCurrentIndex(("_I" + field).c_str());
            probe.MoveFirst();
        }) << table
           << "." << field;
        // Each criterion's table must hold at least one record.
        EXPECT_GT(def.GetRecordCount(), 0);
        const std::string helper = text(q.GetFieldValue("Helper"));
        if (!helper.empty()) {
            CDaoRecordset lookup(&db);
            // A criterion with a helper needs a lookup table with Display and Actual columns.
            EXPECT_NO_THROW(lookup.Open(dbOpenSnapshot, ("SELECT [Display], [Actual] FROM [" + helper + "]").c_str()));
        }
    }
    // At least 8 criteria, using exactly the COMBO and EDIT controls between them.
    EXPECT_GE(criteria, 8);
    EXPECT_EQ(controls, (std::set<std::string>{"COMBO", "EDIT"}));

    CDaoRecordset blank(&db);
    blank.Open(dbOpenSnapshot, "SELECT * FROM Blank");
    CDaoFieldInfo info;
    blank.GetFieldInfo(0, info);
    // The Blank table's first field must be named "No Records Found".
    EXPECT_EQ(info.m_strName, CString("No Records Found"));
}

TEST_F(SampleInstallation, OutlineAndNotes)
{
    CDaoDatabase db;
    db.Open(s_paths->customPath.c_str(), FALSE, FALSE, "");
    CDaoRecordset tree(&db);
    tree.Open(dbOpenSnapshot, "SELECT * FROM Tree ORDER BY [Order]");
    std::map<std::string, std::string> parentOf;
    int queries = 0, details = 0, folders = 0, withNote = 0;
    std::set<long> noted;
    for (; !tree.IsEOF(); tree.MoveNext()) {
        const std::string key = text(tree.GetFieldValue("Key")), parent = text(tree.GetFieldValue("Parent"));
        const std::string type = text(tree.GetFieldValue("Type"));
        // In Order sequence, every parent must come before its children, and every key may appear
        // only once.
        EXPECT_TRUE(parent.empty() || parentOf.count(parent)) << "parent before child: " << key;
        EXPECT_FALSE(parentOf.count(key)) << "keys are unique: " << key;
        parentOf[key] = parent;
        // Counts the queries under Views and the folders without a type under Favorites.
        queries += type == "Query" && parent == "Views";
        folders += type.empty() && parent == "Favorites";
        if (type == "Details") {
            ++details;
            // Image 3 marks a Details entry with a note, and its Link holds that person's key as
            // decimal text.
            if (number(tree.GetFieldValue("Image")) == 3) {
                ++withNote;
                noted.insert(std::stol(text(tree.GetFieldValue("Link"))));
            }
        }
    }
    EXPECT_EQ(parentOf["Views"], "");
    EXPECT_EQ(parentOf["Favorites"], "");
    EXPECT_GE(queries, 3);  // two saved lists and "People with E-Mail Addresses"
    EXPECT_EQ(folders, 2);
    EXPECT_GE(details, 3);
    EXPECT_EQ(withNote, 1);

    CDaoRecordset notes(&db);
    notes.Open(dbOpenSnapshot, "SELECT * FROM Annotations");
    int count = 0, ofFavorite = 0;
    for (; !notes.IsEOF(); notes.MoveNext(), ++count) {
        // A note belongs to a noted favorite when its _IKEY is one of those keys; exactly one of
        // the two notes must.
        ofFavorite += noted.count(number(notes.GetFieldValue("_IKEY")));
        // Each memo is at most 255 bytes.
        EXPECT_LE(text(notes.GetFieldValue("MEMO")).size(), 255u);
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ofFavorite, 1);
}

TEST_F(SampleInstallation, ExistingInstallationIsNeverOverwritten)
{
    SampleOptions again;
    again.dir = s_paths->root;
    // Writing into the existing root throws SampleError, and the first installation's files
    // remain.
    EXPECT_THROW(WriteSampleDirectory(again), SampleError);
    EXPECT_TRUE(fs::is_regular_file(s_paths->customPath));
}

TEST_F(SampleInstallation, RegisterWritesTheProgramsValues)
{
    const std::string registry = *s_dir + "/registry";
    fs::create_directories(registry);
    // Points the registry at a folder inside the suite's directory, which TearDownTestSuite
    // removes.
    setenv("PV_REGISTRY_DIR", registry.c_str(), 1);
    RegisterSampleDirectory(*s_paths);

    struct Case {
        HKEY root;
        const char *key, *name;
        std::string expected;
    };
    // Four paths under the current user, and the browser version under the local machine.
    const Case cases[] = {
        {HKEY_CURRENT_USER, kProgramKey, "DatabasePath", s_paths->databasePath},
        {HKEY_CURRENT_USER, kProgramKey, "DataPath", s_paths->dataPath},
        {HKEY_CURRENT_USER, kProgramKey, "MediaPath", s_paths->mediaPath},
        {HKEY_CURRENT_USER, kProgramKey, "CustomPath", s_paths->customPath},
        {HKEY_LOCAL_MACHINE, kBrowserKey, "Version", kBrowserVersion},
    };
    for (const Case& c : cases) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyEx(c.root, c.key, 0, KEY_READ, &key), ERROR_SUCCESS) << c.key;
        // The 256-byte buffer holds each value and its terminator; size passes the buffer's
        // capacity in bytes.
        char value[256] = {};
        DWORD size = sizeof value, type = 0;
        EXPECT_EQ(RegQueryValueEx(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_SZ));
        EXPECT_EQ(std::string(value), c.expected);
        RegCloseKey(key);
    }
    // Later tests in the same program see the default registry location again.
    unsetenv("PV_REGISTRY_DIR");
}
