#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

// The records and settings of the multiplayer session layer.

// A player's id inside one room. The host hands them out from 1 upwards and
// never gives one twice in a room's life; 0 means "nobody" (or, as an
// address, every other member).
using DPID = DWORD;
inline constexpr DPID kPlayAllPlayers = 0;

// Names (of rooms and players) travel as at most this many bytes, cut on a
// character boundary.
inline constexpr std::size_t kPlayMaxNameBytes = 63;
// The most members a room can hold, whatever its host asks for.
inline constexpr DWORD kPlayMaxPlayers = 64;
// The largest message one member sends to another.
inline constexpr std::size_t kPlayMaxMessageBytes = 65536;

// Session discovery: a query to this UDP port is answered by the host of
// every room on the computer that receives it.
inline constexpr WORD kPlayDiscoveryPort = 7960;
// The members' links (ENet hosts) take the first free UDP port of this range.
inline constexpr WORD kPlayFirstLinkPort = 7961;
inline constexpr WORD kPlayLastLinkPort = 7990;

// A room's identity, chosen at random by its first host.
struct CPlayGuid
{
    std::array<std::uint8_t, 16> bytes{};
    bool operator==(const CPlayGuid&) const = default;
    bool IsNull() const { return *this == CPlayGuid{}; }
};

struct CPlayPlayer
{
    DPID id = 0;
    CString name;
    bool operator==(const CPlayPlayer&) const = default;
};

// One room as its host described it in answer to a query.
struct CPlayRoom
{
    CPlayGuid instance;
    CString name;
    DWORD maxPlayers = 0;
    DWORD currentPlayers = 0;
    std::vector<CString> playerNames;
    CString hostAddress; // dotted IPv4, where the answer came from
    WORD hostPort = 0;   // the host's link port
};

enum class PlayResult
{
    Ok,
    NotStarted,      // no network thread (Start failed or was not called)
    InvalidArgument, // an empty name, a player limit below 2, a message too large
    AlreadyOpen,     // a room is open already
    NotOpen,         // no room is open
    NoSuchRoom,      // the room is not among the rooms found, or its host does not know it
    RoomFull,        // the host refused: the room holds its maximum
    NoConnection,    // the host could not be reached, or no link port was free
    NoSuchPlayer,    // no member of the room has that id
};

struct CPlaySettings
{
    // The address every socket binds to; empty: this computer's own address
    // when $TANDEMWISP_ADDRESS fixes it, else every address.
    CString localAddress;
    // Addresses that a search of the LAN also asks directly, for networks
    // without broadcast and copies on 127.0.0.x; empty: those listed in
    // $TANDEMWISP_PEERS, as the name service asks them.
    std::vector<CString> lanPeers;
    WORD discoveryPort = kPlayDiscoveryPort;
    WORD firstLinkPort = kPlayFirstLinkPort;
    WORD lastLinkPort = kPlayLastLinkPort;
    // A member that stops answering for this long is taken for dead.
    std::chrono::milliseconds peerTimeout{10000};
    // How long joining waits for the host and for the links to the members.
    std::chrono::milliseconds connectTimeout{3000};
};
