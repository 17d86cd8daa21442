#pragma once

#include "platform/base/MessageTarget.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/net/NetTcpServer.h"
#include "platform/net/NetTcpServerEvents.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The sending side of file transfers: listens on TCP 7751 from its creation
// on. An offer names the recipients by address and the files; each offered
// address may connect once, and when every recipient has connected (or gone
// away again, or said it cannot come) the files stream to all of them in
// parallel, one thread per connection. A recipient that has not connected
// when the grace period after the offer is over is left out, so that one
// missing recipient never holds up the others; a recipient left out gets its
// WM_FILE_SEND_CLOSED with nothing sent, which marks it failed. A
// connection from any other address, or a second one from the same address,
// is closed at once.
//
// The owner gets the messages of TransferMessages.h, posted from the network
// and transfer threads: WM_FILE_SEND_PROGRESS, WM_FILE_SEND_COMPLETE,
// WM_FILE_SEND_FAILED and WM_FILE_SEND_CLOSED, with the recipient's row (its
// place in the offer's address list) as wParam.
//
// The pauses between header, data and tags keep the pieces apart in time for
// receivers that tell them apart by the shape of each read; a stop or a lost
// connection ends a pause at once.
class CFTPServer : private CNetTcpServerEvents
{
public:
    struct Pauses
    {
        std::chrono::milliseconds beforeHeader{500};
        std::chrono::milliseconds afterHeader{1000};
        std::chrono::milliseconds afterData{1000};
        std::chrono::milliseconds afterFileEnd{1000};
    };

    // Listens on localHost (or $TANDEMWISP_ADDRESS when set) port 7751.
    CFTPServer(CMessageTarget* owner, const CString& localHost);
    ~CFTPServer() override;
    CFTPServer(const CFTPServer&) = delete;
    CFTPServer& operator=(const CFTPServer&) = delete;

    // 0 when listening, else the error code (NetError.h) of the attempt.
    int GetListenResult() const { return m_listenResult; }

    // Offers the files (full paths, and the names the receivers store them
    // under, in the same order) to the recipients at the addresses given;
    // row i of the messages is addresses[i]. An offer whose recipients have
    // not all connected yet is replaced (its connections are closed);
    // transfers already running go on. The sizes are taken now; total size
    // and file count in the headers follow from them. Returns false for
    // lists that are empty or of different lengths.
    bool Offer(const CStringList& addresses, const CStringList& paths, const CStringList& names);

    // Ends every transfer and the waiting offer at once and closes their
    // connections; each recipient that was connected gets its
    // WM_FILE_SEND_CLOSED.
    void StopSending();

    // The recipient at address will not connect (its connection failed, or
    // it refused the files): the waiting offer no longer waits for it, and
    // it is left out. Nothing changes for a recipient already connected, or
    // an address the waiting offer does not name.
    void LeaveOut(const CString& address);

    // For tests: shorter pauses for the transfers started from now on.
    void SetPauses(const Pauses& pauses);
    // How long an offer waits for its recipients to connect before it starts
    // with those that did; for the offers made from now on.
    static constexpr std::chrono::seconds kGracePeriod{30};
    void SetGracePeriod(std::chrono::milliseconds period);

    // Bytes of a file queued per send: the stream is the same whatever the size.
    static constexpr std::size_t kPieceSize = std::size_t{1024} * 1024;

private:
    struct Files;
    struct Session;
    struct Batch;

    int OnConnected(WORD connectionId, int statusCode, const char* description) override;
    int OnDisconnected(WORD connectionId, int statusCode, const char* description) override;
    int OnError(WORD connectionId, int code, const char* description) override;

    // Under m_lock: starts the waiting offer once no recipient is missing.
    void StartWhenComplete();
    // Under m_lock: leaves the recipient out of the waiting offer, starts the
    // offer when no other is missing; true when it was left out. last: no
    // connection is open and no recipient is awaited any more.
    bool LeaveOutLocked(Session& session, bool& last);
    // The grace thread: leaves out the recipients still missing when the
    // waiting offer's grace period is over.
    void WatchGracePeriods();
    void Transfer(const std::shared_ptr<Session>& session);
    bool SendAll(Session& session, const char* data, std::size_t length);
    bool SendFileAll(Session& session, int fd, std::int64_t offset, std::size_t length);
    bool Pause(Session& session, std::chrono::milliseconds pause);
    void PostProgress(const Session& session, std::int64_t bytes);
    // Posts WM_FILE_SEND_FAILED for the session unless it was reported already.
    void ReportFailure(Session& session, const CString& text);
    void PostClosed(int row, bool last);
    void JoinFinished();

    CMessageTarget* const m_owner;
    CNetTcpServer m_net;
    int m_listenResult = 0;

    mutable std::mutex m_lock;
    std::condition_variable m_stopped; // a session's stop flag was set
    Pauses m_pauses;
    std::chrono::milliseconds m_gracePeriod{kGracePeriod};
    std::condition_variable m_graceChanged; // a new offer waits, or the server closes
    bool m_closing = false;                 // under m_lock
    std::thread m_graceThread;
    std::shared_ptr<Batch> m_waiting;                    // the offer still collecting its recipients
    std::map<WORD, std::shared_ptr<Session>> m_sessions; // by connection id, while connected
    std::vector<std::shared_ptr<Session>> m_threads;     // sessions whose thread was started
};
