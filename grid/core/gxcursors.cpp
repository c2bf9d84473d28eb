/*
 * Builds the grid's two header-selection cursors as 16-by-16 text pictures, each with a hotspot,
 * and registers them under the grid's cursor IDs. Each image is a function-local static, built
 * once on the first call and kept until the program ends, so the references handed out and
 * registered stay valid.
 */
#include "grid/core/gxcursors.h"

#include "grid/core/gxgrid.h"

// The hotspot {7, 13} is column 7 of row 13, counting from zero: the last X at the arrow's lower
// tip.
const PvCursorImage& GXSelectColumnCursorImage()
{
    // The tip points at the header being chosen.
    static const PvCursorImage image{{
                                         "     .....      ",
                                         "     .XXX.      ",
                                         "     .XXX.      ",
                                         "     .XXX.      ",
                                         "     .XXX.      ",
                                         "     .XXX.      ",
                                         "......XXX...... ",
                                         ".XXXXXXXXXXXXX. ",
                                         " .XXXXXXXXXXX.  ",
                                         "  .XXXXXXXXX.   ",
                                         "   .XXXXXXX.    ",
                                         "    .XXXXX.     ",
                                         "     .XXX.      ",
                                         "      .X.       ",
                                         "       .        ",
                                         "                ",
                                     },
                                     POINT{7, 13}};
    return image;
}

const PvCursorImage& GXSelectRowCursorImage()
{
    // The hotspot {13, 7} is column 13 of row 7, the rightmost X at the arrow's tip.
    static const PvCursorImage image{{
                                         "      ..        ",
                                         "      .X.       ",
                                         "      .XX.      ",
                                         "      .XXX.     ",
                                         "      .XXXX.    ",
                                         ".......XXXXX.   ",
                                         ".XXXXXXXXXXXX.  ",
                                         ".XXXXXXXXXXXXX. ",
                                         ".XXXXXXXXXXXX.  ",
                                         ".......XXXXX.   ",
                                         "      .XXXX.    ",
                                         "      .XXX.     ",
                                         "      .XX.      ",
                                         "      .X.       ",
                                         "      ..        ",
                                         "                ",
                                     },
                                     POINT{13, 7}};
    return image;
}

void GXRegisterCursorResources()
{
    // Both images come from the accessors above, so registration gets the same static objects that
    // every later call returns.
    PvRegisterCursorImage(GX_IDC_SELCOL, GXSelectColumnCursorImage());
    PvRegisterCursorImage(GX_IDC_SELROW, GXSelectRowCursorImage());
}
