/*
 * Shows a cell's value as a check box picture taken from a 4-bit strip of images, toggles it by
 * mouse or Space and, for CGXCheckBoxEx, keeps the toggled value in the control's own style copy
 * until the grid commits it. Each strip is built from pixel data by GXLoadCellBitmapDIB, then its
 * colour table is rewritten by MapBitmapColor. There are two strips, one for the screen and one
 * for print, and both are loaded together or not at all. A click goes through OnLeftButtonDown,
 * OnMouseMove and OnLeftButtonUp. These share m_bTracking, m_bPressed and the box rectangle cached
 * at the press. Every toggle path ends in OnChildButtonClicked(nullptr), which computes the next
 * value with NextValue.
 */
#include "grid/controls/gxcheckbox.h"

#include <algorithm>
#include <cstring>

#include "grid/core/gxdrawsvc.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxprop.h"
#include "grid/core/gxstate.h"
#include "grid/core/gxstyle.h"
#include "grid/core/gxstymap.h"
#include "grid/core/gxuattr.h"
#include "platform/base/textcase.h"
#include "platform/gdi/dcguard.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/system.h"
#include "platform/win/win.h"
#include "resources/gxcellbitmaps.h"

const CGXControlClass CGXCheckBox::classCGXCheckBox = {"CGXCheckBox", &CGXControl::classCGXControl};
const CGXControlClass CGXCheckBoxEx::classCGXCheckBoxEx = {"CGXCheckBoxEx", &CGXControl::classCGXControl};

namespace {

// The header size is also the offset of the pixel bits, and it must match GX_CELLBITMAP_HEADER in
// the header file.
constexpr size_t kPaletteSize = 16;
constexpr size_t kDibHeader = sizeof(BITMAPINFOHEADER) + kPaletteSize * sizeof(RGBQUAD);

COLORREF SysColor(int nIndex) { return GXGetAppData()->m_sysColors.LookupColor(DWORD(nIndex)); }

// Half the sizing-frame width, but never under 3 pixels.
int TextMarginOf() { return std::max(3, GetSystemMetrics(SM_CXFRAME) / 2); }

}  // namespace

std::vector<BYTE> GXLoadCellBitmapDIB(UINT nID)
{
    int cx = 0, cy = 0;
    std::vector<uint8_t> pixels;
    if (!GXCellBitmapPixels(nID, cx, cy, pixels)) return {};
    // Each row holds 4 bits per pixel, rounded up to a 32-bit boundary. For example, a
    // 65-pixel-wide strip needs 260 bits; (260 + 31) / 32 = 9 dwords, so each row is 36 bytes even
    // though 33 would hold the pixels.
    const size_t nStride = ((size_t(cx) * 4 + 31) / 32) * 4;
    // Zero-filled, because the packing loop below ORs the nibbles into place.
    std::vector<BYTE> dib(kDibHeader + nStride * size_t(cy), 0);
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(bih);
    bih.biWidth = cx;
    bih.biHeight = cy;  // bottom-up
    bih.biPlanes = 1;
    bih.biBitCount = 4;
    bih.biCompression = BI_RGB;
    bih.biClrUsed = kPaletteSize;
    std::memcpy(dib.data(), &bih, sizeof(bih));
    auto* pal = reinterpret_cast<RGBQUAD*>(dib.data() + sizeof(bih));
    for (size_t i = 0; i < kPaletteSize; ++i) {
        const uint32_t c = kGXCellBitmapPalette[i];
        // The low byte of each palette entry goes to blue, so the entries are packed as 0xRRGGBB.
        pal[i] = RGBQUAD{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
    }
    BYTE* bits = dib.data() + kDibHeader;
    for (int y = 0; y < cy; ++y) {
        // The first source row is the top of the picture, so it goes to the last row of the
        // bottom-up DIB.
        BYTE* row = bits + nStride * size_t(cy - 1 - y);
        for (int x = 0; x < cx; ++x) {
            const BYTE v = pixels[size_t(y) * size_t(cx) + size_t(x)] & 0x0F;
            // An even x fills the high nibble of its byte and an odd x fills the low nibble.
            row[x / 2] |= x % 2 ? v : BYTE(v << 4);
        }
    }
    return dib;
}

void GXMapCellBitmapColors(std::vector<BYTE>& dib, COLORREF (*pfnMap)(COLORREF, BOOL), BOOL bPrint)
{
    // Only the header and colour table must be present; the bits are not touched.
    if (dib.size() < kDibHeader) return;
    auto* pal = reinterpret_cast<RGBQUAD*>(dib.data() + sizeof(BITMAPINFOHEADER));
    for (size_t i = 0; i < kPaletteSize; ++i) {
        // Each table entry is turned into a COLORREF for the map function, and the result is
        // turned back into RGBQUAD order (blue, green, red).
        const COLORREF c = pfnMap(RGB(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue), bPrint);
        pal[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
}

// ---- CGXCheckBox ----

CGXCheckBox::CGXCheckBox(CGXGridCore* pGrid, BOOL bDraw3d, UINT nBitmapId, UINT nPrintBitmapId)
    : CGXControl(pGrid), m_bDraw3d(bDraw3d), m_nBitmapId(nBitmapId), m_nPrintBitmapId(nPrintBitmapId)
{}

void CGXCheckBox::AddUserAttributes(CGXStylesMap* pStylesMap)
{
    if (!pStylesMap) return;
    pStylesMap->AddUserAttribute(GX_IDS_UA_CHECKBOX_CHECKED);
    pStylesMap->AddUserAttribute(GX_IDS_UA_CHECKBOX_UNCHECKED);
}

void CGXCheckBox::CheckTexts(const CGXStyle& style, CString& sChecked, CString& sUnchecked)
{
    sChecked = style.GetUserAttribute(GX_IDS_UA_CHECKBOX_CHECKED).GetValueText();
    sUnchecked = style.GetUserAttribute(GX_IDS_UA_CHECKBOX_UNCHECKED).GetValueText();
    // Missing attributes fall back to "1" for checked and "0" for unchecked.
    if (sChecked.IsEmpty()) sChecked = "1";
    if (sUnchecked.IsEmpty()) sUnchecked = "0";
}

CString CGXCheckBox::NextValue(const CString& sValue, const CString& sChecked, const CString& sUnchecked,
                               BOOL bTriState)
{
    // With the defaults: "1" gives "0"; in a tri-state cell "0" gives an empty string; in a
    // two-state cell "0" gives "1"; and "", "abc" or any other value gives "1".
    if (sValue == sChecked) return sUnchecked;
    if (bTriState && sValue == sUnchecked) return CString();
    return sChecked;
}

COLORREF CGXCheckBox::MapBitmapColor(COLORREF color, BOOL bPrint) { return GXMapCellBitmapColor(color, bPrint); }

COLORREF GXMapCellBitmapColor(COLORREF color, BOOL bPrint)
{
    switch (color) {
    case RGB(0, 0, 0): return bPrint ? RGB(0, 0, 0) : SysColor(COLOR_WINDOWTEXT);
    case RGB(255, 0, 0): return bPrint ? RGB(255, 255, 255) : SysColor(COLOR_WINDOW);
    // Green and light grey map to the same system colours on screen and in print; only black and
    // red depend on bPrint.
    case RGB(0, 255, 0): return SysColor(COLOR_WINDOWFRAME);
    case RGB(192, 192, 192): return SysColor(COLOR_BTNFACE);
    default: return color;
    }
}

BOOL CGXCheckBox::LoadCheckBitmaps()
{
    // Both strips are dropped first, so a failed load leaves neither of them behind.
    m_screenDIB.clear();
    m_printDIB.clear();
    UINT nScreen = m_nBitmapId;
    // An explicit id wins. Otherwise the flat strip is used, or for 3-D boxes one of two 3-D
    // strips chosen by the application's 3-D look setting.
    if (!nScreen)
        nScreen = !m_bDraw3d                          ? GX_IDB_CHECKBOX
                  : GXGetAppData()->m_b3dCheckBoxLook ? GX_IDB_CHECKBOX_3DLOOK
                                                      : GX_IDB_CHECKBOX_3D;
    m_screenDIB = GXLoadCellBitmapDIB(nScreen);
    m_printDIB = GXLoadCellBitmapDIB(m_nPrintBitmapId ? m_nPrintBitmapId : GX_IDB_CHECKBOX);
    // Either strip failing empties both, so a non-empty screen strip always means the print strip
    // exists too.
    if (m_screenDIB.empty() || m_printDIB.empty()) {
        m_screenDIB.clear();
        m_printDIB.clear();
        return FALSE;
    }
    // Pass 0 maps the screen strip with bPrint FALSE and pass 1 maps the print strip with bPrint
    // TRUE.
    for (int nStrip = 0; nStrip < 2; ++nStrip) {
        auto* pal = reinterpret_cast<RGBQUAD*>((nStrip ? m_printDIB : m_screenDIB).data() + sizeof(BITMAPINFOHEADER));
        for (size_t i = 0; i < kPaletteSize; ++i) {
            const COLORREF c = MapBitmapColor(RGB(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue), nStrip);
            pal[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
    }
    return TRUE;
}

void CGXCheckBox::OnSysColorChange()
{
    // The screen strip follows the new system colours.
    if (!m_screenDIB.empty()) LoadCheckBitmaps();
    CGXControl::OnSysColorChange();
}

UINT CGXCheckBox::ComputeCheckState(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    UINT nState = 0;
    // A disabled cell is drawn grey.
    if (style.GetIncludeEnabled() && !style.GetEnabled()) nState |= GX_CHECK_GREY;
    if (IsInitializedFor(nRow, nCol) && m_pGrid->IsCurrentCellAt(nRow, nCol)) {
        nState |= GX_CHECK_CURRENT;
        // While the mouse holds the box down in the current cell, the box is also drawn grey as
        // feedback.
        if (m_bPressed) nState |= GX_CHECK_GREY;
    }
    CString sChecked, sUnchecked;
    CheckTexts(style, sChecked, sUnchecked);
    const CString& sValue = style.GetValue();
    // In a tri-state cell, a value that equals neither text gets neither flag, which DrawCheckBox
    // draws as the indeterminate image.
    if (sValue == sChecked)
        nState |= GX_CHECK_CHECKED;
    else if (!IsTriState(style) || sValue == sUnchecked)
        nState |= GX_CHECK_UNCHECKED;
    return nState;
}

CRect CGXCheckBox::ComputeBoxRect(CDC* pDC, const CRect& rect, LPCTSTR pszLabel, DWORD dwAlign)
{
    const int nBox = kBoxSize;
    int cx = nBox, cy = nBox;
    if (pszLabel && *pszLabel && pDC) {
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        // With a label, the width is 1.5 boxes (13 * 3 / 2 = 19 pixels) plus the label's width.
        // The height is the text height, capped at the box size.
        cx = nBox * 3 / 2 + pDC->GetTextExtent(pszLabel, int(std::strlen(pszLabel))).cx;
        cy = std::min<int>(tm.tmHeight + tm.tmInternalLeading, nBox);
    }
    const int nFree = rect.Height() - cy;
    // By default the box sits up to 3 pixels below the top, less if the cell has no room. For
    // example, a 20-pixel cell with cy 13 leaves 7 pixels free: the default top offset is 3,
    // centred is 3 and bottom is 7.
    const int nDefaultTop = std::clamp(nFree, 0, 3);
    int x = rect.left + 3;
    if (dwAlign & kAlignCenter)
        x = rect.left + std::max(0, (rect.Width() - cx) / 2);
    else if (dwAlign & kAlignRight)
        x = rect.left + std::max(0, rect.Width() - cx);
    int y = rect.top + nDefaultTop;
    if (dwAlign & kAlignVCenter)
        y = rect.top + std::max(0, nFree / 2);
    else if (dwAlign & kAlignBottom)
        y = rect.top + std::max(0, nFree);
    // The box keeps its full 13 pixels unless the cell edge cuts it on the right or bottom.
    return CRect(x, y, std::min<int>(rect.right, x + nBox), std::min<int>(rect.bottom, y + nBox));
}

void CGXCheckBox::DrawCheckBox(CDC* pDC, const CRect& rect, UINT nState, DWORD dwAlign, LPCTSTR pszLabel)
{
    if (!pDC) return;
    const CRect box = ComputeBoxRect(pDC, rect, pszLabel, dwAlign);
    if (box.Width() <= 0 || box.Height() <= 0) return;
    // m_bLoadFailed stops a failed load from being retried on every paint.
    if (m_screenDIB.empty() && (m_bLoadFailed || !LoadCheckBitmaps())) {
        m_bLoadFailed = TRUE;
        return;
    }
    // The strip images are picked by index, each kBoxSize pixels wide. GX_CHECK_GREY is 2, so
    // checked gives image 1 or 3, unchecked gives 0 or 2, and indeterminate gives 4.
    int nImage = 4;
    if (nState & GX_CHECK_CHECKED)
        nImage = int(nState & GX_CHECK_GREY) + 1;
    else if (nState & GX_CHECK_UNCHECKED)
        nImage = int(nState & GX_CHECK_GREY);
    const std::vector<BYTE>& dib = m_pGrid->IsPrinting() ? m_printDIB : m_screenDIB;
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(dib.data());
    // The top of the image shows when the cell cuts the box; the strip is bottom-up.
    pDC->StretchDIBits(box.left, box.top, box.Width(), box.Height(), nImage * kBoxSize, kBoxSize - box.Height(),
                       box.Width(), box.Height(), dib.data() + kDibHeader, bmi, DIB_RGB_COLORS, SRCCOPY);
}

DWORD CGXCheckBox::AlignmentOf(const CGXStyle& style)
{
    DWORD dw = 0;
    // Left alignment and unknown values both add no bit, which places the box at the left.
    if (style.GetIncludeHorizontalAlignment())
        dw |= style.GetHorizontalAlignment() == GX_ALIGN_CENTER  ? DWORD(kAlignCenter)
              : style.GetHorizontalAlignment() == GX_ALIGN_RIGHT ? DWORD(kAlignRight)
                                                                 : 0;
    // Only the vertical-centre and bottom bits of the style's vertical alignment are kept.
    if (style.GetIncludeVerticalAlignment()) dw |= style.GetVerticalAlignment() & (kAlignVCenter | kAlignBottom);
    return dw;
}

void CGXCheckBox::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                       const CGXStyle* pStandardStyle)
{
    if (!pDC) return;
    // The state and alignment come from the style before the DC is changed.
    const UINT nState = ComputeCheckState(nRow, nCol, style);
    const DWORD dwAlign = AlignmentOf(style);
    {
        // The guard restores the font and the text and background settings when this block ends,
        // before the base class draws.
        CDCStateGuard guard(pDC);
        guard.AdoptOldFont(SelectCellFont(pDC, style, pStandardStyle));
        Draw3dBackground(pDC, rect, style);
        guard.SetBkMode(TRANSPARENT);
        guard.SetTextColor(style.ResolveTextColor());
        guard.SetBkColor(style.GetInterior().ResolveBrushColor());
        const CRect inner = ComputeInnerRect(nRow, nCol, &rect, &style);
        const CString sLabel = LabelOf(style);
        DrawCheckBox(pDC, inner, nState, dwAlign, sLabel);
        // The label starts 1.5 boxes to the right of the inner rectangle's left edge, and is drawn
        // only if some width is left.
        const int nLabelLeft = inner.left + kBoxSize * 3 / 2;
        if (!sLabel.IsEmpty() && nLabelLeft < inner.right) {
            const CRect rectLabel(nLabelLeft, inner.top, inner.right, inner.bottom);
            const BOOL bWrap = style.GetIncludeWrapText() && style.GetWrapText();
            const UINT nFormat = UINT(dwAlign) | DT_NOPREFIX | (bWrap ? DT_WORDBREAK : DT_SINGLELINE);
            // Text is clipped to the inner rectangle.
            GetDrawingAndFormatting()->DrawTextLines(pDC, sLabel, sLabel.GetLength(), rectLabel, nFormat, &inner);
        }
    }
    CGXControl::Draw(pDC, rect, nRow, nCol, style, pStandardStyle);
}

CSize CGXCheckBox::ComputeContentSize(CDC* pDC, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style, BOOL bVert)
{
    if (!pDC) return CSize(0, 0);
    CDCStateGuard guard(pDC);
    guard.AdoptOldFont(SelectCellFont(pDC, style, nullptr));
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    // For example, a 16-pixel font with no external leading gives 17-pixel lines.
    const int nLine = tm.tmHeight + tm.tmExternalLeading + 1;
    const int nMargin = TextMarginOf();
    const CString sLabel = LabelOf(style);
    // Without a label, the space left for one is a single widest character plus margins on one
    // line.
    CSize label(tm.tmMaxCharWidth + 2 * nMargin, nLine);
    if (!sLabel.IsEmpty()) {
        // At most 32 lines are measured.
        constexpr int kMaxLines = 32;
        int starts[kMaxLines], lengths[kMaxLines];
        const BOOL bWrap = style.GetIncludeWrapText() && style.GetWrapText();
        CRect rectWrap = ComputeInnerRect(nRow, nCol, nullptr, &style);
        // A non-wrapping horizontal measure gets a very wide rectangle, so the label is not broken
        // at the cell width.
        if (!bWrap && !bVert) rectWrap.right = rectWrap.left + 0x7FFF;
        // At least one line is counted even if the break finds none.
        const int nLines = std::max(1, GetDrawingAndFormatting()->BreakTextIntoLines(
                                           pDC, sLabel, sLabel.GetLength(), rectWrap,
                                           bWrap || bVert ? DT_WORDBREAK : DT_SINGLELINE, starts, lengths, kMaxLines));
        if (bVert) {
            // A vertical measure takes the cell's inner width and grows only in height.
            label = CSize(rectWrap.Width(), nLine * nLines);
        } else {
            int nWidest = 0;
            for (int i = 0; i < nLines && i < kMaxLines; ++i)
                nWidest = std::max<int>(nWidest, pDC->GetTextExtent(LPCTSTR(sLabel) + starts[i], lengths[i]).cx);
            label = CSize(nWidest + 2 * nMargin, nLine * nLines);
        }
    }
    // The box, the label and 6 pixels of spacing make the width. The height is at least box + 4 =
    // 17; two 17-pixel label lines give 34.
    const CSize size(kBoxSize + label.cx + 6, std::max<int>(kBoxSize + 4, label.cy));
    return AddBorderToSize(size, nRow, nCol, style);
}

BOOL CGXCheckBox::ConvertDisplayText(CString& sText, ROWCOL, ROWCOL, const CGXStyle& style)
{
    // Two-state cells show their text unchanged.
    if (!IsTriState(style)) return TRUE;
    CString sChecked, sUnchecked;
    CheckTexts(style, sChecked, sUnchecked);
    // In a tri-state cell, text matching neither value (ignoring case) is shown as nothing, the
    // same as the indeterminate box.
    if (PvCompareNoCase(LPCTSTR(sText), LPCTSTR(sChecked)) != 0 &&
        PvCompareNoCase(LPCTSTR(sText), LPCTSTR(sUnchecked)) != 0)
        sText.Empty();
    return TRUE;
}

CRect CGXCheckBox::HitRectOf(ROWCOL nRow, ROWCOL nCol, const CGXStyle& style)
{
    CDC* pDC = m_pGrid->GetMeasureDC();
    // With no measure DC the rectangle is empty, so no point falls inside it and no press
    // registers.
    if (!pDC) return CRect();
    CRect box;
    {
        // The guard's scope ends before ReleaseMeasureDC, so the font is restored while the DC is
        // still held.
        CDCStateGuard guard(pDC);
        guard.AdoptOldFont(SelectCellFont(pDC, style, nullptr));
        box = ComputeBoxRect(pDC, ComputeInnerRect(nRow, nCol, nullptr, &style), LabelOf(style), AlignmentOf(style));
    }
    m_pGrid->ReleaseMeasureDC();
    return box;
}

BOOL CGXCheckBox::IsReleaseInCell(ROWCOL nRow, ROWCOL nCol, CPoint point)
{
    return m_pGrid->CellToRect(nRow, nCol).PtInRect(point);
}

BOOL CGXCheckBox::OnLeftButtonDown(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    if (!IsInitializedFor(nRow, nCol) || IsCellReadOnly()) return FALSE;
    // The box rectangle is cached here and used by every later move and release of this press.
    // Tracking starts on a press anywhere in the cell, but the box shows pressed only when the
    // press lands inside it.
    m_rectBox = HitRectOf(nRow, nCol, GetCellStyle());
    m_bTracking = TRUE;
    if (m_rectBox.PtInRect(point)) {
        m_bPressed = TRUE;
        Refresh();
    }
    CGXControl::OnLeftButtonDown(nRow, nCol, flags, point);
    return TRUE;
}

BOOL CGXCheckBox::OnMouseMove(UINT flags, CPoint point)
{
    // Only a press in the bound cell is followed; hovering presses nothing.
    if (m_bTracking && m_bInit) {
        // The box shows pressed only while the pointer is both in the bound cell and over the
        // cached box. Moving out and back in toggles the look each time.
        const BOOL bPressed = IsReleaseInCell(m_nRow, m_nCol, point) && m_rectBox.PtInRect(point);
        if (bPressed != m_bPressed) {
            m_bPressed = bPressed;
            Refresh();
        }
    }
    return CGXControl::OnMouseMove(flags, point);
}

BOOL CGXCheckBox::OnLeftButtonUp(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    const BOOL bTracking = m_bTracking;
    // Tracking and the pressed look are cleared before the base class runs, so both are gone
    // whatever the outcome.
    m_bTracking = FALSE;
    if (m_bPressed) {
        m_bPressed = FALSE;
        Refresh();
    }
    // If the base class handled the release and a child has capture, the click belongs to a child
    // button and does not toggle the box.
    const BOOL bChild = CGXControl::OnLeftButtonUp(nRow, nCol, flags, point) && GetCapturedChild();
    // A toggle needs all of these: a press that started in this cell, a release inside the cell,
    // and a release inside the box cached at the press.
    if (bTracking && !bChild && IsInitializedFor(nRow, nCol) && IsReleaseInCell(nRow, nCol, point) &&
        m_rectBox.PtInRect(point))
        OnChildButtonClicked(nullptr);
    return TRUE;
}

BOOL CGXCheckBox::OnLeftButtonDblClk(ROWCOL nRow, ROWCOL nCol, UINT flags, CPoint point)
{
    m_bPressed = FALSE;
    // The second click of a double click toggles again, so two fast clicks give two toggles. The
    // box is measured afresh here rather than taken from the cache.
    const BOOL bChild = CGXControl::OnLeftButtonDblClk(nRow, nCol, flags, point) && GetCapturedChild();
    if (!bChild && IsInitializedFor(nRow, nCol) && !IsCellReadOnly() &&
        HitRectOf(nRow, nCol, GetCellStyle()).PtInRect(point))
        OnChildButtonClicked(nullptr);
    return TRUE;
}

BOOL CGXCheckBox::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT flags)
{
    if (CGXControl::HandleKeyMessage(message, wParam, lParam, flags)) return TRUE;
    // Space toggles only if the base class did not take the key. Read-only and unbound cells are
    // filtered out in OnChildButtonClicked.
    if (message == WM_CHAR && wParam == ' ') {
        OnChildButtonClicked(nullptr);
        return TRUE;
    }
    return FALSE;
}

void CGXCheckBox::OnChildButtonClicked(CGXChild* pChild)
{
    // A real child button goes to the base class; only a null child means the box itself.
    if (pChild) {
        CGXControl::OnChildButtonClicked(pChild);
        return;
    }
    if (!m_bInit || IsCellReadOnly()) return;
    // The cached style is reset first so the toggle reads the value as it is now stored. It is
    // reset again after storing so later reads see the new value.
    ResetCellStyle();
    const CGXStyle& style = GetCellStyle();
    CString sChecked, sUnchecked;
    CheckTexts(style, sChecked, sUnchecked);
    const CString sNew = NextValue(style.GetValue(), sChecked, sUnchecked, IsTriState(style));
    // The new value is stored at once and the cell is redrawn immediately.
    m_pGrid->SetRangeValueText(CGXCellRange(m_nRow, m_nCol), sNew, gxOverride, 0, GX_UPDATENOW);
    ResetCellStyle();
    CGXControl::OnChildButtonClicked(nullptr);
}

void CGXCheckBox::OnCancelMode()
{
    // A lost capture ends the press: the box stops looking pressed, and the next button-up cannot
    // toggle because tracking is off.
    m_bTracking = FALSE;
    if (m_bPressed) {
        m_bPressed = FALSE;
        Refresh();
    }
    CGXControl::OnCancelMode();
}

// ---- CGXCheckBoxEx ----

void CGXCheckBoxEx::Draw(CDC* pDC, const CRect& rect, ROWCOL nRow, ROWCOL nCol, const CGXStyle& style,
                         const CGXStyle* pStandardStyle)
{
    // The bound cell shows the value not yet stored.
    const BOOL bPending = m_bActive && m_pStyle && IsInitializedFor(nRow, nCol);
    CGXCheckBox::Draw(pDC, rect, nRow, nCol, bPending ? *m_pStyle : style, pStandardStyle);
}

void CGXCheckBoxEx::SetPendingValue(const CString& sValue)
{
    // GetCellStyle is called for its effect before m_pStyle is written.
    GetCellStyle();
    m_pStyle->SetValue(sValue);
    m_pGrid->RedrawCells(m_nRow, m_nCol, m_nRow, m_nCol, GX_UPDATENOW);
    // The cell is marked modified, so the grid stores the pending value when it commits the cell.
    SetModified(TRUE);
    NotifyModified();
}

BOOL CGXCheckBoxEx::HandleKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, UINT flags)
{
    // Delete empties the pending value. A tri-state box then shows indeterminate; a two-state box
    // shows unchecked, because ComputeCheckState treats any non-checked value there as unchecked.
    if (message == WM_KEYDOWN && wParam == VK_DELETE && m_bActive && m_bInit && !IsCellReadOnly()) {
        SetPendingValue(CString());
        return TRUE;
    }
    return CGXCheckBox::HandleKeyMessage(message, wParam, lParam, flags);
}

void CGXCheckBoxEx::OnChildButtonClicked(CGXChild* pChild)
{
    if (pChild) {
        CGXControl::OnChildButtonClicked(pChild);
        return;
    }
    if (!m_bInit) return;
    // A click on an inactive cell starts editing first. If editing cannot start, nothing changes.
    if (!m_bActive) {
        if (!StartEditing()) return;
        SetActive(TRUE);
    }
    // The read-only check comes after activation, so a read-only cell can become active without
    // its value changing.
    if (IsCellReadOnly()) return;
    const CGXStyle& style = GetCellStyle();
    CString sChecked, sUnchecked;
    CheckTexts(style, sChecked, sUnchecked);
    // Only the control's copy is toggled; the grid's stored value stays as it is until the cell is
    // committed.
    SetPendingValue(NextValue(style.GetValue(), sChecked, sUnchecked, IsTriState(style)));
    CGXControl::OnChildButtonClicked(nullptr);
}
