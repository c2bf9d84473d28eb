#pragma once
// One clear message per fault of the directory database. Once the engine has found the file
// damaged, every later database message about it would only repeat the same cause in other
// words, so the user is told once what happened and what to do, and not again.

#include "platform/base/CString.h"
#include "platform/base/pvdefs.h"

// The notice for a directory database that is damaged or belongs to another installation.
CString DirectoryDamagedText();
// Shows the notice unless this session has shown it already; TRUE when it was shown now.
BOOL ReportDirectoryDamaged();
// Shows a database message about the directory database, or, once the file has been found
// damaged, the notice in its place (once a session). Answers the box's answer, IDOK when none.
int DirectoryFaultBox(const CString& strText, UINT nType);
// Tests: a new session.
void PvResetDirectoryFaults();
