// Datagrams on the mailslot port, from a few senders, put together into texts
// as the mailslot's reader does. The input is a list of datagrams: a sender
// byte, a length byte and that many bytes (up to a whole packet) each.
#include "FuzzInput.h"

#include "transports/MailSlot.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput::Reader input(data, size);
    CMailSlot slot(nullptr, false);
    std::size_t bytesIn = 0;
    std::size_t datagrams = 0;
    while (!input.AtEnd()) {
        const std::uint8_t sender = input.Byte();
        // Lengths past 255 come from a second byte, so a whole packet fits.
        std::size_t length = input.Byte();
        if (length == 255)
            length += input.Byte();
        const std::string_view bytes = input.Slice(length);
        CMailslotDatagram datagram;
        datagram.data.assign(bytes.begin(), bytes.end());
        datagram.senderAddress = StringFormat("127.0.0.%u", 1u + (sender & 3u));
        datagram.senderPort = static_cast<unsigned short>(40000 + (sender >> 2 & 3u));
        slot.TakeDatagram(datagram);
        bytesIn += bytes.size();
        ++datagrams;
    }

    // What is queued is no more than came: each text a piece of the bytes
    // received, plus at most the note of an incomplete message.
    const std::size_t noteRoom = std::strlen(CMailSlot::kIncompleteNote) + 40;
    std::size_t queued = 0;
    for (;;) {
        CString source;
        const CString text = slot.GetNextMessage(&source);
        if (text == CMailSlot::kNoMessage && source.IsEmpty())
            break;
        if (text.size() > bytesIn + noteRoom || source.Left(8) != "127.0.0." || ++queued > datagrams)
            std::abort();
    }
    return 0;
}
