/*
 * Keeps one process-wide table of font face names and packs font, pen and brush attributes into
 * bit fields, with text and archive forms. Face names from display enumeration and from
 * registration live in two name-sorted lists that Find searches by binary search. A registered
 * name gets a small index, which CGXFont stores instead of the string. A CGXFont builds its
 * LOGFONT lazily in a shared map keyed by its attribute value, holding a counted reference marked
 * by bit 0 of m_w1, and its setters release that reference before changing any bits. Pens and
 * brushes pack colours through GXPackColor and resolve them only when a GDI record is built;
 * archiving goes to the application's style serializer.
 */
#include "grid/core/gxfont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "grid/core/gxcolor.h"
#include "grid/core/gxstate.h"
#include "platform/base/CArchive.h"
#include "platform/base/utf8.h"

// ---- helpers ----

int GXScanNumbers(LPCTSTR psz, long long* pValues, int nMax)
{
    // Reads up to nMax blank-separated integers, stopping at a token that does not begin with a
    // digit after an optional sign, or just after a number followed by anything but a blank or the
    // end. For "12 -7x 5" it stores 12 and -7 and returns 2.
    int n = 0;
    if (!psz) return 0;
    const char* p = psz;
    while (n < nMax) {
        while (*p == ' ' || *p == '\t') p++;
        bool neg = false;
        if (*p == '-' || *p == '+') neg = *p++ == '-';
        if (*p < '0' || *p > '9') break;
        long long v = 0;
        while (*p >= '0' && *p <= '9') {
            // Digits stop accumulating once the value reaches 2^32, so long runs cannot overflow;
            // the clamp then gives 99999999999 as UINT32_MAX and its negative as INT32_MIN.
            if (v < 0x100000000LL) v = v * 10 + (*p - '0');
            p++;
        }
        v = neg ? -v : v;
        pValues[n++] = std::clamp<long long>(v, INT32_MIN, UINT32_MAX);
        if (*p != ' ' && *p != '\t' && *p != 0) break;
    }
    return n;
}

// Copies at most nMax - 1 bytes of src, never splitting a UTF-8 character, and terminates.
static size_t CopyName(char* dst, size_t nMax, const char* src)
{
    // With nMax 4 and a source of "ab" plus one two-byte character, n starts at 3, byte 3 is a
    // continuation byte, so n drops to 2 and only "ab" is copied. The terminator is not counted in
    // the result.
    size_t n = std::strlen(src);
    if (n > nMax - 1) {
        n = nMax - 1;
        while (n > 0 && PvIsUtf8Cont(src[n])) n--;
    }
    std::memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}

// ---- face-name table ----

CGXFontNameTable::CGXFontNameTable()
{
    // The script names fonts report for the common character sets.
    static const struct {
        BYTE cs;
        const char* name;
    } scripts[] = {
        {0, "Western"},   {2, "Symbol"},           {77, "Mac"},           {128, "Japanese"},
        {129, "Hangul"},  {134, "CHINESE_GB2312"}, {136, "CHINESE_BIG5"}, {161, "Greek"},
        {162, "Turkish"}, {163, "Vietnamese"},     {177, "Hebrew"},       {178, "Arabic"},
        {186, "Baltic"},  {204, "Cyrillic"},       {222, "Thai"},         {238, "Central European"},
        {255, "OEM/DOS"},
    };
    // Seeded before enumeration, which overwrites each set's name with the script the installed
    // fonts report.
    for (const auto& s : scripts) SetScriptName(s.cs, s.name);
    EnumerateDisplayFonts();
    // Registered after enumeration, so it takes the enumerated entry when the font is installed,
    // or is added otherwise, and holds an index from the start.
    RegisterFontFaceName("Arial");
}

int CGXFontNameTable::CALLBACK_EnumFont(const LOGFONT* plf, const TEXTMETRIC*, DWORD nFontType, LPARAM lParam)
{
    auto* self = reinterpret_cast<CGXFontNameTable*>(lParam);
    // Returning 0 stops enumeration once 65,536 entries are collected.
    if (self->m_enumerated.size() >= 256 * 256) return 0;
    const auto* elf = reinterpret_cast<const ENUMLOGFONTEX*>(plf);
    char face[LF_FACESIZE + 1] = {};
    // The buffers are one byte longer and zeroed, so a full-length name is still terminated.
    std::memcpy(face, plf->lfFaceName, LF_FACESIZE);
    char script[LF_FACESIZE + 1] = {};
    std::memcpy(script, elf->elfScript, LF_FACESIZE);
    if (!face[0]) return 1;
    auto add = [&](const char* name, BYTE nameLength, DWORD extra) {
        auto e = std::make_unique<GXFontNameEntry>();
        CopyName(e->szName, sizeof(e->szName), name);
        e->nNameLength = nameLength;
        e->nPitchAndFamily = plf->lfPitchAndFamily;
        e->nCharSet = plf->lfCharSet;
        // The low ten bits start all set and are replaced by an index on registration; the font
        // type goes to bits 10 to 12 and bit 13 is always set.
        e->dwFlags = 1023 | ((nFontType & 7) << 10) | (1u << 13) | extra;
        self->m_enumerated.push_back(e.release());
    };
    // A face comes back once per character set: its plain name is added only when it differs from
    // the previous callback's, while a "face (script)" entry is added for each set.
    // Non-consecutive repeats are removed by the sort and dedupe afterwards.
    if (self->m_sLastFace != face) {
        add(face, 0, 1u << 14);
        self->m_sLastFace = face;
    }
    self->SetScriptName(plf->lfCharSet, script);
    CString both;
    both.Format("%s (%s)", face, script);
    // nNameLength marks where the plain face ends, for example 5 in "Arial (Greek)", so the suffix
    // can be cut off later.
    add(both, BYTE(std::min<size_t>(std::strlen(face), GXFontNameEntry::nNameSize - 1)), 0);
    return 1;
}

void CGXFontNameTable::EnumerateDisplayFonts()
{
    HDC hdc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (!hdc) return;
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // The older call runs only when the extended one returned 0 with nothing collected; a 0 caused
    // by the entry cap leaves entries behind and skips it.
    if (EnumFontFamiliesEx(hdc, &lf, CALLBACK_EnumFont, reinterpret_cast<LPARAM>(this), 0) == 0 && m_enumerated.empty())
        EnumFontFamilies(hdc, nullptr, CALLBACK_EnumFont, reinterpret_cast<LPARAM>(this));
    // Find's binary search needs this order; the stable sort keeps equal names in enumeration
    // order, so the dedupe keeps the first one reported.
    std::stable_sort(m_enumerated.begin(), m_enumerated.end(), [](const GXFontNameEntry* a, const GXFontNameEntry* b) {
        return std::strcmp(a->szName, b->szName) < 0;
    });
    // Equal names (a family reported twice) would make lookups ambiguous: keep the first.
    std::vector<GXFontNameEntry*> unique;
    for (GXFontNameEntry* e : m_enumerated) {
        if (!unique.empty() && std::strcmp(unique.back()->szName, e->szName) == 0)
            delete e;
        else
            unique.push_back(e);
    }
    m_enumerated.swap(unique);
    // A zero reading keeps the previous DPI value, which the size conversions use.
    if (int y = GetDeviceCaps(hdc, LOGPIXELSY)) m_nLogPixelsY = y;
    if (int x = GetDeviceCaps(hdc, LOGPIXELSX)) m_nLogPixelsX = x;
    DeleteDC(hdc);
}

CGXFontNameTable::~CGXFontNameTable()
{
    // The table owns every entry in both lists; m_index only points into them.
    for (GXFontNameEntry* e : m_enumerated) delete e;
    for (GXFontNameEntry* e : m_added) delete e;
}

CGXFontNameTable& CGXFontNameTable::Instance()
{
    // Built on first use, which enumerates the display fonts once per process.
    static CGXFontNameTable s_table;
    return s_table;
}

void CGXFontNameTable::SetScriptName(BYTE nCharSet, LPCTSTR pszScript)
{
    // A null script is stored as an empty string, and a long one is cut on a character boundary to
    // fit its slot.
    CopyName(m_szScripts[nCharSet], sizeof(m_szScripts[nCharSet]), pszScript ? pszScript : "");
}

static bool EntryLess(const GXFontNameEntry* e, const char* name) { return std::strcmp(e->szName, name) < 0; }

GXFontNameEntry* CGXFontNameTable::Find(const char* pszName) const
{
    // Enumerated names are searched first, so a name in both lists resolves to the enumerated
    // entry.
    for (const auto* arr : {&m_enumerated, &m_added}) {
        auto it = std::lower_bound(arr->begin(), arr->end(), pszName, EntryLess);
        if (it != arr->end() && std::strcmp((*it)->szName, pszName) == 0) return *it;
    }
    return nullptr;
}

UINT CGXFontNameTable::RegisterFontFaceName(LPCTSTR pszName, BYTE nPitchAndFamily, BYTE nCharSet, BYTE nNameLength)
{
    if (!pszName || !*pszName) return nNoIndex;
    // Names are kept cut to their slot; look up the cut form so a long name finds itself again.
    char name[GXFontNameEntry::nNameSize];
    const size_t len = CopyName(name, sizeof(name), pszName);
    GXFontNameEntry* e = Find(name);
    if (!e) {
        // A new name is refused, and not stored, once the index table is full.
        if (m_index.size() > nMaxIndexes - 1) return nNoIndex;
        auto owned = std::make_unique<GXFontNameEntry>();
        std::memcpy(owned->szName, name, len + 1);
        // The plain length is capped at the cut name's length so it never reaches past the stored
        // bytes.
        owned->nNameLength = BYTE(std::min<size_t>(nNameLength, len));
        owned->nPitchAndFamily = nPitchAndFamily;
        owned->nCharSet = nCharSet;
        e = owned.get();
        // Inserted at its sorted place so Find keeps working.
        auto it = std::lower_bound(m_added.begin(), m_added.end(), name, EntryLess);
        m_added.insert(it, owned.release());
    }
    // An entry keeps its first index, so registering the same name again returns the same number;
    // the index goes into the low ten bits of dwFlags.
    if (e->GetIndex() == nNoIndex && m_index.size() < nMaxIndexes) {
        e->dwFlags = (e->dwFlags & ~1023u) | DWORD(m_index.size());
        m_index.push_back(e);
    }
    return e->GetIndex();
}

UINT CGXFontNameTable::RegisterFaceForCharSet(LPCTSTR pszFace, BYTE nPitchAndFamily, BYTE nCharSet)
{
    if (!pszFace || !*pszFace) return nNoIndex;
    // Plain names serve the ANSI and default sets; any other set is registered as "face (script)".
    if (nCharSet == ANSI_CHARSET || nCharSet == DEFAULT_CHARSET)
        return RegisterFontFaceName(pszFace, nPitchAndFamily, nCharSet);
    std::string face(pszFace);
    const std::string suffix = std::string(" (") + GetScriptName(nCharSet) + ")";
    // A name already ending in this set's suffix is stripped first, so "Arial" and "Arial (Greek)"
    // under a set whose script name is Greek both register "Arial (Greek)" with plain length 5. A
    // face that is only the suffix is kept whole.
    if (face.size() > suffix.size() && face.compare(face.size() - suffix.size(), suffix.size(), suffix) == 0)
        face.resize(face.size() - suffix.size());
    CString name;
    name.Format("%s%s", face.c_str(), suffix.c_str());
    return RegisterFontFaceName(name, nPitchAndFamily, nCharSet, BYTE(std::min<size_t>(face.size(), 255)));
}

CString CGXFontNameTable::GetPlainFaceName(UINT nIndex) const
{
    const GXFontNameEntry* e = GetEntry(nIndex);
    if (!e) return CString();
    const size_t len = std::strlen(e->szName);
    // A zero length, or one not shorter than the full name, means the whole name is plain.
    return e->nNameLength && e->nNameLength < len ? CString(e->szName, int(e->nNameLength)) : CString(e->szName);
}

const GXFontNameEntry* CGXFontNameTable::GetEntry(UINT nIndex) const
{
    // An out-of-range index gives null, and the getters below then return an empty name or charset
    // 0.
    return nIndex < m_index.size() ? m_index[nIndex] : nullptr;
}

LPCTSTR CGXFontNameTable::GetFontFaceName(UINT nIndex) const
{
    const GXFontNameEntry* e = GetEntry(nIndex);
    return e ? e->szName : "";
}

BYTE CGXFontNameTable::GetCharSet(UINT nIndex) const
{
    const GXFontNameEntry* e = GetEntry(nIndex);
    return e ? e->nCharSet : 0;
}

// ---- shared LOGFONT data ----

namespace {
// One LOGFONT shared by all fonts with the same attribute value; nRefs counts the fonts holding it
// and bBuilt tells whether lf is filled.
struct FontData {
    long nRefs = 0;
    LOGFONT lf{};
    bool bBuilt = false;
};
std::unordered_map<ULONGLONG, FontData>& FontDataMap()
{
    // Never destroyed: fonts in static objects may drop their references after it would be.
    static auto* s_map = new std::unordered_map<ULONGLONG, FontData>(1001);
    return *s_map;
}
}  // namespace

size_t CGXFont::GetFontDataCount() { return FontDataMap().size(); }

void CGXFont::ReleaseFontData()
{
    // Bit 0 is cleared before the decrement, so a second call does nothing; the entry is erased
    // with its last reference.
    if (!(m_w1 & 1)) return;
    auto& map = FontDataMap();
    auto it = map.find(AttributeValue());
    m_w1 &= ~1u;
    if (it != map.end() && --it->second.nRefs <= 0) map.erase(it);
}

const LOGFONT& CGXFont::GetLogFont() const
{
    auto& map = FontDataMap();
    // operator[] creates an empty, unbuilt entry the first time an attribute value is seen.
    FontData& d = map[AttributeValue()];
    // The reference is taken once per font, so repeated calls do not raise the count; the entry,
    // and the returned reference into this node-based map, live until this font releases it.
    if (!(m_w1 & 1)) {
        d.nRefs++;
        m_w1 |= 1;
    }
    if (!d.bBuilt) {
        LOGFONT& lf = d.lf;
        lf = LOGFONT{};
        // Only included attributes are set; the rest stay zero, leaving GDI's defaults.
        if (GetIncludeItalic()) lf.lfItalic = BYTE(GetItalic());
        if (GetIncludeUnderline()) lf.lfUnderline = BYTE(GetUnderline());
        if (GetIncludeStrikeOut()) lf.lfStrikeOut = BYTE(GetStrikeOut());
        // Quarter points become pixels as qp x dpi / 288, four quarter points times 72 points per
        // inch. A 10-point font, qp 40, at 96 dpi gives -13; the minus sign asks for character
        // height.
        if (GetIncludeSize()) lf.lfHeight = -MulDiv(int(GetSizeQP()), CGXFontNameTable::Instance().m_nLogPixelsY, 288);
        if (GetIncludeWeight()) lf.lfWeight = LONG(GetWeightCode() * 100);
        // Stored whole degrees become GDI's tenths, so 45 gives 450.
        if (GetIncludeOrientation()) lf.lfEscapement = lf.lfOrientation = LONG(GetOrientationDeg() * 10);
        if (const GXFontNameEntry* e = CGXFontNameTable::Instance().GetEntry(GetFaceNameIndex())) {
            // Only the plain part of a "face (script)" entry goes into lfFaceName; the charset
            // carries the script.
            size_t n = e->nNameLength ? e->nNameLength : std::strlen(e->szName);
            char plain[GXFontNameEntry::nNameSize];
            std::memcpy(plain, e->szName, n);
            plain[n] = 0;
            CopyName(lf.lfFaceName, LF_FACESIZE, plain);
            lf.lfPitchAndFamily = BYTE(e->nPitchAndFamily | (lf.lfOrientation > 0 ? 4 : 0));
            lf.lfCharSet = e->nCharSet;
        }
        // Built once per attribute value and then shared by every font holding it.
        d.bBuilt = true;
    }
    return d.lf;
}

LOGFONT CGXFont::GetLogFontZoomed(int nZoom) const
{
    LOGFONT lf = GetLogFont();
    // The product is taken in 64 bits and the division truncates, so -13 at 150 gives -19.
    lf.lfHeight = LONG((long long)lf.lfHeight * nZoom / 100);
    return lf;
}

// ---- font part ----

IMPLEMENT_SERIAL(CGXFont, CObject, 0)

CGXFont::CGXFont() { Reset(); }

CGXFont::CGXFont(const CGXFont& other) : CObject(), GXArchiveAdoptable()
{
    // The reference bit is not copied; the copy takes its own reference when the source held one,
    // so each destructor releases exactly what its object took.
    m_w1 = other.m_w1 & ~1u;
    m_w2 = other.m_w2;
    if (other.m_w1 & 1) GetLogFont();  // takes its own reference
}

CGXFont::CGXFont(LPCTSTR pszDescription) { ParseDescription(pszDescription); }
CGXFont::CGXFont(const LOGFONT& lf)
{
    Reset();
    SetFromLogFont(lf);
}
CGXFont::~CGXFont() { ReleaseFontData(); }

CGXFont& CGXFont::Reset()
{
    ReleaseFontData();
    // Weight code 15 and orientation 511 are what IncludeWeight(FALSE) and
    // IncludeOrientation(FALSE) write, size 0 matches IncludeSize(FALSE), the three style include
    // bits are clear and the face index field is all ones.
    m_w1 = (15u << 4) | (511u << 21);
    m_w2 = 1023;
    return *this;
}

CGXFont& CGXFont::Assign(const CGXFont& other)
{
    // Equal attribute values already share one map entry, so nothing needs to change.
    if (this == &other || AttributeValue() == other.AttributeValue()) return *this;
    ReleaseFontData();
    m_w1 = other.m_w1 & ~1u;
    m_w2 = other.m_w2;
    if (other.m_w1 & 1) GetLogFont();
    return *this;
}

CGXFont& CGXFont::SetSize(double points)
{
    ReleaseFontData();
    // Size is kept in quarter points, so 10.5 gives 42; non-finite input stores 0, as
    // IncludeSize(FALSE) does, and the clamp stops at 255.75 points.
    double qp = std::isfinite(points) ? points * 4 : 0;
    SetBits(m_w1, 8, 10, DWORD(std::clamp(qp, 0.0, 1023.0)));
    return *this;
}

CGXFont& CGXFont::IncludeSize(BOOL b)
{
    // TRUE changes nothing; only a later SetSize stores a size.
    if (!b) {
        ReleaseFontData();
        SetBits(m_w1, 8, 10, 0);
    }
    return *this;
}

CGXFont& CGXFont::SetWeight(LONG weight)
{
    ReleaseFontData();
    // Only the hundreds survive, in four bits: 700 and 750 both store 7.
    SetBits(m_w1, 4, 4, (DWORD(weight) / 100) & 0xF);
    return *this;
}

CGXFont& CGXFont::IncludeWeight(BOOL b)
{
    if (!b) {
        ReleaseFontData();
        SetBits(m_w1, 4, 4, 15);
    }
    return *this;
}

CGXFont& CGXFont::SetItalic(BOOL b)
{
    ReleaseFontData();
    // Setting a value also sets its include bit, bits 1 to 3 for italic, underline and strike-out;
    // the Include calls change only that bit and keep the value.
    SetBits(m_w1, 18, 1, b ? 1 : 0);
    SetBits(m_w1, 1, 1, 1);
    return *this;
}
CGXFont& CGXFont::IncludeItalic(BOOL b)
{
    ReleaseFontData();
    SetBits(m_w1, 1, 1, b ? 1 : 0);
    return *this;
}
CGXFont& CGXFont::SetUnderline(BOOL b)
{
    ReleaseFontData();
    SetBits(m_w1, 19, 1, b ? 1 : 0);
    SetBits(m_w1, 2, 1, 1);
    return *this;
}
CGXFont& CGXFont::IncludeUnderline(BOOL b)
{
    ReleaseFontData();
    SetBits(m_w1, 2, 1, b ? 1 : 0);
    return *this;
}
CGXFont& CGXFont::SetStrikeOut(BOOL b)
{
    ReleaseFontData();
    SetBits(m_w1, 20, 1, b ? 1 : 0);
    SetBits(m_w1, 3, 1, 1);
    return *this;
}
CGXFont& CGXFont::IncludeStrikeOut(BOOL b)
{
    ReleaseFontData();
    SetBits(m_w1, 3, 1, b ? 1 : 0);
    return *this;
}

CGXFont& CGXFont::SetOrientation(LONG tenths)
{
    ReleaseFontData();
    // Tenths are wrapped into 0 to 3599 and kept as whole degrees, so -450 becomes 3150 and is
    // stored as 315; at most 359, this never equals the excluded value 511.
    long long t = tenths % 3600;
    if (t < 0) t += 3600;
    SetBits(m_w1, 21, 9, DWORD(t / 10));
    return *this;
}

CGXFont& CGXFont::IncludeOrientation(BOOL b)
{
    if (!b) {
        ReleaseFontData();
        SetBits(m_w1, 21, 9, 511);
    }
    return *this;
}

CGXFont& CGXFont::SetFaceNameIndex(UINT nIndex)
{
    ReleaseFontData();
    // Only the low ten bits of the index are kept.
    m_w2 = (m_w2 & ~0x3FFu) | (nIndex & 0x3FF);
    return *this;
}

CGXFont& CGXFont::SetFaceName(LPCTSTR pszName)
{
    return SetFaceNameIndex(CGXFontNameTable::Instance().RegisterFontFaceName(pszName));
}

CString CGXFont::GetFaceName() const
{
    return CString(CGXFontNameTable::Instance().GetFontFaceName(GetFaceNameIndex()));
}

CGXFont& CGXFont::ChangeFont(const CGXFont& other, int mode)
{
    // Mode 2 copies everything and mode 3 removes from this font each attribute other includes.
    // Mode 0 copies every attribute other includes; any other mode copies only those this font
    // lacks.
    if (mode == 2) return Assign(other);
    if (mode == 3) {
        if (other.GetIncludeWeight()) IncludeWeight(FALSE);
        if (other.GetIncludeItalic()) IncludeItalic(FALSE);
        if (other.GetIncludeUnderline()) IncludeUnderline(FALSE);
        if (other.GetIncludeStrikeOut()) IncludeStrikeOut(FALSE);
        if (other.GetIncludeSize()) IncludeSize(FALSE);
        if (other.GetIncludeOrientation()) IncludeOrientation(FALSE);
        if (other.GetIncludeFaceName()) IncludeFaceName(FALSE);
        return *this;
    }
    const bool over = mode == 0;
    if (other.GetIncludeWeight() && (over || !GetIncludeWeight())) SetWeight(other.GetWeight());
    if (other.GetIncludeItalic() && (over || !GetIncludeItalic())) SetItalic(other.GetItalic());
    if (other.GetIncludeUnderline() && (over || !GetIncludeUnderline())) SetUnderline(other.GetUnderline());
    if (other.GetIncludeStrikeOut() && (over || !GetIncludeStrikeOut())) SetStrikeOut(other.GetStrikeOut());
    if (other.GetIncludeSize() && (over || !GetIncludeSize())) {
        // Size and orientation are copied as stored fields, skipping the conversions in SetSize
        // and SetOrientation.
        ReleaseFontData();
        SetBits(m_w1, 8, 10, other.GetSizeQP());
    }
    if (other.GetIncludeOrientation() && (over || !GetIncludeOrientation())) {
        ReleaseFontData();
        SetBits(m_w1, 21, 9, other.GetOrientationDeg());
    }
    if (other.GetIncludeFaceName() && (over || !GetIncludeFaceName())) SetFaceNameIndex(other.GetFaceNameIndex());
    return *this;
}

BOOL CGXFont::MatchesIncluded(const CGXFont& o) const
{
    // Attributes o leaves out are ignored, so a font with nothing included matches any font.
    if (o.GetIncludeWeight() && (!GetIncludeWeight() || GetWeightCode() != o.GetWeightCode())) return FALSE;
    if (o.GetIncludeItalic() && (!GetIncludeItalic() || GetItalic() != o.GetItalic())) return FALSE;
    if (o.GetIncludeUnderline() && (!GetIncludeUnderline() || GetUnderline() != o.GetUnderline())) return FALSE;
    if (o.GetIncludeStrikeOut() && (!GetIncludeStrikeOut() || GetStrikeOut() != o.GetStrikeOut())) return FALSE;
    if (o.GetIncludeSize() && (!GetIncludeSize() || GetSize() != o.GetSize())) return FALSE;
    if (o.GetIncludeOrientation() && (!GetIncludeOrientation() || GetOrientationDeg() != o.GetOrientationDeg()))
        return FALSE;
    if (o.GetIncludeFaceName() && (!GetIncludeFaceName() || GetFaceNameIndex() != o.GetFaceNameIndex())) return FALSE;
    return TRUE;
}

CGXFont& CGXFont::SetFromLogFont(const LOGFONT& lf)
{
    ReleaseFontData();
    CGXFontNameTable& table = CGXFontNameTable::Instance();
    char face[LF_FACESIZE + 1];
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE] = 0;  // a record from outside need not be terminated
    // Registering with the charset turns a non-ANSI record into a "face (script)" entry.
    SetFaceNameIndex(table.RegisterFaceForCharSet(face, lf.lfPitchAndFamily, lf.lfCharSet));
    if (lf.lfHeight != 0) {
        // Positive and negative heights are taken by magnitude, and the cap keeps the int argument
        // in range; 13 pixels at 96 dpi gives qp 39, or 9.75 points.
        long long h = lf.lfHeight < 0 ? -(long long)lf.lfHeight : lf.lfHeight;
        int qp = MulDiv(int(std::min<long long>(h, INT32_MAX / 288)), 288, table.m_nLogPixelsY);
        SetBits(m_w1, 8, 10, DWORD(std::clamp(qp, 0, 1023)));
    } else {
        SetBits(m_w1, 8, 10, 0);
    }
    // Weight 0 stores code 0, which stays included; orientation, strike-out, underline and italic
    // are always included after this.
    SetBits(m_w1, 4, 4, (DWORD(lf.lfWeight) / 100) & 0xF);
    SetOrientation(lf.lfOrientation);
    SetStrikeOut(lf.lfStrikeOut != 0);
    SetUnderline(lf.lfUnderline != 0);
    SetItalic(lf.lfItalic != 0);
    return *this;
}

const CGXFont& CGXFont::GetDefaultFont()
{
    // Built once on first call; at 96 dpi its 11-pixel height becomes 33 quarter points.
    static const CGXFont s_font = [] {
        LOGFONT lf{};
        lf.lfPitchAndFamily = 34;
        std::strcpy(lf.lfFaceName, "Arial");
        lf.lfHeight = -11;
        lf.lfWeight = 400;
        return CGXFont(lf);
    }();
    return s_font;
}

CString CGXFont::ToString() const
{
    // Seven comma-separated fields, excluded ones left empty; size prints in whole points, so
    // 10.75 points writes 10.
    CString s;
    if (GetIncludeFaceName()) s += GetFaceName();
    s += ',';
    if (GetIncludeSize()) s.AppendFormat("%d", int(GetSizeQP() / 4));
    s += ',';
    if (GetIncludeWeight()) s.AppendFormat("%ld", long(GetWeight()));
    s += ',';
    if (GetIncludeItalic()) s.AppendFormat("%d", GetItalic() ? 1 : 0);
    s += ',';
    if (GetIncludeUnderline()) s.AppendFormat("%d", GetUnderline() ? 1 : 0);
    s += ',';
    if (GetIncludeStrikeOut()) s.AppendFormat("%d", GetStrikeOut() ? 1 : 0);
    s += ',';
    if (GetIncludeOrientation()) s.AppendFormat("%ld", long(GetOrientation()));
    return s;
}

CGXFont& CGXFont::ParseDescription(LPCTSTR psz)
{
    Reset();
    if (!psz) return *this;
    CString fields[7];
    int n = 0;
    for (const char* p = psz; n < 7; n++) {
        const char* comma = std::strchr(p, ',');
        // The seventh field takes the rest of the text, commas and all; "Arial,12" fills only
        // fields 0 and 1.
        if (!comma || n == 6) {
            fields[n++] = CString(p);
            break;
        }
        fields[n] = CString(p, int(comma - p));
        p = comma + 1;
    }
    long long v;
    // A field counts when it starts with a number, so "12pt" reads as 12; empty or non-numeric
    // fields keep Reset's excluded state.
    auto num = [&](const CString& f) { return !f.IsEmpty() && GXScanNumbers(f, &v, 1) == 1; };
    if (!fields[0].IsEmpty()) SetFaceName(fields[0]);
    if (num(fields[1])) SetSize(double(v));
    if (num(fields[2])) SetWeight(LONG(v));
    if (num(fields[3])) SetItalic(v != 0);
    if (num(fields[4])) SetUnderline(v != 0);
    if (num(fields[5])) SetStrikeOut(v != 0);
    if (num(fields[6])) SetOrientation(LONG(v));
    return *this;
}

void CGXFont::Serialize(CArchive& ar)
{
    // Nothing is read or written when no style serializer is installed.
    if (CGXAbstractStyleSerializeImp* imp = GXGetAppData()->m_pStyleSerializeImp) imp->SerializeFont(*this, ar);
}

// ---- pens ----

CGXPackedPen::CGXPackedPen(UINT nStyle, int nWidth, COLORREF color)
{
    // Colour first: SetColor switches an excluded pen to style 0, and the style set next replaces
    // that.
    SetColor(color);
    SetStyle(nStyle);
    SetWidth(UINT(nWidth));
}

CGXPackedPen::CGXPackedPen(LPCTSTR pszDescription) { ParseDescription(pszDescription); }

CGXPackedPen& CGXPackedPen::SetColor(COLORREF color)
{
    DWORD field, kind;
    GXPackColor(color, field, kind);
    // The colour field goes into the low 24 bits of m_w2 and the kind into bits 19 and 20 of m_w1.
    m_w2 = (m_w2 & 0xFF000000) | field;
    m_w1 = (m_w1 & ~(3u << 19)) | (kind << 19);
    if (!GetInclude()) SetStyle(0);
    return *this;
}

CGXPackedPen& CGXPackedPen::SetInclude(BOOL b)
{
    // FALSE marks exclusion with style 7; TRUE gives style 0 only to an excluded pen and keeps any
    // other style.
    if (!b)
        SetStyle(7);
    else if (!GetInclude())
        SetStyle(0);
    return *this;
}

COLORREF CGXPackedPen::GetColor() const { return GXPackedColorValue(GetColorField(), GetColorKind()); }
COLORREF CGXPackedPen::ResolvePenColor() const { return GXResolveColor(GetColorField(), GetColorKind()); }

LOGPEN CGXPackedPen::GetLogPen() const
{
    LOGPEN lp{};
    lp.lopnStyle = GetStyle();
    lp.lopnWidth.x = LONG(GetWidth());
    lp.lopnWidth.y = 0;
    // GDI gets the resolved colour, while GetColor returns the packed value.
    lp.lopnColor = ResolvePenColor();
    return lp;
}

CString CGXPackedPen::ToString() const
{
    const COLORREF c = GetColor();
    CString s;
    // Style, width, red, green, blue and the colour's top byte, so "0 1 0 0 0 0" for a one-pixel
    // solid black pen.
    s.Format("%lu %ld %d %d %d %d", (unsigned long)GetStyle(), (long)GetWidth(), GetRValue(c), GetGValue(c),
             GetBValue(c), int(c >> 24));
    return s;
}

CGXPackedPen& CGXPackedPen::ParseDescription(LPCTSTR psz)
{
    *this = CGXPackedPen();
    long long v[6] = {0, 0, 0, 0, 0, 0};
    // Missing numbers stay 0, and the colour is set from whatever was read.
    const int n = GXScanNumbers(psz, v, 6);
    const COLORREF color = RGB(v[2], v[3], v[4]) | (DWORD(v[5] & 0xFF) << 24);
    SetColor(color);
    // With fewer than five numbers the style and width are ignored and the pen ends excluded.
    if (n >= 5) {
        SetStyle(UINT(v[0]));
        SetWidth(UINT(v[1]));
    } else {
        SetStyle(7);
    }
    return *this;
}

// ---- brushes ----

CGXPackedBrush& CGXPackedBrush::Reset()
{
    // Only bit 3 of m_w1 survives.
    m_w1 &= 8;
    m_w2 = 0x3FFFFFFF;
    return *this;
}

CGXPackedBrush& CGXPackedBrush::SetBrush(UINT nStyle, COLORREF color, UINT nHatch)
{
    SetStyle(nStyle);
    SetColor(color);
    SetHatch(nHatch);
    SetBackColor(RGB(255, 255, 255));
    m_w2 = (m_w2 & ~(63u << 24)) | (63u << 24);
    return *this;
}

CGXPackedBrush& CGXPackedBrush::SetPattern(UINT nPattern)
{
    // Only the low six bits are kept, so 70 stores 6.
    m_w2 = (m_w2 & ~(63u << 24)) | ((nPattern & 63) << 24);
    return SetStyle(GX_BS_PATTERN);
}

CGXPackedBrush& CGXPackedBrush::SetColor(COLORREF color)
{
    DWORD field, kind;
    GXPackColor(color, field, kind);
    // 0xCF keeps bits 0 to 3 and the back-colour kind in bits 6 and 7, clearing the old kind and
    // field; the kind goes to bits 4 and 5 and the field from bit 8 up.
    m_w1 = (m_w1 & 0xCF) | (kind << 4) | (field << 8);
    return *this;
}

CGXPackedBrush& CGXPackedBrush::SetBackColor(COLORREF color)
{
    DWORD field, kind;
    GXPackColor(color, field, kind);
    m_w1 = (m_w1 & ~0xC0u) | (kind << 6);
    // The back field shares m_w2 with the pattern bits above it.
    m_w2 = (m_w2 & 0xFF000000) | field;
    return *this;
}

COLORREF CGXPackedBrush::GetColor() const { return GXPackedColorValue(GetColorField(), GetColorKind()); }
COLORREF CGXPackedBrush::GetBackColor() const { return GXPackedColorValue(GetBackColorField(), GetBackColorKind()); }
COLORREF CGXPackedBrush::ResolveBrushColor() const { return GXResolveColor(GetColorField(), GetColorKind()); }
COLORREF CGXPackedBrush::ResolveBrushBackColor() const
{
    return GXResolveColor(GetBackColorField(), GetBackColorKind());
}

LOGBRUSH CGXPackedBrush::GetLogBrush() const
{
    LOGBRUSH lb{};
    lb.lbStyle = GetStyle();
    lb.lbHatch = GetHatch();
    if (GetStyle() == GX_BS_PATTERN) {
        // Patterns below 41 become a bitmap handle from the application's callback, or null
        // without one; higher numbers, such as the all-ones value SetBrush writes, draw hollow.
        if (GetPattern() < 41) {
            auto pfn = GXGetAppData()->m_pfnGetPatternBitmap;
            lb.lbHatch = reinterpret_cast<ULONG_PTR>(pfn ? pfn(GetPattern()) : nullptr);
        } else {
            lb.lbStyle = GX_BS_HOLLOW;
        }
    }
    lb.lbColor = ResolveBrushColor();
    return lb;
}

BOOL CGXPackedBrush::GetLineBrush(const CGXPackedPen& pen, const CGXPackedBrush& bg, BOOL bHorizontal, BOOL bBlackWhite,
                                  CGXPackedBrush& result)
{
    const UINT style = pen.GetStyle();
    // A null pen draws as the background brush.
    if (style == PS_NULL) {
        result = bg;
        return TRUE;
    }
    // Only the dashed styles become patterns; any other style returns FALSE and leaves result
    // untouched.
    if (style < PS_DASH || style > PS_DASHDOTDOT) return FALSE;
    result.Reset();
    // PS_DASH to PS_DASHDOTDOT are 1 to 4, so horizontal lines use patterns 33 to 36 and vertical
    // ones 37 to 40, all below GetLogBrush's limit of 41.
    result.SetPattern((bHorizontal ? 32 : 36) + style);
    if (bBlackWhite) {
        result.SetColor(RGB(0, 0, 0));
        result.SetBackColor(RGB(255, 255, 255));
    } else {
        result.SetColor(GXPackedColorRef(pen.GetColorField(), pen.GetColorKind()));
        // The gaps take a solid background's fore colour, or else its back colour.
        result.SetBackColor(bg.GetStyle() == GX_BS_SOLID
                                ? GXPackedColorRef(bg.GetColorField(), bg.GetColorKind())
                                : GXPackedColorRef(bg.GetBackColorField(), bg.GetBackColorKind()));
    }
    return TRUE;
}

CString CGXPackedBrush::ToString() const
{
    const DWORD fg = GetColorField(), bg = GetBackColorField();
    const int kindByte = int(GetColor() >> 24);  // the kind, or the system colour's top byte
    CString s;
    // Style, pattern or hatch, the three low bytes of the fore and back fields, then the kind
    // byte; ParseDescription reads them back in this order.
    s.Format("%lu %ld %d %d %d %d %d %d %d", (unsigned long)GetStyle(),
             (long)(GetStyle() == GX_BS_PATTERN ? GetPattern() : GetHatch()), int(fg & 0xFF), int((fg >> 8) & 0xFF),
             int((fg >> 16) & 0xFF), int(bg & 0xFF), int((bg >> 8) & 0xFF), int((bg >> 16) & 0xFF), kindByte);
    return s;
}

CGXPackedBrush& CGXPackedBrush::ParseDescription(LPCTSTR psz)
{
    // Clearing m_w1 first also drops the bit Reset keeps.
    m_w1 = 0;
    Reset();
    long long v[9] = {};
    const int n = GXScanNumbers(psz, v, 9);
    SetStyle(UINT(v[0]));
    if (GetStyle() == GX_BS_PATTERN)
        m_w2 = (m_w2 & ~(63u << 24)) | (DWORD(v[1] & 63) << 24);
    else
        SetHatch(UINT(v[1]));
    // With fewer than five numbers both colours are zero.
    if (n < 5) {
        SetColor(0);
        SetBackColor(0);
        return *this;
    }
    // The ninth number restores the fore colour's top byte; the back colour has none.
    SetColor(RGB(v[2], v[3], v[4]) | (DWORD(v[8] & 0xFF) << 24));
    SetBackColor(RGB(v[5], v[6], v[7]));
    return *this;
}

// ---- archive operators ----

CArchive& operator<<(CArchive& ar, const CGXPackedPen& pen)
{
    // Both directions call the same serializer, which takes a non-const object; without one the
    // archive is left untouched.
    if (CGXAbstractStyleSerializeImp* imp = GXGetAppData()->m_pStyleSerializeImp)
        imp->SerializePen(ar, const_cast<CGXPackedPen&>(pen));
    return ar;
}

CArchive& operator>>(CArchive& ar, CGXPackedPen& pen)
{
    if (CGXAbstractStyleSerializeImp* imp = GXGetAppData()->m_pStyleSerializeImp) imp->SerializePen(ar, pen);
    return ar;
}

CArchive& operator<<(CArchive& ar, const CGXPackedBrush& brush)
{
    if (CGXAbstractStyleSerializeImp* imp = GXGetAppData()->m_pStyleSerializeImp)
        imp->SerializeBrush(ar, const_cast<CGXPackedBrush&>(brush));
    return ar;
}

CArchive& operator>>(CArchive& ar, CGXPackedBrush& brush)
{
    if (CGXAbstractStyleSerializeImp* imp = GXGetAppData()->m_pStyleSerializeImp) imp->SerializeBrush(ar, brush);
    return ar;
}
