/*
 * Sends one e-mail at a time on a worker thread and reports to the owner only through posted user
 * messages. The setters gather server, sender, subject, recipients and attachments. Send copies
 * them into a Job, clears the per-message state and starts Run on m_worker. Run MIME-encodes the
 * message, into a file in a private folder when there are attachments and in memory otherwise,
 * then hands it to CNetSmtp. It posts WM_EMAIL_PROGRESS and WM_EMAIL_ERROR, and the thread posts
 * WM_EMAIL_END last. m_lock guards m_smtp and m_closing, so the destructor can abort a running
 * send and then join.
 */
#include "transfercore/EmailMessage.h"

#include "platform/base/Environment.h"
#include "platform/net/NetMimeEncoder.h"
#include "platform/net/NetSmtp.h"
#include "transfercore/TransferMessages.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Throttled progress posts come at most four times a second.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// A new folder that only this user can enter, for one prepared message.
CString MakePrivateFolder()
{
    std::error_code error;
    std::filesystem::path base;
    // XDG_RUNTIME_DIR is used when set and a directory; otherwise the system temporary directory
    // is used. The error_code overloads report failure without throwing.
    if (const CString runtime = GetEnvironment("XDG_RUNTIME_DIR");
        !runtime.IsEmpty() && std::filesystem::is_directory(runtime.c_str(), error))
        base = runtime.c_str();
    else
        base = std::filesystem::temp_directory_path(error);
    std::string pattern = (base / "tandemwisp-mail-XXXXXX").string();
    // mkdtemp replaces the six X's in place and creates the folder for this user only; the changed
    // buffer is the folder's name.
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

} // namespace

CEmailMessage::CEmailMessage(CMessageTarget* owner) : m_owner(owner) {}

CEmailMessage::~CEmailMessage()
{
    {
        std::lock_guard lock(m_lock);
        // m_closing stops a Run that has not yet registered its CNetSmtp, and Abort ends one that
        // has. The join waits until the lock is released, because Run takes the same lock.
        m_closing = true;
        if (m_smtp)
            m_smtp->Abort();
    }
    if (m_worker.joinable())
        m_worker.join();
}

void CEmailMessage::SetServer(const CString& server)
{
    // A new server drops the recipients and attachments, but sender and subject stay.
    m_server = server;
    m_recipients.clear();
    m_sendTo.clear();
    m_cc.clear();
    m_attachments.RemoveAll();
}

void CEmailMessage::SetFrom(const CString& address)
{
    m_from = address;
}

void CEmailMessage::SetSubject(const CString& subject)
{
    m_subject = subject;
}

void CEmailMessage::AddRecipient(const CString& address)
{
    // Addresses are joined with ", ": "a@x", "b@y", "c@z" give "a@x, b@y, c@z".
    if (m_recipients.IsEmpty())
        m_recipients = address;
    else
        m_recipients += ", " + address;
}

void CEmailMessage::SetRecipients()
{
    if (m_recipients.IsEmpty())
        return;
    const std::size_t comma = m_recipients.find(',');
    // With no comma, or one at the very start, the whole string is the To address and there is no
    // Cc.
    if (comma == CString::npos || comma == 0) {
        m_sendTo = m_recipients;
        m_cc.clear();
        return;
    }
    // The first address is To and the rest are Cc. For "a@x, b@y, c@z", the comma is at 3, To is
    // "a@x", one space is skipped, and Cc is "b@y, c@z".
    m_sendTo = m_recipients.substr(0, comma);
    std::size_t rest = comma + 1;
    if (rest < m_recipients.size() && m_recipients[rest] == ' ')
        ++rest;
    m_cc = m_recipients.substr(rest);
}

void CEmailMessage::AddAttachment(const CString& path)
{
    m_attachments.AddTail(path);
}

bool CEmailMessage::Send(const CString& body)
{
    // m_sending is set here and cleared by the worker, so a second Send during a send returns
    // false. The join reaps a finished earlier worker.
    if (m_sending)
        return false;
    if (m_worker.joinable())
        m_worker.join();
    SetRecipients();
    // The job holds copies, so setter calls made later never touch what the worker reads.
    Job job{m_server, m_from, m_subject, m_sendTo, m_cc, m_attachments, body};
    // The next message starts clean whatever becomes of this one.
    m_recipients.clear();
    m_sendTo.clear();
    m_cc.clear();
    m_attachments.RemoveAll();
    m_sending = true;
    m_worker = std::thread([this, job = std::move(job)] {
        Run(job);
        m_sending = false; // before the end is posted, so its handler may send again
        if (m_owner)
            m_owner->PostUserMessage(CUserMessage{WM_EMAIL_END, 0, 0, {}});
    });
    return true;
}

void CEmailMessage::Run(const Job& job)
{
    CNetMimeEncoder encoder;
    encoder.Reset();
    encoder.SetFrom(job.from);
    encoder.SetTo(job.sendTo);
    encoder.SetCc(job.cc);
    encoder.SetSubject(job.subject);
    encoder.SetPartCount(1 + job.attachments.GetCount());
    // Part 0 is the body as base64 plain text; attachments become parts 1 to n in the order they
    // were added.
    encoder.SetPartText(0, job.body);
    encoder.SetPartContentType(0, "text/plain");
    encoder.SetPartEncoding(0, CNetMimeEncoder::encodingBase64);
    int part = 1;
    for (const CString& path : job.attachments)
        encoder.SetPartFile(part++, path);

    // Attachments are prepared in a file, so a large one never sits in memory.
    CString folder;
    CString file;
    if (!job.attachments.IsEmpty()) {
        folder = MakePrivateFolder();
        if (folder.IsEmpty()) {
            PostError("The e-mail could not be prepared: no private temporary folder can be made.");
            return;
        }
        file = folder + "/message.eml";
        encoder.SetOutputFile(file);
    }
    // Every return after the folder exists calls this, so the prepared file never outlives the
    // send; failures to remove are ignored.
    const auto removeFile = [&] {
        if (folder.IsEmpty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder.c_str(), ignored);
    };
    if (encoder.Encode() != 0) {
        PostError(encoder.GetLastError());
        return removeFile();
    }

    CNetSmtp smtp(this);
    smtp.Reset();
    smtp.SetMailServer(job.server);
    smtp.SetFrom(job.from);
    smtp.SetSendTo(job.sendTo);
    smtp.SetCc(job.cc);
    if (file.IsEmpty()) {
        smtp.SetMessageHeaders(encoder.GetHeaders());
        smtp.SetMessageText(encoder.GetMessage());
        // The in-memory total counts the headers, two more bytes and the text.
        m_total = static_cast<std::int64_t>(encoder.GetHeaders().size() + 2 + encoder.GetMessage().size());
    } else {
        smtp.SetMessageFile(file);
        std::error_code ignored;
        m_total = static_cast<std::int64_t>(std::filesystem::file_size(file.c_str(), ignored));
    }
    {
        std::lock_guard lock(m_lock);
        // A destructor that got the lock first has set m_closing, so the send is skipped.
        if (m_closing)
            return removeFile();
        m_smtp = &smtp;
    }
    const int result = smtp.Send();
    {
        std::lock_guard lock(m_lock);
        // Cleared before smtp leaves scope, so the destructor never aborts a destroyed object.
        m_smtp = nullptr;
    }
    if (result != 0)
        PostError(smtp.GetLastError());
    else if (m_owner)
        m_owner->PostUserMessage(
            CUserMessage{WM_EMAIL_PROGRESS, static_cast<WPARAM>(m_total), static_cast<LPARAM>(m_total), {}});
    removeFile();
}

int CEmailMessage::OnTransfer(std::int64_t bytesSent)
{
    const auto now = std::chrono::steady_clock::now();
    // Calls within 250 ms of the last post are dropped: after a post, a call 100 ms later posts
    // nothing, and one 260 ms later posts bytesSent and m_total.
    if (now - m_lastProgress < kProgressInterval)
        return 0;
    m_lastProgress = now;
    if (m_owner)
        m_owner->PostUserMessage(CUserMessage{
            WM_EMAIL_PROGRESS, static_cast<WPARAM>(bytesSent), static_cast<LPARAM>(m_total), {}});
    return 0;
}

void CEmailMessage::PostError(const CString& text)
{
    // Without an owner the error goes nowhere.
    if (m_owner)
        m_owner->PostUserMessage(MakeUserMessage(WM_EMAIL_ERROR, text));
}
