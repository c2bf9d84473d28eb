/*
 * Checks the text-ordering helpers from textcase.h. They give a caseless, accent-folding
 * comparison, a sort key that must order the same way, and a prefix comparison that follows the
 * same folding. They also keep the older upper-cased byte order for ranks stored before. Each
 * table case goes through stable sorts, so names that are equal under the rule must keep their
 * input order.
 */
#include "platform/base/textcase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Names sort as people read them: the letters of other alphabets beside their base letters,
// case and accents ignored, texts equal under the rule kept in the order they came.
TEST(Collation, NamesStandWhereAReaderLooksForThem)
{
    struct Case {
        const char* name;
        std::vector<std::string> input;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {.name = "L with stroke between Lucas and Lydia",
         .input = {"Lydia", "Łukasz", "Lucas", "Zoe"},
         .sorted = {"Lucas", "Łukasz", "Lydia", "Zoe"}},
        {.name = "O with stroke between Owen and Oz",
         .input = {"Oz", "Øyvind", "Zach", "Owen"},
         .sorted = {"Owen", "Øyvind", "Oz", "Zach"}},
        {.name = "D with stroke beside D",
         .input = {"Zora", "Dz", "Đuro", "Da"},
         .sorted = {"Da", "Đuro", "Dz", "Zora"}},
        {.name = "sharp s as ss, ligatures as their letters",
         .input = {"Strausz", "Strauß", "Straus", "Aesop", "Æbelø", "Oeuvre", "Œdipe"},
         .sorted = {"Æbelø", "Aesop", "Œdipe", "Oeuvre", "Straus", "Strauß", "Strausz"}},
        {.name = "case and accents ignored: ties keep their order",
         .input = {"MÜLLER", "muller", "Müller", "Mull", "Émile", "emile", "EMILE"},
         .sorted = {"Émile", "emile", "EMILE", "Mull", "MÜLLER", "muller", "Müller"}},
        {.name = "apostrophes, hyphens and blanks before letters",
         .input = {"Oneil", "O'Neil", "Smith-Jones", "Smithson", "Smith Jones"},
         .sorted = {"O'Neil", "Oneil", "Smith Jones", "Smith-Jones", "Smithson"}},
    };
    // Each case is sorted twice: once with the three-way comparison and once by comparing keys.
    // Both must give the listed order. stable_sort is what lets ties such as MÜLLER, muller and
    // Müller stay in the order they were given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> byCompare = c.input;
        std::stable_sort(byCompare.begin(), byCompare.end(),
                         [](const std::string& a, const std::string& b) { return PvCollateNoCase(a, b) < 0; });
        EXPECT_EQ(byCompare, c.sorted);
        std::vector<std::string> byKey = c.input;
        std::stable_sort(byKey.begin(), byKey.end(), [](const std::string& a, const std::string& b) {
            // The key is computed again for every comparison. Ordering keys with < must agree with
            // the sign of PvCollateNoCase, or a list sorted one way and searched the other would
            // disagree.
            return PvCollationKeyNoCase(a) < PvCollationKeyNoCase(b);
        });
        EXPECT_EQ(byKey, c.sorted) << "the sort key orders alike";
    }
}

TEST(Collation, PrefixFollowsTheRule)
{
    struct Case {
        const char* text;
        const char* prefix;
        int expected;
    };
    // expected is 0 when the text starts with the prefix under the folding; otherwise it is the
    // sign of comparing them. Smith/SN gives -1 since M comes before N, and Lydia/Łu gives 1 since
    // Ł sorts with L and y comes after u. An empty prefix matches anything, an empty text sorts
    // before A, and bytes that are not UTF-8 after a matching start still give 0.
    const Case cases[] = {
        {"Strauß", "STRAUS", 0}, {"Łukasz", "luk", 0},  {"Müller", "MULL", 0}, {"O'Neil", "o'n", 0},
        {"Smith", "SN", -1},     {"Snow", "SM", 1},     {"Lydia", "Łu", 1},    {"Anything", "", 0},
        {"", "A", -1},           {"a\xFF\xFE", "A", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.prefix);
        EXPECT_EQ(PvCollatePrefixNoCase(c.text, c.prefix), c.expected);
    }
}

// Sort ranks written before the rule followed the bytes of the upper-cased text; searches over
// them must compare that way, or halving lands in the wrong place.
TEST(Collation, OlderOrdersStayAvailable)
{
    // Ł's first UTF-8 byte is above every ASCII letter, so Łukasz follows Zoe by upper-cased bytes
    // but precedes it under the collation.
    EXPECT_GT(PvCompareInOrder(PvTextOrder::UpperCaseBytes, "Łukasz", "Zoe"), 0);
    EXPECT_LT(PvCompareInOrder(PvTextOrder::Collated, "Łukasz", "Zoe"), 0);
    EXPECT_EQ(PvComparePrefixInOrder(PvTextOrder::UpperCaseBytes, "smith", "SM"), 0);
    // Upper-casing leaves ß as it is, so Strauß sorts after STRAUS by bytes; the collation reads ß
    // as ss and finds the prefix.
    EXPECT_EQ(PvComparePrefixInOrder(PvTextOrder::UpperCaseBytes, "Strauß", "STRAUS"), 1);
    EXPECT_EQ(PvComparePrefixInOrder(PvTextOrder::Collated, "Strauß", "STRAUS"), 0);
    EXPECT_LT(PvLegacyCollateNoCase("Muller", "Müller"), 0) << "stored indexes keep their tie-break";
}
