// A copy of the program's UDP side for the test between processes: all six
// channels on the own address ($TANDEMWISP_ADDRESS), datagrams to the peer on
// each pair, and what arrived printed on standard output.
//
//     udp_peer <peer address>
//
// Prints "READY <own address>" once its channels are bound, waits for a line
// on standard input, sends, then prints "RECV <message number> <text>" for
// each datagram that arrived (four expected, within ten seconds) and "DONE".
// Exits 0 when all four arrived.

#include "platform/base/MessageQueue.h"
#include "platform/base/Network.h"
#include "transports/ReceiveBuddyMessage.h"
#include "transports/ReceivePrivateChatMessage.h"
#include "transports/ReceiveUDPMessage.h"
#include "transports/SendBuddyMessage.h"
#include "transports/SendPrivateChatMessage.h"
#include "transports/SendUDPMessage.h"

#include <chrono>
#include <cstdio>

namespace {

int Send(CUdpPort& sender, WORD port, const char* host, const CString& text)
{
    sender.SetRemotePort(port);
    sender.SetRemoteHost(host);
    return sender.SendData(text.c_str(), text.GetLength());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !HasFixedOwnAddress()) {
        std::fprintf(stderr, "usage: TANDEMWISP_ADDRESS=<own address> udp_peer <peer address>\n");
        return 2;
    }
    const char* peer = argv[1];
    const CString own = GetOwnIPAddress();

    CMessageQueue owner;
    CReceiveUDPMessage popupIn(&owner);
    CSendUDPMessage popupOut(&owner);
    CReceiveBuddyMessage buddyIn(&owner);
    CSendBuddyMessage buddyOut(&owner);
    CReceivePrivateChatMessage chatIn(&owner);
    CSendPrivateChatMessage chatOut(&owner);

    std::printf("READY %s\n", own.c_str());
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;

    int failed = 0;
    failed += Send(popupOut, kPopupReceivePort, peer, own + " pop-up") != 0;
    failed += Send(popupOut, kPopupReceivePort, peer, "<{[TAG]}>PE:" + own) != 0;
    failed += Send(buddyOut, kBuddyReceivePort, peer, own + " buddy") != 0;
    failed += Send(chatOut, kPrivateChatReceivePort, peer, own + " chat") != 0;

    int received = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received < 4) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const auto message = owner.Wait(left);
        if (!message)
            break;
        const CReceivedText* text = message->Payload<CReceivedText>();
        std::printf("RECV %u %s from %s\n", message->message, text ? text->text.c_str() : "(no text)",
                    text ? text->sourceAddress.c_str() : "");
        ++received;
    }
    std::printf("DONE\n");
    std::fflush(stdout);
    return failed == 0 && received == 4 ? 0 : 1;
}
