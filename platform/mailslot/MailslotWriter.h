#pragma once

#include "platform/base/String.h"
#include "platform/mailslot/MailslotPorts.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

class CNameService;

// The system resolver runs at most this many lookups at once, on threads of
// their own; a lookup that hangs keeps its place until it ends.
inline constexpr std::size_t kMaxHostLookups = 4;

// The mailslot of another computer, opened by name for writing. Each Write
// sends the message as one UDP datagram to every address the name stands for.
class CMailslotWriter
{
public:
    static constexpr std::chrono::milliseconds kNameServiceWait{500};
    static constexpr std::chrono::milliseconds kResolverWait{1000};

    CMailslotWriter();
    ~CMailslotWriter();
    CMailslotWriter(const CMailslotWriter&) = delete;
    CMailslotWriter& operator=(const CMailslotWriter&) = delete;

    // Resolves name (see ResolveMailslotName) with the shared name service,
    // giving up at deadline, and opens a socket on the own address. FALSE when
    // the name stands for no address or no socket can be opened.
    bool Open(const CString& name, unsigned short port = kMailslotPort,
              std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());
    // Opens for the given addresses, skipping resolution.
    bool OpenAddresses(const std::vector<CString>& addresses, unsigned short port = kMailslotPort);
    // One datagram to each address; TRUE when at least one was sent whole.
    bool Write(const void* data, std::size_t size);
    void Close();
    bool IsOpen() const;
    // The dotted addresses that Write sends to (empty when closed).
    std::vector<CString> GetAddresses() const;

private:
    // The socket and the addresses it writes to, defined with the sources so
    // that users of this header never compile asio.
    struct Io;

    std::unique_ptr<Io> m_io;
};

// The IPv4 addresses a mailslot name stands for: a dotted address itself;
// else the computer or workgroup of that name as the name service knows it or
// learns it within nameWait; else the system resolver's answer within
// resolverWait. Each wait ends at deadline at the latest. Empty when none.
std::vector<CString> ResolveMailslotName(
    const CString& name, CNameService* names, std::chrono::milliseconds nameWait,
    std::chrono::milliseconds resolverWait,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

// The system resolver's IPv4 addresses for a host name, given up after wait,
// which includes waiting for one of the kMaxHostLookups places (a lookup that
// hangs is left to finish on its own thread).
std::vector<CString> ResolveHostName(const CString& name, std::chrono::milliseconds wait);

// How many system resolver lookups are running now.
std::size_t HostLookupsInFlight();
