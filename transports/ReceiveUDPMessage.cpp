#include "transports/ReceiveUDPMessage.h"

#include "core/ControlTag.h"
#include "core/UserMessages.h"

CReceiveUDPMessage::CReceiveUDPMessage(CMessageTarget* owner) : CUdpChannel(owner)
{
    Open(kPopupReceivePort, kPopupSendPort, kPopupBufferSize, Role::Receiving);
}

CReceiveUDPMessage::~CReceiveUDPMessage()
{
    SetActive(false); // activation off; CUdpPort then deletes the object
}

int CReceiveUDPMessage::OnDataIn(const char* data, WORD length, const char* sourceAddress, WORD)
{
    // Classified by the text the owner will see (up to the first zero byte).
    const bool tagged = ControlTag::IsTag(data, length);
    AddText(tagged ? WM_UDP_CONTROL_TAG : WM_UDP_POPUP_MESSAGE, data, length, sourceAddress);
    return 1;
}
