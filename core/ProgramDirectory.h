#pragma once

#include "platform/base/String.h"

// The folder the program's data files are found under (settings aside): the
// record files, skins, sounds, help and the download folder. Empty until the
// main window fills it once from the current directory at its construction.

// A copy of the program directory, without a trailing "/".
CString GetProgramDirectory();
// Takes the process's current directory, whole however long it is.
void InitProgramDirectory();
// For tests and tools that run without the main window.
void SetProgramDirectory(const CString& path);

// Whether a name, with a suffix of suffixLength bytes after it, is a single
// file name in a folder: not empty, not "." or "..", without "/" or NUL, and
// within the 255 bytes a file name may hold. Names typed by the user or read
// from a file pass here before they become paths.
bool IsFileNameInFolder(const CString& name, int suffixLength);
