// A datagram on the pop-up port: a pop-up packet (tagged header and body) or
// a control tag with its arguments, read as the send window reads them.
#include "FuzzInput.h"

#include "appcore/PopupPacket.h"
#include "core/WSPMessageData.h"
#include "core/WSPMessageTag.h"

#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CString text = FuzzInput::Text(data, size);

    const PopupPacket::Received received = PopupPacket::ParsePacket(text);
    const CWSPMessageData& record = *received.record;
    // Every field is a piece of the datagram: nothing read grows past it.
    for (const CString& field :
         {record.GetHeader(), record.GetText(), record.GetMessageId(), record.GetTime(), record.GetPassword(),
          record.GetUserName(), record.GetComputerName(), record.GetSenderIP(), record.GetTitle(),
          record.GetTF(), record.GetTB(), record.GetXF(), record.GetXB()})
        Require(field.size() <= text.size());
    for (int mode : {PopupPacket::kNormal, PopupPacket::kAutoReply, PopupPacket::kDeny, PopupPacket::kHide}) {
        const PopupPacket::Answers answers = PopupPacket::Decide(mode, received);
        // A sender that names no address is never answered.
        if (record.GetSenderIP().IsEmpty())
            Require(!answers.receipt && !answers.fileReceiver && !answers.autoReply);
    }

    // Every field of the header, by text and by number.
    CWSPMessageTag tag;
    tag.SetMessage(text);
    for (int id = 0; id <= 30; ++id) {
        CString value;
        if (tag.GetTag(id, &value) == CWSPMessageTag::kFoundText)
            Require(value.size() <= text.size());
        tag.GetTag(id, nullptr);
        tag.HasTag(id);
    }
    tag.HasText(text.Left(8));

    // A control tag and its two arguments.
    const PopupPacket::Tag control = PopupPacket::ParseTag(text);
    Require(control.code.size() <= 2 && control.arguments.size() <= text.size());
    CString first;
    CString second;
    PopupPacket::SplitArguments(control.arguments, first, second);
    Require(first.size() + second.size() <= control.arguments.size() + 1);
    return 0;
}
