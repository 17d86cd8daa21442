/*
 * Holds the program directory in a mutex-guarded global; the setter strips trailing slashes and
 * the getter returns a copy.
 */
#include "core/ProgramDirectory.h"

#include "platform/base/Directories.h"

#include <mutex>

namespace {

std::mutex g_lock;
CString g_programDirectory;

} // namespace

CString GetProgramDirectory()
{
    std::lock_guard lock(g_lock);
    return g_programDirectory;
}

void InitProgramDirectory()
{
    SetProgramDirectory(GetCurrentDirectory());
}

bool IsFileNameInFolder(const CString& name, int suffixLength)
{
    constexpr int kLongestFileName = 255;
    // The suffix counts toward the limit: a 250-byte name with a 6-byte suffix fails.
    return !name.IsEmpty() && name.GetLength() + suffixLength <= kLongestFileName && name != "." &&
           name != ".." && name.Find('/') < 0 && name.Find('\0') < 0;
}

void SetProgramDirectory(const CString& path)
{
    CString directory = path;
    // The loop stops at one character, so "/" stays "/" and "/data//" becomes "/data".
    while (directory.GetLength() > 1 && directory.back() == '/')
        directory.pop_back();
    std::lock_guard lock(g_lock);
    g_programDirectory = directory;
}
