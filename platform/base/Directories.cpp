/*
 * Builds the program's folders from environment variables and wraps the POSIX calls for the
 * current folder and for folder creation.
 */
#include "platform/base/Directories.h"

#include "platform/base/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CString FromEnvironment(const char* own, const char* xdg, const char* fallback, const char* leaf)
{
    // A variable set to an empty string counts as unset.
    if (CString value = GetEnvironment(own); !value.IsEmpty())
        return value;
    if (CString value = GetEnvironment(xdg); !value.IsEmpty())
        return value + "/" + leaf;
    const CString home = GetEnvironment("HOME");
    // Without HOME the path lands under /tmp; for example, /tmp/.config/tandemwisp.
    return (home.IsEmpty() ? CString("/tmp") : home) + "/" + fallback + "/" + leaf;
}

} // namespace

CString GetSettingsDirectory()
{
    return FromEnvironment("TANDEMWISP_CONFIG", "XDG_CONFIG_HOME", ".config", "tandemwisp");
}

CString GetDefaultProgramDirectory()
{
    return FromEnvironment("TANDEMWISP_HOME", "XDG_DATA_HOME", ".local/share", "tandemwisp");
}

CString GetCurrentDirectory()
{
    std::string buffer(256, '\0');
    // getcwd fails with ERANGE while the buffer is too small, so the size doubles from 256 to 512,
    // 1024 and so on. Any other error gives an empty path.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return CString(buffer.c_str());
}

BOOL SetCurrentDirectory(const CString& path)
{
    return ::chdir(path.c_str()) == 0;
}

BOOL CreateDirectory(const CString& path)
{
    if (::mkdir(path.c_str(), 0755) == 0)
        return TRUE;
    struct stat st
    {
    };
    // mkdir failing with EEXIST counts as success only when the existing path is a folder.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

BOOL CreateDirectories(const CString& path)
{
    // The search starts at index 1, so the leading slash of an absolute path makes no empty
    // prefix. For /a/b/c this creates /a, then /a/b, then /a/b/c. Failures on parents are ignored,
    // and only the last call decides the result.
    for (int slash = path.Find('/', 1); slash > 0; slash = path.Find('/', slash + 1))
        CreateDirectory(path.Left(slash));
    return CreateDirectory(path);
}
