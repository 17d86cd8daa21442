#include "platform/net/NetSmtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

void InitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The message as libcurl reads it: the text in memory, or the file.
struct Upload
{
    const char* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    FILE* file = nullptr;
    int readError = 0; // the error that ended reading the file, if one did
};

std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto& upload = *static_cast<Upload*>(user);
    const std::size_t room = size * count;
    if (upload.file) {
        const std::size_t n = std::fread(buffer, 1, room, upload.file);
        // A read that fails must not pass for the end of the message, which
        // would send what was read so far as the whole mail.
        if (n == 0 && std::ferror(upload.file)) {
            upload.readError = errno ? errno : EIO;
            return CURL_READFUNC_ABORT;
        }
        return n;
    }
    const std::size_t n = std::min(room, upload.size - upload.at);
    std::memcpy(buffer, upload.data + upload.at, n);
    upload.at += n;
    return n;
}

struct Session
{
    CNetSmtpEvents* sink = nullptr;
    std::atomic<bool>* abort = nullptr;
    CString pending;      // a reply line not yet ended
    CString failureReply; // the server's last reply that refused something
};

int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto& session = *static_cast<Session*>(user);
    session.pending.append(data, size);
    std::size_t end;
    while ((end = session.pending.find('\n')) != CString::npos) {
        CString line = session.pending.substr(0, end);
        session.pending.erase(0, end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const int code = line.size() >= 3 ? std::atoi(line.substr(0, 3).c_str()) : 0;
        if (code >= 400)
            session.failureReply = line;
        if (session.sink)
            session.sink->OnStatus(code, line.c_str());
    }
    return 0;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    auto& session = *static_cast<Session*>(user);
    if (*session.abort)
        return 1;
    if (session.sink && uploaded > 0)
        session.sink->OnTransfer(uploaded);
    return 0;
}

// "<address>" for the envelope, unless it is already in angle brackets.
CString Envelope(CString address)
{
    address.Trim();
    if (!address.empty() && address.front() == '<')
        return address;
    return "<" + address + ">";
}

bool IsControlCharacter(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// Whether address holds a line break or another control character, which
// would end the SMTP command it goes into and start one of its own.
bool HasControlCharacter(const CString& address)
{
    return std::any_of(address.begin(), address.end(), IsControlCharacter);
}

// Whether address, trimmed and taken out of one pair of angle brackets, holds
// a blank or an angle bracket: either would end the address inside the SMTP
// command ("RCPT TO:<a@b.org> <c@d.org>") and pass the rest as more of the
// command.
bool HasBlankOrBracket(CString address)
{
    address.Trim();
    if (address.size() >= 2 && address.front() == '<' && address.back() == '>')
        address = address.substr(1, address.size() - 2);
    return address.find_first_of(" \t<>") != CString::npos;
}

// The address as it may be shown: control characters become "?".
CString Printable(CString address)
{
    std::replace_if(address.begin(), address.end(), IsControlCharacter, '?');
    return address;
}

} // namespace

CNetSmtp::CNetSmtp(CNetSmtpEvents* sink) : m_sink(sink)
{
    InitCurl();
}

CNetSmtp::~CNetSmtp() = default;

void CNetSmtp::Reset()
{
    m_sendTo.clear();
    m_cc.clear();
    m_headers.clear();
    m_text.clear();
    m_messageFile.clear();
    m_lastError.clear();
    m_abort = false;
}

int CNetSmtp::SetMailServer(const CString& server)
{
    m_server = server;
    m_server.Trim();
    return 0;
}

int CNetSmtp::SetFrom(const CString& address)
{
    m_from = address;
    return 0;
}

int CNetSmtp::SetSendTo(const CString& address)
{
    m_sendTo = address;
    return 0;
}

int CNetSmtp::SetCc(const CString& addresses)
{
    m_cc = addresses;
    return 0;
}

int CNetSmtp::SetMessageHeaders(const CString& headers)
{
    m_headers = headers;
    return 0;
}

int CNetSmtp::SetMessageText(const CString& text)
{
    m_text = text;
    return 0;
}

int CNetSmtp::SetMessageFile(const CString& path)
{
    m_messageFile = path;
    return 0;
}

int CNetSmtp::SetTimeout(int seconds)
{
    if (seconds > 0)
        m_timeoutSeconds = seconds;
    return 0;
}

int CNetSmtp::Send()
{
    m_lastError.clear();
    if (m_server.IsEmpty()) {
        m_lastError = "No mail server is set.";
        return kErrNoServer;
    }
    std::vector<CString> recipients;
    std::vector<CString> addresses{m_from};
    for (const CString& list : {m_sendTo, m_cc}) {
        std::size_t from = 0;
        while (from <= list.size()) {
            std::size_t comma = list.find(',', from);
            if (comma == CString::npos)
                comma = list.size();
            CString one = list.substr(from, comma - from);
            one.Trim();
            if (!one.IsEmpty()) {
                recipients.push_back(Envelope(one));
                addresses.push_back(one);
            }
            from = comma + 1;
        }
    }
    if (recipients.empty()) {
        m_lastError = "The e-mail has no recipient.";
        return kErrNoRecipient;
    }
    // Nothing reaches the server when an address could smuggle in a command.
    for (const CString& address : {m_from, m_sendTo, m_cc}) {
        if (HasControlCharacter(address)) {
            m_lastError = "The e-mail address \"" + Printable(address) +
                          "\" cannot be used: it holds a line break or another control character.";
            return kErrBadAddress;
        }
    }
    for (const CString& address : addresses) {
        if (HasBlankOrBracket(address)) {
            m_lastError = "The e-mail address \"" + address +
                          "\" cannot be used: it holds a blank or an angle bracket.";
            return kErrBadAddress;
        }
    }

    Upload upload;
    CString whole;
    std::unique_ptr<FILE, int (*)(FILE*)> file(nullptr, &std::fclose);
    curl_off_t size = 0;
    if (!m_messageFile.IsEmpty()) {
        file.reset(std::fopen(m_messageFile.c_str(), "rb"));
        if (!file) {
            m_lastError = "The prepared e-mail message cannot be read: " +
                          CString(std::system_category().message(errno));
            return kErrMessageFile;
        }
        std::fseek(file.get(), 0, SEEK_END);
        size = std::ftell(file.get());
        std::fseek(file.get(), 0, SEEK_SET);
        upload.file = file.get();
    } else {
        whole = m_headers + "\r\n" + m_text;
        upload.data = whole.data();
        upload.size = whole.size();
        size = static_cast<curl_off_t>(whole.size());
    }

    Session session;
    session.sink = m_sink;
    session.abort = &m_abort;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    curl_slist* rcpt = nullptr;
    for (const CString& r : recipients)
        rcpt = curl_slist_append(rcpt, r.c_str());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcptList(rcpt, &curl_slist_free_all);
    char errorText[CURL_ERROR_SIZE] = {};
    const CString url = "smtp://" + m_server;
    const CString from = m_from.IsEmpty() ? CString("<>") : Envelope(m_from);
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, size);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L); // the server's replies reach OnDebug
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &session);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &session);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A server that stalls for the time-out ends the send: while the message
    // goes, and while an answer to a command is awaited.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(m_timeoutSeconds));

    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_OK) {
        if (m_sink)
            m_sink->OnEndTransfer();
        return 0;
    }
    if (upload.readError != 0) {
        m_lastError = "The prepared e-mail message cannot be read: " +
                      CString(std::system_category().message(upload.readError));
        return kErrMessageFile;
    }
    m_lastError = "The e-mail could not be sent: ";
    m_lastError += errorText[0] ? errorText : curl_easy_strerror(result);
    if (!session.failureReply.IsEmpty())
        m_lastError += "\nThe mail server answered: " + session.failureReply;
    return static_cast<int>(result);
}
