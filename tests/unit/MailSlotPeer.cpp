// A copy of the mailslot end for tests between real processes. Its address,
// computer name and peers come from the environment.
//
//   mailslot_peer echo REPLY-TO   waits for one text, prints "GOT <text>" and
//                                 sends "echo:<text>" to computer REPLY-TO
//   mailslot_peer send TO TEXT    sends TEXT to computer TO, waits for one
//                                 text and prints "GOT <text>"
// Both print "READY" once their mailslot is open. Exit code 0 on success.
#include "core/UserMessages.h"
#include "platform/base/MessageQueue.h"
#include "transports/MailSlot.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

std::optional<CString> AwaitText(CMessageQueue& owner, CMailSlot& slot)
{
    auto message = owner.Wait(std::chrono::seconds(30));
    if (!message || message->message != WM_MAILSLOT_MESSAGE)
        return std::nullopt;
    CString text = slot.GetNextMessage();
    std::printf("GOT %s\n", text.c_str());
    std::fflush(stdout);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    CMessageQueue owner;
    CMailSlot slot(&owner);
    if (!slot.IsSlotOpen())
        return 3;
    std::printf("READY\n");
    std::fflush(stdout);
    if (std::strcmp(argv[1], "echo") == 0) {
        const auto text = AwaitText(owner, slot);
        if (!text)
            return 4;
        slot.SendTo(argv[2], "echo:" + *text);
        return slot.WaitForDeliveries(std::chrono::seconds(30)) ? 0 : 5;
    }
    if (std::strcmp(argv[1], "send") == 0 && argc >= 4) {
        slot.SendTo(argv[2], argv[3]);
        return AwaitText(owner, slot) ? 0 : 4;
    }
    return 2;
}
