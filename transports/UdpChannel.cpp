/*
 * Holds the setup and delivery shared by all channels. Open configures a port in a fixed order and
 * warns when a receiving port cannot be bound. AddText gathers each datagram of a pass on the I/O
 * thread, and OnDataInEnd hands the whole batch to the owner in one call.
 */
#include "transports/UdpChannel.h"

#include "platform/base/MessageBox.h"
#include "platform/base/String.h"
#include "platform/net/NetError.h"

#include <cstring>
#include <utility>

CUdpChannel::CUdpChannel(CMessageTarget* owner) : m_pOwner(owner) {}

int CUdpChannel::OnError(int, const char*)
{
    return 1;
}

int CUdpChannel::OnReadyToSend()
{
    return 1;
}

void CUdpChannel::Open(WORD localPort, WORD remotePort, int bufferSize, Role role)
{
    SetActive(true);
    // A nonzero result is the bind's error code; the remaining settings are still applied before
    // it is reported.
    const int bound = SetLocalPort(localPort);
    SetRemotePort(remotePort);
    if (bufferSize > 0) {
        SetInBufferSize(bufferSize);
        SetOutBufferSize(bufferSize);
    }
    SetAcceptData(true);
    if (bound != 0 && role == Role::Receiving) {
        CString address = GetLocalHost();
        if (address == "0.0.0.0")
            address = "any address of this computer";
        AfxMessageBox(StringFormat("Tandemwisp cannot receive on UDP port %u of %s: %s (error %d).\n"
                                   "Another program may be using the port. Until it is free, nothing sent to "
                                   "this computer on that port arrives.",
                                   static_cast<unsigned>(localPort), address.c_str(),
                                   NetErrorText(bound).c_str(), bound),
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

void CUdpChannel::AddText(UINT message, const char* data, WORD length, const char* sourceAddress)
{
    if (!m_pOwner)
        return;
    // The owners read the datagram as text: it ends at its first zero byte.
    const void* zero = length ? std::memchr(data, '\0', length) : nullptr;
    // For 5 bytes "hi\0yo", size is 2; with no zero byte the full length is kept, and length 0
    // skips memchr and gives an empty text.
    const std::size_t size = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - data) : length;
    CReceivedText received{CString(data, size), sourceAddress ? sourceAddress : ""};
    // Counts text and address bytes for the owner's bound on what waits.
    m_batchBytes += received.text.size() + received.sourceAddress.size();
    m_batch.push_back(MakeUserMessage(message, std::move(received)));
}

int CUdpChannel::OnDataInEnd()
{
    if (m_pOwner && !m_batch.empty())
        m_pOwner->PostUserMessages(m_batch, m_batchBytes);
    // Reset each pass, so every posted count covers only that pass's messages.
    m_batchBytes = 0;
    return 1;
}
