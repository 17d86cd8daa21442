#pragma once

#include "platform/base/String.h"

// File names that a peer announces with a message are only ever used as bare
// names inside the download folder: never empty, ".", "..", or holding "/",
// a backslash or a control character (a zero byte, a line feed, an escape:
// bytes below 0x20, 0x7F, and U+0080 to U+009F), and always well-formed UTF-8
// without bidirectional controls, zero-width or other invisible format
// characters (U+061C, U+180E, U+200B to U+200F, U+2028 to U+202E, U+2060 to
// U+2064, U+2066 to U+2069, U+FEFF). So neither storing a received file nor
// removing "all files" of a message can reach outside the folder, no name
// rewrites a terminal or a log line when shown, and no name shows as another
// ("invoice" U+202E "fdp.sh" would show as "invoicehs.pdf").
bool IsBareFileName(const CString& name);

// folder + "/" + name; empty when name is not a bare file name.
CString GetDownloadPath(const CString& folder, const CString& name);

// The name under which a received file is stored when the names before it
// are taken: "name (2).ext", "name (3).ext", ... for number 2, 3, ...; the
// name itself for number 1. The number goes before the last extension, not
// into a name that only starts with a dot.
CString NumberedFileName(const CString& name, int number);
