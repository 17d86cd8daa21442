/*
 * Encodes and decodes the name service's datagrams byte by byte. Encode writes the 10-byte header
 * and then length-prefixed names through PutName. It returns an empty vector when a field would
 * break the layout. Decode checks the header, then reads names with TakeName, which advances a
 * shared position, and it rejects a datagram with bytes missing or left over.
 */
#include "platform/mailslot/NameServicePacket.h"

#include <arpa/inet.h>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'T', 'W', 'N', 'S'};
// 4 magic bytes, 1 version, 1 kind and a 4-byte nonce.
constexpr std::size_t kFixedHeader = 10; // magic, version, kind, nonce

bool IsValidName(const CString& name, bool mayBeEmpty)
{
    // The length limit keeps each name within its one-byte prefix. Bytes 0x80 and above pass, so
    // UTF-8 text is allowed.
    if (name.size() > CNameServicePacket::kMaxNameLength || (!mayBeEmpty && name.empty()))
        return false;
    for (unsigned char ch : name) {
        if (ch < 0x20 || ch == 0x7F)
            return false;
    }
    return true;
}

void PutName(std::vector<std::uint8_t>& out, const CString& name)
{
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

// Reads a length-prefixed name at pos, moving pos past it; nullopt when it runs
// past the end or breaks the name rules.
std::optional<CString> TakeName(const std::uint8_t* bytes, std::size_t size, std::size_t& pos,
                                bool mayBeEmpty)
{
    if (pos >= size)
        return std::nullopt;
    // pos < size was checked above, so after the increment pos is at most size and size - pos
    // cannot wrap.
    const std::size_t length = bytes[pos++];
    if (length > size - pos)
        return std::nullopt;
    CString name(reinterpret_cast<const char*>(bytes + pos), length);
    pos += length;
    if (!IsValidName(name, mayBeEmpty))
        return std::nullopt;
    return name;
}

} // namespace

CNameServicePacket CNameServicePacket::MakeQuery(std::uint32_t nonce, const CString& wanted)
{
    CNameServicePacket packet;
    packet.kind = query;
    packet.nonce = nonce;
    packet.computerName = wanted;
    return packet;
}

CNameServicePacket CNameServicePacket::MakeAnswer(std::uint32_t nonce, const CString& computerName,
                                                  const CString& workgroup, const CString& address)
{
    CNameServicePacket packet;
    packet.kind = answer;
    packet.nonce = nonce;
    packet.computerName = computerName;
    packet.workgroup = workgroup;
    packet.address = address;
    return packet;
}

std::vector<std::uint8_t> CNameServicePacket::Encode() const
{
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    out.push_back(kVersion);
    out.push_back(kind);
    // Little-endian: nonce 0x12345678 is written as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(nonce >> shift));
    if (kind == query) {
        if (!IsValidName(computerName, true))
            return {};
        PutName(out, computerName);
        // Padded to 48 bytes. The longest answer is 10+1+15+1+15+4 = 46 bytes, so an answer is
        // never larger than its query.
        out.resize(kQuerySize, 0);
        return out;
    }
    in_addr binary{};
    if (kind != answer || !IsValidName(computerName, false) || !IsValidName(workgroup, true) ||
        ::inet_pton(AF_INET, address.c_str(), &binary) != 1)
        return {};
    PutName(out, computerName);
    PutName(out, workgroup);
    // inet_pton already left s_addr in network order, so it is copied as it is.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&binary.s_addr);
    out.insert(out.end(), raw, raw + 4);
    return out;
}

std::optional<CNameServicePacket> CNameServicePacket::Decode(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // At least 11 bytes guarantees that the header and the first name's length byte can be read
    // before anything else.
    if (!bytes || size < kFixedHeader + 1 || std::memcmp(bytes, kMagic, sizeof kMagic) != 0 ||
        bytes[4] != kVersion)
        return std::nullopt;
    CNameServicePacket packet;
    packet.nonce = 0;
    for (int i = 0; i < 4; ++i)
        packet.nonce |= static_cast<std::uint32_t>(bytes[6 + i]) << (8 * i);
    std::size_t pos = kFixedHeader;
    if (bytes[5] == query) {
        if (size != kQuerySize)
            return std::nullopt;
        packet.kind = query;
        auto wanted = TakeName(bytes, size, pos, true);
        if (!wanted)
            return std::nullopt;
        // The padding must be zero, so each query has exactly one accepted byte form.
        for (std::size_t i = pos; i < size; ++i) {
            if (bytes[i] != 0)
                return std::nullopt;
        }
        packet.computerName = *wanted;
        return packet;
    }
    if (bytes[5] != answer)
        return std::nullopt;
    packet.kind = answer;
    auto name = TakeName(bytes, size, pos, false);
    if (!name)
        return std::nullopt;
    auto workgroup = TakeName(bytes, size, pos, true);
    // Exactly the 4 address bytes must remain after the workgroup.
    if (!workgroup || size - pos != 4)
        return std::nullopt;
    in_addr binary{};
    std::memcpy(&binary.s_addr, bytes + pos, 4);
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &binary, text, sizeof text))
        return std::nullopt;
    packet.computerName = *name;
    packet.workgroup = *workgroup;
    packet.address = text;
    return packet;
}
