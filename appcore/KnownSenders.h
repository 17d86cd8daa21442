#pragma once

#include "platform/base/String.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>

// The senders this copy knows, by address: the IP addresses of the address
// book's persons and of the buddies (a sender whose message the user stored
// or deleted joins the address book unless the options say otherwise). The
// received list keeps most of its room for them. The files are read when
// first asked and again only when either changed, looked at no more than
// once a second, so a flood of pop-ups costs a lookup each.
class CKnownSenders
{
public:
    bool IsKnown(const CString& address);

private:
    struct Stamp
    {
        bool exists = false;
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const CString& path);
    void Reload();

    std::set<CString> m_addresses;
    bool m_bLooked = false;
    std::chrono::steady_clock::time_point m_lastLook;
    Stamp m_book;
    Stamp m_buddies;
};
