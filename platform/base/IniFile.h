#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <vector>

// A settings file of sections and "key=value" lines with the semantics the
// program relies on: section and key names are compared without regard to
// case, only a missing key gives the caller's default (a key present with an
// empty value reads as empty), and every write
// is saved to disk before it returns. The file is read anew for every call, so
// two writers (or two processes) never overwrite each other's keys with a
// stale copy. Lines the class does not understand are kept as they are.
class CIniFile
{
public:
    explicit CIniFile(CString path) : m_strPath(std::move(path)) {}

    const CString& GetPath() const { return m_strPath; }

    CString GetString(const CString& section, const CString& key, const CString& defaultValue) const;
    // Leading blanks, an optional "-" and decimal digits; a missing key gives
    // the default, a value without digits (an empty one too) gives 0.
    int GetInt(const CString& section, const CString& key, int defaultValue) const;
    // Creates the file and its folder when missing. FALSE when it cannot be saved.
    BOOL WriteString(const CString& section, const CString& key, const CString& value) const;
    BOOL WriteInt(const CString& section, const CString& key, int value) const;

private:
    struct Lines
    {
        std::vector<CString> text;
    };
    Lines Load() const;
    BOOL Save(const Lines& lines) const;
    // The raw value and whether the key exists.
    bool Lookup(const Lines& lines, const CString& section, const CString& key, CString& value) const;

    CString m_strPath;
};
