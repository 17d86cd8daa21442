#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// The marker that opens every control tag between copies: a text that begins
// with it is a tag for the program (a receipt, a file or private-chat tag), any
// other text is a pop-up message. The UDP receiver, the mailslot and the
// packet codec all tell the two apart here, by the bytes of the text.
namespace ControlTag {

inline constexpr const char* kMarker = "<{[TAG]}>";
inline constexpr std::size_t kMarkerLength = 9;

// Whether the length bytes at data begin with the marker.
inline bool IsTag(const char* data, std::size_t length)
{
    return length >= kMarkerLength && std::memcmp(data, kMarker, kMarkerLength) == 0;
}

inline bool IsTag(std::string_view text)
{
    return IsTag(text.data(), text.size());
}

} // namespace ControlTag
