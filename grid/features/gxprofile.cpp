/*
 * Saves styles, style maps and grid properties to the application profile and reads them back; the
 * store is the registry or an INI file, as app->PvUsesRegistry decides. Text values that a store
 * might alter are kept in a backslash form with "\xNN" escapes, and style names as keys with "%NN"
 * escapes. Each style of a map gets its own section, the map's section joined to the style key by
 * "\" (registry) or "." (INI). In an INI file the map's section also lists those keys, each with
 * the value "1". Writing deletes every entry whose part a style or property does not include, so
 * stale values never read back. Reading starts from an emptied style and sets only what is
 * present. GXInstallProfileImp registers one static instance in the library data.
 */
#include "grid/features/gxprofile.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/gxfont.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxserial.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxstymap.h"
#include "grid/core/gxuattr.h"
#include "platform/sys/profile.h"
#include "platform/sys/registry.h"
#include "platform/ui/winapp.h"

namespace {

// The longest value the INI profile gives back whole; a longer one is not written.
constexpr int kMaxIniValue = 4095;
// Longest sub-key name read back (the registry keeps names far shorter).
constexpr DWORD kMaxKeyName = 1024;
// A section's list of key names is read whole up to this size; a list cut at the buffer's end
// would end in a partial name that reads as a style nobody wrote.
constexpr DWORD kMaxKeyList = 16u << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Two uppercase hex digits after the mark, e.g. Hex(0x09, 'x') gives "x09".
CString Hex(unsigned char c, char mark)
{
    CString s;
    s.Format("%c%02X", mark, unsigned(c));
    return s;
}

// Returns -1 for anything that is not a hex digit, which lets Unhex copy a malformed escape
// unchanged.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Replaces every mark followed by two hex digits by that byte.
CString Unhex(const std::string& s, size_t from, char mark, const char* escapeSecond)
{
    std::string out;
    for (size_t i = from; i < s.size(); i++) {
        // With escapeSecond the pattern is mark, that letter and two digits ("\x41" gives 'A');
        // without it, the mark and two digits ("%41" gives 'A'). A mark that does not fit the
        // pattern is copied unchanged.
        if (s[i] == mark && i + 3 <= s.size() && (!escapeSecond || s[i + 1] == *escapeSecond)) {
            const size_t d = escapeSecond ? i + 2 : i + 1;
            if (d + 2 <= s.size() && HexDigit(s[d]) >= 0 && HexDigit(s[d + 1]) >= 0) {
                out.push_back(char(HexDigit(s[d]) * 16 + HexDigit(s[d + 1])));
                // Points i at the second digit; the loop's i++ then moves past the whole escape.
                i = d + 1;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return CString(out.c_str(), int(out.size()));
}

CWinApp* App() { return AfxGetApp(); }

CString Get(LPCTSTR section, LPCTSTR entry)
{
    CWinApp* app = App();
    // Without an application object every entry reads as empty, the same as an absent one.
    return app ? app->GetProfileString(section, entry, "") : CString();
}

void Delete(LPCTSTR section, LPCTSTR entry)
{
    // A null value removes the entry; a null entry, as used in WriteStylesMap, removes the whole
    // section.
    if (CWinApp* app = App()) app->WriteProfileString(section, entry, nullptr);
}

// Writes a stored form; when the store cannot keep it whole, the entry goes, so an old value
// never reads back in its place.
void PutStored(LPCTSTR section, LPCTSTR entry, const CString& stored)
{
    CWinApp* app = App();
    if (!app) return;
    // Only the INI store has the length limit; registry values are written whatever their length.
    if (!app->PvUsesRegistry() && stored.GetLength() > kMaxIniValue) {
        Delete(section, entry);
        return;
    }
    if (!app->WriteProfileString(section, entry, stored)) Delete(section, entry);
}

void PutNumber(LPCTSTR section, LPCTSTR entry, unsigned long n)
{
    CString s;
    s.Format("%lu", n);
    PutStored(section, entry, s);
}

void PutLong(LPCTSTR section, LPCTSTR entry, long n)
{
    CString s;
    s.Format("%ld", n);
    PutStored(section, entry, s);
}

// Reads a number when the entry holds one; a malformed number reads as its leading part.
bool GetNumber(LPCTSTR section, LPCTSTR entry, long& value)
{
    const CString s = Get(section, entry);
    if (s.IsEmpty()) return false;
    // Any text counts as present: "12abc" reads as 12 and "abc" as 0, and both return true.
    value = std::strtol(s, nullptr, 10);
    return true;
}

// Up to n numbers separated by commas, blanks before each skipped.
int ParseList(const CString& text, long* values, int n)
{
    // Example: "10, 20 ,30" gives 3 numbers; "10,x" gives 1, because parsing stops at the first
    // item that is not a number. Entries of values past the returned count are left untouched.
    const char* p = text;
    int found = 0;
    while (found < n && *p) {
        while (IsBlank(*p)) p++;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        values[found++] = v;
        p = end;
        while (IsBlank(*p)) p++;
        if (*p != ',') break;
        p++;
    }
    return found;
}

// The brush form with the fill kind of the stored forms (1 solid, 0 hollow) in front.
CString BrushText(const CGXPackedBrush& brush)
{
    // Everything in the brush's ToString form from its first blank on is kept, and the fill kind
    // replaces the field before it; a form with no blank gives just the fill kind.
    const std::string s(brush.ToString());
    const size_t blank = s.find(' ');
    CString out;
    out.Format("%lu%s", (unsigned long)GXFillKindOfBrushStyle(brush.GetStyle()),
               blank == std::string::npos ? "" : s.c_str() + blank);
    return out;
}

CGXPackedBrush BrushFromText(const CString& text)
{
    const std::string s(text);
    char* end = nullptr;
    // Reverses BrushText: the leading number is read as the fill kind and turned back into a brush
    // style. The text after that number is appended unchanged. Text with no leading number reads
    // as kind 0, and all of it follows.
    const unsigned long kind = std::strtoul(s.c_str(), &end, 10);
    CString form;
    form.Format("%u%s", GXBrushStyleOfFillKind(DWORD(kind)), end);
    return CGXPackedBrush(form);
}

CString StyleSection(const CString& mapSection, const CString& key)
{
    CWinApp* app = App();
    // E.g. map section "Styles" and key "Bold" give the registry sub-key "Styles\Bold" or the INI
    // section "Styles.Bold".
    return mapSection + (app && app->PvUsesRegistry() ? "\\" : ".") + key;
}

CString StyleKey(const CGXStylesMapEntry& e)
{
    // Resource-based styles are keyed "#id". GXProfileEncodeKey escapes a leading '#' of a name,
    // so only resource keys can start with '#'.
    if (e.nResourceId) {
        CString s;
        s.Format("#%u", e.nResourceId);
        return s;
    }
    return GXProfileEncodeKey(e.sName);
}

// get widens the style's value to DWORD for writing; set casts the read long back to the getter's
// return type.
struct NumberKey {
    const char* key;
    DWORD inc;
    DWORD (*get)(const CGXStyle&);
    void (*set)(CGXStyle&, long);
};
#define GX_NUM(key, inc, getter, setter)                                                                               \
    {                                                                                                                  \
        key, inc, [](const CGXStyle& s) -> DWORD { return DWORD(s.getter()); },                                        \
            [](CGXStyle& s, long v) { s.setter(decltype(s.getter())(v)); }                                             \
    }
// The style's number keys, each with its include bit.
const NumberKey kNumberKeys[] = {
    GX_NUM("HorizontalAlignment", CGXStyle::incHorzAlign, GetHorizontalAlignment, SetHorizontalAlignment),
    GX_NUM("VerticalAlignment", CGXStyle::incVertAlign, GetVerticalAlignment, SetVerticalAlignment),
    GX_NUM("ReadOnly", CGXStyle::incReadOnly, GetReadOnly, SetReadOnly),
    GX_NUM("FloatCell", CGXStyle::incFloatCell, GetFloatCell, SetFloatCell),
    GX_NUM("FloodCell", CGXStyle::incFloodCell, GetFloodCell, SetFloodCell),
    GX_NUM("MergeCell", CGXStyle::incMergeCell, GetMergeCell, SetMergeCell),
    GX_NUM("Draw3dFrame", CGXStyle::incDraw3dFrame, GetDraw3dFrame, SetDraw3dFrame),
    GX_NUM("ControlId", CGXStyle::incControl, GetControl, SetControl),
    GX_NUM("MaxLength", CGXStyle::incMaxLength, GetMaxLength, SetMaxLength),
    GX_NUM("VerticalScrollbar", CGXStyle::incVertScroll, GetVerticalScrollBar, SetVerticalScrollBar),
    GX_NUM("WrapText", CGXStyle::incWrapText, GetWrapText, SetWrapText),
    GX_NUM("AutoSize", CGXStyle::incAutoSize, GetAutoSize, SetAutoSize),
    GX_NUM("AllowEnter", CGXStyle::incAllowEnter, GetAllowEnter, SetAllowEnter),
    GX_NUM("Enabled", CGXStyle::incEnabled, GetEnabled, SetEnabled),
    GX_NUM("TriState", CGXStyle::incTriState, GetTriState, SetTriState),
    GX_NUM("Format", CGXStyle::incFormat, GetFormat, SetFormat),
    GX_NUM("Places", CGXStyle::incPlaces, GetPlaces, SetPlaces),
};
#undef GX_NUM

// A linear search that returns null for an unknown key; every caller passes a name from
// kNumberKeys.
const NumberKey* FindNumberKey(const char* key)
{
    for (const NumberKey& k : kNumberKeys)
        if (std::string(k.key) == key) return &k;
    return nullptr;
}

// Index i matches the side index given to GetBorders and SetBorders.
const char* const kBorderKeys[4] = {"Top", "Left", "Bottom", "Right"};

// The choice list with carriage returns dropped, line feeds as "\n" and backslashes as "\\".
CString EncodeChoices(const CString& list)
{
    // Keeps a multi-line list on one profile line: "a\r\nb" is stored as the characters a,
    // backslash, n, b.
    std::string out;
    for (char c : std::string(list)) {
        if (c == '\r') continue;
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out.push_back(c);
    }
    return CString(out.c_str());
}

CString DecodeChoices(const CString& stored)
{
    const std::string s(stored);
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        // A backslash before anything other than 'n' or a backslash is kept as is. A line feed
        // that had no carriage return comes back as CRLF.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == 'n')) {
            out += s[i + 1] == 'n' ? "\r\n" : "\\";
            i++;
        } else {
            out.push_back(s[i]);
        }
    }
    return CString(out.c_str());
}

// Names of a section's entries (INI) or of a key's sub-keys (registry).
bool CollectStyleKeys(const CString& section, std::vector<CString>& keys)
{
    CWinApp* app = App();
    if (!app) return false;
    if (app->PvUsesRegistry()) {
        // Opened, not created: reading leaves the registry as it was.
        HKEY appKey = app->GetAppRegistryKey();
        if (!appKey) return false;
        HKEY h = nullptr;
        const LONG rc = RegOpenKeyEx(appKey, section, 0, KEY_READ, &h);
        RegCloseKey(appKey);
        if (rc != ERROR_SUCCESS) return false;
        char name[kMaxKeyName];
        for (DWORD i = 0; RegEnumKey(h, i, name, kMaxKeyName) == ERROR_SUCCESS; i++) keys.emplace_back(name);
        RegCloseKey(h);
        return true;
    }
    const CString file = app->PvProfileFile();
    // Calling with all arguments null flushes the system's cache of the INI file, so the read
    // below sees what was last written.
    WritePrivateProfileString(nullptr, nullptr, nullptr, file);
    std::vector<char> buf;
    DWORD n = 0;
    for (DWORD size = 1024;; size *= 2) {
        buf.assign(size, '\0');
        // With a null key name, GetPrivateProfileString returns the section's key names, each
        // ending in a nul. When they do not fit, it returns size - 2. So n + 2 < size means the
        // list is whole: at size 1024, n = 1022 triggers a retry at 2048. Past kMaxKeyList the
        // read gives up and reports failure.
        n = GetPrivateProfileString(section, nullptr, "", buf.data(), size, file);
        if (n + 2 < size) break;
        if (size >= kMaxKeyList) return false;
    }
    // Stops at the empty name that ends the list, or at n.
    for (DWORD i = 0; i < n && buf[i];) {
        const std::string k(&buf[i]);
        keys.emplace_back(k.c_str());
        i += DWORD(k.size()) + 1;
    }
    return true;
}

}  // namespace

namespace {
// The stored form; forceEscaped gives the escaped form even to a plain text.
CString EncodeValue(const CString& text, bool forceEscaped)
{
    const std::string s(text);
    // Text passes unchanged unless it is wrapped in matching quotes, has a blank at either end,
    // starts with a backslash or holds a control character. Profile reads drop surrounding quotes
    // and end blanks, and a leading backslash marks the escaped form.
    const bool quoted = s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front();
    bool plain =
        !forceEscaped && !quoted && (s.empty() || (!IsBlank(s.front()) && !IsBlank(s.back()) && s.front() != '\\'));
    for (unsigned char c : s) plain = plain && c >= 0x20 && c != 0x7F;
    if (plain) return text;
    std::string out = "\\";
    for (size_t i = 0; i < s.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Quotes and blanks are escaped only at the ends, where the store would lose them;
        // backslashes and control characters are escaped everywhere. Example: "a\tb" becomes
        // "\a\x09b".
        const bool atEnd = i == 0 || i + 1 == s.size();
        if (c < 0x20 || c == 0x7F || c == '\\' || ((c == '"' || c == '\'') && atEnd) || (IsBlank(char(c)) && atEnd))
            out += "\\" + std::string(Hex(c, 'x'));
        else
            out.push_back(char(c));
    }
    return CString(out.c_str());
}
}  // namespace

CString GXProfileEncodeValue(const CString& text) { return EncodeValue(text, false); }

CString GXProfileDecodeValue(const CString& stored)
{
    const std::string s(stored);
    // Only a value starting with a backslash is unescaped; anything else, including text stored
    // before escaping applied, comes back as stored.
    if (s.empty() || s.front() != '\\') return stored;
    const char x = 'x';
    return Unhex(s, 1, '\\', &x);
}

CString GXProfileEncodeKey(const CString& name)
{
    const std::string s(name);
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const bool atEnd = i == 0 || i + 1 == s.size();
        // Escapes '=' and a leading ';', '[' or '#', which INI syntax would misread, and the
        // backslash that would split a registry path. '%' is escaped too so decoding is exact:
        // "a=b" becomes "a%3Db".
        if (c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '\\' || (IsBlank(char(c)) && atEnd) ||
            (i == 0 && (c == ';' || c == '[' || c == '#')))
            out += std::string(Hex(c, '%'));
        else
            out.push_back(char(c));
    }
    return CString(out.c_str());
}

CString GXProfileDecodeKey(const CString& key) { return Unhex(std::string(key), 0, '%', nullptr); }

// ---- styles ----

void CGXGridProfileImp::WriteStyleEntry(const char* pszSection, const char* pszEntry, const char* pszValue)
{
    // A null value deletes the entry instead of writing an empty one.
    if (!pszSection || !pszEntry) return;
    if (pszValue)
        PutStored(pszSection, pszEntry, GXProfileEncodeValue(pszValue));
    else
        Delete(pszSection, pszEntry);
}

void CGXGridProfileImp::WriteFont(const CGXFont& font, const char* pszSection, const char* pszEntry)
{
    if (pszSection && pszEntry) PutStored(pszSection, pszEntry, GXProfileEncodeValue(font.ToString()));
}

BOOL CGXGridProfileImp::ReadFont(CGXFont& font, const char* pszSection, const char* pszEntry)
{
    if (!pszSection || !pszEntry) return FALSE;
    // An absent or empty entry returns FALSE and leaves the font unchanged.
    const CString s = GXProfileDecodeValue(Get(pszSection, pszEntry));
    if (s.IsEmpty()) return FALSE;
    font = CGXFont(s);
    return TRUE;
}

void CGXGridProfileImp::WriteStyle(const CGXStyle& s, const char* pszSection, const CGXStylesMap* pMap)
{
    if (!pszSection) return;
    const char* sec = pszSection;
    auto number = [&](const char* key) {
        const NumberKey* k = FindNumberKey(key);
        // A part the style does not include is deleted, so an earlier value of that key cannot
        // reappear on reading.
        if (s.IsIncluded(k->inc))
            PutNumber(sec, key, k->get(s));
        else
            Delete(sec, key);
    };
    auto text = [&](const char* key, DWORD inc, const CString& value) {
        if (s.IsIncluded(inc))
            PutStored(sec, key, value);
        else
            Delete(sec, key);
    };
    for (const char* key : {"HorizontalAlignment", "VerticalAlignment", "ReadOnly", "FloatCell", "FloodCell",
                            "MergeCell", "Draw3dFrame", "ControlId", "MaxLength", "VerticalScrollbar"})
        number(key);
    CString base;
    // The base style is written only when a map is given to name it. Example: a base named "#x" is
    // stored as "\#x", which ReadStyle decodes by name and not as a resource id.
    if (s.IsIncluded(CGXStyle::incBaseStyle) && pMap) {
        UINT res = 0;
        const char* name = pMap->LookupStyleName(s.GetBaseStyle(), res);
        if (res)
            base.Format("#%u", res);
        else if (name)  // a name starting with '#' would read as a resource id
            base = EncodeValue(name, name[0] == '#');
    }
    if (!base.IsEmpty())
        PutStored(sec, "BaseStyle", base);
    else
        Delete(sec, "BaseStyle");
    CString color;
    const COLORREF rgb = s.ResolveTextColor();
    // Stored as three decimals, e.g. "255 0 0". The colour is computed even when not included;
    // text() then deletes the key.
    color.Format("%d %d %d", int(GetRValue(rgb)), int(GetGValue(rgb)), int(GetBValue(rgb)));
    text("TextColor", CGXStyle::incTextColor, color);
    for (const char* key : {"WrapText", "AutoSize", "AllowEnter", "Enabled", "TriState"}) number(key);
    text("Value", CGXStyle::incValue, GXProfileEncodeValue(s.GetValue()));
    text("Interior", CGXStyle::incInterior, BrushText(s.GetInterior()));
    number("Format");
    number("Places");
    text("ChoicesList", CGXStyle::incChoiceList, EncodeChoices(s.GetChoiceList()));
    text("Font", CGXStyle::incFont, GXProfileEncodeValue(s.GetFont().ToString()));
    // "Borders" = "1" marks the borders as included; each side then has its own key, which is
    // deleted when that side is not included.
    if (s.IsIncluded(CGXStyle::incBorders)) {
        PutStored(sec, "Borders", "1");
        for (int i = 0; i < 4; i++) {
            const CGXPackedPen& pen = s.GetBorders(i);
            if (pen.GetInclude())
                PutStored(sec, kBorderKeys[i], pen.ToString());
            else
                Delete(sec, kBorderKeys[i]);
        }
    } else {
        Delete(sec, "Borders");
        for (const char* key : kBorderKeys) Delete(sec, key);
    }
    if (const CGXUserAttributeMap* ua = s.GetUserAttributeMap())
        for (int i = 0; i < ua->GetSize(); i++) {
            CString key;
            // Each user attribute is keyed "UA" followed by its id, with its value text escaped.
            key.Format("UA%lu", (unsigned long)ua->GetAt(i)->m_nId);
            PutStored(sec, key, GXProfileEncodeValue(ua->GetAt(i)->GetValueText()));
        }
}

BOOL CGXGridProfileImp::ReadStyle(CGXStyle& s, const char* pszSection, const CGXStylesMap* pMap)
{
    // Clears the style first, so it ends up holding only what the section supplies; a null section
    // gives an empty style and still returns TRUE.
    s.FreeParts();
    if (!pszSection) return TRUE;
    const char* sec = pszSection;
    auto number = [&](const char* key) {
        long v;
        if (GetNumber(sec, key, v)) FindNumberKey(key)->set(s, v);
    };
    for (const char* key : {"VerticalAlignment", "HorizontalAlignment", "ReadOnly", "FloatCell", "FloodCell",
                            "MergeCell", "Draw3dFrame", "MaxLength", "VerticalScrollbar", "ControlId"})
        number(key);
    const CString color = Get(sec, "TextColor");
    long rgb[3];
    // Needs all three numbers; each is cut to its low byte, so "300 0 0" gives red 44.
    if (!color.IsEmpty() && std::sscanf(color, "%ld %ld %ld", &rgb[0], &rgb[1], &rgb[2]) == 3)
        s.SetTextColor(RGB(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF));
    for (const char* key : {"WrapText", "AutoSize", "AllowEnter", "Enabled", "TriState"}) number(key);
    const CString value = Get(sec, "Value");
    // An empty stored value cannot be told from an absent one, so it leaves Value unset.
    if (!value.IsEmpty()) s.SetValue(GXProfileDecodeValue(value));
    if (pMap) {
        const CString base = Get(sec, "BaseStyle");
        if (!base.IsEmpty()) {
            // "#12" looks up resource 12, anything else is looked up as a decoded name; when no
            // style matches, the base is left unset.
            const WORD id = base[0] == '#'
                                ? pMap->LookupStyleIdByResource(UINT(std::strtoul(LPCTSTR(base) + 1, nullptr, 10)))
                                : pMap->LookupStyleIdByName(GXProfileDecodeValue(base));
            if (id != GX_INVALID_STYLEID) s.SetBaseStyle(id);
        }
    }
    number("Format");
    number("Places");
    const CString choices = Get(sec, "ChoicesList");
    if (!choices.IsEmpty()) s.SetChoiceList(DecodeChoices(choices));
    const CString font = GXProfileDecodeValue(Get(sec, "Font"));
    if (!font.IsEmpty()) s.ChangeFont(CGXFont(font), gxCopy);
    const CString interior = Get(sec, "Interior");
    if (!interior.IsEmpty()) s.SetInterior(BrushFromText(interior));
    // The sides are read only when the "Borders" marker is exactly "1".
    if (Get(sec, "Borders") == "1") {
        for (int i = 0; i < 4; i++) {
            const CString pen = Get(sec, kBorderKeys[i]);
            if (!pen.IsEmpty()) s.SetBorders(i, CGXPackedPen(pen));
        }
    }
    // Only ids known to the map's user-attribute map are looked for.
    if (pMap)
        for (const auto& [id, e] : pMap->GetUserAttributeMap()) {
            CString key;
            key.Format("UA%u", unsigned(id));
            const CString v = Get(sec, key);
            if (!v.IsEmpty()) s.SetUserAttribute(id, GXProfileDecodeValue(v));
        }
    return TRUE;
}

// ---- styles map ----

void CGXGridProfileImp::WriteStylesMap(CGXStylesMap& map)
{
    CWinApp* app = App();
    if (!app) return;
    // Old entries are removed first, so styles no longer in the map vanish from the store.
    const CString section = map.m_sSection;
    if (app->PvUsesRegistry()) {
        std::vector<CString> old;
        CollectStyleKeys(section, old);
        if (HKEY h = app->GetAppRegistryKey()) {
            // Each old style's sub-key is removed with its values and any keys below it.
            for (const CString& k : old) RegDeleteTree(h, section + "\\" + k);
            RegCloseKey(h);
        }
    } else {
        // The styles' own sections go with the list, so no key of an old style reads back.
        std::vector<CString> old;
        CollectStyleKeys(section, old);
        // Each old style's own section is removed, then the list section itself.
        for (const CString& k : old) Delete(StyleSection(section, k), nullptr);
        Delete(section, nullptr);
    }
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString name;
        WORD id;
        const CGXStyle* style;
        UINT res;
        map.GetNextStyle(pos, name, id, style, res);
        const CGXStylesMapEntry* e = map.LookupEntry(id);
        if (!e || !style) continue;
        const CString key = StyleKey(*e);
        // In an INI file the list section names each style; in the registry the style's sub-key is
        // the list.
        if (!app->PvUsesRegistry()) PutStored(section, key, "1");
        WriteStyle(*style, StyleSection(section, key), &map);
    }
}

BOOL CGXGridProfileImp::ReadStylesMap(CGXStylesMap& map)
{
    std::vector<CString> keys;
    // FALSE when the map's section is missing or lists no style; the map is then unchanged.
    if (!CollectStyleKeys(map.m_sSection, keys) || keys.empty()) return FALSE;
    for (const CString& key : keys) {
        // The unique_ptr releases the temporary style at the end of each pass.
        std::unique_ptr<CGXStyle> style(map.CreateStyle());
        ReadStyle(*style, StyleSection(map.m_sSection, key), &map);
        // Keys starting with '#' are resource ids; any other key is a decoded style name.
        if (!key.IsEmpty() && key[0] == '#')
            map.RegisterStyleByResource(UINT(std::strtoul(LPCTSTR(key) + 1, nullptr, 10)), *style);
        else
            map.RegisterStyleByName(GXProfileDecodeKey(key), *style);
    }
    // After the load the standard style's id is refreshed, and a newly made standard style is
    // applied to it with gxApplyNew.
    map.UpdateStandardStyleIds();
    CGXStyle* standard = nullptr;
    if (map.LookupStyleEntry(map.m_wStyleStandard, standard) && standard) {
        CGXStyle fresh;
        fresh.MakeStandardStyle();
        standard->ChangeStyle(fresh, gxApplyNew);
    }
    return TRUE;
}

// ---- properties ----

namespace {
// Every listed member is a BOOL of CGXProperties, written and read as a decimal number.
struct PropFlag {
    const char* key;
    BOOL CGXProperties::*member;
};
const PropFlag kDisplayFlags[] = {
    {"MarkColumnHeader", &CGXProperties::m_bMarkColHeader},
    {"MarkRowHeader", &CGXProperties::m_bMarkRowHeader},
    {"3dHeader", &CGXProperties::m_b3dButtons},
    {"HorizontalLines", &CGXProperties::m_bDisplayHorzLines},
    {"VerticalLines", &CGXProperties::m_bDisplayVertLines},
};
const PropFlag kPrintFlags[] = {
    {"Page Order", &CGXProperties::m_nPageOrder},
    {"Print Vertical Lines", &CGXProperties::m_bPrintVertLines},
    {"Print Horizontal Lines", &CGXProperties::m_bPrintHorzLines},
    {"Print Only Black&White", &CGXProperties::m_bBlackWhite},
    {"Print Row Headers", &CGXProperties::m_bPrintRowHeaders},
    {"Print Column Headers", &CGXProperties::m_bPrintColHeaders},
    {"Center Vertical", &CGXProperties::m_bCenterVertical},
    {"Center Horizontal", &CGXProperties::m_bCenterHorizontal},
    {"Print Frame", &CGXProperties::m_bPrintFrame},
};
}  // namespace

void CGXGridProfileImp::WriteProperties(CGXProperties& p)
{
    const CString sec = p.m_sSection;
    // Colours are stored as unsigned decimals under their colour names.
    for (int i = 0; i < p.GetColorCount(); i++) PutNumber(sec, p.GetColorName(i), p.GetColor(i));
    for (const PropFlag& f : kDisplayFlags) PutLong(sec, f.key, long(p.*f.member));
    // Only user properties whose style includes a value are written, under "UP" followed by the
    // id.
    for (const auto& [id, e] : p.GetUserProperties())
        if (e->pStyle && e->pStyle->GetIncludeValue()) {
            CString key;
            key.Format("UP%u", unsigned(id));
            PutStored(sec, key, GXProfileEncodeValue(e->pStyle->GetValue()));
        }
    for (const PropFlag& f : kPrintFlags) PutLong(sec, f.key, long(p.*f.member));
    CString margins, distances;
    // Four comma-separated numbers, e.g. margins 1, 2, 3 and 4 give "1,2,3,4"; ReadProperties
    // parses them with ParseList.
    margins.Format("%ld,%ld,%ld,%ld", long(p.m_nMargins[0]), long(p.m_nMargins[1]), long(p.m_nMargins[2]),
                   long(p.m_nMargins[3]));
    PutStored(sec, "Margins", margins);
    PutLong(sec, "Start Page Numbering", long(p.m_nFirstPage));
    distances.Format("%ld,%ld", long(p.m_nDistances[0]), long(p.m_nDistances[1]));
    PutStored(sec, "Distances", distances);
}

BOOL CGXGridProfileImp::ReadProperties(CGXProperties& p)
{
    CWinApp* app = App();
    if (!app) return FALSE;
    const CString sec = p.m_sSection;
    // A missing registry key or an empty INI section returns FALSE with nothing read.
    if (app->PvUsesRegistry()) {
        HKEY app_key = app->GetAppRegistryKey();
        if (!app_key) return FALSE;
        HKEY h = nullptr;
        const LONG rc = RegOpenKeyEx(app_key, sec, 0, KEY_READ, &h);
        RegCloseKey(app_key);
        if (rc != ERROR_SUCCESS) return FALSE;
        RegCloseKey(h);
    } else {
        std::vector<CString> keys;
        if (!CollectStyleKeys(sec, keys) || keys.empty()) return FALSE;
    }
    for (int i = 0; i < p.GetColorCount(); i++) {
        long v;
        if (GetNumber(sec, p.GetColorName(i), v)) p.SetColor(i, COLORREF(v));
    }
    for (int i = int(std::size(kDisplayFlags)) - 1; i >= 0; i--) {
        long v;
        if (GetNumber(sec, kDisplayFlags[i].key, v)) p.*kDisplayFlags[i].member = BOOL(v);
    }
    for (const auto& [id, e] : p.GetUserProperties()) {
        CString key;
        key.Format("UP%d", int(id));
        // Every user property is assigned: an absent entry reads as empty and clears that
        // property's value.
        if (e->pStyle) e->pStyle->SetValue(GXProfileDecodeValue(Get(sec, key)));
    }
    for (const PropFlag& f : kPrintFlags) {
        long v;
        if (GetNumber(sec, f.key, v)) p.*f.member = BOOL(v);
    }
    long values[4];
    const int nm = ParseList(Get(sec, "Margins"), values, 4);
    // A short or broken list sets only the margins it yields, e.g. "5,6" changes the first two and
    // leaves the others.
    for (int i = 0; i < nm; i++) p.m_nMargins[i] = LONG(values[i]);
    long first;
    if (GetNumber(sec, "Start Page Numbering", first)) p.m_nFirstPage = LONG(first);
    const int nd = ParseList(Get(sec, "Distances"), values, 2);
    for (int i = 0; i < nd; i++) p.m_nDistances[i] = LONG(values[i]);
    return TRUE;
}

void GXInstallProfileImp()
{
    CGXLibraryData* d = GXGetAppData();
    if (!d->m_pProfileImp) {
        // One static instance serves every caller; a later call finds it registered and does
        // nothing.
        static CGXGridProfileImp s_imp;
        d->m_pProfileImp = &s_imp;
    }
}
