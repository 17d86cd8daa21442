#pragma once

#include "core/ControlTag.h"
#include "core/WSPMessageData.h"
#include "platform/base/String.h"

#include <ctime>
#include <memory>

// The pop-up packet and the control tags as they travel between copies, built
// and read without any window so that both ends can be checked byte for byte.
//
// A packet is the tagged header immediately followed by the body; a control
// tag is "<{[TAG]}>" + two letters + ":" + one argument, or two joined by "{@}".
namespace PopupPacket {

inline constexpr const char* kTagMarker = ControlTag::kMarker;
inline constexpr const char* kArgumentSeparator = "{@}";

// Address kinds of a recipient text.
enum AddressKind
{
    kIPAddress = 3,
    kComputerName = 14,
    kEMailAddress = 17,
    kName = 24,
};

// Receive modes of the send window.
enum ReceiveMode
{
    kNormal = 1,
    kAutoReply = 2,
    kDeny = 3,
    kHide = 4,
};

// What every packet of this copy says about its sender.
struct Sender
{
    CString ownIP;
    CString computerName;
    CString fullName;
    CString titleColor;
    CString titleBkColor;
    CString textColor;
    CString textBkColor;
};

// 3 for a text with exactly three dots, 17 for an e-mail address (an "@" and
// at least one dot, looked for first, so "kim@mail.example.co.kr" is no IP
// address), 24 for anything else. A leading dot ends the count of dots.
int GetAddressKind(const CString& text);

// The time text of a message id and of the TI field: "%H%M%S" of the local
// time. A peer tells this copy's messages apart by their id alone, so the
// text never repeats the one handed out before it: a second message within
// the same second (or at the same time on a later day) takes the next second
// instead of waiting for it (see NextIdSecond).
CString MakeTimeText();
// The second (time_t) a new id takes, now being the clock's and previous the
// second of the id built before (0 for none), whose time text was
// previousText: now, or the second after previous while the clock has not
// passed it; never one whose text equals previousText. Ids run ahead of the
// clock only while they come faster than one a second; a clock set back by
// more than kMaxIdLead is followed.
std::time_t NextIdSecond(std::time_t now, std::time_t previous, const CString& previousText);
inline constexpr std::time_t kMaxIdLead = 60;
// The message id: the own address, "@" and the time text.
CString MakeMessageId(const CString& ownIP, const CString& timeText);

// The packet of a composed message: TI, PI, CF (confirm only), FA (files only),
// PW (a locked message only), IP, CN, US, TL and MT (a title only), TF, TB, XF,
// XB, then the body. Stores the header and the id in msg.
CString BuildPacket(const Sender& sender, const CString& timeText, const CString& messageId, bool confirm,
                    CWSPMessageData& msg);
// The packet of an automatic reply: PI, AR, IP, CN, US, TL and MT (a title
// only), the four colours, then the reply's text. Stores the header in reply.
CString BuildAutoReplyPacket(const Sender& sender, const CString& messageId, CWSPMessageData& reply);

// A received packet: its record and the flags its header carries.
struct Received
{
    std::unique_ptr<CWSPMessageData> record;
    bool confirm = false;   // CF: a receipt is wanted
    bool files = false;     // FA: files are offered
    bool autoReply = false; // AR: the message is itself an automatic reply
};
// Splits at the first ">}]" and copies the header's fields into a new record.
// A text without ">}]" has no header: the whole text is its body.
Received ParsePacket(const CString& packet);

// What a copy in a receive mode does with a message.
struct Answers
{
    bool show = false;
    bool receipt = false;      // "CF" back to the sender
    bool fileReceiver = false; // "CA" back to the sender
    bool autoReply = false;
};
// A sender without an address gets no answer at all: an empty host would
// send it to this very machine.
Answers Decide(int receiveMode, const Received& message);

CString MakeTag(const char* code, const CString& argument);
CString MakeTag(const char* code, const CString& first, const CString& second);

// A control tag taken apart: the code (two letters) and what follows its ":".
struct Tag
{
    CString code;
    CString arguments;
};
// Nothing (an empty code) for a text that does not begin with the marker.
Tag ParseTag(const CString& text);
// The two arguments of a two-argument code, split at the first "{@}". Without
// one the first is empty and the second is the arguments behind the code's
// ":", that ":" included, which is how peers read such a tag too.
void SplitArguments(const CString& arguments, CString& first, CString& second);

} // namespace PopupPacket
