#include "platform/play/PlaySession.h"

#include "platform/base/AnswerShares.h"
#include "platform/base/Network.h"
#include "platform/base/TextField.h"
#include "platform/mailslot/NameServiceConfig.h"
#include "platform/play/PlayPacket.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The links of one ENet host: one to each other member of the fullest room,
// and a few over for joiners.
constexpr std::size_t kLinkSlots = kPlayMaxPlayers + 8;
// Links one address may hold open with us (ENet counts all but our own
// outgoing connects): a member needs one; the others cover a member that
// comes back before its old link is gone.
constexpr std::size_t kLinksPerAddress = 4;
// Links not yet a member's (ENet's handshake under way, or done without a
// join or hello): at most this many at a time, the oldest given up first, and
// none longer than a third of the connect time-out (a joiner on a LAN says
// who it is within milliseconds, and one whose address was taken up by
// forged connects gets in on its retry within its own wait). With the links
// to the other members they leave slots free, so connects that never finish
// cannot keep a joiner out.
constexpr std::size_t kMaxStrangers = 6;
static_assert(kPlayMaxPlayers - 1 + kMaxStrangers < kLinkSlots);
// How often the network thread looks for stale members and strangers: not on
// every wake, which in a busy room comes with each line.
constexpr std::chrono::milliseconds kCheckInterval{5};
// The most rooms one search lists.
constexpr std::size_t kMaxRooms = 256;
// How long the links of a room left are kept for their goodbyes to be
// acknowledged; a member that does not answer finds out by its time-out.
constexpr std::chrono::milliseconds kGoodbyeTime{500};
// What a joiner may send before the host's announcement of it arrives: a
// stranger's link could otherwise make us hold lines without end.
constexpr std::size_t kMaxEarlyBytes = 4 * kPlayMaxMessageBytes;
// Discovery answers a host sends: in all, and to any one address, a second
// (a member asks once per search); the shares of this many addresses are kept.
constexpr int kAnswersPerSecond = 64;
constexpr int kAnswersPerAddress = 8;
constexpr std::size_t kAnswerAddresses = 1024;

// ENet is set up once per process and never torn down: sessions come and go.
bool InitializeEnet()
{
    static const bool ok = enet_initialize() == 0;
    return ok;
}

std::uint32_t ParseIPv4(const CString& address, bool& ok)
{
    in_addr parsed{};
    ok = inet_pton(AF_INET, address.c_str(), &parsed) == 1;
    return ok ? ntohl(parsed.s_addr) : 0;
}

CString FormatIPv4(std::uint32_t ip)
{
    in_addr address{};
    address.s_addr = htonl(ip);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

int OpenUdpSocket(std::uint32_t ip, std::uint16_t port, bool reuse)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    if (reuse)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

CString CutName(const CString& name)
{
    return CutUtf8(name.substr(0, name.find('\0')), kPlayMaxNameBytes);
}

} // namespace

struct CPlaySession::Impl
{
    enum class Phase
    {
        Closed,
        Joining,  // linking to the host, waiting to be admitted
        Welcomed, // admitted, linking to the other members
        Open,
    };
    struct Link
    {
        DPID id = 0;            // the member at the other end, 0 while unknown
        bool connected = false; // ENet finished the handshake
        bool toHost = false;    // this player's link to the host it joins
        bool known = false;     // it has been a member's: not a stranger
        Clock::time_point since = Clock::now();
        std::vector<std::string> pending; // messages waiting for the handshake
        // A hello that came before the host announced the member it names:
        // the id it gave, and the lines that came after it, until the
        // announcement binds the link (or the link is given up as a stranger's).
        DPID helloId = 0;
        std::vector<std::string> early;
        std::size_t earlyBytes = 0;
    };
    // An incoming link still in ENet's handshake (no Link yet), since when.
    struct Handshake
    {
        enet_uint32 connectId = 0;
        Clock::time_point since;
    };
    struct Member
    {
        CString name;
        std::uint32_t ip = 0;
        std::uint16_t port = 0;
        ENetPeer* peer = nullptr; // null until its link is up
        Clock::time_point knownSince;
        std::vector<std::string> pending; // messages waiting for its link
    };

    explicit Impl(CPlaySettings s) : settings(std::move(s)) {}

    CPlaySettings settings;
    std::uint32_t bindIp = 0;
    std::vector<std::uint32_t> lanPeers; // asked directly by a search of the LAN
    ENetHost* host = nullptr;
    int wakeFd = -1;
    int querySocket = -1;
    int discoverySocket = -1;
    CAnswerShares answers{kAnswersPerSecond, kAnswersPerAddress, kAnswerAddresses}; // network thread only
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> malformed{0};

    std::mutex eventsLock; // held while an event is delivered
    CPlaySessionEvents* events = nullptr;

    // Everything below is guarded by lock: the network thread holds it while it
    // works, the public functions while they read.
    mutable std::mutex lock;
    std::deque<std::function<void()>> commands;
    std::vector<std::function<void(CPlaySessionEvents&)>> pendingEvents;

    std::uint32_t queryNonce = 0;
    std::vector<CPlayRoom> rooms;
    std::mt19937 random{std::random_device{}()};

    Phase phase = Phase::Closed;
    CPlayGuid instance;
    CString roomName;
    CString ownName;
    DWORD maxPlayers = 0;
    DPID ownId = 0;
    DPID hostId = 0;
    DPID highestId = 0;
    std::map<ENetPeer*, Link> links;
    std::map<ENetPeer*, Handshake> handshakes;
    // The links of a room left whose goodbyes are on their way: each is let
    // go when its disconnect is acknowledged, the rest at departDeadline.
    std::vector<ENetPeer*> departing;
    Clock::time_point departDeadline;
    std::map<DPID, Member> members; // the others
    std::promise<PlayResult> joinDone;
    Clock::time_point joinDeadline;
    Clock::time_point nextChecks;

    // ---- running on the network thread ----

    void Run();
    void RunCommands();
    void Wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    }
    void Post(std::function<void()> command)
    {
        commands.push_back(std::move(command));
        Wake();
    }
    void DeliverEvents();
    // Whether anything waits for a time: a link (ENet's handshakes, resends,
    // pings and time-outs), a join under way, a member still to link, goodbyes
    // on their way.
    bool HasTimedWork() const;
    void Emit(std::function<void(CPlaySessionEvents&)> event) { pendingEvents.push_back(std::move(event)); }
    void Malformed() { ++malformed; }

    ENetPeer* Connect(std::uint32_t ip, std::uint16_t port);
    void ConfigurePeer(ENetPeer* peer) const;
    void SendOn(ENetPeer* peer, std::string_view message);
    void SendToMember(DPID id, const std::string& message);

    void OnConnect(ENetPeer* peer);
    void OnReceive(ENetPeer* peer, std::string_view message);
    void OnDisconnect(ENetPeer* peer);
    void OnJoin(ENetPeer* peer, Link& link, std::string_view message);
    void OnWelcome(ENetPeer* peer, Link& link, std::string_view message);
    void OnHello(ENetPeer* peer, Link& link, std::string_view message);
    // The link of a joiner's hello becomes that member's: what waited for the
    // link goes, and the lines that came first are taken.
    void BindMember(ENetPeer* peer, Link& link, DPID id);
    void OnAnnounce(const Link& link, std::string_view message);
    void RemoveMember(DPID id);
    void CheckJoin();
    void FinishJoin(PlayResult result);
    void CheckStaleMembers();
    void CheckStrangers();
    bool OpenDiscovery();
    void CloseDiscovery();
    void ReadDiscovery();
    void ReadAnswers();
    void LeaveRoom();
    void ResetRoom();
    // Resets the links still departing.
    void DropDeparting();
};

void CPlaySession::Impl::ConfigurePeer(ENetPeer* peer) const
{
    const auto timeout = static_cast<enet_uint32>(std::max<long long>(settings.peerTimeout.count(), 100));
    enet_peer_timeout(peer, 0, timeout, timeout);
    enet_peer_ping_interval(peer, std::clamp<enet_uint32>(timeout / 4, 25, ENET_PEER_PING_INTERVAL));
}

ENetPeer* CPlaySession::Impl::Connect(std::uint32_t ip, std::uint16_t port)
{
    ENetAddress address{};
    address.host = htonl(ip);
    address.port = port;
    ENetPeer* peer = enet_host_connect(host, &address, 1, 0);
    if (peer) {
        ConfigurePeer(peer);
        links[peer] = Link{};
    }
    return peer;
}

void CPlaySession::Impl::SendOn(ENetPeer* peer, std::string_view message)
{
    auto link = links.find(peer);
    if (link == links.end())
        return;
    if (!link->second.connected) {
        link->second.pending.emplace_back(message);
        return;
    }
    ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
}

void CPlaySession::Impl::SendToMember(DPID id, const std::string& message)
{
    auto member = members.find(id);
    if (member == members.end())
        return;
    if (member->second.peer)
        SendOn(member->second.peer, message);
    else
        member->second.pending.push_back(message);
}

void CPlaySession::Impl::DeliverEvents()
{
    std::vector<std::function<void(CPlaySessionEvents&)>> ready;
    {
        std::lock_guard guard(lock);
        ready.swap(pendingEvents);
    }
    if (ready.empty())
        return;
    std::lock_guard guard(eventsLock);
    if (!events)
        return;
    for (auto& event : ready)
        event(*events);
}

void CPlaySession::Impl::RunCommands()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(wakeFd, &count, sizeof count);
    for (;;) {
        std::function<void()> command;
        {
            std::lock_guard guard(lock);
            if (commands.empty())
                return;
            command = std::move(commands.front());
            commands.pop_front();
        }
        command();
        DeliverEvents();
    }
}

bool CPlaySession::Impl::HasTimedWork() const
{
    if (phase == Phase::Joining || phase == Phase::Welcomed || !links.empty() || !members.empty() ||
        !handshakes.empty() || !departing.empty())
        return true;
    for (const ENetPeer* peer = host->peers; peer < host->peers + host->peerCount; ++peer)
        if (peer->state != ENET_PEER_STATE_DISCONNECTED)
            return true;
    return false;
}

void CPlaySession::Impl::Run()
{
    while (!stopping) {
        pollfd fds[4] = {
            {wakeFd, POLLIN, 0}, {host->socket, POLLIN, 0}, {querySocket, POLLIN, 0}, {-1, 0, 0}};
        nfds_t count = 3;
        int timeoutMs = -1;
        {
            std::lock_guard guard(lock);
            if (discoverySocket >= 0)
                fds[count++] = {discoverySocket, POLLIN, 0};
            // ENet keeps its own timers (resends, pings, time-outs): while
            // anything runs on time it is serviced at least every few
            // milliseconds. Otherwise the thread sleeps until a command or a
            // datagram wakes it.
            if (HasTimedWork())
                timeoutMs = 5;
        }
        poll(fds, count, timeoutMs);
        if (fds[0].revents & POLLIN)
            RunCommands();
        {
            std::lock_guard guard(lock);
            ENetEvent event;
            // One service reads what arrived and answers it; the events it
            // queued are then taken without going back to the socket.
            for (int got = enet_host_service(host, &event, 0); got > 0;
                 got = enet_host_check_events(host, &event)) {
                switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    OnConnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    OnReceive(event.peer, std::string_view(reinterpret_cast<const char*>(event.packet->data),
                                                           event.packet->dataLength));
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    std::erase(departing, event.peer);
                    OnDisconnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_NONE:
                    break;
                }
            }
        }
        // What arrived goes to the owner before the rest of the round's work.
        DeliverEvents();
        {
            std::lock_guard guard(lock);
            if (fds[2].revents & POLLIN)
                ReadAnswers();
            if (count > 3 && (fds[3].revents & POLLIN))
                ReadDiscovery();
            CheckJoin();
            if (Clock::now() >= nextChecks) {
                CheckStaleMembers();
                CheckStrangers();
                nextChecks = Clock::now() + kCheckInterval;
            }
            if (!departing.empty() && Clock::now() >= departDeadline)
                DropDeparting();
            enet_host_flush(host);
        }
        DeliverEvents();
    }
    // The goodbyes of a room left just before the end get the rest of their moment.
    std::lock_guard guard(lock);
    ENetEvent event;
    while (!departing.empty() && Clock::now() < departDeadline) {
        if (enet_host_service(host, &event, 10) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            std::erase(departing, event.peer);
        else if (event.type == ENET_EVENT_TYPE_CONNECT)
            enet_peer_reset(event.peer);
    }
    DropDeparting();
}

void CPlaySession::Impl::OnConnect(ENetPeer* peer)
{
    auto found = links.find(peer);
    if (found == links.end()) {
        // Someone links to us: only a member of an open room takes links.
        if (phase == Phase::Closed || phase == Phase::Joining) {
            enet_peer_reset(peer);
            return;
        }
        ConfigurePeer(peer);
        found = links.emplace(peer, Link{}).first;
    }
    Link& link = found->second;
    link.connected = true;
    if (link.toHost)
        SendOn(peer, CPlayPacket::MakeJoin(instance, ownName));
    else if (link.id != 0)
        SendOn(peer, CPlayPacket::MakeHello({instance, ownId, ownName}));
    std::vector<std::string> pending;
    pending.swap(link.pending);
    for (const std::string& message : pending)
        SendOn(peer, message);
}

void CPlaySession::Impl::OnReceive(ENetPeer* peer, std::string_view message)
{
    auto found = links.find(peer);
    if (found == links.end())
        return;
    Link& link = found->second;
    const auto type = CPlayPacket::TypeOf(message);
    if (!type) {
        Malformed();
        return;
    }
    switch (*type) {
    case CPlayPacket::kJoin:
        OnJoin(peer, link, message);
        return;
    case CPlayPacket::kWelcome:
        OnWelcome(peer, link, message);
        return;
    case CPlayPacket::kRefuse:
        if (const auto reason = CPlayPacket::ReadRefuse(message);
            reason && link.toHost && phase == Phase::Joining) {
            enet_peer_disconnect(peer, 0);
            links.erase(peer);
            FinishJoin(*reason == CPlayPacket::kRefuseFull ? PlayResult::RoomFull : PlayResult::NoSuchRoom);
        } else {
            Malformed();
        }
        return;
    case CPlayPacket::kHello:
        OnHello(peer, link, message);
        return;
    case CPlayPacket::kAnnounce:
        OnAnnounce(link, message);
        return;
    case CPlayPacket::kData:
        if (const auto data = CPlayPacket::ReadData(message);
            data && link.id == 0 && link.helloId != 0 && link.earlyBytes + data->size() <= kMaxEarlyBytes) {
            link.earlyBytes += data->size();
            link.early.emplace_back(*data);
        } else if (data && link.id != 0 && members.count(link.id)) {
            CPlayPlayer from{link.id, members[link.id].name};
            Emit([from, text = std::string(*data)](CPlaySessionEvents& sink) mutable {
                sink.OnReceive(from, std::move(text));
            });
        } else {
            Malformed();
        }
        return;
    case CPlayPacket::kBye:
        if (CPlayPacket::ReadBye(message) && link.id != 0) {
            const DPID id = link.id;
            link.id = 0;
            RemoveMember(id);
        } else {
            Malformed();
        }
        return;
    default:
        Malformed();
        return;
    }
}

void CPlaySession::Impl::OnJoin(ENetPeer* peer, Link& link, std::string_view message)
{
    const auto join = CPlayPacket::ReadJoin(message);
    if (!join || link.id != 0 || link.toHost) {
        Malformed();
        return;
    }
    if (phase != Phase::Open || hostId != ownId || join->instance != instance) {
        SendOn(peer, CPlayPacket::MakeRefuse(CPlayPacket::kRefuseNoRoom));
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    if (members.size() + 1 >= maxPlayers) {
        SendOn(peer, CPlayPacket::MakeRefuse(CPlayPacket::kRefuseFull));
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    const DPID id = ++highestId;
    CPlayPacket::Welcome welcome{instance, id, ownId, static_cast<std::uint16_t>(maxPlayers), roomName, {}};
    welcome.members.push_back({ownId, ownName, 0, static_cast<std::uint16_t>(host->address.port)});
    for (const auto& [memberId, member] : members)
        welcome.members.push_back({memberId, member.name, member.ip, member.port});
    SendOn(peer, CPlayPacket::MakeWelcome(welcome));

    const CPlayPacket::Member joined{id, join->name, ntohl(peer->address.host), peer->address.port};
    const std::string announce = CPlayPacket::MakeAnnounce(joined);
    for (const auto& [memberId, member] : members)
        SendToMember(memberId, announce);

    link.id = id;
    link.known = true;
    members[id] = Member{join->name, joined.ip, joined.port, peer, Clock::now(), {}};
    Emit([player = CPlayPlayer{id, join->name}](CPlaySessionEvents& sink) { sink.OnPlayerJoined(player); });
}

void CPlaySession::Impl::OnWelcome(ENetPeer* peer, Link& link, std::string_view message)
{
    const auto welcome = CPlayPacket::ReadWelcome(message);
    if (!welcome || !link.toHost || phase != Phase::Joining || welcome->instance != instance) {
        Malformed();
        return;
    }
    ownId = welcome->yourId;
    hostId = welcome->hostId;
    highestId = ownId;
    maxPlayers = welcome->maxPlayers;
    roomName = welcome->roomName;
    link.id = hostId;
    link.known = true;
    link.toHost = false;
    phase = Phase::Welcomed;
    for (const CPlayPacket::Member& listed : welcome->members) {
        highestId = std::max(highestId, listed.id);
        Member member{listed.name, listed.ip, listed.port, nullptr, Clock::now(), {}};
        if (listed.id == hostId) {
            member.ip = ntohl(peer->address.host);
            member.port = peer->address.port;
            member.peer = peer;
        } else {
            member.peer = Connect(listed.ip, listed.port);
            if (!member.peer)
                continue; // no room for another link: this member stays unknown here
            links[member.peer].id = listed.id;
            links[member.peer].known = true;
        }
        members[listed.id] = std::move(member);
    }
    joinDeadline = Clock::now() + settings.connectTimeout;
    CheckJoin();
}

void CPlaySession::Impl::OnHello(ENetPeer* peer, Link& link, std::string_view message)
{
    const auto hello = CPlayPacket::ReadHello(message);
    if (!hello || link.id != 0 || link.helloId != 0 || link.toHost ||
        (phase != Phase::Open && phase != Phase::Welcomed) || hello->instance != instance ||
        hello->id == ownId) {
        Malformed();
        return;
    }
    // Only the host admits members: a hello speaks for a member the host
    // announced, from the address the host saw it join from. Anyone who knows
    // the room could send one, and would otherwise be a member here without
    // being admitted, or take the place of a member about to link.
    const auto known = members.find(hello->id);
    if (known == members.end()) {
        // Not announced yet (the joiner was quicker than the host's word):
        // the link waits, a stranger still, for the announcement.
        link.helloId = hello->id;
        return;
    }
    if (known->second.peer || known->second.ip != ntohl(peer->address.host)) {
        Malformed(); // that member is linked already, or joined from another address
        return;
    }
    BindMember(peer, link, hello->id);
}

void CPlaySession::Impl::BindMember(ENetPeer* peer, Link& link, DPID id)
{
    Member& member = members[id];
    link.id = id;
    link.known = true;
    link.helloId = 0;
    member.peer = peer;
    std::vector<std::string> pending;
    pending.swap(member.pending);
    for (const std::string& waiting : pending)
        SendOn(peer, waiting);
    std::vector<std::string> early;
    early.swap(link.early);
    link.earlyBytes = 0;
    const CPlayPlayer from{id, member.name};
    for (std::string& text : early)
        Emit([from, text = std::move(text)](CPlaySessionEvents& sink) mutable {
            sink.OnReceive(from, std::move(text));
        });
}

void CPlaySession::Impl::OnAnnounce(const Link& link, std::string_view message)
{
    const auto announced = CPlayPacket::ReadAnnounce(message);
    if (!announced || link.id == 0 || link.id != hostId || announced->id == ownId ||
        (phase != Phase::Open && phase != Phase::Welcomed)) {
        Malformed();
        return;
    }
    highestId = std::max(highestId, announced->id);
    if (members.count(announced->id))
        return; // announced already
    members[announced->id] =
        Member{announced->name, announced->ip, announced->port, nullptr, Clock::now(), {}};
    Emit([player = CPlayPlayer{announced->id, announced->name}](CPlaySessionEvents& sink) {
        sink.OnPlayerJoined(player);
    });
    // Its hello may have come first, on a link from the address announced.
    for (auto& [peer, other] : links) {
        if (other.helloId == announced->id && other.id == 0 && ntohl(peer->address.host) == announced->ip) {
            BindMember(peer, other, announced->id);
            return;
        }
    }
}

void CPlaySession::Impl::OnDisconnect(ENetPeer* peer)
{
    auto found = links.find(peer);
    if (found == links.end())
        return;
    const Link link = found->second;
    links.erase(found);
    if (link.toHost && phase == Phase::Joining) {
        FinishJoin(PlayResult::NoConnection);
        return;
    }
    if (link.id != 0) {
        auto member = members.find(link.id);
        if (member != members.end() && member->second.peer == peer)
            RemoveMember(link.id);
    }
    CheckJoin();
}

void CPlaySession::Impl::RemoveMember(DPID id)
{
    auto member = members.find(id);
    if (member == members.end())
        return;
    const CPlayPlayer player{id, member->second.name};
    if (member->second.peer) {
        auto link = links.find(member->second.peer);
        if (link != links.end())
            link->second.id = 0;
    }
    members.erase(member);
    // A member still being linked to during our own join is no news to anyone.
    if (phase == Phase::Open)
        Emit([player](CPlaySessionEvents& sink) { sink.OnPlayerLeft(player); });
    if (id != hostId)
        return;
    // The host is gone: the lowest id takes over, everyone reaching the same
    // answer from the same member list, so no vote is needed.
    hostId = ownId;
    for (const auto& [memberId, other] : members)
        hostId = std::min(hostId, memberId);
    if (hostId == ownId) {
        OpenDiscovery();
        Emit([](CPlaySessionEvents& sink) { sink.OnBecameHost(); });
    }
}

void CPlaySession::Impl::CheckJoin()
{
    if (phase == Phase::Joining && Clock::now() >= joinDeadline) {
        for (auto& [peer, link] : links)
            enet_peer_reset(peer);
        links.clear();
        FinishJoin(PlayResult::NoConnection);
        return;
    }
    if (phase != Phase::Welcomed)
        return;
    const bool timedOut = Clock::now() >= joinDeadline;
    std::vector<DPID> unreachable;
    for (const auto& [id, member] : members) {
        const auto link = links.find(member.peer);
        if (link != links.end() && link->second.connected)
            continue;
        if (!timedOut)
            return;
        unreachable.push_back(id);
    }
    for (DPID id : unreachable) {
        ENetPeer* peer = members[id].peer;
        if (peer) {
            enet_peer_reset(peer);
            links.erase(peer);
        }
        members.erase(id);
    }
    if (!members.count(hostId)) {
        hostId = ownId;
        for (const auto& [memberId, other] : members)
            hostId = std::min(hostId, memberId);
        if (hostId == ownId)
            OpenDiscovery();
    }
    FinishJoin(PlayResult::Ok);
}

void CPlaySession::Impl::FinishJoin(PlayResult result)
{
    if (result == PlayResult::Ok) {
        phase = Phase::Open;
    } else {
        ResetRoom();
    }
    joinDone.set_value(result);
}

void CPlaySession::Impl::CheckStaleMembers()
{
    if (phase != Phase::Open)
        return;
    // A member that the host announced but that never linked to us (it died
    // while joining) is given up after the time it had to link.
    const auto limit = Clock::now() - 2 * settings.connectTimeout;
    std::vector<DPID> stale;
    for (const auto& [id, member] : members)
        if (!member.peer && member.knownSince < limit)
            stale.push_back(id);
    for (DPID id : stale)
        RemoveMember(id);
}

void CPlaySession::Impl::CheckStrangers()
{
    const auto now = Clock::now();
    // Incoming links in ENet's handshake have no Link: they are found in the
    // host's slots, and timed from when they were first seen.
    std::map<ENetPeer*, Handshake> shaking;
    for (ENetPeer* peer = host->peers; peer < host->peers + host->peerCount; ++peer) {
        if (peer->state < ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
            peer->state > ENET_PEER_STATE_CONNECTION_SUCCEEDED || links.count(peer))
            continue;
        const auto seen = handshakes.find(peer);
        const bool same = seen != handshakes.end() && seen->second.connectId == peer->connectID;
        shaking[peer] = Handshake{peer->connectID, same ? seen->second.since : now};
    }
    handshakes.swap(shaking);

    std::vector<std::pair<Clock::time_point, ENetPeer*>> strangers;
    for (const auto& [peer, handshake] : handshakes)
        strangers.emplace_back(handshake.since, peer);
    for (const auto& [peer, link] : links)
        if (!link.known && !link.toHost)
            strangers.emplace_back(link.since, peer);
    // The newest first: a joiner's link is a stranger only for a moment.
    std::sort(strangers.begin(), strangers.end(), std::greater<>());
    for (std::size_t i = 0; i < strangers.size(); ++i) {
        const auto [since, peer] = strangers[i];
        if (i < kMaxStrangers && now - since < settings.connectTimeout / 3)
            continue;
        enet_peer_reset(peer);
        links.erase(peer);
        handshakes.erase(peer);
    }
}

bool CPlaySession::Impl::OpenDiscovery()
{
    if (discoverySocket < 0)
        discoverySocket = OpenUdpSocket(bindIp, settings.discoveryPort, true);
    return discoverySocket >= 0;
}

void CPlaySession::Impl::CloseDiscovery()
{
    if (discoverySocket >= 0)
        close(discoverySocket);
    discoverySocket = -1;
}

void CPlaySession::Impl::ReadDiscovery()
{
    if (discoverySocket < 0)
        return;
    char buffer[2048];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t size = recvfrom(discoverySocket, buffer, sizeof buffer, 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size < 0)
            return;
        const auto query = CPlayPacket::ReadQuery(std::string_view(buffer, static_cast<std::size_t>(size)));
        if (!query) {
            Malformed();
            continue;
        }
        // A query's source may be forged: answers go to no system port (some
        // other service could be made to take them), and each address gets
        // only its share of them, so that no host can be made to send a flood
        // at anyone and one querier cannot keep the others from their answers.
        if (phase != Phase::Open || hostId != ownId || ntohs(from.sin_port) < 1024 ||
            !answers.Take(ntohl(from.sin_addr.s_addr)))
            continue;
        CPlayPacket::Answer answer;
        answer.nonce = query->nonce;
        answer.instance = instance;
        answer.port = host->address.port;
        answer.maxPlayers = static_cast<std::uint16_t>(maxPlayers);
        answer.name = roomName;
        answer.playerCount = static_cast<std::uint8_t>(1 + members.size());
        answer.players.push_back(ownName);
        for (const auto& [id, member] : members)
            answer.players.push_back(member.name);
        const std::string datagram = CPlayPacket::MakeAnswer(answer);
        sendto(discoverySocket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&from),
               fromLength);
    }
}

void CPlaySession::Impl::ReadAnswers()
{
    char buffer[8192];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t size =
            recvfrom(querySocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size < 0)
            return;
        const auto answer = CPlayPacket::ReadAnswer(std::string_view(buffer, static_cast<std::size_t>(size)));
        if (!answer) {
            Malformed();
            continue;
        }
        if (answer->nonce != queryNonce)
            continue; // an answer to an older query
        CPlayRoom room;
        room.instance = answer->instance;
        room.name = answer->name;
        room.maxPlayers = answer->maxPlayers;
        room.currentPlayers = answer->playerCount;
        room.playerNames = answer->players;
        room.hostAddress = FormatIPv4(ntohl(from.sin_addr.s_addr));
        room.hostPort = answer->port;
        // One room per answering address and one entry per room: an address
        // answering again updates its room, and anything else already
        // listed, or past kMaxRooms, is left out.
        const auto same = std::find_if(rooms.begin(), rooms.end(), [&](const CPlayRoom& known) {
            return known.hostAddress == room.hostAddress || known.instance == room.instance;
        });
        if (same == rooms.end()) {
            if (rooms.size() < kMaxRooms)
                rooms.push_back(std::move(room));
        } else if (same->hostAddress == room.hostAddress && same->instance == room.instance) {
            *same = std::move(room);
        }
    }
}

void CPlaySession::Impl::LeaveRoom()
{
    if (phase == Phase::Closed)
        return;
    // A join still waiting for the host ends here, so its caller hears of it
    // at once rather than at the connect time-out.
    if (phase == Phase::Joining) {
        FinishJoin(PlayResult::NoConnection);
        return;
    }
    const std::string bye = CPlayPacket::MakeBye();
    for (auto& [peer, link] : links) {
        if (link.connected && link.id != 0)
            SendOn(peer, bye);
        enet_peer_disconnect_later(peer, 0);
        departing.push_back(peer);
    }
    // The room is closed at once; the goodbyes get their moment on this
    // thread's round, so that no caller waits for them.
    links.clear();
    departDeadline = Clock::now() + kGoodbyeTime;
    ResetRoom();
}

void CPlaySession::Impl::DropDeparting()
{
    for (ENetPeer* peer : departing)
        if (peer->state >= ENET_PEER_STATE_DISCONNECT_LATER)
            enet_peer_reset(peer);
    departing.clear();
}

void CPlaySession::Impl::ResetRoom()
{
    for (auto& [peer, link] : links)
        enet_peer_reset(peer);
    links.clear();
    members.clear();
    CloseDiscovery();
    phase = Phase::Closed;
    instance = {};
    roomName.clear();
    ownName.clear();
    maxPlayers = 0;
    ownId = hostId = highestId = 0;
}

CPlaySession::CPlaySession(CPlaySettings settings) : m_impl(std::make_unique<Impl>(std::move(settings))) {}

CPlaySession::~CPlaySession()
{
    if (m_impl->thread.joinable()) {
        Leave();
        m_impl->stopping = true;
        m_impl->Wake();
        m_impl->thread.join();
    }
    if (m_impl->host)
        enet_host_destroy(m_impl->host);
    for (int fd : {m_impl->querySocket, m_impl->wakeFd, m_impl->discoverySocket})
        if (fd >= 0)
            close(fd);
}

bool CPlaySession::Start()
{
    Impl& impl = *m_impl;
    if (impl.thread.joinable())
        return true;
    if (!InitializeEnet())
        return false;
    CString address = impl.settings.localAddress;
    if (address.empty() && HasFixedOwnAddress())
        address = GetOwnIPAddress();
    bool ok = true;
    impl.bindIp = address.empty() ? INADDR_ANY : ParseIPv4(address, ok);
    if (!ok)
        return false;
    const std::vector<CString> peers =
        impl.settings.lanPeers.empty() ? GetListedPeers() : impl.settings.lanPeers;
    for (const CString& peer : peers) {
        bool valid = true;
        const std::uint32_t ip = ParseIPv4(peer, valid);
        if (valid)
            impl.lanPeers.push_back(ip);
    }
    for (unsigned port = impl.settings.firstLinkPort; port <= impl.settings.lastLinkPort && !impl.host;
         ++port) {
        ENetAddress bindAddress{};
        bindAddress.host = htonl(impl.bindIp);
        bindAddress.port = static_cast<enet_uint16>(port);
        impl.host = enet_host_create(&bindAddress, kLinkSlots, 1, 0, 0);
    }
    if (!impl.host)
        return false;
    impl.host->duplicatePeers = kLinksPerAddress;
    impl.host->maximumPacketSize = kPlayMaxMessageBytes + 64;
    impl.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    impl.querySocket = OpenUdpSocket(impl.bindIp, 0, false);
    if (impl.wakeFd < 0 || impl.querySocket < 0)
        return false;
    impl.thread = std::thread([&impl] { impl.Run(); });
    return true;
}

WORD CPlaySession::GetLinkPort() const
{
    return m_impl->host ? m_impl->host->address.port : 0;
}

void CPlaySession::SetEvents(CPlaySessionEvents* events)
{
    std::lock_guard guard(m_impl->eventsLock);
    m_impl->events = events;
}

bool CPlaySession::QueryRooms(const CString& address)
{
    Impl& impl = *m_impl;
    if (!impl.thread.joinable())
        return false;
    std::vector<std::uint32_t> targets;
    if (address.empty()) {
        // The broadcast address of each local network, as the name service
        // asks: 255.255.255.255 goes only where the default route points, so
        // a LAN without that route would hear nothing.
        const CString bound = impl.bindIp == INADDR_ANY ? CString() : FormatIPv4(impl.bindIp);
        for (const CString& broadcast : GetLocalBroadcastAddresses(bound)) {
            bool ok = true;
            const std::uint32_t ip = ParseIPv4(broadcast, ok);
            if (ok)
                targets.push_back(ip);
        }
        // Where broadcast does not carry (loopback, some VPNs), the listed
        // peers are asked one by one.
        for (const std::uint32_t peer : impl.lanPeers)
            if (std::find(targets.begin(), targets.end(), peer) == targets.end())
                targets.push_back(peer);
    } else {
        bool ok = true;
        targets.push_back(ParseIPv4(address, ok));
        if (!ok)
            return false;
    }
    std::lock_guard guard(impl.lock);
    impl.rooms.clear();
    impl.queryNonce = static_cast<std::uint32_t>(impl.random());
    const std::string query = CPlayPacket::MakeQuery(impl.queryNonce);
    bool sent = false;
    for (const std::uint32_t ip : targets) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(ip);
        to.sin_port = htons(impl.settings.discoveryPort);
        if (sendto(impl.querySocket, query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) == static_cast<ssize_t>(query.size()))
            sent = true;
    }
    return sent;
}

std::vector<CPlayRoom> CPlaySession::GetRooms() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->rooms;
}

PlayResult CPlaySession::Host(const CString& roomName, const CString& playerName, DWORD maxPlayers)
{
    Impl& impl = *m_impl;
    if (!impl.thread.joinable())
        return PlayResult::NotStarted;
    const CString room = CutName(roomName);
    const CString player = CutName(playerName);
    if (room.empty() || player.empty() || maxPlayers < 2)
        return PlayResult::InvalidArgument;
    std::promise<PlayResult> done;
    auto result = done.get_future();
    {
        std::lock_guard guard(impl.lock);
        impl.Post([&] {
            std::lock_guard inner(impl.lock);
            if (impl.phase != Impl::Phase::Closed) {
                done.set_value(PlayResult::AlreadyOpen);
                return;
            }
            if (!impl.OpenDiscovery()) {
                done.set_value(PlayResult::NoConnection);
                return;
            }
            for (auto& byte : impl.instance.bytes)
                byte = static_cast<std::uint8_t>(impl.random());
            impl.roomName = room;
            impl.ownName = player;
            impl.maxPlayers = std::min(maxPlayers, kPlayMaxPlayers);
            impl.ownId = impl.hostId = impl.highestId = 1;
            impl.phase = Impl::Phase::Open;
            done.set_value(PlayResult::Ok);
        });
    }
    return result.get();
}

PlayResult CPlaySession::Join(const CPlayGuid& instance, const CString& playerName)
{
    Impl& impl = *m_impl;
    if (!impl.thread.joinable())
        return PlayResult::NotStarted;
    const CString player = CutName(playerName);
    if (player.empty())
        return PlayResult::InvalidArgument;
    std::future<PlayResult> result;
    {
        std::lock_guard guard(impl.lock);
        if (impl.phase != Impl::Phase::Closed)
            return PlayResult::AlreadyOpen;
        const auto room = std::find_if(impl.rooms.begin(), impl.rooms.end(),
                                       [&](const CPlayRoom& known) { return known.instance == instance; });
        if (room == impl.rooms.end())
            return PlayResult::NoSuchRoom;
        bool ok = true;
        const std::uint32_t ip = ParseIPv4(room->hostAddress, ok);
        impl.joinDone = {};
        result = impl.joinDone.get_future();
        impl.phase = Impl::Phase::Joining;
        impl.instance = instance;
        impl.ownName = player;
        impl.joinDeadline = Clock::now() + impl.settings.connectTimeout;
        impl.Post([&impl, ip, port = room->hostPort] {
            std::lock_guard inner(impl.lock);
            ENetPeer* peer = impl.Connect(ip, port);
            if (!peer)
                impl.FinishJoin(PlayResult::NoConnection);
            else
                impl.links[peer].toHost = true;
        });
    }
    return result.get();
}

void CPlaySession::Leave()
{
    Impl& impl = *m_impl;
    if (!impl.thread.joinable())
        return;
    std::promise<void> done;
    auto left = done.get_future();
    {
        std::lock_guard guard(impl.lock);
        impl.Post([&] {
            std::lock_guard inner(impl.lock);
            impl.LeaveRoom();
            done.set_value();
        });
    }
    left.get();
}

PlayResult CPlaySession::Send(DPID to, std::string_view data)
{
    Impl& impl = *m_impl;
    if (data.size() > kPlayMaxMessageBytes)
        return PlayResult::InvalidArgument;
    std::lock_guard guard(impl.lock);
    if (impl.phase != Impl::Phase::Open)
        return PlayResult::NotOpen;
    if (to != kPlayAllPlayers && !impl.members.count(to))
        return PlayResult::NoSuchPlayer;
    const std::string message = CPlayPacket::MakeData(data);
    if (to != kPlayAllPlayers) {
        impl.SendToMember(to, message);
    } else {
        for (const auto& [id, member] : impl.members)
            impl.SendToMember(id, message);
    }
    // A line to idle links goes out at once from this thread. Behind lines
    // not yet acknowledged it waits: the network thread sends what queued up
    // together when the acknowledgements come in, so a burst goes out in
    // full datagrams rather than one per line.
    const bool idle = std::all_of(impl.members.begin(), impl.members.end(), [](const auto& member) {
        return !member.second.peer || member.second.peer->reliableDataInTransit == 0;
    });
    if (idle)
        enet_host_flush(impl.host);
    return PlayResult::Ok;
}

bool CPlaySession::IsOpen() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->phase == Impl::Phase::Open;
}

bool CPlaySession::IsHost() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->phase == Impl::Phase::Open && m_impl->hostId == m_impl->ownId;
}

DPID CPlaySession::GetOwnId() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->phase == Impl::Phase::Open ? m_impl->ownId : 0;
}

CString CPlaySession::GetRoomName() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->phase == Impl::Phase::Open ? m_impl->roomName : CString();
}

CPlayGuid CPlaySession::GetInstance() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->phase == Impl::Phase::Open ? m_impl->instance : CPlayGuid{};
}

std::vector<CPlayPlayer> CPlaySession::GetPlayers() const
{
    std::lock_guard guard(m_impl->lock);
    std::vector<CPlayPlayer> players;
    if (m_impl->phase != Impl::Phase::Open)
        return players;
    players.push_back({m_impl->ownId, m_impl->ownName});
    for (const auto& [id, member] : m_impl->members)
        players.push_back({id, member.name});
    std::sort(players.begin(), players.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return players;
}

std::uint64_t CPlaySession::GetMalformedCount() const
{
    return m_impl->malformed;
}
