// The directory pane's dialogs: please wait (158), the name prompt (134), the Hints (168) and
// Search Directory (201), and their pictures (157, 278).

#include "resources/directory_ids.h"

#include "platform/win/ctldefs.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/win/pvwin.h"

#include <algorithm>

namespace {

// Every label that no code addresses shares this one id, so a template may hold it many times;
// controls the pane reads or changes take their own ids from directory_ids.h.
const UINT kStatic = 0xFFFF;  // labels nobody addresses

// Each item gives its window class, its text, its id, its style, a zero field, and then x, y,
// width and height in dialog units; the picture holder is an empty SS_BITMAP static at the left,
// 21 by 20 units, with the label beside it.
const PvDialogItemTemplate kPleaseWaitItems[] = {
    {"STATIC", "", IDC_PLEASE_WAIT_PICTURE, WS_VISIBLE | SS_BITMAP, 0, 8, 8, 21, 20},
    {"STATIC", "Please wait while Paravel searches the directory.", kStatic, WS_VISIBLE | SS_LEFT, 0, 36, 13, 180, 9},
};
// The please-wait box has no caption and no buttons: a bordered pop-up, centred, 224 by 36 dialog
// units, with no title.
const PvDialogTemplate kPleaseWait = {
    WS_POPUP | WS_BORDER | DS_CENTER, 0, 0, 0, 224, 36, nullptr, nullptr, 0, kPleaseWaitItems,
    std::size(kPleaseWaitItems),
};

// OK and Cancel use the standard IDOK and IDCANCEL ids, with OK as the default button, so Enter
// and Escape map onto them; ES_AUTOHSCROLL lets a name longer than the 180-unit box scroll rather
// than stop.
const PvDialogItemTemplate kSaveResultsItems[] = {
    {"STATIC", "Please enter a name for the results of your search.", IDC_SAVE_PROMPT, WS_VISIBLE | SS_LEFT, 0, 7, 7,
     180, 18},
    {"EDIT", "", IDC_SAVE_NAME, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 7, 28, 180, 12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 194, 7, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 194, 24, 50, 14},
};
// A modal frame with caption and system menu, centred, 251 by 48 units, just deep enough for the
// prompt, the edit box and the two stacked buttons at the right.
const PvDialogTemplate kSaveResults = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
    0,
    0,
    0,
    251,
    48,
    "Save Your Results",
    nullptr,
    0,
    kSaveResultsItems,
    std::size(kSaveResultsItems),
};

// Every hint text starts at x 10 and is 150 units wide, so the texts end at 160 units, the edge
// paintHints keeps its list clear of; BS_AUTOCHECKBOX makes the box tick and untick itself.
const PvDialogItemTemplate kHintsItems[] = {
    {"STATIC", "Browsing the directory", kStatic, WS_VISIBLE | SS_LEFT, 0, 10, 8, 200, 10},
    {"STATIC", "Click a name to see that person's details page below the list.", kStatic, WS_VISIBLE | SS_LEFT, 0, 10,
     26, 150, 18},
    {"STATIC", "Click a column heading to sort the directory by that column.", kStatic, WS_VISIBLE | SS_LEFT, 0, 10, 48,
     150, 18},
    {"STATIC", "Right-click the list to choose which columns are shown.", kStatic, WS_VISIBLE | SS_LEFT, 0, 10, 70, 150,
     18},
    {"STATIC", "Type the first letters of a name in the Scroll To box to jump to it.", kStatic, WS_VISIBLE | SS_LEFT, 0,
     10, 92, 150, 18},
    {"BUTTON", "Do not show this hint again", IDC_HINTS_CHECK, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 10, 122,
     150, 10},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 196, 119, 50, 14},
};
// The Hints dialog's inside, in dialog units; its picture is drawn to this size.
constexpr int kHintsDialogCx = 256, kHintsDialogCy = 142;
// The size comes from kHintsDialogCx and kHintsDialogCy, so the dialog and the picture drawn under
// it cannot drift apart.
const PvDialogTemplate kHints = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
    0,
    0,
    0,
    kHintsDialogCx,
    kHintsDialogCy,
    "Hints",
    nullptr,
    0,
    kHintsItems,
    std::size(kHintsItems),
};

// LBS_NOTIFY makes both lists tell the dialog about selection changes and double clicks, and
// LBS_HASSTRINGS makes them keep their item strings.
const DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
const DWORD kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// Two 166-unit group boxes frame the criteria list at the left and the conditions list at the
// right, with the Add, Remove, Find Now and Cancel buttons in the column between them; the
// conditions list adds WS_HSCROLL for long entries, and the hint line lacks WS_VISIBLE, so it
// starts hidden.
const PvDialogItemTemplate kSearchItems[] = {
    {"BUTTON", "Search Criteria", kStatic, WS_VISIBLE | BS_GROUPBOX, 0, 7, 5, 136, 166},
    {"STATIC", "Pick a criterion and click Add to give it a value.", kStatic, WS_VISIBLE | SS_LEFT, 0, 14, 17, 122, 18},
    {"LISTBOX", "", IDC_SEARCH_CRITERIA, kList, 0, 14, 38, 122, 126},
    {"BUTTON", "&Add >>", IDC_SEARCH_ADD, kPush, 0, 152, 44, 60, 14},
    {"BUTTON", "<< &Remove", IDC_SEARCH_REMOVE, kPush, 0, 152, 64, 60, 14},
    {"BUTTON", "Remove &All", IDC_SEARCH_REMOVE_ALL, kPush, 0, 152, 84, 60, 14},
    {"BUTTON", "&Find Now", IDC_SEARCH_FIND_NOW, kPush, 0, 152, 130, 60, 14},
    {"BUTTON", "&Cancel", IDCANCEL, kPush, 0, 152, 150, 60, 14},
    {"BUTTON", "Find People That Meet These Conditions", kStatic, WS_VISIBLE | BS_GROUPBOX, 0, 221, 5, 166, 166},
    {"STATIC", "Every criterion must hold; values of one criterion are alternatives.", kStatic, WS_VISIBLE | SS_LEFT, 0,
     228, 17, 152, 18},
    {"LISTBOX", "", IDC_SEARCH_CONDITIONS, kList | WS_HSCROLL, 0, 228, 38, 152, 126},
    {"STATIC", "To find all entries starting with D, type D*.  To find all entries with data, type *.", IDC_SEARCH_HINT,
     SS_LEFT, 0, 14, 176, 300, 9},
};
// Unlike the other three dialogs this template has no DS_CENTER.
const PvDialogTemplate kSearch = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    0,
    394,
    178,
    "Search Directory",
    nullptr,
    0,
    kSearchItems,
    std::size(kSearchItems),
};

// ---- Pictures ----
// The please-wait picture is drawn in the four button colours only, so that the mapped-bitmap
// service can give it the user's colour scheme: an hourglass on a face-coloured ground.
constexpr COLORREF kBlack = RGB(0, 0, 0), kShadow = RGB(128, 128, 128), kFace = RGB(192, 192, 192),
                   kWhite = RGB(255, 255, 255);

// Draws a 32 by 32 hourglass: a bar across the top and another across the bottom, and between
// them, one row at a time for y 5 to 26, a black pixel at each side of a filled middle.
void paintPleaseWait(CDC& dc)
{
    dc.FillSolidRect(0, 0, 32, 32, kFace);
    dc.FillSolidRect(8, 3, 16, 2, kBlack);
    dc.FillSolidRect(8, 27, 16, 2, kBlack);
    for (int y = 5; y < 27; ++y) {
        // The distance from the waist, for example 11 at y 5, 1 at y 15 and y 16, and 11 again at
        // y 26.
        const int half = y < 16 ? 16 - y : y - 15;  // the glass narrows to the waist
        // The half-width of the glass, between 1 and 7; at y 5 it is min(7, 11 / 2 + 1) = 6, so
        // the row fills x 10 to 21 with edges at 9 and 22, and at the waist it is 1.
        const int w = std::max(1, std::min(7, half / 2 + 1));
        dc.FillSolidRect(16 - w - 1, y, 1, 1, kBlack);
        dc.FillSolidRect(16 + w, y, 1, 1, kBlack);
        // Rows 9 to 14 (the sand left above) and 21 to 26 (the pile below) are filled in shadow
        // grey; every other row of the glass is white.
        const bool sand = (y > 8 && y < 15) || y > 20;
        dc.FillSolidRect(16 - w, y, 2 * w, 1, sand ? kShadow : kWhite);
    }
}

// The Hints picture lies under the dialog's texts: a light ground with a small banded list in
// the corner, drawn in its own colours. It is as big as the dialog's inside in the dialog's
// font, so that it neither leaves a margin nor loses its right edge.
CSize hintsPictureSize()
{
    // Only the rectangle's right and bottom are used: the dialog's inside in dialog units.
    RECT r{0, 0, kHintsDialogCx, kHintsDialogCy};
    const CSize base = PvDialogBaseUnits();
    // Dialog units become pixels as a quarter of the horizontal base unit and an eighth of the
    // vertical; with base units 8 by 16 the picture is 256 * 8 / 4 = 512 by 142 * 16 / 8 = 284
    // pixels.
    return CSize(r.right * base.cx / 4, r.bottom * base.cy / 8);
}

// Fills the picture with a vertical gradient, then draws a small list with a header, banded rows
// and a highlighted row.
void paintHints(CDC& dc)
{
    const CSize size = hintsPictureSize();
    const int cx = int(size.cx), cy = int(size.cy);
    for (int y = 0; y < cy; ++y) {
        // t grows from 0 to just under 40 down the picture, so the colour moves from (250, 250,
        // 255) at the top to about (211, 231, 255) at the bottom.
        const int t = y * 40 / std::max(1, cy);
        dc.FillSolidRect(0, y, cx, 1, RGB(250 - t, 250 - t / 2, 255));
    }
    // The list stands right of the texts (which end at 160 dialog units), clear of the edge.
    constexpr int kTextsEnd = 165, kMargin = 10, kWidest = 160, kRow = 12, kHead = 14;
    // The list's left edge scales 165 of the 256 dialog units into pixels; at 512 pixels wide that
    // is 330, and the width is min(160, 512 - 330 - 10) = 160.
    const int left = cx * kTextsEnd / kHintsDialogCx, top = 40;
    const int width = std::min(kWidest, cx - left - kMargin);
    // Under small base units the space right of the texts is too narrow, and the list is left out
    // altogether; only the gradient is drawn.
    if (width < 40) return;
    dc.FillSolidRect(left, top, width, kHead, RGB(192, 192, 192));
    // Column rules at 0, 5/16, 11/16 and the full width of the header; for a width of 160 they
    // fall at 0, 50, 110 and 160.
    for (int c : {0, width * 5 / 16, width * 11 / 16, width})
        dc.FillSolidRect(left + c, top, 1, kHead, RGB(128, 128, 128));
    // Nine rows, banded in threes: rows 0 to 2 white, 3 to 5 grey, 6 to 8 white again.
    for (int r = 0; r < 9; ++r) {
        const COLORREF band = (r / 3) % 2 ? RGB(224, 224, 224) : RGB(255, 255, 255);
        dc.FillSolidRect(left, top + kHead + r * kRow, width, kRow, band);
        // Each row carries two thin placeholder bars, 4 pixels below the row's top, scaled by
        // width / 160; for row 1 at full width the first bar is 30 + 7 % 12 = 37 pixels long.
        dc.FillSolidRect(left + 6, top + 18 + r * kRow, (30 + (r * 7) % 12) * width / kWidest, 3, RGB(90, 90, 110));
        dc.FillSolidRect(left + width * 5 / 16 + 6, top + 18 + r * kRow, (40 - (r * 5) % 14) * width / kWidest, 3,
                         RGB(90, 90, 110));
    }
    // Row 4 is painted over afterwards in navy, as a selected row, so its placeholder bars are
    // hidden.
    dc.FillSolidRect(left, top + kHead + 4 * kRow, width, kRow, RGB(24, 56, 128));
    // The frame sits one pixel outside the header and the nine rows: 14 + 9 * 12 = 122 pixels of
    // list, framed from top - 1 to top + 123.
    dc.FrameRect(CRect(left - 1, top - 1, left + width + 1, top + kHead + 9 * kRow + 1),
                 CBrush::FromHandle(GetSysColorBrush(COLOR_WINDOWFRAME)));
}

}  // namespace

// Gives the size and paint function of a directory picture; for any other id it returns false and
// leaves the outputs as they were. The hourglass is always 32 by 32, but the Hints size follows
// the current dialog base units.
bool PvDirectoryPicture(UINT nID, int& cx, int& cy, void (*&pfnPaint)(CDC&))
{
    switch (nID) {
    case IDB_PLEASE_WAIT:
        cx = cy = 32;
        pfnPaint = &paintPleaseWait;
        return true;
    case IDB_HINTS: {
        const CSize size = hintsPictureSize();
        cx = int(size.cx);
        cy = int(size.cy);
        pfnPaint = &paintHints;
        return true;
    }
    default: return false;
    }
}

// The static flag makes later calls return at once, so the four dialogs are registered only once
// however often this is called.
void PvRegisterDirectoryResources()
{
    static bool done = false;
    if (done) return;
    done = true;
    PvRegisterDialog(IDD_PLEASE_WAIT, kPleaseWait);
    PvRegisterDialog(IDD_SAVE_RESULTS, kSaveResults);
    PvRegisterDialog(IDD_HINTS, kHints);
    PvRegisterDialog(IDD_SEARCH_DIRECTORY, kSearch);
}
