#pragma once

// A loop of a benchmark's own (fake peers, a flood) that runs on a thread of
// its own beside the copies under test until it is stopped.
#include <atomic>
#include <thread>

class BackgroundLoop
{
public:
    BackgroundLoop() = default;
    BackgroundLoop(const BackgroundLoop&) = delete;
    BackgroundLoop& operator=(const BackgroundLoop&) = delete;
    // A derived loop calls Stop in its own destructor, before what Run uses
    // goes away.
    virtual ~BackgroundLoop() { Stop(); }

    void Start()
    {
        m_thread = std::thread([this] { Run(); });
    }
    // Asks Run to return and waits for it.
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

protected:
    // Runs until m_stop is set.
    virtual void Run() = 0;

    std::atomic<bool> m_stop{false};

private:
    std::thread m_thread;
};
