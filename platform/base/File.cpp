/*
 * Wraps a POSIX file descriptor. Open maps the mode flags onto open flags and refuses folders.
 * Read and Write loop over partial transfers and EINTR. Other failures turn errno into a
 * CFileException through ThrowOsError. The descriptor is -1 while closed, and each operation
 * checks that first; the constructor that takes a path throws what Open would report.
 */
#include "platform/base/File.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFile::CFile(const CString& path, UINT flags)
{
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

CFile::~CFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

BOOL CFile::Open(const CString& path, UINT flags, CFileException* error)
{
    // Reopening closes the earlier descriptor first, and a close error can throw here.
    if (m_fd >= 0)
        Close();
    int oflags = O_CLOEXEC;
    // ReadWrite wins over Write. With neither, the file opens read-only, as modeRead is 0.
    if (flags & modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        // modeCreate truncates unless modeNoTruncate is also given. Without modeCreate, a missing
        // file fails with ENOENT.
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    // New files get mode 0644, less the process umask.
    const int fd = ::open(path.c_str(), oflags, 0644);
    if (fd < 0) {
        if (error)
            *error = CFileException(CFileException::OsErrorToCause(errno, path), errno, path);
        return FALSE;
    }
    struct stat st
    {
    };
    // A folder can be opened read-only, so it is rejected here and reported as access denied with
    // EISDIR.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = CFileException(CFileException::accessDenied, EISDIR, path);
        return FALSE;
    }
    m_fd = fd;
    m_strFileName = path;
    return TRUE;
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // The descriptor is marked closed before close runs, so a throw still leaves the object closed
    // and the destructor does not close it again. EINTR is ignored, not retried.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        CFileException::ThrowOsError(errno, m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    auto* out = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowLastError();
        }
        // A read of 0 is end of file, so the loop stops short with fewer than count bytes.
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const auto* in = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowLastError();
        }
        // A write of zero bytes counts as a full disk and is not retried.
        if (n == 0)
            throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
        done += static_cast<UINT>(n);
    }
}

std::int64_t CFile::Seek(std::int64_t offset, UINT from)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    // Any value other than end or current seeks from the start.
    const int whence = from == end ? SEEK_END : from == current ? SEEK_CUR : SEEK_SET;
    const off_t pos = ::lseek(m_fd, offset, whence);
    if (pos < 0)
        throw CFileException(CFileException::badSeek, errno, m_strFileName);
    return pos;
}

std::int64_t CFile::GetPosition() const
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        ThrowLastError();
    return pos;
}

std::int64_t CFile::GetLength() const
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        ThrowLastError();
    return st.st_size;
}

void CFile::Flush()
{
    // A closed file is left alone. EINVAL, from a descriptor that cannot be synced such as a pipe,
    // is not an error here.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        ThrowLastError();
}

void CFile::Remove(const CString& path)
{
    if (::unlink(path.c_str()) != 0)
        CFileException::ThrowOsError(errno, path);
}

void CFile::Rename(const CString& from, const CString& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        // ENOENT stands for a missing source or a missing target folder.
        struct stat st
        {
        };
        // ENOENT from rename means either the source or the target's folder is missing. If the
        // source still exists, the error is reported against the target, so its folder is the one
        // checked.
        if (error == ENOENT && ::lstat(from.c_str(), &st) == 0)
            CFileException::ThrowOsError(error, to);
        CFileException::ThrowOsError(error, from);
    }
}

BOOL CFile::GetStatus(const CString& path, CFileStatus& status)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return FALSE;
    // Only the size and the folder flag are filled, and stat follows symbolic links.
    status.m_size = st.st_size;
    status.m_isDirectory = S_ISDIR(st.st_mode);
    return TRUE;
}

void CFile::ThrowLastError() const
{
    CFileException::ThrowOsError(errno, m_strFileName);
}
