#include "transfercore/DownloadFileName.h"

#include <string>

bool IsBareFileName(const CString& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    static const std::string kForbidden("/\\\0", 3);
    return name.find_first_of(kForbidden) == std::string::npos;
}

CString GetDownloadPath(const CString& folder, const CString& name)
{
    if (!IsBareFileName(name))
        return {};
    if (folder.IsEmpty() || folder.Right(1) == "/")
        return folder + name;
    return folder + "/" + name;
}
