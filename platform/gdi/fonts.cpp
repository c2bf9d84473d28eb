// Font realisation on Pango: face-name mapping, metrics, per-character advances and a cache of
// shaped strings, so that measuring and drawing the same text costs no shaping after the first time.

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/base/utf8.h"
#include "platform/gdi/fonts.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the insides of its patterns as offsets rather than pointers, so the leak
// checker cannot follow them and reports the font caches as lost. They are not.
// On X11, SDL opens a D-Bus connection whose read buffer libdbus keeps past SDL_Quit (1032
// bytes): a program that only starts and quits SDL loses the same block.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif

namespace pvgdi {

namespace {

// Process-wide Pango state. It holds one font map, two contexts that differ only in base
// direction, the attribute list that switches off kerning and ligatures, an index of installed
// families, and every realised face. engine() builds it once and never destroys it, so FontFace
// pointers handed to callers stay valid for the life of the process.
struct Engine {
    PangoFontMap* map = nullptr;
    PangoContext* ctx[2] = {nullptr, nullptr};  // left-to-right, right-to-left
    PangoAttrList* attrs = nullptr;
    // Keys are lower-cased so that ResolveFamily, installedOr and FamilyIsMonospace match names
    // regardless of case. If two installed names differ only in case, the one listed later
    // overwrites the earlier one.
    std::map<std::string, PangoFontFamily*> families;  // lower-case name -> family
    std::vector<std::string> familyNames;              // as installed, sorted
    std::unordered_map<std::string, std::unique_ptr<FontFace>> faces;
    // Key is the family, a bar, the weight and a trailing "i" for italic. Entries are never
    // removed.
    std::unordered_map<std::string, double> cellRatio;  // (ascent + descent) / em per style

    Engine()
    {
        map = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        for (int i = 0; i < 2; ++i) {
            ctx[i] = pango_font_map_create_context(map);
            pango_cairo_context_set_font_options(ctx[i], opts);
            // Rounded glyph positions keep every advance a whole pixel, so the sum that Shape
            // accumulates over a string matches the sum of the single-character advances.
            pango_context_set_round_glyph_positions(ctx[i], TRUE);
            pango_context_set_base_dir(ctx[i], i ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
        }
        cairo_font_options_destroy(opts);
        // Whole-pixel advances that add up: no kerning, no ligatures.
        attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0, dlig 0"));

        PangoFontFamily** fams = nullptr;
        int n = 0;
        // Pango allocates the array, which g_free releases below. The family pointers stored in
        // the maps are not released.
        pango_font_map_list_families(map, &fams, &n);
        for (int i = 0; i < n; ++i) {
            std::string name = pango_font_family_get_name(fams[i]);
            familyNames.push_back(name);
            families[lower(name)] = fams[i];
        }
        g_free(fams);
        std::sort(familyNames.begin(), familyNames.end());
    }

    // ASCII-only, byte-by-byte lower-casing. The cast to unsigned char keeps tolower defined for
    // bytes above 0x7F, which it leaves to the C locale.
    static std::string lower(std::string s)
    {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
};

Engine& engine()
{
    // Allocated on the heap and never deleted, so no destructor runs during static teardown while
    // other objects may still hold faces.
    static Engine* e = new Engine();  // kept for the process
    return *e;
}

struct Alias {
    const char* face;
    const char* family;
};
// Gives the generic fontconfig name to fall back on when an alias target is not installed.
// Anything other than the serif and mono targets falls back to "Sans".
const char* genericOf(const char* family)
{
    return std::strcmp(family, "DejaVu Serif") == 0       ? "Serif"
           : std::strcmp(family, "DejaVu Sans Mono") == 0 ? "Monospace"
                                                          : "Sans";
}
// Keys must be lower-case because ResolveFamily compares them against the lower-cased face name.
// The first matching entry wins.
const Alias kAliases[] = {
    {"arial", "DejaVu Sans"},
    {"ms sans serif", "DejaVu Sans"},
    {"ms shell dlg", "DejaVu Sans"},
    {"ms shell dlg 2", "DejaVu Sans"},
    {"microsoft sans serif", "DejaVu Sans"},
    {"tahoma", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},
    {"helvetica", "DejaVu Sans"},
    {"segoe ui", "DejaVu Sans"},
    {"system", "DejaVu Sans"},
    {"small fonts", "DejaVu Sans"},
    {"times new roman", "DejaVu Serif"},
    {"times", "DejaVu Serif"},
    {"ms serif", "DejaVu Serif"},
    {"georgia", "DejaVu Serif"},
    {"courier new", "DejaVu Sans Mono"},
    {"courier", "DejaVu Sans Mono"},
    {"lucida console", "DejaVu Sans Mono"},
    {"fixedsys", "DejaVu Sans Mono"},
    {"terminal", "DejaVu Sans Mono"},
    {"consolas", "DejaVu Sans Mono"},
};

// Returns the family unchanged if an installed family has that name, ignoring case. Otherwise it
// returns generic, which is not checked.
std::string installedOr(const char* family, const char* generic)
{
    auto& e = engine();
    return e.families.count(Engine::lower(family)) ? family : generic;
}

}  // namespace

// The alias table is tried before the installed families, so "Arial" becomes DejaVu Sans even when
// an Arial family is installed. An exact installed match is returned in its installed spelling. A
// null or empty face skips straight to the pitch and family bits. Example: "Courier New" gives
// "DejaVu Sans Mono" if installed, otherwise "Monospace".
std::string ResolveFamily(const char* face, BYTE pitchAndFamily)
{
    auto& e = engine();
    const std::string key = Engine::lower(face ? face : "");
    if (!key.empty()) {
        for (const Alias& a : kAliases)
            if (key == a.face) return installedOr(a.family, genericOf(a.family));
        auto it = e.families.find(key);
        if (it != e.families.end()) return pango_font_family_get_name(it->second);
    }
    // The low two bits hold the pitch and the high nibble holds the family. Fixed pitch or
    // FF_MODERN choose monospace, FF_ROMAN chooses serif, and everything else chooses sans.
    if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        return installedOr("DejaVu Sans Mono", "Monospace");
    if ((pitchAndFamily & 0xF0) == FF_ROMAN) return installedOr("DejaVu Serif", "Serif");
    return installedOr("DejaVu Sans", "Sans");
}

const std::vector<std::string>& InstalledFamilies() { return engine().familyNames; }

bool FamilyIsMonospace(const std::string& family)
{
    auto& e = engine();
    auto it = e.families.find(Engine::lower(family));
    return it != e.families.end() && pango_font_family_is_monospace(it->second);
}

namespace {

PangoWeight pangoWeight(LONG w)
{
    // Zero or a negative weight means normal. Positive weights are clamped, so 50 becomes 100 and
    // 1200 becomes 1000; the 100 to 900 LOGFONT scale passes through unchanged.
    if (w <= 0) return PANGO_WEIGHT_NORMAL;
    return PangoWeight(std::clamp<LONG>(w, 100, 1000));
}

// Takes ascent, descent and line height from the cairo scaled-font extents, and average width and
// decoration lines from Pango metrics (converted from Pango units by dividing by PANGO_SCALE).
void loadMetrics(FontFace& f)
{
    cairo_scaled_font_t* sf = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f.font));
    cairo_font_extents_t fe{};
    if (sf) cairo_scaled_font_extents(sf, &fe);
    f.ascent = int(std::lround(fe.ascent));
    f.descent = int(std::lround(fe.descent));
    // With no scaled font or empty extents, the whole em sits above the baseline, so height is
    // never zero.
    if (f.ascent + f.descent <= 0) {
        f.ascent = f.em;
        f.descent = 0;
    }
    f.height = f.ascent + f.descent;
    // Example: em 16, ascent 15, descent 4 gives height 19 and intLeading 3. If cairo's line
    // height is 22, extLeading is 3.
    f.intLeading = std::max(0, f.height - f.em);
    f.extLeading = std::max(0, int(std::lround(fe.height)) - f.height);
    PangoFontMetrics* m = pango_font_get_metrics(f.font, nullptr);
    f.aveWidth = std::max(1, int(std::lround(pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE))));
    // Pango measures the underline position upward from the baseline, so it is negated into a
    // distance below. Each decoration value is forced to at least 1 pixel.
    f.underlinePos = std::max(1, int(std::lround(-pango_font_metrics_get_underline_position(m) / double(PANGO_SCALE))));
    f.lineThickness =
        std::max(1, int(std::lround(pango_font_metrics_get_underline_thickness(m) / double(PANGO_SCALE))));
    f.strikePos = std::max(1, int(std::lround(pango_font_metrics_get_strikethrough_position(m) / double(PANGO_SCALE))));
    pango_font_metrics_unref(m);
    f.maxWidth = std::max(f.aveWidth, int(std::lround(fe.max_x_advance)));
    f.fixedPitch = FamilyIsMonospace(f.family);
    // Advance shapes through f.desc and writes into f.ascii. RealizeFont therefore has to set the
    // description and fill ascii with -1 before calling loadMetrics.
    if (f.fixedPitch) f.maxWidth = f.aveWidth = std::max(1, f.Advance('0'));
}

// Ratio of the cell height (ascent + descent) to the em size, for positive LOGFONT heights.
double cellRatio(const std::string& family, LONG weight, bool italic)
{
    auto& e = engine();
    std::string key = family + "|" + std::to_string(weight) + (italic ? "i" : "");
    auto it = e.cellRatio.find(key);
    if (it != e.cellRatio.end()) return it->second;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family.c_str());
    pango_font_description_set_weight(d, pangoWeight(weight));
    pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Loading at 1000 pixels keeps metric rounding from distorting the ratio. The fallback of 1.15
    // stays if the font fails to load or reports an empty cell.
    pango_font_description_set_absolute_size(d, 1000.0 * PANGO_SCALE);
    double ratio = 1.15;
    if (PangoFont* font = pango_font_map_load_font(e.map, e.ctx[0], d)) {
        PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
        const double cell =
            (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / double(PANGO_SCALE);
        if (cell > 0) ratio = cell / 1000.0;
        pango_font_metrics_unref(m);
        g_object_unref(font);
    }
    pango_font_description_free(d);
    e.cellRatio[key] = ratio;
    return ratio;
}

}  // namespace

FontFace::~FontFace()
{
    // Shape and glyph caches go first, because they hold references to scaled fonts; the font and
    // its description are released after them.
    ClearShapes();
    if (font) g_object_unref(font);
    if (desc) pango_font_description_free(desc);
}

namespace {

// Drops the scaled-font reference that Shape took for each run.
void releaseFonts(Shaped& s)
{
    for (ShapedRun& run : s.runs) cairo_scaled_font_destroy(run.font);
    s.runs.clear();
}

}  // namespace

// A hit moves the entry to the front of the LRU list. The returned pointer stays valid until an
// Insert evicts the entry or Clear runs.
const Shaped* ShapeCache::Find(const std::string& text)
{
    auto it = m_index.find(text);
    if (it == m_index.end()) return nullptr;
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    return &it->second->shaped;
}

// The index is keyed by string_views into the text stored in the list nodes, which never move. The
// evicted key is therefore erased before pop_back frees its text. s_total grows only when a cache
// grows, so it counts entries across all caches. Callers insert only after Find misses.
const Shaped& ShapeCache::Insert(const std::string& text, Shaped shaped)
{
    if (m_index.size() >= kCapacity) {
        Entry& last = m_lru.back();
        m_index.erase(std::string_view(last.text));
        releaseFonts(last.shaped);
        m_lru.pop_back();
    } else {
        ++s_total;
    }
    m_lru.push_front(Entry{text, std::move(shaped)});
    m_index.emplace(std::string_view(m_lru.front().text), m_lru.begin());
    return m_lru.front().shaped;
}

void ShapeCache::Clear()
{
    // The total is adjusted before the index is emptied, while its size still counts this cache's
    // entries.
    s_total -= m_index.size();
    for (Entry& e : m_lru) releaseFonts(e.shaped);
    m_index.clear();
    m_lru.clear();
}

// Each glyph is reset so that AsciiGlyph rebuilds it on the next call. The integer advances in
// ascii and advances hold no font references and are kept.
void FontFace::ClearShapes()
{
    for (Glyph& g : glyphs) {
        if (g.font) cairo_scaled_font_destroy(g.font);
        g = Glyph{};
    }
    for (ShapeCache& c : shapes) c.Clear();
}

// ASCII widths come from a 128-slot table in which -1 means not yet measured. Other code points go
// in a map capped at 65536 entries; beyond the cap they are measured again on each call, though
// the shape cache may still hit. A width is the rounded left-to-right shaped width of the single
// code point.
int FontFace::Advance(uint32_t cp)
{
    if (cp < 128 && ascii[cp] >= 0) return ascii[cp];
    if (cp >= 128) {
        auto it = advances.find(cp);
        if (it != advances.end()) return it->second;
    }
    char buf[4];
    const int n = PvEncodeUtf8(cp, buf);
    const Shaped& s = Shape(std::string(buf, size_t(n)), false);
    if (cp < 128)
        ascii[cp] = int16_t(s.width);
    else if (advances.size() < 65536)
        advances[cp] = s.width;
    return s.width;
}

const FontFace::Glyph& FontFace::AsciiGlyph(unsigned char c)
{
    Glyph& g = glyphs[c & 0x7F];
    if (g.ready) return g;
    g.ready = true;
    g.advance = Advance(c);
    const Shaped& s = Shape(std::string(1, char(c)), false);
    // A glyph counts as drawable only if it shaped to exactly one glyph in one run; otherwise only
    // the advance is filled. The extra font reference lets the glyph outlive eviction of the
    // shaped string, and ClearShapes releases it.
    if (!s.runs.empty() && s.runs[0].glyphs.size() == 1) {
        g.empty = false;
        g.font = cairo_scaled_font_reference(s.runs[0].font);
        g.index = s.runs[0].glyphs[0].index;
        g.dx = s.runs[0].glyphs[0].x;
        g.dy = s.runs[0].glyphs[0].y;
    }
    return g;
}

// On a miss, the text is laid out as one paragraph in a fixed direction. The runs of its first
// line are walked in visual order, and each glyph is placed at the running x plus its offset.
// Empty and unknown glyphs are dropped but still advance x, so width counts them.
const Shaped& FontFace::Shape(const std::string& text, bool rtl)
{
    ShapeCache& cache = shapes[rtl ? 1 : 0];
    if (const Shaped* hit = cache.Find(text)) return *hit;
    auto& e = engine();
    Shaped out;
    PangoLayout* layout = pango_layout_new(e.ctx[rtl ? 1 : 0]);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_attributes(layout, e.attrs);
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    // The shaper takes time that grows with the square of a cluster's marks.
    const std::string kept = PvLimitClusters(text);
    // The cache is keyed by the caller's text, not by the limited text, so the same input hits
    // again.
    pango_layout_set_text(layout, kept.data(), int(kept.size()));
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    double x = 0;
    for (GSList* l = line ? line->runs : nullptr; l; l = l->next) {
        auto* run = static_cast<PangoGlyphItem*>(l->data);
        cairo_scaled_font_t* sf = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
        ShapedRun r;
        r.font = sf ? cairo_scaled_font_reference(sf) : nullptr;
        PangoGlyphString* gs = run->glyphs;
        for (int i = 0; i < gs->num_glyphs; ++i) {
            const PangoGlyphInfo& gi = gs->glyphs[i];
            if (gi.glyph != PANGO_GLYPH_EMPTY && !(gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
                r.glyphs.push_back(cairo_glyph_t{gi.glyph, x + gi.geometry.x_offset / double(PANGO_SCALE),
                                                 gi.geometry.y_offset / double(PANGO_SCALE)});
            }
            x += gi.geometry.width / double(PANGO_SCALE);
        }
        // A run with no cairo scaled font is dropped, but its advances are already in x and so
        // still count toward the width.
        if (r.font)
            out.runs.push_back(std::move(r));
        else
            cairo_scaled_font_destroy(r.font);
    }
    out.width = int(std::lround(x));
    g_object_unref(layout);
    // Nobody holds a shaped string across a call that shapes another, so all of them may go.
    if (ShapeCache::Total() >= kMaxShapedStrings)
        for (auto& [key, face] : e.faces)
            for (ShapeCache& c : face->shapes) c.Clear();
    return cache.Insert(text, std::move(out));
}

// Maps a LOGFONT to a cached face. A negative lfHeight is the em size, a positive one is the cell
// height converted to an em through cellRatio, and zero means 12. Example: lfHeight 20, scaleY 1
// and a ratio of 1.25 give em 16, while lfHeight -20 gives em 20.
FontFace* RealizeFont(const LOGFONT& lf, double scaleY)
{
    auto& e = engine();
    // lfFaceName need not be terminated when the name fills all LF_FACESIZE characters, hence the
    // copy with an added terminator.
    char face[LF_FACESIZE + 1];
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE] = 0;
    const std::string family = ResolveFamily(face, lf.lfPitchAndFamily);
    const bool italic = lf.lfItalic != 0;
    // Weight 0 is treated as FW_NORMAL, so it shares a face with an explicit 400.
    const LONG weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    double h = std::fabs(double(lf.lfHeight) * scaleY);
    if (lf.lfHeight == 0) h = 12 * std::fabs(scaleY);
    int em = lf.lfHeight > 0 ? int(std::lround(h / cellRatio(family, weight, italic))) : int(std::lround(h));
    em = std::clamp(em, 1, 4000);

    std::string key = family + "|" + std::to_string(weight) + "|" + (italic ? "i" : "r") + "|" + std::to_string(em);
    auto it = e.faces.find(key);
    if (it != e.faces.end()) return it->second.get();
    // At the limit no face is created. Tuples compare in order, so family mismatch outweighs
    // weight or slant mismatch, which outweighs size distance; ties keep whichever face the
    // unordered map yields first. The chosen face is not stored under the new key, so every such
    // request scans again.
    if (e.faces.size() >= kMaxFaces) {
        // The nearest face there is: the same family, then the same weight and slant, at the
        // closest size.
        FontFace* best = nullptr;
        auto rank = [&](const FontFace& f) {
            return std::tuple(f.family != family, f.weight != weight || f.italic != italic, std::abs(f.em - em));
        };
        for (auto& [k, face] : e.faces)
            if (!best || rank(*face) < rank(*best)) best = face.get();
        return best;
    }

    auto f = std::make_unique<FontFace>();
    f->family = family;
    f->em = em;
    f->weight = weight;
    f->italic = italic;
    f->desc = pango_font_description_new();
    pango_font_description_set_family(f->desc, family.c_str());
    pango_font_description_set_weight(f->desc, pangoWeight(weight));
    pango_font_description_set_style(f->desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(f->desc, double(em) * PANGO_SCALE);
    f->font = pango_font_map_load_font(e.map, e.ctx[0], f->desc);
    // Must come before loadMetrics, which may measure '0' through Advance.
    std::fill(std::begin(f->ascii), std::end(f->ascii), int16_t(-1));
    if (f->font)
        loadMetrics(*f);
    else {
        f->ascent = em;
        f->height = em;
        f->aveWidth = f->maxWidth = std::max(1, em / 2);
    }
    // Faces live for the process (DCs keep pointers to them); their string caches are what grows.
    if (e.faces.size() % 256 == 255)
        for (auto& [k, face] : e.faces) face->ClearShapes();
    return e.faces.emplace(key, std::move(f)).first->second.get();
}

size_t FacesRealized() { return engine().faces.size(); }

// Requires i < n. Returns the number of bytes consumed. A truncated sequence, a bad continuation
// byte, an overlong three- or four-byte form, a surrogate or a value above 0x10FFFF yields '?' and
// 1, so the caller resynchronises on the next byte. Example: E2 82 AC gives 2, then (2<<6)|2 =
// 130, then (130<<6)|0x2C = 0x20AC, consuming 3 bytes.
int DecodeUtf8(const char* s, int n, int i, uint32_t& cp)
{
    const auto b = [&](int k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    int len = 1;
    uint32_t v = c;
    // 0xC0/0xC1 could only start overlong forms and 0xF5..0xFF nothing at all: stray bytes.
    if (c >= 0xF0 && c < 0xF5)
        len = 4, v = c & 0x07;
    else if (c >= 0xE0 && c < 0xF0)
        len = 3, v = c & 0x0F;
    else if (c >= 0xC2 && c < 0xE0)
        len = 2, v = c & 0x1F;
    else if (c >= 0x80)
        len = 0;
    if (len == 0 || i + len > n) {
        cp = '?';  // a stray byte stands for itself, one byte wide
        return 1;
    }
    for (int k = 1; k < len; ++k) {
        if (!PvIsUtf8Cont(b(i + k))) {
            cp = '?';
            return 1;
        }
        v = (v << 6) | (b(i + k) & 0x3F);
    }
    if ((len == 3 && (v < 0x800 || (v >= 0xD800 && v < 0xE000))) || (len == 4 && (v < 0x10000 || v > 0x10FFFF))) {
        cp = '?';
        return 1;
    }
    cp = v;
    return len;
}

// Well-formed sequences are copied unchanged and each bad byte becomes one '?', so the output is
// exactly n bytes. The length-1 check together with the byte value tells a genuine ASCII byte,
// including NUL, from a decoding failure.
std::string ValidUtf8(const char* s, int n)
{
    std::string out;
    out.reserve(size_t(n));
    for (int i = 0; i < n;) {
        uint32_t cp;
        const int len = DecodeUtf8(s, n, i, cp);
        if (len == 1 && static_cast<unsigned char>(s[i]) >= 0x80)
            out += '?';
        else
            out.append(s + i, size_t(len));
        i += len;
    }
    return out;
}

}  // namespace pvgdi
