#pragma once

#include "platform/play/PlaySessionEvents.h"
#include "platform/play/PlayTypes.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// A multiplayer session: rooms found on the LAN or at one address, hosted or
// joined, and guaranteed ordered messages between their members.
//
// Every member of a room holds a link to every other (ENet over UDP: reliable,
// ordered, with keep-alive), so a message to all goes to each member directly
// and no member is a single point of failure. The host admits new members,
// hands out their ids and answers discovery queries (no system port, and each
// address only its share: see CAnswerShares); a new member then links
// to every older one. When the host leaves, the member with the lowest id
// becomes host without any vote. A member that stops answering for the
// settings' peer time-out is given up as if it had left.
//
// One network thread of its own does the socket work, except that Send puts
// a line on the links from the calling thread (under the session's lock) and
// sends it at once when the links are idle. Every public function may be
// called from any thread except from inside the events' callbacks (which run
// on the network thread). Messages from the network are checked before
// use; a malformed one is dropped and counted.
class CPlaySession
{
public:
    explicit CPlaySession(CPlaySettings settings = {});
    ~CPlaySession(); // leaves the open room and stops the thread
    CPlaySession(const CPlaySession&) = delete;
    CPlaySession& operator=(const CPlaySession&) = delete;

    // Binds the link port (the first free one of the range) and starts the
    // network thread. False when no port is free or the network cannot start.
    bool Start();
    // The link port bound by Start, 0 before.
    WORD GetLinkPort() const;

    // Who hears of joins, leaves, messages and becoming host; null for nobody.
    void SetEvents(CPlaySessionEvents* events);

    // Sends one discovery query to address (dotted IPv4), or when address is
    // empty to the broadcast address of each local network (only the one of
    // the bound address when the session binds to one) and to each of the
    // settings' LAN peers, and forgets the rooms found before. False when the
    // query could not be sent anywhere.
    bool QueryRooms(const CString& address);
    // The rooms that answered the last query so far: each once, one per
    // answering address, at most 256 (the first to answer).
    std::vector<CPlayRoom> GetRooms() const;

    // Opens a new room with this player as its host (id 1). Names are cut to
    // kPlayMaxNameBytes on a character boundary; the limit to kPlayMaxPlayers.
    PlayResult Host(const CString& roomName, const CString& playerName, DWORD maxPlayers);
    // Joins a room found by the last query; returns once the host admitted
    // this player and the links to the other members are up (or given up
    // after the connect time-out).
    PlayResult Join(const CPlayGuid& instance, const CString& playerName);
    // Says goodbye to every member and closes the room; a join still waiting
    // for its host ends at once with NoConnection. Returns once the room is
    // closed: the goodbyes are acknowledged on the session's own thread
    // (for at most half a second), not waited for here.
    void Leave();

    // Guaranteed and in order: to one member, or with kPlayAllPlayers to every
    // other member.
    PlayResult Send(DPID to, std::string_view data);

    bool IsOpen() const;
    bool IsHost() const;
    DPID GetOwnId() const;
    CString GetRoomName() const;
    CPlayGuid GetInstance() const;
    // The members of the open room, this player included, by id.
    std::vector<CPlayPlayer> GetPlayers() const;

    // Messages and datagrams from the network that were refused as malformed.
    std::uint64_t GetMalformedCount() const;

private:
    struct Impl; // the ENet host, the sockets and the room, defined with the sources
    std::unique_ptr<Impl> m_impl;
};
