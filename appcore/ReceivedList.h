#pragma once

#include "core/WSPMessageData.h"
#include "platform/base/String.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The messages received since start, oldest first, and which of them the
// received-message window shows. The window's counter "n / m" is the 1-based
// position shown and the number of messages; with no message it reads 1 of 0.
// An arrival does not change what is shown: the window moves to it when it
// shows it, so the record it holds stays in the list until it moves on.
//
// What waits unread is bounded: at most kMaxMessages messages or kMaxBytes
// bytes of message text and fields, whichever comes first. A message that
// was confirmed to its sender (a receipt or a file answer went out) is kept
// until the user removes it: when there is no room, the newcomer is refused,
// before anything is sent back. Messages from senders this copy does not
// know (not in the address book or among the buddies: whatever the caller
// says) hold together at most a quarter of the bound, so that a flood from
// made-up addresses leaves room for the senders the user knows. Any one
// sender holds at most a quarter as well, so that one host sending without
// end cannot take the whole list either.
//
// Only a message nobody was told of may give way: a message from a sender that holds
// fewer messages than the sender holding the most displaces that sender's
// oldest unconfirmed message; between senders holding as many, the one whose
// message waits longest gives way. Never displaced are the message shown, a
// sender's only message, a confirmed message, and (by a sender not known) a
// known sender's message. Any other message beyond the bound is dropped and
// counted. The memory of removed messages goes back to the system once
// enough of it is free, or when the list is empty.
class CReceivedList
{
public:
    static constexpr int kMaxMessages = 10000;
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    // How a message came: from a sender this copy knows or not, and whether
    // its sender was told that it arrived.
    struct Arrival
    {
        bool known = true;
        bool confirmed = false;
    };

    // Appends a message from sender (the address it came from; the address
    // the message names when empty) and returns it; null when the list is
    // full and no message may give way to it (it is dropped and counted).
    // The first message of an empty list is the one shown.
    CWSPMessageData* Append(std::unique_ptr<CWSPMessageData> message, const CString& sender, Arrival arrival);
    // A message of a known sender, not confirmed.
    CWSPMessageData* Append(std::unique_ptr<CWSPMessageData> message, const CString& sender = {});
    // Whether Append would keep the message: asked before the sender is
    // told that it arrived.
    bool HasRoomFor(const CWSPMessageData& message, const CString& sender = {}, bool known = true) const;
    int GetCount() const { return static_cast<int>(m_messages.size()); }
    bool IsEmpty() const { return m_messages.empty(); }
    // The message at a 0-based position; null outside the list.
    CWSPMessageData* GetAt(int position) const;
    // How the message at a position came; a default one outside the list.
    Arrival GetArrival(int position) const;
    // The 0-based position of a record, or -1 when it is not in the list.
    int Find(const CWSPMessageData* record) const;
    bool Contains(const CWSPMessageData* record) const { return Find(record) >= 0; }

    // The message shown; null when the list is empty.
    CWSPMessageData* GetShown() const { return GetAt(m_nShown); }
    // Its 0-based position (0 when the list is empty) and its 1-based number.
    int GetShownPosition() const { return m_nShown; }
    int GetShownNumber() const { return m_nShown + 1; }
    // Shows the message at a 0-based position; false (nothing changes) outside the list.
    bool MoveTo(int position);
    // Removes and deletes a record. The message after it is shown then, or the
    // one before when it was the last. False when the record is not in the list.
    bool Remove(const CWSPMessageData* record);
    void Clear();

    // The counter as the window shows it: "1 / 3" when the window opens,
    // "1/3" from then on.
    CString GetCounterText(bool opening) const;

    // The bound (for tests; the program keeps the defaults): the whole list,
    // and the share that senders not known hold together and that any one
    // sender holds (a quarter of the whole, rounded up, unless given).
    void SetLimits(int maxMessages, std::size_t maxBytes);
    void SetLimits(int maxMessages, std::size_t maxBytes, int shareMessages, std::size_t shareBytes);
    // Bytes the messages held now take, as the bound counts them.
    std::size_t GetBytes() const { return m_nBytes; }
    // Messages dropped because the list was full, since start.
    std::uint64_t GetDroppedCount() const { return m_nDropped; }
    // Messages displaced by a message of a sender holding fewer, since start.
    std::uint64_t GetDisplacedCount() const { return m_nDisplaced; }
    // Messages the user removed (Remove, Clear), since start.
    std::uint64_t GetRemovedCount() const { return m_nRemoved; }
    // How many messages senders not known hold now.
    int GetStrangerCount() const { return m_nStrangerMessages; }
    // How many messages a sender holds now.
    int GetCountFrom(const CString& sender) const;
    // What a message counts against the byte bound.
    static std::size_t SizeOf(const CWSPMessageData& message);
    // Hands free heap memory back to the system.
    static void ReturnFreeMemory();

private:
    // How many messages each sender holds.
    struct Holding
    {
        int count = 0;
        std::size_t bytes = 0;
    };
    using Holders = std::map<CString, Holding>;
    struct Entry
    {
        std::unique_ptr<CWSPMessageData> message;
        std::size_t bytes = 0;
        Holders::iterator sender; // and how many it holds
        Arrival arrival;
    };
    void Freed(std::size_t bytes);
    bool Fits(int count, std::size_t heldBytes, std::size_t bytes) const;
    // The positions of the messages that are to give way, so that a message
    // of bytes from sender fits; false when it cannot.
    bool FindRoomFor(std::size_t bytes, const CString& sender, bool known, std::vector<int>& giving) const;
    // A sender's count went from before to after.
    void Recount(int before, int after);
    void EraseAt(int position);

    std::vector<Entry> m_messages;
    int m_nShown = 0;
    int m_nMaxMessages = kMaxMessages;
    std::size_t m_nMaxBytes = kMaxBytes;
    // What senders not known hold together, and what any one sender holds.
    int m_nMaxShareMessages = (kMaxMessages + 3) / 4;
    std::size_t m_nMaxShareBytes = (kMaxBytes + 3) / 4;
    std::size_t m_nBytes = 0;
    int m_nStrangerMessages = 0;
    std::size_t m_nStrangerBytes = 0;
    std::size_t m_nFreedSinceReturn = 0;
    // Peers drive these: wide enough never to run over.
    std::uint64_t m_nDropped = 0;
    std::uint64_t m_nDisplaced = 0;
    std::uint64_t m_nRemoved = 0;
    Holders m_perSender;
    // How many senders hold each number of messages, so that the most any
    // sender holds is known without going through every sender.
    std::map<int, int> m_holdersOf;
};
