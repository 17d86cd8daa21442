// Whether a flooded copy still answers its user. A running copy (127.0.0.112)
// takes 50,000 malformed pop-ups a second (from 127.0.0.113) and 50,000
// well-formed ones (from 127.0.0.114) while a click on its send window is
// posted into its event loop every 100 ms; the figure is the time from asking
// for the click until the window has it. Prints the worst and median click
// delay (idle first, then under the flood), the pop-ups sent, those the
// system dropped at the copy's socket, those that reached the window, that
// the received list kept and that it dropped beyond its bound, how often the
// user was told of the drops, and the copy's resident memory every second.
// Given a pop-up size, each well-formed pop-up's text is padded to it (up to
// 65507 bytes, the most a datagram holds); given a busy time, the copy's
// window thread is kept from its event loop that long as the flood starts, so
// that what its network thread reads meanwhile can only wait: the copy's
// memory then shows the bound on what may wait, and the datagrams dropped
// before they were handled are counted ("unhandled").
//
//   flood_click [seconds=30] [per second=50000] [pop-up bytes=0] [busy ms=0]
//
// Loopback addresses only; every wait is bounded. Runs offscreen unless
// QT_QPA_PLATFORM is set, with folders of its own. Prints figures and asserts
// nothing.
#include "Arguments.h"
#include "LoopbackAddress.h"
#include "ProcessStats.h"
#include "tests/e2e/ControlledCopy.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using e2e::Copy;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kCopyAddress = "127.0.0.112";
const char* const kMalformedAddress = "127.0.0.113";
const char* const kWellFormedAddress = "127.0.0.114";
constexpr std::uint16_t kPopupPort = 7872;
constexpr auto kClickEvery = 100ms;
// Datagrams sent in one system call.
constexpr int kBatch = 50;

long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double ResidentMegabytes(pid_t pid)
{
    return static_cast<double>(ResidentKiB(pid)) / 1024.0;
}

// Datagrams the system dropped because the copy's pop-up socket was full
// (the last column of its line in /proc/net/udp).
long long SocketDrops()
{
    std::ifstream table("/proc/net/udp");
    char local[32];
    in_addr address{};
    ::inet_pton(AF_INET, kCopyAddress, &address);
    std::snprintf(local, sizeof local, "%08X:%04X", address.s_addr, kPopupPort);
    std::string line;
    while (std::getline(table, line)) {
        if (line.find(local) == std::string::npos)
            continue;
        std::istringstream fields(line);
        std::string field;
        std::string last;
        while (fields >> field)
            last = field;
        return std::atoll(last.c_str());
    }
    return -1;
}

// A well-formed pop-up, its text padded to size bytes when it is shorter.
std::string Popup(long long number, std::size_t size)
{
    const std::string title = "flood " + std::to_string(number);
    std::string text = "[{<TI:101010 PI:" + std::string(kWellFormedAddress) + "@" + std::to_string(number) +
                       " IP:" + kWellFormedAddress +
                       " CN:FLOODER US:Flooder TL: " + std::to_string(title.size()) + " MT:" + title +
                       " TF:0 0 0 TB:255 255 255 XF:0 0 0 XB:255 255 255>}]a message of the flood";
    if (text.size() < size)
        text.resize(size, 'x');
    return text;
}

// Malformed in turn: random bytes, a header cut short, fields whose lengths
// lie, bytes that are no UTF-8, a control tag of no known kind.
std::string Malformed(long long number, std::mt19937& random)
{
    switch (number % 5) {
    case 0: {
        std::string bytes(1 + random() % 300, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        return bytes;
    }
    case 1:
        return "[{<TI:101010 PI:" + std::to_string(number) + " IP:10.0.0.1 CN:CUT US:Cut TL: 40 MT:cut sh";
    case 2:
        return "[{<TL: 99999 MT:x US: CN: IP:999.1.2.3 TF:a b c XB:>}]";
    case 3:
        return "[{<US:\xff\xfe\xc3 MT:\xe0\x80 TL: 2>}]\xf8\x88\x80\x80\x80";
    default:
        return "<{[TAG]}>ZZ:" + std::to_string(number) + "{@}{@}{@}";
    }
}

// Sends rate datagrams a second from address until stopped, in batches paced
// by the clock; counts what it sent.
void Flood(const char* address, int rate, bool wellFormed, std::size_t popupBytes,
           const std::atomic<bool>& stop, std::atomic<long long>& sent)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in from = At(address, 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        std::fprintf(stderr, "cannot bind %s\n", address);
        ::close(fd);
        return;
    }
    sockaddr_in to = At(kCopyAddress, kPopupPort);
    std::mt19937 random(wellFormed ? 1 : 2);
    std::vector<std::string> texts(kBatch);
    std::vector<iovec> parts(kBatch);
    std::vector<mmsghdr> messages(kBatch);
    const auto start = Clock::now();
    long long number = 0;
    while (!stop) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const long long due = static_cast<long long>(elapsed * rate);
        if (number >= due) {
            std::this_thread::sleep_for(200us);
            continue;
        }
        const int count = static_cast<int>(std::min<long long>(kBatch, due - number));
        for (int i = 0; i < count; ++i) {
            texts[i] = wellFormed ? Popup(number + i, popupBytes) : Malformed(number + i, random);
            parts[i] = {texts[i].data(), texts[i].size()};
            messages[i] = {};
            messages[i].msg_hdr.msg_name = &to;
            messages[i].msg_hdr.msg_namelen = sizeof to;
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int done = ::sendmmsg(fd, messages.data(), static_cast<unsigned>(count), 0);
        // A datagram the system would not take counts as sent and lost.
        number += count;
        sent += done > 0 ? done : 0;
    }
    ::close(fd);
}

struct Clicks
{
    std::map<int, long long> asked; // click number -> nanoseconds when asked
    std::map<int, long long> handled;
};

// Takes the copy's "event click" lines from line index from on.
void TakeClicks(ProgramProcess& copy, std::size_t& from, Clicks& clicks)
{
    copy.TakeOutput();
    const auto& lines = copy.Lines();
    for (; from < lines.size(); ++from) {
        const std::string& line = lines[from];
        if (e2e::StartsWith(line, "tandemwisp: event click ")) {
            std::istringstream fields(line.substr(std::string("tandemwisp: event click ").size()));
            int number = 0;
            long long at = 0;
            if (fields >> number >> at)
                clicks.handled[number] = at;
        }
    }
}

// Asks for a click every kClickEvery for the given time, sampling memory
// every second when sample is set.
void ClickFor(Copy& copy, std::chrono::milliseconds length, int& nextClick, std::size_t& lineIndex,
              Clicks& clicks, bool sample, Clock::time_point floodStart)
{
    const auto end = Clock::now() + length;
    auto nextSample = Clock::now() + 1s;
    while (Clock::now() < end) {
        const int number = nextClick++;
        clicks.asked[number] = MonotonicNanoseconds();
        copy.Command("click-probe " + std::to_string(number));
        const auto until = Clock::now() + kClickEvery;
        while (Clock::now() < until) {
            TakeClicks(copy.Process(), lineIndex, clicks);
            std::this_thread::sleep_for(5ms);
        }
        if (sample && Clock::now() >= nextSample) {
            nextSample += 1s;
            std::printf("  %5.1f s  resident %7.1f MB  clicks answered %zu of %zu\n",
                        std::chrono::duration<double>(Clock::now() - floodStart).count(),
                        ResidentMegabytes(copy.Process().Pid()), clicks.handled.size(), clicks.asked.size());
            std::fflush(stdout);
        }
    }
}

// Worst and median delay in ms of the clicks numbered [first, last); clicks
// never answered are counted apart.
void PrintDelays(const char* what, const Clicks& clicks, int first, int last)
{
    std::vector<double> delays;
    int unanswered = 0;
    for (int number = first; number < last; ++number) {
        const auto asked = clicks.asked.find(number);
        const auto handled = clicks.handled.find(number);
        if (asked == clicks.asked.end())
            continue;
        if (handled == clicks.handled.end()) {
            ++unanswered;
            continue;
        }
        delays.push_back(static_cast<double>(handled->second - asked->second) / 1e6);
    }
    // The slow ones, by when they were asked (seconds from the first of them).
    for (int number = first; number < last; ++number) {
        const auto asked = clicks.asked.find(number);
        const auto handled = clicks.handled.find(number);
        if (asked == clicks.asked.end() || handled == clicks.handled.end())
            continue;
        const double delay = static_cast<double>(handled->second - asked->second) / 1e6;
        if (delay >= 100)
            std::printf("  slow click at %.1f s: %.1f ms\n",
                        static_cast<double>(asked->second - clicks.asked.at(first)) / 1e9, delay);
    }
    std::sort(delays.begin(), delays.end());
    if (delays.empty()) {
        std::printf("%s: no click answered (%d asked)\n", what, unanswered);
        return;
    }
    std::printf("%s: %zu clicks, median %.1f ms, 99th %.1f ms, worst %.1f ms, %d never answered\n", what,
                delays.size(), delays[delays.size() / 2], delays[delays.size() * 99 / 100], delays.back(),
                unanswered);
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int seconds = args.Number("seconds", 30, 1);
    const int rate = args.Number("per second", 50000, 1);
    const int popupBytes = args.Number("pop-up bytes", 0, 0, 65507);
    const int busyMs = args.Number("busy ms", 0, 0);
    args.Finish();
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tandemwisp-flood-click-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    int result = 0;
    {
        Copy copy(dir, kCopyAddress, "CLICKED", "Clicked", "");
        copy.SetEnvironment("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM"));
        if (!copy.Start(TW_PROGRAM)) {
            std::fprintf(stderr, "the copy did not start\n%s\n", copy.Process().Transcript().c_str());
            std::filesystem::remove_all(dir);
            return 1;
        }
        std::printf(
            "flood_click: %d s, %d malformed and %d well-formed pop-ups a second, a click every %lld ms\n",
            seconds, rate, rate, static_cast<long long>(kClickEvery.count()));
        if (popupBytes > 0 || busyMs > 0)
            std::printf("pop-ups padded to %d bytes; the window thread busy for %d ms as the flood starts\n",
                        popupBytes, busyMs);
        std::printf("resident at start %.1f MB\n", ResidentMegabytes(copy.Process().Pid()));

        Clicks clicks;
        int nextClick = 0;
        std::size_t lineIndex = 0;
        ClickFor(copy, 2s, nextClick, lineIndex, clicks, false, Clock::now());
        const int idleClicks = nextClick;

        std::atomic<bool> stop{false};
        std::atomic<long long> sentMalformed{0};
        std::atomic<long long> sentWellFormed{0};
        const long long dropsBefore = SocketDrops();
        const auto floodStart = Clock::now();
        if (busyMs > 0)
            copy.Command("busy " + std::to_string(busyMs));
        std::thread malformed(Flood, kMalformedAddress, rate, false, 0, std::cref(stop),
                              std::ref(sentMalformed));
        std::thread wellFormed(Flood, kWellFormedAddress, rate, true, static_cast<std::size_t>(popupBytes),
                               std::cref(stop), std::ref(sentWellFormed));
        ClickFor(copy, std::chrono::seconds(seconds), nextClick, lineIndex, clicks, true, floodStart);
        stop = true;
        malformed.join();
        wellFormed.join();
        const double floodSeconds = std::chrono::duration<double>(Clock::now() - floodStart).count();
        const long long drops = SocketDrops() - dropsBefore;

        // What is still queued is worked through before the counts are read.
        const auto settle = Clock::now() + 60s;
        while (clicks.handled.size() < clicks.asked.size() && Clock::now() < settle) {
            TakeClicks(copy.Process(), lineIndex, clicks);
            std::this_thread::sleep_for(20ms);
        }
        std::printf("the copy worked through the flood %.1f s after it ended\n",
                    std::chrono::duration<double>(Clock::now() - floodStart).count() - floodSeconds);
        const int before = copy.Process().CountLines("tandemwisp: flood-stats");
        copy.Command("flood-stats");
        const auto stats = copy.Process().WaitForLine("tandemwisp: flood-stats", before + 1, 60s);
        TakeClicks(copy.Process(), lineIndex, clicks);

        PrintDelays("idle", clicks, 0, idleClicks);
        PrintDelays("under the flood", clicks, idleClicks, nextClick);
        std::printf("sent in %.1f s: %lld malformed, %lld well-formed (%.0f a second)\n", floodSeconds,
                    sentMalformed.load(), sentWellFormed.load(),
                    static_cast<double>(sentMalformed + sentWellFormed) / floodSeconds);
        std::printf("dropped by the system at the copy's socket: %lld\n", drops);
        std::printf("copy: %s\n",
                    stats ? stats->substr(std::string("tandemwisp: ").size()).c_str() : "no answer");
        // The full list is told in a notice, which the copy counts (told=).
        const std::size_t toldAt = stats ? stats->find(" told=") : std::string::npos;
        std::printf("the user was told of dropped messages %s time(s)\n",
                    toldAt == std::string::npos
                        ? "an unknown number of"
                        : std::to_string(std::atoi(stats->c_str() + toldAt + 6)).c_str());
        std::printf("resident at the end %.1f MB, at most %.1f MB\n", ResidentMegabytes(copy.Process().Pid()),
                    static_cast<double>(StatusKiB(copy.Process().Pid(), "VmHWM:")) / 1024.0);
        const auto closing = Clock::now();
        if (!copy.Close())
            result = 1;
        std::printf("the copy took %.1f s to close\n",
                    std::chrono::duration<double>(Clock::now() - closing).count());
    }
    std::filesystem::remove_all(dir);
    return result;
}
