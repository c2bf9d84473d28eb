/*
 * Reads and writes the stored object block. The block is a 20-byte header of little-endian 16-bit
 * fields, a type name and a ProgID each ending in NUL, the object data, and a 4-byte trailer of
 * zeros. Decoding checks the signature and the header-size field, finds both names through the
 * offsets and lengths in the header, and reads a name as UTF-8 when it validates, else from code
 * page 1252. It then rejects malformed ProgIDs. Encoding places the names straight after the
 * header and the data after them.
 */
#include "grid/widgets/gxoleblock.h"

#include "platform/base/utf8.h"

namespace {

constexpr uint16_t kSignature = 0x1C15;
constexpr size_t kHeader = 20;
constexpr size_t kTrailer = 4;

// Little-endian: for the bytes 15 1C, p[0] is the low byte.
uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

bool isUtf8(const uint8_t* p, size_t n)
{
    size_t i = 0;
    while (i < n) {
        uint8_t c = p[i];
        // The lead byte fixes the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. Any
        // other lead byte, a stray continuation byte included, fails.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        // Keeps the payload bits of the lead byte; for len 2 the mask is 0x7F >> 2 = 0x1F, which
        // keeps five bits.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            if (!PvIsUtf8Cont(p[i + k])) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static const uint32_t minFor[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF, and
        // surrogates.
        if (cp < minFor[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Names written by other programs are in the ANSI code page.
std::string fromCp1252(const uint8_t* p, size_t n)
{
    static const uint16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = p[i];
        // Bytes 0x80 to 0x9F go through the table; every other byte is taken as the code point of
        // the same value.
        PvAppendUtf8(s, c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c);
    }
    return s;
}

std::string readName(const uint8_t* p, size_t n)
{
    return isUtf8(p, n) ? std::string(reinterpret_cast<const char*>(p), n) : fromCp1252(p, n);
}

// The name at [off, off + len) must lie before the trailer and hold its terminator.
bool nameAt(const uint8_t* p, size_t n, size_t off, size_t len, std::string& out)
{
    // The checks run in this order so the unsigned subtractions cannot wrap: the caller guarantees
    // n >= 24, and off <= n - 4 holds before n - 4 - off is taken. For example, with n = 30 and
    // off = 20, len may be at most 6.
    if (len == 0 || off < kHeader || off > n - kTrailer || len > n - kTrailer - off) return false;
    size_t z = 0;
    while (z < len && p[off + z] != 0) ++z;
    // len counts the terminator, and the name is the bytes before the first NUL inside the field;
    // a field with no NUL is rejected.
    if (z == len) return false;
    out = readName(p + off, z);
    return true;
}

}  // namespace

bool GXIsWellFormedProgId(const std::string& s)
{
    // A ProgID has 1 to 39 characters, does not start with a digit, and uses only ASCII letters,
    // digits and dots.
    if (s.empty() || s.size() > 39 || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool GXDecodeObjectBlock(const uint8_t* p, size_t n, GXObjectBlock& out)
{
    // The header-size field must be at least 20, but the names are still found only through their
    // own offsets.
    if (p == nullptr || n < kHeader + kTrailer || rd16(p) != kSignature || rd16(p + 2) < kHeader) return false;
    size_t nameLen = rd16(p + 8), classLen = rd16(p + 10);
    size_t nameOff = rd16(p + 12), classOff = rd16(p + 14);
    GXObjectBlock b;
    if (!nameAt(p, n, nameOff, nameLen, b.typeName) || !nameAt(p, n, classOff, classLen, b.progId)) return false;
    if (!GXIsWellFormedProgId(b.progId)) return false;
    size_t start = classOff + classLen;  // nameAt keeps this <= n - 4
    // The data runs from the end of the ProgID field up to the trailer; out is assigned only after
    // every check has passed.
    b.data.assign(p + start, p + (n - kTrailer));
    out = std::move(b);
    return true;
}

bool GXEncodeObjectBlock(const GXObjectBlock& in, std::vector<uint8_t>& out)
{
    // Both lengths include the terminating NUL.
    size_t nameLen = in.typeName.size() + 1, classLen = in.progId.size() + 1;
    // The offsets and lengths must fit the 16-bit fields. For example, names totalling 65516 bytes
    // with their NULs give 65536 and fail. The data size is not limited, because the header does
    // not record it.
    if (kHeader + nameLen + classLen > 0xFFFF) return false;
    std::vector<uint8_t> v;
    v.reserve(kHeader + nameLen + classLen + in.data.size() + kTrailer);
    put16(v, kSignature);
    put16(v, uint16_t(kHeader));
    put16(v, 2);  // embedded
    put16(v, 0);
    put16(v, uint16_t(nameLen));
    put16(v, uint16_t(classLen));
    put16(v, uint16_t(kHeader));
    put16(v, uint16_t(kHeader + nameLen));
    put16(v, 0xFFFF);
    put16(v, 0xFFFF);
    v.insert(v.end(), in.typeName.begin(), in.typeName.end());
    v.push_back(0);
    v.insert(v.end(), in.progId.begin(), in.progId.end());
    v.push_back(0);
    v.insert(v.end(), in.data.begin(), in.data.end());
    // The trailer is written as four zero bytes.
    v.insert(v.end(), kTrailer, 0);
    out = std::move(v);
    return true;
}
