#include "transfercore/DownloadFileName.h"

#include <string>

namespace {

// Characters that change how the text around them is shown without being
// seen themselves: bidirectional controls ("invoice\u202efdp.sh" shows as
// "invoicehs.pdf"), zero-width and other invisible characters, and the
// Unicode line and paragraph separators.
bool IsInvisibleFormatCharacter(char32_t c)
{
    return c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool IsControlCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The code point that starts at name[i], and its length in bytes; a length of
// 0 when the bytes there are not well-formed UTF-8 (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, or beyond
// U+10FFFF).
std::size_t DecodeUtf8(const CString& name, std::size_t i, char32_t& c)
{
    const auto lead = static_cast<unsigned char>(name[i]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > name.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(name[i + k]);
        if ((byte & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// Whether name is well-formed UTF-8 free of control and invisible format
// characters.
bool IsShowableText(const CString& name)
{
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(name, i, c);
        if (length == 0 || IsControlCharacter(c) || IsInvisibleFormatCharacter(c))
            return false;
        i += length;
    }
    return true;
}

} // namespace

bool IsBareFileName(const CString& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    static const std::string kForbidden("/\\");
    return name.find_first_of(kForbidden) == std::string::npos && IsShowableText(name);
}
CString GetDownloadPath(const CString& folder, const CString& name)
{
    if (!IsBareFileName(name))
        return {};
    if (folder.IsEmpty() || folder.Right(1) == "/")
        return folder + name;
    return folder + "/" + name;
}

CString NumberedFileName(const CString& name, int number)
{
    if (number <= 1)
        return name;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        dot = name.size();
    return name.substr(0, dot) + StringFormat(" (%d)", number) + name.substr(dot);
}
