// The edit control, single- and multi-line. Text is UTF-8; inside, positions are byte offsets
// that always fall on whole characters, and a CR LF pair counts as one step. The messages speak
// in characters, as the program's callers count them.

#include "platform/controls/ctlimpl.h"
#include "platform/base/textcase.h"
#include "platform/base/utf8.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pvctl {

// Implements a text edit control, single- or multi-line, whose window messages are routed through
// kMessages, together with the shared rows it begins with, to one handler method each. The
// handlers work on the UTF-8 text, a selection kept as anchor and caret byte offsets, and a cached
// list of laid-out lines. Edits go through replaceSel: it applies the case and length rules, saves
// undo state, patches the line list with relayout, and then calls changed to scroll the caret into
// view, repaint and notify the parent. Handlers that change the text wholesale, the geometry or
// the font set dirty, and layout rebuilds the list before any position, paint or key code reads
// it. Character counts from messages become byte offsets through bytePos on the way in and go back
// through charIndex on the way out.
static const int kDefaultLimit = 32767;  // characters a user may type before EM_LIMITTEXT
// Largest limit EM_LIMITTEXT can set; a request of zero, or one above this, is taken as this value
// (see onLimitText).
static const int kMaxLimit = 0x7FFFFFFE;
static const int kTabChars = 8;  // default tab stops: every eight average characters

// Per-window state of one edit control; TableControl supplies the window handle h, the style, the
// font and the message dispatch through kMessages.
struct EditCtl : TableControl<EditCtl> {
    // One displayed line as a byte range of text; lines is kept sorted by start, which the binary
    // search in lineIndexAt depends on.
    struct Line {
        int start;
        int len;  // without the line break
    };

    // The whole content in UTF-8; multi-line breaks are stored as CR LF (paste turns lone LFs into
    // that form), and a single-line control cuts inserted text at its first break.
    std::string text;
    // Selection ends as byte offsets on character boundaries; anchor stays put while caret follows
    // keys and the mouse, and either may be the larger, hence selMin and selMax.
    int anchor = 0;
    int caret = 0;
    // Counted in characters, not bytes; replaceSel truncates insertions so the character count
    // stays within it.
    int limit = kDefaultLimit;
    // Set by every change that passes through changed; cleared by WM_SETTEXT and settable with
    // EM_SETMODIFY.
    bool modified = false;
    // Nonzero means each character is drawn and measured as this code point, and copy and cut are
    // refused; only single-line controls take one.
    UINT pwChar = 0;
    int marginL = 1;
    int marginR = 1;
    // Rectangle from EM_SETRECT; while fmtSet is true, fmtRect returns it as is instead of
    // deriving one from the client area and the margins.
    RECT fmt{};
    bool fmtSet = false;
    // Index in lines of the top line on view; painting, posToPoint and pointToPos all measure rows
    // from it.
    int firstLine = 0;
    // Horizontal scroll in pixels, subtracted from each line's x in lineX; scrollCaret adjusts it
    // and WM_SETTEXT resets it.
    int xOff = 0;
    // One-level undo: a snapshot of the whole text and selection; undo swaps it with the current
    // state, so a second undo redoes.
    std::string undoText;
    int undoAnchor = 0;
    int undoCaret = 0;
    bool canUndo = false;
    bool typing = false;  // consecutive typing is one undo step
    // Valid only while dirty is false; layout rebuilds it and relayout patches it after an edit.
    std::vector<Line> lines;
    bool dirty = true;
    int lineH = 16;
    int tabW = 8 * kTabChars;
    // Set and cleared by the focus handlers; the caret exists only while it is true, so placeCaret
    // does nothing otherwise.
    bool focused = false;
    int goalX = -1;      // column kept while moving up and down
    bool wantV = false;  // WS_VSCROLL asked for: the bar shows whenever the text needs it

    // Takes its starting text from the window name; a password character is set only for
    // single-line controls, and the scroll bar is wanted only when WS_VSCROLL and ES_MULTILINE are
    // both present.
    EditCtl(HWND hw, const CREATESTRUCT* cs) : TableControl(hw)
    {
        if (cs && cs->lpszName) text = cs->lpszName;
        if (cs && (cs->style & ES_PASSWORD) && !(cs->style & ES_MULTILINE)) pwChar = '*';
        wantV = cs && (cs->style & WS_VSCROLL) && (cs->style & ES_MULTILINE);
        measureFont();
    }

    bool multi() const { return (style() & ES_MULTILINE) != 0; }
    // A multi-line control with neither ES_AUTOHSCROLL nor WS_HSCROLL wraps at the format width; a
    // single-line control never wraps.
    bool wraps() const { return multi() && !(style() & (ES_AUTOHSCROLL | WS_HSCROLL)); }
    bool readOnly() const { return (style() & ES_READONLY) != 0; }
    int selMin() const { return std::min(anchor, caret); }
    int selMax() const { return std::max(anchor, caret); }

    // lineH is kept at least 1, so the divisions by lineH in visibleLines and pointToPos cannot
    // divide by zero; tab stops fall every eight average widths, e.g. an average of 7 px gives
    // tabW 56.
    void measureFont()
    {
        TEXTMETRIC tm{};
        MeasureDC(currentFont()).GetTextMetrics(&tm);
        lineH = std::max<int>(1, tm.tmHeight);
        tabW = std::max<int>(1, tm.tmAveCharWidth) * kTabChars;
    }

    // ---- Characters, for the messages ----
    int charIndex(int pos) const { return CountChars(text.data(), size_t(std::clamp(pos, 0, int(text.size())))); }
    int charCount() const { return CountChars(text.data(), text.size()); }
    // from and to must be byte offsets on character boundaries with from <= to.
    int charsIn(int from, int to) const { return CountChars(text.data() + from, size_t(to - from)); }
    // Turns a character count from a message into a byte offset into text.
    int bytePos(int chars) const { return ByteOfChar(text, chars); }

    // Without EM_SETRECT, the client area inset by the margins. A single-line control is centred
    // vertically, e.g. a 30 px high client with lineH 16 leaves room 14, so top moves down 7 and
    // bottom is top + 16.
    RECT fmtRect()
    {
        if (fmtSet) return fmt;
        RECT rc;
        GetClientRect(h, &rc);
        rc.left += marginL;
        rc.right -= marginR;
        if (!multi()) {
            // One line, centred in what the client area leaves.
            int room = rc.bottom - rc.top - lineH;
            if (room > 0) rc.top += room / 2;
            rc.bottom = rc.top + lineH;
        }
        // The width is never negative, so layout and scrolling can take right - left as the room
        // available.
        if (rc.right < rc.left) rc.right = rc.left;
        return rc;
    }

    // ---- Text positions ----
    int next(int i) const
    {
        // Steps one character forward, or stays at the end of the text.
        int n = int(text.size());
        if (i >= n) return n;
        // A CR LF pair is one step, so the caret never lands between the CR and the LF.
        if (text[size_t(i)] == '\r' && i + 1 < n && text[size_t(i) + 1] == '\n') return i + 2;
        return NextChar(text, i);
    }
    // Mirror of next: one character back, a CR LF pair as a single step, never below 0.
    int prev(int i) const
    {
        if (i <= 0) return 0;
        if (i >= 2 && text[size_t(i) - 1] == '\n' && text[size_t(i) - 2] == '\r') return i - 2;
        return PrevChar(text, i);
    }
    // Turns any byte offset into a legal position: clamps it to the text, backs up over UTF-8
    // continuation bytes to the lead byte, then off the LF of a CR LF pair onto its CR. In
    // "a\r\nb", offset 2 (the LF) becomes 1.
    int snap(int i) const
    {
        i = std::clamp(i, 0, int(text.size()));
        while (i > 0 && i < int(text.size()) && PvIsUtf8Cont(text[size_t(i)])) --i;
        if (i > 0 && i < int(text.size()) && text[size_t(i)] == '\n' && text[size_t(i) - 1] == '\r') --i;
        return i;
    }

    // The bytes as drawn: the real text, or one pwChar per character, so a three-character
    // password shows as three pwChars whatever their byte lengths.
    std::string shown(int start, int len) const
    {
        if (!pwChar) return text.substr(size_t(start), size_t(len));
        std::string s;
        for (int i = start; i < start + len; i = NextChar(text, i)) PvAppendUtf8(s, pwChar);
        return s;
    }
    // Pixel width of a range in the current font, measured on its shown form so password text
    // measures as drawn.
    int extent(int start, int len) const
    {
        if (len <= 0) return 0;
        std::string s = shown(start, len);
        return MeasureDC(currentFont()).GetTextExtent(s.c_str(), int(s.size())).cx;
    }
    // The runs of text between tabs in [from, to), each with its x from `lineStart`: what is
    // measured is what is drawn, so the caret and the selection sit on the text.
    template <class F> int runs(int lineStart, int from, int to, F each) const
    {
        int x = 0;
        for (int a = lineStart; a < to;) {
            int b = a;
            // With a password character the whole range is one run, because shown replaces tabs
            // along with everything else.
            if (!pwChar)
                while (b < to && text[size_t(b)] != '\t') ++b;
            else
                b = to;
            int w = extent(a, b - a);
            // The callback gets the visible part of the run: its first position clipped to from,
            // its x (the run's x plus the width of any head before from) and its end.
            if (b > from && b > a) each(std::max(a, from), x + (a < from ? extent(a, from - a) : 0), b);
            x += w;
            // A tab moves x to the next multiple of tabW and its byte is skipped; with tabW 56 and
            // x 60, x becomes 112.
            if (b < to) x = (x / tabW + 1) * tabW, ++b;
            a = b;
        }
        // x at `to`, i.e. the width of [lineStart, to) with tab stops counted from the line's
        // start.
        return x;
    }
    // Width of the line's text from its start to pos.
    int span(int lineStart, int pos) const
    {
        return runs(lineStart, pos, pos, [](int, int, int) {});
    }

    // ---- Layout ----
    // Where the hard line break at or after `from` begins, looking no further than `upto`
    // (one more byte, so a CR LF pair split by `upto` is still seen); `upto` when none.
    int hardEnd(int from, int upto) const
    {
        int n = int(text.size());
        int lim = std::min(n, upto + 1);
        if (from >= lim) return std::min(upto, n);
        const void* p = memchr(text.data() + from, '\n', size_t(lim - from));
        if (!p) return std::min(upto, n);
        int k = int(static_cast<const char*>(p) - text.data());
        // The k > from test keeps a LF found at from itself from backing up past from.
        if (k > from && text[size_t(k) - 1] == '\r') --k;
        return std::min(k, std::min(upto, n));
    }

    // The line that starts at pos; *next gets where the following one starts, -1 after the last.
    // Only the text one line needs is measured, so the cost follows the line, not the paragraph.
    Line lineAt(int pos, int* next) const
    {
        int n = int(text.size());
        // A single-line control is one line holding the rest of the text.
        if (!multi()) {
            *next = -1;
            return {pos, n - pos};
        }
        int e = 0;
        // Without wrapping a line runs to the next hard break.
        if (!wraps()) {
            e = hardEnd(pos, n);
        } else {
            RECT fr = const_cast<EditCtl*>(this)->fmtRect();
            int maxW = std::max<LONG>(1, fr.right - fr.left);
            int good = pos;
            // Roughly two lines' worth of average characters per probe, at least 16: maxW 200 with
            // an average width of 7 gives 400 / 7 = 57 bytes.
            int step = std::max(16, 2 * maxW / std::max(1, tabW / kTabChars));
            for (;;) {
                // The probe is moved onto a character boundary; cand is the paragraph end if it
                // lies before the probe, otherwise the probe itself.
                int probe = snapForward(std::min(n, good + step));
                int cand = hardEnd(good, probe);
                // While the text up to cand fits, good advances and the step doubles, so long
                // paragraphs are crossed in few measurements.
                if (span(pos, cand) <= maxW) {
                    good = cand;
                    if (cand < probe || cand >= n) break;  // the rest of the paragraph fits
                    step *= 2;
                    continue;
                }
                // Too wide: the largest fitting prefix lies in (good, cand).
                int lo = good, hi = cand;
                // Halving keeps span(pos, lo) within maxW and span(pos, hi) beyond it, until hi is
                // the character right after lo.
                while (NextChar(text, lo) < hi) {
                    int mid = snapForward(lo + (hi - lo) / 2);
                    if (mid <= lo) mid = NextChar(text, lo);
                    if (mid >= hi) break;
                    if (span(pos, mid) <= maxW)
                        lo = mid;
                    else
                        hi = mid;
                }
                int fit = lo > pos ? lo : NextChar(text, pos);  // at least one character, so lines advance
                // Back up to the last blank so words stay whole.
                int b = fit;
                while (b > pos && text[size_t(b) - 1] != ' ' && text[size_t(b) - 1] != '\t') --b;
                if (b > pos) fit = b;
                *next = fit;
                return {pos, fit - pos};
            }
            // Reached only when the paragraph fit up to its hard break or the end of the text.
            e = good;
        }
        *next = e >= n ? -1 : e + (text[size_t(e)] == '\r' ? 2 : 1);
        return {pos, e - pos};
    }
    // Moves forward past continuation bytes to the next lead byte or the end of the text.
    int snapForward(int i) const
    {
        int n = int(text.size());
        while (i < n && PvIsUtf8Cont(text[size_t(i)])) ++i;
        return i;
    }

    // Since lineAt(0) on empty text returns an empty line and -1, the list always holds at least
    // one line afterwards, which the many lines[...] reads rely on. Text ending in CR LF gets an
    // empty last line, e.g. "a\r\n" lays out as lines at 0 and 3.
    void layout()
    {
        if (!dirty) return;
        dirty = false;
        lines.clear();
        for (int pos = 0, next = 0; next >= 0; pos = next) lines.push_back(lineAt(pos, &next));
        updateScrollBars();
    }

    // After [a, oldEnd) became [a, newEnd): lays out again from the line before the change until
    // a line starts where one started before, and keeps the rest shifted. A keystroke costs a
    // few lines however long the paragraph.
    void relayout(int a, int oldEnd, int newEnd)
    {
        // Without a valid cache there is nothing to patch, so the whole text is laid out.
        if (dirty || lines.empty()) {
            dirty = true;
            layout();
            return;
        }
        int delta = newEnd - oldEnd;
        // Lines before the one holding a are kept; starting one line earlier lets text that now
        // fits rejoin the line above.
        int li = lineIndexAt(a);
        if (li > 0) --li;  // a shortened word may now fit on the line before
        std::vector<Line> out(lines.begin(), lines.begin() + li);
        // lineAt depends only on the text from its start onward, so once a new line starts where
        // an old one started (shifted by delta) beyond the changed range, every later line is the
        // old one shifted.
        for (int pos = lines[size_t(li)].start, next = 0;; pos = next) {
            out.push_back(lineAt(pos, &next));
            if (next < 0) break;
            // Lines that start before newEnd lie inside the changed text and cannot be matched
            // against old ones.
            if (next < newEnd) continue;
            // E.g. inserting one byte at 10: a new line at 41 matches the old line at 40, and the
            // rest of the list is copied with 1 added to each start.
            auto it = std::lower_bound(lines.begin() + li + 1, lines.end(), next - delta,
                                       [](const Line& l, int p) { return l.start < p; });
            if (it != lines.end() && it->start == next - delta) {
                for (; it != lines.end(); ++it) out.push_back({it->start + delta, it->len});
                break;
            }
        }
        lines.swap(out);
        updateScrollBars();
    }

    // The last line that starts at or before pos (a position at a wrap point belongs to the
    // next line).
    int lineIndexAt(int pos) const
    {
        // upper_bound finds the first line starting after pos, and the one before it is the
        // answer; with starts 0, 10, 20 and pos 10 it returns 1. The max with 0 covers an empty
        // list.
        auto it = std::upper_bound(lines.begin(), lines.end(), pos, [](int p, const Line& l) { return p < l.start; });
        return std::max(0, int(it - lines.begin()) - 1);
    }

    // Lays out first, so the index is taken from an up-to-date list.
    int lineOf(int pos)
    {
        layout();
        return lineIndexAt(pos);
    }

    // Whole lines that fit the format height, at least one; a 100 px tall format with lineH 16
    // gives 6.
    int visibleLines()
    {
        RECT fr = fmtRect();
        return std::max<int>(1, (fr.bottom - fr.top) / lineH);
    }

    // The x where a line's text begins: the format's left minus the horizontal scroll, or right-
    // or centre-aligned when the line is narrower than the room. Centring a 80 px line in 200 px
    // gives fr.left + 60.
    int lineX(int line)
    {
        const Line& l = lines[size_t(line)];
        RECT fr = fmtRect();
        int w = span(l.start, l.start + l.len);
        DWORD st = style();
        int avail = fr.right - fr.left;
        int x = fr.left - xOff;
        // Alignment applies unless a single-line ES_AUTOHSCROLL control is scrolled; an aligned
        // line ignores xOff.
        if (w < avail && (!(st & ES_AUTOHSCROLL) || multi() || xOff == 0)) {
            if (st & ES_RIGHT)
                x = fr.right - w - 1;
            else if (st & ES_CENTER)
                x = fr.left + (avail - w) / 2;
        }
        return x;
    }

    // A pos past the line's text, such as one on its break, is placed at the end of the text; y is
    // relative to firstLine, so lines scrolled off get a y outside the format.
    POINT posToPoint(int pos)
    {
        int li = lineOf(pos);
        const Line& l = lines[size_t(li)];
        RECT fr = fmtRect();
        int x = lineX(li) + span(l.start, std::min(pos, l.start + l.len));
        int y = fr.top + (li - firstLine) * lineH;
        return POINT{x, y};
    }

    int pointToPos(POINT p)
    {
        layout();
        RECT fr = fmtRect();
        int li = multi() ? firstLine + (p.y - fr.top) / lineH : 0;
        // Integer division rounds a small negative offset to 0, e.g. -5 / 16 is 0, so a point just
        // above the format is sent to the line before firstLine explicitly.
        if (p.y < fr.top && multi()) li = firstLine - 1;
        li = std::clamp(li, 0, int(lines.size()) - 1);
        const Line& l = lines[size_t(li)];
        int x = p.x - lineX(li);
        // The character under x, by halving over character boundaries; then its nearer edge.
        int lo = l.start, hi = l.start + l.len;
        // Left of the text gives its start, right of it gives its end, so the halving below only
        // runs when x lies inside the line.
        if (x <= 0) return lo;
        if (span(l.start, hi) <= x) return hi;
        // The halving keeps span(lo) <= x < span(hi) until lo and hi are adjacent characters.
        while (NextChar(text, lo) < hi) {
            int mid = snapForward(lo + (hi - lo) / 2);
            if (mid >= hi) mid = PrevChar(text, hi);
            if (mid <= lo) break;
            if (span(l.start, mid) <= x)
                lo = mid;
            else
                hi = mid;
        }
        // With a character covering x 40 to 50, x 44 picks its left edge and x 46 its right; a tie
        // picks the right.
        return x - span(l.start, lo) < span(l.start, hi) - x ? lo : hi;
    }

    // ---- Scrolling ----
    void updateScrollBars()
    {
        // The range covers every line and the page is the visible count, so when all lines fit the
        // thumb fills the bar; the position is firstLine.
        if (!wantV) return;
        SCROLLINFO si{
            sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, int(lines.size()) - 1, UINT(visibleLines()), firstLine, 0};
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }

    // Clamps the top line to an existing one; when it changes, the bar, the whole window and the
    // caret are refreshed.
    void setFirstLine(int fl)
    {
        layout();
        fl = std::clamp(fl, 0, std::max(0, int(lines.size()) - 1));
        if (fl == firstLine) return;
        firstLine = fl;
        updateScrollBars();
        InvalidateRect(h, nullptr, TRUE);
        placeCaret();
    }

    // Brings the caret's line into view with the least vertical scroll, then for non-wrapping text
    // adjusts xOff; the caret is placed last, after any scroll.
    void scrollCaret()
    {
        layout();
        int li = lineOf(caret);
        if (multi()) {
            int vis = visibleLines();
            if (li < firstLine)
                setFirstLine(li);
            else if (li >= firstLine + vis)
                setFirstLine(li - vis + 1);
        }
        RECT fr = fmtRect();
        // A window not sized yet shows nothing: the caret is brought into view once it has a size,
        // so that text which fits is not left scrolled by a caret placed before.
        if (!wraps() && fr.right - fr.left > 1) {
            int avail = fr.right - fr.left;
            const Line& l = lines[size_t(li)];
            int cx = span(l.start, caret);
            int old = xOff;
            // Scrolling keeps a quarter of the width beyond the caret: with avail 200, xOff 0 and
            // the caret at 250, xOff becomes 250 - 200 + 50 = 100.
            if (cx - xOff > avail - 1)
                xOff = cx - avail + std::max(1, avail / 4);
            else if (cx < xOff)
                xOff = std::max(0, cx - avail / 4);
            // If every line on view fits the width, the horizontal scroll is dropped entirely.
            if (xOff > 0 && visibleLinesFit(avail)) xOff = 0;
            if (xOff != old) InvalidateRect(h, nullptr, TRUE);
        }
        placeCaret();
    }

    // Whether every line on view fits the width: then nothing is scrolled out to the left.
    bool visibleLinesFit(int avail)
    {
        // A single-line control checks only its one line.
        const int last = multi() ? std::min(int(lines.size()), firstLine + visibleLines()) : 1;
        for (int i = multi() ? firstLine : 0; i < last; ++i) {
            const Line& l = lines[size_t(i)];
            if (span(l.start, l.start + l.len) > avail - 1) return false;
        }
        return true;
    }

    // Moves the system caret to the caret's position; the caret is only created while focused.
    void placeCaret()
    {
        if (!focused) return;
        layout();
        POINT p = posToPoint(caret);
        SetCaretPos(p.x, p.y);
    }

    // ---- Changes ----
    void saveUndo(bool merge)
    {
        if (merge && typing) return;
        undoText = text;
        undoAnchor = anchor;
        undoCaret = caret;
        canUndo = true;
        typing = merge;
    }

    // The text changed: a layout already brought up to date, or (dirty) made afresh.
    void changed(bool notify)
    {
        modified = true;
        layout();
        scrollCaret();
        InvalidateRect(h, nullptr, TRUE);
        if (notify) {
            NotifyParent(h, EN_UPDATE);
            NotifyParent(h, EN_CHANGE);
        }
    }

    // Replaces the selection; answers false when nothing of it fits the limit.
    bool replaceSel(std::string ins, bool undoable, bool merge = false)
    {
        DWORD st = style();
        // A single-line control keeps only what comes before the first CR or LF.
        if (!multi()) {
            size_t nl = ins.find_first_of("\r\n");
            if (nl != std::string::npos) ins.resize(nl);
        }
        if (st & ES_UPPERCASE) ins = PvUpperCase(ins);
        if (st & ES_LOWERCASE) ins = PvLowerCase(ins);
        int a = selMin(), b = selMax();
        // The limit counts characters; a CR LF pair counts two, as callers measure it.
        int room = limit - (charCount() - charsIn(a, b));
        bool cut = false;
        if (CountChars(ins.data(), ins.size()) > room) {
            // When the text already exceeds the limit, room is negative and the insertion shrinks
            // to nothing.
            int k = ByteOfChar(ins, std::max(0, room));
            // Never keep half a line break.
            if (k > 0 && ins[size_t(k) - 1] == '\r' && size_t(k) < ins.size() && ins[size_t(k)] == '\n') --k;
            ins.resize(size_t(k));
            cut = true;
        }
        // EN_MAXTEXT is sent before any change, also when nothing of the insertion survives.
        if (cut) NotifyParent(h, EN_MAXTEXT);
        // Deleting an empty selection with nothing to insert changes nothing; the answer is false
        // only if truncation removed text.
        if (ins.empty() && a == b) return !cut;
        if (undoable)
            saveUndo(merge);
        else {
            // A change that is not undoable drops the undo snapshot, so a later undo cannot
            // restore a state from before it.
            canUndo = false;
            typing = false;
        }
        text.replace(size_t(a), size_t(b - a), ins);
        anchor = caret = a + int(ins.size());
        goalX = -1;
        // The old range [a, b) now spans [a, a + ins.size()).
        relayout(a, b, caret);
        changed(true);
        return true;
    }

    // Both ends are snapped onto legal positions; an unchanged selection only scrolls when asked,
    // while a changed one ends the typing run so the next keystroke starts a new undo step.
    void setSel(int a, int c, bool scroll)
    {
        a = snap(a);
        c = snap(c);
        if (a == anchor && c == caret) {
            if (scroll) scrollCaret();
            return;
        }
        anchor = a;
        caret = c;
        typing = false;
        InvalidateRect(h, nullptr, TRUE);
        if (scroll)
            scrollCaret();
        else
            placeCaret();
    }

    // ---- Clipboard ----
    void copy()
    {
        // Nothing is copied from a password control or from an empty selection.
        if (pwChar || selMin() == selMax()) return;
        std::string s = text.substr(size_t(selMin()), size_t(selMax() - selMin()));
        ClipboardSetText(h, s);
    }
    // Pasted text goes through replaceSel, so a single-line control keeps only the first line and
    // the limit applies.
    void paste()
    {
        if (readOnly()) return;
        std::string s;
        if (!ClipboardGetText(h, &s)) return;
        if (multi()) {
            // Lone line feeds become CR LF, the form multi-line text keeps.
            std::string t;
            for (size_t i = 0; i < s.size(); ++i) {
                // "a\nb" becomes "a\r\nb", while "a\r\nb" is left unchanged.
                if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) t += '\r';
                t += s[i];
            }
            s.swap(t);
        }
        replaceSel(s, true);
    }

    // ---- Painting ----
    void paint(HDC hdc) override
    {
        layout();
        CDC* dc = CDC::FromHandle(hdc);
        RECT rc;
        GetClientRect(h, &rc);
        // Read-only or disabled controls ask the parent for its static-control colours, editable
        // ones for its edit colours.
        bool grey = readOnly() || !IsWindowEnabled(h);
        HBRUSH br = ParentCtlColor(h, hdc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
        COLORREF fg = dc->GetTextColor();
        if (br) dc->FillRect(&rc, CBrush::FromHandle(br));
        if (!IsWindowEnabled(h)) fg = GetSysColor(COLOR_GRAYTEXT);
        dc->SelectObject(reinterpret_cast<HGDIOBJ>(currentFont()));
        dc->SetBkMode(TRANSPARENT);
        RECT fr = fmtRect();
        dc->SaveDC();
        // Multi-line text is clipped to the format rectangle; single-line text may run down to the
        // bottom of the client area.
        dc->IntersectClipRect(fr.left, fr.top, fr.right, multi() ? fr.bottom : std::max(fr.bottom, rc.bottom));
        bool showSel = focused || (style() & ES_NOHIDESEL);
        int s0 = selMin(), s1 = selMax();
        // One extra line is drawn so a partly visible line at the bottom is shown, clipped.
        int vis = visibleLines() + 1;
        for (int li = firstLine; li < int(lines.size()) && li < firstLine + vis; ++li) {
            const Line& l = lines[size_t(li)];
            int x = lineX(li);
            int y = fr.top + (li - firstLine) * lineH;
            // The selection clipped to this line: a line [10, 20) and a selection [15, 30) give 15
            // and 20.
            int a = std::clamp(s0, l.start, l.start + l.len), b = std::clamp(s1, l.start, l.start + l.len);
            // Each segment is drawn run by run through runs, and its highlight width comes from
            // span, so the highlight and the glyphs share one measure.
            auto seg = [&](int from, int to, bool sel) {
                if (to <= from) return;
                if (sel) {
                    int x0 = x + span(l.start, from);
                    dc->FillSolidRect(x0, y, x + span(l.start, to) - x0, lineH, GetSysColor(COLOR_HIGHLIGHT));
                    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
                } else {
                    dc->SetTextColor(fg);
                }
                runs(l.start, from, to, [&](int a, int ax, int b) {
                    std::string s = shown(a, b - a);
                    dc->TextOut(x + ax, y, s.c_str(), int(s.size()));
                });
            };
            if (showSel && s0 != s1) {
                seg(l.start, a, false);
                seg(a, b, true);
                seg(b, l.start + l.len, false);
                // A selected line break shows as a small block.
                if (s0 <= l.start + l.len && s1 > l.start + l.len && li + 1 < int(lines.size()))
                    dc->FillSolidRect(x + span(l.start, l.start + l.len), y, 4, lineH, GetSysColor(COLOR_HIGHLIGHT));
            } else {
                seg(l.start, l.start + l.len, false);
            }
        }
        dc->RestoreDC(-1);
    }

    // ---- Keys ----
    int wordLeft(int i) const
    {
        while (i > 0 && isspace(static_cast<unsigned char>(text[size_t(i) - 1]))) i = prev(i);
        while (i > 0 && !isspace(static_cast<unsigned char>(text[size_t(i) - 1]))) i = prev(i);
        // Skips back over blanks, then over the word before them; in "ab cd", from 5 it lands on 3
        // and from 3 on 0.
        return i;
    }
    // Skips the rest of the word, then the blanks after it; in "ab cd", from 0 it lands on 3. CR
    // LF counts as blank and is stepped as one pair.
    int wordRight(int i) const
    {
        int n = int(text.size());
        while (i < n && !isspace(static_cast<unsigned char>(text[size_t(i)]))) i = next(i);
        while (i < n && isspace(static_cast<unsigned char>(text[size_t(i)]))) i = next(i);
        return i;
    }

    // Moves the caret for navigation keys and ends with setSel, which extends from the anchor
    // while Shift is held and collapses the selection otherwise; Delete and Insert act and return
    // early.
    void keyDown(UINT vk)
    {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        layout();
        int to = caret;
        bool vertical = false;
        switch (vk) {
        case VK_LEFT:
            // Without Shift, an existing selection collapses to its near end instead of moving.
            if (!shift && anchor != caret)
                to = selMin();
            else
                to = ctrl ? wordLeft(caret) : prev(caret);
            break;
        case VK_RIGHT:
            if (!shift && anchor != caret)
                to = selMax();
            else
                to = ctrl ? wordRight(caret) : next(caret);
            break;
        // Home and End go to the start and the end of the caret's line, not counting its break;
        // with Ctrl, to the ends of the text.
        case VK_HOME: to = ctrl ? 0 : lines[size_t(lineOf(caret))].start; break;
        case VK_END: {
            if (ctrl) {
                to = int(text.size());
                break;
            }
            const Line& l = lines[size_t(lineOf(caret))];
            to = l.start + l.len;
            break;
        }
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            // A single-line control sends Up and PageUp to the start of the text, Down and
            // PageDown to its end.
            if (!multi()) {
                if (vk == VK_UP || vk == VK_PRIOR)
                    to = 0;
                else
                    to = int(text.size());
                break;
            }
            vertical = true;
            int li = lineOf(caret);
            POINT p = posToPoint(caret);
            // The x of the first vertical move is kept in goalX, so passing short lines does not
            // lose the column.
            if (goalX < 0) goalX = p.x;
            // A page moves one line less than the visible count, so one line stays on view.
            int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, visibleLines() - 1);
            int nl = li + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
            nl = std::clamp(nl, 0, int(lines.size()) - 1);
            // Page keys scroll the view by the same number of lines, so the caret keeps its screen
            // row.
            if (vk == VK_PRIOR || vk == VK_NEXT) setFirstLine(firstLine + (nl - li));
            RECT fr = fmtRect();
            // Aims at the middle of the target row, measured from the possibly new firstLine.
            to = pointToPos(POINT{goalX, fr.top + (nl - firstLine) * lineH + lineH / 2});
            break;
        }
        case VK_DELETE:
            if (readOnly()) return;
            // Shift+Delete cuts the selection; with nothing selected it does nothing.
            if (shift) {
                if (selMin() != selMax()) {
                    copy();
                    replaceSel("", true);
                }
                return;
            }
            // With no selection the next character, or with Ctrl the rest of the word and its
            // blanks, is selected and then deleted as one undoable step.
            if (anchor == caret) {
                if (caret >= int(text.size())) return;
                anchor = ctrl ? wordRight(caret) : next(caret);
            }
            replaceSel("", true);
            return;
        // Ctrl+Insert copies and Shift+Insert pastes.
        case VK_INSERT:
            if (ctrl)
                copy();
            else if (shift)
                paste();
            return;
        default: return;
        }
        if (!vertical) goalX = -1;
        // Shift keeps the anchor, extending the selection to the new caret.
        setSel(shift ? anchor : to, to, true);
    }

    // Control codes for the Ctrl shortcuts come first, so select-all and copy also work when
    // read-only; paste and undo check read-only themselves.
    void charIn(UINT ch)
    {
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        switch (ch) {
        case 1: setSel(0, int(text.size()), true); return;  // Ctrl+A
        case 3: copy(); return;                             // Ctrl+C
        case 22: paste(); return;                           // Ctrl+V
        case 24:
            if (!readOnly() && !pwChar) {
                copy();
                replaceSel("", true);
            }
            return;               // Ctrl+X
        case 26: undo(); return;  // Ctrl+Z
        default: break;
        }
        if (readOnly()) return;
        // Backspace deletes the character, or with Ctrl the word, before the caret, or the
        // selection if there is one.
        if (ch == 8) {
            if (anchor == caret) {
                if (caret == 0) return;
                anchor = ctrl ? wordLeft(caret) : prev(caret);
            }
            replaceSel("", true);
            return;
        }
        if (ch == 127) return;
        if (ch == '\r' || ch == '\n') {
            // Enter inserts CR LF only in a multi-line control, as an unmerged edit, so each Enter
            // is its own undo step.
            if (multi()) replaceSel("\r\n", true);
            return;
        }
        if (ch == '\t') {
            if (multi()) replaceSel("\t", true, true);
            return;
        }
        // Other control codes, such as Escape, are ignored.
        if (ch < 32) return;
        // ES_NUMBER accepts only the digits 0 to 9 and beeps at anything else.
        if ((style() & ES_NUMBER) && (ch < '0' || ch > '9')) {
            MessageBeep(0);
            return;
        }
        std::string s;
        PvAppendUtf8(s, ch);
        // Typed characters are merged into one undo step until the selection moves or another kind
        // of edit occurs.
        replaceSel(s, true, true);
    }

    // Swaps text and selection with the snapshot; the whole text is laid out again because the
    // changed region is not known.
    bool undo()
    {
        if (!canUndo || readOnly()) return false;
        std::string t = text;
        int a = anchor, c = caret;
        text = undoText;
        anchor = undoAnchor;
        caret = undoCaret;
        undoText = t;
        undoAnchor = a;
        undoCaret = c;
        typing = false;
        dirty = true;
        changed(true);
        return true;
    }

    // The messages, one method each; kMessages says which answers which.

    bool hidesCaretToPaint() const override { return focused; }
    // A new size changes the wrap width and the room, so the layout is rebuilt and the caret
    // brought back into view.
    void onSize(UINT, WPARAM, LPARAM)
    {
        dirty = true;
        layout();
        scrollCaret();
        InvalidateRect(h, nullptr, TRUE);
    }
    // Remeasures line height and tab width; a focused control recreates its caret at the new line
    // height. LOWORD(lp) is the redraw flag of WM_SETFONT.
    void onSetFont(UINT, WPARAM wp, LPARAM lp)
    {
        font = reinterpret_cast<HFONT>(wp);
        measureFont();
        dirty = true;
        if (focused) {
            DestroyCaret();
            CreateCaret(h, nullptr, 1, lineH);
            ShowCaret(h);
        }
        placeCaret();
        if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
    }
    // Replaces the whole text and resets the selection, scroll, undo and modified flag; a null
    // lParam gives empty text.
    LRESULT onSetText(UINT, WPARAM, LPARAM lp)
    {
        std::string s = lp ? reinterpret_cast<LPCTSTR>(lp) : "";
        text.swap(s);
        anchor = caret = 0;
        firstLine = 0;
        xOff = 0;
        canUndo = false;
        typing = false;
        modified = false;
        dirty = true;
        layout();
        placeCaret();
        InvalidateRect(h, nullptr, TRUE);
        // Multi-line edits stay quiet when the program sets their text.
        if (!multi()) {
            NotifyParent(h, EN_UPDATE);
            NotifyParent(h, EN_CHANGE);
        }
        return TRUE;
    }
    LRESULT onGetText(UINT, WPARAM wp, LPARAM lp) { return CopyText(text, wp, lp); }
    LRESULT onGetTextLength(UINT, WPARAM, LPARAM) { return LRESULT(text.size()); }
    // lp is the message the dialog manager is asking about, if any.
    LRESULT onGetDlgCode(UINT, WPARAM, LPARAM lp)
    {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multi()) code |= DLGC_WANTALLKEYS;
        // In a dialog, Tab and Esc stay the dialog's, and so does Enter without ES_WANTRETURN.
        if (const MSG* m = reinterpret_cast<const MSG*>(lp);
            multi() && m && m->message == WM_KEYDOWN &&
            (m->wParam == VK_TAB || m->wParam == VK_ESCAPE || (m->wParam == VK_RETURN && !(style() & ES_WANTRETURN))))
            code &= ~LRESULT(DLGC_WANTALLKEYS);
        return code;
    }
    // The caret is 1 px wide and one line tall; the repaint shows the selection, which a control
    // without ES_NOHIDESEL hides while unfocused.
    void onSetFocus(UINT, WPARAM, LPARAM)
    {
        focused = true;
        CreateCaret(h, nullptr, 1, lineH);
        placeCaret();
        ShowCaret(h);
        if (!(style() & ES_NOHIDESEL)) InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_SETFOCUS);
    }
    // Drops the caret and any mouse drag; without ES_NOHIDESEL the repaint hides the selection.
    void onKillFocus(UINT, WPARAM, LPARAM)
    {
        focused = false;
        stopTracking();
        DestroyCaret();
        if (!(style() & ES_NOHIDESEL)) InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_KILLFOCUS);
    }
    void onEnable(UINT, WPARAM, LPARAM) { InvalidateRect(h, nullptr, TRUE); }
    void onKeyDown(UINT, WPARAM wp, LPARAM) { keyDown(UINT(wp)); }
    void onChar(UINT, WPARAM wp, LPARAM) { charIn(UINT(wp)); }
    // A click moves the caret there, or with Shift extends the selection, and starts a drag that
    // onMouseMove follows.
    void onLButtonDown(UINT, WPARAM wp, LPARAM lp)
    {
        if (GetFocus() != h) SetFocus(h);
        // SetFocus runs focus handlers, here and in the parent, that may destroy the window; if it
        // is gone nothing more is done.
        if (!IsWindow(h)) return;
        int pos = pointToPos(lpPoint(lp));
        bool shift = (wp & MK_SHIFT) != 0;
        goalX = -1;
        setSel(shift ? anchor : pos, pos, true);
        SetCapture(h);
        tracking = true;
    }
    // Selects the non-blank run under the pointer plus the spaces after it; a double click in
    // "two" within "one two  three" selects "two  ".
    void onLButtonDblClk(UINT, WPARAM, LPARAM lp)
    {
        int pos = pointToPos(lpPoint(lp));
        int a = pos, b = pos;
        while (a > 0 && !isspace(static_cast<unsigned char>(text[size_t(a) - 1]))) a = prev(a);
        while (b < int(text.size()) && !isspace(static_cast<unsigned char>(text[size_t(b)]))) b = next(b);
        while (b < int(text.size()) && text[size_t(b)] == ' ') ++b;  // the word and its trailing blanks
        setSel(a, b, true);
    }
    // While dragging, the anchor stays and the caret follows the pointer, scrolling as needed.
    void onMouseMove(UINT, WPARAM, LPARAM lp)
    {
        if (tracking) setSel(anchor, pointToPos(lpPoint(lp)), true);
    }
    void onLButtonUp(UINT, WPARAM, LPARAM) { stopTracking(); }
    // Scrolling keeps the last line at the bottom at most.
    void scrollTo(int fl) { setFirstLine(std::min(fl, std::max(0, int(lines.size()) - visibleLines()))); }
    // ScrollTarget turns the scroll-bar request into a top line, and scrollTo keeps the last line
    // from rising above the bottom.
    void onVScroll(UINT, WPARAM wp, LPARAM)
    {
        scrollTo(ScrollTarget(wp, firstLine, visibleLines(), int(lines.size())));
    }
    // Three lines per wheel notch: a delta of 120 moves the top line up by 3, a negative one moves
    // it down.
    void onMouseWheel(UINT, WPARAM wp, LPARAM)
    {
        if (multi()) scrollTo(firstLine - 3 * short(HIWORD(wp)) / WHEEL_DELTA);
    }
    void onCopy(UINT, WPARAM, LPARAM) { copy(); }
    // Refused for read-only and password controls, like Ctrl+X.
    void onCut(UINT, WPARAM, LPARAM)
    {
        if (readOnly() || pwChar) return;
        copy();
        replaceSel("", true);
    }
    void onPaste(UINT, WPARAM, LPARAM) { paste(); }
    void onClear(UINT, WPARAM, LPARAM)
    {
        if (!readOnly()) replaceSel("", true);
    }
    LRESULT onUndo(UINT, WPARAM, LPARAM) { return undo(); }
    LRESULT onCanUndo(UINT, WPARAM, LPARAM) { return canUndo; }
    void onEmptyUndoBuffer(UINT, WPARAM, LPARAM)
    {
        canUndo = false;
        typing = false;
    }
    // The selection ends are answered as character positions, lower first.
    LRESULT onGetSel(UINT, WPARAM wp, LPARAM lp) { return AnswerSel(charIndex(selMin()), charIndex(selMax()), wp, lp); }
    // A start of -1 collapses the selection at the caret; ends that are negative or past the text
    // go to its end, so (0, -1) selects all. The second value becomes the caret.
    void onSetSel(UINT, WPARAM wp, LPARAM lp)
    {
        int a = int(wp), b = int(lp);
        if (a == -1) return setSel(caret, caret, false);
        int n = charCount();
        if (b < 0 || b > n) b = n;
        if (a < 0 || a > n) a = n;
        goalX = -1;
        setSel(bytePos(a), bytePos(b), false);
    }
    // A nonzero wParam makes the replacement undoable.
    void onReplaceSel(UINT, WPARAM wp, LPARAM lp) { replaceSel(lp ? reinterpret_cast<LPCTSTR>(lp) : "", wp != 0); }
    LRESULT onGetModify(UINT, WPARAM, LPARAM) { return modified; }
    void onSetModify(UINT, WPARAM wp, LPARAM) { modified = wp != 0; }
    void onLimitText(UINT, WPARAM wp, LPARAM)
    {
        limit = (wp == 0 || wp > WPARAM(kMaxLimit)) ? kMaxLimit : int(wp);  // characters
    }
    LRESULT onGetLimitText(UINT, WPARAM, LPARAM) { return limit; }
    // The background colour depends on read-only, so the control is repainted.
    LRESULT onSetReadOnly(UINT, WPARAM wp, LPARAM)
    {
        setStyleBits(ES_READONLY, wp ? ES_READONLY : 0);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    // Ignored by multi-line controls; zero turns the password display off. Widths change with it,
    // so the layout is rebuilt.
    void onSetPasswordChar(UINT, WPARAM wp, LPARAM)
    {
        if (multi()) return;
        pwChar = UINT(wp);
        setStyleBits(ES_PASSWORD, pwChar ? ES_PASSWORD : 0);
        dirty = true;
        InvalidateRect(h, nullptr, TRUE);
    }
    LRESULT onGetPasswordChar(UINT, WPARAM, LPARAM) { return pwChar; }
    // A null rectangle returns to the one derived from the client area; only EM_SETRECT repaints.
    void onSetRect(UINT msg, WPARAM, LPARAM lp)
    {
        const RECT* r = reinterpret_cast<const RECT*>(lp);
        if (r) fmt = *r;
        fmtSet = r != nullptr;
        dirty = true;
        layout();
        if (msg == EM_SETRECT) InvalidateRect(h, nullptr, TRUE);
        placeCaret();
    }
    void onGetRect(UINT, WPARAM, LPARAM lp)
    {
        if (lp) *reinterpret_cast<RECT*>(lp) = fmtRect();
    }
    void onSetMargins(UINT, WPARAM wp, LPARAM lp)
    {
        // EC_USEFONTINFO gives half the width of "x" plus one: 7 px gives a margin of 4.
        int avg = MeasureDC(currentFont()).GetTextExtent("x", 1).cx / 2 + 1;
        if (wp & EC_LEFTMARGIN) marginL = LOWORD(lp) == EC_USEFONTINFO ? avg : LOWORD(lp);
        if (wp & EC_RIGHTMARGIN) marginR = HIWORD(lp) == EC_USEFONTINFO ? avg : HIWORD(lp);
        dirty = true;
        InvalidateRect(h, nullptr, TRUE);
    }
    LRESULT onGetMargins(UINT, WPARAM, LPARAM) { return MAKELONG(marginL, marginR); }
    // Always at least 1, since layout never leaves the list empty.
    LRESULT onGetLineCount(UINT, WPARAM, LPARAM)
    {
        layout();
        return LRESULT(lines.size());
    }
    LRESULT onFirstVisible(UINT, WPARAM, LPARAM) { return multi() ? firstLine : 0; }
    // A negative wParam asks for the line of the selection's start.
    LRESULT onLineFromChar(UINT, WPARAM wp, LPARAM) { return lineOf(int(wp) < 0 ? selMin() : bytePos(int(wp))); }
    // A negative wParam means the caret's line; an index past the last line gives -1.
    LRESULT onLineIndex(UINT, WPARAM wp, LPARAM)
    {
        layout();
        int li = int(wp) < 0 ? lineOf(caret) : int(wp);
        if (li >= int(lines.size())) return -1;
        return charIndex(lines[size_t(li)].start);
    }
    // wParam is a character index, not a line number; the answer is the characters of the line
    // holding it, without its break.
    LRESULT onLineLength(UINT, WPARAM wp, LPARAM)
    {
        layout();
        const Line& l = lines[size_t(lineOf(int(wp) < 0 ? caret : bytePos(int(wp))))];
        return charsIn(l.start, l.start + l.len);
    }
    // The first WORD of the buffer holds its capacity; the line's bytes are copied without a
    // terminator and their count is returned.
    LRESULT onGetLine(UINT, WPARAM wp, LPARAM lp)
    {
        layout();
        char* buf = reinterpret_cast<char*>(lp);
        if (!buf || int(wp) < 0 || int(wp) >= int(lines.size())) return 0;
        WORD room;
        memcpy(&room, buf, sizeof room);
        const Line& l = lines[wp];
        int n = std::min<int>(l.len, room);
        memcpy(buf, text.data() + l.start, size_t(n));
        return n;
    }
    // lParam is the number of lines to scroll, negative for up.
    LRESULT onLineScroll(UINT, WPARAM, LPARAM lp)
    {
        if (multi()) scrollTo(firstLine + int(lp));
        return TRUE;
    }
    // The low word is the number of lines actually scrolled, e.g. 0 for SB_LINEUP at the top; the
    // high word is TRUE.
    LRESULT onScroll(UINT, WPARAM wp, LPARAM)
    {
        if (!multi()) return 0;
        int before = firstLine;
        int d = 0;
        switch (wp) {
        case SB_LINEUP: d = -1; break;
        case SB_LINEDOWN: d = 1; break;
        case SB_PAGEUP: d = -visibleLines(); break;
        case SB_PAGEDOWN: d = visibleLines(); break;
        default: return 0;
        }
        scrollTo(firstLine + d);
        return MAKELONG(firstLine - before, TRUE);
    }
    LRESULT onScrollCaret(UINT, WPARAM, LPARAM)
    {
        scrollCaret();
        return TRUE;
    }
    // Packs the client x and y of the character's position.
    LRESULT onPosFromChar(UINT, WPARAM wp, LPARAM)
    {
        POINT p = posToPoint(bytePos(std::max(0, int(wp))));
        return MAKELONG(p.x, p.y);
    }
    // Low word is the character index, high word the line holding it.
    LRESULT onCharFromPos(UINT, WPARAM, LPARAM lp)
    {
        int pos = pointToPos(lpPoint(lp));
        return MAKELONG(charIndex(pos), lineOf(pos));
    }

    // Appends the handlers of this control to the shared rows.
    static constexpr Row kMessages[] = {PV_TEXT_EDIT_ROWS,
                                        Row(WM_ENABLE, &Self::onEnable),
                                        Row(WM_LBUTTONDBLCLK, &Self::onLButtonDblClk),
                                        Row(EM_SETPASSWORDCHAR, &Self::onSetPasswordChar),
                                        Row(EM_GETPASSWORDCHAR, &Self::onGetPasswordChar),
                                        Row(EM_GETRECT, &Self::onGetRect),
                                        Row(EM_SETMARGINS, &Self::onSetMargins),
                                        Row(EM_GETMARGINS, &Self::onGetMargins),
                                        Row(EM_LINELENGTH, &Self::onLineLength),
                                        Row(EM_GETLINE, &Self::onGetLine),
                                        Row(EM_LINESCROLL, &Self::onLineScroll)};
};

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to reach onLButtonDblClk; the cursor is the I-beam.
void RegisterEdit() { RegisterControlClass(WC_EDIT, CtlProc<EditCtl>, CS_DBLCLKS | CS_GLOBALCLASS, IDC_IBEAM); }

}  // namespace pvctl
