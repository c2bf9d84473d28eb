#pragma once
// The one rule by which a typed text is a number: the whole text, blanks around it aside, is a
// decimal number ("12", "-0.5", ".5", "1e3"). "12x", "2.5kg", "0x10", "inf" and "31.12.1999"
// are none. Fields, validation bounds and yes/no words all go by it.

#include "platform/base/CString.h"

// TRUE with the value when the text is a finite number by that rule.
BOOL GXTextIsNumber(const char* pszText, double& value);
