/*
 * Private-profile functions that resolve the file name to a path and hand each call to a new
 * CIniFile.
 */
#include "platform/base/Profile.h"

#include "platform/base/Directories.h"
#include "platform/base/TextField.h"

CString ProfilePath(const CString& file)
{
    // Any slash makes it a path, relative ones included: "cfg/a.ini" is used as given, while
    // "a.ini" becomes the settings folder plus "/a.ini".
    if (file.Find('/') >= 0)
        return file;
    return GetSettingsDirectory() + "/" + file;
}

CString GetPrivateProfileString(const CString& section, const CString& key, const CString& defaultValue,
                                const CString& file, std::size_t maxLength)
{
    // Cut after reading, so a returned default is limited too.
    return CutToCharacters(CIniFile(ProfilePath(file)).GetString(section, key, defaultValue), maxLength);
}

int GetPrivateProfileInt(const CString& section, const CString& key, int defaultValue, const CString& file)
{
    return CIniFile(ProfilePath(file)).GetInt(section, key, defaultValue);
}

BOOL WritePrivateProfileString(const CString& section, const CString& key, const CString& value,
                               const CString& file)
{
    return CIniFile(ProfilePath(file)).WriteString(section, key, value);
}
