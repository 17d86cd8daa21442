/*
 * Serves the address book and the buddy list alike with their on-disk folders: it lists the group
 * files, streams the records of a record file to a callback, and deletes files. Failures come back
 * as empty results or FALSE, and only a failed delete shows a message.
 */
#include "contactscore/GroupFiles.h"

#include "core/FileExceptionText.h"
#include "core/WspDB.h"
#include "platform/base/File.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

std::vector<CString> ListGroupFiles(const CString& folder, bool (*isValidName)(const CString&))
{
    // The length of ".grp", 4, is what gets cut from each file name.
    const int extension = static_cast<int>(std::strlen(kGroupExtension));
    std::vector<CString> names;
    std::error_code error;
    // With the error_code overload, a missing folder yields an empty range instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder.c_str(), error)) {
        const CString fileName = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !fileName.ends_with(kGroupExtension))
            continue;
        // "Friends.grp" gives "Friends".
        const CString name = fileName.Left(fileName.GetLength() - extension);
        if (isValidName(name))
            names.push_back(name);
    }
    // Sorted because directory order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

BOOL ReadRecordFile(const CString& path, const std::function<void(const std::string&)>& take)
{
    CWspDB file;
    if (path.IsEmpty() || !file.Open(path, CWspDB::modeOpenOrCreate, -1))
        return FALSE;
    BOOL ok = TRUE;
    std::string data;
    for (int i = 0; i < file.GetCount(); ++i) {
        if (!file.GetRecord(i, data)) {
            ok = FALSE;
            break;
        }
        take(data);
    }
    // Reached after success and after a failed read alike, so the file is closed either way.
    file.Close();
    return ok;
}

BOOL DeleteFileIfPresent(const CString& path)
{
    CFileStatus status;
    // When no status can be read, the file counts as already gone and the result is TRUE.
    if (!CFile::GetStatus(path, status))
        return TRUE;
    try {
        CFile::Remove(path);
    } catch (const CFileException& e) {
        ReportFileException(e);
        return FALSE;
    }
    return TRUE;
}
