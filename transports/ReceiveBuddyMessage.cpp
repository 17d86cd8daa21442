/*
 * Receives presence datagrams on kBuddyReceivePort and batches each one's text and sender address
 * for the owner as WM_UDP_BUDDY_MESSAGE.
 */
#include "transports/ReceiveBuddyMessage.h"

#include "core/UserMessages.h"

CReceiveBuddyMessage::CReceiveBuddyMessage(CMessageTarget* owner) : CUdpChannel(owner)
{
    Open(kBuddyReceivePort, kBuddySendPort, 0, Role::Receiving);
}

CReceiveBuddyMessage::~CReceiveBuddyMessage()
{
    SetActive(false); // activation off; CUdpPort then deletes the object
}

int CReceiveBuddyMessage::OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD)
{
    // Only batched here; OnDataInEnd posts it once the pass ends.
    AddText(WM_UDP_BUDDY_MESSAGE, data, length, sourceAddress);
    return 1;
}
