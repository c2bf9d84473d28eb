#pragma once
// The grid's codes, named once for every caller. The numbers are fixed: stored files and callers
// rely on them.

#include "platform/base/pvdefs.h"

// Redraw flags of grid changes: 0 no redraw, any other value invalidates, 2 also updates the
// window at once. Scroll position changes may scroll the window contents instead (GX_SMART).
// Sizing to fit with GX_NOSHRINKSIZE only ever grows a row or column. ScrollToCell takes them
// as its mode.
enum : UINT { GX_NOREDRAW = 0, GX_INVALIDATE = 1, GX_UPDATENOW = 2, GX_SMART = 4, GX_NOSHRINKSIZE = 8 };
// The bits of a flags argument that ask for any redraw at all.
constexpr UINT GX_REDRAWMASK = GX_INVALIDATE | GX_UPDATENOW | GX_SMART;

// Directions of MoveCurrentCell. The first four are also those of FindNextEnabledCell and of the
// scroll operations (ScrollWithHint, ScrollCells).
constexpr int GX_UP = 1, GX_LEFT = 2, GX_DOWN = 3, GX_RIGHT = 4, GX_PAGEDOWN = 5, GX_PAGEUP = 6;
constexpr int GX_FIRSTROW = 7, GX_LASTROW = 8, GX_FIRSTCOL = 9, GX_LASTCOL = 10, GX_TOPLEFT = 11, GX_BOTTOMRIGHT = 12;

// PlaceCurrentCell flags: update the window at the end (either bit; GX_PLACE_UPDATENOW is
// GX_UPDATENOW, so the flags also redraw the headers the cell moved between), scroll the cell into
// view, activate its control at once, leave the focus where it is, keep the selection.
constexpr UINT GX_PLACE_UPDATENOW = 0x02, GX_PLACE_UPDATE = 0x04, GX_PLACE_UPDATEWINDOW = 0x06;
constexpr UINT GX_PLACE_SCROLL = 0x08, GX_PLACE_ACTIVATE = 0x10, GX_PLACE_NOFOCUS = 0x20, GX_PLACE_KEEPSELECTION = 0x80;
constexpr UINT GX_PLACE_DEFAULT = GX_PLACE_SCROLL | GX_PLACE_UPDATENOW;

// ValidateCellChange: may the old cell be left (its control validates), or may the target
// become current.
enum : int { GX_VALIDATE_LEAVE = 0, GX_VALIDATE_TARGET = 1 };

// ProcessKeyMessage: the key comes from the current cell's control, which has seen it.
enum : UINT { GX_KEY_FROMCONTROL = 0x01 };

// Control characters of WM_CHAR the grid and its edit cells act on: Ctrl+C, R, V, X and Z.
enum : UINT { GX_CHAR_COPY = 3, GX_CHAR_REDO = 18, GX_CHAR_PASTE = 22, GX_CHAR_CUT = 24, GX_CHAR_UNDO = 26 };

// The parameter object's activation options, read by the windowed cells: a click activates the
// cell's window under any of the first three bits (the first only where it hits a character), a
// double click under the fourth; the third also starts editing once the cell becomes current.
constexpr WORD GX_ACTIVATE_ONTEXTCLICK = 0x01, GX_ACTIVATE_ONCLICK = 0x02, GX_ACTIVATE_ONINIT = 0x04;
constexpr WORD GX_ACTIVATE_ONDBLCLICK = 0x08, GX_ACTIVATE_ANYCLICK = 0x07;

// The parameter object's activate-cell mask (TestActivateCellFlags): whole-row selections that a
// click never adds to or extends, and Ctrl or Shift adding or extending whatever the selection
// mask says.
enum : WORD { GX_ACTCELL_ROWS = 0x01, GX_ACTCELL_ALWAYS = 0x02 };

// The parameter object's selection mask (TestSelectionFlags): what a header click selects, what
// Ctrl and Shift do with the mouse, and Shift with the arrow keys. No bit at all: no mouse selection.
enum : WORD {
    GX_SELROW = 0x01,       // a row-header click selects whole rows
    GX_SELCOL = 0x02,       // a column-header click selects whole columns
    GX_SELTOPLEFT = 0x04,   // a click on the top-left header cell selects the table
    GX_SELCORNER = 0x08,    // a click elsewhere in the header corner selects the table
    GX_SELMULTIPLE = 0x10,  // Ctrl+click adds a range
    GX_SELSHIFT = 0x20,     // Shift+click extends the range
    GX_SELKEYBOARD = 0x40,  // Shift with the arrow keys extends the range
    GX_SELANY = 0xFF,
};

// A style's alignment values as its getters return them (the same bits as the DT_ text flags).
enum : DWORD { GX_ALIGN_LEFT = 0, GX_ALIGN_CENTER = 1, GX_ALIGN_RIGHT = 2 };
enum : DWORD { GX_ALIGN_TOP = 0, GX_ALIGN_VCENTER = 4, GX_ALIGN_BOTTOM = 8 };

// The grid's clipboard option word (GetClipboardFlags): which forms Copy writes and Paste reads,
// where copied ranges start, and how a paste may grow the grid.
enum : DWORD {
    GX_CLIP_HEADERROWS = 0x0001,      // copied ranges start at row 0 (the column headers go too)
    GX_CLIP_HEADERCOLS = 0x0002,      // copied ranges start at column 0 (the row headers go too)
    GX_CLIP_TEXT = 0x0008,            // Copy writes the table text
    GX_CLIP_STYLES = 0x0010,          // Copy writes the grid's styles form, Paste prefers it
    GX_CLIP_COMPOSEDSTYLES = 0x0020,  // the styles form holds composed styles, not stored ones
    GX_CLIP_ASKSIZE = 0x0100,         // a styles paste into a selection of another size asks first
    GX_CLIP_NONEWROWS = 0x0200,       // a paste never adds rows
    GX_CLIP_NONEWCOLS = 0x0400,       // a paste never adds columns
    GX_CLIP_STYLESELECTOR = 0x0800,   // styles are read and written with the grid's style-store selector
    GX_CLIP_ESCAPES = 0x1000,         // TAB, CR and LF inside values are escaped in the text form
    GX_CLIP_DEFAULT = GX_CLIP_TEXT | GX_CLIP_STYLES,
};

// The parameter object's fill word (m_nFillFlags): what dragging the fill handle copies. No bit
// at all: no fill handle.
enum : DWORD { GX_FILL_VALUES = 0x1, GX_FILL_STYLES = 0x2 };

// A style's value type (GetValueType, SetValueType): the value is text, a number, a formula's
// text, or an error's text.
enum : unsigned { GX_VT_STRING = 0, GX_VT_NUMBER = 1, GX_VT_EXPRESSION = 2, GX_VT_ERROR = 3 };
