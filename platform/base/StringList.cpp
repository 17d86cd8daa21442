/*
 * An ordered list of CStrings kept in a std::list. Its index-based calls walk from the head, so
 * GetAt, RemoveAt and Find take time in proportion to the position.
 */
#include "platform/base/StringList.h"

#include <iterator>

void CStringList::AddTail(const CStringList& other)
{
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
}

CString CStringList::RemoveHead()
{
    // An empty list gives an empty string, which looks the same as removing an empty entry.
    if (m_items.empty())
        return {};
    CString head = std::move(m_items.front());
    m_items.pop_front();
    return head;
}

CString CStringList::RemoveTail()
{
    if (m_items.empty())
        return {};
    CString tail = std::move(m_items.back());
    m_items.pop_back();
    return tail;
}

CString CStringList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    // Linear walk; the bounds check above keeps std::next inside the list.
    return *std::next(m_items.begin(), index);
}

bool CStringList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_items.erase(std::next(m_items.begin(), index));
    return true;
}

int CStringList::Find(const CString& text) const
{
    int index = 0;
    for (const CString& item : m_items) {
        if (item == text)
            return index;
        ++index;
    }
    return -1;
}
