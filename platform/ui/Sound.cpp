#include "platform/ui/Sound.h"

#include "platform/base/Environment.h"

#include <QGuiApplication>

#include <canberra.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// Whether the machine has a sound server or a sound card at all. Without
// either the sound system is never opened, so nothing complains on the
// terminal about missing devices.
bool HasSoundOutput()
{
    if (!GetEnvironment("PULSE_SERVER").IsEmpty())
        return true;
    if (const CString runtime = GetEnvironment("XDG_RUNTIME_DIR"); !runtime.IsEmpty()) {
        std::error_code error;
        const std::filesystem::path dir(runtime.c_str());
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
// first request, and plays or stops each request as it comes. A sound system
// that cannot be opened is not tried again. Every sound of one path plays
// under one id, so that a stop cancels all of them; a sound counts as playing
// from its request until the sound system says it ended or was cancelled.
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
            m_queue.push_back({path, false});
        }
        m_changed.notify_all();
    }

    void Stop(const CString& path)
    {
        {
            std::lock_guard lock(m_lock);
            std::erase_if(m_queue, [&path](const Request& request) { return request.path == path; });
            m_queue.push_back({path, true});
        }
        m_changed.notify_all();
    }

    bool IsPlaying(const CString& path)
    {
        std::lock_guard lock(m_lock);
        const bool waiting = std::any_of(m_queue.begin(), m_queue.end(), [&path](const Request& request) {
            return request.path == path && !request.stop;
        });
        const auto id = m_ids.find(path);
        return waiting || (id != m_ids.end() && m_playing.count(id->second) > 0);
    }

private:
    struct Request
    {
        CString path;
        bool stop = false;
    };

    // Called by the sound system, on a thread of its own, when a sound ends.
    static void Finished(ca_context*, std::uint32_t id, int, void* player)
    {
        auto* self = static_cast<CSoundPlayer*>(player);
        std::lock_guard lock(self->m_lock);
        if (const auto found = self->m_playing.find(id); found != self->m_playing.end())
            self->m_playing.erase(found);
    }

    // The id of path's sounds, made on its first request (0 means none).
    std::uint32_t IdOf(const CString& path)
    {
        std::lock_guard lock(m_lock);
        const auto [found, added] = m_ids.emplace(path, static_cast<std::uint32_t>(m_ids.size() + 1));
        return found->second;
    }

    void Run()
    {
        ca_context* context = nullptr;
        bool failed = false;
        for (;;) {
            Request request;
            {
                std::unique_lock lock(m_lock);
                m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_stop)
                    break;
                request = m_queue.front();
                m_queue.pop_front();
            }
            if (!context && !failed && !request.stop) {
                failed = !HasSoundOutput() || ca_context_create(&context) != CA_SUCCESS ||
                         ca_context_open(context) != CA_SUCCESS;
                if (failed && context) {
                    ca_context_destroy(context);
                    context = nullptr;
                }
            }
            if (!context)
                continue;
            const std::uint32_t id = IdOf(request.path);
            if (request.stop) {
                ca_context_cancel(context, id);
                continue;
            }
            ca_proplist* properties = nullptr;
            if (ca_proplist_create(&properties) != CA_SUCCESS)
                continue;
            ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, request.path.c_str());
            {
                std::lock_guard lock(m_lock);
                m_playing.insert(id);
            }
            if (ca_context_play_full(context, id, properties, &CSoundPlayer::Finished, this) != CA_SUCCESS) {
                std::lock_guard lock(m_lock);
                if (const auto found = m_playing.find(id); found != m_playing.end())
                    m_playing.erase(found);
            }
            ca_proplist_destroy(properties);
        }
        if (context)
            ca_context_destroy(context); // ends every sound, calling Finished for each
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Request> m_queue;
    std::map<CString, std::uint32_t> m_ids;
    std::multiset<std::uint32_t> m_playing; // one entry per sound playing, by id
    bool m_stop = false;
    std::thread m_thread;
};

CSoundPlayer& Player()
{
    static CSoundPlayer player;
    return player;
}

// Whether the sound device is used: not in an offscreen session (tests).
bool UsesDevice()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

std::mutex g_sinkLock;
SoundSink g_sink;
std::set<CString> g_sinkPlaying; // what a test's sink plays

} // namespace

void SetSoundSinkForTesting(SoundSink sink)
{
    std::lock_guard lock(g_sinkLock);
    g_sink = std::move(sink);
    g_sinkPlaying.clear();
}

void PlayWaveAsync(const CString& path)
{
    {
        std::lock_guard lock(g_sinkLock);
        if (g_sink) {
            g_sinkPlaying.insert(path);
            g_sink(path);
            return;
        }
    }
    if (path.IsEmpty() || !UsesDevice())
        return;
    Player().Play(path);
}

void StopWave(const CString& path)
{
    {
        std::lock_guard lock(g_sinkLock);
        if (g_sink) {
            g_sinkPlaying.erase(path);
            return;
        }
    }
    if (path.IsEmpty() || !UsesDevice())
        return;
    Player().Stop(path);
}

bool IsWavePlaying(const CString& path)
{
    {
        std::lock_guard lock(g_sinkLock);
        if (g_sink)
            return g_sinkPlaying.count(path) > 0;
    }
    if (path.IsEmpty() || !UsesDevice())
        return false;
    return Player().IsPlaying(path);
}
