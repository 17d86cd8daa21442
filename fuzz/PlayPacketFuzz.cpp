// A discovery datagram or a message between the members of a chat room, read
// by every reader of the session layer. What a reader takes, written again,
// is the very input: a reader never skips, pads or reads past bytes. A query
// never brings an answer larger than itself.
#include "FuzzInput.h"

#include "platform/play/PlayPacket.h"

#include <cstdlib>
#include <string_view>

namespace {

void RequireSame(const std::string& written, std::string_view input)
{
    if (written != input)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto query = CPlayPacket::ReadQuery(input)) {
        RequireSame(CPlayPacket::MakeQuery(query->nonce), input);
        // The answer of the fullest room, all names as long as they may be,
        // is no larger than the query.
        CPlayPacket::Answer largest;
        largest.nonce = query->nonce;
        largest.instance.bytes.fill(1);
        largest.port = kPlayFirstLinkPort;
        largest.maxPlayers = kPlayMaxPlayers;
        largest.name = CString(kPlayMaxNameBytes, 'r');
        largest.playerCount = kPlayMaxPlayers;
        largest.players.assign(kPlayMaxPlayers, CString(kPlayMaxNameBytes, 'p'));
        const std::string answer = CPlayPacket::MakeAnswer(largest);
        if (answer.size() > input.size() || !CPlayPacket::ReadAnswer(answer))
            std::abort();
    }
    if (const auto answer = CPlayPacket::ReadAnswer(input))
        RequireSame(CPlayPacket::MakeAnswer(*answer), input);

    CPlayPacket::TypeOf(input);
    if (const auto join = CPlayPacket::ReadJoin(input))
        RequireSame(CPlayPacket::MakeJoin(join->instance, join->name), input);
    if (const auto welcome = CPlayPacket::ReadWelcome(input))
        RequireSame(CPlayPacket::MakeWelcome(*welcome), input);
    if (const auto reason = CPlayPacket::ReadRefuse(input))
        RequireSame(CPlayPacket::MakeRefuse(*reason), input);
    if (const auto hello = CPlayPacket::ReadHello(input))
        RequireSame(CPlayPacket::MakeHello(*hello), input);
    if (const auto member = CPlayPacket::ReadAnnounce(input))
        RequireSame(CPlayPacket::MakeAnnounce(*member), input);
    if (const auto message = CPlayPacket::ReadData(input))
        RequireSame(CPlayPacket::MakeData(*message), input);
    if (CPlayPacket::ReadBye(input))
        RequireSame(CPlayPacket::MakeBye(), input);
    return 0;
}
