// A chat room of 16 members on loopback (127.0.0.170-185), each an engine
// whose window is a message queue. Measures how long a line takes from
// SendToAll to the other members' windows (median and worst, lines sent one
// at a time), then how many lines per second the room carries when every
// member sends at once, checking that every member got every line of every
// other member exactly once and in the order it was sent.
//
// Then, in the same run, the same measures on raw ENet as a yardstick: two
// bare ENet hosts on 127.0.0.186 and 127.0.0.187, each serviced by a thread
// of its own, carry lines of the same text one way as reliable packets on one
// channel, first one at a time, then a burst of as many deliveries as the
// room made; the ratios room/raw of the latencies and of the deliveries per
// second are printed.
//
// chat_room [lines per member in the burst] [paced lines]
#include "chatcore/ChatMessages.h"
#include "chatcore/DPChat.h"
#include "core/WSPChatTag.h"
#include "platform/base/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <enet/enet.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kMembers = 16;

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

bool Parse(const CUserMessage& message, Received& received)
{
    const CChatLine* line = message.Payload<CChatLine>();
    if (message.message != WM_CHAT_RECEIVE_TEXT || !line)
        return false;
    CWSPChatTag tag;
    tag.ParseTaggedText(line->text);
    long long sent = 0;
    if (std::sscanf(tag.GetText().c_str(), "%d %d %lld", &received.sender, &received.sequence, &sent) != 3)
        return false;
    const long long now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    received.latencyMs = static_cast<double>(now - sent) / 1e6;
    return true;
}

struct RawFigures
{
    double medianMs = 0;
    double worstMs = 0;
    double deliveriesPerSecond = 0;
    bool ok = false;
};

ENetAddress EnetAddress(const char* ip, enet_uint16 port)
{
    ENetAddress address{};
    enet_address_set_host_ip(&address, ip);
    address.port = port;
    return address;
}

// Sends the lines one way from one bare ENet host to another: paced lines one
// at a time (2 ms apart, as the room's), then a burst of burst lines queued at
// once; the latency of the paced lines and the deliveries per second of the
// burst, every line checked to arrive once and in order.
RawFigures RawEnet(int paced, int burst)
{
    RawFigures figures;
    if (enet_initialize() != 0)
        return figures;
    ENetAddress at = EnetAddress("127.0.0.187", 0);
    ENetHost* receiver = enet_host_create(&at, 1, 1, 0, 0);
    ENetAddress from = EnetAddress("127.0.0.186", 0);
    ENetHost* sender = enet_host_create(&from, 1, 1, 0, 0);
    if (!receiver || !sender || enet_socket_get_address(receiver->socket, &at) != 0)
        return figures;
    ENetPeer* peer = enet_host_connect(sender, &at, 1, 0);

    // The receiver's thread services its host until every line came, or a
    // line came out of order, or a minute passed.
    const int total = paced + burst;
    std::atomic<int> received{0};
    std::atomic<bool> connected{false};
    std::atomic<bool> failed{false};
    std::vector<double> latencies;
    std::thread receiving([&] {
        const auto until = Clock::now() + 60s;
        ENetEvent event;
        while (received < total && !failed && Clock::now() < until) {
            if (enet_host_service(receiver, &event, 1) <= 0)
                continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                connected = true;
            if (event.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            CWSPChatTag tag;
            tag.ParseTaggedText(
                CString(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength));
            enet_packet_destroy(event.packet);
            int member = 0, sequence = 0;
            long long sent = 0;
            if (std::sscanf(tag.GetText().c_str(), "%d %d %lld", &member, &sequence, &sent) != 3 ||
                sequence != received) {
                failed = true;
                break;
            }
            if (sequence < paced) {
                const long long now =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                        .count();
                latencies.push_back(static_cast<double>(now - sent) / 1e6);
            }
            ++received;
        }
        // Acknowledgements of the last lines still go out.
        for (const auto end = Clock::now() + 100ms; Clock::now() < end;)
            enet_host_service(receiver, &event, 1);
    });

    // The sender's host is serviced by this thread.
    const auto serviceFor = [&](std::chrono::milliseconds span) {
        ENetEvent event;
        for (const auto end = Clock::now() + span; Clock::now() < end;)
            if (enet_host_service(sender, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
    };
    const auto send = [&](CWSPChatTag& tag, int sequence) {
        const CString text = Line(tag, 0, sequence);
        ENetPacket* packet = enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, 0, packet) != 0)
            enet_packet_destroy(packet);
    };
    for (const auto until = Clock::now() + 5s; !connected && Clock::now() < until;)
        serviceFor(1ms);
    CWSPChatTag tag;
    for (int k = 0; connected && k < paced; ++k) {
        send(tag, k);
        enet_host_flush(sender);
        serviceFor(2ms);
    }
    for (const auto until = Clock::now() + 10s; received < paced && !failed && Clock::now() < until;)
        serviceFor(1ms);
    const auto start = Clock::now();
    for (int k = 0; connected && k < burst; ++k)
        send(tag, paced + k);
    for (const auto until = Clock::now() + 60s; received < total && !failed && Clock::now() < until;)
        serviceFor(1ms);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    receiving.join();
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(sender);
    enet_host_destroy(receiver);

    figures.ok = !failed && received == total && !latencies.empty();
    if (figures.ok) {
        std::sort(latencies.begin(), latencies.end());
        figures.medianMs = latencies[latencies.size() / 2];
        figures.worstMs = latencies.back();
        figures.deliveriesPerSecond = burst / seconds;
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const int burst = argc > 1 ? std::atoi(argv[1]) : 500;
    // The paced lines go round the members a whole number of times.
    const int paced = std::max(argc > 2 ? std::atoi(argv[2]) : 320, kMembers) / kMembers * kMembers;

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
        member.engine.StartSessionEnum(20);
        const auto list = member.roomWindow.Wait(5s);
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

    // Receivers: one thread per member, checking order and counting.
    std::atomic<bool> failed{false};
    std::vector<std::vector<double>> latencies(kMembers);
    std::vector<std::vector<int>> nextSequence(kMembers, std::vector<int>(kMembers, 0));
    auto receive = [&](int index, int expected) {
        for (int got = 0; got < expected; ++got) {
            auto message = members[index]->chatWindow.Wait(30s);
            Received received;
            if (!message || !Parse(*message, received) || received.sender < 0 ||
                received.sender >= kMembers || received.sequence != nextSequence[index][received.sender]++) {
                std::fprintf(stderr, "member %d: a line was lost or out of order\n", index);
                failed = true;
                return;
            }
            latencies[index].push_back(received.latencyMs);
        }
    };

    // 1. Latency: one line at a time, from each member in turn.
    double roomMedianMs = 0;
    double roomWorstMs = 0;
    {
        std::vector<std::thread> receivers;
        for (int i = 0; i < kMembers; ++i) {
            int expected = 0;
            for (int k = 0; k < paced; ++k)
                expected += k % kMembers != i;
            receivers.emplace_back(receive, i, expected);
        }
        std::vector<CWSPChatTag> tags(kMembers);
        std::vector<int> sequence(kMembers, 0);
        for (int k = 0; k < paced; ++k) {
            const int sender = k % kMembers;
            members[sender]->engine.SendToAll(Line(tags[sender], sender, sequence[sender]++));
            std::this_thread::sleep_for(2ms);
        }
        for (auto& receiver : receivers)
            receiver.join();
        if (failed)
            return 1;
        std::vector<double> all;
        for (auto& list : latencies) {
            all.insert(all.end(), list.begin(), list.end());
            list.clear();
        }
        std::sort(all.begin(), all.end());
        std::printf("latency, one line at a time (%zu deliveries): median %.3f ms, worst %.3f ms\n",
                    all.size(), all[all.size() / 2], all.back());
        roomMedianMs = all[all.size() / 2];
        roomWorstMs = all.back();
    }

    // 2. Throughput: every member sends its burst at once.
    double roomDeliveriesPerSecond = 0;
    {
        const int already = paced / kMembers; // lines each sender sent in part 1
        std::vector<std::thread> receivers;
        for (int i = 0; i < kMembers; ++i)
            receivers.emplace_back(receive, i, burst * (kMembers - 1));
        const auto start = Clock::now();
        std::vector<std::thread> senders;
        for (int i = 0; i < kMembers; ++i)
            senders.emplace_back([&, i] {
                CWSPChatTag tag;
                for (int k = 0; k < burst; ++k)
                    members[i]->engine.SendToAll(Line(tag, i, already + k));
            });
        for (auto& sender : senders)
            sender.join();
        for (auto& receiver : receivers)
            receiver.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (failed)
            return 1;
        std::vector<double> all;
        for (auto& list : latencies)
            all.insert(all.end(), list.begin(), list.end());
        std::sort(all.begin(), all.end());
        const int lines = burst * kMembers;
        std::printf(
            "burst: %d lines (%d deliveries) in %.3f s: %.0f lines/s into the room, %.0f deliveries/s, "
            "none lost or reordered; latency under load median %.1f ms, worst %.1f ms\n",
            lines, lines * (kMembers - 1), seconds, lines / seconds, lines * (kMembers - 1) / seconds,
            all[all.size() / 2], all.back());
        roomDeliveriesPerSecond = lines * (kMembers - 1) / seconds;
    }
    for (auto& member : members)
        member->engine.Shutdown();
    members.clear();

    // 3. The yardstick: raw ENet, one way, as many deliveries.
    const RawFigures raw = RawEnet(paced, burst * kMembers * (kMembers - 1));
    if (!raw.ok) {
        std::fprintf(stderr, "raw ENet: a line was lost or out of order, or the hosts did not connect\n");
        return 1;
    }
    std::printf("raw ENet, one way: latency median %.3f ms, worst %.3f ms; burst of %d: %.0f deliveries/s\n",
                raw.medianMs, raw.worstMs, burst * kMembers * (kMembers - 1), raw.deliveriesPerSecond);
    std::printf("room/raw ENet: latency median %.2fx, worst %.2fx; burst deliveries per second %.2fx\n",
                roomMedianMs / raw.medianMs, roomWorstMs / raw.worstMs,
                roomDeliveriesPerSecond / raw.deliveriesPerSecond);
    return 0;
}
