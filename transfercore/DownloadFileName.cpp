#include "transfercore/DownloadFileName.h"

#include "platform/base/TextField.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

struct CodePointRange
{
    char32_t first;
    char32_t last;
};

// Characters that show as nothing, or change how the text around them is
// shown without being seen themselves: Unicode's format characters
// (General_Category Cf: bidirectional controls, so that
// "invoice\u202efdp.sh" shows as "invoicehs.pdf", zero-width spaces and
// joiners, tag characters, interlinear annotation marks) and its
// Default_Ignorable_Code_Point set (the soft hyphen, the combining grapheme
// joiner, Hangul fillers, variation selectors, and the code points kept for
// more of them), the line and paragraph separators, and the blank Braille
// pattern, which shows as a space that is none.
constexpr CodePointRange kInvisible[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x2800, 0x2800},
    {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};

// Slashes and backslashes of other blocks, which show a bare name as a path
// ("a\uff0fb" as "a/b"): fraction and division slashes, the big and
// fullwidth solidus, box-drawing and mathematical diagonals, and the
// reverse forms of each.
constexpr CodePointRange kSlashLookAlikes[] = {
    {0x2044, 0x2044}, {0x2215, 0x2216}, {0x2571, 0x2572}, {0x27CB, 0x27CB}, {0x27CD, 0x27CD},
    {0x29F5, 0x29F5}, {0x29F8, 0x29F9}, {0xFE68, 0xFE68}, {0xFF0F, 0xFF0F}, {0xFF3C, 0xFF3C},
};

template <std::size_t N> bool IsIn(const CodePointRange (&ranges)[N], char32_t c)
{
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [c](const CodePointRange& range) { return c >= range.first && c <= range.last; });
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

// Whether name is well-formed UTF-8 free of control characters, characters
// that show as nothing, and slashes of other blocks.
bool IsShowableText(const CString& name)
{
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(name, i, c);
        if (length == 0 || IsControlCharacter(c) || IsIn(kInvisible, c) || IsIn(kSlashLookAlikes, c))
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

CString VisibleFileName(const CString& name)
{
    if (name.IsEmpty() || name[0] != '.')
        return name;
    CString visible = name;
    visible[0] = '_';
    return visible;
}

namespace {

// stem + suffix + extension within maxBytes: the stem is shortened on a
// character boundary, and when not even one character of it fits, the whole
// name instead (so no name of a stem cut away begins with its extension's dot).
CString FitName(const CString& stem, const CString& suffix, const CString& extension, std::size_t maxBytes)
{
    if (stem.size() + suffix.size() + extension.size() <= maxBytes)
        return stem + suffix + extension;
    if (suffix.size() + extension.size() < maxBytes) {
        const CString shortened = CutUtf8(stem, maxBytes - suffix.size() - extension.size());
        if (!shortened.IsEmpty())
            return shortened + suffix + extension;
    }
    return CutUtf8(stem + extension, maxBytes > suffix.size() ? maxBytes - suffix.size() : 0) + suffix;
}

} // namespace

CString NumberedFileName(const CString& name, int number, std::size_t maxBytes)
{
    const CString suffix = number <= 1 ? CString() : StringFormat(" (%d)", number);
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        dot = name.size();
    return FitName(name.substr(0, dot), suffix, name.substr(dot), maxBytes);
}

CString PartialFileName(const CString& name, std::size_t maxBytes)
{
    return FitName(name, kPartialSuffix, {}, maxBytes);
}
