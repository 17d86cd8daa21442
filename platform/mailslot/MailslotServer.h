#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/mailslot/MailslotDatagram.h"
#include "platform/mailslot/MailslotPorts.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CNameService;

// This computer's mailslot: a UDP socket whose datagrams wait in a queue, one
// message per datagram, until they are read. Its own I/O thread receives; the
// queue is bounded in messages and bytes, and datagrams that do not fit are
// dropped, as a full mailslot drops them.
class CMailslotServer
{
public:
    static constexpr std::size_t kMaxWaiting = 1024;
    static constexpr std::size_t kMaxWaitingBytes = 1 << 20;

    CMailslotServer();
    ~CMailslotServer();
    CMailslotServer(const CMailslotServer&) = delete;
    CMailslotServer& operator=(const CMailslotServer&) = delete;

    // Opens this computer's slot on kMailslotPort of the own address
    // (TANDEMWISP_ADDRESS) or of every address, and keeps the name service
    // answering for this computer while it is open. FALSE when the port cannot
    // be bound (reported once on the standard error).
    bool Create();
    // Opens the slot on the given address and port only.
    bool Bind(const CString& address, unsigned short port);
    void Close();
    bool IsOpen() const;

    // The size of the next message and the number waiting; FALSE when closed.
    bool GetInfo(DWORD* nextSize, DWORD* count) const;
    // Takes the next message, waiting up to timeout for one. Nothing when the
    // time runs out or the slot is closed.
    std::optional<CMailslotDatagram> Read(std::chrono::milliseconds timeout);

private:
    // The socket and its I/O context, defined with the sources so that users
    // of this header never compile asio.
    struct Io;

    void Receive();

    std::unique_ptr<Io> m_io;
    std::vector<std::uint8_t> m_buffer;
    std::thread m_thread;
    std::shared_ptr<CNameService> m_names;

    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<CMailslotDatagram> m_waiting;
    std::size_t m_waitingBytes = 0;
    bool m_open = false;
};
