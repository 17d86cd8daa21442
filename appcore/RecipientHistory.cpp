#include "appcore/RecipientHistory.h"

#include "platform/base/TextField.h"

#include <algorithm>

const CString& CRecipientHistory::GetAt(int index) const
{
    static const CString empty;
    if (index < 0 || index >= kCount)
        return empty;
    return m_entries[static_cast<std::size_t>(index)];
}

void CRecipientHistory::SetAt(int index, const CString& entry)
{
    if (index < 0 || index >= kCount)
        return;
    m_entries[static_cast<std::size_t>(index)] = CutToCharacters(entry, kMaxLength);
}

void CRecipientHistory::Clear()
{
    m_entries.fill(CString());
}

void CRecipientHistory::MoveToTop(const CString& entry)
{
    // Cut, a longer recipient would name another one when picked again: it
    // is not remembered.
    if (CutToCharacters(entry, kMaxLength) != entry)
        return;
    const CString& text = entry;
    auto found = std::find(m_entries.begin(), m_entries.end(), text);
    if (found == m_entries.end())
        found = m_entries.end() - 1;
    // Everything above the place it leaves moves down by one.
    std::rotate(m_entries.begin(), found, found + 1);
    m_entries.front() = text;
}
