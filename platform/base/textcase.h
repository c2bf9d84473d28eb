#pragma once
// The one upper/lower-casing rule of the program. Everything that orders or matches text
// without regard to case (sort ranks, key-range search, case-blind compares, the sample-data
// generator) goes through PvUpperCase, so that they all agree byte for byte.
//
// Works on UTF-8: ASCII, Latin-1 Supplement and Latin Extended-A letters change case; every
// other byte sequence is kept as it is. The mapping never changes the byte length.

#include <string>
#include <string_view>

std::string PvUpperCase(std::string_view text);
std::string PvLowerCase(std::string_view text);

// In-place forms over a byte range (length is preserved).
void PvUpperCaseInPlace(char* text, size_t length);
void PvLowerCaseInPlace(char* text, size_t length);

// Case-blind three-way comparison: compares the upper-cased forms bytewise.
// For matching (equal or not); for ordering text a person reads, use PvCollateNoCase.
int PvCompareNoCase(std::string_view a, std::string_view b);

// The program's one ordering rule for text shown to people: the Unicode root collation at the
// strength that ignores case and accents. Letters stand beside their base letters ("Łukasz"
// between "Lucas" and "Lydia", "Øyvind" between "Owen" and "Oz"), "ß" reads as "ss" and "æ" as
// "ae". Texts that differ only by case or accents compare equal, so a stable sort keeps their
// order. Returns -1, 0 or 1.
int PvCollateNoCase(std::string_view a, std::string_view b);
// A key whose plain byte order is PvCollateNoCase's order: made once per text where many texts
// are sorted, instead of a comparison that reads both texts again each time.
std::string PvCollationKeyNoCase(std::string_view text);
// Compares the leading part of text that corresponds to prefix with prefix: 0 when text starts
// with prefix under the rule ("Strauß" starts with "STRAUS"). Ordered like PvCollateNoCase.
int PvCollatePrefixNoCase(std::string_view text, std::string_view prefix);

// The order of the directory's sort ranks, which searches over the ranks must compare in. Names
// are filed as a directory files them: apostrophes and hyphens left out ("O'Neil" among "Oneal"
// and "Orr", "Smith-Jones" as "SmithJones"), then PvCollateNoCase. Files written before ordered
// their ranks in one of two older ways, which their ranks still follow.
enum class PvTextOrder {
    UpperCaseBytes,     // byte order of PvUpperCase
    CollatedWithMarks,  // PvCollateNoCase of the whole text
    Collated,           // PvCollateNoCase without apostrophes and hyphens: ranks written now
};
// The text without its apostrophes and hyphens.
std::string PvWithoutNameMarks(std::string_view text);
// A key whose byte order is the order of ranks written now (PvTextOrder::Collated).
std::string PvRankKey(std::string_view text);
int PvCompareInOrder(PvTextOrder order, std::string_view a, std::string_view b);
int PvComparePrefixInOrder(PvTextOrder order, std::string_view text, std::string_view prefix);
// The order of text indexes stored under the collation name NOCASE: case-blind, base letters
// from a table of Latin letters, accents breaking ties.
int PvLegacyCollateNoCase(std::string_view a, std::string_view b);

inline char PvUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char PvLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
