#include "core/ReceiveUDPMessage.h"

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
    if (!tagged) {
        PostText(WM_UDP_POPUP_MESSAGE, data, length);
        return 1;
    }
    // A tag goes with its source: a receipt counts only from a recipient.
    if (m_pOwner) {
        const void* zero = std::memchr(data, '\0', length);
        const std::size_t size =
            zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : length;
        m_pOwner->PostUserMessage(CUserMessage{
            WM_UDP_CONTROL_TAG, 0, 0,
            std::make_unique<CReceivedTag>(CString(data, size), sourceAddress ? sourceAddress : "")});
    }
    return 1;
}
