#include "transports/SendUDPMessage.h"

CSendUDPMessage::CSendUDPMessage(CMessageTarget* owner) : CUdpChannel(owner)
{
    Open(kPopupSendPort, kPopupReceivePort, 0, Role::Sending);
}

CSendUDPMessage::~CSendUDPMessage()
{
    SetActive(false); // activation off; CUdpPort then deletes the object
}

int CSendUDPMessage::OnDataIn(const char*, WORD, const char*, WORD)
{
    return 1; // a sending channel ignores what arrives
}
