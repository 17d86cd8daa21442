#pragma once

#include "platform/base/FileException.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <cstdint>

struct CFileStatus
{
    std::int64_t m_size = 0;
    bool m_isDirectory = false;
};

// A binary file over a POSIX descriptor. Every failure throws CFileException
// with the cause mapped from the system's error, except Open, which reports
// through its optional exception argument and its result.
class CFile
{
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyNone = 0x0040,
        modeNoTruncate = 0x0100,
        modeCreate = 0x1000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT
    {
        begin = 0,
        current = 1,
        end = 2
    };

    CFile() = default;
    CFile(const CString& path, UINT flags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    virtual BOOL Open(const CString& path, UINT flags, CFileException* error = nullptr);
    virtual void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Reads up to count bytes; fewer only at the end of the file.
    UINT Read(void* buffer, UINT count);
    // Writes all count bytes or throws (a short write is a full disk).
    void Write(const void* buffer, UINT count);
    std::int64_t Seek(std::int64_t offset, UINT from);
    std::int64_t SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    std::int64_t GetPosition() const;
    std::int64_t GetLength() const;
    void Flush();
    const CString& GetFilePath() const { return m_strFileName; }

    static void Remove(const CString& path);
    static void Rename(const CString& from, const CString& to);
    static BOOL GetStatus(const CString& path, CFileStatus& status);

private:
    [[noreturn]] void ThrowLastError() const;

    int m_fd = -1;
    CString m_strFileName;
};
