// The messenger's outgoing road: a draft and its routed recipients become one
// message, handed to the network recipient by recipient.
#include "messenger/Messenger.h"

#include "appcore/RecipientCheck.h"
#include "appcore/WspSettings.h"
#include "messenger/MessengerEvents.h"

CMessenger::SendResult CMessenger::Send(const COutgoingMessage::Draft& draft,
                                        const CRecipientRouter::Plan& plan)
{
    const bool confirm = m_pSettings && m_pSettings->m_nConfirmCheck != 0;
    const COutgoingMessage message(GetSender(), draft, confirm, PopupPacket::MakeTimeText());
    SendResult result;
    result.messageId = message.GetMessageId();
    // From here on only the receipts of this send count.
    BeginSend();
    for (const CRecipientRouter::Delivery& delivery : plan.deliveries) {
        if (!Deliver(message, delivery)) {
            ++result.refused;
            Fire([&](CMessengerEvents& listener) { listener.OnRecipientRefused(delivery.address); });
        } else if (delivery.kind == CRecipientRouter::Delivery::kByEMail) {
            result.mailRecipients.AddTail(delivery.address);
        } else {
            ++result.sent;
        }
    }
    return result;
}

bool CMessenger::Deliver(const COutgoingMessage& message, const CRecipientRouter::Delivery& delivery)
{
    switch (delivery.kind) {
    case CRecipientRouter::Delivery::kByIP:
        if (!RecipientCheck::IsPossibleHost(delivery.address))
            return false;
        SendPopupByIP(delivery.address, message.GetPacket());
        return true;
    case CRecipientRouter::Delivery::kByName:
        if (!RecipientCheck::IsPossibleComputerName(delivery.address))
            return false;
        if (message.IsTooLongForName())
            Fire([](CMessengerEvents& listener) { listener.OnTooLongForMailslot(); });
        SendPopupByName(delivery.address, message.GetPacket());
        return true;
    case CRecipientRouter::Delivery::kToComputerList: {
        // The names of a list were picked among the computers that answered.
        if (message.IsTooLongForList())
            Fire([](CMessengerEvents& listener) { listener.OnTooLongForMailslot(); });
        CStringList computers = delivery.computers;
        SendPopupToList(&computers, message.GetPacket());
        return true;
    }
    case CRecipientRouter::Delivery::kByEMail:
        // The e-mail goes once the send is over (SendMail).
        return RecipientCheck::IsPossibleEMailAddress(delivery.address);
    }
    return false;
}
