/*
 * Builds and reads the text that pop-up messages and control tags travel as, with no window
 * involved. On the way out, MakeTimeText and MakeMessageId give the id, and BuildPacket or
 * BuildAutoReplyPacket lay out the header through CWSPMessageTag and store it in the message
 * record. On the way in, ParsePacket splits a text into a new record plus its CF, FA and AR flags,
 * and Decide turns those and the receive mode into the answers owed. The only state is
 * MakeTimeText's last second handed out, shared by all threads behind a lock.
 */
#include "appcore/PopupPacket.h"

#include "core/WSPMessageTag.h"
#include "platform/base/Time.h"

#include <mutex>

namespace PopupPacket {

namespace {

// The end of a tagged header: ParsePacket splits at its first occurrence and skips its three
// characters to reach the body.
constexpr const char* kHeaderClose = ">}]";
constexpr const char* kTimeTextFormat = "%H%M%S";

// The title length and the title, the four colours: the tail both packets share.
void AddLooks(CWSPMessageTag& tag, const Sender& sender, const CString& title)
{
    // An empty title sends neither TL nor MT; the four colours go out whatever they hold.
    if (!title.IsEmpty()) {
        tag.AddTag(CWSPMessageTag::TL, title.GetLength());
        tag.AddTag(CWSPMessageTag::MT, title);
    }
    tag.AddTag(CWSPMessageTag::TF, sender.titleColor);
    tag.AddTag(CWSPMessageTag::TB, sender.titleBkColor);
    tag.AddTag(CWSPMessageTag::XF, sender.textColor);
    tag.AddTag(CWSPMessageTag::XB, sender.textBkColor);
}

void AddIdentity(CWSPMessageTag& tag, const Sender& sender)
{
    tag.AddTag(CWSPMessageTag::IP, sender.ownIP);
    tag.AddTag(CWSPMessageTag::CN, sender.computerName);
    tag.AddTag(CWSPMessageTag::US, sender.fullName);
}

} // namespace

int GetAddressKind(const CString& text)
{
    int dots = 0;
    int rounds = 0;
    for (int at = text.Find('.'); rounds < text.GetLength() && at >= 1; at = text.Find('.', at + 1)) {
        ++dots;
        ++rounds;
    }
    if (dots >= 1 && text.Find('@') >= 0)
        return kEMailAddress;
    if (dots == 3)
        return kIPAddress;
    return kName;
}

std::time_t NextIdSecond(std::time_t now, std::time_t previous, const CString& previousText)
{
    std::time_t next = now;
    // Example: previous 1000 and now 1000 give 1001; previous 1030 (ahead after a burst) and now
    // 1000 give 1031; previous 1100 and now 1000 is more than kMaxIdLead behind, so 1000 is taken.
    if (previous != 0 && now <= previous && previous - now <= kMaxIdLead)
        next = previous + 1;
    // The same time of day as the id before it, a day or more later.
    if (CTime(next).Format(kTimeTextFormat) == previousText)
        ++next;
    return next;
}

CString MakeTimeText()
{
    // Handed out under a lock, so that two threads never take the same second.
    static std::mutex lock;
    // Zero means no id was handed out yet, so the first call takes the clock as it is.
    static std::time_t previous = 0;
    static CString previousText;
    const std::lock_guard guard(lock);
    previous = NextIdSecond(std::time(nullptr), previous, previousText);
    previousText = CTime(previous).Format(kTimeTextFormat);
    return previousText;
}

CString MakeMessageId(const CString& ownIP, const CString& timeText)
{
    return ownIP + "@" + timeText;
}

CString BuildPacket(const Sender& sender, const CString& timeText, const CString& messageId, bool confirm,
                    CWSPMessageData& msg)
{
    CWSPMessageTag tag;
    // The order of these calls is the packet's field order; CF and FA carry 0, as ParsePacket
    // reads only whether they are present.
    tag.AddTag(CWSPMessageTag::TI, timeText);
    tag.AddTag(CWSPMessageTag::PI, messageId);
    if (confirm)
        tag.AddTag(CWSPMessageTag::CF, 0);
    if (msg.HasFiles())
        tag.AddTag(CWSPMessageTag::FA, 0);
    if (msg.IsLocked())
        tag.AddTag(CWSPMessageTag::PW, msg.GetPassword());
    AddIdentity(tag, sender);
    AddLooks(tag, sender, msg.GetTitle());
    const CString header = tag.GetMessage();
    msg.SetHeader(header);
    msg.SetPacketId(messageId);
    return header + msg.GetText();
}

CString BuildAutoReplyPacket(const Sender& sender, const CString& messageId, CWSPMessageData& reply)
{
    CWSPMessageTag tag;
    tag.AddTag(CWSPMessageTag::PI, messageId);
    tag.AddTag(CWSPMessageTag::AR, 0);
    AddIdentity(tag, sender);
    AddLooks(tag, sender, reply.GetTitle());
    const CString header = tag.GetMessage();
    reply.SetHeader(header);
    return header + reply.GetText();
}

Received ParsePacket(const CString& packet)
{
    Received received;
    received.record = std::make_unique<CWSPMessageData>();
    CWSPMessageData& record = *received.record;
    const int close = packet.Find(kHeaderClose);
    if (close < 0) {
        record.SetText(packet);
        return received;
    }
    const CString header = packet.Left(close);
    record.SetHeader(header);
    // The 3 skips ">}]", which the header kept in the record leaves out.
    record.SetText(packet.Mid(close + 3));

    CWSPMessageTag tag;
    tag.SetMessage(header);
    CString value;
    const auto read = [&](int id, auto store) {
        value.Empty();
        if (tag.GetTag(id, &value) == CWSPMessageTag::kFoundText)
            store(value);
    };
    read(CWSPMessageTag::PI, [&](const CString& v) { record.SetPacketId(v); });
    read(CWSPMessageTag::TI, [&](const CString& v) { record.SetTime(v); });
    read(CWSPMessageTag::PW, [&](const CString& v) { record.SetPassword(v); });
    read(CWSPMessageTag::US, [&](const CString& v) { record.SetUserName(v); });
    read(CWSPMessageTag::CN, [&](const CString& v) { record.SetComputerName(v); });
    read(CWSPMessageTag::IP, [&](const CString& v) { record.SetIp(v); });
    read(CWSPMessageTag::TF, [&](const CString& v) { record.SetTF(v); });
    read(CWSPMessageTag::TB, [&](const CString& v) { record.SetTB(v); });
    read(CWSPMessageTag::XF, [&](const CString& v) { record.SetXF(v); });
    read(CWSPMessageTag::XB, [&](const CString& v) { record.SetXB(v); });
    read(CWSPMessageTag::MT, [&](const CString& v) { record.SetTitle(v); });
    // Read by presence alone, matching the 0 their builders attach.
    received.confirm = tag.HasTag(CWSPMessageTag::CF) != FALSE;
    received.files = tag.HasTag(CWSPMessageTag::FA) != FALSE;
    received.autoReply = tag.HasTag(CWSPMessageTag::AR) != FALSE;
    record.SetHasFiles(received.files ? TRUE : FALSE);
    return received;
}

Answers Decide(int receiveMode, const Received& message)
{
    Answers answers;
    if (receiveMode == kDeny)
        return answers;
    answers.show = true;
    if (!message.record || message.record->GetSenderIP().IsEmpty())
        return answers;
    answers.receipt = message.confirm && receiveMode != kHide;
    answers.fileReceiver = message.files;
    // An incoming automatic reply never gets one back, so two copies both in auto-reply mode do
    // not answer each other without end.
    answers.autoReply = !message.autoReply && receiveMode == kAutoReply;
    return answers;
}

CString MakeTag(const char* code, const CString& argument)
{
    return CString(kTagMarker) + code + ":" + argument;
}

CString MakeTag(const char* code, const CString& first, const CString& second)
{
    return MakeTag(code, first + kArgumentSeparator + second);
}

Tag ParseTag(const CString& text)
{
    Tag tag;
    if (!ControlTag::IsTag(text))
        return tag;
    const CString rest = text.Mid(static_cast<int>(ControlTag::kMarkerLength));
    tag.code = rest.Left(2);
    tag.arguments = rest.Mid(3);
    return tag;
}

void SplitArguments(const CString& arguments, CString& first, CString& second)
{
    const int separator = arguments.Find(kArgumentSeparator);
    if (separator < 0) {
        first.Empty();
        second = ":" + arguments;
        return;
    }
    first = arguments.Left(separator);
    // 3 is the length of "{@}": "a{@}b" gives "a" and "b"; any later separator stays inside
    // second.
    second = arguments.Mid(separator + 3);
}

} // namespace PopupPacket
