#include "transports/SendBuddyMessage.h"

CSendBuddyMessage::CSendBuddyMessage(CMessageTarget* owner) : CUdpChannel(owner)
{
    Open(kBuddySendPort, kBuddyReceivePort, 0, Role::Sending);
}

CSendBuddyMessage::~CSendBuddyMessage()
{
    SetActive(false); // activation off; CUdpPort then deletes the object
}

int CSendBuddyMessage::OnDataIn(const char*, WORD, const char*, WORD)
{
    return 1; // a sending channel ignores what arrives
}
