#include "platform/base/TextField.h"

#include <cstring>

CString CutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return CString(text);
    std::size_t cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return CString(text.substr(0, cut));
}

CString CutToCharacters(std::string_view text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every byte but a continuation byte (10xxxxxx) starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == maxCharacters)
            return CString(text.substr(0, i));
    }
    return CString(text);
}

void CopyToField(char* field, std::size_t size, std::string_view text)
{
    if (size == 0)
        return;
    std::memset(field, 0, size);
    const CString cut = CutUtf8(text, size - 1);
    std::memcpy(field, cut.data(), cut.size());
}

CString ReadField(const char* field, std::size_t size)
{
    return CString(field, strnlen(field, size));
}
