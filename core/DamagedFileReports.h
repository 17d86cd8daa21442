#pragma once

#include "platform/base/String.h"

// Remembers, for the whole run, which damaged files were already reported, so
// that a file the program opens again and again (the address book at every
// look-up) is reported once, not at every use. The same file with another
// damage is new news and is reported again.
class CDamagedFileReports
{
public:
    // True the first time this run that path is named with this problem.
    static bool IsFirst(const CString& path, const CString& problem);
};
