#include "core/WSPMessageTag.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kOpen = "[{<";
const char* const kClose = ">}]";

} // namespace

const char* CWSPMessageTag::TagText(int id)
{
    static const char* const kTags[27] = {
        nullptr, "CF:", "AR:", "IP:", "FA:", "PW:", "RR:",   nullptr, "RU:",
        "CH:",   "FT:", "TS:", "FN:", "FP:", "CN:", "MT:",   "US:",   nullptr,
        "PI:",   "TL:", "TF:", "TB:", "XF:", "XB:", nullptr, "BD:",   "TI:",
    };
    return id >= 1 && id <= 26 ? kTags[id] : nullptr;
}

void CWSPMessageTag::Reset()
{
    m_strMessage = kOpen;
}

BOOL CWSPMessageTag::AddTag(int id, const CString& value)
{
    const char* tag = TagText(id);
    if (!tag)
        return FALSE;
    m_strMessage += tag;
    m_strMessage += value;
    m_strMessage += ' ';
    m_nLastTag = id;
    return TRUE;
}

BOOL CWSPMessageTag::AddTag(int id, DWORD number)
{
    return AddTag(id, StringFormat(id == TS ? "%8x" : "%2x", number));
}

CString CWSPMessageTag::GetMessage() const
{
    return m_strMessage.Left(m_strMessage.GetLength() - 1) + kClose;
}

void CWSPMessageTag::SetMessage(const CString& header)
{
    // Peers close the header with ">}]"; the stored text drops the last three
    // characters wherever the marker stood, as every copy of the program does.
    m_strMessage = header.Find(kClose) >= 0 ? header.Left(header.GetLength() - 3) : header;
}

bool CWSPMessageTag::Locate(const char* tag, int& start, int& length) const
{
    const int p = m_strMessage.Find(tag);
    if (p < 0)
        return false;
    start = p + 3;
    const int colon = m_strMessage.Find(':', p + 4);
    if (colon < 0) {
        length = m_strMessage.GetLength() - start;
    } else {
        // The value ends at the blank before the next field's two letters.
        length = std::max(0, (colon - 3) - start);
    }
    return true;
}

DWORD CWSPMessageTag::GetTag(int id, CString* value)
{
    if (!value)
        return ReadNumber(id);
    const char* tag = TagText(id);
    if (!tag || id == CH)
        return kNotFound;
    int start = 0, length = 0;
    if (!Locate(tag, start, length))
        return kNotFound;
    if (id == MT) {
        // The title may hold ":" and blanks: its length field says where it ends.
        const int p = start - 3;
        const DWORD titleLength = ReadNumber(TL);
        *value =
            titleLength == kNotFound ? CString() : m_strMessage.Mid(p + 3, static_cast<int>(titleLength));
        return kFoundText;
    }
    *value = m_strMessage.Mid(start, length);
    return kFoundText;
}

DWORD CWSPMessageTag::ReadNumber(int id)
{
    const char* tag = TagText(id);
    if (!tag || id == CH)
        return kNotFound;
    int start = 0, length = 0;
    if (!Locate(tag, start, length))
        return kNotFound;
    const CString text = m_strMessage.Mid(start, length);
    // A value without hexadecimal digits leaves the last number read as the result.
    unsigned int number = 0;
    if (std::sscanf(text.c_str(), id == TS ? "%8x" : "%2x", &number) == 1)
        m_dwLastNumber = number;
    return m_dwLastNumber;
}

BOOL CWSPMessageTag::HasTag(int id) const
{
    const char* tag = TagText(id);
    return !m_strMessage.IsEmpty() && tag && m_strMessage.Find(tag) >= 0;
}

BOOL CWSPMessageTag::HasText(const CString& text) const
{
    return !m_strMessage.IsEmpty() && !text.IsEmpty() && m_strMessage.Find(text) >= 0;
}
