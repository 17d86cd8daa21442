#pragma once

#include "core/WSPMessageData.h"
#include "platform/base/String.h"

#include <memory>
#include <vector>

// The messages received since start, oldest first, and which of them the
// received-message window shows. The window's counter "n / m" is the 1-based
// position shown and the number of messages; with no message it reads 1 of 0.
class CReceivedList
{
public:
    // Appends a message; the newest is then the one shown.
    CWSPMessageData* Append(std::unique_ptr<CWSPMessageData> message);
    int GetCount() const { return static_cast<int>(m_messages.size()); }
    bool IsEmpty() const { return m_messages.empty(); }
    // The message at a 0-based position; null outside the list.
    CWSPMessageData* GetAt(int position) const;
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

private:
    std::vector<std::unique_ptr<CWSPMessageData>> m_messages;
    int m_nShown = 0;
};
