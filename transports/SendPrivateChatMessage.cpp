#include "transports/SendPrivateChatMessage.h"

CSendPrivateChatMessage::CSendPrivateChatMessage(CMessageTarget* owner) : CUdpChannel(owner)
{
    Open(kPrivateChatSendPort, kPrivateChatReceivePort, 0, Role::Sending);
}

CSendPrivateChatMessage::~CSendPrivateChatMessage()
{
    SetActive(false); // activation off; CUdpPort then deletes the object
}

int CSendPrivateChatMessage::OnDataIn(const char*, WORD, const char*, WORD)
{
    return 1; // a sending channel ignores what arrives
}
