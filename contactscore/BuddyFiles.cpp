/*
 * Reads and changes the buddy files, opening and closing a file within each call. Every read goes
 * through ReadFile, which turns each raw record into a BUDDYREC with FromBytes. Append,
 * RemoveRecord and SetPersonFlag each open a file with CWspDB, act on one record index and close
 * it. An invalid group name gives an empty path, which the writers refuse before opening anything,
 * and matching compares name and IP through BUDDYREC::Matches.
 */
#include "contactscore/BuddyFiles.h"

#include "contactscore/GroupFiles.h"
#include "core/ProgramDirectory.h"
#include "core/WspDB.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

BUDDYREC FromBytes(const std::string& data)
{
    BUDDYREC record;
    // std::min bounds the copy by both lengths: 100 bytes of data copy only the 76 of a record,
    // while 40 bytes copy 40 and leave the rest as the record began.
    std::memcpy(static_cast<void*>(&record), data.data(), std::min(data.size(), sizeof record));
    // The text fields may come from a file of another program: keep each
    // terminated inside the record whatever the bytes were.
    record.name[sizeof record.name - 1] = '\0';
    record.ip[sizeof record.ip - 1] = '\0';
    return record;
}

} // namespace

CString CBuddyFiles::GetFolder()
{
    return GetProgramDirectory() + "/BuddyList";
}

CString CBuddyFiles::GetPersonPath()
{
    return GetFolder() + "/Person.psn";
}

bool CBuddyFiles::IsValidGroupName(const CString& group)
{
    return IsFileNameInFolder(group, static_cast<int>(std::strlen(kGroupExtension)));
}

CString CBuddyFiles::GetGroupPath(const CString& group)
{
    if (!IsValidGroupName(group))
        return {};
    return GetFolder() + "/" + group + kGroupExtension;
}

bool CBuddyFiles::GroupExists(const CString& group)
{
    const CString path = GetGroupPath(group);
    // The error_code overload makes a failed check count as missing instead of throwing.
    std::error_code error;
    // An empty path from an invalid name is never passed to exists.
    return !path.IsEmpty() && std::filesystem::exists(path.c_str(), error);
}

BOOL CBuddyFiles::ReadFile(const CString& path, std::vector<BUDDYREC>& records)
{
    // Cleared first so the vector holds only this file's records, never those of a previous call.
    records.clear();
    return ReadRecordFile(path, [&records](const std::string& data) { records.push_back(FromBytes(data)); });
}

BOOL CBuddyFiles::ReadPersons(std::vector<BUDDYREC>& records)
{
    return ReadFile(GetPersonPath(), records);
}

BOOL CBuddyFiles::ReadGroup(const CString& group, std::vector<BUDDYREC>& records)
{
    return ReadFile(GetGroupPath(group), records);
}

int CBuddyFiles::FindInFile(const CString& path, const CString& name, const CString& ip)
{
    std::vector<BUDDYREC> records;
    // The result is ignored: an unreadable file leaves records empty, and the search then gives
    // -1.
    ReadFile(path, records);
    // Searching from the end returns the last match: with matching records at 1 and 4, the result
    // is 4.
    for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i) {
        if (records[i].Matches(name, ip))
            return i;
    }
    return -1;
}

std::vector<CString> CBuddyFiles::ListGroups()
{
    return ListGroupFiles(GetFolder(), &IsValidGroupName);
}

bool CBuddyFiles::GroupHolds(const CString& group, const CString& name, const CString& ip)
{
    // Only an existing file is read: looking never creates a group.
    return GroupExists(group) && FindInFile(GetGroupPath(group), name, ip) >= 0;
}

std::vector<CString> CBuddyFiles::GroupsHolding(const CString& name, const CString& ip)
{
    std::vector<CString> holding;
    // Each group's file is read once here, so the cost grows with the number of groups; the result
    // keeps the order of ListGroups.
    for (const CString& group : ListGroups()) {
        if (GroupHolds(group, name, ip))
            holding.push_back(group);
    }
    return holding;
}

int CBuddyFiles::Append(const CString& path, const BUDDYREC& record)
{
    CWspDB file;
    if (path.IsEmpty() || !file.Open(path, CWspDB::modeOpenOrCreate, -1))
        return -1;
    // Buddy files hold every record: a capacity word in the file (a damaged
    // or foreign header) must not drop the oldest buddy, which would also
    // shift every index the pages hold.
    file.SetCapacity(-1);
    // The count before adding is the new record's index: a file of 5 records stores it at 5.
    const int index = file.GetCount();
    const BOOL ok = file.AddRecord(&record, sizeof record);
    file.Close();
    return ok ? index : -1;
}

BOOL CBuddyFiles::RemoveRecord(const CString& path, int index)
{
    CWspDB file;
    if (path.IsEmpty() || !file.Open(path, CWspDB::modeOpenOrCreate, -1))
        return FALSE;
    // The range is checked first, so an index outside the file gives FALSE without calling
    // RemoveRecord.
    const BOOL ok = index >= 0 && index < file.GetCount() && file.RemoveRecord(index);
    file.Close();
    return ok;
}

BOOL CBuddyFiles::SetPersonFlag(int index, int value)
{
    CWspDB file;
    if (!file.Open(GetPersonPath(), CWspDB::modeOpenOrCreate, -1))
        return FALSE;
    BOOL ok = FALSE;
    std::string data;
    if (index >= 0 && index < file.GetCount() && file.GetRecord(index, data)) {
        // Reading, changing and replacing keeps every other field of the stored record as it was.
        BUDDYREC record = FromBytes(data);
        record.inGroup = value;
        ok = file.ReplaceRecord(index, &record, sizeof record);
    }
    file.Close();
    return ok;
}

BOOL CBuddyFiles::RemoveFromGroup(const CString& group, const CString& name, const CString& ip)
{
    // Checked first because ReadFile creates a missing file, and removing must not create a group.
    if (!GroupExists(group))
        return FALSE;
    std::vector<BUDDYREC> records;
    if (!ReadGroup(group, records))
        return FALSE;
    // Searches forward: the first matching record is removed, one per call, so callers loop to
    // remove every copy.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].Matches(name, ip))
            return RemoveRecord(GetGroupPath(group), static_cast<int>(i));
    }
    return FALSE;
}

BOOL CBuddyFiles::CreateGroup(const CString& group)
{
    const CString path = GetGroupPath(group);
    if (path.IsEmpty())
        return FALSE;
    CWspDB file;
    // The file is only opened and closed, with nothing written. AddToGroup calls this before
    // appending to a group that may already hold members.
    if (!file.Open(path, CWspDB::modeOpenOrCreate, -1))
        return FALSE;
    file.Close();
    return TRUE;
}

BOOL CBuddyFiles::DeleteGroup(const CString& group)
{
    const CString path = GetGroupPath(group);
    if (path.IsEmpty())
        return FALSE;
    return DeleteFileIfPresent(path);
}
