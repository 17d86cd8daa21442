#pragma once

#include "platform/base/String.h"

#include <exception>

// A failed file operation. The cause codes are the ones that the file-error
// texts are indexed by, so their numbers are fixed.
class CFileException : public std::exception
{
public:
    enum Cause
    {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException() = default;
    CFileException(int cause, int osError = 0, CString fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {
    }

    // The cause that a system error number stands for.
    static int OsErrorToCause(int osError);
    // The same for an operation on path: a path that does not exist is a
    // missing file when its folder exists, else a bad path.
    static int OsErrorToCause(int osError, const CString& path);
    // Throws the cause of osError for fileName (see above).
    [[noreturn]] static void ThrowOsError(int osError, const CString& fileName = {});

    const char* what() const noexcept override;

    int m_cause = none;
    int m_lOsError = 0;
    CString m_strFileName;
};
