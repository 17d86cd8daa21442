#pragma once

#include "platform/base/String.h"

#include <cstddef>

// File names that a peer announces with a message are only ever used as bare
// names inside the download folder: never empty, ".", "..", or holding "/",
// a backslash or a control character (a zero byte, a line feed, an escape:
// bytes below 0x20, 0x7F, and U+0080 to U+009F), and always well-formed UTF-8
// without a character that shows as nothing or as a separator: the format
// characters (bidirectional controls, zero-width joiners and spaces, tag
// characters), the characters Unicode says to show as nothing when they
// cannot be shown (the soft hyphen, variation selectors, Hangul fillers), the
// line and paragraph separators, the blank Braille pattern, and the slashes
// and backslashes of other blocks (U+FF0F, U+2215, U+2044, ...). So neither
// storing a received file nor removing "all files" of a message can reach
// outside the folder, no name rewrites a terminal or a log line when shown,
// and no name shows as another ("invoice" U+202E "fdp.sh" would show as
// "invoicehs.pdf", "a" U+FF0F "b" as a path).
bool IsBareFileName(const CString& name);

// folder + "/" + name; empty when name is not a bare file name.
CString GetDownloadPath(const CString& folder, const CString& name);

// The longest name a file system of the download folder takes, in bytes,
// when it does not say (that of Linux's own file systems).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The name a bare name announced by a peer is stored under: the name itself,
// except that a name beginning with "." (a hidden file in the folder) begins
// with "_" instead, so that every received file shows in the folder.
CString VisibleFileName(const CString& name);

// The name under which a received file is stored when the names before it
// are taken: "name (2).ext", "name (3).ext", ... for number 2, 3, ...; the
// name itself for number 1. The number goes before the last extension, not
// into a name that only starts with a dot. A name longer than maxBytes is
// shortened (its stem first, on a character boundary) so that every numbered
// form fits.
CString NumberedFileName(const CString& name, int number, std::size_t maxBytes = kMaxFileNameBytes);

// The name under which a file that did not arrive whole is kept, so that it
// never passes for the whole file: name + kPartialSuffix, within maxBytes.
inline constexpr const char* kPartialSuffix = ".partial";
CString PartialFileName(const CString& name, std::size_t maxBytes = kMaxFileNameBytes);
