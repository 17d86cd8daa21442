#pragma once

#include "appcore/ReceivedList.h"
#include "services/ReceivedMessages.h"

// The received messages for a received-message window under test: a real
// list the test fills, and the window's closing recorded.
class CFakeReceivedMessages : public CReceivedMessages
{
public:
    CReceivedList& GetReceivedList() override { return m_received; }
    void OnReceiveWindowClosed() override { ++m_nWindowClosed; }

    CReceivedList m_received;
    int m_nWindowClosed = 0;
};
