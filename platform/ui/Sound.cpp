#include "platform/ui/Sound.h"

#include <QGuiApplication>

#include <canberra.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Whether the machine has a sound server or a sound card at all. Without
// either the sound system is never opened, so nothing complains on the
// terminal about missing devices.
bool HasSoundOutput()
{
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
        return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code error;
        const std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse" / "native", error) ||
            std::filesystem::exists(dir / "pipewire-0", error))
            return true;
    }
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return cards && std::getline(cards, first) && !first.empty() &&
           first.find("no soundcards") == std::string::npos;
}

// One player thread for the whole program: it opens the sound system on the
// first request, and plays each request as it comes. A sound system that
// cannot be opened is not tried again.
class CSoundPlayer
{
public:
    CSoundPlayer() : m_thread([this] { Run(); }) {}
    ~CSoundPlayer()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    void Play(const CString& path)
    {
        {
            std::lock_guard lock(m_lock);
            // Sounds are short notices: a backlog is dropped rather than played late.
            if (m_queue.size() >= 4)
                return;
            m_queue.push_back(path);
        }
        m_changed.notify_all();
    }

private:
    void Run()
    {
        ca_context* context = nullptr;
        bool failed = false;
        for (;;) {
            CString path;
            {
                std::unique_lock lock(m_lock);
                m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_stop)
                    break;
                path = m_queue.front();
                m_queue.pop_front();
            }
            if (!context && !failed) {
                failed = !HasSoundOutput() || ca_context_create(&context) != CA_SUCCESS ||
                         ca_context_open(context) != CA_SUCCESS;
                if (failed && context) {
                    ca_context_destroy(context);
                    context = nullptr;
                }
            }
            if (context)
                ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, path.c_str(), nullptr);
        }
        if (context)
            ca_context_destroy(context);
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<CString> m_queue;
    bool m_stop = false;
    std::thread m_thread;
};

std::mutex g_sinkLock;
SoundSink g_sink;

} // namespace

void SetSoundSinkForTesting(SoundSink sink)
{
    std::lock_guard lock(g_sinkLock);
    g_sink = std::move(sink);
}

void PlayWaveAsync(const CString& path)
{
    {
        std::lock_guard lock(g_sinkLock);
        if (g_sink) {
            g_sink(path);
            return;
        }
    }
    if (path.IsEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    static CSoundPlayer player;
    player.Play(path);
}
