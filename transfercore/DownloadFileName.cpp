#include "transfercore/DownloadFileName.h"

#include <string>

namespace {

bool HasControlCharacter(const CString& name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (byte < 0x20 || byte == 0x7F)
            return true;
        // U+0080 to U+009F are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F)
            return true;
    }
    return false;
}

} // namespace

bool IsBareFileName(const CString& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    static const std::string kForbidden("/\\");
    return name.find_first_of(kForbidden) == std::string::npos && !HasControlCharacter(name);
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
