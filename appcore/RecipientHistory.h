#pragma once

#include "platform/base/String.h"

#include <array>
#include <cstddef>

// The recent recipients, newest first: always ten entries, empty ones
// included, as the settings file keeps them under [Address] "1" to "10". Each
// entry holds at most 49 characters, which is what the settings file gives back. The send window's recipient
// list shows them.
class CRecipientHistory
{
public:
    static constexpr int kCount = 10;
    static constexpr std::size_t kMaxLength = 49;

    int GetCount() const { return kCount; }
    // The entry at a 0-based position; empty outside the ten.
    const CString& GetAt(int index) const;
    const CString& GetHead() const { return m_entries.front(); }
    // Replaces the entry at a 0-based position (reading the settings file).
    void SetAt(int index, const CString& entry);
    // Ten empty entries.
    void Clear();
    // A recipient just sent to goes to the top: an equal entry (exact,
    // case-sensitive) moves up from where it stood, otherwise the oldest entry
    // drops out. A recipient longer than an entry holds is not remembered.
    void MoveToTop(const CString& entry);

    std::array<CString, kCount>::const_iterator begin() const { return m_entries.begin(); }
    std::array<CString, kCount>::const_iterator end() const { return m_entries.end(); }

private:
    std::array<CString, kCount> m_entries;
};
