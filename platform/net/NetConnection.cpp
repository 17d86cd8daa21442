#include "platform/net/NetConnection.h"

#include "platform/net/NetError.h"

#include <chrono>

namespace {

// How long a send waits for room in a full queue before it is refused.
constexpr auto kSendWait = std::chrono::milliseconds(100);

} // namespace

CNetConnection::CNetConnection(asio::ip::tcp::socket socket, Owner& owner, WORD id, std::size_t chunkSize)
    : m_socket(std::move(socket)), m_owner(owner), m_id(id), m_buffer(chunkSize)
{
    asio::error_code ignored;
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
    std::unique_lock lock(m_outLock);
    if (m_outClosed)
        return kNetErrNotConnected;
    if (m_queued >= kQueueLimit) {
        // The I/O thread must not wait for itself.
        if (!CNetService::Instance().OnIoThread())
            m_room.wait_for(lock, kSendWait, [this] { return m_outClosed || m_queued < kQueueLimit; });
        if (m_outClosed)
            return kNetErrNotConnected;
        if (m_queued >= kQueueLimit) {
            m_refused = true;
            return kNetErrWouldBlock;
        }
    }
    if (length == 0)
        return 0;
    m_queue.emplace_back(data, static_cast<std::size_t>(length));
    m_queued += static_cast<std::size_t>(length);
    if (m_writing)
        return 0;
    m_writing = true;
    lock.unlock();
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
    if (!m_closed)
        Read();
}

void CNetConnection::Write()
{
    if (m_closed)
        return;
    {
        std::lock_guard lock(m_outLock);
        m_inFlight.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
        m_queue.clear();
        if (m_inFlight.empty()) {
            m_writing = false;
            return;
        }
    }
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(m_inFlight.size());
    for (const std::string& piece : m_inFlight)
        buffers.push_back(asio::buffer(piece));
    asio::async_write(
        m_socket, buffers,
        [self = shared_from_this()](const asio::error_code& error, std::size_t) { self->OnWritten(error); });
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
    for (const std::string& piece : m_inFlight)
        written += piece.size();
    m_inFlight.clear();
    bool more = false;
    bool ready = false;
    {
        std::lock_guard lock(m_outLock);
        m_queued -= written;
        more = !m_queue.empty();
        if (!more) {
            m_writing = false;
            ready = m_refused;
            m_refused = false;
        }
    }
    m_room.notify_all();
    if (more)
        Write();
    else if (ready)
        m_owner.OnConnectionReady(*this);
}

void CNetConnection::Finish(int code)
{
    Close();
    m_owner.OnConnectionClosed(*this, code);
}
