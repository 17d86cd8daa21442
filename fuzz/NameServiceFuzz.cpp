// A datagram on the name-service port: a query or an answer.
#include "FuzzInput.h"

#include "platform/mailslot/NameServicePacket.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto packet = CNameServicePacket::Decode(data, size);
    if (!packet)
        return 0;
    // What was taken follows the layout: written again it is the same size,
    // and reads back the same.
    const std::vector<std::uint8_t> again = packet->Encode();
    if (again.size() != size)
        std::abort();
    const auto reread = CNameServicePacket::Decode(again.data(), again.size());
    if (!reread || reread->kind != packet->kind || reread->nonce != packet->nonce ||
        reread->computerName != packet->computerName || reread->workgroup != packet->workgroup ||
        reread->address != packet->address)
        std::abort();
    if (packet->kind == CNameServicePacket::query) {
        // The largest answer a copy can give is no larger than the query.
        const CString longest(CNameServicePacket::kMaxNameLength, 'W');
        const auto answer =
            CNameServicePacket::MakeAnswer(packet->nonce, longest, longest, "255.255.255.255").Encode();
        if (answer.empty() || answer.size() > size)
            std::abort();
    }
    return 0;
}
