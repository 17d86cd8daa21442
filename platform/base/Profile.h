#pragma once

#include "platform/base/IniFile.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <limits>

// The private-profile functions. A bare file name ("Tandemwisp.ini") names a
// file in the settings folder (GetSettingsDirectory); a name with a "/" is a path.

inline constexpr std::size_t kUnlimitedProfileText = std::numeric_limits<std::size_t>::max();

CString ProfilePath(const CString& file);

// The value (empty when the key is present but empty), or the default when the
// key is missing, cut to at most maxLength characters (a buffer of
// maxLength + 1 characters).
CString GetPrivateProfileString(const CString& section, const CString& key, const CString& defaultValue,
                                const CString& file, std::size_t maxLength = kUnlimitedProfileText);
int GetPrivateProfileInt(const CString& section, const CString& key, int defaultValue, const CString& file);
BOOL WritePrivateProfileString(const CString& section, const CString& key, const CString& value,
                               const CString& file);
