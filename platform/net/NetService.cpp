#include "platform/net/NetService.h"

#include <csignal>
#include <pthread.h>

CNetService& CNetService::Instance()
{
    // Stopped with the other statics at the end of the program; by then every
    // object has been deleted by its owner.
    static CNetService service;
    return service;
}

// One thread runs the context (hint 1), which spares asio some locking.
CNetService::CNetService() : m_context(1), m_work(asio::make_work_guard(m_context))
{
    std::promise<std::thread::id> started;
    auto id = started.get_future();
    m_thread = std::thread([this, &started] {
        // A sendfile to a connection the peer closed raises SIGPIPE in the
        // thread that calls it (sockets' own sends are told not to); here it
        // stays pending instead of ending the program, and the call fails
        // with EPIPE, which closes the connection as any failure does.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        started.set_value(std::this_thread::get_id());
        m_context.run();
    });
    m_threadId = id.get();
}

CNetService::~CNetService()
{
    m_work.reset();
    m_context.stop();
    if (OnIoThread())
        m_thread.detach(); // the program ends from inside an event
    else if (m_thread.joinable())
        m_thread.join();
}
