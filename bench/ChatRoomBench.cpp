// A chat room of 16 members on loopback (127.0.0.170-185), each an engine
// whose window is a message queue, beside two yardsticks of raw ENet carrying
// lines of the same text one way as reliable packets on one channel, every
// bare host serviced by a thread of its own:
// - a pair: one bare host on 127.0.0.186 sending to one on 127.0.0.187;
// - a fan-out: one bare host on 127.0.0.188 sending every line to 15 bare
//   hosts on 127.0.0.189-203, so that a line wakes as many receiving threads
//   as a line in the room does. The pair never pays for those wake-ups, so
//   room/fan-out shows what the program adds beyond them.
//
// Each round measures, room then the pair then the fan-out back to back so
// that all see the same load on the machine: how long a line takes from
// SendToAll to the other members' windows (median and worst over every
// delivery, lines sent one at a time), against the same lines on each
// yardstick; then how many deliveries per second the room carries when every
// member sends at once, against a burst of as many deliveries on each
// yardstick. Every member checks that it got every line of every other member
// exactly once and in the order it was sent, and every raw receiver the same.
// The ratios room/pair and room/fan-out are printed per round, then their min,
// median and max over the rounds that ran whole.
//
// The engine keeps a bounded number of lines waiting for a window, in all and
// per member (CDPChat::kMaxWaitingLines, kMaxMemberLines): the default burst is
// the largest it delivers whole even when no window takes a line until all
// have come. A larger burst may lose lines to that bound; those the engine
// says it dropped (WM_CHAT_LINES_DROPPED, GetDroppedLineCount) are counted as
// dropped, and only a line that comes twice, backwards or not at all without
// being counted fails the round.
//
// chat_room [lines per member in the burst] [paced lines] [rounds]
#include "Arguments.h"
#include "chatcore/ChatMessages.h"
#include "chatcore/DPChat.h"
#include "core/WSPChatTag.h"
#include "platform/base/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <enet/enet.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kMembers = 16;
// The largest burst per member the room delivers whole: all of it may wait
// for each window at once.
constexpr int kWholeBurst = static_cast<int>(
    std::min(CDPChat::kMaxMemberLines, CDPChat::kMaxWaitingLines / std::size_t{kMembers - 1}));

struct Member
{
    explicit Member(int index) : engine(Settings(index)) {}
    static CPlaySettings Settings(int index)
    {
        CPlaySettings settings;
        settings.localAddress = StringFormat("127.0.0.%d", 170 + index);
        return settings;
    }
    CMessageQueue roomWindow;
    CMessageQueue chatWindow;
    CDPChat engine;
};

// "<sender index> <sequence> <send time in ns>"
CString Line(CWSPChatTag& tag, int sender, int sequence)
{
    const long long sent =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    return tag.MakeTaggedText(StringFormat("%d %d %lld", sender, sequence, sent));
}

struct Received
{
    int sender = 0;
    int sequence = 0;
    double latencyMs = 0;
};

// A line's tagged text, its latency taken now.
bool Parse(const CString& text, Received& received)
{
    CWSPChatTag tag;
    tag.ParseTaggedText(text);
    long long sent = 0;
    if (std::sscanf(tag.GetText().c_str(), "%d %d %lld", &received.sender, &received.sequence, &sent) != 3)
        return false;
    const long long now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    received.latencyMs = static_cast<double>(now - sent) / 1e6;
    return true;
}

bool Parse(const CUserMessage& message, Received& received)
{
    const CChatLine* line = message.Payload<CChatLine>();
    return message.message == WM_CHAT_RECEIVE_TEXT && line && Parse(line->text, received);
}

// A yardstick's sending host is serviced only while its own lines run, and
// sits idle while the room and the other yardstick run, several seconds with
// many paced lines. Its links must outlast that: no pings, and no time-out
// short of a minute.
void KeepThroughIdleSpans(ENetPeer* peer)
{
    constexpr enet_uint32 kMinute = 60000;
    enet_peer_timeout(peer, 0, kMinute, kMinute);
    enet_peer_ping_interval(peer, kMinute);
}

ENetAddress EnetAddress(const char* ip, enet_uint16 port)
{
    ENetAddress address{};
    enet_address_set_host_ip(&address, ip);
    address.port = port;
    return address;
}

// One bare ENet host sending lines one way as reliable packets on one channel
// to one or more bare ENet hosts on the addresses after its own. Each
// receiving host is serviced by a thread of its own, which checks that every
// line arrives once and in order and notes its latency; the sending host is
// serviced by the thread that sends. With one receiver this is a plain pair;
// with one per other member of the room every line wakes as many receiving
// threads as a line in the room does.
class RawEnet
{
public:
    // senderHost is the last byte of the sender's address on 127.0.0.x.
    RawEnet(int senderHost, int receivers, int lines) : m_senderHost(senderHost)
    {
        for (int r = 0; r < receivers; ++r) {
            m_receivers.push_back(std::make_unique<Receiver>());
            m_receivers.back()->latencies.resize(static_cast<std::size_t>(lines));
        }
    }
    ~RawEnet()
    {
        m_stop = true;
        for (auto& receiver : m_receivers)
            if (receiver->thread.joinable())
                receiver->thread.join();
        for (auto& receiver : m_receivers)
            if (receiver->peer)
                enet_peer_disconnect_now(receiver->peer, 0);
        if (m_sender)
            enet_host_destroy(m_sender);
        for (auto& receiver : m_receivers)
            if (receiver->host)
                enet_host_destroy(receiver->host);
    }
    RawEnet(const RawEnet&) = delete;
    RawEnet& operator=(const RawEnet&) = delete;

    bool Connect()
    {
        if (enet_initialize() != 0)
            return false;
        ENetAddress from = EnetAddress(StringFormat("127.0.0.%d", m_senderHost).c_str(), 0);
        m_sender = enet_host_create(&from, m_receivers.size(), 1, 0, 0);
        if (!m_sender)
            return false;
        for (std::size_t r = 0; r < m_receivers.size(); ++r) {
            Receiver& receiver = *m_receivers[r];
            const int host = m_senderHost + 1 + static_cast<int>(r);
            ENetAddress at = EnetAddress(StringFormat("127.0.0.%d", host).c_str(), 0);
            receiver.host = enet_host_create(&at, 1, 1, 0, 0);
            if (!receiver.host || enet_socket_get_address(receiver.host->socket, &at) != 0)
                return false;
            receiver.peer = enet_host_connect(m_sender, &at, 1, 0);
            if (!receiver.peer)
                return false;
            KeepThroughIdleSpans(receiver.peer);
            receiver.thread = std::thread([this, &receiver] { Receive(receiver); });
        }
        const int receivers = static_cast<int>(m_receivers.size());
        for (const auto until = Clock::now() + 5s; m_connected < receivers && Clock::now() < until;)
            ServiceFor(1ms);
        return m_connected == receivers;
    }

    // Lines one at a time, 2 ms apart as the room's; the latencies in ms of
    // every delivery, or none when a line was lost or came out of order.
    std::vector<double> Paced(int lines)
    {
        const int first = m_sent;
        for (int k = 0; k < lines; ++k) {
            Send();
            enet_host_flush(m_sender);
            ServiceFor(2ms);
        }
        if (!WaitFor(m_sent, 10s))
            return {};
        std::vector<double> all;
        for (const auto& receiver : m_receivers)
            all.insert(all.end(), receiver->latencies.begin() + first, receiver->latencies.begin() + m_sent);
        return all;
    }

    // Lines queued at once; the deliveries per second, or 0 when a line was
    // lost or came out of order.
    double Burst(int lines)
    {
        const auto start = Clock::now();
        for (int k = 0; k < lines; ++k)
            Send();
        if (!WaitFor(m_sent, 60s))
            return 0;
        const double deliveries = static_cast<double>(lines) * static_cast<double>(m_receivers.size());
        return deliveries / std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    struct Receiver
    {
        ENetHost* host = nullptr;
        ENetPeer* peer = nullptr;      // the sender's link to this host
        std::vector<double> latencies; // by line, written by the receiving thread
        std::atomic<int> received{0};
        std::thread thread;
    };

    // One packet, queued on every link.
    void Send()
    {
        const CString text = Line(m_tag, 0, m_sent++);
        enet_host_broadcast(m_sender, 0,
                            enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE));
    }

    void ServiceFor(std::chrono::milliseconds span)
    {
        ENetEvent event;
        for (const auto end = Clock::now() + span; Clock::now() < end;)
            if (enet_host_service(m_sender, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
    }

    bool AllReceived(int lines) const
    {
        return std::all_of(m_receivers.begin(), m_receivers.end(),
                           [lines](const auto& receiver) { return receiver->received == lines; });
    }

    bool WaitFor(int lines, std::chrono::seconds limit)
    {
        for (const auto until = Clock::now() + limit;
             !AllReceived(lines) && !m_failed && Clock::now() < until;)
            ServiceFor(1ms);
        return AllReceived(lines) && !m_failed;
    }

    void Receive(Receiver& receiver)
    {
        ENetEvent event;
        while (!m_stop && !m_failed) {
            if (enet_host_service(receiver.host, &event, 1) <= 0)
                continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                KeepThroughIdleSpans(event.peer);
                ++m_connected;
            }
            if (event.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            Received received;
            const bool parsed =
                Parse(CString(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength),
                      received);
            enet_packet_destroy(event.packet);
            const int index = receiver.received;
            if (!parsed || received.sequence != index ||
                index >= static_cast<int>(receiver.latencies.size())) {
                m_failed = true;
                return;
            }
            receiver.latencies[static_cast<std::size_t>(index)] = received.latencyMs;
            ++receiver.received;
        }
    }

    int m_senderHost;
    ENetHost* m_sender = nullptr;
    std::vector<std::unique_ptr<Receiver>> m_receivers;
    CWSPChatTag m_tag;
    int m_sent = 0;
    std::atomic<int> m_connected{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_stop{false};
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Worst(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

void PrintSpread(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("  %s: min %.2fx, median %.2fx, max %.2fx\n", what, values.front(), values[values.size() / 2],
                values.back());
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int burst = args.Number("lines per member", kWholeBurst, 1, 1000000);
    // The paced lines go round the members a whole number of times.
    const int paced = args.Number("paced lines", 320, kMembers) / kMembers * kMembers;
    const int rounds = args.Number("rounds", 3, 1);
    args.Finish();
    const int rawBurst = burst * kMembers * (kMembers - 1); // as many deliveries as the room's

    std::vector<std::unique_ptr<Member>> members;
    for (int i = 0; i < kMembers; ++i) {
        members.push_back(std::make_unique<Member>(i));
        CDPChat& engine = members.back()->engine;
        if (!engine.CreateDirectPlay() || !engine.CreateTcpAddress("127.0.0.170") ||
            !engine.SelectServiceProvider(CDPChat::kServiceTcpIp)) {
            std::fprintf(stderr, "member %d: the session layer did not start\n", i);
            return 1;
        }
        engine.SetRoomDlg(&members.back()->roomWindow);
        engine.SetChatDlg(&members.back()->chatWindow);
    }
    if (!members[0]->engine.HostRoom("Bench", "m0", kMembers)) {
        std::fprintf(stderr, "could not open the room\n");
        return 1;
    }
    for (int i = 1; i < kMembers; ++i) {
        Member& member = *members[i];
        // A search gives up after three short ticks: on a busy machine the
        // host may answer later, so the member asks again.
        std::optional<CUserMessage> list;
        for (int search = 0; search < 10 && !(list && list->Payload<std::vector<CSessionInfo>>()); ++search) {
            member.engine.StartSessionEnum(20);
            list = member.roomWindow.Wait(5s);
        }
        const auto* rooms = list ? list->Payload<std::vector<CSessionInfo>>() : nullptr;
        if (!rooms || !member.engine.JoinRoom(rooms->front().m_guidInstance, StringFormat("m%d", i))) {
            std::fprintf(stderr, "member %d could not join\n", i);
            return 1;
        }
    }
    // Everyone has heard of everyone who came after them.
    for (int i = 0; i < kMembers; ++i)
        for (int joined = i + 1; joined < kMembers; ++joined)
            if (!members[i]->chatWindow.Wait(10s)) {
                std::fprintf(stderr, "member %d missed a join\n", i);
                return 1;
            }
    RawEnet raw(186, 1, rounds * (paced + rawBurst));
    if (!raw.Connect()) {
        std::fprintf(stderr, "raw ENet pair: the hosts did not connect\n");
        return 1;
    }
    // The fan-out carries as many deliveries as the room: each line to the
    // kMembers - 1 others.
    const int fanOutBurst = burst * kMembers;
    RawEnet fanOut(188, kMembers - 1, rounds * (paced + fanOutBurst));
    if (!fanOut.Connect()) {
        std::fprintf(stderr, "raw ENet fan-out: the hosts did not connect\n");
        return 1;
    }

    // Receivers: one thread per member, checking order and counting. A line
    // the engine dropped (and told the window of) is counted, not missed: the
    // window sees a later line of that sender next. A line that comes twice
    // or backwards, or that neither comes nor was dropped, fails the round.
    std::atomic<bool> failed{false};
    std::vector<std::vector<double>> latencies(kMembers);
    std::vector<int> dropped(kMembers, 0);
    std::vector<std::vector<int>> nextSequence(kMembers, std::vector<int>(kMembers, 0));
    auto receive = [&](int index, int expected) {
        CDPChat& engine = members[index]->engine;
        const std::uint64_t droppedBefore = engine.GetDroppedLineCount();
        const auto droppedSince = [&] {
            return static_cast<int>(engine.GetDroppedLineCount() - droppedBefore);
        };
        int got = 0;
        for (auto giveUpAt = Clock::now() + 30s; got + droppedSince() < expected;) {
            auto message = members[index]->chatWindow.Wait(100ms);
            if (!message) {
                if (Clock::now() < giveUpAt)
                    continue;
                std::fprintf(stderr, "member %d: %d of %d lines neither came nor were dropped\n", index,
                             expected - got - droppedSince(), expected);
                failed = true;
                return;
            }
            giveUpAt = Clock::now() + 30s;
            if (message->message == WM_CHAT_LINES_DROPPED)
                continue;
            Received received;
            if (!Parse(*message, received) || received.sender < 0 || received.sender >= kMembers ||
                received.sequence < nextSequence[index][received.sender]) {
                std::fprintf(stderr, "member %d: a line came twice or out of order\n", index);
                failed = true;
                return;
            }
            nextSequence[index][received.sender] = received.sequence + 1;
            latencies[index].push_back(received.latencyMs);
            ++got;
        }
        dropped[index] = droppedSince();
        if (got + dropped[index] != expected) {
            std::fprintf(stderr, "member %d: %d lines came and %d were dropped, of %d\n", index, got,
                         dropped[index], expected);
            failed = true;
        }
    };
    const auto droppedInAll = [&] {
        int all = 0;
        for (int count : dropped)
            all += count;
        return all;
    };
    // Every member's windows take what the others send, checked as they go.
    auto receiveAll = [&](const std::function<int(int)>& expected, const std::function<void()>& send) {
        for (auto& list : latencies)
            list.clear();
        std::fill(dropped.begin(), dropped.end(), 0);
        std::vector<std::thread> receivers;
        for (int i = 0; i < kMembers; ++i)
            receivers.emplace_back(receive, i, expected(i));
        send();
        for (auto& receiver : receivers)
            receiver.join();
        std::vector<double> all;
        for (const auto& list : latencies)
            all.insert(all.end(), list.begin(), list.end());
        return all;
    };

    std::vector<CWSPChatTag> tags(kMembers);
    std::vector<int> sent(kMembers, 0); // lines each member sent so far
    std::vector<double> medianRatios, worstRatios, burstRatios;
    std::vector<double> fanOutMedianRatios, fanOutWorstRatios, fanOutBurstRatios;
    // One round; its figures are printed as they are measured, so that a
    // round that fails halfway still shows what it measured. False when a
    // line was lost, came twice or came out of order.
    const auto runRound = [&](int round) {
        std::printf("round %d\n", round);
        // 1. Latency: one line at a time, from each member in turn; then the
        // same lines on the raw pair and on the raw fan-out.
        const std::vector<double> room = receiveAll(
            [&](int i) {
                int expected = 0;
                for (int k = 0; k < paced; ++k)
                    expected += k % kMembers != i;
                return expected;
            },
            [&] {
                for (int k = 0; k < paced; ++k) {
                    const int sender = k % kMembers;
                    members[sender]->engine.SendToAll(Line(tags[sender], sender, sent[sender]++));
                    std::this_thread::sleep_for(2ms);
                }
            });
        if (failed || room.empty())
            return false;
        std::printf(
            "  room, one line at a time (%zu deliveries, %d dropped): median %.3f ms, worst %.3f ms\n",
            room.size(), droppedInAll(), Median(room), Worst(room));
        std::fflush(stdout);
        const std::vector<double> rawLatencies = raw.Paced(paced);
        if (rawLatencies.empty()) {
            std::fprintf(stderr, "raw ENet pair: a line was lost or out of order\n");
            return false;
        }
        const std::vector<double> fanOutLatencies = fanOut.Paced(paced);
        if (fanOutLatencies.empty()) {
            std::fprintf(stderr, "raw ENet fan-out: a line was lost or out of order\n");
            return false;
        }
        std::printf("  raw ENet pair, one way (%zu deliveries): latency median %.3f ms, worst %.3f ms\n",
                    rawLatencies.size(), Median(rawLatencies), Worst(rawLatencies));
        std::printf(
            "  raw ENet fan-out, one host to %d (%zu deliveries): latency median %.3f ms, worst %.3f ms\n",
            kMembers - 1, fanOutLatencies.size(), Median(fanOutLatencies), Worst(fanOutLatencies));
        std::fflush(stdout);

        // 2. Throughput: every member sends its burst at once; then the raw
        // pair and the raw fan-out each carry as many deliveries.
        const auto start = Clock::now();
        const std::vector<double> loaded =
            receiveAll([&](int) { return burst * (kMembers - 1); },
                       [&] {
                           std::vector<std::thread> senders;
                           for (int i = 0; i < kMembers; ++i)
                               senders.emplace_back([&, i] {
                                   for (int k = 0; k < burst; ++k)
                                       members[i]->engine.SendToAll(Line(tags[i], i, sent[i]++));
                               });
                           for (auto& sender : senders)
                               sender.join();
                       });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (failed || loaded.empty())
            return false;
        const int lines = burst * kMembers;
        const int burstDropped = droppedInAll();
        const double roomPerSecond = static_cast<double>(loaded.size()) / seconds;
        std::printf(
            "  room burst: %d lines (%d deliveries) in %.3f s: %.0f lines/s into the room; %zu delivered, "
            "%.0f deliveries/s; %d dropped by the engine (told), none lost or reordered; latency under load "
            "median %.1f ms, worst %.1f ms\n",
            lines, lines * (kMembers - 1), seconds, lines / seconds, loaded.size(), roomPerSecond,
            burstDropped, Median(loaded), Worst(loaded));
        std::fflush(stdout);
        const double rawPerSecond = raw.Burst(rawBurst);
        if (rawPerSecond <= 0) {
            std::fprintf(stderr, "raw ENet pair: a line was lost or out of order\n");
            return false;
        }
        const double fanOutPerSecond = fanOut.Burst(fanOutBurst);
        if (fanOutPerSecond <= 0) {
            std::fprintf(stderr, "raw ENet fan-out: a line was lost or out of order\n");
            return false;
        }
        std::printf(
            "  raw ENet pair burst of %d: %.0f deliveries/s; fan-out burst of %d lines (%d deliveries): "
            "%.0f deliveries/s; none lost or reordered\n",
            rawBurst, rawPerSecond, fanOutBurst, fanOutBurst * (kMembers - 1), fanOutPerSecond);
        medianRatios.push_back(Median(room) / Median(rawLatencies));
        worstRatios.push_back(Worst(room) / Worst(rawLatencies));
        burstRatios.push_back(roomPerSecond / rawPerSecond);
        fanOutMedianRatios.push_back(Median(room) / Median(fanOutLatencies));
        fanOutWorstRatios.push_back(Worst(room) / Worst(fanOutLatencies));
        fanOutBurstRatios.push_back(roomPerSecond / fanOutPerSecond);
        std::printf(
            "  room/raw ENet pair: latency median %.2fx, worst %.2fx; burst deliveries per second %.2fx\n",
            medianRatios.back(), worstRatios.back(), burstRatios.back());
        std::printf(
            "  room/raw ENet fan-out: latency median %.2fx, worst %.2fx; burst deliveries per second %.2fx\n",
            fanOutMedianRatios.back(), fanOutWorstRatios.back(), fanOutBurstRatios.back());
        std::fflush(stdout);
        return true;
    };
    int whole = 0;
    while (whole < rounds && runRound(whole + 1))
        ++whole;
    if (whole > 0) {
        std::printf("room/raw ENet pair over %d of %d rounds, no line lost or reordered:\n", whole, rounds);
        PrintSpread("latency median", medianRatios);
        PrintSpread("latency worst", worstRatios);
        PrintSpread("burst deliveries per second", burstRatios);
        std::printf(
            "room/raw ENet fan-out (one host to %d) over %d of %d rounds, no line lost or reordered:\n",
            kMembers - 1, whole, rounds);
        PrintSpread("latency median", fanOutMedianRatios);
        PrintSpread("latency worst", fanOutWorstRatios);
        PrintSpread("burst deliveries per second", fanOutBurstRatios);
    }
    for (auto& member : members)
        member->engine.Shutdown();
    return whole == rounds ? 0 : 1;
}
