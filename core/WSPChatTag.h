#pragma once

#include "platform/base/Color.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

// The fixed prefix of every chat line: its kind (100 to everybody, 101
// private), its length in bytes, its text colour and its font size, each
// number right-aligned in three characters, followed by the text itself.
class CWSPChatTag : public CObject
{
public:
    static constexpr int kToEverybody = 100;
    static constexpr int kPrivate = 101;
    // The length field holds three digits, so a line carries at most this
    // many bytes of text; a longer one is cut on a character boundary.
    static constexpr int kMaxTextBytes = 999;

    BOOL SetMV(int kind)
    {
        m_nMV = kind;
        return TRUE;
    }
    BOOL SetFontSize(int size)
    {
        m_nFontSize = size;
        return TRUE;
    }
    BOOL SetFontColor(COLORREF color);

    // The prefix and the text, cut to kMaxTextBytes.
    CString MakeTaggedText(const CString& text);
    // Takes a tagged line apart; a line without both markers changes nothing.
    void ParseTaggedText(const CString& line);

    int GetMV() const { return m_nMV; }
    int GetFontSize() const { return m_nInFontSize; }
    CString GetText() const { return m_strInText; }
    COLORREF GetFontColor() const { return RGB(m_nInRed, m_nInGreen, m_nInBlue); }

private:
    int m_nMV = kToEverybody;
    int m_nFontSize = 0;
    int m_nRed = 0;
    int m_nGreen = 0;
    int m_nBlue = 0;
    int m_nInLength = 0;
    int m_nInFontSize = 0;
    int m_nInRed = 0;
    int m_nInGreen = 0;
    int m_nInBlue = 0;
    CString m_strInPrefix;
    CString m_strInText;
    CString m_strTagged;
};
