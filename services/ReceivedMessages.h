#pragma once

class CReceivedList;

// The received messages the received-message window shows.
class CReceivedMessages
{
public:
    // The received messages and the one the received-message window shows.
    virtual CReceivedList& GetReceivedList() = 0;
    // The received-message window destroyed itself: it is forgotten.
    virtual void OnReceiveWindowClosed() = 0;

protected:
    ~CReceivedMessages() = default;
};
