#pragma once
// The program's one UTF-8 encoder of code points (typed characters, RTF escapes, glyph lookups).

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

// A continuation byte (10xxxxxx) carries bits of the character before it and never starts one.
constexpr bool PvIsUtf8Cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Writes cp as 1 to 4 bytes; answers their count, or 0 (nothing written) for a surrogate or a
// value past U+10FFFF, which no UTF-8 text may hold.
int PvEncodeUtf8(uint32_t cp, char out[4]);

// Appends cp to s; answers false and appends nothing when it cannot be encoded.
bool PvAppendUtf8(std::string& s, uint32_t cp);

// Characters (not continuation bytes) in p[0, n): what a limit in characters counts.
int PvUtf8CharCount(const char* p, size_t n);

// Byte offset of character nChar of the NUL-ended text p; its length when nChar lies past the end.
int PvUtf8ByteOffset(const char* p, int nChar);

// Marks (combining marks, joiners) one character may carry: shaping a cluster of thousands took
// seconds, growing with the square of its length. Thirty is the most any script needs, as in
// the stream-safe form of Unicode text; the marks past them are not shown.
constexpr size_t kMaxClusterMarks = 30;

// Whether cp goes with the character before it into one cluster (a mark or a joiner).
bool PvContinuesCluster(uint32_t cp);

// Whether cp is a mark drawn over or under the character before it, taking no room of its own
// (shaped alone, the shaper gives it a dotted circle's width).
bool PvIsNonspacingMark(uint32_t cp);

// Whether some character of the text carries more than kMaxClusterMarks marks.
bool PvHasOverlongCluster(std::string_view text);

// The text without the marks past kMaxClusterMarks of each character; the same text when no
// character carries more. Counts characters; a bad byte stands for itself.
std::string PvLimitClusters(std::string_view text);
