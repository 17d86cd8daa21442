// One running copy (127.0.0.70) with 200 buddies polls them for presence;
// the buddies are simulated peers on 127.0.1.1 to 127.0.1.200, each a UDP
// socket on its own address at port 7892 that answers every query
// "<{[BM]}>" + querier with "<{[BO]}>" + its own address, sent from its own
// port 7891 to the querier's port 7892, as a copy in normal receive mode
// does.
//
// Prints the copy's processor use (% of one core, from /proc/<pid>/stat) and
// resident memory over the first and the last seconds of the run, and per
// peer the queries received, the answers sent and the polls missed (a poll
// round is the burst of queries of one tick; a peer that got no query in a
// round missed it), and how many buddies the copy's buddy window shows as
// present at the end.
//
//   presence [seconds]      (default 60)
//
// Loopback addresses only; every wait is bounded. Runs offscreen unless
// QT_QPA_PLATFORM is set, with folders of its own. Prints figures and
// asserts nothing.
#include "Arguments.h"
#include "BackgroundLoop.h"
#include "LoopbackAddress.h"
#include "ProcessStats.h"
#include "contactscore/BuddyList.h"
#include "core/ProgramDirectory.h"
#include "tests/e2e/ControlledCopy.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kCopyAddress = "127.0.0.70";
constexpr int kPeers = 200;
constexpr std::uint16_t kSendPort = 7891;
constexpr std::uint16_t kReceivePort = 7892;
constexpr auto kPollPeriod = 3s;
// Queries further apart than this belong to different poll rounds.
constexpr auto kRoundGap = 1500ms;
constexpr auto kSampleSpan = 5s;
const std::string kQuery = "<{[BM]}>";
const std::string kPresent = "<{[BO]}>";

std::string PeerAddress(int i)
{
    return "127.0.1." + std::to_string(i + 1);
}

int BoundSocket(const std::string& address, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at = At(address, port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct PeerCounts
{
    int queries = 0;
    int answers = 0;
    int malformed = 0;
    int lastRound = -1;
    int missed = 0; // rounds without a query, counted as rounds go by
};

// The simulated peers: one thread answers all of them.
class Peers : public BackgroundLoop
{
public:
    bool Open()
    {
        for (int i = 0; i < kPeers; ++i) {
            const int in = BoundSocket(PeerAddress(i), kReceivePort);
            const int out = BoundSocket(PeerAddress(i), kSendPort);
            if (in < 0 || out < 0) {
                std::fprintf(stderr, "presence: cannot bind %s ports %d and %d\n", PeerAddress(i).c_str(),
                             kSendPort, kReceivePort);
                return false;
            }
            m_in.push_back(in);
            m_out.push_back(out);
        }
        m_counts.resize(kPeers);
        return true;
    }
    ~Peers()
    {
        Stop();
        for (int fd : m_in)
            ::close(fd);
        for (int fd : m_out)
            ::close(fd);
    }

    int Rounds() const { return m_rounds.load(); }
    std::vector<PeerCounts> Counts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counts;
    }
    std::vector<double> RoundSpreadsMs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_spreads;
    }

private:
    void Run() override
    {
        std::vector<pollfd> fds;
        for (int fd : m_in)
            fds.push_back({fd, POLLIN, 0});
        char buffer[2048];
        Clock::time_point roundStart{};
        Clock::time_point lastQuery{};
        while (!m_stop) {
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            for (int i = 0; i < kPeers; ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                while (true) {
                    const ssize_t got = ::recv(m_in[i], buffer, sizeof buffer, MSG_DONTWAIT);
                    if (got < 0)
                        break;
                    const std::string text(buffer, static_cast<std::size_t>(got));
                    const Clock::time_point now = Clock::now();
                    std::lock_guard<std::mutex> lock(m_mutex);
                    PeerCounts& counts = m_counts[i];
                    if (text.compare(0, kQuery.size(), kQuery) != 0) {
                        ++counts.malformed;
                        continue;
                    }
                    if (m_rounds == 0 || now - lastQuery > kRoundGap) {
                        if (m_rounds > 0)
                            m_spreads.push_back(
                                std::chrono::duration<double, std::milli>(lastQuery - roundStart).count());
                        roundStart = now;
                        ++m_rounds;
                    }
                    lastQuery = now;
                    ++counts.queries;
                    const int round = m_rounds - 1;
                    counts.missed += std::max(0, round - counts.lastRound - 1);
                    counts.lastRound = round;
                    const std::string answer = kPresent + PeerAddress(i);
                    sockaddr_in to = At(text.substr(kQuery.size()), kReceivePort);
                    if (::sendto(m_out[i], answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&to),
                                 sizeof to) == static_cast<ssize_t>(answer.size()))
                        ++counts.answers;
                }
            }
        }
    }

    std::vector<int> m_in;
    std::vector<int> m_out;
    std::atomic<int> m_rounds{0};
    std::mutex m_mutex;
    std::vector<PeerCounts> m_counts;
    std::vector<double> m_spreads;
};

struct Sample
{
    Clock::time_point at;
    double cpu = 0;
};

Sample Take(pid_t pid)
{
    return {Clock::now(), CpuSeconds(pid)};
}

double Percent(const Sample& from, const Sample& to)
{
    const double wall = std::chrono::duration<double>(to.at - from.at).count();
    return wall > 0 ? 100.0 * (to.cpu - from.cpu) / wall : 0;
}

// Waits until the time, taking the copy's output meanwhile so its pipe never fills.
void WaitUntil(e2e::Copy& copy, Clock::time_point until)
{
    while (Clock::now() < until) {
        copy.Process().TakeOutput();
        std::this_thread::sleep_for(std::min<Clock::duration>(100ms, until - Clock::now()));
    }
}

// The 200 buddies, written through the buddy record layer into the copy's
// program directory before it starts.
bool WriteBuddies(const std::string& home)
{
    SetProgramDirectory(home);
    CBuddyList buddies;
    if (!buddies.Load())
        return false;
    for (int i = 0; i < kPeers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "peer%03d", i + 1);
        if (buddies.AddPerson(BUDDYREC::Make(name, PeerAddress(i))) != i)
            return false;
    }
    SetProgramDirectory("");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int seconds = args.Number("seconds", 60, 10);
    args.Finish();
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    char pattern[] = "/tmp/tandemwisp-presence-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    int status = 0;
    {
        Peers peers;
        if (!peers.Open())
            return 1;
        e2e::Copy copy(dir, kCopyAddress, "presence", "Presence", "");
        if (!WriteBuddies(copy.Home())) {
            std::fprintf(stderr, "presence: cannot write the buddy list\n");
            return 1;
        }
        peers.Start();
        if (!copy.Start(TW_PROGRAM)) {
            std::fprintf(stderr, "presence: the copy did not start\n%s\n",
                         copy.Process().Transcript().c_str());
            return 1;
        }
        const pid_t pid = copy.Process().Pid();
        const long startKiB = ResidentKiB(pid);
        std::printf("presence: one copy on %s polling %d buddies on 127.0.1.1-127.0.1.%d for %d s\n",
                    kCopyAddress, kPeers, kPeers, seconds);

        // Polling starts with the buddy window's first tick.
        const Clock::time_point waitStart = Clock::now();
        while (peers.Rounds() == 0 && Clock::now() - waitStart < 3 * kPollPeriod + 5s)
            WaitUntil(copy, Clock::now() + 100ms);
        if (peers.Rounds() == 0) {
            std::printf("presence: no query arrived within %lld s: this build does not poll its buddies\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::seconds>(3 * kPollPeriod + 5s).count()));
            std::printf("presence: resident memory %ld KiB\n", ResidentKiB(pid));
            status = 1;
        } else {
            const Clock::time_point t0 = Clock::now();
            const Clock::time_point end = t0 + std::chrono::seconds(seconds);
            const Sample first = Take(pid);
            const long firstKiB = ResidentKiB(pid);
            WaitUntil(copy, t0 + kSampleSpan);
            const Sample firstEnd = Take(pid);
            WaitUntil(copy, end - kSampleSpan);
            const Sample last = Take(pid);
            WaitUntil(copy, end);
            const Sample lastEnd = Take(pid);
            const long endKiB = ResidentKiB(pid);
            // Answers to the last round's queries are given time to arrive.
            WaitUntil(copy, end + 500ms);
            // What the buddy window shows now: every answered buddy as present.
            int listed = 0, present = 0;
            for (const std::string& line : copy.Lines("buddy person ")) {
                ++listed;
                if (line.size() >= 2 && line.compare(line.size() - 2, 2, "|1") == 0)
                    ++present;
            }
            peers.Stop();

            std::printf("processor (%% of one core): first %lld s %.2f, last %lld s %.2f, whole run %.2f\n",
                        static_cast<long long>(kSampleSpan.count()), Percent(first, firstEnd),
                        static_cast<long long>(kSampleSpan.count()), Percent(last, lastEnd),
                        Percent(first, lastEnd));
            std::printf("resident memory (KiB): after start %ld, polling began %ld, end %ld\n", startKiB,
                        firstKiB, endKiB);

            const int rounds = peers.Rounds();
            const double elapsed = std::chrono::duration<double>(end - t0).count();
            std::vector<PeerCounts> counts = peers.Counts();
            int totalQueries = 0, totalAnswers = 0, totalMissed = 0, totalMalformed = 0;
            int minQueries = counts[0].queries, maxQueries = counts[0].queries;
            for (PeerCounts& c : counts) {
                // Rounds after a peer's last query count as missed too.
                c.missed += std::max(0, rounds - 1 - c.lastRound);
                totalQueries += c.queries;
                totalAnswers += c.answers;
                totalMissed += c.missed;
                totalMalformed += c.malformed;
                minQueries = std::min(minQueries, c.queries);
                maxQueries = std::max(maxQueries, c.queries);
            }
            std::vector<double> spreads = peers.RoundSpreadsMs();
            std::sort(spreads.begin(), spreads.end());
            std::printf("poll rounds seen: %d in %.1f s (one per %lld s: %.0f expected)\n", rounds,
                        elapsed + 0.5, static_cast<long long>(kPollPeriod.count()),
                        (elapsed + 0.5) / std::chrono::duration<double>(kPollPeriod).count());
            if (!spreads.empty())
                std::printf("one round's %d queries arrive within: median %.2f ms, longest %.2f ms\n", kPeers,
                            spreads[spreads.size() / 2], spreads.back());
            std::printf(
                "per peer: queries received %d-%d (%d in all), answers sent %d in all, polls missed %d "
                "in all, other datagrams %d\n",
                minQueries, maxQueries, totalQueries, totalAnswers, totalMissed, totalMalformed);
            std::printf("buddy window: %d buddies listed, %d shown present\n", listed, present);
            std::printf("%-12s %8s %8s %8s\n", "peer", "queries", "answers", "missed");
            for (int i = 0; i < kPeers; ++i)
                std::printf("%-12s %8d %8d %8d\n", PeerAddress(i).c_str(), counts[i].queries,
                            counts[i].answers, counts[i].missed);
        }
        copy.Close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}
