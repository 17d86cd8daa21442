#pragma once

// Inside the network component only: the one I/O thread that runs asio for
// every object, and what the objects share on top of it.

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <asio.hpp>

#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

// One I/O thread for all objects of the component, started on first use and
// stopped at the end of the program. One thread rather than one per object:
// windows create objects in numbers (a pair of channels per private-chat
// window, a TCP client per accepted file offer), while the events the program
// handles only copy their data and post it to a window, so one thread keeps up
// with all of them; and events of all objects arriving on the same thread one
// at a time means the handlers need no locks among themselves.
class CNetService
{
public:
    static CNetService& Instance();

    asio::io_context& Context() { return m_context; }
    bool OnIoThread() const { return std::this_thread::get_id() == m_threadId; }

    // Runs fn on the I/O thread and returns its result, waiting for it; runs
    // it at once when called on the I/O thread. Every change to an object's
    // asio sockets goes through here, so sockets are touched by one thread.
    template <typename F> auto Run(F fn) -> std::invoke_result_t<F&>
    {
        if (OnIoThread())
            return fn();
        std::packaged_task<std::invoke_result_t<F&>()> task(std::move(fn));
        auto result = task.get_future();
        asio::post(m_context, [&task] { task(); });
        return result.get();
    }

private:
    CNetService();
    ~CNetService();
    CNetService(const CNetService&) = delete;
    CNetService& operator=(const CNetService&) = delete;

    asio::io_context m_context;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::thread m_thread;
    std::thread::id m_threadId;
};

// Where an object's events go: the sink it was created with, while the object
// is active. Events are fired on the I/O thread with the gate locked; closing
// the gate waits for an event in progress, so once SetActive(false) returns no
// event reaches the sink any more and the sink may be destroyed. The lock is
// recursive because a handler may switch its own object off (or delete it).
template <typename Sink> class CNetEventGate
{
public:
    explicit CNetEventGate(Sink* sink) : m_sink(sink) {}

    void Open()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
    }
    void Close()
    {
        std::lock_guard lock(m_lock);
        m_open = false;
    }

    template <typename F> void Fire(F&& event)
    {
        std::lock_guard lock(m_lock);
        if (m_open && m_sink)
            event(*m_sink);
    }

private:
    std::recursive_mutex m_lock;
    Sink* const m_sink;
    bool m_open = false;
};

// The component's error code for an asio error (NetError.h); 0 for success.
int NetErrorCode(const asio::error_code& error);

// The address every socket binds to: $TANDEMWISP_ADDRESS when set, else the
// local host given (a dotted IPv4 address), else any address. Read on the
// calling thread, never on the I/O thread (the environment is not for threads).
// Returns 0 or kNetErrAddressNotAvailable for a text that is no IPv4 address.
int NetBindAddress(const CString& localHost, asio::ip::address_v4& address);

// A dotted IPv4 address, or false for anything else (a name to resolve).
bool NetParseAddress(const CString& text, asio::ip::address_v4& address);

// Raises a socket's kernel buffer to at least bytes; never lowers it.
template <typename Socket> void NetRaiseBuffers(Socket& socket, int inBytes, int outBytes)
{
    asio::error_code ignored;
    if (inBytes > 0) {
        asio::socket_base::receive_buffer_size current;
        socket.get_option(current, ignored);
        if (!ignored && current.value() < inBytes)
            socket.set_option(asio::socket_base::receive_buffer_size(inBytes), ignored);
    }
    if (outBytes > 0) {
        asio::socket_base::send_buffer_size current;
        socket.get_option(current, ignored);
        if (!ignored && current.value() < outBytes)
            socket.set_option(asio::socket_base::send_buffer_size(outBytes), ignored);
    }
}
