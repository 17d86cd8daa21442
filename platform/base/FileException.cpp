/*
 * Maps POSIX errno values onto the fixed CFileException cause codes and throws them. For ENOENT on
 * a known path it checks the path's folder, which tells a missing file in an existing folder from
 * a path whose folder is missing.
 */
#include "platform/base/FileException.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// TRUE when the folder that path names its last part in exists (the current
// folder for a bare name).
bool FolderOfPathExists(const CString& path)
{
    // The path without its trailing slashes (a lone "/" stays), then what
    // comes before its last slash.
    std::size_t end = path.size();
    // Trailing slashes are dropped first. For a/b/ the end stops after b, the last slash before it
    // is at 1, and the folder checked is a. A path with no slash checks ".", and one whose only
    // slash leads checks "/".
    while (end > 1 && path[end - 1] == '/')
        --end;
    const std::size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    struct stat status
    {
    };
    // The folder must exist and be a folder; a file in its place counts as missing.
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

int CFileException::OsErrorToCause(int osError)
{
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    // EEXIST is reported as access denied, like EISDIR and the permission errors.
    case EEXIST:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
        return removeCurrentDir;
    case ENOTEMPTY:
        return directoryFull;
    case ESPIPE:
    case EOVERFLOW:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
        return sharingViolation;
    case EDEADLK:
    case ENOLCK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    // Any errno not listed becomes genericException.
    default:
        return genericException;
    }
}

int CFileException::OsErrorToCause(int osError, const CString& path)
{
    // An empty path skips the folder check and keeps fileNotFound.
    if (osError == ENOENT && !path.IsEmpty() && !FolderOfPathExists(path))
        return badPath;
    return OsErrorToCause(osError);
}

void CFileException::ThrowOsError(int osError, const CString& fileName)
{
    throw CFileException(OsErrorToCause(osError, fileName), osError, fileName);
}

const char* CFileException::what() const noexcept
{
    // One fixed text serves every cause. The details are in m_cause, m_lOsError and m_strFileName.
    return "file exception";
}
