#pragma once

#include "platform/base/String.h"

// File names that a peer announces with a message are only ever used as bare
// names inside the download folder: never empty, ".", "..", or holding "/",
// a backslash or a zero byte. So neither storing a received file nor
// removing "all files" of a message can reach outside the folder.
bool IsBareFileName(const CString& name);

// folder + "/" + name; empty when name is not a bare file name.
CString GetDownloadPath(const CString& folder, const CString& name);
