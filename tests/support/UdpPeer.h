#pragma once

// A plain UDP socket standing for a peer in the tests: it binds an address
// and port of its own, sends datagrams and waits for the ones that come.
// Only POSIX and the standard library, so tests of every layer can use it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CUdpPeer
{
public:
    // Binds address:port (port 0 takes any free one), with SO_REUSEADDR so it
    // may share the port with another socket that set it too (one bound to
    // every address). Bound() says whether the bind worked.
    CUdpPeer(const char* address, unsigned short port)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in at = Address(address, port);
        m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    }
    ~CUdpPeer() { ::close(m_fd); }
    CUdpPeer(const CUdpPeer&) = delete;
    CUdpPeer& operator=(const CUdpPeer&) = delete;

    bool Bound() const { return m_bound; }

    static sockaddr_in Address(const char* address, unsigned short port)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &at.sin_addr);
        return at;
    }

    void SendTo(const sockaddr_in& to, std::string_view datagram)
    {
        ::sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to);
    }
    void SendTo(const char* address, unsigned short port, std::string_view datagram)
    {
        SendTo(Address(address, port), datagram);
    }

    // The next datagram, or nothing within timeout. A test whose sender needs
    // the Qt event loop to run passes betweenLooks (e.g. one that runs its
    // events): it is then called between looks a few milliseconds apart.
    std::optional<std::string> Receive(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                       const std::function<void()>& betweenLooks = {})
    {
        using std::chrono::milliseconds;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const milliseconds left = std::max(
                std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()),
                milliseconds(0));
            const milliseconds look = betweenLooks ? std::min(left, milliseconds(10)) : left;
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(look.count())) > 0)
                return ReadOne();
            if (left <= look)
                return std::nullopt;
            betweenLooks(); // only a look cut short by betweenLooks ends before the deadline
        }
    }

    // Everything that arrives until nothing has come for `quiet`.
    std::vector<std::string> Drain(std::chrono::milliseconds quiet)
    {
        std::vector<std::string> all;
        while (auto got = Receive(quiet))
            all.push_back(std::move(*got));
        return all;
    }

    // Where the last datagram received came from, to answer it.
    const sockaddr_in& LastSender() const { return m_lastSender; }

private:
    std::optional<std::string> ReadOne()
    {
        char buffer[65536];
        socklen_t length = sizeof m_lastSender;
        const ssize_t got =
            ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&m_lastSender), &length);
        if (got < 0)
            return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(got));
    }

    int m_fd = -1;
    bool m_bound = false;
    sockaddr_in m_lastSender{};
};
