#pragma once

#include "platform/base/String.h"

#include <vector>

// The MIME message encoder object of the network component (over GMime).
//
// Order of use: Reset for a new message; the address and subject fields;
// the number of parts; per part either its text (with content type and
// encoding) or the path of a file to attach; an output file when the message
// is to be written to one; then Encode. One part gives a single-part message,
// more a multipart/mixed one. Lines end in "\r\n", as mail wants them.
//
// After Encode: GetHeaders holds the message's header lines (each ending in
// "\r\n"); GetMessage holds the body that follows the empty line, unless an
// output file was set, which then holds the whole message (headers and body)
// and GetMessage is empty. Attached files are read as they are written out,
// never whole into memory.
class CNetMimeEncoder
{
public:
    enum Encoding
    {
        encoding8Bit = 0,
        encodingQuotedPrintable = 1,
        encodingBase64 = 2,
    };

    CNetMimeEncoder();
    ~CNetMimeEncoder();
    CNetMimeEncoder(const CNetMimeEncoder&) = delete;
    CNetMimeEncoder& operator=(const CNetMimeEncoder&) = delete;

    void Reset();
    int SetFrom(const CString& address);
    int SetTo(const CString& addresses);
    int SetCc(const CString& addresses);
    int SetSubject(const CString& subject);
    int SetPartCount(int count);
    int SetPartText(int part, const CString& text);
    int SetPartContentType(int part, const CString& type);
    int SetPartEncoding(int part, int encoding);
    // The part becomes an attachment with the file's content under its name.
    int SetPartFile(int part, const CString& path);
    int SetOutputFile(const CString& path);

    // 0, or an error code with GetLastError saying what failed.
    int Encode();
    const CString& GetHeaders() const { return m_headers; }
    const CString& GetMessage() const { return m_message; }
    const CString& GetLastError() const { return m_lastError; }

    static constexpr int kErrBadPart = 1;
    static constexpr int kErrFile = 2;

private:
    struct Part
    {
        CString text;
        CString contentType = "text/plain";
        int encoding = encodingBase64;
        CString file;
    };

    CString m_from;
    CString m_to;
    CString m_cc;
    CString m_subject;
    std::vector<Part> m_parts;
    CString m_outputFile;
    CString m_headers;
    CString m_message;
    CString m_lastError;
};
