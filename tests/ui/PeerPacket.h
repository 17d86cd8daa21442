#pragma once

#include "appcore/PopupPacket.h"
#include "core/WSPMessageData.h"
#include "platform/base/String.h"

// The pop-up packet a copy at address, whose user is user, sends with title
// and text: its header written as every copy writes it, in the colours of a
// copy's first start. A test hands it to a send window's messenger as it
// comes from the network (CFakeMessengerNetwork::Deliver on the pop-up road).
inline CString PeerPacket(const CString& address, const CString& user, const CString& title,
                          const CString& text = {})
{
    const PopupPacket::Sender sender{address, "PEER", user, "0 0 0", "217 229 252", "0 0 0", "255 255 255"};
    CWSPMessageData message;
    message.SetTitle(title);
    message.SetText(text);
    const CString time = "101010";
    return PopupPacket::BuildPacket(sender, time, PopupPacket::MakeMessageId(address, time), false, message);
}
