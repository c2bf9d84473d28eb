/*
 * Shows the notes pane's "Notes" text and icon, or clears both, once the status bar window exists.
 */
#include "app/NotesIndicator.h"

#include "resources/frame_ids.h"

void SetNotesIndicator(CStatusBar& bar, HICON hNotesIcon, BOOL bHasNotes)
{
    if (!::IsWindow(bar.GetSafeHwnd())) return;
    const int nPane = bar.CommandToIndex(ID_INDICATOR_NOTES);
    bar.SetPaneText(nPane, bHasNotes ? "Notes" : "");
    bar.GetStatusBarCtrl().SetIcon(nPane, bHasNotes ? hNotesIcon : nullptr);
}
