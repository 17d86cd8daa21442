#pragma once

#include "platform/play/PlayTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bytes that cross the wire: discovery datagrams (UDP) and the messages
// between members (ENet packets). Numbers are big-endian; a name is one length
// byte and that many bytes (1 to kPlayMaxNameBytes, no zero byte). Every
// reader checks each length against what is left and refuses trailing bytes,
// so a malformed packet is refused whole and never read past.
class CPlayPacket
{
public:
    enum Type : std::uint8_t
    {
        // Discovery datagrams: "TWPL", version, type, nonce. A query is
        // padded with zeros to kQuerySize bytes, and an answer is never
        // longer: it names as many of the room's players as fit (after the
        // number of players in the room), so nobody can make a host send
        // more bytes to an address than were sent to it.
        kQuery = 1,
        kAnswer = 2,
        // Messages between members: type byte first.
        kJoin = 10,     // joiner to host: instance, name
        kWelcome = 11,  // host to joiner: instance, its id, host id, limit, room name, members
        kRefuse = 12,   // host to joiner: reason
        kHello = 13,    // new member to each older member: instance, id, name
        kAnnounce = 14, // host to members: a member joined (id, name, link address)
        kData = 15,     // the sender's message, the rest of the packet
        kBye = 16,      // the sender leaves
    };
    enum RefuseReason : std::uint8_t
    {
        kRefuseFull = 1,
        kRefuseNoRoom = 2,
    };

    struct Member
    {
        DPID id = 0;
        CString name;
        std::uint32_t ip = 0; // host byte order
        std::uint16_t port = 0;
    };
    struct Query
    {
        std::uint32_t nonce = 0;
    };
    struct Answer
    {
        std::uint32_t nonce = 0;
        CPlayGuid instance;
        std::uint16_t port = 0;
        std::uint16_t maxPlayers = 0;
        CString name;
        std::uint8_t playerCount = 0; // players in the room
        std::vector<CString> players; // the names of the first of them, as many as fit
    };
    struct Welcome
    {
        CPlayGuid instance;
        DPID yourId = 0;
        DPID hostId = 0;
        std::uint16_t maxPlayers = 0;
        CString roomName;
        std::vector<Member> members;
    };
    struct Hello
    {
        CPlayGuid instance;
        DPID id = 0;
        CString name;
    };

    static constexpr std::size_t kQuerySize = 1024;

    static std::string MakeQuery(std::uint32_t nonce);
    // Names the players of answer.players that fit in kQuerySize bytes.
    static std::string MakeAnswer(const Answer& answer);
    static std::optional<Query> ReadQuery(std::string_view datagram);
    static std::optional<Answer> ReadAnswer(std::string_view datagram);

    static std::string MakeJoin(const CPlayGuid& instance, const CString& name);
    static std::string MakeWelcome(const Welcome& welcome);
    static std::string MakeRefuse(RefuseReason reason);
    static std::string MakeHello(const Hello& hello);
    static std::string MakeAnnounce(const Member& member);
    static std::string MakeData(std::string_view data);
    static std::string MakeBye();

    // The type byte of a message between members, or nullopt for an empty one.
    static std::optional<Type> TypeOf(std::string_view message);
    static std::optional<Hello> ReadJoin(std::string_view message); // id left 0
    static std::optional<Welcome> ReadWelcome(std::string_view message);
    static std::optional<RefuseReason> ReadRefuse(std::string_view message);
    static std::optional<Hello> ReadHello(std::string_view message);
    static std::optional<Member> ReadAnnounce(std::string_view message);
    static std::optional<std::string_view> ReadData(std::string_view message);
    static bool ReadBye(std::string_view message);
};
