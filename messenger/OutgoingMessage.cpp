/*
 * Turns a draft into the one packet of a send: the id joins the own address and the time text, and
 * the body length is kept for the mailslot limits.
 */
#include "messenger/OutgoingMessage.h"

#include "core/WSPMessageData.h"

COutgoingMessage::COutgoingMessage(const PopupPacket::Sender& sender, const Draft& draft, bool confirm,
                                   const CString& timeText)
    : m_strMessageId(PopupPacket::MakeMessageId(sender.ownIP, timeText)),
      m_nBodyLength(draft.text.GetLength())
{
    CWSPMessageData message;
    message.SetTitle(draft.title);
    message.SetText(draft.text);
    // An unlocked draft sets no password, even if one was typed.
    if (draft.locked)
        message.SetPassword(draft.password);
    message.SetHasFiles(draft.hasFiles ? TRUE : FALSE);
    m_strPacket = PopupPacket::BuildPacket(sender, timeText, m_strMessageId, confirm, message);
}
