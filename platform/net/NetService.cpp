#include "platform/net/NetService.h"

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
