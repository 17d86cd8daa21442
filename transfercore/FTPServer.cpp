/*
 * Sends files to a set of expected recipients over TCP. Offer builds a Batch of Sessions that
 * waits in m_waiting while OnConnected matches incoming connections to the offered addresses.
 * StartWhenComplete then starts one Transfer thread per connected session once no recipient is
 * missing. WatchGracePeriods and LeaveOut mark absent recipients as left out so the batch can
 * start without them. The waiting batch, the id-to-session map, the started threads and the
 * session flags are guarded by m_lock, and m_stopped wakes paused transfers when a stop flag is
 * set. Messages to the owner are posted only after m_lock is released.
 */
#include "transfercore/FTPServer.h"

#include "core/FileExceptionText.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "platform/net/NetError.h"
#include "transfercore/FileTransferProtocol.h"
#include "transfercore/TransferMessages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

namespace {

// Progress is posted at most this often, and at the end of each file.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// The text of a failure to open or read a file to send.
CString FileFailureText(int cause)
{
    // GetFileExceptionText can return null for a cause it has no text for, so the generic
    // exception's text is used instead.
    const char* text = GetFileExceptionText(cause);
    return text ? text : GetFileExceptionText(CFileException::genericException);
}

// The size of an open file; -1 when it cannot be told.
std::int64_t FileSize(int fd)
{
    struct stat st
    {
    };
    // The zeroed stat is never read on failure. Returning -1 makes the size check in Transfer fail
    // for any piece, so an unreadable size is reported as end of file.
    return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// A file opened for reading, closed with the object.
class CReadOnlyFile
{
public:
    // O_CLOEXEC keeps the descriptor out of exec'd children. A failed open leaves -1 and errno
    // set, which Transfer reads right after construction.
    explicit CReadOnlyFile(const CString& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~CReadOnlyFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted so that the descriptor is closed exactly once.
    CReadOnlyFile(const CReadOnlyFile&) = delete;
    CReadOnlyFile& operator=(const CReadOnlyFile&) = delete;

    int Fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

// One offer's files, shared read-only by all of its sessions. totalSize adds only the files whose
// status could be read when the offer was made.
struct CFTPServer::Files
{
    std::vector<CString> paths;
    std::vector<CString> names;
    std::int64_t totalSize = 0;
};

// One recipient of one offer: its place in the list, its connection once made, and the flags that
// decide whether it starts, stops or has already been reported.
struct CFTPServer::Session
{
    int row = 0;
    CString address;
    std::shared_ptr<const Files> files;
    // Copied from m_pages under m_lock in Offer, so SetPauses only affects offers made afterwards.
    Pauses pauses;
    WORD id = 0;           // the connection, once connected
    bool gone = false;     // connected and closed again before the start
    bool leftOut = false;  // never connected: not waited for any more
    bool stop = false;     // under m_lock: end the transfer
    bool reported = false; // under m_lock: its failure was posted
    bool finished = false; // under m_lock: its thread has returned
    // Joined by JoinFinished once finished is set, or by the destructor.
    std::thread thread;
};

// An offer still collecting connections, with its sessions in address order.
struct CFTPServer::Batch
{
    std::vector<std::shared_ptr<Session>> sessions;
    std::chrono::steady_clock::time_point deadline; // the end of its grace period
};

CFTPServer::CFTPServer(CMessageTarget* owner, const CString& localHost) : m_owner(owner), m_net(this)
{
    m_net.SetActive(true);
    m_net.SetLocalPort(kFileTransferPort);
    m_net.SetLocalHost(localHost.c_str());
    m_net.SetInBufferSize(2048);
    m_net.SetOutBufferSize(2048);
    // A listening failure does not stop construction; it is kept for GetListenResult.
    m_listenResult = m_net.SetListening(true);
    // The grace thread starts last, so it never sees a half-built server.
    m_graceThread = std::thread([this] { WatchGracePeriods(); });
}

// The grace thread is stopped first so it can no longer start transfers or post messages. The
// network is stopped next so no callback runs afterwards, and only then are the transfers told to
// stop.
CFTPServer::~CFTPServer()
{
    {
        std::lock_guard lock(m_lock);
        m_closing = true;
    }
    m_graceChanged.notify_all();
    m_graceThread.join();
    // No event runs once this returns; sends of the transfer threads then fail.
    m_net.SetActive(false);
    std::vector<std::shared_ptr<Session>> threads;
    {
        std::lock_guard lock(m_lock);
        for (const auto& session : m_threads)
            session->stop = true;
        // The sessions are taken out under the lock and joined outside it, because each transfer
        // thread takes m_lock in its final step and would deadlock against a join made under the
        // lock.
        threads.swap(m_threads);
        m_sessions.clear();
        m_waiting.reset();
    }
    m_stopped.notify_all();
    for (const auto& session : threads)
        if (session->thread.joinable())
            session->thread.join();
}

bool CFTPServer::Offer(const CStringList& addresses, const CStringList& paths, const CStringList& names)
{
    // Every address receives every file, so only paths and names must pair up: 3 addresses with 2
    // paths and 2 names is accepted, while 2 paths with 1 name returns false.
    if (addresses.IsEmpty() || paths.IsEmpty() || paths.GetCount() != names.GetCount())
        return false;
    auto files = std::make_shared<Files>();
    files->paths.assign(paths.begin(), paths.end());
    files->names.assign(names.begin(), names.end());
    for (const CString& path : files->paths) {
        CFileStatus status;
        if (CFile::GetStatus(path, status))
            files->totalSize += status.m_size;
    }
    auto batch = std::make_shared<Batch>();
    int row = 0;
    for (const CString& address : addresses) {
        auto session = std::make_shared<Session>();
        session->row = row++;
        session->address = address;
        session->files = files;
        batch->sessions.push_back(std::move(session));
    }

    // Reaps the threads of earlier offers that have returned, so that m_threads does not keep
    // growing.
    JoinFinished();
    std::vector<std::pair<WORD, int>> dropped; // connections of a replaced offer
    {
        std::lock_guard lock(m_lock);
        for (auto& session : batch->sessions)
            session->pauses = m_pauses;
        batch->deadline = std::chrono::steady_clock::now() + m_gracePeriod;
        if (m_waiting) {
            for (const auto& session : m_waiting->sessions) {
                // erase succeeds only for connections still open. Sessions already closed by a
                // disconnect or a failure are skipped, so no row gets a second closed message.
                if (session->id && !session->gone && m_sessions.erase(session->id))
                    dropped.emplace_back(session->id, session->row);
            }
        }
        // The replaced batch's sessions that never connected are dropped here without any message.
        m_waiting = std::move(batch);
    }
    // Wakes the grace thread so it waits for the new deadline instead of the old one.
    m_graceChanged.notify_all();
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        m_net.Disconnect(dropped[i].first);
        // last is always false, since the new offer is still waiting for its recipients.
        PostClosed(dropped[i].second, false);
    }
    return true;
}

// Only connected sessions are closed and reported. With three open connections the rows are posted
// with last 0, 0 and then 1. With none open, nothing is posted. The transfer threads see the stop
// flag in their next Pause or send and are joined later by JoinFinished or the destructor.
void CFTPServer::StopSending()
{
    std::vector<std::shared_ptr<Session>> closing;
    {
        std::lock_guard lock(m_lock);
        for (auto& [id, session] : m_sessions) {
            session->stop = true;
            closing.push_back(session);
        }
        m_sessions.clear();
        m_waiting.reset();
    }
    m_stopped.notify_all();
    for (std::size_t i = 0; i < closing.size(); ++i) {
        m_net.Disconnect(closing[i]->id);
        PostClosed(closing[i]->row, i + 1 == closing.size());
    }
}

void CFTPServer::SetPauses(const Pauses& pauses)
{
    std::lock_guard lock(m_lock);
    m_pauses = pauses;
}

void CFTPServer::SetGracePeriod(std::chrono::milliseconds period)
{
    std::lock_guard lock(m_lock);
    m_gracePeriod = period;
}

void CFTPServer::LeaveOut(const CString& address)
{
    int row = -1;
    bool last = false;
    {
        std::lock_guard lock(m_lock);
        // Kept: leaving the last one out starts the offer, which then no longer waits.
        const std::shared_ptr<Batch> batch = m_waiting;
        if (!batch)
            return;
        for (const auto& session : batch->sessions) {
            // Leaves out only the first matching recipient that is neither connected nor already
            // left out, so an address listed twice needs two calls.
            if (session->address == address && LeaveOutLocked(*session, last)) {
                row = session->row;
                break;
            }
        }
    }
    if (row >= 0)
        PostClosed(row, last);
}

// Must be called under m_lock. StartWhenComplete may start the batch and reset m_waiting, so last
// is computed afterwards. Example: two recipients, none connected, both left out in turn. The
// second call starts the batch with no threads and clears m_waiting, and last is true unless
// transfers of an earlier offer still hold connections.
bool CFTPServer::LeaveOutLocked(Session& session, bool& last)
{
    if (session.id != 0 || session.leftOut)
        return false;
    session.leftOut = true;
    StartWhenComplete();
    last = m_sessions.empty() && !m_waiting;
    return true;
}

// wait_until returns at the deadline or when notified by a new offer or by closing, and the loop
// then rechecks everything.
void CFTPServer::WatchGracePeriods()
{
    std::unique_lock lock(m_lock);
    while (!m_closing) {
        if (!m_waiting) {
            m_graceChanged.wait(lock);
            continue;
        }
        // The copy keeps the batch alive while LeaveOutLocked starts it and StartWhenComplete
        // resets m_waiting.
        const std::shared_ptr<Batch> batch = m_waiting;
        if (std::chrono::steady_clock::now() < batch->deadline) {
            m_graceChanged.wait_until(lock, batch->deadline);
            continue;
        }
        // The grace period is over: the offer starts with those connected.
        std::vector<std::pair<int, bool>> closed; // row, last
        for (const auto& session : batch->sessions) {
            bool last = false;
            // Once every missing recipient is left out, the last call starts the batch and clears
            // m_waiting, so the next loop waits for a new offer.
            if (LeaveOutLocked(*session, last))
                closed.emplace_back(session->row, last);
        }
        // The lock is released while posting, so message posting never runs under m_lock.
        lock.unlock();
        for (const auto& [row, last] : closed)
            PostClosed(row, last);
        lock.lock();
    }
}

int CFTPServer::OnConnected(WORD connectionId, int, const char*)
{
    // Called outside the lock, so the network object is not queried while m_lock is held.
    const CString address = m_net.GetRemoteHost(connectionId);
    bool accepted = false;
    {
        std::lock_guard lock(m_lock);
        if (m_waiting) {
            for (auto& session : m_waiting->sessions) {
                // The first unclaimed session with this address takes the connection. A second
                // connection from the same address finds no free session unless the address was
                // offered twice.
                if (session->id == 0 && session->address == address) {
                    session->id = connectionId;
                    m_sessions[connectionId] = session;
                    accepted = true;
                    StartWhenComplete();
                    break;
                }
            }
        }
    }
    // Anyone else is turned away at once, so a stray connection can neither
    // take a recipient's place nor hold the offer up.
    if (!accepted)
        m_net.Disconnect(connectionId);
    return 0;
}

// Must be called under m_lock. It returns while any recipient is neither connected nor left out.
// Example: three rows that are connected, gone and left out get exactly one thread, for the
// connected row. A gone session has a nonzero id, so it no longer blocks the start.
void CFTPServer::StartWhenComplete()
{
    if (!m_waiting)
        return;
    for (const auto& session : m_waiting->sessions)
        if (session->id == 0 && !session->leftOut)
            return;
    for (const auto& session : m_waiting->sessions) {
        if (session->gone || session->leftOut)
            continue;
        session->thread = std::thread([this, session] { Transfer(session); });
        m_threads.push_back(session);
    }
    m_waiting.reset();
}

int CFTPServer::OnDisconnected(WORD connectionId, int, const char*)
{
    std::shared_ptr<Session> session;
    bool last = false;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_sessions.find(connectionId);
        // Turned-away connections and sessions already closed by a stop or a failure are not in
        // the map, so each row gets at most one closed message.
        if (it == m_sessions.end())
            return 0;
        session = it->second;
        m_sessions.erase(it);
        session->stop = true;
        if (m_waiting && std::find(m_waiting->sessions.begin(), m_waiting->sessions.end(), session) !=
                             m_waiting->sessions.end())
            session->gone = true;
        last = m_sessions.empty();
    }
    m_stopped.notify_all();
    PostClosed(session->row, last);
    return 0;
}

int CFTPServer::OnError(WORD connectionId, int code, const char* description)
{
    // A reset connection is a receiver that went away: its closing says enough.
    if (code == kNetErrConnectionReset || connectionId == 0)
        return 0;
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_sessions.find(connectionId);
        if (it == m_sessions.end())
            return 0;
        session = it->second;
    }
    ReportFailure(*session, StringFormat("Server Error[%d] %s ", code, description ? description : ""));
    return 0;
}

// Waits up to the pause and ends early when stop is set. A zero pause skips the wait. Returns true
// when the transfer should go on.
bool CFTPServer::Pause(Session& session, std::chrono::milliseconds pause)
{
    std::unique_lock lock(m_lock);
    if (pause.count() > 0)
        m_stopped.wait_for(lock, pause, [&] { return session.stop; });
    return !session.stop;
}

bool CFTPServer::SendAll(Session& session, const char* data, std::size_t length)
{
    // The stop flag is checked before every attempt, so a stop ends the retries. Each retry passes
    // the same whole buffer.
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            if (session.stop)
                return false;
        }
        // A full queue makes Send wait for room (a little) before it refuses.
        const int result = m_net.Send(session.id, data, static_cast<int>(length));
        if (result == 0)
            return true;
        if (result != kNetErrWouldBlock)
            return false; // the connection is gone; its closing tells the owner
    }
}

bool CFTPServer::SendFileAll(Session& session, int fd, std::int64_t offset, std::size_t length)
{
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            if (session.stop)
                return false;
        }
        // Only a would-block result is retried, like in SendAll.
        const int result = m_net.SendFile(session.id, fd, offset, length);
        if (result == 0)
            return true;
        if (result != kNetErrWouldBlock)
            return false;
    }
}

// Runs on the session's own thread. For each file it opens and stats the file, pauses, sends the
// header, pauses, sends the data in pieces, pauses, sends the file end tag and pauses again. Then
// it sends the transfer end tag. Every return goes through finish, which JoinFinished depends on
// to reap the thread.
void CFTPServer::Transfer(const std::shared_ptr<Session>& session)
{
    const Files& files = *session->files;
    const int fileCount = static_cast<int>(files.paths.size());
    std::int64_t sent = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    const auto finish = [&] {
        std::lock_guard lock(m_lock);
        session->finished = true;
    };

    for (int i = 0; i < fileCount; ++i) {
        // The file's bytes go from the file to the connection's socket with
        // sendfile; this thread only queues them, a piece at a time.
        const CReadOnlyFile file(files.paths[i]);
        if (file.Fd() < 0) {
            // errno is read right after the failed open, before any other call can change it.
            ReportFailure(*session, FileFailureText(CFileException::OsErrorToCause(errno, files.paths[i])));
            return finish();
        }
        struct stat st
        {
        };
        // st starts zeroed, so a failed fstat is not mistaken for a directory and is reported as a
        // generic error.
        if (::fstat(file.Fd(), &st) != 0 || S_ISDIR(st.st_mode)) {
            ReportFailure(*session, FileFailureText(S_ISDIR(st.st_mode) ? CFileException::accessDenied
                                                                        : CFileException::genericException));
            return finish();
        }
        const std::int64_t size = st.st_size;
        if (!Pause(*session, session->pauses.beforeHeader))
            return finish();
        // The header carries the size measured now, while totalSize is the one taken when the
        // offer was made.
        const CString header = MakeFileHeader(files.names[i], size, fileCount, files.totalSize);
        if (!SendAll(*session, header.data(), header.size()) || !Pause(*session, session->pauses.afterHeader))
            return finish();

        for (std::int64_t offset = 0; offset < size;) {
            // Pieces are at most kPieceSize. A 2.5 MiB file goes out as 1048576, 1048576 and
            // 524288 bytes. A zero-length file skips the loop, so its header is followed directly
            // by the file end tag.
            const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, kPieceSize));
            // The size is rechecked before each piece so that a shortened file fails before the
            // receiver gets fewer bytes than the header promised. Growth is not detected; only the
            // header's size is sent.
            if (FileSize(file.Fd()) < offset + static_cast<std::int64_t>(piece)) {
                // The file became shorter than its header said.
                ReportFailure(*session, FileFailureText(CFileException::endOfFile));
                return finish();
            }
            if (!SendFileAll(*session, file.Fd(), offset, piece))
                return finish();
            offset += static_cast<std::int64_t>(piece);
            // sent counts across all files, so progress covers the whole transfer.
            sent += static_cast<std::int64_t>(piece);
            const auto now = std::chrono::steady_clock::now();
            if (now - lastProgress >= kProgressInterval) {
                lastProgress = now;
                PostProgress(*session, sent);
            }
        }
        PostProgress(*session, sent);
        if (!Pause(*session, session->pauses.afterData) || !SendAll(*session, kFileEndTag, kTagLength) ||
            !Pause(*session, session->pauses.afterFileEnd))
            return finish();
    }
    // Completion is posted only after the transfer end tag has been queued.
    if (!SendAll(*session, kTransferEndTag, kTagLength))
        return finish();
    if (m_owner)
        m_owner->PostUserMessage(
            CUserMessage{WM_FILE_SEND_COMPLETE, static_cast<WPARAM>(session->row), 0, {}});
    finish();
}

void CFTPServer::PostProgress(const Session& session, std::int64_t bytes)
{
    if (m_owner)
        m_owner->PostUserMessage(CUserMessage{
            // Sent in whole KiB, rounded down: 3,000,000 bytes are posted as 2929, and anything
            // under 1024 bytes as 0.
            WM_FILE_SEND_PROGRESS, static_cast<WPARAM>(session.row), static_cast<LPARAM>(bytes / 1024), {}});
}

// Only the first call for a session acts, whether it comes from OnError on a network thread or
// from the transfer thread.
void CFTPServer::ReportFailure(Session& session, const CString& text)
{
    WORD id = 0;
    {
        std::lock_guard lock(m_lock);
        if (session.reported)
            return;
        session.reported = true;
        session.stop = true;
        id = session.id;
    }
    m_stopped.notify_all();
    if (m_owner)
        m_owner->PostUserMessage(
            MakeUserMessage(WM_FILE_SEND_FAILED, text, static_cast<WPARAM>(session.row)));
    // The failed transfer ends its connection; the closing follows as usual.
    std::shared_ptr<Session> closing;
    bool last = false;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_sessions.find(id);
        // The connection is closed here only when the id still maps to this session. If
        // OnDisconnected already removed it, the row's closed message has already been posted.
        if (it != m_sessions.end() && it->second.get() == &session) {
            closing = it->second;
            m_sessions.erase(it);
            last = m_sessions.empty();
        }
    }
    if (closing) {
        m_net.Disconnect(id);
        PostClosed(closing->row, last);
    }
}

void CFTPServer::PostClosed(int row, bool last)
{
    if (m_owner)
        m_owner->PostUserMessage(
            CUserMessage{WM_FILE_SEND_CLOSED, static_cast<WPARAM>(row), last ? 1 : 0, {}});
}

void CFTPServer::JoinFinished()
{
    std::vector<std::shared_ptr<Session>> done;
    {
        std::lock_guard lock(m_lock);
        // Moves the finished sessions to the end and keeps the running ones in their order. finish
        // is each thread's last step, so these joins wait only briefly.
        auto split = std::stable_partition(m_threads.begin(), m_threads.end(),
                                           [](const std::shared_ptr<Session>& s) { return !s->finished; });
        done.assign(split, m_threads.end());
        m_threads.erase(split, m_threads.end());
    }
    for (const auto& session : done)
        session->thread.join();
}
