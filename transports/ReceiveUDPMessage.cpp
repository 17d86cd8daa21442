#include "transports/ReceiveUDPMessage.h"

#include "core/UserMessages.h"

#include <cstring>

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
    static constexpr char kTag[] = "<{[TAG]}>";
    constexpr std::size_t kTagLength = sizeof kTag - 1;
    const bool tagged = length >= kTagLength && std::memcmp(data, kTag, kTagLength) == 0;
    PostText(tagged ? WM_UDP_CONTROL_TAG : WM_UDP_POPUP_MESSAGE, data, length, sourceAddress);
    return 1;
}
