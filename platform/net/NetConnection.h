#pragma once

// Inside the network component only: one TCP connection, shared by the TCP
// client and the listening server's accepted connections.

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/net/NetService.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Reads in chunks of at most the in-buffer size and hands each chunk to its
// owner; queues what is sent (from any thread), bytes or ranges of files, and
// writes it in order. A range of a file goes from the file to the socket with
// sendfile, never through a buffer of ours. All socket work runs on the I/O
// thread; only the output queue is shared, under its own lock.
class CNetConnection : public std::enable_shared_from_this<CNetConnection>
{
public:
    // What a connection reports, on the I/O thread. Never called after Close.
    class Owner
    {
    public:
        virtual void OnConnectionData(CNetConnection& connection, const char* data, std::size_t length) = 0;
        // The peer closed (code 0) or the connection failed (code of NetError.h).
        virtual void OnConnectionClosed(CNetConnection& connection, int code) = 0;
        // The output queue has room again after a send was refused.
        virtual void OnConnectionReady(CNetConnection& connection) = 0;

    protected:
        ~Owner() = default;
    };

    // Output beyond this many queued bytes makes Send wait a little, then
    // refuse with kNetErrWouldBlock: a sender faster than the network is held
    // back instead of queueing a whole file in memory.
    static constexpr std::size_t kQueueLimit = std::size_t{256} * 1024;

    CNetConnection(asio::ip::tcp::socket socket, Owner& owner, WORD id, std::size_t chunkSize);

    WORD Id() const { return m_id; }
    const CString& RemoteAddress() const { return m_remoteAddress; }
    WORD RemotePort() const { return m_remotePort; }
    WORD LocalPort() const { return m_localPort; }

    // I/O thread: starts reading.
    void Start();
    // I/O thread: closes without an event; output still queued is dropped.
    void Close();
    // Any thread: queues the bytes. 0, kNetErrNotConnected once closed, or
    // kNetErrWouldBlock when the queue stayed full.
    int Send(const char* data, int length);
    // Any thread: queues length bytes of the file fd from offset on, as Send
    // queues bytes. The connection keeps a descriptor of its own, so the
    // caller may close fd at once. Should the file end before, the connection
    // fails (kNetErrSystemBase + ENODATA): the stream could not be kept.
    int SendFile(int fd, std::int64_t offset, std::size_t length);

private:
    // One queued piece of output: bytes, or a range of a file.
    class Piece
    {
    public:
        explicit Piece(std::string data) : bytes(std::move(data)), length(bytes.size()) {}
        Piece(int descriptor, std::int64_t from, std::size_t count)
            : fd(descriptor), offset(from), length(count)
        {
        }
        Piece(Piece&& other) noexcept;
        Piece& operator=(Piece&& other) noexcept;
        ~Piece();

        std::string bytes;
        int fd = -1; // owned; -1 for bytes
        std::int64_t offset = 0;
        std::size_t length = 0; // bytes not written yet
    };

    int Queue(Piece piece);
    void SendFilePiece();
    // I/O thread: written bytes leave the queue's count; done: the write in
    // flight is over.
    void Written(std::size_t bytes, bool done);
    void Read();
    void OnRead(const asio::error_code& error, std::size_t length);
    void Write();
    void OnWritten(const asio::error_code& error);
    void Finish(int code);

    asio::ip::tcp::socket m_socket;
    Owner& m_owner;
    const WORD m_id;
    std::vector<char> m_buffer;
    CString m_remoteAddress;
    WORD m_remotePort = 0;
    WORD m_localPort = 0;
    bool m_closed = false;         // I/O thread
    std::vector<Piece> m_inFlight; // I/O thread: the write in progress

    std::mutex m_outLock;
    std::condition_variable m_room;
    std::deque<Piece> m_queue;
    std::size_t m_queued = 0; // bytes queued or in flight
    bool m_writing = false;   // a write is in progress or posted
    bool m_refused = false;   // a send was refused since the queue last emptied
    bool m_outClosed = false;
};
