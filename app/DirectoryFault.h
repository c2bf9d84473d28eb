#pragma once
// One clear message per fault of the directory database. Once the engine has found the file
// damaged, every later database message about it would only repeat the same cause in other
// words, so the user is told once what happened and what to do, and not again.

#include "platform/base/CString.h"
#include "platform/base/pvdefs.h"
#include "platform/win/winuser.h"

#include <functional>

// The notice for a directory database that is damaged or belongs to another installation.
CString DirectoryDamagedText();
// Shows the notice unless this session has shown it already; TRUE when it was shown now.
BOOL ReportDirectoryDamaged();
// Shows a database message about the directory database, or, once the file has been found
// damaged, the notice in its place (once a session). Answers the box's answer, IDOK when none.
int DirectoryFaultBox(const CString& strText, UINT nType);

// A box for a fault the user cannot mend from here: shown once a session; the same text again
// stays quiet. Answers the box's answer, IDOK when quiet.
int FaultBoxOnce(const CString& strText, UINT nType);
// TRUE the first time a session reports this fault text, and notes it as told.
BOOL FaultIsNew(const CString& strText);

// The notice for a damaged custom database: it holds the user's own notes and favorites, so a
// new installation would not bring it back.
CString CustomDamagedText();
// A message about the custom database, or, once the engine has found that file damaged, the
// notice in its place, once a session (a file that cannot be written to still answers every
// attempt: the user acted and is told). Answers the box's answer, IDOK when none.
int CustomFaultBox(const CString& strText, UINT nType = MB_ICONEXCLAMATION);

// Runs an open of the custom database at strPath. The file has no password, so when the engine,
// given none, cannot read its first page, the file is damaged, not locked: that is raised as the
// damage (told once a session), not as a wrong password; so is a table or field of the program's
// own that the file lacks. Other errors go up as they came.
void OpenOnCustomDatabase(const CString& strPath, const std::function<void()>& open);

// Tests: a new session.
void PvResetDirectoryFaults();
