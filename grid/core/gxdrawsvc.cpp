/*
 * Lays out, measures and draws cell text, and provides pattern bitmaps, frame and fill helpers,
 * bitmap conversion and choice-list parsing. One shared CGXDrawingAndFormatting is created on
 * first use in the library state. Its drawing, ellipsis and hit-test methods all lay text out
 * through LayoutText and BreakTextIntoLines, so they agree on where each line starts and sits.
 * Rotated text and number formatting are handed to implementations fetched at call time; without
 * one, drawing returns FALSE and formatting copies the text. Choice lists are lines separated by
 * CR/LF, LF or CR, with tab-separated fields, read through CGXChoiceListReader.
 */
#include "grid/core/gxdrawsvc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "grid/core/gxcolor.h"
#include "grid/core/gxfont.h"
#include "grid/core/gxformat.h"
#include "grid/core/gxuattr.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstyle.h"
#include "platform/controls/mappedbitmap.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/globalmem.h"
#include "platform/sys/system.h"
#include "platform/base/utf8.h"
#include "platform/gdi/dcguard.h"

namespace {

// 41 patterns of eight bytes each, one byte per pixel row of an 8x8 monochrome image; GetPattern
// turns index 0 to 40 into a bitmap.
const BYTE kPatterns[41][8] = {
    {0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11}, {0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa},
    {0xbb, 0xee, 0xbb, 0xee, 0xbb, 0xee, 0xbb, 0xee}, {0xee, 0xff, 0xbb, 0xff, 0xee, 0xff, 0xbb, 0xff},
    {0xff, 0xff, 0xee, 0xff, 0xff, 0xff, 0xbb, 0xff}, {0xfb, 0xff, 0xbf, 0xff, 0xfa, 0xff, 0xaf, 0xff},
    {0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00}, {0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc},
    {0x55, 0xcc, 0x99, 0x44, 0x55, 0xcc, 0x99, 0x44}, {0x44, 0x99, 0xcc, 0x55, 0x44, 0x99, 0xcc, 0x55},
    {0x55, 0x55, 0x99, 0x99, 0x55, 0x55, 0x99, 0x99}, {0x55, 0x00, 0x99, 0x00, 0x55, 0x00, 0x99, 0x00},
    {0xff, 0x00, 0xff, 0xff, 0xff, 0x00, 0xff, 0xff}, {0xdd, 0xdd, 0xdd, 0xdd, 0xdd, 0xdd, 0xdd, 0xdd},
    {0xee, 0xdd, 0xbb, 0x77, 0xee, 0xdd, 0xbb, 0x77}, {0x77, 0xbb, 0xdd, 0xee, 0x77, 0xbb, 0xdd, 0xee},
    {0xee, 0x00, 0xee, 0xee, 0xee, 0x00, 0xee, 0xee}, {0xee, 0x55, 0xbb, 0x55, 0xee, 0xbb, 0x55, 0xee},
    {0x88, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, {0xfe, 0xff, 0xfe, 0xff, 0xfe, 0xff, 0xfe, 0xff},
    {0xfe, 0xff, 0xfb, 0xff, 0xef, 0xff, 0xbf, 0xff}, {0xf7, 0xff, 0xfd, 0xff, 0x7f, 0xff, 0xdf, 0xff},
    {0x88, 0xff, 0xfe, 0xff, 0xfe, 0xff, 0xfe, 0xff}, {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
    {0xfe, 0xfe, 0xfe, 0xfe, 0xfe, 0xfe, 0xfe, 0xfe}, {0xfe, 0xfd, 0xfb, 0xf7, 0xef, 0xdf, 0xbf, 0x7f},
    {0xf7, 0xfb, 0xfd, 0xfe, 0x7f, 0xbf, 0xdf, 0xef}, {0x00, 0xfe, 0xfe, 0xfe, 0xfe, 0xfe, 0xfe, 0xfe},
    {0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, {0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3},
    {0xf3, 0xf9, 0xfc, 0x7e, 0x3f, 0x9f, 0xcf, 0xe7}, {0xe7, 0xcf, 0x9f, 0x3f, 0x7e, 0xfc, 0xf9, 0xf3},
    {0x00, 0x00, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11},
    {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}, {0xb1, 0xb1, 0xb1, 0xb1, 0xb1, 0xb1, 0xb1, 0xb1},
    {0x51, 0x51, 0x51, 0x51, 0x51, 0x51, 0x51, 0x51}, {0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff},
    {0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff}, {0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0xff, 0xff},
    {0x00, 0x00, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff},
};

// A function-local static, so the array is built on first call and every caller shares it;
// GetPattern fills each slot the first time its index is asked for.
CBitmap* PatternBitmaps()
{
    static CBitmap bitmaps[41];
    return bitmaps;
}

// Length of the UTF-8 character at p, never past end.
int CharLen(const char* p, const char* end)
{
    // The lead byte picks the length, for example a byte with high bits 110 gives 2; continuation
    // or invalid lead bytes count as 1, so every scan still advances.
    unsigned char c = (unsigned char)*p;
    int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    // Clamped to the bytes left, so a sequence cut off at the end never steps past end: a 3-byte
    // lead with 2 bytes left returns 2.
    return int(std::min<ptrdiff_t>(n, end - p));
}

// A zero or negative length measures as 0 without asking the DC.
int TextWidth(CDC* pDC, const char* p, int n) { return n > 0 ? pDC->GetTextExtent(p, n).cx : 0; }

int LineHeight(CDC* pDC)
{
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    // Kept at least 1 so BreakTextIntoLines can divide by it.
    return std::max<LONG>(1, tm.tmHeight + tm.tmExternalLeading);
}

// Above this line height lines step one pixel closer: row heights sized for wrapped text count on it.
constexpr int kTightLineHeight = 19;

int LineStep(CDC* pDC)
{
    const int h = LineHeight(pDC);
    // A 20-pixel line steps 19 pixels; a 19-pixel line steps 19.
    return h > kTightLineHeight ? h - 1 : h;
}

int LineX(CDC* pDC, const CRect& rect, UINT nFormat, const char* p, int n)
{
    int width = TextWidth(pDC, p, n);
    int x = rect.left;
    // Right alignment ends the text at rect.right and centring splits the spare room; both clamp
    // to rect.left, so text wider than the rect starts at its left edge and runs off the right.
    // Example: rect 0..100, text 40 wide, centred, gives x = 30.
    if (nFormat & DT_RIGHT)
        x = std::max<int>(rect.left, rect.right - width);
    else if (nFormat & DT_CENTER)
        x = std::max<int>(rect.left, rect.left + (rect.Width() - width) / 2);
    return x;
}

int FirstLineY(const CRect& rect, UINT nFormat, int nLines, int nStep)
{
    // The whole block is nLines * nStep high; bottom and centre offsets clamp to rect.top so an
    // overflowing block keeps its first line. Example: top 0, bottom 50, 2 lines of 15 centred
    // gives y = 10.
    int total = nLines * nStep;
    if (nFormat & DT_BOTTOM) return std::max<int>(rect.top, rect.bottom - total);
    if (nFormat & DT_VCENTER) return std::max<int>(rect.top, rect.top + (rect.Height() - total) / 2);
    return rect.top;
}

void TextOutClipped(CDC* pDC, int x, int y, const char* p, int n, const CRect& clip)
{
    // The narrowed clip applies only inside the guard's scope, for this one TextOut.
    CDCClipGuard saved(pDC);
    pDC->IntersectClipRect(&clip);
    pDC->TextOut(x, y, p, n);
}

int ResolveLength(LPCTSTR pszText, int nLength)
{
    if (!pszText) return 0;
    int n = int(strlen(pszText));
    // A negative or too large length means the whole string: "abc" with 10 gives 3; null text
    // gives 0.
    return nLength < 0 || nLength > n ? n : nLength;
}

}  // namespace

CGXDrawingAndFormatting* GetDrawingAndFormatting()
{
    CGXGridLibraryState& state = GXGetLibraryState();
    // Created on the first call and kept in the library state; later calls return the same object.
    if (!state.m_pDrawingAndFormatting) state.m_pDrawingAndFormatting = new CGXDrawingAndFormatting;
    return state.m_pDrawingAndFormatting;
}

CBitmap* CGXDrawingAndFormatting::GetPattern(int nPattern)
{
    // Indices outside 0..40 give null.
    if (nPattern < 0 || nPattern > 40) return nullptr;
    CBitmap& bmp = PatternBitmaps()[nPattern];
    // A slot is turned into a bitmap only once; later calls reuse it.
    if (!bmp.GetSafeHandle()) {
        // Rows padded to 16 bits, the row in the first byte.
        BYTE bits[16] = {};
        // CreateBitmap wants each row padded to a 2-byte boundary, so each 8-pixel row goes in the
        // even byte and the odd byte stays zero.
        for (int i = 0; i < 8; ++i) bits[2 * i] = kPatterns[nPattern][i];
        bmp.CreateBitmap(8, 8, 1, 1, bits);
    }
    return &bmp;
}

// Writes each line's byte offset and byte length into pStarts and pLengths and returns the count.
// Lengths exclude the CR/LF that ends a line. Without DT_WORDBREAK only the first line, up to the
// first CR or LF, is returned. Valid input always yields at least one line, possibly empty, and
// never more than nMaxLines or the lines that fit the rect's height.
int CGXDrawingAndFormatting::BreakTextIntoLines(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat,
                                                int* pStarts, int* pLengths, int nMaxLines)
{
    if (!pDC || !pszText || !pStarts || !pLengths || nMaxLines <= 0) return 0;
    nLength = ResolveLength(pszText, nLength);
    const char* text = pszText;
    const char* end = text + nLength;
    // A line may measure one pixel wider than the rect: width 100 accepts text 101 wide.
    const int usable = rect.Width() + 1;
    const int lineHeight = LineHeight(pDC);
    const int height = rect.Height();
    int nFit = 1;
    if (height - lineHeight > lineHeight / 3) nFit += (height - lineHeight) / lineHeight;
    const int nLimit = std::min(nMaxLines, nFit);
    const bool bWrap = (nFormat & DT_WORDBREAK) != 0;

    int nLines = 0;
    const char* p = text;
    for (;;) {
        const char* lineStart = p;
        const char* lineEnd = p;  // end of what the line shows
        bool bBreak = false;      // a CR/LF ends this line
        // Unwrapped text ends at the first CR or LF; the loop stops after this single line.
        if (!bWrap) {
            while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') lineEnd += CharLen(lineEnd, end);
            p = lineEnd;
            bBreak = p < end;
        } else {
            int nWords = 0;
            const char* q = p;
            // Blanks at the start stay in the line and count towards its width, since widths are
            // measured from lineStart.
            while (q < end && *q == ' ')  // leading blanks belong to the line
                ++q;
            lineEnd = q;
            for (;;) {
                if (q >= end || *q == '\r' || *q == '\n') {
                    lineEnd = q;
                    bBreak = q < end;
                    break;
                }
                const char* wordEnd = q;
                while (wordEnd < end && *wordEnd != ' ' && *wordEnd != '\r' && *wordEnd != '\n')
                    wordEnd += CharLen(wordEnd, end);
                // Measured from lineStart, so the width covers all earlier words and blanks; a
                // fitting word is taken with the blanks after it, which become part of the line's
                // length.
                if (TextWidth(pDC, lineStart, int(wordEnd - lineStart)) <= usable) {
                    ++nWords;
                    q = wordEnd;
                    while (q < end && *q == ' ') ++q;
                    lineEnd = q;
                    continue;
                }
                // With words already on the line, the line ends at the word's start and the next
                // line begins with it.
                if (nWords > 0) {
                    // The word goes to the next line, or out of sight on the last one: a line
                    // that shows words shows them whole.
                    lineEnd = q;
                } else {
                    // Cut at the last character that still fits, at least one character.
                    const char* c = nWords > 0 ? q : lineStart + CharLen(lineStart, end);
                    // A single word too wide for the line is cut at the last character that still
                    // fits, taking at least one character so every line consumes text. Example:
                    // "abcdef" where only "abc" fits gives "abc", and the next line starts at "d".
                    while (c < wordEnd) {
                        const char* next = c + CharLen(c, end);
                        if (TextWidth(pDC, lineStart, int(next - lineStart)) > usable) break;
                        c = next;
                    }
                    if (c == lineStart) c = lineStart + CharLen(lineStart, end);
                    lineEnd = c;
                }
                break;
            }
            p = lineEnd;
        }
        pStarts[nLines] = int(lineStart - text);
        int len = int(lineEnd - lineStart);
        pLengths[nLines] = len;
        ++nLines;
        if (bBreak) {
            // A CR LF pair is consumed as one break; a lone CR or LF as one byte.
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                p += 2;
            else
                ++p;
        }
        // Text past the nLimit-th line is not reported; since nLines stays below nLimit beyond
        // this point, the empty last line added below never exceeds it.
        if (!bWrap || nLines >= nLimit) break;
        if (p >= end) {
            // A break at the very end leaves an empty last line.
            if (bBreak) {
                pStarts[nLines] = int(p - text);
                pLengths[nLines] = 0;
                ++nLines;
            }
            break;
        }
    }
    return nLines;
}

int CGXDrawingAndFormatting::LayoutText(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat,
                                        int* pStarts, int* pLengths)
{
    // Capped at GX_MAX_TEXT_LINES, the size of the arrays every caller here passes.
    return BreakTextIntoLines(pDC, pszText, nLength, rect, nFormat, pStarts, pLengths, GX_MAX_TEXT_LINES);
}

void CGXDrawingAndFormatting::DrawTextLines(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, UINT nFormat,
                                            const CRect* pClipRect)
{
    DrawTextWithEllipsis(pDC, pszText, nLength, rect, nFormat, gxNoEllipse, pClipRect);
}

// Lays out the lines, places the block by its vertical format and each line by its horizontal one,
// then draws them; gxPoundEllipse and gxDotEllipse change what an overflowing line shows.
void CGXDrawingAndFormatting::DrawTextWithEllipsis(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect,
                                                   UINT nFormat, int nEllipsisType, const CRect* pClipRect)
{
    if (!pDC || !pszText) return;
    nLength = ResolveLength(pszText, nLength);
    // With no clip given, the text rect itself clips.
    const CRect clip = pClipRect ? *pClipRect : rect;
    int starts[GX_MAX_TEXT_LINES], lengths[GX_MAX_TEXT_LINES];
    int nLines = LayoutText(pDC, pszText, nLength, rect, nFormat, starts, lengths);
    if (nLines <= 0) return;
    const int step = LineStep(pDC);
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    const int width = rect.Width();

    // Pound style only applies to single-line text: an overflowing line is replaced by as many '#'
    // as fit, or one clipped '#' if none fit. Example: width 50 and '#' 8 wide draws 6 marks.
    if (nEllipsisType == gxPoundEllipse && (nFormat & DT_SINGLELINE)) {
        const char* p = pszText + starts[0];
        if (TextWidth(pDC, p, lengths[0]) > width) {
            // At least 1 so the division below never divides by zero.
            int pound = std::max(1, TextWidth(pDC, "#", 1));
            int n = width / pound;
            int y = FirstLineY(rect, nFormat, 1, step);
            if (n < 1) {
                TextOutClipped(pDC, rect.left, y, "#", 1, clip);
            } else {
                CString s('#', n);
                pDC->TextOut(LineX(pDC, rect, nFormat, s, n), y, s, n);
            }
            return;
        }
    }

    int y = FirstLineY(rect, nFormat, nLines, step);
    for (int i = 0; i < nLines; ++i, y += step) {
        const char* p = pszText + starts[i];
        int n = lengths[i];
        CString shortened;
        if (nEllipsisType == gxDotEllipse && n > 0) {
            // The last visible line: too little room below its top for another line, or the
            // last line laid out, while more text follows.
            bool bMoreFollows = starts[i] + n < nLength;
            // Example: ascent 12, step 16: a line is the last visible one when fewer than 9 + 16 =
            // 25 pixels remain between its top and rect.bottom.
            bool bLastVisible = bMoreFollows && (i == nLines - 1 || rect.bottom - y < tm.tmAscent * 3 / 4 + step);
            int nVisible = n;  // trailing blanks take no room
            while (nVisible > 0 && p[nVisible - 1] == ' ') --nVisible;
            if (bLastVisible || TextWidth(pDC, p, nVisible) > width) {
                // Drop characters until the text with its dots fits; the dots shrink last.
                std::vector<int> ends;  // byte offsets of character ends
                // Byte offsets where each UTF-8 character ends, so cuts never split a character:
                // "aé b" gives 1, 3, 4, 5.
                for (int k = 0; k < n;) ends.push_back(k += CharLen(p + k, p + n));
                int nChars = int(ends.size());
                // Tries keeping one character fewer each time, down to two, plus "..."; if none
                // fit, keeps the first character with "..", then ".", then nothing. A last visible
                // line loses at least one character even when it fits, so the dots show that more
                // text follows.
                int keep = nChars - 1;
                for (; keep > 1; --keep) {
                    shortened = CString(p, ends[keep - 1]) + "...";
                    if (TextWidth(pDC, shortened, shortened.GetLength()) <= width) break;
                }
                if (keep <= 1) {
                    CString first(p, ends[0]);
                    shortened = first + "..";
                    if (TextWidth(pDC, shortened, shortened.GetLength()) > width) shortened = first + ".";
                    if (TextWidth(pDC, shortened, shortened.GetLength()) > width) shortened = first;
                }
                // shortened is declared inside the loop body, so p stays valid through this line's
                // TextOut.
                p = shortened;
                n = shortened.GetLength();
            }
        }
        int x = LineX(pDC, rect, nFormat, p, n);
        bool bLast = i == nLines - 1;
        // Only the last line is clipped, and only when it would overflow the clip's right or
        // bottom; earlier empty lines are skipped.
        if (bLast && (x + TextWidth(pDC, p, n) > clip.right || y + LineHeight(pDC) > clip.bottom))
            TextOutClipped(pDC, x, y, p, n, clip);
        else if (n > 0)
            pDC->TextOut(x, y, p, n);
    }
}

BOOL CGXDrawingAndFormatting::DrawRotatedText(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, int nAngle,
                                              UINT nFormat, const CRect* pClipRect)
{
    CGXAbstractDrawRotatedTextImp* pImp = GXGetDrawRotatedTextImp();
    // FALSE when no rotated-text implementation is registered.
    return pImp ? pImp->DrawRotated(pDC, pszText, nLength, rect, nAngle, nFormat, pClipRect) : FALSE;
}

// Lays text out exactly as drawing does and returns the byte offset of the character under point,
// or -1 for null input or a point below the last line.
int CGXDrawingAndFormatting::CharIndexFromPoint(CDC* pDC, LPCTSTR pszText, int nLength, const CRect& rect, CPoint point,
                                                UINT nFormat)
{
    if (!pDC || !pszText) return -1;
    nLength = ResolveLength(pszText, nLength);
    int starts[GX_MAX_TEXT_LINES], lengths[GX_MAX_TEXT_LINES];
    int nLines = LayoutText(pDC, pszText, nLength, rect, nFormat, starts, lengths);
    const int step = LineStep(pDC);
    int y = FirstLineY(rect, nFormat, nLines, step);
    int line = -1;
    for (int i = 0; i < nLines; ++i, y += step)
        if (point.y < y + step) {
            line = i;
            break;
        }
    if (line < 0) return -1;
    const char* p = pszText + starts[line];
    int n = lengths[line];
    int x0 = LineX(pDC, rect, nFormat, p, n);
    bool bRtl = (pDC->GetTextAlign() & TA_RTLREADING) != 0;
    // Measures growing prefixes and returns the first character whose right edge lies right of
    // point.x, or for right-to-left reading, whose left edge measured from rect.right is left of
    // it. Example: "abc" with 10-pixel characters at x0 = 0 and point.x = 15 returns offset 1;
    // past the end returns the line's end offset.
    for (int k = 0; k < n;) {
        int next = k + CharLen(p + k, p + n);
        int w = TextWidth(pDC, p, next);
        bool bInside = bRtl ? point.x >= rect.right - w : point.x < x0 + w;
        if (bInside) return starts[line] + k;
        k = next;
    }
    return starts[line] + n;
}

void CGXDrawingAndFormatting::FormatValueForDisplay(CString& strResult, const CGXStyle& style, LPCTSTR pszValue,
                                                    unsigned nFormat, unsigned nPlaces, unsigned)
{
    // With a formatting implementation, the value is typed as a number only when the whole string
    // parses as a double, trailing blanks allowed: "12.5  " is a number, "12abc" and "" are not. A
    // null value is passed on with type 0. The last parameter is unused.
    if (CGXNumberFormattingImp* pImp = GXGetNumberFormattingImp()) {
        // A given value is formatted as a number only when it is one.
        unsigned nValueType = 0;
        if (pszValue) {
            char* stop = nullptr;
            strtod(pszValue, &stop);
            while (stop && *stop == ' ') ++stop;
            if (stop && stop != pszValue && *stop == 0) nValueType = GX_VT_NUMBER;
        }
        pImp->FormatNumber(strResult, style, pszValue, nValueType, nFormat, nPlaces);
        return;
    }
    // Without an implementation: the given value, else the style's value if it has one, else
    // empty.
    if (pszValue)
        strResult = pszValue;
    else if (style.GetIncludeValue())
        strResult = style.GetValueRef();
    else
        strResult.Empty();
}

BOOL CGXDrawingAndFormatting::ParseDisplayValue(LPCTSTR pszText, double& value, unsigned& nFormat, unsigned& nPlaces)
{
    CGXNumberFormattingImp* pImp = GXGetNumberFormattingImp();
    // FALSE when no formatting implementation is registered.
    return pImp ? pImp->ParseNumber(pszText, value, nFormat, nPlaces) : FALSE;
}

void CGXDrawingAndFormatting::Draw3dFrame(CDC* pDC, int left, int top, int right, int bottom, int nWidth,
                                          COLORREF rgbTopLeft, COLORREF rgbBottomRight)
{
    if (!pDC) return;
    // Draws nWidth nested one-pixel rings, shrinking by one each side per ring, and stops early
    // once the rect collapses; bottom and right are drawn last, so the top-right and bottom-left
    // corner pixels take rgbBottomRight.
    for (int i = 0; i < nWidth && right - left > 0 && bottom - top > 0; ++i) {
        ::FillSolidRectXY(pDC, left, top, right - left, 1, rgbTopLeft);
        ::FillSolidRectXY(pDC, left, top, 1, bottom - top, rgbTopLeft);
        ::FillSolidRectXY(pDC, left, bottom - 1, right - left, 1, rgbBottomRight);
        ::FillSolidRectXY(pDC, right - 1, top, 1, bottom - top, rgbBottomRight);
        ++left;
        ++top;
        --right;
        --bottom;
    }
}

void CGXDrawingAndFormatting::DrawEdgeFrame(CDC* pDC, const CRect& rect, BOOL bRaised, BOOL bSunken)
{
    if (!pDC) return;
    CRect r = rect;
    // Raised alone draws a mono outer border; raised with sunken draws a flat inner border and,
    // since BF_ADJUST shrinks r, the sunken edge inside it.
    if (bRaised) {
        if (bSunken)
            pDC->DrawEdge(&r, BDR_INNER, BF_RECT | BF_ADJUST | BF_FLAT);
        else
            pDC->DrawEdge(&r, BDR_OUTER, BF_RECT | BF_ADJUST | BF_MONO);
    }
    if (bSunken) pDC->DrawEdge(&r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

void CGXDrawingAndFormatting::DrawCaptionText(CDC* pDC, const CRect& rect, LPCTSTR pszText, UINT nFormat, BOOL bFocus)
{
    if (!pDC) return;
    CDCStateGuard state(pDC);
    state.SetBkMode(TRANSPARENT);
    // Empty or null text is measured as "--" so the focus box still has a size.
    bool bHasText = pszText && *pszText;
    // Six pixels narrower to match the three pixels taken off each side by inner below.
    CRect box(0, 0, std::max<int>(0, rect.Width() - 6), rect.Height());
    pDC->DrawText(bHasText ? pszText : "--", -1, &box, nFormat | DT_CALCRECT);
    CRect textRect(CPoint(rect.left + (rect.Width() - box.Width()) / 2, rect.top + (rect.Height() - box.Height()) / 2),
                   CSize(box.Width(), box.Height()));
    CRect inner = rect;
    inner.DeflateRect(3, 0);
    textRect.IntersectRect(&textRect, &inner);
    // Any right or centre flag is replaced by DT_CENTER; with null text only the focus box is
    // drawn.
    if (pszText) DrawTextLines(pDC, pszText, -1, textRect, (nFormat & ~(DT_RIGHT | DT_CENTER)) | DT_CENTER, &textRect);
    // The focus box is four lines in the button-shadow colour around the text rect grown by one
    // pixel, each line stopping short of the corners.
    if (bFocus) {
        COLORREF c = GXGetAppData()->m_sysColors.LookupColor(COLOR_BTNSHADOW);
        CRect f = textRect;
        f.InflateRect(1, 1);
        ::FillSolidRectXY(pDC, f.left + 2, f.top, f.Width() - 3, 1, c);
        ::FillSolidRectXY(pDC, f.left + 2, f.bottom - 1, f.Width() - 3, 1, c);
        ::FillSolidRectXY(pDC, f.left, f.top + 2, 1, f.Height() - 3, c);
        ::FillSolidRectXY(pDC, f.right - 1, f.top + 2, 1, f.Height() - 3, c);
    }
}

void CGXDrawingAndFormatting::DrawStyledCellText(CDC* pDC, const CRect& rectInner, LPCTSTR pszText,
                                                 const CGXStyle& style, BOOL bBlackWhite, BOOL bFontSelected)
{
    // Nothing is drawn for empty text or an inner rect under 2 pixels either way.
    if (!pDC || !pszText || !*pszText || rectInner.Width() < 2 || rectInner.Height() < 2) return;
    const CGXFont& font = style.GetFont();
    // cf is declared before the guard, so it is destroyed after the guard, not while the guard
    // still holds it.
    CFont cf;
    CDCStateGuard state(pDC);
    // The style's font is selected only when the caller has not already selected one.
    if (!bFontSelected && cf.CreateFontIndirect(&font.GetLogFont())) state.SelectFont(&cf);
    state.SetTextColor(bBlackWhite ? RGB(0, 0, 0) : style.ResolveTextColor());
    // Black-and-white mode forces black text on white; otherwise the top byte of the stored back
    // colour is masked off.
    state.SetBkColor(bBlackWhite ? RGB(255, 255, 255) : style.GetInterior().GetBackColor() & 0xFFFFFF);
    state.SetBkMode(TRANSPARENT);

    UINT nFormat = style.GetWrapText() ? (DT_WORDBREAK | DT_NOPREFIX) : (DT_SINGLELINE | DT_NOPREFIX);
    DWORD horz = style.GetHorizontalAlignment();
    // Horizontal value 1 centres and 2 right-aligns; any other value stays left.
    if (horz == 1)
        nFormat |= DT_CENTER;
    else if (horz == 2)
        nFormat |= DT_RIGHT;
    DWORD vert = style.GetVerticalAlignment();
    // Vertical value 4 centres and 8 aligns to the bottom; any other value stays at the top.
    if (vert == 4)
        nFormat |= DT_VCENTER;
    else if (vert == 8)
        nFormat |= DT_BOTTOM;

    bool bRtl =
        style.HasUserAttribute(GX_IDS_UA_RTLREADING) && style.GetUserAttribute(GX_IDS_UA_RTLREADING).GetLong() != 0;
    if (bRtl) state.SetTextAlign(TA_RTLREADING);

    // A non-zero orientation wins over an ellipsis type, which wins over plain lines; all three
    // clip to the inner rect.
    if (font.GetIncludeOrientation() && font.GetOrientation() != 0)
        DrawRotatedText(pDC, pszText, -1, rectInner, int(font.GetOrientation()), nFormat, &rectInner);
    else if (style.HasUserAttribute(GX_IDS_UA_ELLIPSISTYPE))
        DrawTextWithEllipsis(pDC, pszText, -1, rectInner, nFormat,
                             int(style.GetUserAttribute(GX_IDS_UA_ELLIPSISTYPE).GetLong()), &rectInner);
    else
        DrawTextLines(pDC, pszText, -1, rectInner, nFormat, &rectInner);
}

// ---- Free functions ----

void FormatValueForDisplay(CString& strResult, const CGXStyle& style, LPCTSTR pszValue)
{
    // The remaining format arguments take their declared defaults.
    GetDrawingAndFormatting()->FormatValueForDisplay(strResult, style, pszValue);
}

// Returns movable global memory holding a BITMAPINFOHEADER followed by 32-bit rows stored
// bottom-up, or null on any failure. Only a non-monochrome bitmap whose bits fill exactly width *
// height * 4 bytes is accepted.
HGLOBAL CopyBitmapResourceToGlobal(UINT nIDResource)
{
    CBitmap bmp;
    BITMAP bm{};
    if (!bmp.LoadBitmap(nIDResource) || !bmp.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
    const size_t rowBytes = size_t(bm.bmWidth) * 4;
    const size_t nBits = rowBytes * size_t(bm.bmHeight);
    std::vector<BYTE> bits(nBits);
    if (bm.bmBitsPixel == 1 || bmp.GetBitmapBits(DWORD(nBits), bits.data()) != nBits) return nullptr;
    // GHND makes the block movable and zero-filled.
    HGLOBAL h = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + nBits);
    if (!h) return nullptr;
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = bm.bmWidth;
    bih.biHeight = bm.bmHeight;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = DWORD(nBits);
    memcpy(p, &bih, sizeof(bih));
    // A DIB keeps its rows bottom-up.
    for (int y = 0; y < bm.bmHeight; ++y)
        memcpy(p + sizeof(bih) + rowBytes * size_t(bm.bmHeight - 1 - y), bits.data() + rowBytes * size_t(y), rowBytes);
    GlobalUnlock(h);
    return h;
}

// Palette size: biClrUsed capped at 256 when set, else 2, 16 or 256 by bit count; other bit counts
// give 0. Example: 4-bit with biClrUsed 0 gives 16.
int GetDibNumColors(const BITMAPINFOHEADER* pHeader)
{
    if (!pHeader) return 0;
    if (pHeader->biClrUsed) return int(std::min<DWORD>(pHeader->biClrUsed, 256));
    switch (pHeader->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Draws pBitmap at x, y so pixels of crTransparent leave the destination unchanged: build a mask,
// black out transparent pixels in a copy of the image, clear the opaque area of the destination,
// then OR the image in.
void DrawTransparentBitmap(CDC* pDC, CBitmap* pBitmap, int x, int y, COLORREF crTransparent)
{
    if (!pDC || !pBitmap || !pBitmap->GetSafeHandle()) return;
    BITMAP bm{};
    pBitmap->GetBitmap(&bm);
    const int w = bm.bmWidth, h = bm.bmHeight;
    if (w <= 0 || h <= 0) return;
    CDC dcImage, dcMask, dcBack;
    dcImage.CreateCompatibleDC(pDC);
    dcMask.CreateCompatibleDC(pDC);
    dcBack.CreateCompatibleDC(pDC);
    CBitmap bmImage, bmMask;
    bmImage.CreateCompatibleBitmap(pDC, w, h);
    bmMask.CreateBitmap(w, h, 1, 1, nullptr);
    CDC dcSource;
    dcSource.CreateCompatibleDC(pDC);
    CDCStateGuard source(&dcSource), image(&dcImage), mask(&dcMask);
    source.SelectBitmap(pBitmap);
    image.SelectBitmap(&bmImage);
    mask.SelectBitmap(&bmMask);
    dcImage.BitBlt(0, 0, w, h, &dcSource, 0, 0, SRCCOPY);
    {
        // Mask: white where the transparent colour is, black elsewhere.
        CDCStateGuard colours(&dcImage);
        colours.SetBkColor(crTransparent);
        // Copying colour to monochrome turns pixels equal to the source's background colour white
        // and all others black.
        dcMask.BitBlt(0, 0, w, h, &dcImage, 0, 0, SRCCOPY);
    }
    // Image with the transparent parts black: AND with the inverted mask.
    CDC dcInv;
    dcInv.CreateCompatibleDC(pDC);
    CBitmap bmInv;
    bmInv.CreateBitmap(w, h, 1, 1, nullptr);
    CDCStateGuard inv(&dcInv);
    inv.SelectBitmap(&bmInv);
    // The inverted mask is black where the image is transparent.
    dcInv.BitBlt(0, 0, w, h, &dcMask, 0, 0, NOTSRCCOPY);
    {
        CDCStateGuard colours(&dcImage);
        colours.SetTextColor(RGB(0, 0, 0));
        colours.SetBkColor(RGB(255, 255, 255));
        // ANDing the monochrome inverted mask with black text and white background zeroes the
        // transparent pixels of the image.
        dcImage.BitBlt(0, 0, w, h, &dcInv, 0, 0, SRCAND);
    }
    {
        // Destination: clear the opaque parts, then paint the image into them.
        CDCStateGuard colours(pDC);
        colours.SetTextColor(RGB(0, 0, 0));
        colours.SetBkColor(RGB(255, 255, 255));
        // The mask keeps the destination where it is white, the transparent parts, and clears it
        // to black under opaque pixels.
        pDC->BitBlt(x, y, w, h, &dcMask, 0, 0, SRCAND);
    }
    // ORing adds the image: its transparent pixels are black and change nothing, its opaque pixels
    // land on cleared ones.
    pDC->BitBlt(x, y, w, h, &dcImage, 0, 0, SRCPAINT);
}

BOOL LoadSysColorMappedBitmap(CBitmap& bitmap, UINT nIDResource)
{
    // The old object is deleted first so the same CBitmap can be loaded again; FALSE when loading
    // or colour mapping fails.
    bitmap.DeleteObject();
    return bitmap.LoadBitmap(nIDResource) && PvMapBitmapColors(bitmap);
}

BOOL LoadSysColorMappedBitmap(CBitmap& bitmap, LPCTSTR pszResourceName)
{
    bitmap.DeleteObject();
    // A null name fails without loading.
    return pszResourceName && bitmap.LoadBitmap(pszResourceName) && PvMapBitmapColors(bitmap);
}

void InvertRectClipped(CDC* pDC, const CRect& rect, const CRect& clip)
{
    if (!pDC) return;
    CRect r = rect;
    // An empty clip means no clipping; nothing is inverted when the intersection is empty.
    if (!clip.IsRectEmpty()) r.IntersectRect(&rect, &clip);
    if (!r.IsRectEmpty()) pDC->InvertRect(&r);
}

void FillSolidRectXY(CDC* pDC, int x, int y, int cx, int cy, COLORREF packed)
{
    FillSolidRect(pDC, CRect(x, y, x + cx, y + cy), packed);
}

void FillSolidRect(CDC* pDC, const CRect& rect, COLORREF packed)
{
    if (!pDC) return;
    CDCStateGuard state(pDC);
    // The packed colour is resolved through GXDrawnColor, and an opaque ExtTextOut of an empty
    // string fills the rect with it; the guard scopes the background colour change.
    state.SetBkColor(GXDrawnColor(packed));
    pDC->ExtTextOut(rect.left, rect.top, ETO_OPAQUE, &rect, "", 0, nullptr);
}

void DrawEdgeRect(CDC* pDC, const CRect& rect, UINT nEdge, BOOL bAdjust)
{
    if (!pDC) return;
    // A copy, so the shrink BF_ADJUST applies never reaches the caller.
    CRect r = rect;
    pDC->DrawEdge(&r, nEdge, BF_RECT | (bAdjust ? BF_ADJUST : 0));
}

// ---- Choice lists ----

int PopFirstLine(CString& strText, CString& strLine)
{
    // Moves the first line into strLine, drops its CR/LF, CR or LF, and returns its length; with
    // no break left the whole text moves, strText empties and -1 is returned. Example: "a\r\nb"
    // gives "a", leaves "b" and returns 1.
    int n = strText.GetLength();
    const char* p = strText;
    for (int i = 0; i < n; ++i) {
        if (p[i] == '\r' || p[i] == '\n') {
            int skip = (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ? 2 : 1;
            strLine = strText.Left(i);
            strText = strText.Mid(i + skip);
            return i;
        }
    }
    strLine = strText;
    strText.Empty();
    return -1;
}

void CopyTabField(LPCTSTR pszLine, int nField, char* pszBuffer, int nSize)
{
    // With room for one byte the buffer always ends up NUL-terminated, and stays empty for a
    // missing field or null line.
    if (!pszBuffer || nSize <= 0) return;
    pszBuffer[0] = 0;
    if (!pszLine || nField < 0) return;
    const char* p = pszLine;
    for (int i = 0; i < nField; ++i) {
        p = strchr(p, '\t');
        if (!p) return;
        ++p;
    }
    const char* e = strchr(p, '\t');
    size_t len = e ? size_t(e - p) : strlen(p);
    // Cut to nSize - 1 bytes. Example: "x\ty\tz", field 1, gives "y".
    len = std::min(len, size_t(nSize - 1));
    memcpy(pszBuffer, p, len);
    pszBuffer[len] = 0;
}

namespace {

std::vector<CString> SplitLines(const CString& list)
{
    std::vector<CString> lines;
    CGXChoiceListReader reader(list);
    CString line;
    while (reader.Next(line)) lines.push_back(line);
    return lines;
}

}  // namespace

BOOL CGXChoiceListReader::Next(const char*& pLine, int& nLength)
{
    // FALSE at the terminating NUL; otherwise returns the line without its break and moves past a
    // CR LF pair or a single CR or LF.
    if (!*m_p) return FALSE;
    const char* e = m_p + std::strcspn(m_p, "\r\n");
    pLine = m_p;
    nLength = int(e - m_p);
    m_p = e;
    if (*m_p == '\r' && m_p[1] == '\n')
        m_p += 2;
    else if (*m_p)
        ++m_p;
    return TRUE;
}

BOOL CGXChoiceListReader::Next(CString& strLine)
{
    const char* p = nullptr;
    int n = 0;
    if (!Next(p, n)) return FALSE;
    strLine = CString(p, n);
    return TRUE;
}

// Returns the zero-based index of the first line after the optional title whose field nColumn
// matches, and copies that line into strLine; -1 and an empty strLine otherwise.
int FindChoiceListEntry(LPCTSTR pszList, LPCTSTR pszValue, int nColumn, BOOL bSkipTitle, BOOL bExact, CString& strLine)
{
    strLine.Empty();
    if (!pszList || !pszValue) return -1;
    const size_t nValue = strlen(pszValue);
    CGXChoiceListReader reader(pszList);
    const char* pLine = nullptr;
    int nLine = 0;
    if (bSkipTitle && !reader.Next(pLine, nLine)) return -1;
    for (int index = 0; reader.Next(pLine, nLine); ++index) {
        // Field nColumn of the line, in place.
        const char* const end = pLine + nLine;
        // A negative column, or one beyond the line's tabs, compares as an empty field.
        const char* f = nColumn < 0 ? end : pLine;
        for (int i = 0; i < nColumn && f; ++i) {
            f = static_cast<const char*>(memchr(f, '\t', size_t(end - f)));
            if (f) ++f;
        }
        if (!f) f = end;
        const char* fe = static_cast<const char*>(memchr(f, '\t', size_t(end - f)));
        const size_t nField = size_t((fe ? fe : end) - f);
        // Exact means equal length and bytes; otherwise a case-insensitive prefix: "Apple\t1"
        // matches "ap" in column 0, and an empty value matches the first line.
        const bool match = bExact ? nField == nValue && memcmp(f, pszValue, nValue) == 0
                                  : nField >= nValue && strncasecmp(f, pszValue, nValue) == 0;
        if (match) {
            strLine = CString(pLine, nLine);
            return index;
        }
    }
    return -1;
}

void SortChoiceList(CString& strList, int nColumn, BOOL bKeepTitle)
{
    std::vector<CString> lines = SplitLines(strList);
    // With bKeepTitle the first line stays in place and only the rest are sorted.
    size_t first = bKeepTitle && !lines.empty() ? 1 : 0;
    auto key = [nColumn](const CString& line) {
        char buf[128];
        CopyTabField(line, nColumn, buf, int(sizeof(buf)));
        return CString(buf);
    };
    // A stable, case-insensitive sort on the field, keys cut to 127 bytes and rebuilt on each
    // comparison; equal keys keep their order.
    std::stable_sort(lines.begin() + std::ptrdiff_t(first), lines.end(),
                     [&](const CString& a, const CString& b) { return strcasecmp(key(a), key(b)) < 0; });
    CString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Rejoined with CR LF, so LF-only lists come back with CR LF and a trailing break is
        // dropped.
        if (i) out += "\r\n";
        out += lines[i];
    }
    strList = out;
}

// Collects a UTF-8 character one byte at a time in function-static state shared by all callers.
// Returns 1 while a byte joins a sequence, putting the full sequence in strText when its last byte
// arrives; returns 0 with a single-byte character in strText. Example: a lead with high bits 1110
// returns 1 with strText empty, as does the next continuation byte; the third returns 1 with all
// three bytes.
int ComposeDbcsChar(BYTE ch, CString& strText)
{
    static char pending[4];
    static int nPending = 0, nNeeded = 0;
    strText.Empty();
    if (nPending > 0 && PvIsUtf8Cont(ch)) {
        pending[nPending++] = char(ch);
        if (nPending == nNeeded) {
            strText = CString(pending, nPending);
            nPending = nNeeded = 0;
        }
        return 1;
    }
    // Any byte that is not a continuation of a pending sequence discards the bytes held so far; a
    // stray continuation byte is passed on alone.
    nPending = nNeeded = 0;
    int need = (ch & 0xE0) == 0xC0 ? 2 : (ch & 0xF0) == 0xE0 ? 3 : (ch & 0xF8) == 0xF0 ? 4 : 1;
    if (need == 1) {
        strText = CString(char(ch), 1);
        return 0;
    }
    pending[0] = char(ch);
    nPending = 1;
    nNeeded = need;
    return 1;
}
