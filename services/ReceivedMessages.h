#pragma once

class CReceivedList;
class CWSPMessageData;

// The received messages the received-message window shows, and what it does
// with the files offered with one.
class CReceivedMessages
{
public:
    // The received messages and the one the received-message window shows.
    virtual CReceivedList& GetReceivedList() = 0;
    // Files offered with a received message: stops their reception (what
    // arrived stays listed with the message), or tells the sender that this
    // copy does not take the offer.
    virtual void StopFileReception(CWSPMessageData* record) = 0;
    virtual void RefuseFileOffer(const CWSPMessageData& record) = 0;
    // The received-message window destroyed itself: it is forgotten.
    virtual void OnReceiveWindowClosed() = 0;

protected:
    ~CReceivedMessages() = default;
};
