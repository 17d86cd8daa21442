/*
 * Wraps one accepted TCP socket. Start begins a read loop that hands each chunk to the owner. Send
 * and SendFile queue Pieces, either bytes or a file range with its own descriptor, from any
 * thread. One write chain runs at a time on the socket's executor: Write takes a batch under
 * m_outLock and sends it with async_write or sendfile. Written then subtracts the sent bytes,
 * wakes blocked senders, and either goes on or, after a refusal, tells the owner the connection is
 * ready. Errors and end of stream go through Finish. Handlers hold shared_from_this, keeping the
 * connection alive while an operation is pending.
 */
#include "platform/net/NetConnection.h"

#include "platform/net/NetError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>
#include <utility>

namespace {

// How long a send waits for room in a full queue before it is refused.
constexpr auto kSendWait = std::chrono::milliseconds(100);
// The most one sendfile call is asked for, so one connection's file cannot
// hold the I/O thread from the others for long.
constexpr std::size_t kSendFileStep = std::size_t{4} * 1024 * 1024;

int SystemError(int error)
{
    return NetErrorCode(asio::error_code(error, asio::error::get_system_category()));
}

} // namespace

// The moved-from piece gets fd -1, so only one destructor closes the descriptor.
CNetConnection::Piece::Piece(Piece&& other) noexcept
    : bytes(std::move(other.bytes)), fd(std::exchange(other.fd, -1)), offset(other.offset),
      length(other.length)
{
}

CNetConnection::Piece& CNetConnection::Piece::operator=(Piece&& other) noexcept
{
    if (this != &other) {
        // The descriptor this piece held is closed before it takes over the other's.
        if (fd >= 0)
            ::close(fd);
        bytes = std::move(other.bytes);
        fd = std::exchange(other.fd, -1);
        offset = other.offset;
        length = other.length;
    }
    return *this;
}

CNetConnection::Piece::~Piece()
{
    if (fd >= 0)
        ::close(fd);
}

CNetConnection::CNetConnection(asio::ip::tcp::socket socket, Owner& owner, WORD id, std::size_t chunkSize)
    : m_socket(std::move(socket)), m_owner(owner), m_id(id), m_buffer(chunkSize)
{
    asio::error_code ignored;
    // Errors are ignored; an unconnected socket gives a default endpoint.
    const auto remote = m_socket.remote_endpoint(ignored);
    m_remoteAddress = remote.address().to_string();
    m_remotePort = remote.port();
    m_localPort = m_socket.local_endpoint(ignored).port();
}

void CNetConnection::Start()
{
    Read();
}

void CNetConnection::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    {
        std::lock_guard lock(m_outLock);
        m_outClosed = true;
        m_queue.clear();
        m_queued = 0;
    }
    m_room.notify_all();
    asio::error_code ignored;
    m_socket.close(ignored);
}

int CNetConnection::Send(const char* data, int length)
{
    if (length < 0 || (!data && length > 0))
        return kNetErrInvalidArgument;
    // Null data with length 0 becomes an empty string, which Queue accepts without sending
    // anything.
    return Queue(Piece(std::string(data ? data : "", static_cast<std::size_t>(length))));
}

int CNetConnection::SendFile(int fd, std::int64_t offset, std::size_t length)
{
    if (fd < 0 || offset < 0)
        return kNetErrInvalidArgument;
    if (length == 0)
        return Queue(Piece(std::string()));
    // The descriptor is duplicated with close-on-exec so the caller may close its own; the Piece
    // owns the copy. sendfile with an offset pointer does not move the shared file position.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return SystemError(errno);
    return Queue(Piece(own, offset, length));
}

int CNetConnection::Queue(Piece piece)
{
    std::unique_lock lock(m_outLock);
    if (m_outClosed)
        return kNetErrNotConnected;
    // The limit is checked before the new piece is added, so m_queued can exceed kQueueLimit by
    // the size of one piece.
    if (m_queued >= kQueueLimit) {
        // The I/O thread must not wait for itself.
        if (!CNetService::Instance().OnIoThread())
            m_room.wait_for(lock, kSendWait, [this] { return m_outClosed || m_queued < kQueueLimit; });
        if (m_outClosed)
            return kNetErrNotConnected;
        if (m_queued >= kQueueLimit) {
            // Remembered so that OnConnectionReady fires once the queue drains.
            m_refused = true;
            return kNetErrWouldBlock;
        }
    }
    // An empty piece still reports a closed or full connection, but nothing is queued.
    if (piece.length == 0)
        return 0;
    m_queued += piece.length;
    m_queue.push_back(std::move(piece));
    // A write already running picks this piece up when its batch completes.
    if (m_writing)
        return 0;
    m_writing = true;
    lock.unlock();
    // Posted rather than called, so Write runs on the socket's executor even when Queue is called
    // from another thread. m_writing stays true until that chain ends.
    asio::post(m_socket.get_executor(), [self = shared_from_this()] { self->Write(); });
    return 0;
}

void CNetConnection::Read()
{
    m_socket.async_read_some(asio::buffer(m_buffer),
                             [self = shared_from_this()](const asio::error_code& error, std::size_t length) {
                                 self->OnRead(error, length);
                             });
}

void CNetConnection::OnRead(const asio::error_code& error, std::size_t length)
{
    if (m_closed)
        return;
    if (error == asio::error::eof) {
        Finish(0);
        return;
    }
    if (error) {
        Finish(NetErrorCode(error));
        return;
    }
    m_owner.OnConnectionData(*this, m_buffer.data(), length);
    // The owner may close the connection inside OnConnectionData; reading then stops.
    if (!m_closed)
        Read();
}

void CNetConnection::Write()
{
    if (m_closed)
        return;
    {
        // A range of a file goes alone; bytes go together up to the next one.
        std::lock_guard lock(m_outLock);
        m_inFlight.clear();
        // For example, the queue [bytes A, bytes B, file F, bytes C] is sent as A with B, then F
        // alone, then C.
        while (!m_queue.empty() &&
               (m_inFlight.empty() || (m_inFlight.front().fd < 0 && m_queue.front().fd < 0))) {
            m_inFlight.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        if (m_inFlight.empty()) {
            m_writing = false;
            return;
        }
    }
    if (m_inFlight.front().fd >= 0) {
        SendFilePiece();
        return;
    }
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(m_inFlight.size());
    for (const Piece& piece : m_inFlight)
        buffers.push_back(asio::buffer(piece.bytes));
    asio::async_write(
        m_socket, buffers,
        [self = shared_from_this()](const asio::error_code& error, std::size_t) { self->OnWritten(error); });
}

void CNetConnection::SendFilePiece()
{
    Piece& piece = m_inFlight.front();
    asio::error_code ignored;
    // Non-blocking so sendfile returns EAGAIN instead of holding the I/O thread.
    m_socket.native_non_blocking(true, ignored);
    while (piece.length > 0) {
        off_t offset = static_cast<off_t>(piece.offset);
        // The offset travels in the piece, so a resume after async_wait continues where the last
        // chunk ended.
        const ssize_t n =
            ::sendfile(m_socket.native_handle(), piece.fd, &offset, std::min(piece.length, kSendFileStep));
        if (n > 0) {
            piece.offset += n;
            piece.length -= static_cast<std::size_t>(n);
            // Each chunk frees room in the queue at once, without waiting for the whole range to
            // be sent.
            Written(static_cast<std::size_t>(n), false);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket's buffer is full: go on once it takes more.
            m_socket.async_wait(asio::socket_base::wait_write,
                                [self = shared_from_this()](const asio::error_code& error) {
                                    if (self->m_closed)
                                        return;
                                    if (error)
                                        self->Finish(NetErrorCode(error));
                                    else
                                        self->SendFilePiece();
                                });
            return;
        }
        // The file ended before its range did, or could not be read.
        Finish(SystemError(n == 0 ? ENODATA : errno));
        return;
    }
    m_inFlight.clear();
    Written(0, true);
}

void CNetConnection::OnWritten(const asio::error_code& error)
{
    if (m_closed)
        return;
    if (error) {
        Finish(NetErrorCode(error));
        return;
    }
    std::size_t written = 0;
    // async_write completes without error only after every buffer is sent, so every piece's length
    // is subtracted.
    for (const Piece& piece : m_inFlight)
        written += piece.length;
    m_inFlight.clear();
    Written(written, true);
}

void CNetConnection::Written(std::size_t bytes, bool done)
{
    bool more = false;
    bool ready = false;
    {
        std::lock_guard lock(m_outLock);
        // m_queued counts bytes accepted but not yet written.
        m_queued -= bytes;
        if (done) {
            more = !m_queue.empty();
            if (!more) {
                m_writing = false;
                ready = m_refused;
                m_refused = false;
            }
        }
    }
    // Notified outside the lock on every call, so senders waiting in Queue recheck for room.
    m_room.notify_all();
    if (!done)
        return;
    if (more)
        Write();
    else if (ready)
        m_owner.OnConnectionReady(*this);
}

void CNetConnection::Finish(int code)
{
    Close();
    // Close comes first, so the queue is emptied and the socket closed by the time the owner is
    // told.
    m_owner.OnConnectionClosed(*this, code);
}
