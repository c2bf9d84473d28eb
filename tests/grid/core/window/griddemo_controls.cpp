// The grid demo's second window, "pv_griddemo controls": one row per kind of cell control with
// the kind's name beside it. At the start it prints where each cell lies on the screen, and
// where the spin arrows, the hot-spot button, the check boxes and the first radio button of
// each radio cell lie; every click of a cell button prints "button R,C" when the grid's hook
// gets it; at exit it prints each control cell's stored value and the clipboard's text.

#include <cstdio>
#include <cstring>
#include <vector>

#include "grid/controls/gxbutton.h"
#include "grid/controls/gxcheckbox.h"
#include "grid/controls/gxctlfactory.h"
#include "grid/controls/gxhotspot.h"
#include "grid/controls/gxprogress.h"
#include "grid/controls/gxradio.h"
#include "grid/controls/gxspin.h"
#include "grid/core/gxfactory.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxuattr.h"
#include "grid/core/gxwnd.h"
#include "platform/sys/globalmem.h"
#include "platform/sys/ole.h"
#include "platform/win/win.h"

int RunControlsDemo();

namespace {

constexpr UINT kGridId = 101;
// Column 1 holds each kind's name as static text and column 2 the control itself; the column count
// is set to this, so the grid has just these two columns.
constexpr ROWCOL kCellCol = 2;

// One row of the window: the control id set on the cell, the value stored in it, and, when given,
// a choice list and a row height.
struct Kind {
    const char* name;
    UINT nID;
    const char* value;
    const char* choices;  // null: none
    int height = 0;       // pixels the cell needs, 0: the default row height
};
// A radio cell lists its entries one under another: a line each.
constexpr int kRadioLine = 15;
// Row n of the grid shows kKinds[n - 1], so the order here fixes the row numbers the tests look
// for, e.g. HotSpot is row 3 and Push row 12; Radio gets 3 * 15 - 1 = 44 pixels and Radio3D 2 * 15
// = 30, a line per entry, and ScrollEdit 40 for its wrapped text.
const Kind kKinds[] = {
    {"Password", GX_IDS_CTRL_PASSWORD, "secret", nullptr},
    {"Spin", GX_IDS_CTRL_SPINEDIT, "5", nullptr},
    {"HotSpot", GX_IDS_CTRL_HOTSPOT, "hot", nullptr},
    {"Check", GX_IDS_CTRL_CHECKBOX, "0", nullptr},
    {"Check3D", GX_IDS_CTRL_CHECKBOX3D, "1", "labelled"},
    {"CheckEx", GX_IDS_CTRL_CHECKBOX_EX, "0", nullptr},
    {"Check3DEx", GX_IDS_CTRL_CHECKBOX3D_EX, "0", nullptr},
    {"Radio", GX_IDS_CTRL_RADIOBTN, "0", "Red\nGreen\nBlue", 3 * kRadioLine - 1},
    {"Radio3D", GX_IDS_CTRL_RADIOBTN3D, "1", "Yes\nNo", 2 * kRadioLine},
    {"RadioEx", GX_IDS_CTRL_RADIOBTN_EX, "0", "Left\nRight"},
    {"Radio3DEx", GX_IDS_CTRL_RADIOBTN3D_EX, "", "One\nTwo\nThree"},
    {"Push", GX_IDS_CTRL_PUSHBTN, "", "Press me"},
    {"Progress", GX_IDS_CTRL_PROGRESS, "42", nullptr},
    {"Bitmap", GX_IDS_CTRL_DAOBITMAP, "Binary", nullptr},
    {"ScrollEdit", GX_IDS_CTRL_SCROLLEDIT, "A scroll edit whose text wraps onto a second and third line", nullptr, 40},
};
// Fifteen entries, so fifteen rows below the header.
constexpr ROWCOL kKindCount = ROWCOL(sizeof(kKinds) / sizeof(kKinds[0]));

// A grid window that reports cell-button clicks on stdout and prints points in screen coordinates,
// which the e2e test reads back as click positions.
class CControlsGrid : public CGXGridWnd {
public:
    // Prints and flushes before the base class handles the click, so the default handling still
    // runs and the line leaves stdout's buffer at once even when stdout is a file.
    BOOL OnCellButtonClicked(ROWCOL nRow, ROWCOL nCol) override
    {
        std::printf("button %u,%u\n", unsigned(nRow), unsigned(nCol));
        std::fflush(stdout);
        return CGXGridWnd::OnCellButtonClicked(nRow, nCol);
    }
    // Converts its own copy of a client-area point to screen coordinates and prints it as "name at
    // x y", the form the test's Points parser expects.
    void PrintPoint(const char* name, CPoint pt)
    {
        ClientToScreen(&pt);
        std::printf("%s at %d %d\n", name, int(pt.x), int(pt.y));
    }
};

// A 16 x 12 picture as a bitmap file, a blue-to-green gradient.
std::vector<BYTE> DemoBitmapFile()
{
    // Each row is 16 * 3 = 48 bytes of blue, green, red triples; 48 is already a multiple of four,
    // so the rows need no padding.
    constexpr int w = 16, h = 12, stride = w * 3;
    // 54 header bytes, the 14-byte file header and the 40-byte info header, then 48 * 12 = 576
    // pixel bytes; zero-filled, so header fields left unset, such as compression, stay 0.
    std::vector<BYTE> f(54 + size_t(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    // Fields in the bitmap file layout: total size, offset of the pixel data, info header size,
    // width and height; a positive height stores the rows bottom up.
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    // One colour plane, 24 bits per pixel.
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* px = &f[54 + size_t(y) * stride + size_t(x) * 3];
            // x runs 0 to 15, so blue falls from 255 to 15 and green rises from 0 to 240; red
            // rises 20 per row, up to 220, all within a byte.
            px[0] = BYTE(255 - x * 16);  // blue
            px[1] = BYTE(x * 16);        // green
            px[2] = BYTE(y * 20);        // red
        }
    return f;
}

// Posting the quit message on destroy makes GetMessage return 0, which ends RunControlsDemo's loop
// and lets it print the stored values.
LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Prints every cell's centre, then for the kinds that have them the points a click must hit: spin
// arrows, the hot-spot button, check boxes and each radio cell's first entry; other kinds get only
// their centre.
void PrintLayout(CControlsGrid& grid)
{
    for (ROWCOL n = 1; n <= kKindCount; ++n)
        grid.PrintPoint(kKinds[n - 1].name, grid.CellToRect(n, kCellCol).CenterPoint());
    for (ROWCOL n = 1; n <= kKindCount; ++n) {
        const UINT nID = kKinds[n - 1].nID;
        const CGXStyle& style = grid.GetCellStyleCached(n, kCellCol);
        CGXControl* pControl = grid.GetRegisteredControl(WORD(nID));
        // The qualified call runs CGXControl's own ComputeInnerRect, not any override in the
        // concrete control.
        const CRect inner = pControl->CGXControl::ComputeInnerRect(n, kCellCol);
        if (auto* pSpin = dynamic_cast<CGXSpinEdit*>(pControl)) {
            // Lays the children out for this cell's inner rectangle before their rectangles are
            // read.
            pSpin->LayoutChildren(nullptr, inner);
            grid.PrintPoint("spinup", pSpin->GetUpButton()->GetRect().CenterPoint());
            grid.PrintPoint("spindown", pSpin->GetDownButton()->GetRect().CenterPoint());
        } else if (auto* pHot = dynamic_cast<CGXHotSpotEdit*>(pControl)) {
            pHot->LayoutChildren(nullptr, inner);
            grid.PrintPoint("hotspot", pHot->GetButton()->GetRect().CenterPoint());
        } else if (auto* pBox = dynamic_cast<CGXCheckBox*>(pControl)) {
            // The box's place depends on the label, so it is measured with the cell's font
            // selected into the grid's measuring DC; the old font goes back and the DC is released
            // before printing.
            CDC* pDC = grid.GetMeasureDC();
            CFont* pOld = grid.SelectStyleFont(pDC, style);
            // Only a style that includes its choice list has a label, as Check3D with "labelled";
            // the others measure with an empty one.
            const CString sLabel = style.GetIncludeChoiceList() ? style.GetChoiceList() : CString();
            const CRect box = pBox->ComputeBoxRect(pDC, pBox->ComputeInnerRect(n, kCellCol), sLabel, 0);
            pDC->SelectObject(pOld);
            grid.ReleaseMeasureDC();
            char name[32];
            // Names such as boxCheck and boxCheckEx, which the test looks up; 32 bytes hold the
            // longest kind name with its prefix.
            std::snprintf(name, sizeof name, "box%s", kKinds[n - 1].name);
            grid.PrintPoint(name, box.CenterPoint());
        } else if (dynamic_cast<CGXRadioButton*>(pControl)) {
            // The first entry's button: the entries start at the inner rectangle's top left.
            char name[32];
            std::snprintf(name, sizeof name, "first%s", kKinds[n - 1].name);
            grid.PrintPoint(name, CPoint(inner.left + 9, inner.top + 6));
        }
    }
}

}  // namespace

int RunControlsDemo()
{
    // The library is set up before any grid window is created.
    InitGridLibraryWithFactory();
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "GridControlsDemo";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "GridControlsDemo", "Grid: cell controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                520, 620, nullptr, nullptr, nullptr, nullptr);
    PvSetMainWindow(frame);
    CControlsGrid grid;
    RECT rc;
    GetClientRect(frame, &rc);
    grid.CreateEx(0, GX_WNDCLASS, nullptr, WS_CHILD | WS_VISIBLE, CRect(rc), CWnd::FromHandle(frame), kGridId);
    // Initialize runs once the window exists and before any count, width or style is set.
    grid.Initialize();
    grid.InstallIntelliMousePlugin();  // the wheel, as in the viewer
    // One row per kind and two columns; row 0 is the header, titled "Kind" and "Cell" below.
    grid.SetRowCount(kKindCount);
    grid.SetColCount(kCellCol);
    grid.SetColWidths(1, 1, 110);
    grid.SetColWidths(kCellCol, kCellCol, 300);
    grid.SetStyleRange(CGXCellRange(0, 1), CGXStyle().SetValue("Kind"));
    grid.SetStyleRange(CGXCellRange(0, kCellCol), CGXStyle().SetValue("Cell"));
    // Built once before the loop and alive until the function returns; only the Bitmap row uses
    // it.
    const std::vector<BYTE> picture = DemoBitmapFile();
    for (ROWCOL n = 1; n <= kKindCount; ++n) {
        const Kind& k = kKinds[n - 1];
        grid.SetStyleRange(CGXCellRange(n, 1), CGXStyle().SetControl(WORD(GX_IDS_CTRL_STATIC)).SetValue(k.name));
        CGXStyle style;
        // The kind's control with its starting value, plus its choice list when it has one: a
        // check label, radio entries or the push button's text.
        style.SetControl(WORD(k.nID)).SetValue(k.value);
        if (k.choices) style.SetChoiceList(k.choices);
        switch (k.nID) {
        case GX_IDS_CTRL_SPINEDIT:
            // The value 5 moves within 0 to 10: two steps up and one down make it 6, as the test
            // expects.
            style.SetUserAttribute(GX_IDS_UA_SPINBOUND_MIN, "0").SetUserAttribute(GX_IDS_UA_SPINBOUND_MAX, "10");
            break;
        case GX_IDS_CTRL_RADIOBTN_EX:
        case GX_IDS_CTRL_RADIOBTN3D_EX:
            style.SetUserAttribute(GX_IDS_UA_RADIOBTN_ALIGN, "1").SetUserAttribute(GX_IDS_UA_RADIOBTN_TEXTALIGN, "1");
            break;
        case GX_IDS_CTRL_PROGRESS:
            // Progress runs from 0 to 100 and starts at 42, in dark blue text on a white interior.
            style.SetUserAttribute(GX_IDS_UA_PROGRESS_LOWER, "0")
                .SetUserAttribute(GX_IDS_UA_PROGRESS_UPPER, "100")
                .SetUserAttribute(GX_IDS_UA_PROGRESS_CAPTION, "%ld%%")
                .SetTextColor(RGB(0, 0, 160))
                .SetInteriorColor(RGB(255, 255, 255));
            break;
        case GX_IDS_CTRL_DAOBITMAP: {
            // The bitmap file goes into the style as a variant user attribute.
            CGXOleVarUserAttribute attr;
            attr.SetVariant(COleVariant(picture));
            style.SetUserAttribute(52794, attr);
            break;
        }
        case GX_IDS_CTRL_SCROLLEDIT: style.SetWrapText(TRUE); break;
        default: break;
        }
        grid.SetStyleRange(CGXCellRange(n, kCellCol), style);
        // Only Radio, Radio3D and ScrollEdit set a height; the other rows keep the default height.
        if (k.height) grid.SetRowHeights(n, n, k.height);
    }
    // The setup's style changes are dropped from the undo list, so they cannot be undone during
    // the session.
    grid.GetParam()->ClearUndoList();
    grid.SetFocus();
    grid.UpdateWindow();
    // Called after the styles, row heights and first paint, so the printed points match the
    // laid-out grid the script will click.
    PrintLayout(grid);
    std::fflush(stdout);

    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Run after the loop, so each value is the one stored when the window closed; the test matches
    // these lines.
    for (ROWCOL n = 1; n <= kKindCount; ++n)
        std::printf("cell %s: \"%s\"\n", kKinds[n - 1].name,
                    static_cast<LPCTSTR>(grid.StoredCellValueText(n, kCellCol)));
    CString sClip;
    if (::OpenClipboard(nullptr)) {
        if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                // The length is bounded by the block's size, so text without a terminator is not
                // read past its end.
                sClip = CString(p, int(strnlen(p, GlobalSize(h))));
                GlobalUnlock(h);
            }
        }
        CloseClipboard();
    }
    // An empty or unreadable clipboard prints clipboard "".
    std::printf("clipboard \"%s\"\n", static_cast<LPCTSTR>(sClip));
    // The code posted by PostQuitMessage, 0.
    return int(msg.wParam);
}
