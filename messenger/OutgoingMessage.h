#pragma once

#include "appcore/PopupPacket.h"
#include "platform/base/String.h"

// One pop-up message on its way out: the draft the user wrote, made into the
// one packet that every recipient of the send gets, under one message id of
// its own (its file offer names that id later). The packet's layout is
// PopupPacket::BuildPacket's.
class COutgoingMessage
{
public:
    // The longest body a mailslot message carries whole, to one computer and
    // to each computer of a list; a longer one is still sent, and the user is
    // told.
    static constexpr int kNameBodyLimit = 1300;
    static constexpr int kListBodyLimit = 1230;

    // What the user wrote.
    struct Draft
    {
        CString title;
        CString text;
        // A locked message opens only with its password (the empty one too).
        bool locked = false;
        CString password;
        // Files are offered with it once it went.
        bool hasFiles = false;
    };

    // The message of draft from sender, its id made of the own address and
    // timeText (a new one per send); confirm asks its recipients for receipts.
    COutgoingMessage(const PopupPacket::Sender& sender, const Draft& draft, bool confirm,
                     const CString& timeText);

    const CString& GetMessageId() const { return m_strMessageId; }
    // Header and body, as they go to every recipient.
    const CString& GetPacket() const { return m_strPacket; }
    // Whether the body is longer than a mailslot message carries whole, to
    // one computer or to a list.
    bool IsTooLongForName() const { return m_nBodyLength > kNameBodyLimit; }
    bool IsTooLongForList() const { return m_nBodyLength > kListBodyLimit; }

private:
    CString m_strMessageId;
    CString m_strPacket;
    int m_nBodyLength = 0;
};
