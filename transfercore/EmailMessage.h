#pragma once

#include "platform/base/MessageTarget.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/net/NetSmtpEvents.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

class CNetSmtp;

// One e-mail: composed through the MIME encoder and sent through the SMTP
// sender of the network component, on a thread of its own so that the
// window never waits for the mail server.
//
// Use: SetServer (which starts a new message), SetFrom, SetSubject,
// AddRecipient for each address, AddAttachment for each file, Send(body).
// Send hands everything set so far to the sending thread and starts the next
// message clean: no recipient or attachment of this one is left over, sent
// or not.
//
// The owner gets, posted from the sending thread (TransferMessages.h):
// WM_EMAIL_PROGRESS (bytes sent, bytes of the whole message) a few times a
// second; WM_EMAIL_ERROR with the sentence for the user when the mail was not
// sent (the server's own reply in it when it gave one); then WM_EMAIL_END,
// always, once per Send. Replies of the server that are no error are not
// reported. With attachments the message is prepared in a file of a private
// folder made for this one send, and both are removed when it is over.
class CEmailMessage : private CNetSmtpEvents
{
public:
    explicit CEmailMessage(CMessageTarget* owner);
    // Ends a send in progress and waits for its thread.
    ~CEmailMessage() override;
    CEmailMessage(const CEmailMessage&) = delete;
    CEmailMessage& operator=(const CEmailMessage&) = delete;

    // Starts a new message for this mail server ("host" or "host:port").
    void SetServer(const CString& server);
    void SetFrom(const CString& address);
    void SetSubject(const CString& subject);
    // The first address becomes the recipient text, each further one is
    // appended after ", ".
    void AddRecipient(const CString& address);
    // Splits the recipient text: the first address is the send-to address,
    // the rest the copy list.
    void SetRecipients();
    void AddAttachment(const CString& path);

    const CString& GetRecipientText() const { return m_recipients; }
    const CString& GetSendTo() const { return m_sendTo; }
    const CString& GetCc() const { return m_cc; }
    int GetAttachmentCount() const { return m_attachments.GetCount(); }

    // Starts sending; false (and nothing posted) while the previous send
    // still runs.
    bool Send(const CString& body);
    bool IsSending() const { return m_sending; }

private:
    struct Job
    {
        CString server;
        CString from;
        CString subject;
        CString sendTo;
        CString cc;
        CStringList attachments;
        CString body;
    };

    void Run(const Job& job);
    int OnTransfer(std::int64_t bytesSent) override;
    void PostError(const CString& text);

    CMessageTarget* const m_owner;
    CString m_server;
    CString m_from;
    CString m_subject;
    CString m_recipients;
    CString m_sendTo;
    CString m_cc;
    CStringList m_attachments;

    std::thread m_worker;
    std::atomic<bool> m_sending{false};
    std::mutex m_lock;
    CNetSmtp* m_smtp = nullptr; // under m_lock: the sender at work
    bool m_closing = false;     // under m_lock
    std::int64_t m_total = 0;   // the sending thread's own
    std::chrono::steady_clock::time_point m_lastProgress;
};
