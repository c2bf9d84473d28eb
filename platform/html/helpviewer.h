#pragma once
// The help viewer, "hh.exe": a window of its own that shows a help file through the browser
// control. A help file here is one HTML page (any name, "pv.chm" too). The viewer reports a
// file it cannot open itself, so the program that started it need not check.

#include "platform/base/CString.h"
#include "platform/win/cwnd.h"

#include <string>

// Registers "hh.exe" with the platform's own programs (once); the browser control's
// registration does it too.
void PvRegisterHelpViewer();

// What "hh.exe FILE" does: shows FILE in the help window (created, or reused and brought to
// the front), or tells the user it cannot be opened. `arguments` is the command line's text
// after the program's name; blanks around it and quotes around the whole are dropped.
void PvRunHelpViewer(const std::string& arguments);

// The open help window, or null.
CWnd* PvGetHelpWindow();

// The message the help viewer shows for a file it cannot open.
CString PvHelpFileMissingText(const CString& path);
