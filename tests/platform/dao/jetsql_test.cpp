/*
 * Tests the pvjet translator from Jet SQL to SQLite SQL: plain translation and its errors, LIKE
 * matching with Jet wildcards, splicing a filter and sort into a statement, and parsing date
 * literals. Other tests cover the rewrites the recordset layer makes to its own queries: left
 * joins made inner, one-value ranges made equalities, joined-table conditions as sets of rows, and
 * index hints. Global operator new and delete are replaced so that a flag can measure the peak
 * heap of a single Translate call. Most tests loop over tables of input and expected output and
 * attach the input to each failure.
 */
#include "platform/dao/jetsql.h"
#include "platform/dao/daoplan.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

TEST(JetSql, TranslatesWhereTheDialectsDiffer)
{
    struct Case {
        const char* jet;
        const char* sqlite;
    };
    // Each pair shows one dialect difference: double-quoted strings become single-quoted with
    // inner quotes doubled, & becomes ||, True is (-1) and False is 0, DISTINCTROW becomes
    // DISTINCT and Mod becomes %. Index names gain their table, text and MEMO columns gain COLLATE
    // NOCASE, and bracketed names and single-quoted strings pass through unchanged.
    const Case cases[] = {
        {"SELECT * FROM Data WHERE Name = \"O'Brien\"", "SELECT * FROM Data WHERE Name = 'O''Brien'"},
        {"SELECT [Last Name] FROM [Data]", "SELECT [Last Name] FROM [Data]"},
        {"UPDATE Tree set Expanded = 1 Where Text = 'It''s'", "UPDATE Tree set Expanded = 1 Where Text = 'It''s'"},
        {"SELECT a & b FROM t WHERE f = True OR g = False", "SELECT a || b FROM t WHERE f = (-1) OR g = 0"},
        {"SELECT DISTINCTROW x FROM t WHERE y Mod 2 = 1", "SELECT DISTINCT x FROM t WHERE y % 2 = 1"},
        {"SELECT * FROM t WHERE d = #1/2/1900#", "SELECT * FROM t WHERE d = 3"},
        {"CREATE INDEX [Order] ON Tree ([Order])", "CREATE INDEX [Tree.Order] ON [Tree] ( [Order] ) "},
        {"CREATE UNIQUE INDEX Default ON Look (Display) WITH PRIMARY",
         "CREATE UNIQUE INDEX [Look.Default] ON [Look] ( Display ) "},
        {"DROP INDEX [Order] ON Tree", "DROP INDEX [Tree.Order]"},
        {"SELECT \"a\"\"b\" FROM t", "SELECT 'a\"b' FROM t"},
        {"CREATE TABLE Tree (Text TEXT(255), [Key] TEXT (50), Link MEMO, [Order] LONG)",
         "CREATE TABLE Tree (Text TEXT(255) COLLATE NOCASE, [Key] TEXT(50) COLLATE NOCASE, Link MEMO COLLATE NOCASE, "
         "[Order] LONG)"},
        // any word beside a dot is a name, reserved or not
        {"Select * from Tree Where Parent='Favorites' order by Tree.Order",
         "Select * from Tree Where Parent='Favorites' order by [Tree].[Order]"},
        {"SELECT Order.Key, T.True, T .Select, T.Mod, [T].x FROM T",
         "SELECT [Order].[Key], [T].[True], [T] .[Select], [T].[Mod], [T].[x] FROM T"},
        {"SELECT True  .\tx, T.\n Mod, Mod FROM T WHERE x = True",
         "SELECT [True] . [x], [T]. [Mod], % FROM T WHERE x = (-1)"},
        {"UPDATE T SET a = 'x''y', b = \"\" WHERE c IN ('', 'it''s', 'z') AND d = True",
         "UPDATE T SET a = 'x''y', b = '' WHERE c IN ('', 'it''s', 'z') AND d = (-1)"},
    };
    for (const Case& c : cases) {
        const pvjet::Translation tr = pvjet::Translate(c.jet);
        EXPECT_EQ(tr.error, "") << c.jet;
        EXPECT_EQ(tr.sql, c.sqlite) << c.jet;
    }
    // An unterminated string, an unclosed bracket and a month of 13 each report an error.
    EXPECT_NE(pvjet::Translate("SELECT 'open").error, "");
    EXPECT_NE(pvjet::Translate("SELECT [open FROM t").error, "");
    EXPECT_NE(pvjet::Translate("SELECT * FROM t WHERE d = #13/45/2000#").error, "");
    // The first two truncated inputs must fail with empty sql and verb, so no partial output
    // leaks; a trailing dot is no error, and the name before it is still bracketed.
    for (const char* bad :
         {"UPDATE t SET a = 1 WHERE b IN ('x', 'y", "SELECT a FROM t WHERE b = 'x' AND [c", "SELECT a."}) {
        const pvjet::Translation tr = pvjet::Translate(bad);
        if (std::string(bad).back() == '.') {
            EXPECT_EQ(tr.sql, "SELECT [a].") << bad;
            continue;
        }
        EXPECT_NE(tr.error, "") << bad;
        EXPECT_EQ(tr.sql, "") << bad;
        EXPECT_EQ(tr.verb, "") << bad;
    }
}

namespace {
// The heap this test's statements take at most, counted while a scope asks for it.
std::atomic<bool> g_counting{false};
// g_live is the bytes allocated while counting and g_peak the highest total reached; the test
// zeroes both before it turns counting on.
std::atomic<size_t> g_live{0}, g_peak{0};
// Sizes come from malloc_usable_size, so a free needs no recorded request size; the subtraction is
// clamped so that freeing a block allocated before counting began cannot wrap the total below
// zero.
void Counted(void* p, bool add)
{
    if (!p || !g_counting.load(std::memory_order_relaxed)) return;
    const size_t n = malloc_usable_size(p);
    if (!add) {
        g_live -= std::min(n, g_live.load());
        return;
    }
    const size_t now = g_live += n;
    size_t peak = g_peak.load();
    // On failure compare_exchange_weak reloads peak, so the loop ends once the stored peak is at
    // least now.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {}
}
}  // namespace

// The replacements below take from malloc and give back to free, as a pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n)
{
    // A zero-byte request still gets its own block, and a failed malloc throws rather than
    // returning null.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    Counted(p, true);
    return p;
}
void operator delete(void* p) noexcept
{
    Counted(p, false);
    std::free(p);
}
// The sized form ignores its size and frees the same way, since every block came from malloc.
void operator delete(void* p, size_t) noexcept
{
    Counted(p, false);
    std::free(p);
}
#pragma GCC diagnostic pop

// A close that stores 50,000 texts writes them in one statement: translating it takes about the
// room of its text, with no list of its 100,000 tokens beside it.
TEST(JetSql, LongStatementsTranslateInRoomOfTheirText)
{
    // Every seventh name, including i = 0, carries a doubled quote as in 'Person 0 O''Hara'. The
    // list holds 50,000 strings and 49,999 commas, about 100,000 tokens in all.
    std::string jet = "Update Tree set Expanded = 1 Where Expanded = 0 And Text In (";
    for (int i = 0; i < 50000; ++i)
        jet += (i ? ", 'Person " : "'Person ") + std::to_string(i) + (i % 7 ? "'" : " O''Hara'");
    jet += ")";
    // Resetting just before the call makes the peak reflect only Translate, including the result
    // strings it builds.
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    pvjet::Translation tr = pvjet::Translate(jet);
    g_counting = false;
    EXPECT_EQ(tr.error, "");
    EXPECT_EQ(tr.verb, "UPDATE");
    // Nothing in the statement differs between dialects, so the output must equal the input.
    EXPECT_EQ(tr.sql, jet);
    // The ceiling is three bytes per byte of statement, and the failure message reports that size.
    EXPECT_LT(g_peak.load(), 3 * jet.size()) << "statement of " << jet.size() << " bytes";
}

TEST(JetSql, LikeUsesJetWildcardsWithoutRegardToCase)
{
    struct Case {
        const char* pattern;
        const char* value;
        bool match;
    };
    // Jet wildcards apply: * matches any run, ? one character, # one digit, [a-c] a class negated
    // by !, and [*] a literal star. % and _ are ordinary characters, so "100%" matches only
    // itself, and case is ignored beyond ASCII, as Ö against ö shows.
    const Case cases[] = {
        {"sm*", "Smith", true}, {"*ITH", "smith", true}, {"S?ith", "Smith", true}, {"S?ith", "Sith", false},
        {"A#", "A7", true},     {"A#", "AB", false},     {"[a-c]*", "bob", true},  {"[!a-c]*", "bob", false},
        {"[*]x", "*x", true},   {"*", "", true},         {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false},
        {"Ö*", "öse", true},    {"?se", "öse", true},    {"100%", "100%", true},   {"_", "a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pvjet::JetLike(c.pattern, c.value), c.match) << c.pattern << " ~ " << c.value;
}

TEST(JetSql, FilterAndSortJoinTheStatement)
{
    struct Case {
        const char* sql;
        const char* filter;
        const char* sort;
        const char* result;
    };
    // A non-empty sort replaces any ORDER BY. A filter is ANDed with an existing WHERE, each side
    // in parentheses, or else becomes the WHERE, placed before GROUP BY or ORDER BY; words after a
    // dot, as in T.Where, never count as clauses.
    const Case cases[] = {
        {"SELECT * FROM Data", "", "Data.[_ILast Name], Data.[_IFirst]",
         "SELECT * FROM Data ORDER BY Data.[_ILast Name], Data.[_IFirst]"},
        {"SELECT * FROM Data ORDER BY x", "", "[_IKEY] DESC", "SELECT * FROM Data ORDER BY [_IKEY] DESC"},
        {"SELECT * FROM Data WHERE a = 1 ORDER BY x", "b = 2", "",
         "SELECT * FROM Data WHERE (a = 1) AND (b = 2) ORDER BY x"},
        {"SELECT * FROM Data", "b = 2", "y", "SELECT * FROM Data WHERE b = 2 ORDER BY y"},
        {"SELECT k, count(*) FROM t GROUP BY k", "k > 1", "", "SELECT k, count(*) FROM t WHERE k > 1 GROUP BY k"},
        {"Select * from Tree order by Tree.Order", "Parent='Favorites'", "",
         "Select * from Tree WHERE Parent='Favorites' order by Tree.Order"},
        {"SELECT T.Where, T.From FROM T ORDER BY T.Group", "", "T.Order",
         "SELECT T.Where, T.From FROM T ORDER BY T.Order"},
    };
    for (const Case& c : cases) EXPECT_EQ(pvjet::ApplyFilterAndSort(c.sql, c.filter, c.sort), c.result) << c.sql;
}

TEST(JetSql, DateLiterals)
{
    double d = 0;
    ASSERT_TRUE(pvjet::ParseJetDate("12/30/1899", d));
    // 12/30/1899 is day 0 of the day-number scale.
    EXPECT_EQ(d, 0.0);
    ASSERT_TRUE(pvjet::ParseJetDate("2001-01-15 18:00", d));
    // 18:00 is three quarters of a day, so 2001-01-15 is day 36906 plus .75; the month/day/year
    // form with PM gives the same value.
    EXPECT_DOUBLE_EQ(d, 36906.75);
    ASSERT_TRUE(pvjet::ParseJetDate("1/15/2001 6:00 PM", d));
    EXPECT_DOUBLE_EQ(d, 36906.75);
    EXPECT_FALSE(pvjet::ParseJetDate("yesterday", d));
}

// A LEFT JOIN is written INNER JOIN only where a condition of the WHERE clause cannot hold for
// the null row the outer join would add: every alternative of one conjunct compares a column of
// the joined table with a constant.
TEST(JetSql, LeftJoinsThatConditionsRequireBecomeInnerJoins)
{
    const std::string head = "SELECT DATA.* , [ACTIVITIES].[_IActivity] FROM (DATA ) ";
    const std::string join = "JOIN [ACTIVITIES] ON DATA.[_IKEY] = [ACTIVITIES].[_IKEY] ";
    struct Case {
        const char* name;
        std::string where;
        bool inner;
    };
    const Case cases[] = {
        {.name = "a range of the joined table's rank",
         .where = "WHERE ([DATA].[_ISection] BETWEEN 5 AND 5) AND ([ACTIVITIES].[_IActivity] BETWEEN 3 AND 3) "
                  "ORDER BY Data.[_ILast Name]",
         .inner = true},
        {.name = "alternatives all on the joined table",
         .where = "WHERE ([ACTIVITIES].[_IActivity] BETWEEN 3 AND 3 OR [ACTIVITIES].[_IActivity] >= -2)",
         .inner = true},
        {.name = "a comparison with text, and a LIMIT after it",
         .where = "WHERE [ACTIVITIES].[Activity] = 'Chess' LIMIT 1 OFFSET 9",
         .inner = true},
        {.name = "an alternative on the first table keeps the null row",
         .where = "WHERE ([DATA].[_ISection] BETWEEN 5 AND 5 OR [ACTIVITIES].[_IActivity] BETWEEN 3 AND 3)",
         .inner = false},
        {.name = "a test for null keeps it", .where = "WHERE ([ACTIVITIES].[_IActivity] IS NULL)", .inner = false},
        {.name = "a comparison with another column keeps it",
         .where = "WHERE ([ACTIVITIES].[_IActivity] = [DATA].[_ISection])",
         .inner = false},
        {.name = "the first table's condition alone keeps it",
         .where = "WHERE ([DATA].[_ISection] BETWEEN 5 AND 5)",
         .inner = false},
    };
    // Each WHERE is tried on the same LEFT JOIN, and the expected text either swaps LEFT for INNER
    // or is the statement unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sql = head + "LEFT " + join + c.where;
        EXPECT_EQ(pvjet::StrengthenLeftJoins(sql), c.inner ? head + "INNER " + join + c.where : sql);
        // The recordset's statements are written so; the translator leaves any other statement alone.
        const pvdao::CountPlan count = pvdao::PlanCount(nullptr, sql);
        EXPECT_EQ(count.wrapped.find("INNER JOIN") != std::string::npos, c.inner) << count.wrapped;
        EXPECT_EQ(pvjet::Translate(sql).sql.find("INNER JOIN"), std::string::npos);
    }
    // Of two joins, the one the conditions require.
    const std::string two = "SELECT * FROM (DATA  LEFT JOIN [A] ON DATA.k = [A].k ) LEFT OUTER JOIN [B] b ON "
                            "DATA.k = b.k WHERE (b.[x] BETWEEN 1 AND 2)";
    // Only the WHERE's condition on b.[x] requires a match, so only b's LEFT OUTER JOIN becomes
    // INNER JOIN and the join to [A] stays LEFT.
    EXPECT_EQ(pvjet::StrengthenLeftJoins(two), "SELECT * FROM (DATA  LEFT JOIN [A] ON DATA.k = [A].k ) INNER JOIN "
                                               "[B] b ON DATA.k = b.k WHERE (b.[x] BETWEEN 1 AND 2)");
}

// A range whose bounds are one literal is that value: written as an equality, an index that
// leads with the column and holds the record key after it finds a row by both.
TEST(JetSql, ARangeOfOneValueIsWrittenAsTheValue)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Only a parenthesised BETWEEN on a bare column whose two bounds are spelled identically is
    // rewritten; 3 and 3.0, or '3' and 3, differ in spelling and are kept.
    const Case cases[] = {
        {"SELECT * FROM Data WHERE ([ACTIVITIES].[_IActivity] BETWEEN 3 AND 3) ORDER BY x",
         "SELECT * FROM Data WHERE ([ACTIVITIES].[_IActivity] = 3) ORDER BY x"},
        {"SELECT * FROM Data WHERE (a BETWEEN 'Bo''s' AND 'Bo''s') AND (Data.b BETWEEN 2 AND 2)",
         "SELECT * FROM Data WHERE (a = 'Bo''s') AND (Data.b = 2)"},
        // A range of more than one value, of values written differently, or turned: as it was.
        {"SELECT * FROM Data WHERE ([x] BETWEEN 3 AND 4)", nullptr},
        {"SELECT * FROM Data WHERE ([x] BETWEEN 3 AND 3.0)", nullptr},
        {"SELECT * FROM Data WHERE ([x] BETWEEN '3' AND 3)", nullptr},
        {"SELECT * FROM Data WHERE ([x] NOT BETWEEN 3 AND 3)", nullptr},
        // Without its own parentheses the term may bind to what stands beside it.
        {"SELECT * FROM Data WHERE [x] BETWEEN 3 AND 3 AND y = 1", nullptr},
        {"SELECT * FROM Data WHERE ([x] + 1 BETWEEN 3 AND 3)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // A null expected output means the statement must come back unchanged.
        EXPECT_EQ(pvjet::OneValueRangesAsEqualities(c.in), c.out ? c.out : c.in);
    }
}

// A related table's conditions as the set of the first table's rows they leave, gathered from
// the related table and an index of the first table's join column.
TEST(JetSql, JoinedTableConditionsAsASetOfTheFirstTablesRows)
{
    const std::string head = "SELECT DATA.* , [ACTIVITIES].[_IActivity] FROM (DATA ) LEFT JOIN [ACTIVITIES] ON ";
    const std::string on = "[DATA].[_IKEY] = [ACTIVITIES].[_IKEY]";
    const std::string order = " ORDER BY Data.[_ILast Name]";
    struct Case {
        const char* name;
        std::string sql;
        const char* conditions;  // null: no set
        const char* firstColumn;
        size_t conjuncts = 0, whereConjuncts = 0;  // the set's, and the WHERE clause's of every form
    };
    const Case cases[] = {
        {.name = "the search's own form",
         .sql = head + on +
                " WHERE ([DATA].[_ISection] BETWEEN 5 AND 5) AND ([ACTIVITIES].[_IActivity] BETWEEN 3 AND 3)" + order,
         .conditions = "(([ACTIVITIES].[_IActivity] BETWEEN 3 AND 3))",
         .firstColumn = "_IKEY",
         .conjuncts = 1,
         .whereConjuncts = 2},
        {.name = "the join written the other way round, two conditions on the related table",
         .sql = head + "([ACTIVITIES].[_IKEY] = DATA.[_IKEY]) WHERE [ACTIVITIES].[_IActivity] > 2 AND "
                       "[ACTIVITIES].[Role] = 'Lead'",
         .conditions = "([ACTIVITIES].[_IActivity] > 2) AND ([ACTIVITIES].[Role] = 'Lead')",
         .firstColumn = "_IKEY",
         .conjuncts = 2,
         .whereConjuncts = 2},
        {.name = "an alternative on the first table",
         .sql = head + on + " WHERE ([DATA].[_ISection] = 5 OR [ACTIVITIES].[_IActivity] = 3)" + order,
         .conditions = nullptr,
         .firstColumn = nullptr,
         .whereConjuncts = 1},
        {.name = "conditions on the first table alone",
         .sql = head + on + " WHERE ([DATA].[_ISection] = 5)" + order,
         .conditions = nullptr,
         .firstColumn = nullptr,
         .whereConjuncts = 1},
        {.name = "a right join keeps the related rows no person meets",
         .sql = "SELECT * FROM DATA RIGHT OUTER JOIN [ACTIVITIES] ON " + on + " WHERE ([ACTIVITIES].[_IActivity] = 3)",
         .conditions = nullptr,
         .firstColumn = nullptr,
         .whereConjuncts = 1},
        {.name = "a join on more than one equality",
         .sql = head + on + " AND [DATA].[x] = [ACTIVITIES].[x] WHERE ([ACTIVITIES].[_IActivity] = 3)",
         .conditions = nullptr,
         .firstColumn = nullptr,
         .whereConjuncts = 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // whereConjuncts counts the WHERE clause's top-level AND terms whether or not a set is
        // found; a parenthesised OR counts as one.
        EXPECT_EQ(pvjet::WhereConjuncts(c.sql), c.whereConjuncts);
        const std::vector<pvjet::JoinedRows> found = pvjet::FindJoinedRows(c.sql);
        // A set appears only for a left join on one equality where some conjunct names the related
        // table alone. An OR reaching the first table, first-table conditions alone, a right join
        // or a two-equality join give none.
        ASSERT_EQ(found.size(), c.conditions ? 1u : 0u);
        if (!c.conditions) continue;
        // Each related-table conjunct is wrapped in its own parentheses and joined with AND, so an
        // already parenthesised term gains a second pair.
        EXPECT_EQ(found[0].conditions, c.conditions);
        EXPECT_EQ(found[0].conjuncts, c.conjuncts);
        EXPECT_EQ(found[0].firstColumn, c.firstColumn);
        EXPECT_EQ(found[0].firstTable, "DATA");
        EXPECT_EQ(found[0].Probe(), "SELECT 1 FROM [ACTIVITIES] WHERE " + std::string(c.conditions));
    }
    // Select forces the first table through the given index name, bracketed as given, and returns
    // its row ids qualified by its alias or, without one, its name.
    EXPECT_EQ(pvjet::FindJoinedRows(cases[0].sql)[0].Select("Data._IKEY"),
              "SELECT [DATA]._ROWID_ FROM [ACTIVITIES] INNER JOIN DATA INDEXED BY [Data._IKEY] ON " + on +
                  " WHERE (([ACTIVITIES].[_IActivity] BETWEEN 3 AND 3))");
    // Of two joined tables, each with its own alias and conditions, a set for each.
    const std::vector<pvjet::JoinedRows> two =
        pvjet::FindJoinedRows("SELECT * FROM (DATA d LEFT JOIN [A] a ON d.k = a.k ) LEFT JOIN [B] AS b ON b.j = d.j "
                              "WHERE (b.[x] BETWEEN 1 AND 2) AND a.y = 'z'");
    // Each set keeps its joined item with its alias as written, and b's first column is taken from
    // d.j whichever side of the ON it stands on.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].joinedItem, "[A] a");
    EXPECT_EQ(two[0].conditions, "(a.y = 'z')");
    EXPECT_EQ(two[1].joinedItem, "[B] AS b");
    EXPECT_EQ(two[1].firstItem, "DATA d");
    EXPECT_EQ(two[1].firstColumn, "j");
    EXPECT_EQ(two[1].Select("i"), "SELECT [d]._ROWID_ FROM [B] AS b INNER JOIN DATA d INDEXED BY [i] ON b.j = d.j "
                                  "WHERE ((b.[x] BETWEEN 1 AND 2))");

    // Conjuncts of every form are counted, a condition that is no comparison with a constant too:
    // a plan judged from the comparisons alone would miss it.
    EXPECT_EQ(pvjet::WhereConjuncts("SELECT * FROM T WHERE a BETWEEN 1 AND 2 AND b = c AND (d = 1 OR e = 2) "
                                    "ORDER BY a LIMIT 5"),
              3u);
    EXPECT_EQ(pvjet::WhereConjuncts("SELECT * FROM T ORDER BY a"), 0u);

    // The set's test goes before the statement's own conditions, which keep their meaning.
    EXPECT_EQ(pvjet::WithLeadingCondition("SELECT * FROM T WHERE a = 1 OR b = 2 ORDER BY c", "x IN (SELECT 1)"),
              "SELECT * FROM T WHERE x IN (SELECT 1) AND (a = 1 OR b = 2) ORDER BY c");
    EXPECT_EQ(pvjet::WithLeadingCondition("SELECT * FROM T ORDER BY c", "x = 1"), "SELECT * FROM T ORDER BY c");
}

// The first sort column and the first table of a SELECT, and the index hint put after that table.
TEST(JetSql, OrderLeadAndIndexHint)
{
    struct Case {
        const char* sql;
        bool found;
        const char *qualifier, *column, *firstName;
        bool descending;
        const char* hinted;
    };
    // Each case gives the leading ORDER BY column split into qualifier and name, the first table's
    // alias or else its name, and the direction. An expression such as n + 1, or no ORDER BY,
    // finds nothing.
    const Case cases[] = {
        {"SELECT DATA.* FROM DATA WHERE (x = 1) ORDER BY Data.[_ILast Name], Data.[_IFirst Name]", true, "Data",
         "_ILast Name", "DATA", false,
         "SELECT DATA.* FROM DATA INDEXED BY [i] WHERE (x = 1) ORDER BY Data.[_ILast Name], Data.[_IFirst Name]"},
        {"SELECT * FROM (DATA ) LEFT JOIN [T] ON DATA.k = [T].k ORDER BY [_IF] DESC", true, "", "_IF", "DATA", true,
         "SELECT * FROM (DATA INDEXED BY [i] ) LEFT JOIN [T] ON DATA.k = [T].k ORDER BY [_IF] DESC"},
        {"SELECT d.* FROM Data AS d ORDER BY d.n", true, "d", "n", "d", false,
         "SELECT d.* FROM Data AS d INDEXED BY [i] ORDER BY d.n"},
        {"SELECT * FROM Data ORDER BY n + 1", false, "", "", "", false, nullptr},
        {"SELECT * FROM Data", false, "", "", "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::vector<pvjet::Token> toks;
        ASSERT_TRUE(pvjet::Tokenize(c.sql, toks));
        pvjet::OrderLead lead;
        ASSERT_EQ(pvjet::FindOrderLead(toks, pvjet::AnalyzeSelect(toks), lead), c.found);
        if (!c.found) continue;
        EXPECT_EQ(lead.qualifier, c.qualifier);
        EXPECT_EQ(lead.column, c.column);
        EXPECT_EQ(lead.firstName, c.firstName);
        EXPECT_EQ(lead.descending, c.descending);
        // The hint goes right after the first table item, after its alias if any and inside any
        // parentheses around it.
        EXPECT_EQ(pvjet::WithIndexHint(c.sql, "i"), c.hinted);
    }
}
