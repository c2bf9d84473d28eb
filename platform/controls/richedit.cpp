// The rich edit control: styled text from the RTF subset, laid out in wrapped lines, edited with
// the keyboard and mouse, streamed in and out, and rendered into other DCs (EM_FORMATRANGE).

#include "platform/controls/ctlimpl.h"
#include "platform/controls/rtf.h"
#include "platform/base/utf8.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace pvctl {

using pvrtf::CharFmt;
using pvrtf::Doc;

// Reading stops once the data gathered exceeds 16 MiB, so the text can hold up to one chunk more
// than this.
static const size_t kMaxStream = 16u << 20;  // what a stream may bring in at most

// Registered by name, so every window and the grid agree on the number.
static UINT RtfClipboardFormat() { return RegisterClipboardFormat("Rich Text Format"); }

static const int kDefaultLimit = 32767;  // characters, until EM_EXLIMITTEXT
static const int kLimitForZero = 65536;  // what EM_EXLIMITTEXT(0) sets

// The bytes of the first `room` characters of s.
static int fitBytes(const std::string& s, int room) { return ByteOfChar(s, std::max(0, room)); }
// The count used for every limit check, since the limit is in characters while the text is stored
// as UTF-8 bytes.
static int chars(const std::string& s) { return CountChars(s.data(), s.size()); }

// The text, the one-byte-at-a-time format indexes and the paragraph alignments live in doc; lines
// is a layout cache that layout() rebuilds only when dirty is set.
struct RichCtl : TableControl<RichCtl> {
    // A run of one format inside a line: its start and length in bytes of the text, its left edge
    // in pixels after alignment, its width and its format index.
    struct Seg {
        int start;
        int len;
        int x;
        int w;
        unsigned short f;
    };
    // A laid line covers the bytes [start, end), its top is y pixels below the text's top, and its
    // ascent is the largest of its fonts so baselines line up.
    struct Line {
        int start;
        int end;
        int y;
        int h;
        int ascent;
        std::vector<Seg> segs;
    };

    Doc doc;
    CharFmt base;
    // Both are byte offsets into doc.text; the selection lies between them in either order, and
    // the caret is the moving end.
    int anchor = 0, caret = 0;
    int limit = kDefaultLimit;
    bool modified = false;
    bool plain = false;
    DWORD eventMask = 0;
    DWORD options = 0;
    COLORREF bk = CLR_NONE;
    bool focused = false;
    int scrollY = 0;
    int targetWidth = 0;  // twips; 0 wraps to the window
    // A single undo step: onUndo swaps these with the live document and caret, so a second undo
    // restores what the first removed.
    Doc undoDoc;
    int undoCaret = 0;
    bool canUndo = false;
    std::vector<Line> lines;
    // Set by any change to the text, size or formats; layout() clears it after laying out.
    bool dirty = true;
    int contentH = 0;
    // Fonts are keyed by format index, so every change that can alter what an index means calls
    // dropFonts to empty the cache.
    std::map<unsigned short, HFONT> fonts;
    bool wantV = false;  // WS_VSCROLL asked for: the bar comes and goes with the text

    // The window text passed at creation is inserted with format 0, the base format doc.clear set
    // up.
    RichCtl(HWND hw, const CREATESTRUCT* cs) : TableControl(hw)
    {
        doc.clear(base);
        wantV = cs && (cs->style & WS_VSCROLL);
        if (cs && cs->lpszName && *cs->lpszName) doc.insert(0, cs->lpszName, 0);
    }
    ~RichCtl() override { dropFonts(); }

    void dropFonts()
    {
        for (auto& f : fonts) DeleteObject(f.second);
        fonts.clear();
    }
    // Creates a font on first use and caches it; an unknown index falls back to format 0. For
    // instance, 10 pt is 200 twips, and (19200 + 720) / 1440 gives a 13-pixel height. The face is
    // cut to fit the name field, whose last byte stays zero from the initializer.
    HFONT fontOf(unsigned short f)
    {
        auto it = fonts.find(f);
        if (it != fonts.end()) return it->second;
        const CharFmt& cf = doc.formats[f < doc.formats.size() ? f : 0];
        LOGFONT lf{};
        // Rounded as point sizes become pixels everywhere else: 8 pt is 11 pixels, not 10.
        lf.lfHeight = -std::max(1, (cf.twips * 96 + 720) / 1440);
        lf.lfWeight = cf.bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = cf.italic;
        lf.lfUnderline = cf.underline;
        lf.lfStrikeOut = cf.strike;
        strncpy(lf.lfFaceName, cf.face.c_str(), sizeof lf.lfFaceName - 1);
        HFONT hf = CreateFontIndirect(&lf);
        fonts[f] = hf;
        return hf;
    }
    bool readOnly() const { return (style() & ES_READONLY) != 0; }
    int selMin() const { return std::min(anchor, caret); }
    // Positions outside are characters; inside, bytes of the UTF-8 text.
    int toChars(int pos) const { return CountChars(doc.text.data(), size_t(std::clamp(pos, 0, len()))); }
    // A negative count means the end of the text; counts past the end are clamped to it.
    int toBytes(long chars) const
    {
        return chars < 0 ? len() : ByteOfChar(doc.text, int(std::min<long>(chars, len())));
    }
    int selMax() const { return std::max(anchor, caret); }
    int len() const { return int(doc.text.size()); }
    // Answers the format of the character before pos, which typing continues, or of the first
    // character at position 0; with no characters, format 0.
    unsigned short fmtAt(int pos) const
    {
        if (doc.fmt.empty()) return 0;
        int i = std::clamp(pos > 0 ? pos - 1 : 0, 0, len() - 1);
        return doc.fmt[size_t(i)];
    }

    // ---- Layout ----
    int wrapWidth()
    {
        // A target width in twips becomes screen pixels at 96 per inch: 7200 twips gives 480.
        // Otherwise the client width minus the 2-pixel margin each side, at least 1.
        if (targetWidth > 0) return targetWidth * 96 / 1440;
        RECT rc;
        GetClientRect(h, &rc);
        return std::max<LONG>(1, rc.right - rc.left - 4);
    }

    // One line from ls within the paragraph [.., pend) of alignment `align`, wrapped greedily at
    // `width` pixels: its extent depends on the text from ls to the paragraph's end only.
    Line layLine(CDC& dc, int ls, int pend, int y, int width, unsigned char align)
    {
        // Tabs are measured as spaces, as drawLines prints them.
        auto measure = [&](int a, int b, unsigned short f) {
            dc.SelectObject(reinterpret_cast<HGDIOBJ>(fontOf(f)));
            std::string s = doc.text.substr(size_t(a), size_t(b - a));
            std::replace(s.begin(), s.end(), '\t', ' ');
            return int(dc.GetTextExtent(s.c_str(), int(s.size())).cx);
        };
        const int n = len();
        Line line{ls, ls, y, 0, 0, {}};
        int x = 0;
        int k = ls;
        int lastBreak = -1;
        while (k < pend) {
            unsigned short f = doc.fmt[size_t(k)];
            int nk = NextChar(doc.text, k);
            int w = measure(k, nk, f);
            // The first character always goes on the line, even when wider than the width, so
            // every line advances and layout ends.
            if (x + w > width && k > ls) break;
            // A break point lies just after a space, so the space stays at the end of the upper
            // line.
            if (doc.text[size_t(k)] == ' ') lastBreak = nk;
            x += w;
            k = nk;
        }
        // A line cut by the width falls back to its last space; a word with no space before it is
        // broken where it overflowed. A line that reaches the paragraph's end is never pulled
        // back.
        if (k < pend && lastBreak > ls) k = lastBreak;
        line.end = k;
        // Segments of one format each.
        int sx = 0;
        // Segments split wherever the per-byte format index changes.
        for (int a = ls; a < k;) {
            unsigned short f = doc.fmt[size_t(a)];
            int b = a;
            while (b < k && doc.fmt[size_t(b)] == f) ++b;
            int w = measure(a, b, f);
            line.segs.push_back({a, b - a, sx, w, f});
            sx += w;
            a = b;
        }
        // Height from the tallest font on the line (or the one at its start when empty).
        std::vector<unsigned short> used;
        for (const Seg& sg : line.segs) used.push_back(sg.f);
        // An empty line, such as a blank paragraph, still takes the height of the format at or
        // before its start, so it has a place for the caret.
        if (used.empty()) used.push_back(ls < n ? doc.fmt[size_t(ls)] : fmtAt(ls));
        for (unsigned short f : used) {
            dc.SelectObject(reinterpret_cast<HGDIOBJ>(fontOf(f)));
            TEXTMETRIC tm{};
            dc.GetTextMetrics(&tm);
            line.h = std::max<int>(line.h, tm.tmHeight);
            line.ascent = std::max<int>(line.ascent, tm.tmAscent);
        }
        // Centre and right alignment shift the segments by the unused width; when the line is
        // wider than the width the shift is negative and is not applied.
        int shift = align == pvrtf::AlignCenter ? (width - sx) / 2 : align == pvrtf::AlignRight ? width - sx : 0;
        if (shift > 0)
            for (Seg& sg : line.segs) sg.x += shift;
        return line;
    }
    int paraEnd(int pos) const
    {
        // The paragraph ends at the next '\n' at or after pos, or at the end of the text; the '\n'
        // itself belongs to no line.
        size_t e = doc.text.find('\n', size_t(pos));
        return e == std::string::npos ? len() : int(e);
    }
    unsigned char alignOf(int para) const
    {
        // Paragraphs past the alignment table are left-aligned.
        return para < int(doc.paras.size()) ? doc.paras[size_t(para)] : (unsigned char)pvrtf::AlignLeft;
    }

    // Lays lines out from pos, a line start in paragraph `para`, at height y, until `stop`
    // accepts the start of the next line (-1 after the last) and the height below; answers
    // whether it stopped before the text's end.
    template <class Stop> bool layFrom(int pos, int y, int para, int width, std::vector<Line>& out, Stop stop)
    {
        // Each paragraph runs its loop at least once, so an empty paragraph still gets one empty
        // line. For "a\n" this lays [0, 1) and then an empty line at 2, where a caret after the
        // newline can sit.
        CDC& dc = MeasureDC(nullptr);
        const int n = len();
        for (;;) {
            const int pend = paraEnd(pos);
            int ls = pos;
            do {
                out.push_back(layLine(dc, ls, pend, y, width, alignOf(para)));
                y += out.back().h;
                ls = out.back().end;
                // The next line starts where this one ended, or after the paragraph's '\n', or is
                // -1 past the text's end.
                const int next = ls < pend ? ls : pend < n ? pend + 1 : -1;
                if (stop(next, y)) return true;
            } while (ls < pend);
            if (pend >= n) return false;
            pos = pend + 1;
            ++para;
        }
    }

    // Lays the document out in lines of at most `width` pixels; measuring with the screen.
    std::vector<Line> layoutDoc(int width, int from = 0)
    {
        std::vector<Line> out;
        // The stop test never accepts, so every line from `from` to the end is laid; a start
        // mid-text looks up its paragraph for the alignment.
        layFrom(from, 0, from ? doc.paraOf(from) : 0, width, out, [](int, int) { return false; });
        return out;
    }

    // After one replacement of [a, a + oldLen) by newLen bytes: lays out again from the line
    // before the change until a line starts where an old one did, past the change; the old
    // lines from there on only move. Typing in a long text costs a few lines, not the text.
    bool relayoutEdit(int a, int oldLen, int newLen, int width)
    {
        // A false answer makes layout() lay the whole text out instead.
        if (lines.empty() || a < 0 || a > len()) return false;
        const int delta = newLen - oldLen;
        const int editEnd = a + newLen;
        // The first line to lay again: the one before the line that held a (a shorter first
        // word may move up to it).
        size_t i0 =
            size_t(std::upper_bound(lines.begin(), lines.end(), a, [](int v, const Line& l) { return v < l.start; }) -
                   lines.begin());
        // upper_bound finds the first line starting after a; one back is the line holding a, two
        // back the one before it. With lines at 0, 10 and 20 and a = 15, i0 becomes 0.
        i0 = i0 >= 2 ? i0 - 2 : 0;
        const int pos = lines[i0].start;
        if (pos > len()) return false;
        std::vector<Line> mid;
        auto same = lines.end();
        int dy = 0;
        // An old line starting at the same text (moved by delta) past the change: the rest is the same.
        auto sync = [&](int next, int y) {
            // Only line starts past the new text can match; the old start is found by undoing the
            // shift. Inserting 3 bytes, a new start at 40 looks for an old line at 37.
            if (next <= editEnd) return false;
            const int oldStart = next - delta;
            auto it = std::lower_bound(lines.begin() + long(i0), lines.end(), oldStart,
                                       [](const Line& l, int v) { return l.start < v; });
            // A line that started inside the replaced bytes is never reused. At the text's end
            // next is -1, nothing matches, and no old line survives.
            if (it == lines.end() || it->start != oldStart || oldStart < a + oldLen) return false;
            same = it;
            // How far the reused lines move up or down, from where the matched line was to where
            // it now lands.
            dy = y - it->y;
            return true;
        };
        layFrom(pos, lines[i0].y, doc.paraOf(pos), width, mid, sync);
        std::vector<Line> out;
        // The result is the lines before i0 untouched, the newly laid middle, then the old tail
        // shifted by delta bytes and dy pixels.
        out.reserve(i0 + mid.size() + size_t(lines.end() - same));
        out.insert(out.end(), std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.begin() + long(i0)));
        out.insert(out.end(), std::make_move_iterator(mid.begin()), std::make_move_iterator(mid.end()));
        for (auto t = same; t != lines.end(); ++t) {
            Line l = std::move(*t);
            l.start += delta;
            l.end += delta;
            l.y += dy;
            for (Seg& sg : l.segs) sg.start += delta;
            out.push_back(std::move(l));
        }
        lines = std::move(out);
        return true;
    }

    // One replaced range: its start, its length before and after; a of -1 means none is recorded.
    struct PendingEdit {
        int a = -1;
        int oldLen = 0;
        int newLen = 0;
    };
    PendingEdit pending;  // the one replacement since the last layout, when there is one
    // The width the current lines were laid at; -1 before the first layout.
    int laidWidth = -1;

    void layout()
    {
        if (!dirty) return;
        dirty = false;
        const int width = wrapWidth();
        const PendingEdit e = pending;
        pending = PendingEdit{};
        // The edit is reused only when it is the one change since a clean layout and the width is
        // unchanged; every other change, or a failed incremental pass, lays the whole text out.
        if (!(e.a >= 0 && width == laidWidth && relayoutEdit(e.a, e.oldLen, e.newLen, width))) lines = layoutDoc(width);
        laidWidth = width;
        contentH = lines.empty() ? 0 : lines.back().y + lines.back().h;
        // Shrinking text can leave the old scroll past the new end, so it is clamped to the last
        // full page.
        scrollY = std::clamp(scrollY, 0, std::max(0, contentH - pageH()));
        updateScroll();
    }
    // The last line starting at or before pos, and 0 before any; a position equal to a wrapped
    // line's end belongs to the next line, which starts there.
    int lineOf(int pos)
    {
        layout();
        auto it = std::upper_bound(lines.begin(), lines.end(), pos, [](int v, const Line& l) { return v < l.start; });
        return std::max(0, int(it - lines.begin()) - 1);
    }
    // A position past a segment takes its right edge; inside one, the prefix is measured in that
    // segment's font.
    int xOf(const Line& l, int pos)
    {
        CDC& dc = MeasureDC(nullptr);
        int x = l.segs.empty() ? 0 : l.segs.front().x;
        for (const Seg& s : l.segs) {
            if (pos >= s.start + s.len) {
                x = s.x + s.w;
                continue;
            }
            if (pos <= s.start) return s.x;
            dc.SelectObject(reinterpret_cast<HGDIOBJ>(fontOf(s.f)));
            std::string t = doc.text.substr(size_t(s.start), size_t(pos - s.start));
            return s.x + int(dc.GetTextExtent(t.c_str(), int(t.size())).cx);
        }
        return x;
    }
    // Maps a client point to a byte offset: the line whose band holds y (the last line below the
    // text), then the character boundary nearest x, splitting at each character's midpoint. The +2
    // matches the drawing margin; a character drawn from 12 to 22 is passed when x reaches 17.
    int posAt(POINT p)
    {
        layout();
        if (lines.empty()) return 0;
        int y = p.y + scrollY;
        size_t li = 0;
        while (li + 1 < lines.size() && y >= lines[li].y + lines[li].h) ++li;
        const Line& l = lines[li];
        int best = l.start;
        for (int k = l.start; k < l.end;) {
            int nk = NextChar(doc.text, k);
            int a = xOf(l, k) + 2, b = xOf(l, nk) + 2;
            if (p.x < (a + b) / 2) break;
            best = nk;
            k = nk;
        }
        return best;
    }
    void placeCaret()
    {
        // The caret exists only while focused; onSetFocus creates it and onKillFocus destroys it.
        if (!focused) return;
        layout();
        if (lines.empty()) return;
        const Line& l = lines[size_t(lineOf(caret))];
        SetCaretPos(2 + xOf(l, caret), l.y - scrollY);
    }
    // Scrolls the least needed to show the caret's whole line, then moves the caret.
    void scrollCaret()
    {
        layout();
        if (lines.empty()) return;
        const Line& l = lines[size_t(lineOf(caret))];
        RECT rc;
        GetClientRect(h, &rc);
        if (l.y < scrollY)
            setScrollY(l.y);
        else if (l.y + l.h > scrollY + rc.bottom)
            setScrollY(l.y + l.h - rc.bottom);
        placeCaret();
    }

    // ---- Vertical scrolling, in pixels ----
    int pageH() const
    {
        RECT rc;
        GetClientRect(h, &rc);
        return std::max<int>(1, rc.bottom - rc.top);
    }
    int lineStep()
    {
        layout();
        // One line scroll is the first line's height, or 16 pixels with no lines.
        return lines.empty() ? 16 : std::max(1, lines.front().h);
    }
    void updateScroll()
    {
        if (!wantV) return;
        // A range of 0 to contentH - 1 with a page of the client height puts the thumb's last
        // position at contentH minus the page, as setScrollY allows.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, contentH - 1), UINT(pageH()), scrollY,
                      0};
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    void setScrollY(int y)
    {
        layout();
        // The scroll stays between the top and the last full page; repainting only happens on a
        // real change.
        y = std::clamp(y, 0, std::max(0, contentH - pageH()));
        if (y != scrollY) {
            scrollY = y;
            InvalidateRect(h, nullptr, TRUE);
        }
        updateScroll();
        placeCaret();
    }
    void onVScroll(UINT, WPARAM wp, LPARAM)
    {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(h, SB_VERT, &si);
        switch (LOWORD(wp)) {
        case SB_LINEUP: setScrollY(scrollY - lineStep()); break;
        case SB_LINEDOWN: setScrollY(scrollY + lineStep()); break;
        case SB_PAGEUP: setScrollY(scrollY - pageH()); break;
        case SB_PAGEDOWN: setScrollY(scrollY + pageH()); break;
        // The track position, not the message's 16 bits: a long text is taller than that.
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: setScrollY(si.nTrackPos); break;
        case SB_TOP: setScrollY(0); break;
        // contentH is past the last page, and setScrollY clamps it to the bottom.
        case SB_BOTTOM: setScrollY(contentH); break;
        default: break;
        }
    }

    // ---- Changes ----
    void notifyChange()
    {
        // Laying out at once uses the edit replaceSel has just recorded before anything else can
        // mark the layout dirty.
        dirty = true;
        layout();
        InvalidateRect(h, nullptr, TRUE);
        if (eventMask & ENM_UPDATE) NotifyParent(h, EN_UPDATE);
        if (eventMask & ENM_CHANGE) NotifyParent(h, EN_CHANGE);
        // The parent's handling of the earlier notifications may destroy the window, so this is
        // checked first.
        if (IsWindow(h) && (eventMask & ENM_REQUESTRESIZE)) requestResize();
    }
    // Reports the client rectangle with its bottom moved to fit the whole text.
    void requestResize()
    {
        layout();
        REQRESIZE rr{};
        GetClientRect(h, &rr.rc);
        rr.rc.bottom = rr.rc.top + contentH;
        NotifyParentNM(h, &rr.nmhdr, EN_REQUESTRESIZE);
    }
    // Positions are reported in characters; seltyp is 0 for an empty selection and 1 for any
    // other.
    void selChanged()
    {
        if (!(eventMask & ENM_SELCHANGE)) return;
        SELCHANGE sc{};
        sc.chrg = CHARRANGE{toChars(selMin()), toChars(selMax())};
        sc.seltyp = selMin() == selMax() ? 0 : 1;
        NotifyParentNM(h, &sc.nmhdr, EN_SELCHANGE);
    }
    // The whole document is copied, so one undo step costs one copy of the text and formats.
    void saveUndo()
    {
        undoDoc = doc;
        undoCaret = caret;
        canUndo = true;
    }
    // CRs are removed so only '\n' separates paragraphs. The room is the limit less what stays
    // outside the selection: limit 10, text 8, selection 2 gives 4, so 6 typed characters keep the
    // first 4 and send EN_MAXTEXT.
    void replaceSel(std::string s, bool undoable)
    {
        s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
        int a = selMin(), b = selMax();
        int room = limit - (chars(doc.text) - CountChars(doc.text.data() + a, size_t(b - a)));
        if (chars(s) > room) {
            s.resize(size_t(fitBytes(s, room)));
            NotifyParent(h, EN_MAXTEXT);
        }
        // An empty insert over an empty selection changes nothing and saves no undo.
        if (s.empty() && a == b) return;
        if (undoable) saveUndo();
        // Typed text takes the format of what it replaces; at a paragraph's start, that
        // paragraph's; else that of the character before it.
        bool paraStart = a == 0 || doc.text[size_t(a) - 1] == '\n';
        // Replacing text uses the first replaced byte's format; at a paragraph's start the next
        // byte's; elsewhere the byte before; an empty text uses the base format.
        unsigned short f =
            a < b || (paraStart && a < len()) ? doc.fmt[size_t(a)] : (len() ? fmtAt(a) : doc.intern(base));
        doc.erase(a, b - a);
        doc.insert(a, s, f);
        // The edit is recorded only when the lines were current, so relayoutEdit's old lines
        // describe the text before this edit.
        if (!dirty) pending = PendingEdit{a, b - a, int(s.size())};
        // The caret lands after the inserted bytes with the selection collapsed.
        anchor = caret = a + int(s.size());
        modified = true;
        notifyChange();
        scrollCaret();
        selChanged();
    }
    // Pasted rich text: the selection's place, up to the limit, as one undo step.
    void replaceDoc(Doc d)
    {
        // The same room rule as replaceSel; no edit is recorded, so the next layout is a full one.
        int a = selMin(), b = selMax();
        int room = limit - (chars(doc.text) - CountChars(doc.text.data() + a, size_t(b - a)));
        if (chars(d.text) > room) {
            d = d.slice(0, fitBytes(d.text, room));
            NotifyParent(h, EN_MAXTEXT);
        }
        if (d.text.empty() && a == b) return;
        saveUndo();
        doc.splice(a, b, d);
        anchor = caret = a + int(d.text.size());
        dropFonts();
        modified = true;
        notifyChange();
        scrollCaret();
        selChanged();
    }
    // Both ends are clamped to the text; an unchanged selection sends nothing.
    void setSel(int a, int c)
    {
        a = std::clamp(a, 0, len());
        c = std::clamp(c, 0, len());
        if (a == anchor && c == caret) return;
        anchor = a;
        caret = c;
        InvalidateRect(h, nullptr, TRUE);
        placeCaret();
        selChanged();
    }

    // Plain text streamed in is not held to the limit; typed, pasted and RTF text is.
    void setDoc(Doc d, bool limited = true)
    {
        // This neither marks the layout dirty nor notifies; callers follow it with notifyChange.
        if (limited && chars(d.text) > limit) d = d.slice(0, fitBytes(d.text, limit));
        doc = std::move(d);
        dropFonts();
        anchor = caret = 0;
        scrollY = 0;
        canUndo = false;
    }

    // ---- Formats ----
    void applyChar(const CHARFORMAT* cf, int from, int to)
    {
        // Only the attributes the mask names are changed; each changed format is interned again
        // into the format table.
        auto apply = [&](CharFmt f) {
            DWORD m = cf->dwMask;
            if (m & CFM_BOLD) f.bold = cf->dwEffects & CFE_BOLD;
            if (m & CFM_ITALIC) f.italic = cf->dwEffects & CFE_ITALIC;
            if (m & CFM_UNDERLINE) f.underline = cf->dwEffects & CFE_UNDERLINE;
            if (m & CFM_STRIKEOUT) f.strike = cf->dwEffects & CFE_STRIKEOUT;
            // Sizes are kept between 20 and 32760 twips, 1 to 1638 points.
            if ((m & CFM_SIZE) && cf->yHeight > 0) f.twips = std::clamp<int>(cf->yHeight, 20, 32760);
            if (m & CFM_FACE) f.face = std::string(cf->szFaceName, strnlen(cf->szFaceName, sizeof cf->szFaceName));
            if (m & CFM_COLOR) {
                f.autoColor = (cf->dwEffects & CFE_AUTOCOLOR) != 0;
                // An automatic colour stores 0 and is drawn in the system window text colour.
                f.color = f.autoColor ? 0 : cf->crTextColor;
            }
            return f;
        };
        for (int i = from; i < to; ++i) doc.fmt[size_t(i)] = doc.intern(apply(doc.formats[doc.fmt[size_t(i)]]));
        // The base format is the one typed text takes in an empty document; format 0 follows it
        // there.
        if (from == to) {
            // An empty selection formats what is typed next: the insertion point's format.
            base = apply(base);
            if (doc.text.empty()) doc.formats[0] = base;
        }
        dropFonts();
    }
    void fillChar(CHARFORMAT* out, const CharFmt& f)
    {
        // Every attribute is reported as valid, since a CharFmt holds all of them.
        out->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE | CFM_COLOR;
        out->dwEffects = (f.bold ? CFE_BOLD : 0) | (f.italic ? CFE_ITALIC : 0) | (f.underline ? CFE_UNDERLINE : 0) |
                         (f.strike ? CFE_STRIKEOUT : 0) | (f.autoColor ? CFE_AUTOCOLOR : 0);
        out->yHeight = f.twips;
        out->crTextColor = f.color;
        memset(out->szFaceName, 0, sizeof out->szFaceName);
        strncpy(out->szFaceName, f.face.c_str(), sizeof out->szFaceName - 1);
    }

    // ---- Drawing ----
    void drawLines(CDC* dc, const std::vector<Line>& ls, int x0, int y0, int clipBottom, bool showSel, int firstY)
    {
        COLORREF def = GetSysColor(COLOR_WINDOWTEXT);
        dc->SetBkMode(TRANSPARENT);
        for (const Line& l : ls) {
            int y = y0 + l.y - firstY;
            if (y + l.h <= 0) continue;
            if (y >= clipBottom) break;
            for (const Seg& s : l.segs) {
                const CharFmt& cf = doc.formats[s.f < doc.formats.size() ? s.f : 0];
                dc->SelectObject(reinterpret_cast<HGDIOBJ>(fontOf(s.f)));
                TEXTMETRIC tm{};
                dc->GetTextMetrics(&tm);
                int by = y + l.ascent - tm.tmAscent;
                std::string t = doc.text.substr(size_t(s.start), size_t(s.len));
                std::replace(t.begin(), t.end(), '\t', ' ');
                int a = std::clamp(selMin(), s.start, s.start + s.len),
                    b = std::clamp(selMax(), s.start, s.start + s.len);
                // The selected part of the segment gets the highlight background before the text
                // is drawn over it.
                if (showSel && a < b) {
                    int xa = xOf(l, a), xb = xOf(l, b);
                    dc->FillSolidRect(x0 + xa, y, xb - xa, l.h, GetSysColor(COLOR_HIGHLIGHT));
                }
                dc->SetTextColor(cf.autoColor ? def : cf.color);
                dc->TextOut(x0 + s.x, by, t.c_str(), int(t.size()));
                if (showSel && a < b) {
                    // The selected part again, in the highlight text colour, clipped to itself.
                    int xa = xOf(l, a), xb = xOf(l, b);
                    dc->SaveDC();
                    dc->IntersectClipRect(x0 + xa, y, x0 + xb, y + l.h);
                    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
                    dc->TextOut(x0 + s.x, by, t.c_str(), int(t.size()));
                    dc->RestoreDC(-1);
                }
            }
        }
    }

    void paint(HDC hdc) override
    {
        layout();
        CDC* dc = CDC::FromHandle(hdc);
        RECT rc;
        GetClientRect(h, &rc);
        dc->FillSolidRect(&rc, bk != CLR_NONE ? bk : GetSysColor(COLOR_WINDOW));
        // The selection shows only with focus, unless ECO_NOHIDESEL keeps it.
        bool showSel = focused || (options & ECO_NOHIDESEL);
        drawLines(dc, lines, 2, 0, rc.bottom, showSel, scrollY);
    }

    LRESULT formatRange(WPARAM render, FORMATRANGE* fr)
    {
        // A null range only flushes, and there is nothing to flush.
        if (!fr) return 0;  // flushing: nothing is cached between calls
        CDC* dc = CDC::FromHandle(fr->hdc);
        if (!dc) return 0;
        int dpx = dc->GetDeviceCaps(LOGPIXELSX), dpy = dc->GetDeviceCaps(LOGPIXELSY);
        if (dpx <= 0) dpx = 96;
        if (dpy <= 0) dpy = 96;
        int from = toBytes(std::max<LONG>(0, fr->chrg.cpMin));
        // The target rectangle is given in twips and becomes device pixels: 1440 twips at 600 dpi
        // is 600 pixels.
        RECT r{fr->rc.left * dpx / 1440, fr->rc.top * dpy / 1440, fr->rc.right * dpx / 1440,
               fr->rc.bottom * dpy / 1440};
        // Layout uses screen pixels at 96 per inch: a 9360-twip width is 624 pixels, whatever the
        // device.
        int width = std::max<LONG>(1, (fr->rc.right - fr->rc.left) * 96 / 1440);
        std::vector<Line> ls = layoutDoc(width, doc.text.empty() ? 0 : std::min(from, len()));
        // Keep the lines that fit; the answer is the first character that did not.
        int heightPx = (fr->rc.bottom - fr->rc.top) * 96 / 1440;
        std::vector<Line> fit;
        int next = len();
        for (const Line& l : ls) {
            // A line that would pass the bottom ends the page, but the first line is always kept
            // so each call advances.
            if (l.y + l.h > heightPx && !fit.empty()) {
                next = l.start;
                break;
            }
            fit.push_back(l);
        }
        next = toChars(next);
        if (render && !fit.empty()) {
            dc->SaveDC();
            // Lines were measured at screen resolution; scale them onto the target.
            if (dpx != 96 || dpy != 96) {
                dc->SetMapMode(MM_ANISOTROPIC);
                dc->SetWindowExt(96, 96);
                dc->SetViewportExt(dpx, dpy);
                dc->SetViewportOrg(r.left, r.top);
                dc->SetWindowOrg(0, 0);
                drawLines(dc, fit, 0, 0, heightPx, false, 0);
            } else {
                dc->IntersectClipRect(r.left, r.top, r.right, r.bottom);
                drawLines(dc, fit, r.left, r.top, r.bottom, false, 0);
            }
            dc->RestoreDC(-1);
        }
        return next;
    }

    // ---- Streams ----
    LRESULT streamIn(WPARAM flags, EDITSTREAM* es)
    {
        // Data is read in 4096-byte chunks until the callback fails, gives nothing, or the cap is
        // passed.
        if (!es || !es->pfnCallback) return 0;
        std::string data;
        BYTE buf[4096];
        for (;;) {
            LONG got = 0;
            es->dwError = es->pfnCallback(es->dwCookie, buf, LONG(sizeof buf), &got);
            if (es->dwError || got <= 0) break;
            // A count larger than the buffer is not trusted past the buffer's end.
            data.append(reinterpret_cast<char*>(buf), size_t(std::min<LONG>(got, LONG(sizeof buf))));
            if (data.size() > kMaxStream) break;
        }
        // RTF is parsed only when asked for and the control is not in plain text mode.
        bool rtf = (flags & SF_RTF) && !plain;
        Doc d = rtf ? pvrtf::ReadRtf(data, base) : pvrtf::ReadPlain(data, base);
        LRESULT n = 0;
        // Replacing the selection keeps the limit only for RTF; the answer is the number of
        // characters brought in.
        if (flags & SFF_SELECTION) {
            int a = selMin();
            if (rtf) {
                int room = limit - (chars(doc.text) - CountChars(doc.text.data() + a, size_t(selMax() - a)));
                if (chars(d.text) > room) d = d.slice(0, fitBytes(d.text, room));
            }
            n = chars(d.text);
            doc.splice(a, selMax(), d);
            anchor = caret = a + int(d.text.size());
            dropFonts();
        } else {
            setDoc(std::move(d), rtf);
            n = chars(doc.text);
        }
        // Streamed text counts as unmodified, even when it replaced only the selection.
        modified = false;
        notifyChange();
        return n;
    }
    LRESULT streamOut(WPARAM flags, EDITSTREAM* es)
    {
        if (!es || !es->pfnCallback) return 0;
        // Writes the selection or the whole text in chunks of at most 4096 bytes, stopping at the
        // first error or refusal; the answer is the bytes the callback took.
        Doc d = (flags & SFF_SELECTION) ? doc.slice(selMin(), selMax()) : doc;
        std::string out = ((flags & SF_RTF) && !plain) ? pvrtf::WriteRtf(d) : pvrtf::PlainText(d);
        size_t done = 0;
        while (done < out.size()) {
            LONG n = LONG(std::min<size_t>(out.size() - done, 4096));
            LONG took = 0;
            es->dwError = es->pfnCallback(es->dwCookie, reinterpret_cast<LPBYTE>(&out[done]), n, &took);
            if (es->dwError || took <= 0) break;
            done += size_t(std::min(took, n));
        }
        return LRESULT(done);
    }

    // Other rich text windows (and other programs) take the formats; everyone else the text.
    void copy()
    {
        // An empty selection leaves the clipboard as it was.
        if (selMin() == selMax()) return;
        Doc d = doc.slice(selMin(), selMax());
        ClipboardPut(h, {{RtfClipboardFormat(), pvrtf::WriteRtf(d)}, {CF_TEXT, pvrtf::PlainText(d)}});
    }
    void paste()
    {
        if (readOnly()) return;
        std::string s;
        // Rich text is preferred when the clipboard has it; otherwise plain text goes through
        // replaceSel with its CR removal and limit.
        if (ClipboardGet(h, RtfClipboardFormat(), &s) && !s.empty()) {
            replaceDoc(pvrtf::ReadRtf(s, base));
            return;
        }
        if (ClipboardGetText(h, &s)) replaceSel(s, true);
    }

    void keyDown(UINT vk)
    {
        bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
        layout();
        int to = caret;
        switch (vk) {
        // Without Shift, Left and Right first collapse a selection to its near end instead of
        // moving.
        case VK_LEFT: to = (!shift && anchor != caret) ? selMin() : PrevChar(doc.text, caret); break;
        case VK_RIGHT: to = (!shift && anchor != caret) ? selMax() : NextChar(doc.text, caret); break;
        // Home and End go to the caret's wrapped line; with Ctrl, to the text's ends.
        case VK_HOME: to = ctrl ? 0 : lines[size_t(lineOf(caret))].start; break;
        case VK_END: to = ctrl ? len() : lines[size_t(lineOf(caret))].end; break;
        case VK_UP:
        case VK_DOWN: {
            int li = lineOf(caret) + (vk == VK_UP ? -1 : 1);
            if (li < 0 || li >= int(lines.size())) return;
            const Line& cl = lines[size_t(lineOf(caret))];
            // Up and Down keep the caret's x and hit-test one pixel below the target line's top;
            // at the first or last line nothing happens.
            to = posAt(POINT{2 + xOf(cl, caret), lines[size_t(li)].y - scrollY + 1});
            break;
        }
        case VK_DELETE:
            if (readOnly()) return;
            // Shift+Delete with a selection cuts it.
            if (shift && anchor != caret) {
                copy();
                replaceSel("", true);
                return;
            }
            // With no selection, Delete selects the next character and removes it; at the end it
            // does nothing.
            if (anchor == caret) {
                if (caret >= len()) return;
                anchor = NextChar(doc.text, caret);
            }
            replaceSel("", true);
            return;
        case VK_INSERT:
            if (ctrl)
                copy();
            else if (shift)
                SendMessage(h, WM_PASTE, 0, 0);
            return;
        default: return;
        }
        // With Shift the anchor stays, extending the selection; otherwise it collapses to the new
        // caret.
        setSel(shift ? anchor : to, to);
        scrollCaret();
    }

    // The messages, one method each; kMessages says which answers which.

    bool hidesCaretToPaint() const override { return focused; }
    void onSize(UINT, WPARAM, LPARAM)
    {
        // Layout waits for the next use; the width change also rules out the incremental pass.
        dirty = true;
        InvalidateRect(h, nullptr, TRUE);
    }
    // Every format takes the font's face and size, keeping bold, italic and colour. A height of
    // -16 gives 16 × 1440 / 96 = 240 twips, 12 points.
    void onSetFont(UINT, WPARAM wp, LPARAM)
    {
        HFONT hf = reinterpret_cast<HFONT>(wp);
        LOGFONT lf{};
        if (hf && GetObject(hf, sizeof lf, &lf)) {
            base.face = lf.lfFaceName;
            base.twips = std::max(20, std::abs(int(lf.lfHeight)) * 1440 / 96);
            for (CharFmt& f : doc.formats) {
                f.face = base.face;
                f.twips = base.twips;
            }
            dropFonts();
            dirty = true;
            InvalidateRect(h, nullptr, TRUE);
        }
        font = hf;
    }
    LRESULT onSetText(UINT, WPARAM, LPARAM lp)
    {
        std::string s = lp ? reinterpret_cast<LPCTSTR>(lp) : "";
        // The text is parsed as RTF unless the control is in plain text mode.
        setDoc(plain ? pvrtf::ReadPlain(s, base) : pvrtf::ReadRtf(s, base));
        modified = false;
        notifyChange();
        return TRUE;
    }
    LRESULT onGetText(UINT, WPARAM wp, LPARAM lp) { return CopyText(pvrtf::PlainText(doc), wp, lp); }
    LRESULT onGetTextLength(UINT, WPARAM, LPARAM) { return LRESULT(pvrtf::PlainText(doc).size()); }
    LRESULT onGetDlgCode(UINT, WPARAM, LPARAM)
    {
        // A multiline control asks for every key, so Enter and Tab reach it in a dialog.
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | ((style() & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    }
    void onSetFocus(UINT, WPARAM, LPARAM)
    {
        focused = true;
        // The caret is one pixel wide and as tall as its line, or 16 pixels before any layout.
        CreateCaret(h, nullptr, 1, lines.empty() ? 16 : lines[size_t(lineOf(caret))].h);
        placeCaret();
        ShowCaret(h);
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_SETFOCUS);
    }
    void onKillFocus(UINT, WPARAM, LPARAM)
    {
        focused = false;
        DestroyCaret();
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_KILLFOCUS);
    }
    void onKeyDown(UINT, WPARAM wp, LPARAM) { keyDown(UINT(wp)); }
    void onChar(UINT, WPARAM wp, LPARAM)
    {
        UINT ch = UINT(wp);
        // Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z and Ctrl+A arrive as the control codes 3, 22, 24, 26 and
        // 1; copy and select-all work even when read-only.
        if (ch == 3) return copy();
        if (ch == 22) {
            SendMessage(h, WM_PASTE, 0, 0);
            return;
        }
        if (ch == 24) return onCut(WM_CUT, 0, 0);
        if (ch == 26) {
            SendMessage(h, EM_UNDO, 0, 0);
            return;
        }
        if (ch == 1) return setSel(0, len());
        if (readOnly()) return;
        // Backspace with no selection selects the previous character and removes it; at the start
        // it does nothing.
        if (ch == 8) {
            if (anchor == caret) {
                if (!caret) return;
                anchor = PrevChar(doc.text, caret);
            }
            return replaceSel("", true);
        }
        if (ch == '\r' || ch == '\n') {
            // Enter inserts a paragraph break only in a multiline control.
            if (style() & ES_MULTILINE) replaceSel("\n", true);
            return;
        }
        // Other control codes are dropped; tab goes in as text.
        if (ch < 32 && ch != '\t') return;
        std::string s;
        PvAppendUtf8(s, ch);
        replaceSel(s, true);
    }
    void onLButtonDown(UINT, WPARAM wp, LPARAM lp)
    {
        if (GetFocus() != h) SetFocus(h);
        // Taking the focus sends notifications whose handling may destroy the window.
        if (!IsWindow(h)) return;
        // Shift+click extends the selection from the old anchor; a plain click collapses it at the
        // point.
        setSel((wp & MK_SHIFT) ? anchor : posAt(lpPoint(lp)), posAt(lpPoint(lp)));
        SetCapture(h);
        tracking = true;
    }
    void onMouseMove(UINT, WPARAM, LPARAM lp)
    {
        if (tracking) setSel(anchor, posAt(lpPoint(lp)));
    }
    void onLButtonUp(UINT, WPARAM, LPARAM) { stopTracking(); }
    void onMouseWheel(UINT, WPARAM wp, LPARAM)
    {
        // Each wheel notch of 120 scrolls three lines; rolling forward moves up.
        setScrollY(scrollY - 3 * lineStep() * short(HIWORD(wp)) / WHEEL_DELTA);
    }
    void onCopy(UINT, WPARAM, LPARAM) { copy(); }
    void onCut(UINT, WPARAM, LPARAM)
    {
        if (readOnly()) return;
        copy();
        replaceSel("", true);
    }
    void onPaste(UINT, WPARAM, LPARAM) { paste(); }
    void onClear(UINT, WPARAM, LPARAM)
    {
        if (!readOnly()) replaceSel("", true);
    }
    LRESULT onUndo(UINT, WPARAM, LPARAM)
    {
        // The swap makes a second undo restore the state the first undo removed; the selection
        // collapses at the restored caret.
        if (!canUndo) return FALSE;
        std::swap(doc, undoDoc);
        std::swap(caret, undoCaret);
        caret = std::clamp(caret, 0, len());
        anchor = caret;
        dropFonts();
        notifyChange();
        return TRUE;
    }
    LRESULT onCanUndo(UINT, WPARAM, LPARAM) { return canUndo; }
    void onEmptyUndoBuffer(UINT, WPARAM, LPARAM) { canUndo = false; }
    LRESULT onGetSel(UINT, WPARAM wp, LPARAM lp) { return AnswerSel(toChars(selMin()), toChars(selMax()), wp, lp); }
    void onSetSel(UINT, WPARAM wp, LPARAM lp)
    {
        long a = long(int(wp)), b = long(int(lp));
        // A start of -1 collapses the selection at the caret; an end of -1 reaches the end of the
        // text through toBytes.
        if (a == -1) return setSel(caret, caret);
        setSel(toBytes(a), toBytes(b));
    }
    void onExGetSel(UINT, WPARAM, LPARAM lp)
    {
        if (lp) *reinterpret_cast<CHARRANGE*>(lp) = CHARRANGE{toChars(selMin()), toChars(selMax())};
    }
    LRESULT onExSetSel(UINT, WPARAM, LPARAM lp)
    {
        auto* cr = reinterpret_cast<CHARRANGE*>(lp);
        // The answer is the selection's end in characters, with or without a range given.
        if (!cr) return toChars(selMax());
        if (cr->cpMin == -1)
            setSel(caret, caret);
        else
            setSel(toBytes(cr->cpMin), toBytes(cr->cpMax));
        return toChars(selMax());
    }
    void onReplaceSel(UINT, WPARAM wp, LPARAM lp) { replaceSel(lp ? reinterpret_cast<LPCTSTR>(lp) : "", wp != 0); }
    LRESULT onGetSelText(UINT, WPARAM, LPARAM lp)
    {
        // The caller's buffer must hold the selected text and its terminating zero.
        if (!lp) return 0;
        std::string t = pvrtf::PlainText(doc.slice(selMin(), selMax()));
        memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    LRESULT onGetTextRange(UINT, WPARAM, LPARAM lp)
    {
        auto* tr = reinterpret_cast<TEXTRANGE*>(lp);
        if (!tr || !tr->lpstrText) return 0;
        // The start is clamped to 0 and the end to no earlier than the start, so an inverted range
        // copies an empty string; the buffer must hold the range and a terminator.
        int a = toBytes(std::max<LONG>(0, tr->chrg.cpMin));
        int b = std::max(a, toBytes(tr->chrg.cpMax));
        std::string t = doc.text.substr(size_t(a), size_t(b - a));
        memcpy(tr->lpstrText, t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    LRESULT onGetModify(UINT, WPARAM, LPARAM) { return modified; }
    void onSetModify(UINT, WPARAM wp, LPARAM) { modified = wp != 0; }
    LRESULT onSetReadOnly(UINT, WPARAM wp, LPARAM)
    {
        // The read-only style bit and ECO_READONLY are kept in step, as onSetOptions does the
        // other way.
        setStyleBits(ES_READONLY, wp ? ES_READONLY : 0);
        if (wp)
            options |= ECO_READONLY;
        else
            options &= ~DWORD(ECO_READONLY);
        return TRUE;
    }
    void onLimitText(UINT msg, WPARAM wp, LPARAM lp)
    {
        // EM_LIMITTEXT carries the limit in wParam, EM_EXLIMITTEXT in lParam; zero or a negative
        // value sets 65536 characters.
        long v = msg == EM_LIMITTEXT ? long(wp) : long(lp);
        limit = v <= 0 ? kLimitForZero : int(std::min<long>(v, 0x7FFFFFFE));
    }
    LRESULT onGetLimitText(UINT, WPARAM, LPARAM) { return limit; }
    LRESULT onSetEventMask(UINT, WPARAM, LPARAM lp)
    {
        DWORD old = eventMask;
        eventMask = DWORD(lp);
        return LRESULT(old);
    }
    LRESULT onGetEventMask(UINT, WPARAM, LPARAM) { return LRESULT(eventMask); }
    LRESULT onSetOptions(UINT, WPARAM wp, LPARAM lp)
    {
        DWORD v = DWORD(lp);
        switch (wp) {
        case ECOOP_SET: options = v; break;
        case ECOOP_OR: options |= v; break;
        case ECOOP_AND: options &= v; break;
        case ECOOP_XOR: options ^= v; break;
        default: break;
        }
        // The read-only and want-return options are mirrored into the style bits after every
        // change.
        setStyleBits(ES_READONLY | ES_WANTRETURN,
                     ((options & ECO_READONLY) ? ES_READONLY : 0) | ((options & ECO_WANTRETURN) ? ES_WANTRETURN : 0));
        return LRESULT(options);
    }
    LRESULT onGetOptions(UINT, WPARAM, LPARAM) { return LRESULT(options); }
    LRESULT onSetBkgndColor(UINT, WPARAM wp, LPARAM lp)
    {
        COLORREF old = bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : bk;
        // A nonzero wParam goes back to the system window colour; the answer is the colour that
        // was in effect.
        bk = wp ? CLR_NONE : COLORREF(lp);
        InvalidateRect(h, nullptr, TRUE);
        return LRESULT(old);
    }
    LRESULT onSetTargetDevice(UINT, WPARAM, LPARAM lp)
    {
        // The line width in twips; zero or less wraps to the window again.
        targetWidth = int(lp) > 0 ? int(lp) : 0;
        dirty = true;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    LRESULT onSetTextMode(UINT, WPARAM wp, LPARAM)
    {
        if (len()) return 1;  // only an empty control changes mode
        plain = (wp & TM_PLAINTEXT) != 0;
        return 0;
    }
    LRESULT onGetTextMode(UINT, WPARAM, LPARAM) { return plain ? TM_PLAINTEXT : TM_RICHTEXT; }
    LRESULT onSetCharFormat(UINT, WPARAM wp, LPARAM lp)
    {
        auto* cf = reinterpret_cast<const CHARFORMAT*>(lp);
        if (!cf) return FALSE;
        if (wp & SCF_ALL)
            applyChar(cf, 0, len());
        else if (wp & SCF_SELECTION)
            applyChar(cf, selMin(), selMax());
        else {
            // The default format: everything that has no other.
            CHARFORMAT c = *cf;
            applyChar(&c, 0, 0);
            if (len()) applyChar(cf, 0, len());
        }
        notifyChange();
        return TRUE;
    }
    LRESULT onGetCharFormat(UINT, WPARAM wp, LPARAM lp)
    {
        auto* cf = reinterpret_cast<CHARFORMAT*>(lp);
        if (!cf) return 0;
        // With SCF_SELECTION and some text, the format of the first selected character, or of the
        // last character when the selection sits at the end; otherwise the base format.
        const CharFmt& f =
            (wp & SCF_SELECTION) && len() ? doc.formats[doc.fmt[size_t(std::min(selMin(), len() - 1))]] : base;
        fillChar(cf, f);
        return LRESULT(cf->dwMask);
    }
    LRESULT onSetParaFormat(UINT, WPARAM, LPARAM lp)
    {
        auto* pf = reinterpret_cast<const PARAFORMAT*>(lp);
        if (!pf) return FALSE;
        if (pf->dwMask & PFM_ALIGNMENT) {
            unsigned char a = pf->wAlignment == PFA_CENTER  ? pvrtf::AlignCenter
                              : pf->wAlignment == PFA_RIGHT ? pvrtf::AlignRight
                                                            : pvrtf::AlignLeft;
            // Every paragraph the selection touches takes the alignment.
            for (int p = doc.paraOf(selMin()); p <= doc.paraOf(selMax()); ++p) doc.paras[size_t(p)] = a;
            notifyChange();
        }
        return TRUE;
    }
    LRESULT onGetParaFormat(UINT, WPARAM, LPARAM lp)
    {
        auto* pf = reinterpret_cast<PARAFORMAT*>(lp);
        if (!pf) return 0;
        unsigned char a = doc.paras[size_t(doc.paraOf(selMin()))];
        pf->dwMask = PFM_ALIGNMENT;
        pf->wAlignment = a == pvrtf::AlignCenter ? PFA_CENTER : a == pvrtf::AlignRight ? PFA_RIGHT : PFA_LEFT;
        return LRESULT(pf->dwMask);
    }
    LRESULT onStreamIn(UINT, WPARAM wp, LPARAM lp) { return streamIn(wp, reinterpret_cast<EDITSTREAM*>(lp)); }
    LRESULT onStreamOut(UINT, WPARAM wp, LPARAM lp) { return streamOut(wp, reinterpret_cast<EDITSTREAM*>(lp)); }
    LRESULT onFormatRange(UINT, WPARAM wp, LPARAM lp) { return formatRange(wp, reinterpret_cast<FORMATRANGE*>(lp)); }
    void onRequestResize(UINT, WPARAM, LPARAM) { requestResize(); }
    LRESULT onCanPaste(UINT, WPARAM, LPARAM)
    {
        return IsClipboardFormatAvailable(RtfClipboardFormat()) || IsClipboardFormatAvailable(CF_TEXT);
    }
    void onHideSelection(UINT, WPARAM wp, LPARAM)
    {
        options = wp ? (options & ~DWORD(ECO_NOHIDESEL)) : (options | ECO_NOHIDESEL);
        InvalidateRect(h, nullptr, TRUE);
    }
    LRESULT onGetLineCount(UINT, WPARAM, LPARAM)
    {
        layout();
        return std::max<LRESULT>(1, LRESULT(lines.size()));
    }
    LRESULT onLineFromChar(UINT msg, WPARAM wp, LPARAM lp)
    {
        // EM_EXLINEFROMCHAR carries the position in lParam and EM_LINEFROMCHAR in wParam; a
        // negative one asks for the line of the selection's start.
        long pos = msg == EM_EXLINEFROMCHAR ? long(lp) : long(int(wp));
        return lineOf(pos < 0 ? selMin() : toBytes(pos));
    }
    LRESULT onLineIndex(UINT, WPARAM wp, LPARAM)
    {
        layout();
        // A negative line means the caret's; a line past the last answers -1.
        int li = int(wp) < 0 ? lineOf(caret) : int(wp);
        return li < int(lines.size()) ? toChars(lines[size_t(li)].start) : -1;
    }
    LRESULT onFirstVisible(UINT, WPARAM, LPARAM)
    {
        layout();
        // The first line not wholly above the scroll position.
        int i = 0;
        while (i + 1 < int(lines.size()) && lines[size_t(i)].y + lines[size_t(i)].h <= scrollY) ++i;
        return i;
    }
    LRESULT onScroll(UINT msg, WPARAM wp, LPARAM lp)
    {
        int lh = lineStep();
        // EM_LINESCROLL moves by lParam lines; EM_SCROLL by a page or a line, and any other code
        // does nothing.
        int d = msg == EM_LINESCROLL ? int(lp) * lh
                : wp == SB_PAGEUP    ? -pageH()
                : wp == SB_PAGEDOWN  ? pageH()
                : wp == SB_LINEUP    ? -lh
                : wp == SB_LINEDOWN  ? lh
                                     : 0;
        setScrollY(scrollY + d);
        // EM_SCROLL answers the requested distance in lines, before clamping: a 300-pixel page of
        // 15-pixel lines gives 20.
        return msg == EM_SCROLL ? MAKELONG(d / std::max(1, lh), TRUE) : TRUE;
    }
    void onScrollCaret(UINT, WPARAM, LPARAM) { scrollCaret(); }
    void onSetRect(UINT, WPARAM, LPARAM)
    {
        dirty = true;
        InvalidateRect(h, nullptr, TRUE);
    }
    // The rich edit form: wParam points to the answer.
    void onPosFromChar(UINT, WPARAM wp, LPARAM lp)
    {
        layout();
        // The position is a character index in lParam; the answer is the client point of its
        // line's top.
        int pos = toBytes(std::max<long>(0, long(lp)));
        auto* pt = reinterpret_cast<POINT*>(wp);
        const Line& l = lines[size_t(lineOf(pos))];
        if (pt) *pt = POINT{2 + xOf(l, pos), l.y - scrollY};
    }
    LRESULT onCharFromPos(UINT, WPARAM, LPARAM lp)
    {
        auto* pt = reinterpret_cast<POINT*>(lp);
        // A null point answers 0; otherwise the character nearest the point.
        return pt ? toChars(posAt(*pt)) : 0;
    }

    // Each row ties a message to a handler; the rich-edit-only messages follow the rows shared
    // with the text edit controls.
    static constexpr Row kMessages[] = {PV_TEXT_EDIT_ROWS,
                                        Row(EM_EXGETSEL, &Self::onExGetSel),
                                        Row(EM_EXSETSEL, &Self::onExSetSel),
                                        Row(EM_GETSELTEXT, &Self::onGetSelText),
                                        Row(EM_GETTEXTRANGE, &Self::onGetTextRange),
                                        Row(EM_EXLIMITTEXT, &Self::onLimitText),
                                        Row(EM_SETEVENTMASK, &Self::onSetEventMask),
                                        Row(EM_GETEVENTMASK, &Self::onGetEventMask),
                                        Row(EM_SETOPTIONS, &Self::onSetOptions),
                                        Row(EM_GETOPTIONS, &Self::onGetOptions),
                                        Row(EM_SETBKGNDCOLOR, &Self::onSetBkgndColor),
                                        Row(EM_SETTARGETDEVICE, &Self::onSetTargetDevice),
                                        Row(EM_SETTEXTMODE, &Self::onSetTextMode),
                                        Row(EM_GETTEXTMODE, &Self::onGetTextMode),
                                        Row(EM_SETCHARFORMAT, &Self::onSetCharFormat),
                                        Row(EM_GETCHARFORMAT, &Self::onGetCharFormat),
                                        Row(EM_SETPARAFORMAT, &Self::onSetParaFormat),
                                        Row(EM_GETPARAFORMAT, &Self::onGetParaFormat),
                                        Row(EM_STREAMIN, &Self::onStreamIn),
                                        Row(EM_STREAMOUT, &Self::onStreamOut),
                                        Row(EM_FORMATRANGE, &Self::onFormatRange),
                                        Row(EM_REQUESTRESIZE, &Self::onRequestResize),
                                        Row(EM_CANPASTE, &Self::onCanPaste),
                                        Row(EM_HIDESELECTION, &Self::onHideSelection),
                                        Row(EM_EXLINEFROMCHAR, &Self::onLineFromChar),
                                        Row(EM_LINESCROLL, &Self::onScroll)};
};

void RegisterRichEdit()
{
    // The same window procedure is registered under the standard class name and under "RICHEDIT",
    // both with double clicks and an I-beam cursor.
    RegisterControlClass(RICHEDIT_CLASS, CtlProc<RichCtl>, CS_DBLCLKS | CS_GLOBALCLASS, IDC_IBEAM);
    RegisterControlClass("RICHEDIT", CtlProc<RichCtl>, CS_DBLCLKS | CS_GLOBALCLASS, IDC_IBEAM);
}

}  // namespace pvctl
