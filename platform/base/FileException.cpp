#include "platform/base/FileException.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// TRUE when the folder that path names its last part in exists (the current
// folder for a bare name).
bool FolderOfPathExists(const CString& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        folder = ".";
    else
        folder.resize(slash == 0 ? 1 : slash);
    struct stat status
    {
    };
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
    default:
        return genericException;
    }
}

int CFileException::OsErrorToCause(int osError, const CString& path)
{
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
    return "file exception";
}
