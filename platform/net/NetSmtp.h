#pragma once

#include "platform/base/String.h"
#include "platform/net/NetSmtpEvents.h"

#include <atomic>

// The SMTP mail sender object of the network component (over libcurl).
//
// Order of use: Reset for a new message; mail server ("host" or
// "host:port", port 25 unless given); the sender's address; the send-to
// address and the copy addresses (comma-separated); then either the message
// headers and text, or a prepared message file that holds the whole message
// (headers and body, as the MIME encoder writes it); then Send.
//
// Send talks to the server on the calling thread and returns when it is done:
// 0 when the server took the message, else an error code; GetLastError then
// says what went wrong in a sentence that carries the server's own reply when
// it gave one. Abort, from any thread, ends a send in progress.
class CNetSmtp
{
public:
    explicit CNetSmtp(CNetSmtpEvents* sink);
    ~CNetSmtp();
    CNetSmtp(const CNetSmtp&) = delete;
    CNetSmtp& operator=(const CNetSmtp&) = delete;

    void Reset();
    int SetMailServer(const CString& server);
    int SetFrom(const CString& address);
    int SetSendTo(const CString& address);
    int SetCc(const CString& addresses);
    // Header lines, each ending in "\r\n"; the text follows them after an
    // empty line.
    int SetMessageHeaders(const CString& headers);
    int SetMessageText(const CString& text);
    // A whole message in a file, sent instead of headers and text.
    int SetMessageFile(const CString& path);
    int SetTimeout(int seconds);

    int Send();
    void Abort() { m_abort = true; }
    const CString& GetLastError() const { return m_lastError; }

    // Error codes of Send besides libcurl's own (which are below 1000).
    static constexpr int kErrNoRecipient = 1001;
    static constexpr int kErrNoServer = 1002;
    static constexpr int kErrMessageFile = 1003;
    // The sender's or a recipient's address holds a control character, a
    // blank or an angle bracket (other than one pair around it); such a mail
    // is refused before the server is contacted.
    static constexpr int kErrBadAddress = 1004;

private:
    CNetSmtpEvents* const m_sink;
    CString m_server;
    CString m_from;
    CString m_sendTo;
    CString m_cc;
    CString m_headers;
    CString m_text;
    CString m_messageFile;
    int m_timeoutSeconds = 30;
    std::atomic<bool> m_abort{false};
    CString m_lastError;
};
