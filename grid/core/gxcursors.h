#pragma once
// The grid's cursor resources that are images of its own.

#include "platform/win/pvwin.h"

// The arrows over the headers that select a whole column (pointing down) or a whole row
// (pointing right).
const PvCursorImage& GXSelectColumnCursorImage();
const PvCursorImage& GXSelectRowCursorImage();
// Registers them under GX_IDC_SELCOL and GX_IDC_SELROW; the initialisation calls it.
void GXRegisterCursorResources();
