#pragma once

#include "platform/base/String.h"

#include <list>

// An ordered list of strings. The block size given at construction is a
// memory-allocation hint that this list has no use for; it is accepted and
// ignored.
class CStringList
{
public:
    using iterator = std::list<CString>::iterator;
    using const_iterator = std::list<CString>::const_iterator;

    explicit CStringList(int blockSize = 10) { (void)blockSize; }

    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    void AddTail(const CString& text) { m_items.push_back(text); }
    void AddHead(const CString& text) { m_items.push_front(text); }
    void AddTail(const CStringList& other);
    CString RemoveHead();
    CString RemoveTail();
    void RemoveAll() { m_items.clear(); }

    const CString& GetHead() const { return m_items.front(); }
    const CString& GetTail() const { return m_items.back(); }
    // Element at a 0-based position; an index outside the list gives an empty string.
    CString GetAt(int index) const;
    bool RemoveAt(int index);
    // 0-based index of the first equal entry, or -1.
    int Find(const CString& text) const;

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    std::list<CString> m_items;
};
