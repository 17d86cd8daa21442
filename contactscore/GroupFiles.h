#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <functional>
#include <string>
#include <vector>

// What the address book and the buddy list do alike on disk: each keeps a
// folder of record files, one "<group>.grp" per group beside a person file.

inline constexpr const char* kGroupExtension = ".grp";

// The groups of a folder, sorted: the names of its regular "<name>.grp"
// files that isValidName accepts. A missing folder has none.
std::vector<CString> ListGroupFiles(const CString& folder, bool (*isValidName)(const CString&));

// Hands every record of a record file, in order, to take; the folder and the
// file are created empty when missing. FALSE for an empty path, a file that
// cannot be opened, or a record that cannot be read (the records before it
// have been handed over).
BOOL ReadRecordFile(const CString& path, const std::function<void(const std::string&)>& take);

// Deletes a file; one that is gone already is no error. A file that cannot be
// deleted is reported in a message box and gives FALSE.
BOOL DeleteFileIfPresent(const CString& path);
