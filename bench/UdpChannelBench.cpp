// bench/udp_channel: how many pop-up-sized datagrams a sending and a receiving
// UDP channel carry to an owner window per second, and how many are lost,
// beside a plain asio socket pair measured in the same run.
//
//     udp_channel [count=100000] [bytes=1024] [receive buffer bytes=0]
//
// The owner is a CUserMessageTarget in a QCoreApplication event loop, as the
// send window is in the program. Both pairs run on the own address
// ($TANDEMWISP_ADDRESS, 127.0.0.9 when unset); the channels on their fixed
// ports 7871 -> 7872, so no copy of the program may use that address. Each
// pair runs flat out first, then paced at the highest rate at which the plain
// pair loses nothing. Every UDP port of the program raises its kernel receive
// buffer to at least CNetUdpPort::kMinReceiveBuffer, so the plain receiver is
// raised as far; a receive buffer size given raises both further.

#include "Arguments.h"
#include "core/UserMessages.h"
#include "platform/base/Network.h"
#include "platform/net/NetUdpPort.h"
#include "platform/uicore/UserMessageTarget.h"
#include "transports/ReceiveUDPMessage.h"
#include "transports/SendUDPMessage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <asio.hpp>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using asio::ip::udp;

// A run ends this long after the last datagram arrived.
constexpr auto kQuiet = 300ms;

struct Result
{
    int sent = 0;
    int received = 0;
    double seconds = 0;     // first send to last arrival
    double sendSeconds = 0; // first send to last send

    double Rate() const { return seconds > 0 ? received / seconds : 0; }
    int Lost() const { return sent - received; }
};

// Datagram i carries its number in its first ten bytes ("000000042:"), then
// filler (no zero byte, at which the channel would cut the text).
void Number(std::string& datagram, int i)
{
    for (int digit = 8; digit >= 0; --digit, i /= 10)
        datagram[static_cast<std::size_t>(digit)] = static_cast<char>('0' + i % 10);
    datagram[9] = ':';
}

int Number(const char* data)
{
    return std::atoi(data);
}

struct Sending
{
    Clock::time_point start; // the first datagram
    double seconds = 0;      // first to last
};

// Sends count datagrams through send, at rate per second (0: flat out). A
// paced sender that falls behind (the host gave its processor to someone
// else) does not catch up in a burst: the rate is a ceiling, never exceeded
// over more than a millisecond.
template <typename Send> Sending SendAll(int count, int bytes, double rate, Send send)
{
    std::string datagram(static_cast<std::size_t>(bytes), 'x');
    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(rate > 0 ? 1 / rate : 0));
    Sending sending;
    sending.start = Clock::now();
    auto due = sending.start;
    for (int i = 0; i < count; ++i) {
        if (rate > 0) {
            auto now = Clock::now();
            if (now > due + 1ms)
                due = now; // late: start the schedule again from here
            while (now < due) {
                if (due - now > 2ms)
                    std::this_thread::sleep_for(1ms);
                now = Clock::now();
            }
            due += interval;
        }
        Number(datagram, i);
        send(datagram);
    }
    sending.seconds = std::chrono::duration<double>(Clock::now() - sending.start).count();
    return sending;
}

class Seen
{
public:
    explicit Seen(int count) : m_seen(static_cast<std::size_t>(count), false) {}
    void Mark(int i)
    {
        if (i < 0 || i >= static_cast<int>(m_seen.size()) || m_seen[static_cast<std::size_t>(i)])
            return;
        m_seen[static_cast<std::size_t>(i)] = true;
        ++m_count;
    }
    int Count() const { return m_count; }

private:
    std::vector<bool> m_seen;
    int m_count = 0;
};

Result RunPlain(const asio::ip::address_v4& own, int count, int bytes, double rate, int rcvbuf)
{
    asio::io_context io;
    udp::socket receiver(io, udp::endpoint(own, 0));
    udp::socket sender(io, udp::endpoint(own, 0));
    const udp::endpoint to = receiver.local_endpoint();
    // As large as the channels' own, never smaller.
    if (const int size = std::max(rcvbuf, CNetUdpPort::kMinReceiveBuffer); size > 0)
        receiver.set_option(asio::socket_base::receive_buffer_size(size));
    timeval wait{0, 50 * 1000};
    ::setsockopt(receiver.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    Result result;
    std::atomic<bool> sending{true};
    Clock::time_point last;
    Seen seen(count);
    std::thread receiving([&] {
        std::vector<char> buffer(65536);
        auto quietSince = Clock::now();
        for (;;) {
            const ssize_t n = ::recv(receiver.native_handle(), buffer.data(), buffer.size(), 0);
            if (n >= 0) {
                seen.Mark(Number(buffer.data()));
                last = quietSince = Clock::now();
            } else if (!sending && Clock::now() - quietSince > kQuiet) {
                break;
            }
        }
    });
    const Sending sent = SendAll(count, bytes, rate, [&](const std::string& data) {
        asio::error_code ignored;
        sender.send_to(asio::buffer(data), to, 0, ignored);
        ++result.sent;
    });
    sending = false;
    receiving.join();
    result.sendSeconds = sent.seconds;
    result.received = seen.Count();
    result.seconds = std::chrono::duration<double>(last - sent.start).count();
    return result;
}

Result RunChannels(const CString& own, int count, int bytes, double rate, int rcvbuf)
{
    CUserMessageTarget owner; // the send window's user-message half
    Result result;
    Seen seen(count);
    Clock::time_point last;
    owner.OnMessage(WM_UDP_POPUP_MESSAGE, [&](const CUserMessage& message) {
        if (const CReceivedText* text = message.Payload<CReceivedText>())
            seen.Mark(Number(text->text.c_str()));
        last = Clock::now();
        return 0;
    });

    CReceiveUDPMessage receiver(&owner);
    CSendUDPMessage sender(&owner);
    if (rcvbuf > 0)
        receiver.SetInBufferSize(rcvbuf);
    std::atomic<bool> sending{true};
    std::atomic<int> sent{0};
    Sending sendTimes;
    last = Clock::now();
    std::thread sendingThread([&] {
        // As the send window does it: remote port, remote host, data.
        sendTimes = SendAll(count, bytes, rate, [&](const std::string& data) {
            sender.SetRemotePort(kPopupReceivePort);
            sender.SetRemoteHost(own.c_str());
            sender.SendData(data.data(), static_cast<int>(data.size()));
            ++sent;
        });
        sending = false;
    });

    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!sending && Clock::now() - last > kQuiet)
            loop.quit();
    });
    check.start(20);
    loop.exec();
    sendingThread.join();

    result.sent = sent;
    result.sendSeconds = sendTimes.seconds;
    result.received = seen.Count();
    result.seconds = std::chrono::duration<double>(last - sendTimes.start).count();
    return result;
}

void Print(const char* what, double pace, const Result& r, int bytes)
{
    char paced[32] = "flat out";
    if (pace > 0)
        std::snprintf(paced, sizeof paced, "%.0f/s", pace);
    std::printf(
        "%-9s %-10s sent %7d at %7.0f/s  received %7d  lost %6d (%5.2f%%)  %7.0f datagrams/s  %6.1f MB/s\n",
        what, paced, r.sent, r.sendSeconds > 0 ? r.sent / r.sendSeconds : 0.0, r.received, r.Lost(),
        100.0 * r.Lost() / std::max(1, r.sent), r.Rate(), r.Rate() * bytes / 1e6);
    std::fflush(stdout);
}

void Summary(int tries, double plainRate, double channelRate)
{
    std::printf("\nflat out (median of %d): plain %.0f/s, channels %.0f/s delivered: channels/plain %.2f "
                "(goal: at least 0.70)\n",
                tries, plainRate, channelRate, channelRate / std::max(1.0, plainRate));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!HasFixedOwnAddress())
        ::setenv("TANDEMWISP_ADDRESS", "127.0.0.9", 1);
    const CString own = GetOwnIPAddress();
    BenchArguments args(argc, argv);
    const int count = args.Number("count", 100000, 1);
    const int bytes = args.Number("bytes", 1024, 10, 65507);
    const int rcvbuf = args.Number("receive buffer", 0);
    args.Finish();
    const auto address = asio::ip::make_address_v4(own.c_str());
    std::printf("udp_channel: %d datagrams of %d bytes on %s, receive buffers raised to %d bytes\n\n", count,
                bytes, own.c_str(), std::max(rcvbuf, CNetUdpPort::kMinReceiveBuffer));

    // The host may be shared with other work, and one moment without a
    // processor costs a run some datagrams; so every measurement is taken
    // kTries times, the two pairs taking turns.
    constexpr int kTries = 3;
    std::vector<double> plainRates, channelRates;
    double plainLosslessRate = 0; // the sending rate of a flat-out run without loss
    for (int t = 0; t < kTries; ++t) {
        const Result plain = RunPlain(address, count, bytes, 0, rcvbuf);
        Print("plain", 0, plain, bytes);
        const Result channel = RunChannels(own, count, bytes, 0, rcvbuf);
        Print("channels", 0, channel, bytes);
        plainRates.push_back(plain.Rate());
        channelRates.push_back(channel.Rate());
        if (plain.Lost() == 0)
            plainLosslessRate = std::max(plainLosslessRate, plain.sent / plain.sendSeconds);
    }
    const double plainRate = Median(plainRates);
    const double channelRate = Median(channelRates);

    // The rate the plain pair sustains without loss: the sending rate of a
    // flat-out run that lost nothing, else the highest pace, from 90% of its
    // flat-out rate down in steps of a fifth, at which one of kTries runs
    // loses nothing. The channels then run at that rate as often; should they
    // lose datagrams there, the same search finds the rate they sustain. A
    // rate sustained is what the sender of a run without loss reached, never
    // its pace: a sender that falls behind its pace sends less.
    const auto findLossless = [&](const char* what, auto run, double pace, double& sustained) {
        for (int step = 0; step < 12; ++step, pace *= 0.8) {
            for (int t = 0; t < kTries; ++t) {
                const Result r = run(pace);
                Print(what, pace, r, bytes);
                if (r.Lost() == 0) {
                    sustained = r.sent / r.sendSeconds;
                    return true;
                }
            }
        }
        return false;
    };
    const auto runPlain = [&](double pace) { return RunPlain(address, count, bytes, pace, rcvbuf); };
    const auto runChannels = [&](double pace) { return RunChannels(own, count, bytes, pace, rcvbuf); };
    double plainSustained = plainLosslessRate;
    if (plainSustained == 0 && !findLossless("plain", runPlain, plainRate * 0.9, plainSustained)) {
        Summary(kTries, plainRate, channelRate);
        std::printf("the plain pair lost datagrams at every rate tried\n");
        return 0;
    }
    Result channelBest;
    for (int t = 0; t < kTries && (t == 0 || channelBest.Lost() != 0); ++t) {
        const Result r = runChannels(plainSustained);
        Print("channels", plainSustained, r, bytes);
        if (t == 0 || r.Lost() < channelBest.Lost())
            channelBest = r;
    }
    const int channelLost = channelBest.Lost();
    double channelSustained = channelLost == 0 ? channelBest.sent / channelBest.sendSeconds : 0;
    if (channelLost != 0)
        findLossless("channels", runChannels, plainSustained * 0.8, channelSustained);

    Summary(kTries, plainRate, channelRate);
    std::printf(
        "the plain pair sustains %.0f/s without loss; paced there, the channels lost %d of %d in their "
        "best of %d runs (goal: 0), sending at %.0f/s\n",
        plainSustained, channelLost, count, kTries, channelBest.sent / channelBest.sendSeconds);
    if (channelSustained == 0) {
        std::printf("without loss: plain %.0f/s; the channels lost datagrams at every rate tried\n",
                    plainSustained);
        return 0;
    }
    std::printf("without loss: plain %.0f/s, channels %.0f/s: channels/plain %.2f (goal: at least 0.70)%s\n",
                plainSustained, channelSustained, channelSustained / plainSustained,
                channelLost == 0 ? " (the channels were not tried above the plain pair's rate)" : "");
    return 0;
}
