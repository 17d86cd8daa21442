/*
 * Receives private-chat lines on kPrivateChatReceivePort and batches each datagram's text and
 * sender address for the owner as WM_UDP_PRIVATE_CHAT_MESSAGE.
 */
#include "transports/ReceivePrivateChatMessage.h"

#include "core/UserMessages.h"

CReceivePrivateChatMessage::CReceivePrivateChatMessage(CMessageTarget* owner) : CUdpChannel(owner)
{
    // Buffer size 0 makes Open skip both buffer settings.
    Open(kPrivateChatReceivePort, kPrivateChatSendPort, 0, Role::Receiving);
}

CReceivePrivateChatMessage::~CReceivePrivateChatMessage()
{
    SetActive(false); // activation off; CUdpPort then deletes the object
}

int CReceivePrivateChatMessage::OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD)
{
    AddText(WM_UDP_PRIVATE_CHAT_MESSAGE, data, length, sourceAddress);
    return 1;
}
