/*
 * Records what network objects report so tests can wait for events and inspect them. The three
 * Recording classes override each callback of the UDP, TCP client and TCP server event interfaces.
 * Each turns the callback into a NetEvent and adds it to its own NetEventLog. Add stamps the
 * calling thread, stores the event and wakes waiters under one mutex. Tests block in WaitFor or
 * WaitForCount until enough events have arrived, then read copies through Events, Of or Stream.
 */
#pragma once

#include "platform/base/Types.h"
#include "platform/net/NetTcpClientEvents.h"
#include "platform/net/NetTcpServerEvents.h"
#include "platform/net/NetUdpEvents.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What a network object reported, for the tests to wait for and look at.
struct NetEvent
{
    std::string kind; // "data", "connected", "disconnected", "error", "ready"
    int id = 0;       // connection id (server events)
    int code = 0;     // status or error code
    std::string data;
    std::string from;
    // Sender port, set only by UDP data events, as the from field is.
    int port = 0;
    // Filled by Add, never by the caller, so tests can check which thread delivered the event.
    std::thread::id thread;
};

class NetEventLog
{
public:
    void Add(NetEvent event)
    {
        event.thread = std::this_thread::get_id();
        // Notified under the lock: a waiter that sees the event may destroy
        // the log as soon as it wakes.
        std::lock_guard lock(m_lock);
        m_events.push_back(std::move(event));
        m_changed.notify_all();
    }

    // Waits until pred holds for the events so far; false after the timeout.
    bool WaitFor(const std::function<bool(const std::vector<NetEvent>&)>& pred,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_lock);
        // The predicate runs under the lock, once at the start and again after each notify, so it
        // sees a consistent vector; spurious wakeups only re-run it.
        return m_changed.wait_for(lock, timeout, [&] { return pred(m_events); });
    }

    bool WaitForCount(const std::string& kind, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        // At least count rather than exactly, so events arriving later cannot make the wait fail.
        return WaitFor([&](const std::vector<NetEvent>& events) { return Count(events, kind) >= count; },
                       timeout);
    }

    std::vector<NetEvent> Events() const
    {
        std::lock_guard lock(m_lock);
        // Returns a copy, so callers read without the lock while I/O threads keep adding.
        return m_events;
    }

    std::vector<NetEvent> Of(const std::string& kind) const
    {
        std::vector<NetEvent> found;
        // Filters a snapshot, so events added afterwards are not included.
        for (const NetEvent& event : Events())
            if (event.kind == kind)
                found.push_back(event);
        return found;
    }

    static std::size_t Count(const std::vector<NetEvent>& events, const std::string& kind)
    {
        std::size_t n = 0;
        for (const NetEvent& event : events)
            n += event.kind == kind;
        return n;
    }

    // All data events' bytes joined, in arrival order.
    std::string Stream() const
    {
        std::string all;
        // The log keeps the order of Add calls, which is the order the data arrived.
        for (const NetEvent& event : Events())
            if (event.kind == "data")
                all += event.data;
        return all;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<NetEvent> m_events;
};

class RecordingUdpEvents : public CNetUdpEvents
{
public:
    int OnDataIn(const char* data, WORD length, const char* from, WORD port) override
    {
        // The string is built with the length, so embedded zero bytes are kept.
        log.Add({"data", 0, 0, std::string(data, length), from, port, {}});
        return 1;
    }
    int OnError(int code, const char* description) override
    {
        log.Add({"error", 0, code, description, "", 0, {}});
        return 1;
    }
    int OnReadyToSend() override
    {
        log.Add({"ready", 0, 0, "", "", 0, {}});
        return 1;
    }
    NetEventLog log;
};

class RecordingClientEvents : public CNetTcpClientEvents
{
public:
    int OnConnected(int code, const char*) override
    {
        log.Add({"connected", 0, code, "", "", 0, {}});
        return 0;
    }
    int OnDataIn(const char* data, WORD length) override
    {
        log.Add({"data", 0, 0, std::string(data, length), "", 0, {}});
        return 0;
    }
    int OnDisconnected(int code, const char* description) override
    {
        log.Add({"disconnected", 0, code, description, "", 0, {}});
        return 0;
    }
    int OnError(int code, const char* description) override
    {
        log.Add({"error", 0, code, description, "", 0, {}});
        return 0;
    }
    int OnReadyToSend() override
    {
        log.Add({"ready", 0, 0, "", "", 0, {}});
        return 0;
    }
    NetEventLog log;
};

class RecordingServerEvents : public CNetTcpServerEvents
{
public:
    int OnConnected(WORD id, int code, const char*) override
    {
        log.Add({"connected", id, code, "", "", 0, {}});
        return 0;
    }
    int OnDataIn(WORD id, const char* data, WORD length) override
    {
        log.Add({"data", id, 0, std::string(data, length), "", 0, {}});
        return 0;
    }
    int OnDisconnected(WORD id, int code, const char* description) override
    {
        log.Add({"disconnected", id, code, description, "", 0, {}});
        return 0;
    }
    int OnError(WORD id, int code, const char* description) override
    {
        log.Add({"error", id, code, description, "", 0, {}});
        return 0;
    }
    int OnReadyToSend(WORD id) override
    {
        log.Add({"ready", id, 0, "", "", 0, {}});
        return 0;
    }
    NetEventLog log;
};
