// "pv_griddemo float": a grid whose long texts float over the empty cells to their right. Row 4
// holds a long text stopped at column C by "stop"; row 6 a long text that floats to column D.
// At the start it prints where C4 and C6 lie on the screen ("C4 at X Y"); at exit, how far each
// long text floats ("float A4 A-D") and the length of the undo list.

#include <cstdio>

#include "grid/controls/gxctlfactory.h"
#include "grid/core/gxlibdata.h"
#include "grid/core/gxwnd.h"
#include "grid/features/gxspancells.h"
#include "platform/win/win.h"
#include "tests/grid/core/window/griddemo_frame.h"

namespace {

constexpr UINT kGridId = 104;
constexpr ROWCOL kRows = 12, kCols = 6;
constexpr ROWCOL kStoppedRow = 4, kFloatingRow = 6;
constexpr WORD kFloatDelayed = 1;  // spans worked out as the cells are drawn
const char* const kLongText = "A note long enough to float over three columns";

void PrintCellOnScreen(CGXGridWnd& grid, ROWCOL nRow, ROWCOL nCol)
{
    // Right of the cell's text, so that a click selects the cell without editing it.
    CRect rect = grid.CellToRect(nRow, nCol);
    CPoint pt(rect.right - 8, rect.CenterPoint().y);
    grid.ClientToScreen(&pt);
    std::printf("%c%u at %d %d\n", char('A' + nCol - 1), unsigned(nRow), int(pt.x), int(pt.y));
}

void PrintFloatSpan(CGXGridWnd& grid, ROWCOL nRow)
{
    CGXCellRange span(nRow, 1);
    grid.FloatSpanOfCell(nRow, 1, span);
    std::printf("float A%u %c-%c\n", unsigned(nRow), char('A' + span.left - 1), char('A' + span.right - 1));
}

}  // namespace

int RunFloatDemo()
{
    InitGridLibraryWithFactory();
    WNDCLASS wc{};
    wc.lpfnWndProc = DemoFrameProc;
    wc.lpszClassName = "GridFloatDemo";
    RegisterClass(&wc);
    HWND frame = CreateWindowEx(0, "GridFloatDemo", "Grid: floating text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                600, 300, nullptr, nullptr, nullptr, nullptr);
    PvSetMainWindow(frame);

    CGXGridWnd grid;
    g_pDemoFrameGrid = &grid;
    RECT rc;
    GetClientRect(frame, &rc);
    grid.CreateEx(0, GX_WNDCLASS, nullptr, WS_CHILD | WS_VISIBLE, CRect(rc), CWnd::FromHandle(frame), kGridId);
    grid.Initialize();
    grid.SetRowCount(kRows);
    grid.SetColCount(kCols);
    grid.SetColWidths(1, kCols, 80);
    grid.ModifyStandardStyle(CGXStyle().SetFloatCell(TRUE).SetFloodCell(TRUE));
    GXSetFloatCellsMode(&grid, kFloatDelayed);
    grid.SetValueRange(CGXCellRange(kStoppedRow, 1), kLongText);
    grid.SetValueRange(CGXCellRange(kStoppedRow, 3), "stop");
    grid.SetValueRange(CGXCellRange(kFloatingRow, 1), kLongText);
    grid.GetParam()->ClearUndoList();
    grid.SetFocus();
    grid.UpdateWindow();
    PrintCellOnScreen(grid, kStoppedRow, 3);
    PrintCellOnScreen(grid, kFloatingRow, 3);
    std::fflush(stdout);

    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    PrintFloatSpan(grid, kStoppedRow);
    PrintFloatSpan(grid, kFloatingRow);
    std::printf("undo %d\n", int(grid.GetParam()->GetCommandCount(GXHistory::Undo)));
    g_pDemoFrameGrid = nullptr;
    return int(msg.wParam);
}
