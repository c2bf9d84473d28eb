/*
 * Checks CString and the Pv text helpers against fixed expectations. Out-of-range indexes clamp
 * rather than fail, and searches answer -1 when nothing matches. Edits report how many characters
 * they changed. Case mapping and reversal keep UTF-8 characters whole, and no-case collation
 * places accented letters beside their base letters. Each test builds its own strings, so the
 * tests share no state and can run in any order.
 */
#include "platform/base/CString.h"
#include "platform/base/textcase.h"

#include <gtest/gtest.h>

TEST(CString, ExtractionClampsOutOfRangeArguments)
{
    const CString s("Morlow");
    struct Case {
        CString got;
        const char* want;
    };
    // Counts and starts are pinned into the string's range: a negative value acts as zero and an
    // oversized count stops at the end, so Mid(-3, 2) reads from 0 and yields "Mo", while a start
    // at or past the length of 6 yields the empty string. SpanIncluding keeps the leading run of
    // characters found in the set; SpanExcluding keeps the run before the first character in the
    // set.
    const Case cases[] = {
        {s.Left(3), "Mor"},
        {s.Left(-1), ""},
        {s.Left(99), "Morlow"},
        {s.Right(3), "low"},
        {s.Right(-2), ""},
        {s.Right(99), "Morlow"},
        {s.Mid(2), "rlow"},
        {s.Mid(2, 2), "rl"},
        {s.Mid(-3, 2), "Mo"},
        {s.Mid(6), ""},
        {s.Mid(9, 2), ""},
        {s.Mid(4, -1), ""},
        {s.SpanIncluding("Mo"), "Mo"},
        {s.SpanExcluding("lw"), "Mor"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.got, c.want);
}

TEST(CString, SearchReturnsMinusOneWhenAbsent)
{
    const CString s("abc*xyz*");
    EXPECT_EQ(s.Find('*'), 3);
    EXPECT_EQ(s.Find('*', 4), 7);
    // A start equal to the length, 8, finds nothing rather than failing.
    EXPECT_EQ(s.Find('*', 8), -1);
    EXPECT_EQ(s.Find('q'), -1);
    EXPECT_EQ(s.Find("xyz"), 4);
    EXPECT_EQ(s.Find("xyz", 5), -1);
    // A negative start answers -1 here, unlike Mid, which treats it as zero.
    EXPECT_EQ(s.Find("a", -1), -1);
    EXPECT_EQ(s.ReverseFind('*'), 7);
    // FindOneOf answers the first position that holds any listed character: 'y' at 5 comes before
    // 'z' at 6, and an empty set matches nothing.
    EXPECT_EQ(s.FindOneOf("zy"), 5);
    EXPECT_EQ(s.FindOneOf(""), -1);
}

TEST(CString, EditingOperations)
{
    CString s("  a-b-c  ");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_STREQ(s, "a-b-c");
    // Replace and Remove answer the number of changes: two hyphens replaced, then four removed.
    EXPECT_EQ(s.Replace("-", "--"), 2);
    EXPECT_STREQ(s, "a--b--c");
    EXPECT_EQ(s.Remove('-'), 4);
    EXPECT_STREQ(s, "abc");
    s.Insert(1, "XY");
    // An insert position past the end appends.
    s.Insert(99, '!');
    EXPECT_STREQ(s, "aXYbc!");
    s.Delete(1, 2);
    // A count running past the end removes only up to the end.
    s.Delete(4, 50);
    EXPECT_STREQ(s, "abc!");
    CString t("xxhixx");
    t.TrimLeft('x');
    t.TrimRight("x");
    EXPECT_STREQ(t, "hi");
    CString all("   ");
    // A string made only of spaces trims all the way to empty.
    all.TrimRight();
    EXPECT_TRUE(all.IsEmpty());
}

TEST(CString, FormatAndBuffer)
{
    CString s;
    s.Format("%s=%d;%05.1f", "n", 42, 3.14159);
    // %05.1f pads 3.14159 to a width of five with zeros, so 3.1 becomes 003.1.
    EXPECT_STREQ(s, "n=42;003.1");
    s.AppendFormat("[%c]", 'z');
    EXPECT_STREQ(s, "n=42;003.1[z]");

    CString b;
    // GetBuffer(10) gives room for ten characters plus the terminator, hence 11 for snprintf.
    char* p = b.GetBuffer(10);
    std::snprintf(p, 11, "%s", "hello");
    // With no argument, ReleaseBuffer takes the length from the terminator, here 5.
    b.ReleaseBuffer();
    EXPECT_EQ(b.GetLength(), 5);
    EXPECT_STREQ(b, "hello");
    b.GetBuffer(3);
    // An explicit length cuts the string to its first two characters.
    b.ReleaseBuffer(2);
    EXPECT_STREQ(b, "he");
}

TEST(CString, CaseWorksOnWholeUtf8Characters)
{
    CString s("o'neil ÉCOLE àéîõü ÿ");
    CString up(s);
    up.MakeUpper();
    EXPECT_STREQ(up, "O'NEIL ÉCOLE ÀÉÎÕÜ Ÿ");
    // Each accented letter here has the same byte count in both cases, so upper-casing keeps the
    // length unchanged.
    EXPECT_EQ(up.GetLength(), s.GetLength());
    CString low(up);
    low.MakeLower();
    EXPECT_STREQ(low, "o'neil école àéîõü ÿ");
    // No-case comparison maps characters one for one, so ß does not match SS.
    EXPECT_EQ(CString("straße").CompareNoCase("STRASSE") != 0, true);
    EXPECT_EQ(CString("Émile").CompareNoCase("éMILE"), 0);
    CString r("aé€b");
    // Reversal moves whole UTF-8 sequences, so the two-byte é and the three-byte € come back
    // intact.
    r.MakeReverse();
    EXPECT_STREQ(r, "b€éa");
}

TEST(CString, OrderingFollowsUpperCasedBytes)
{
    // '_' sorts after letters once both sides are upper-cased.
    EXPECT_LT(PvCompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(PvCompareNoCase("a_", "AZ"), 0);
    EXPECT_EQ(PvUpperCase("mcdonald-o'neil"), "MCDONALD-O'NEIL");
    // Plain comparison is case-sensitive on bytes, so 'B' (0x42) sorts before 'a' (0x61).
    EXPECT_LT(CString("B"), CString("a"));
    EXPECT_TRUE(CString("x") == "x");
    EXPECT_TRUE("y" != CString("x"));
}

TEST(CString, CollationPutsAccentsBesideTheirLetters)
{
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"case is ignored", "müller", "MÜLLER", 0},
        {"accented letter beside its base, not after z", "Émile", "Zoe", -1},
        {"accents are ignored for order", "Muller", "Müller", 0},
        {"accent does not outweigh a later letter", "Müller", "Mulz", -1},
        {"sharp s reads as ss", "Strauß", "Strausz", -1},
        {"ae ligature reads as ae", "Æsop", "Aesop", 0},
        {"Latin Extended-A", "Łukasz", "Lukasza", -1},
        {"prefix first", "Ann", "Anna", -1},
        {"punctuation keeps its ASCII place", "O'Neil", "Oneil", -1},
        {"invalid bytes read as one replacement character", "a\xFF", "a\xFE", 0},
        {"empty", "", "a", -1},
    };
    // Each case is checked in both directions and through its sort key, so the test expects
    // PvCollateNoCase to answer exactly -1, 0 or 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PvCollateNoCase(c.a, c.b), c.expected);
        EXPECT_EQ(PvCollateNoCase(c.b, c.a), -c.expected);
        const int nKeyOrder = PvCollationKeyNoCase(c.a).compare(PvCollationKeyNoCase(c.b));
        // The key comparison is reduced to its sign before matching; for example, any positive
        // compare result becomes 1.
        EXPECT_EQ((nKeyOrder > 0) - (nKeyOrder < 0), c.expected) << "the sort key orders alike";
    }
    EXPECT_LT(CString("émile").CollateNoCase("Zoe"), 0);
}

TEST(CString, NullPointersAreEmpty)
{
    CString s(static_cast<LPCTSTR>(nullptr));
    EXPECT_TRUE(s.IsEmpty());
    s += static_cast<LPCTSTR>(nullptr);
    EXPECT_EQ(s.Compare(nullptr), 0);
    // A null pointer with a length of 5 still yields an empty string.
    EXPECT_EQ(CString(static_cast<LPCTSTR>(nullptr), 5).GetLength(), 0);
}
