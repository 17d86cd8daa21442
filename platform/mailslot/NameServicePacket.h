#pragma once

#include "platform/base/String.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A datagram of the LAN name service.
//
// Every datagram starts with "TWNS", a version byte (1) and a kind byte, then a
// 32-bit nonce (little-endian) that an answer copies from its query.
//
// Query (always exactly kQuerySize bytes, zero-padded, so that an answer is
// never larger than the query that caused it): wanted-name length (0-15) and
// the wanted name. An empty name asks every copy; otherwise only the copy
// whose computer name or workgroup matches (without case) answers.
//
// Answer (exactly as long as its fields): computer-name length (1-15) and
// name, workgroup length (0-15) and workgroup, 4 bytes of IPv4 address in
// network order.
//
// Names are at most 15 bytes and hold no control characters. Decode accepts
// only datagrams that follow this layout to the byte.
struct CNameServicePacket
{
    enum Kind : std::uint8_t
    {
        query = 1,
        answer = 2,
    };

    static constexpr std::size_t kQuerySize = 48;
    static constexpr std::size_t kMaxNameLength = 15;
    static constexpr std::uint8_t kVersion = 1;

    Kind kind = query;
    std::uint32_t nonce = 0;
    CString computerName; // the wanted name in a query
    CString workgroup;    // answers only
    CString address;      // answers only: dotted IPv4

    // Empty when a field does not fit the layout.
    std::vector<std::uint8_t> Encode() const;
    static std::optional<CNameServicePacket> Decode(const void* data, std::size_t size);

    static CNameServicePacket MakeQuery(std::uint32_t nonce, const CString& wanted);
    static CNameServicePacket MakeAnswer(std::uint32_t nonce, const CString& computerName,
                                         const CString& workgroup, const CString& address);
};
