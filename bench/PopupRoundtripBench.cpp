// Two copies of the program on 127.0.0.73 and 127.0.0.74, driven through their
// test control:
//
// 1. Round trip: the first copy sends a message to the second (by IP address,
//    with a receipt asked for); the time from the click on the stamp to the
//    receipt line in the sender's confirm window, both read on the monotonic
//    clock that the copies report. Median and worst of the sends. A copy
//    gives one address at most 20 automatic answers a second, so the sends
//    start kSendInterval apart (10 a second); every send without a receipt
//    is counted and printed with the figures.
// 2. Receiving: bursts of packets from a plain socket (127.0.0.70) to the
//    second copy at rising rates; for each, how many the copy received and
//    showed, and how long it took to show them all. The highest rate without
//    a drop is the figure.
//
//   popup_roundtrip [sends] [burst size]      (defaults 50 and 1000)
//
// Runs offscreen unless QT_QPA_PLATFORM is set, with folders of its own.
#include "Arguments.h"
#include "tests/e2e/ControlledCopy.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using e2e::Copy;

namespace {

// Well under the 20 answers a second a copy gives one address, so that no
// receipt is held back by that limit.
constexpr auto kSendInterval = 100ms;

long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long EventTime(const std::string& line)
{
    return std::atoll(line.substr(line.rfind(' ') + 1).c_str());
}

// The number of messages received; a count, not a dump, whose lines grow
// with the messages.
int ReceivedCount(Copy& copy)
{
    const int before = copy.Process().CountLines("tandemwisp: count ");
    copy.Command("count");
    const auto line = copy.Process().WaitForLine("tandemwisp: count ", before + 1, 20s);
    return line ? std::atoi(line->c_str() + std::string("tandemwisp: count ").size()) : -1;
}

// Waits until the count reaches expected or stops growing for two seconds;
// the last count.
int SettledCount(Copy& copy, int expected, long long& lastChange)
{
    int count = ReceivedCount(copy);
    lastChange = MonotonicNanoseconds();
    auto still = std::chrono::steady_clock::now();
    while (count < expected && std::chrono::steady_clock::now() - still < 2s) {
        std::this_thread::sleep_for(20ms);
        const int now = ReceivedCount(copy);
        if (now != count) {
            count = now;
            lastChange = MonotonicNanoseconds();
            still = std::chrono::steady_clock::now();
        }
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int sends = args.Number("sends", 50);
    const int burst = args.Number("burst", 1000);
    args.Finish();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/tandemwisp-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::filesystem::path dir(pattern);

    Copy kim(dir, "127.0.0.73", "BENCH-KIM", "Kim", "127.0.0.74");
    Copy lee(dir, "127.0.0.74", "BENCH-LEE", "Lee", "127.0.0.73,127.0.0.70");
    if (!kim.Start(TW_PROGRAM) || !lee.Start(TW_PROGRAM)) {
        std::fprintf(stderr, "the copies did not start\n");
        return 1;
    }

    // 1. Round trip.
    std::vector<double> roundTrips;
    std::vector<int> unanswered; // sends (from 1) without a receipt within 10 s
    auto due = std::chrono::steady_clock::now();
    for (int i = 0; i < sends; ++i) {
        std::this_thread::sleep_until(due);
        due = std::max(due + kSendInterval, std::chrono::steady_clock::now());
        const int sent = kim.Process().CountLines("tandemwisp: event send");
        const int confirmed = kim.Process().CountLines("tandemwisp: event confirm");
        kim.Send("127.0.0.74", "Bench " + std::to_string(i), "round trip");
        const auto send = kim.Process().WaitForLine("tandemwisp: event send", sent + 1, 10s);
        const auto receipt = kim.Process().WaitForLine("tandemwisp: event confirm", confirmed + 1, 10s);
        if (!send || !receipt) {
            unanswered.push_back(i + 1);
            continue;
        }
        roundTrips.push_back((EventTime(*receipt) - EventTime(*send)) / 1e6);
    }
    std::sort(roundTrips.begin(), roundTrips.end());
    std::printf("%d sends, one every %lld ms: %zu with a receipt, %zu without", sends,
                static_cast<long long>(kSendInterval.count()), roundTrips.size(), unanswered.size());
    for (std::size_t k = 0; k < unanswered.size(); ++k)
        std::printf("%s%d", k == 0 ? " (sends " : ", ", unanswered[k]);
    std::printf("%s\n", unanswered.empty() ? "" : ")");
    if (!roundTrips.empty())
        std::printf("send to receipt line: median %.2f ms, worst %.2f ms over the %zu sends with a receipt\n",
                    roundTrips[roundTrips.size() / 2], roundTrips.back(), roundTrips.size());

    // 2. Receiving bursts at rising rates.
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.70", &from.sin_addr);
    ::bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(7872);
    ::inet_pton(AF_INET, "127.0.0.74", &to.sin_addr);
    const std::string packet = "[{<TI:101010 PI:127.0.0.70@101010 CN:BENCH US:Bench TL: 5 MT:Burst "
                               "TF:0 0 0 TB:255 255 255 XF:0 0 0 XB:255 255 255>}]A message of a burst.";
    lee.Close();
    int bestRate = 0;
    int run = 0;
    for (int rate : {250, 500, 1000, 2000, 4000, 8000, 16000, 32000, 64000}) {
        // A fresh receiver each time, so that every burst meets an empty received list.
        Copy receiver(dir, "127.0.0.74", "BENCH-LEE" + std::to_string(run++), "Lee", "127.0.0.73,127.0.0.70");
        if (!receiver.Start(TW_PROGRAM)) {
            std::fprintf(stderr, "the receiving copy did not start\n");
            break;
        }
        const long long gap = 1000000000LL / rate;
        const long long start = MonotonicNanoseconds();
        for (int i = 0; i < burst; ++i) {
            while (MonotonicNanoseconds() < start + i * gap) {
            }
            const std::string numbered = packet + " #" + std::to_string(i);
            ::sendto(sock, numbered.data(), numbered.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        long long last = 0;
        const int got = SettledCount(receiver, burst, last);
        receiver.Close();
        const double seconds = std::max(1e-9, (last - start) / 1e9);
        std::printf("burst of %d at %5d/s: %d received and shown (%d dropped), all shown after %.2f s "
                    "(%.0f per second)\n",
                    burst, rate, got, burst - got, seconds, got / seconds);
        std::fflush(stdout);
        if (got < burst)
            break;
        bestRate = rate;
    }
    std::printf("highest rate without a drop: %d messages per second (bursts of %d)\n", bestRate, burst);
    ::close(sock);
    kim.Close();
    std::filesystem::remove_all(dir);
    return 0;
}
