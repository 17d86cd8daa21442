#pragma once

#include "platform/play/PlaySessionEvents.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

// Records what a session reports, as short texts ("joined 2 bob", "left 1
// alice", "from 1: hello", "host"), for a test thread to wait on in order.
class PlayEventLog : public CPlaySessionEvents
{
public:
    void OnPlayerJoined(const CPlayPlayer& player) override
    {
        Add("joined " + std::to_string(player.id) + " " + player.name);
    }
    void OnPlayerLeft(const CPlayPlayer& player) override
    {
        Add("left " + std::to_string(player.id) + " " + player.name);
    }
    void OnReceive(const CPlayPlayer& from, std::string data) override
    {
        Add("from " + std::to_string(from.id) + ": " + data);
    }
    void OnBecameHost() override { Add("host"); }

    // The next event, or empty when none comes within the wait.
    std::string Next(std::chrono::milliseconds wait = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_lock);
        if (!m_arrived.wait_for(lock, wait, [this] { return !m_events.empty(); }))
            return {};
        std::string event = std::move(m_events.front());
        m_events.pop_front();
        return event;
    }
    std::size_t Pending() const
    {
        std::lock_guard lock(m_lock);
        return m_events.size();
    }

private:
    void Add(std::string event)
    {
        {
            std::lock_guard lock(m_lock);
            m_events.push_back(std::move(event));
        }
        m_arrived.notify_all();
    }

    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<std::string> m_events;
};
