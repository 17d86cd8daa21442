/*
 * Builds and checks the byte layout of a game lobby's datagrams. Discovery uses a query and an
 * answer, each starting with a 10-byte header: four magic bytes, the version, the type and a
 * 32-bit nonce. Session messages (join, welcome, refuse, hello, announce, data, bye) carry only a
 * leading type byte. Writer appends big-endian fields to a string. Reader consumes a view with
 * sticky failure, so each Read function decodes every field first and then rejects the whole
 * message with one test, returning std::nullopt.
 */
#include "platform/play/PlayPacket.h"

#include <cstring>
#include <set>

namespace {

constexpr char kMagic[4] = {'T', 'W', 'P', 'L'};
constexpr std::uint8_t kVersion = 2; // 2: queries padded, answers no longer than a query

// Numbers are written high byte first, so U32(0x01020304) appends 01 02 03 04.
class Writer
{
public:
    void U8(std::uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void U16(std::uint16_t value)
    {
        U8(static_cast<std::uint8_t>(value >> 8));
        U8(static_cast<std::uint8_t>(value));
    }
    void U32(std::uint32_t value)
    {
        U16(static_cast<std::uint16_t>(value >> 16));
        U16(static_cast<std::uint16_t>(value));
    }
    void Bytes(std::string_view bytes) { m_bytes.append(bytes); }
    void Guid(const CPlayGuid& guid) { m_bytes.append(reinterpret_cast<const char*>(guid.bytes.data()), 16); }
    // Callers pass names already cut to kPlayMaxNameBytes.
    void Name(const CString& name)
    {
        // The length is cast to one byte, so a longer name would wrap its length; this is why
        // callers must cut names first.
        U8(static_cast<std::uint8_t>(name.size()));
        Bytes(name);
    }
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Every read checks what is left first; after a failed read the reader stays
// failed, so a message is refused as a whole.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_ok && m_bytes.empty(); }

    // After a failure every read returns 0 or an empty view, so the callers' later field reads
    // need no checks of their own.
    std::uint8_t U8()
    {
        if (!Need(1))
            return 0;
        const auto value = static_cast<std::uint8_t>(m_bytes[0]);
        m_bytes.remove_prefix(1);
        return value;
    }
    std::uint16_t U16()
    {
        const std::uint16_t high = U8();
        return static_cast<std::uint16_t>(high << 8 | U8());
    }
    std::uint32_t U32()
    {
        const std::uint32_t high = U16();
        return high << 16 | U16();
    }
    std::string_view Bytes(std::size_t count)
    {
        if (!Need(count))
            return {};
        const std::string_view bytes = m_bytes.substr(0, count);
        m_bytes.remove_prefix(count);
        return bytes;
    }
    // Takes everything left and empties the reader, so AtEnd is true afterwards unless an earlier
    // read failed; a failed reader yields an empty view.
    std::string_view Rest()
    {
        // The view points into the caller's buffer, so it must not outlive the datagram.
        const std::string_view rest = m_ok ? m_bytes : std::string_view{};
        m_bytes = {};
        return rest;
    }
    CPlayGuid Guid()
    {
        CPlayGuid guid;
        const std::string_view bytes = Bytes(16);
        // On failure the guid is left as CPlayGuid's default rather than partly copied.
        if (m_ok)
            std::memcpy(guid.bytes.data(), bytes.data(), 16);
        return guid;
    }
    CString Name()
    {
        const std::size_t length = U8();
        const std::string_view name = Bytes(length);
        // Empty names, names over kPlayMaxNameBytes and names holding a NUL byte all fail the
        // message, even though the bytes themselves were present.
        if (m_ok && (length == 0 || length > kPlayMaxNameBytes || name.find('\0') != std::string_view::npos))
            m_ok = false;
        return m_ok ? CString(name) : CString();
    }
    void Fail() { m_ok = false; }

private:
    bool Need(std::size_t count)
    {
        if (m_ok && m_bytes.size() < count)
            m_ok = false;
        return m_ok;
    }

    std::string_view m_bytes;
    bool m_ok = true;
};

void Header(Writer& writer, CPlayPacket::Type type, std::uint32_t nonce)
{
    writer.Bytes(std::string_view(kMagic, 4));
    writer.U8(kVersion);
    writer.U8(type);
    writer.U32(nonce);
}

// All four fields are read before anything is tested; a short datagram fails the reader and makes
// Ok false.
bool ReadHeader(Reader& reader, CPlayPacket::Type type, std::uint32_t& nonce)
{
    const std::string_view magic = reader.Bytes(4);
    const std::uint8_t version = reader.U8();
    const std::uint8_t got = reader.U8();
    nonce = reader.U32();
    return reader.Ok() && magic == std::string_view(kMagic, 4) && version == kVersion && got == type;
}

void WriteMember(Writer& writer, const CPlayPacket::Member& member)
{
    writer.U32(member.id);
    writer.Name(member.name);
    writer.U32(member.ip);
    writer.U16(member.port);
}

CPlayPacket::Member ReadMember(Reader& reader)
{
    CPlayPacket::Member member;
    member.id = reader.U32();
    member.name = reader.Name();
    member.ip = reader.U32();
    member.port = reader.U16();
    // Id 0 and port 0 are refused, which lets ReadWelcome also use ids to spot duplicates.
    if (member.id == 0 || member.port == 0)
        reader.Fail();
    return member;
}

// Consumes the type byte, and fails the reader when it is missing or differs from the expected
// type.
Reader MessageReader(std::string_view message, CPlayPacket::Type type)
{
    Reader reader(message);
    if (reader.U8() != type)
        reader.Fail();
    return reader;
}

} // namespace

std::string CPlayPacket::MakeQuery(std::uint32_t nonce)
{
    Writer writer;
    Header(writer, kQuery, nonce);
    std::string query = writer.Take();
    // Zero bytes pad the query to exactly kQuerySize, and ReadQuery insists on that size and on
    // the zeros.
    query.resize(kQuerySize, '\0');
    return query;
}

std::string CPlayPacket::MakeAnswer(const Answer& answer)
{
    Writer writer;
    Header(writer, kAnswer, answer.nonce);
    writer.Guid(answer.instance);
    writer.U16(answer.port);
    writer.U16(answer.maxPlayers);
    writer.Name(answer.name);
    writer.U8(answer.playerCount);
    std::string head = writer.Take();
    // The running size starts with the head plus one byte for the count of listed names. For
    // example, a 30-byte head gives 31, and a 5-byte name adds 6 to make 37; that name is listed
    // only if 37 does not exceed kQuerySize.
    std::size_t size = head.size() + 1;
    std::size_t listed = 0;
    // Names stop at playerCount as well, and the loop stops at the first name that does not fit,
    // so the list is always a prefix of answer.players.
    while (listed < answer.players.size() && listed < answer.playerCount &&
           size + 1 + answer.players[listed].size() <= kQuerySize)
        size += 1 + answer.players[listed++].size();
    Writer names;
    names.U8(static_cast<std::uint8_t>(listed));
    for (std::size_t i = 0; i < listed; ++i)
        names.Name(answer.players[i]);
    return head + names.Take();
}

std::optional<CPlayPacket::Query> CPlayPacket::ReadQuery(std::string_view datagram)
{
    Reader reader(datagram);
    Query query;
    // Any size other than kQuerySize is refused before parsing.
    if (datagram.size() != kQuerySize || !ReadHeader(reader, kQuery, query.nonce))
        return std::nullopt;
    const std::string_view padding = reader.Rest();
    if (padding.find_first_not_of('\0') != std::string_view::npos)
        return std::nullopt;
    return query;
}

std::optional<CPlayPacket::Answer> CPlayPacket::ReadAnswer(std::string_view datagram)
{
    Reader reader(datagram);
    Answer answer;
    if (!ReadHeader(reader, kAnswer, answer.nonce))
        return std::nullopt;
    answer.instance = reader.Guid();
    answer.port = reader.U16();
    answer.maxPlayers = reader.U16();
    answer.name = reader.Name();
    answer.playerCount = reader.U8();
    const std::size_t listed = reader.U8();
    for (std::size_t i = 0; i < listed && reader.Ok(); ++i)
        answer.players.push_back(reader.Name());
    // The size test keeps answers no longer than a query; listed may be below playerCount because
    // MakeAnswer drops names that do not fit.
    if (!reader.AtEnd() || datagram.size() > kQuerySize || answer.instance.IsNull() || answer.port == 0 ||
        answer.maxPlayers < 2 || answer.maxPlayers > kPlayMaxPlayers ||
        answer.playerCount > answer.maxPlayers || listed > answer.playerCount)
        return std::nullopt;
    return answer;
}

std::string CPlayPacket::MakeJoin(const CPlayGuid& instance, const CString& name)
{
    Writer writer;
    writer.U8(kJoin);
    writer.Guid(instance);
    writer.Name(name);
    return writer.Take();
}

std::string CPlayPacket::MakeWelcome(const Welcome& welcome)
{
    Writer writer;
    writer.U8(kWelcome);
    writer.Guid(welcome.instance);
    writer.U32(welcome.yourId);
    writer.U32(welcome.hostId);
    writer.U16(welcome.maxPlayers);
    writer.Name(welcome.roomName);
    writer.U8(static_cast<std::uint8_t>(welcome.members.size()));
    for (const Member& member : welcome.members)
        WriteMember(writer, member);
    return writer.Take();
}

std::string CPlayPacket::MakeRefuse(RefuseReason reason)
{
    Writer writer;
    writer.U8(kRefuse);
    writer.U8(reason);
    return writer.Take();
}

std::string CPlayPacket::MakeHello(const Hello& hello)
{
    Writer writer;
    writer.U8(kHello);
    writer.Guid(hello.instance);
    writer.U32(hello.id);
    writer.Name(hello.name);
    return writer.Take();
}

std::string CPlayPacket::MakeAnnounce(const Member& member)
{
    Writer writer;
    writer.U8(kAnnounce);
    WriteMember(writer, member);
    return writer.Take();
}

std::string CPlayPacket::MakeData(std::string_view data)
{
    Writer writer;
    writer.U8(kData);
    writer.Bytes(data);
    return writer.Take();
}

std::string CPlayPacket::MakeBye()
{
    Writer writer;
    writer.U8(kBye);
    return writer.Take();
}

std::optional<CPlayPacket::Type> CPlayPacket::TypeOf(std::string_view message)
{
    if (message.empty())
        return std::nullopt;
    // Any byte value is returned, including ones that match no Type, so callers must check it
    // against the types they handle.
    return static_cast<Type>(static_cast<std::uint8_t>(message[0]));
}

std::optional<CPlayPacket::Hello> CPlayPacket::ReadJoin(std::string_view message)
{
    Reader reader = MessageReader(message, kJoin);
    // A join reuses Hello, but only instance and name are read; id keeps its default.
    Hello join;
    join.instance = reader.Guid();
    join.name = reader.Name();
    if (!reader.AtEnd())
        return std::nullopt;
    return join;
}

std::optional<CPlayPacket::Welcome> CPlayPacket::ReadWelcome(std::string_view message)
{
    Reader reader = MessageReader(message, kWelcome);
    Welcome welcome;
    welcome.instance = reader.Guid();
    welcome.yourId = reader.U32();
    welcome.hostId = reader.U32();
    welcome.maxPlayers = reader.U16();
    welcome.roomName = reader.Name();
    const std::size_t count = reader.U8();
    // The set is seeded with the joiner's own id, so a member carrying that id fails the message
    // just as a repeated id does.
    std::set<DPID> ids{welcome.yourId};
    bool hostListed = false;
    for (std::size_t i = 0; i < count && reader.Ok(); ++i) {
        welcome.members.push_back(ReadMember(reader));
        // The host must appear among the members, and because the joiner's id cannot also be a
        // member, hostId never equals yourId in an accepted welcome.
        hostListed = hostListed || welcome.members.back().id == welcome.hostId;
        if (!ids.insert(welcome.members.back().id).second)
            reader.Fail(); // an id twice, or the joiner's own id among the others
    }
    // count + 1 counts the listed members plus the joiner. For example, with maxPlayers 4, at most
    // 3 members may be listed.
    if (!reader.AtEnd() || welcome.yourId == 0 || !hostListed || welcome.maxPlayers < 2 ||
        welcome.maxPlayers > kPlayMaxPlayers || count + 1 > welcome.maxPlayers)
        return std::nullopt;
    return welcome;
}

std::optional<CPlayPacket::RefuseReason> CPlayPacket::ReadRefuse(std::string_view message)
{
    Reader reader = MessageReader(message, kRefuse);
    const std::uint8_t reason = reader.U8();
    // Only the two known reasons pass; any other byte is refused.
    if (!reader.AtEnd() || (reason != kRefuseFull && reason != kRefuseNoRoom))
        return std::nullopt;
    return static_cast<RefuseReason>(reason);
}

std::optional<CPlayPacket::Hello> CPlayPacket::ReadHello(std::string_view message)
{
    Reader reader = MessageReader(message, kHello);
    Hello hello;
    hello.instance = reader.Guid();
    hello.id = reader.U32();
    hello.name = reader.Name();
    if (!reader.AtEnd() || hello.id == 0)
        return std::nullopt;
    return hello;
}

std::optional<CPlayPacket::Member> CPlayPacket::ReadAnnounce(std::string_view message)
{
    Reader reader = MessageReader(message, kAnnounce);
    Member member = ReadMember(reader);
    if (!reader.AtEnd())
        return std::nullopt;
    return member;
}

std::optional<std::string_view> CPlayPacket::ReadData(std::string_view message)
{
    Reader reader = MessageReader(message, kData);
    const std::string_view data = reader.Rest();
    // Data carries its payload without a length field: everything after the type byte is the
    // payload, up to kPlayMaxMessageBytes.
    if (!reader.Ok() || data.size() > kPlayMaxMessageBytes)
        return std::nullopt;
    return data;
}

bool CPlayPacket::ReadBye(std::string_view message)
{
    Reader reader = MessageReader(message, kBye);
    // A bye is the type byte alone, and any trailing byte makes AtEnd false.
    return reader.AtEnd();
}
