// The key-range search over small rank tables, the bounds of typed values and the statement
// the Search Directory dialog builds from them.

#include "app/KeyRangeSearch.h"
#include "app/SearchDirectoryDlg.h"

#include "app/Cipher.h"
#include "platform/dao/dao.h"
#include "tests/app/msgbox_log.h"

#include <gtest/gtest.h>
// Set before sqlite3.h is included, so the header is read with this macro defined.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Stored texts are plain here; the count is what a search costs.
class CountingCipher : public CCipher {
public:
    // Stored texts pass through unchanged; the count rises once per decrypted value, and the tests
    // read it as the number of records a search looked at.
    void Decrypt(const CString& strStored, CString& strPlain) override
    {
        ++m_nCalls;
        strPlain = strStored;
    }
    void Encrypt(const CString& strPlain, CString& strStored) override { strStored = strPlain; }
    void SetKey(const CString&) override {}
    long m_nCalls = 0;
};

class KeyRangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The file name carries the process id, so suites running in separate processes each build
        // their own file.
        s_path = new std::string(std::filesystem::temp_directory_path() /
                                 ("pv_keyrange_" + std::to_string(::getpid()) + ".db"));
        std::filesystem::remove(*s_path);
        CDaoDatabase db;
        db.Create(s_path->c_str());
        // One transaction: every process of the suite makes the file again.
        db.m_pWorkspace->BeginTrans();
        // Ranks as the sample writer gives them: 1 for an empty value, then dense from 2.
        rankTable(db, "Data", "Name", {{"", 1}, {"Small", 2}, {"Smith", 3}, {"smith", 3}, {"Snow", 4}, {"Small", 2}});
        // As in the Data table, a repeated value shares one rank; there Smith and smith both have
        // 3, so lookups fold case.
        rankTable(db, "Clubs", "Club", {{"Chess", 2}, {"Drama", 3}, {"Chess", 2}});
        rankTable(db, "One", "Name", {{"Mm", 2}});
        rankTable(db, "Nothing", "Name", {});
        rankTable(db, "Awards", "Award", {{"Gold", 2}});
        rankTable(db, "Award", "Award", {{"Gold", 2}});
        std::vector<std::pair<std::string, long>> many;
        // Ranks run i + 2 for the values N100000 + i, so N100500 has rank 502 and the 1000 values
        // span ranks 2 to 1001.
        for (long i = 0; i < 1000; ++i) many.push_back({"N" + std::to_string(100000 + i), i + 2});
        rankTable(db, "Many", "Name", many);
        // Ranks in the program's order: letters beside their base letters, accents ignored.
        rankTable(db, "Letters", "Name",
                  {{"Lucas", 2}, {"\xC5\x81ukasz", 3}, {"Lydia", 4}, {"M\xC3\xBCller", 5}, {"muller", 5}, {"Zoe", 6}});
        // Apostrophes and hyphens left out: O'Neil files as ONeil.
        rankTable(db, "Marks", "Name", {{"Oakes", 2}, {"Oneal", 3}, {"O'Neil", 4}, {"Orr", 5}, {"Smith-Jones", 6}});
        db.m_pWorkspace->CommitTrans();
        db.Close();
        // Files written before that order: ranks that follow the upper-cased bytes, Ł after Z; and
        // ranks in the program's order with apostrophes counted.
        s_legacyPath = olderFile("old", 1, "Letters", {{"Lucas", 2}, {"Lydia", 3}, {"Zoe", 4}, {"\xC5\x81ukasz", 5}});
        s_markedPath = olderFile("marked", 2, "Marks", {{"O'Neil", 2}, {"Oakes", 3}, {"Oneal", 4}, {"Orr", 5}});
    }
    static std::string* olderFile(const char* name, int version, const std::string& table,
                                  const std::vector<std::pair<std::string, long>>& rows)
    {
        auto* path = new std::string(std::filesystem::temp_directory_path() /
                                     ("pv_keyrange_" + std::string(name) + "_" + std::to_string(::getpid()) + ".db"));
        std::filesystem::remove(*path);
        CDaoDatabase old;
        old.Create(path->c_str());
        rankTable(old, table, "Name", rows);
        old.Close();
        // Opened only after the database layer has closed the file, so the two never hold it at
        // the same time.
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(path->c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(raw, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
        return path;
    }
    static void TearDownTestSuite()
    {
        // Removes and frees all three files built in SetUpTestSuite.
        for (std::string** path : {&s_path, &s_legacyPath, &s_markedPath}) {
            std::filesystem::remove(**path);
            delete *path;
            *path = nullptr;
        }
    }
    // Each table has a key column, the value column and an indexed rank column named _I plus the
    // field; rows get keys 1, 2, 3 in the order given, with the ranks as passed.
    static void rankTable(CDaoDatabase& db, const std::string& table, const std::string& field,
                          const std::vector<std::pair<std::string, long>>& rows)
    {
        db.Execute(
            ("CREATE TABLE [" + table + "] ([_IKEY] LONG, [" + field + "] TEXT(50), [_I" + field + "] LONG)").c_str());
        db.Execute(("CREATE INDEX [_I" + field + "] ON [" + table + "] ([_I" + field + "])").c_str());
        long key = 1;
        for (const auto& [value, rank] : rows) {
            CString quoted(value.c_str());
            // Doubling single quotes keeps a value such as O'Neil a valid SQL literal.
            quoted.Replace("'", "''");
            db.Execute(("INSERT INTO [" + table + "] VALUES (" + std::to_string(key++) + ", '" + quoted.str() + "', " +
                        std::to_string(rank) + ")")
                           .c_str());
        }
    }
    // Each test opens the shared file anew and wires the search to it and to the counting cipher.
    // The criteria array is one global instance, so it is emptied here and in TearDown to keep
    // criteria from passing between tests.
    void SetUp() override
    {
        m_db.Open(s_path->c_str());
        search.m_pDatabase = &m_db;
        search.m_pCipher = &cipher;
        CSearchFieldArray::Instance().RemoveAll();
    }
    void TearDown() override
    {
        search.Close();
        m_db.Close();
        CSearchFieldArray::Instance().RemoveAll();
    }
    // Adds an EDIT criterion with its values to the global array, which takes ownership and
    // returns the stored pointer.
    CSearchField* criterion(const char* display, const char* table, const char* field, std::vector<CString> values)
    {
        auto f = std::make_unique<CSearchField>();
        f->m_strDisplay = display;
        f->m_strControl = "EDIT";
        f->m_strTable = table;
        f->m_strField = field;
        f->m_values = std::move(values);
        return CSearchFieldArray::Instance().Add(std::move(f));
    }

    static std::string* s_path;
    static std::string* s_legacyPath;
    static std::string* s_markedPath;
    CDaoDatabase m_db;
    CountingCipher cipher;
    CKeyRangeSearch search;
};
std::string* KeyRangeTest::s_path = nullptr;
std::string* KeyRangeTest::s_legacyPath = nullptr;
std::string* KeyRangeTest::s_markedPath = nullptr;

enum Variant { kLower, kUpper, kPrefixUpper, kPrefixLower, kLastAtOrBelow, kFirstAtOrAbove };

long find(CKeyRangeSearch& s, Variant v, const char* field, const char* text)
{
    // 12345 marks the rank as passed in: the failure tests expect it back unchanged, because a
    // failing search returns that parameter's value as its result.
    long rank = 12345;
    switch (v) {
    case kLower: return s.FindLowerBound(field, text, rank);
    case kUpper: return s.FindUpperBound(field, text, rank);
    case kPrefixUpper: return s.FindPrefixUpperBound(field, text, rank);
    case kPrefixLower: return s.FindPrefixLowerBound(field, text, rank);
    case kLastAtOrBelow: return s.FindLastAtOrBelow(field, text, rank);
    case kFirstAtOrAbove: return s.FindFirstAtOrAbove(field, text, rank);
    }
    return rank;
}

}  // namespace

// Each variant for a text below, equal to, between and above the values, signs included; ranks
// "" 1, SMALL 2, SMITH 3, SNOW 4.
TEST_F(KeyRangeTest, SearchesOverSmallSmithSnow)
{
    MsgBoxLog boxes;
    ASSERT_TRUE(search.Open("Data"));
    struct Case {
        Variant variant;
        const char* text;
        long rank;
    };
    // Reading the signs: a found value gives its rank. A miss in the lower and upper searches
    // gives the negated rank of the next value up, or of the highest value when the text is above
    // all, so SMIZ gives -4 and ZZ gives -4. The prefix upper search answers a miss with the last
    // rank below instead, SMO giving 3. The at-or-below and at-or-above searches give plain ranks,
    // and 0 when nothing qualifies, as for SNOWY.
    const Case cases[] = {
        {kLower, "A", -2},
        {kLower, "Smith", 3},
        {kLower, "smith", 3},
        {kLower, "SMIZ", -4},
        {kLower, "ZZ", -4},
        {kLower, "", 1},
        {kUpper, "A", -2},
        {kUpper, "SMITH", 3},
        {kUpper, "SMIZ", -4},
        {kUpper, "ZZ", -4},
        {kPrefixUpper, "SM", 3},
        {kPrefixUpper, "SN", 4},
        {kPrefixUpper, "SMO", 3},
        {kPrefixUpper, "ZZ", 4},
        {kPrefixUpper, "A", 1},
        {kPrefixLower, "SM", 2},
        {kPrefixLower, "smi", 3},
        {kPrefixLower, "SMO", -4},
        {kPrefixLower, "A", -2},
        {kPrefixLower, "ZZ", -4},
        {kLastAtOrBelow, "SMIZ", 3},
        {kLastAtOrBelow, "A", 1},
        {kLastAtOrBelow, "ZZ", 4},
        {kFirstAtOrAbove, "A", 2},
        {kFirstAtOrAbove, "SNOW", 4},
        {kFirstAtOrAbove, "SNOWY", 0},
    };
    for (const Case& c : cases) {
        long out = 0;
        const long got = find(search, c.variant, "Name", c.text);
        EXPECT_EQ(got, c.rank) << c.variant << " " << c.text;
        (void)out;
    }
    // None of these lookups counts as a failure, so no failed state or box is left.
    EXPECT_FALSE(search.Failed());
    EXPECT_TRUE(boxes.entries().empty());
}

TEST_F(KeyRangeTest, OneRecordAndEmptyTables)
{
    MsgBoxLog boxes;
    ASSERT_TRUE(search.Open("One"));
    // With the single value Mm at rank 2, every miss negates 2, whether below (A) or above (Z),
    // while prefixes of Mm find it.
    EXPECT_EQ(find(search, kLower, "Name", "MM"), 2);
    EXPECT_EQ(find(search, kLower, "Name", "A"), -2);
    EXPECT_EQ(find(search, kUpper, "Name", "Z"), -2);
    EXPECT_EQ(find(search, kPrefixLower, "Name", "M"), 2);
    EXPECT_EQ(find(search, kPrefixLower, "Name", "N"), -2);
    EXPECT_EQ(find(search, kPrefixUpper, "Name", "M"), 2);
    ASSERT_TRUE(search.Open("Nothing"));
    // An empty table answers 0 to every variant.
    for (Variant v : {kLower, kUpper, kPrefixUpper, kPrefixLower, kLastAtOrBelow, kFirstAtOrAbove})
        EXPECT_EQ(find(search, v, "Name", "M"), 0) << v;
    // A miss in an empty table gives the empty range 0 to 0.
    EXPECT_EQ(SearchValueBounds(search, "Name", "Smith"), " BETWEEN 0 AND 0");
    EXPECT_TRUE(boxes.entries().empty()) << "an empty table is no error";
}

// Each search reads one record per halving step of the rank range.
TEST_F(KeyRangeTest, ProbesStayLogarithmic)
{
    ASSERT_TRUE(search.Open("Many"));
    // ceil(log2 1000) is 10 halving steps; the limit allows two more reads, 12 decrypts per
    // search.
    const long limit = long(std::ceil(std::log2(1000.0))) + 2;
    for (const char* text : {"N100000", "N100500", "N100999", "N1005", "A", "Z"})
        for (Variant v : {kLower, kUpper, kPrefixUpper, kPrefixLower, kLastAtOrBelow, kFirstAtOrAbove}) {
            cipher.m_nCalls = 0;
            find(search, v, "Name", text);
            EXPECT_LE(cipher.m_nCalls, limit) << v << " " << text;
        }
    long rank = 0;
    EXPECT_EQ(search.FindLowerBound("Name", "N100500", rank), 502);
    // The values starting with N1005 are N100500 to N100599; the last of them, i = 599, has rank
    // 601.
    EXPECT_EQ(search.FindPrefixUpperBound("Name", "N1005", rank), 601);
}

// Lucas 2, Łukasz 3, Lydia 4, Müller/muller 5, Zoe 6.
TEST_F(KeyRangeTest, SearchesFollowTheOrderingRule)
{
    ASSERT_TRUE(search.Open("Letters"));
    struct Case {
        Variant variant;
        const char* text;
        long rank;
    };
    // Lookups fold case on both sides, so the lower-case and upper-case spellings of a value find
    // the same rank.
    const Case cases[] = {
        {kLower, "lukasz", 3},     {kLower, "\xC5\x81UKASZ", 3},
        {kLower, "MULLER", 5},     {kUpper, "m\xC3\xBCller", 5},
        {kPrefixLower, "LU", 2},   {kPrefixUpper, "\xC5\x82u", 3},
        {kPrefixLower, "ly", 4},   {kPrefixUpper, "L", 4},
        {kLastAtOrBelow, "Lz", 4}, {kFirstAtOrAbove, "\xC3\x98", 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(search, c.variant, "Name", c.text), c.rank) << c.variant << " " << c.text;

    ASSERT_TRUE(search.Open("Marks"));
    // Hyphens and apostrophes are left out on both sides: oneil and O-Neil find O'Neil's 4,
    // smithjones finds Smith-Jones's 6, and the first match for On is Oneal at 3, before ONeil.
    const Case marks[] = {
        {kLower, "oneil", 4},      {kLower, "O-Neil", 4},        {kPrefixLower, "On", 3},
        {kPrefixUpper, "O'n", 4},  {kUpper, "smithjones", 6},    {kPrefixLower, "Smith-J", 6},
        {kPrefixUpper, "O'Ne", 4}, {kFirstAtOrAbove, "Onei", 4},
    };
    for (const Case& c : marks)
        EXPECT_EQ(find(search, c.variant, "Name", c.text), c.rank) << c.variant << " " << c.text;
}

// A file whose ranks were built in the older order is searched in that order, or halving would
// miss its records.
TEST_F(KeyRangeTest, OlderFilesAreSearchedInTheirOwnOrder)
{
    EXPECT_EQ(m_db.GetTextOrder(), PvTextOrder::Collated) << "files written now carry the program's order";
    struct Probe {
        Variant variant;
        const char* text;
        long rank;
    };
    struct Older {
        const char* name;
        const std::string* path;
        const char* table;
        PvTextOrder order;
        std::vector<Probe> probes;
    };
    // Each older file is probed in its own order. In the byte-order file the prefix upper search
    // for L stops at Lydia's 3 because Zoe follows at 4. With apostrophes counted, O'Neil ranks 2,
    // before Oakes, and no longer starts with On, so the first match for On is Oneal at 4.
    const Older files[] = {
        {"upper-cased bytes, \xC5\x81 after Z",
         s_legacyPath,
         "Letters",
         PvTextOrder::UpperCaseBytes,
         {{kLower, "\xC5\x81ukasz", 5}, {kPrefixLower, "\xC5\x81", 5}, {kPrefixUpper, "L", 3}, {kLower, "Zoe", 4}}},
        {"apostrophes counted",
         s_markedPath,
         "Marks",
         PvTextOrder::CollatedWithMarks,
         {{kLower, "O'Neil", 2}, {kPrefixLower, "On", 4}}},
    };
    for (const Older& f : files) {
        SCOPED_TRACE(f.name);
        CDaoDatabase db;
        // A separate connection and search for each file, so each search uses that file's own text
        // order.
        db.Open(f.path->c_str());
        EXPECT_EQ(db.GetTextOrder(), f.order);
        CKeyRangeSearch older;
        older.m_pDatabase = &db;
        older.m_pCipher = &cipher;
        ASSERT_TRUE(older.Open(f.table));
        for (const Probe& p : f.probes) EXPECT_EQ(find(older, p.variant, "Name", p.text), p.rank) << p.text;
        older.Close();
        db.Close();
    }
}

TEST_F(KeyRangeTest, FailuresAreToldOnce)
{
    MsgBoxLog boxes;
    EXPECT_FALSE(search.Open("Nowhere"));
    ASSERT_EQ(boxes.entries().size(), 1u);
    // A table that cannot be opened gives one warning naming the table and the database's error
    // number.
    EXPECT_EQ(boxes.entries()[0].text,
              "Database error while beginning a search of the directory! Cannot open table Nowhere.\nMake sure the "
              "Paravel CD "
              "is in the CD-Rom Drive.  If the problem persists, re-install the Paravel program, or read Help for "
              "information on technical support.\n(Jet Error Number 3265)");
    EXPECT_EQ(boxes.entries()[0].icon, "warning");
    // A field without a rank index fails the search, with the search's own text.
    ASSERT_TRUE(search.Open("Data"));
    boxes.clear();
    long rank = 77;
    // A field without a rank index fails the lookup, and the rank passed in comes back unchanged.
    EXPECT_EQ(search.FindLowerBound("Nick", "A", rank), 77) << "the rank as it stood";
    EXPECT_TRUE(search.Failed());
    ASSERT_EQ(boxes.entries().size(), 1u);
    const std::string first = boxes.entries()[0].text;
    // rfind locates the last "Number "; adding its seven characters puts atol on the digits, which
    // stop at the closing parenthesis.
    const long noIndexError = std::atol(first.c_str() + first.rfind("Number ") + 7);
    EXPECT_EQ(
        boxes.entries()[0].text.rfind("Database error while begining a search of the directory!  Make sure the "
                                      "Paravel CD is in the CD-Rom Drive.\n If the problem persists, re-install the "
                                      "Paravel program, or read Help for information on technical support.\n(Jet "
                                      "Error Number ",
                                      0),
        0u)
        << boxes.entries()[0].text;
    // Each variant's own text: only the upper-bound search spells "beginning" right.
    struct TextCase {
        Variant variant;
        const char* head;
    };
    const TextCase texts[] = {
        {kLower, "Database error while begining a search of the directory!  "},
        {kUpper, "Database error while beginning a search of the directory!  "},
        {kPrefixUpper, "Database error while begining a search of the directory!  "},
        {kPrefixLower, "Database error while begining a search of the directory!  "},
    };
    for (const TextCase& t : texts) {
        SCOPED_TRACE(t.variant);
        // Opened afresh before each variant, so each variant runs on a newly opened search.
        ASSERT_TRUE(search.Open("Data"));
        boxes.clear();
        EXPECT_EQ(find(search, t.variant, "Nick", "A"), 12345) << "the rank as it stood";
        ASSERT_EQ(boxes.entries().size(), 1u);
        EXPECT_EQ(boxes.entries()[0].text,
                  std::string(t.head) +
                      "Make sure the Paravel CD is in the CD-Rom Drive.\n If the problem persists, "
                      "re-install the Paravel program, or read Help for information on technical support.\n(Jet Error "
                      "Number " +
                      std::to_string(noIndexError) + ")");
        EXPECT_EQ(boxes.entries()[0].icon, "warning");
    }
    // The statement stops at the first failure: one message, no statement.
    boxes.clear();
    criterion("Name", "Data", "Name", {"Smith"});
    criterion("Nick", "Nowhere", "Nick", {"A", "B"});
    CString select, from, where;
    // The second criterion's table cannot be opened; the build stops there and returns false with
    // an empty where part and only one box.
    EXPECT_FALSE(BuildSearchStatement(CSearchFieldArray::Instance(), search, "", select, from, where));
    EXPECT_TRUE(where.IsEmpty());
    EXPECT_EQ(boxes.entries().size(), 1u);
}

TEST_F(KeyRangeTest, BoundsOfTypedValues)
{
    ASSERT_TRUE(search.Open("Data"));
    struct Case {
        const char* value;
        const char* bounds;
    };
    // Traces on ranks 1 to 4: * spans 2 to 9999999, leaving out rank 1; a prefix spans its first
    // and last matches; a quoted x"-"y range takes the first rank at or above x and the last at or
    // below y, so Smith to Z gives 3 to 4, while a reversed pair or an x above every value gives
    // the empty 0 to 0.
    const Case cases[] = {
        {"*", " BETWEEN 2 AND 9999999"},
        {"Nguyen", " BETWEEN 0 AND 0"},  // a plain miss
        {"Smith", " BETWEEN 3 AND 3"},
        {"Sm*", " BETWEEN 2 AND 3"},
        {"Smo*", " BETWEEN 0 AND 0"},            // nothing starts with it: not the Snows
        {"Smith\"-\"Z", " BETWEEN 3 AND 4"},     // y above every value keeps SNOW
        {"Snow\"-\"Adams", " BETWEEN 0 AND 0"},  // y below x
        {"A\"-\"Smo*", " BETWEEN 2 AND 3"},
        {"Sm\"-\"*", " BETWEEN 2 AND 9999999"},
        {"Zz\"-\"Zzz", " BETWEEN 0 AND 0"},  // x above every value
        {"Sa\"-\"Smith", " BETWEEN 2 AND 3"},
        // Both ends one value: that value's people, in any case.
        {"Smith\"-\"Smith", " BETWEEN 3 AND 3"},
        {"smith\"-\"SMITH", " BETWEEN 3 AND 3"},
        {"Snow\"-\"Snow", " BETWEEN 4 AND 4"},
    };
    for (const Case& c : cases) EXPECT_STREQ(SearchValueBounds(search, "Name", c.value), c.bounds) << c.value;
}

TEST_F(KeyRangeTest, StatementOfTheDialog)
{
    MsgBoxLog boxes;
    criterion("Name", "Data", "Name", {"Smith", "Snow"});
    criterion("Club", "Clubs", "Club", {"*"});
    CString select, from, where;
    // Values of one criterion are joined by OR and criteria by AND. Data is the base table, every
    // other table is left-joined on _IKEY, table names are upper-cased, and the order passed in
    // goes last. Smith and Snow give the ranges 3 to 3 and 4 to 4.
    ASSERT_TRUE(BuildSearchStatement(CSearchFieldArray::Instance(), search, "Data.[_IName]", select, from, where));
    EXPECT_STREQ(select + from + where,
                 "SELECT DATA.* , [CLUBS].[Club] , [CLUBS].[_IClub] FROM (DATA  ) LEFT JOIN [CLUBS] ON DATA.[_IKEY] = "
                 "[CLUBS].[_IKEY] WHERE ([DATA].[_IName] BETWEEN 3 AND 3 OR [DATA].[_IName] BETWEEN 4 AND 4) AND "
                 "([CLUBS].[_IClub] BETWEEN 2 AND 9999999) ORDER BY Data.[_IName]");
    // The statement runs.
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenSnapshot, select + from + where);
    long n = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) ++n;
    EXPECT_EQ(n, 1) << "of Smith, smith and Snow (keys 3, 4, 5) only key 3 has a club";

    // Two criteria of one table join it once; a table whose name holds another's gets its own
    // join; a lower-case table name is the same table.
    CSearchFieldArray::Instance().RemoveAll();
    criterion("Award", "Awards", "Award", {"Gold"});
    criterion("Award 2", "award", "Award", {"Gold"});
    criterion("Award 3", "AWARD", "Award", {"G*"});
    ASSERT_TRUE(BuildSearchStatement(CSearchFieldArray::Instance(), search, "", select, from, where));
    // Awards and Award are different tables, each joined once; award and AWARD fold into the
    // single Award join, yet each criterion keeps its own AND clause.
    EXPECT_STREQ(from, "FROM ((DATA  ) LEFT JOIN [AWARDS] ON DATA.[_IKEY] = [AWARDS].[_IKEY]  ) LEFT JOIN [AWARD] ON "
                       "DATA.[_IKEY] = [AWARD].[_IKEY] ");
    EXPECT_STREQ(where, "WHERE ([AWARDS].[_IAward] BETWEEN 2 AND 2) AND ([AWARD].[_IAward] BETWEEN 2 AND 2) AND "
                        "([AWARD].[_IAward] BETWEEN 2 AND 2)");
    rs.Close();
    rs.Open(dbOpenSnapshot, select + from + where);
    EXPECT_FALSE(rs.IsEOF());

    // No values: no where part.
    CSearchFieldArray::Instance().RemoveAll();
    criterion("Name", "Data", "Name", {});
    // A criterion with no values leaves the where part empty, and the build still succeeds.
    ASSERT_TRUE(BuildSearchStatement(CSearchFieldArray::Instance(), search, "x", select, from, where));
    EXPECT_TRUE(where.IsEmpty());
    EXPECT_TRUE(boxes.entries().empty());
}
