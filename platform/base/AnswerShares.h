#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

// Whether a datagram service may answer one more query now. Any datagram can
// ask, and its source address can be forged, so the answers are limited: at
// most perSecond in all, and of them at most perAddress to any one address.
// One address asking without end then draws only its own share, and the
// answers left stay for everyone else; no address, forged or not, can be sent
// more than its share. Each limit is a bucket that fills up again evenly over
// a second, so a burst of up to the limit is answered at once.
//
// The shares of at most maxAddresses addresses are kept. When the table is
// full, the shares unused for a second (filled up again, so as good as none)
// are forgotten; while every one of them is in use, a new address gets no
// answer, as the answers of that second are spent anyway.
//
// Not locked: for the one thread that reads the service's socket.
class CAnswerShares
{
public:
    using Clock = std::chrono::steady_clock;

    CAnswerShares(int perSecond, int perAddress, std::size_t maxAddresses);

    // True when an answer may go to address (IPv4, host order) now; it is
    // then counted as sent. False when it is to be dropped.
    bool Take(std::uint32_t address, Clock::time_point now = Clock::now());

private:
    struct Bucket
    {
        double tokens = 0;
        Clock::time_point time;
    };
    static void Refill(Bucket& bucket, int perSecond, Clock::time_point now);

    const int m_perSecond;
    const int m_perAddress;
    const std::size_t m_maxAddresses;
    Bucket m_all;
    std::unordered_map<std::uint32_t, Bucket> m_shares;
};
