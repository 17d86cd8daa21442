/*
 * Builds and parses the buddy presence datagrams: a query tag or one of four answer tags, followed
 * by a dotted IPv4 address. kAnswerTags ties each answer tag to a receive mode and a status
 * picture. MakeAnswer looks an entry up by mode and StatusOf by tag. AnswerFor and StatusOf accept
 * a datagram only after IsDottedIPv4 has checked both the source and the text after the tag.
 */
#include "appcore/BuddyPresence.h"

#include "appcore/PopupPacket.h"

#include <string_view>

namespace {

constexpr std::string_view kQueryTag = "<{[BM]}>";

struct AnswerTag
{
    std::string_view tag;
    int receiveMode;
    int image;
};

// In the order answers are tested.
constexpr AnswerTag kAnswerTags[] = {
    {"<{[BO]}>", PopupPacket::kNormal, CBuddyPresence::kImageNormal},
    {"<{[BF]}>", PopupPacket::kHide, CBuddyPresence::kImageAbsent},
    {"<{[BA]}>", PopupPacket::kAutoReply, CBuddyPresence::kImageAutoReply},
    {"<{[BB]}>", PopupPacket::kDeny, CBuddyPresence::kImageDeny},
};

// substr clamps to the datagram's length, so a datagram shorter than the tag compares unequal
// instead of reading past its end.
bool HasTag(const CString& datagram, std::string_view tag)
{
    return std::string_view(datagram).substr(0, tag.size()) == tag;
}

} // namespace

CString CBuddyPresence::MakeQuery(const CString& ownIP)
{
    return CString(kQueryTag) + ownIP;
}

CString CBuddyPresence::MakeAnswer(int receiveMode, const CString& ownIP)
{
    // A mode with no entry gives an empty text, which AnswerFor takes as "send nothing".
    for (const AnswerTag& answer : kAnswerTags) {
        if (answer.receiveMode == receiveMode)
            return CString(answer.tag) + ownIP;
    }
    return {};
}

std::optional<CBuddyPresence::Reply> CBuddyPresence::AnswerFor(const CString& datagram, const CString& source,
                                                               int receiveMode, const CString& ownIP)
{
    // Mid(kTagLength) must be the whole address, so any bytes after it make the query fail.
    if (!HasTag(datagram, kQueryTag) || !IsDottedIPv4(datagram.Mid(kTagLength)) || !IsDottedIPv4(source))
        return std::nullopt;
    CString text = MakeAnswer(receiveMode, ownIP);
    if (text.IsEmpty())
        return std::nullopt;
    return Reply{std::move(text), source};
}

std::optional<CBuddyPresence::Status> CBuddyPresence::StatusOf(const CString& datagram, const CString& source)
{
    if (!IsDottedIPv4(source))
        return std::nullopt;
    for (const AnswerTag& answer : kAnswerTags) {
        // At most one tag can match, since each is distinct. A matching tag followed by a
        // malformed address rejects the datagram without trying the rest.
        if (HasTag(datagram, answer.tag)) {
            if (!IsDottedIPv4(datagram.Mid(kTagLength)))
                return std::nullopt;
            return Status{source, answer.image};
        }
    }
    return std::nullopt;
}

bool CBuddyPresence::IsDottedIPv4(const CString& text)
{
    const std::string_view rest(text);
    int fields = 0;
    std::size_t at = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        while (at + digits < rest.size() && rest[at + digits] >= '0' && rest[at + digits] <= '9' &&
               digits < 4) {
            value = value * 10 + (rest[at + digits] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && rest[at] == '0'))
            return false;
        at += digits;
        ++fields;
        if (fields == 4)
            return at == rest.size();
        if (at >= rest.size() || rest[at] != '.')
            return false;
        ++at;
    }
}
