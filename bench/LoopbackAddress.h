#pragma once

// The benchmarks' peers talk to the copies under test on 127.0.0.x.
#include <cstdint>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>

// The IPv4 socket address of a dotted address and a port.
inline sockaddr_in At(const std::string& address, std::uint16_t port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    return at;
}
