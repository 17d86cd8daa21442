#include "core/WSPChatTag.h"

#include "platform/base/TextField.h"

#include <cstdio>

namespace {

// Peers write and read this exact text; "%3u" reads at most three digits.
const char* const kPrefixFormat = "[{<MI:01 MV:%3u ML:%3u FC:%3u %3u %3u FS:%3u>}]";

} // namespace

BOOL CWSPChatTag::SetFontColor(COLORREF color)
{
    m_nRed = GetRValue(color);
    m_nGreen = GetGValue(color);
    m_nBlue = GetBValue(color);
    return TRUE;
}

CString CWSPChatTag::MakeTaggedText(const CString& whole)
{
    // A longer text would write a four-digit length that readers take as its
    // first three digits, losing the rest of the line.
    const CString text = CutUtf8(whole, kMaxTextBytes);
    m_strTagged =
        StringFormat(kPrefixFormat, static_cast<unsigned>(m_nMV), static_cast<unsigned>(text.size()),
                     static_cast<unsigned>(m_nRed), static_cast<unsigned>(m_nGreen),
                     static_cast<unsigned>(m_nBlue), static_cast<unsigned>(m_nFontSize)) +
        text;
    return m_strTagged;
}

void CWSPChatTag::ParseTaggedText(const CString& line)
{
    const int close = line.Find(">}]");
    if (line.Find("[{<") < 0 || close < 0)
        return;
    m_strInPrefix = line.Left(close + 3);
    unsigned values[6] = {static_cast<unsigned>(m_nMV),     static_cast<unsigned>(m_nInLength),
                          static_cast<unsigned>(m_nInRed),  static_cast<unsigned>(m_nInGreen),
                          static_cast<unsigned>(m_nInBlue), static_cast<unsigned>(m_nInFontSize)};
    // A number cut short by the three-digit limit stops the scan; the values
    // after it keep what they held.
    std::sscanf(m_strInPrefix.c_str(), kPrefixFormat, &values[0], &values[1], &values[2], &values[3],
                &values[4], &values[5]);
    m_nMV = static_cast<int>(values[0]);
    m_nInLength = static_cast<int>(values[1]);
    m_nInRed = static_cast<int>(values[2]);
    m_nInGreen = static_cast<int>(values[3]);
    m_nInBlue = static_cast<int>(values[4]);
    m_nInFontSize = static_cast<int>(values[5]);
    m_strInText = line.Mid(close + 3, m_nInLength);
}
