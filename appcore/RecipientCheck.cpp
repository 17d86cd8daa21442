/*
 * Refuses recipient texts that no host, computer or mailbox can have, working on the raw bytes
 * through a string view. A host is a dotted IPv4 address, judged by CBuddyPresence, or a host name
 * checked label by label. A computer name passes on control characters alone while short enough
 * for the name service, and on the host check beyond that. An e-mail address is split at its last
 * "@" into a local part and a domain, each checked on its own.
 */
#include "appcore/RecipientCheck.h"

#include "appcore/BuddyPresence.h"

#include <string_view>

namespace RecipientCheck {

namespace {

bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLabelCharacter(char c)
{
    // Bytes from 0x80 up pass unjudged, so names in UTF-8 or another non-ASCII encoding reach the
    // resolver as they are.
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '_' ||
           byte >= 0x80;
}

bool IsHostName(std::string_view text)
{
    // One dot at the end names the root, as in "host.example.org.".
    if (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    if (text.empty() || text.size() > kMaxHostName)
        return false;
    // Bytes in the current label; a dot while it is 0 means an empty label, as in "a..b" or ".a".
    std::size_t label = 0;
    for (const char c : text) {
        if (c == '.') {
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        if (!IsLabelCharacter(c) || ++label > kMaxLabel)
            return false;
    }
    // The one trailing dot is already gone, so "host.." ends here with an empty label and fails.
    return label > 0;
}

// Empty text counts as digits and dots, so an empty host goes to the IPv4 check.
bool IsOnlyDigitsAndDots(std::string_view text)
{
    for (const char c : text)
        if (!IsDigit(c) && c != '.')
            return false;
    return true;
}

bool IsLocalPart(std::string_view text)
{
    if (text.empty() || text.size() > kMaxLocalPart || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos)
        return false;
    for (const char c : text)
        if (IsControl(c) || std::string_view(" <>()[]\\,;:@\"").find(c) != std::string_view::npos)
            return false;
    return true;
}

} // namespace

bool IsPossibleHost(const CString& text)
{
    const std::string_view host(text);
    // Numbers and dots alone are an address or nothing: the resolver would
    // read "10.0.0.300" as no name either, and "10.0.0.010" as 10.0.0.8.
    if (IsOnlyDigitsAndDots(host))
        return CBuddyPresence::IsDottedIPv4(text);
    return IsHostName(host);
}

bool IsPossibleComputerName(const CString& text)
{
    CString name = text;
    // Blanks around the name do not count toward the 15 bytes.
    name.Trim();
    if (name.IsEmpty())
        return false;
    // A 16-byte name such as "WORKSTATION-0042" must pass as a host name.
    if (name.size() > kMaxServiceName)
        return IsPossibleHost(name);
    for (const char c : name)
        if (IsControl(c))
            return false;
    return true;
}

bool IsPossibleEMailAddress(const CString& text)
{
    std::string_view address(text);
    if (address.size() >= 2 && address.front() == '<' && address.back() == '>') {
        address.remove_prefix(1);
        address.remove_suffix(1);
    }
    if (address.size() > kMaxEMailAddress)
        return false;
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos)
        return false;
    const std::string_view domain = address.substr(at + 1);
    return IsLocalPart(address.substr(0, at)) && !IsOnlyDigitsAndDots(domain) && IsHostName(domain);
}

} // namespace RecipientCheck
