#pragma once

#include "appcore/ReceivedList.h"
#include "core/WSPMessageData.h"
#include "services/ReceivedMessages.h"

#include <vector>

// The received messages for a received-message window under test: a real
// list the test fills, and the file calls and the window's closing recorded.
class CFakeReceivedMessages : public CReceivedMessages
{
public:
    CReceivedList& GetReceivedList() override { return m_received; }
    void StopFileReception(CWSPMessageData* record) override { m_stoppedReceptions.push_back(record); }
    void RefuseFileOffer(const CWSPMessageData& record) override { m_refusedOffers.push_back(&record); }
    void OnReceiveWindowClosed() override { ++m_nWindowClosed; }

    CReceivedList m_received;
    std::vector<const CWSPMessageData*> m_stoppedReceptions;
    std::vector<const CWSPMessageData*> m_refusedOffers;
    int m_nWindowClosed = 0;
};
