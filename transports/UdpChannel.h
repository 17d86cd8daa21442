#pragma once

#include "core/ReceivedText.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/Types.h"
#include "transports/UdpPort.h"

#include <cstddef>
#include <vector>

// The fixed UDP port pairs of the three conversations (pop-up messages and
// control tags, buddy presence, private chat): each receiving channel listens
// on its own port and each sending channel sends to the peer's receiving port
// from the other port of the pair.
inline constexpr WORD kPopupSendPort = 7871;
inline constexpr WORD kPopupReceivePort = 7872;
inline constexpr WORD kBuddySendPort = 7891;
inline constexpr WORD kBuddyReceivePort = 7892;
inline constexpr WORD kPrivateChatSendPort = 7893;
inline constexpr WORD kPrivateChatReceivePort = 7894;

// Both buffer sizes of the pop-up receiver: it takes datagrams of at least
// this size (every UDP port here takes them up to 65507 bytes).
inline constexpr int kPopupBufferSize = 6144;

// A UDP port with an owner window, the base of the six channels. A receiving
// channel posts every datagram to its owner as one user message whose payload
// is a CReceivedText: the datagram's text up to its first zero byte (an empty
// text for a datagram of 0 bytes) and the address it came from; wParam and
// lParam are 0. The owner handles it on its own thread; the payload belongs to
// the message. The messages of the datagrams of one pass over the socket (up
// to 64) are posted together, in the order the datagrams arrived, so that a
// burst costs the owner one lock and at most one wake-up per pass rather than
// one per datagram; the bytes of their texts and addresses go with them, for
// the owner's bound on what waits.
//
// Every channel answers the second and third events (error, ready to send)
// with 1 and does nothing else.
class CUdpChannel : public CUdpPort
{
public:
    explicit CUdpChannel(CMessageTarget* owner);

    CMessageTarget* GetOwner() const { return m_pOwner; }

    int OnError(int code, const char* description) override;
    int OnReadyToSend() override;
    // Posts the messages the datagrams of the pass added (AddText) to the owner.
    int OnDataInEnd() override;

protected:
    enum class Role
    {
        Receiving,
        Sending
    };

    // Sets the channel up, in this order: activation on, local port, remote
    // port, both buffer sizes (when bufferSize > 0), accept-data on. Each
    // channel calls it from its own constructor, so that no datagram reaches a
    // channel that is not yet built (and each switches the port off in its own
    // destructor).
    //
    // A receiving channel whose port cannot be bound (another program holds
    // it) says so once, in a message box that names the port and the address,
    // and the program goes on without it. A sending channel whose port cannot
    // be bound sends from a port the system picks instead; nothing reads the
    // source port of these datagrams.
    void Open(WORD localPort, WORD remotePort, int bufferSize, Role role);

    // Adds a message of the datagram's text (up to its first zero byte) and
    // its source address to those OnDataInEnd posts to the owner.
    void AddText(UINT message, const char* data, WORD length, const char* sourceAddress);

    CMessageTarget* m_pOwner;

private:
    // The messages of the pass in progress: the I/O thread's own, and reused
    // from pass to pass.
    std::vector<CUserMessage> m_batch;
    std::size_t m_batchBytes = 0; // the bytes of the batch's texts and addresses
};
