// A presence datagram as the buddy window receives it, with the address it
// came from. The first byte chooses the source address (its low three bits:
// one of a few well-formed and malformed texts) and the receive mode (the
// next three); the rest is the datagram. An answer goes only to the
// datagram's own source and is never longer than a tag and the longest
// address; a status names only the address the answer came from.
#include "FuzzInput.h"

#include "appcore/BuddyPresence.h"

#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const kSources[] = {"10.0.0.7", "127.0.0.1", "", "10.0.0", "256.1.1.1", "01.2.3.4"};
    FuzzInput::Reader input(data, size);
    const std::uint8_t choice = input.Byte();
    const CString source = kSources[(choice & 7) % std::size(kSources)];
    const int mode = (choice >> 3) % 6;
    const std::string_view rest = input.Rest();
    const CString datagram(rest.data(), rest.size());
    const CString ownIP = "10.0.0.1";

    if (const auto reply = CBuddyPresence::AnswerFor(datagram, source, mode, ownIP)) {
        Require(reply->to == source && CBuddyPresence::IsDottedIPv4(source));
        Require(reply->text.size() <= static_cast<std::size_t>(CBuddyPresence::kTagLength) + 15);
    }
    if (const auto status = CBuddyPresence::StatusOf(datagram, source)) {
        Require(status->address == source && CBuddyPresence::IsDottedIPv4(source));
        Require(status->image >= CBuddyPresence::kImageAbsent && status->image <= CBuddyPresence::kImageDeny);
    }
    CBuddyPresence::IsDottedIPv4(datagram);
    return 0;
}
