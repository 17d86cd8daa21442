#include "contacts/AddressBookFiles.h"

#include "core/FileExceptionText.h"
#include "core/ProgramDirectory.h"
#include "core/WspDB.h"
#include "platform/base/File.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* kGroupExtension = ".grp";

// A record of any length read into a fixed record: a short one keeps the
// record's defaults for the rest, a long one is cut.
template <typename Record> Record FromBytes(const std::string& data)
{
    Record record;
    std::memcpy(static_cast<void*>(&record), data.data(), std::min(data.size(), sizeof record));
    return record;
}

template <typename Record> BOOL ReadRecords(const CString& path, std::vector<Record>& records)
{
    records.clear();
    CWspDB file;
    if (!file.Open(path, CWspDB::modeOpenOrCreate, -1))
        return FALSE;
    BOOL ok = TRUE;
    std::string data;
    for (int i = 0; i < file.GetCount(); ++i) {
        if (!file.GetRecord(i, data)) {
            ok = FALSE;
            break;
        }
        records.push_back(FromBytes<Record>(data));
    }
    file.Close();
    return ok;
}

// Writes the records, in order, into a new file beside the old one and renames
// it over the old one, so a full disk or a crash part of the way through leaves
// the old file whole. (The ".new" name never counts as a group file.)
template <typename Record> BOOL RewriteRecords(const CString& path, const std::vector<Record>& records)
{
    const CString fresh = path + ".new";
    CWspDB file;
    if (!file.Open(fresh, CWspDB::modeCreateNew, -1))
        return FALSE;
    BOOL ok = TRUE;
    for (const Record& record : records) {
        if (!file.AddRecord(&record, sizeof record)) {
            ok = FALSE;
            break;
        }
    }
    file.Close();
    try {
        if (ok)
            CFile::Rename(fresh, path);
        else
            CFile::Remove(fresh);
    } catch (const CFileException& e) {
        ReportFileException(e);
        return FALSE;
    }
    return ok;
}

// Deletes a removed group's file; one that is gone already is no error.
BOOL DeleteGroupFile(const CString& path)
{
    CFileStatus status;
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

} // namespace

CString CAddressBookFiles::GetFolder()
{
    return GetProgramDirectory() + "/AddressBook";
}

CString CAddressBookFiles::GetPersonPath()
{
    return GetFolder() + "/Address.psn";
}

bool CAddressBookFiles::IsValidGroupName(const CString& name)
{
    // The name becomes a file name in the address book folder and must stay there.
    return !name.IsEmpty() && name != "." && name != ".." && name.Find('/') < 0 && name.Find('\0') < 0;
}

CString CAddressBookFiles::GetGroupPath(const CString& name)
{
    if (!IsValidGroupName(name))
        return {};
    return GetFolder() + "/" + name + kGroupExtension;
}

std::vector<CString> CAddressBookFiles::ListGroups()
{
    std::vector<CString> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(GetFolder().c_str(), error)) {
        const CString fileName = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !fileName.ends_with(kGroupExtension))
            continue;
        const CString name = fileName.Left(fileName.GetLength() - 4);
        if (IsValidGroupName(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

BOOL CAddressBookFiles::ReadGroup(const CString& name, std::vector<ADDRMEMBER>& members)
{
    members.clear();
    const CString path = GetGroupPath(name);
    if (path.IsEmpty())
        return FALSE;
    return ReadRecords(path, members);
}

BOOL CAddressBookFiles::ReadPersons(std::vector<ADDRPERSON>& persons)
{
    return ReadRecords(GetPersonPath(), persons);
}

BOOL CAddressBookFiles::Load()
{
    m_groups.clear();
    m_persons.clear();
    m_removedGroups.clear();
    BOOL ok = TRUE;
    for (const CString& name : ListGroups()) {
        Group group{name, {}, true};
        if (!ReadGroup(name, group.members))
            ok = FALSE;
        m_groups.push_back(std::move(group));
    }
    if (!ReadPersons(m_persons))
        ok = FALSE;
    return ok;
}

BOOL CAddressBookFiles::Save()
{
    for (const Group& group : m_groups) {
        if (!IsValidGroupName(group.name)) {
            AfxMessageBox("The group name \"" + group.name +
                              "\" cannot be used as a file name. The address book was not saved.",
                          MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }

    // Group files name persons by index, so they are rewritten before the
    // person file, and the removed groups' files go first of all.
    BOOL ok = TRUE;
    for (const CString& name : m_removedGroups) {
        const CString path = GetGroupPath(name);
        if (!path.IsEmpty() && !DeleteGroupFile(path))
            ok = FALSE;
    }
    m_removedGroups.clear();
    for (Group& group : m_groups) {
        if (RewriteRecords(GetGroupPath(group.name), group.members))
            group.onDisk = true;
        else
            ok = FALSE;
    }
    if (!RewriteRecords(GetPersonPath(), m_persons))
        ok = FALSE;
    return ok;
}

void CAddressBookFiles::DeletePerson(int index)
{
    if (index < 0 || index >= static_cast<int>(m_persons.size()))
        return;
    for (Group& group : m_groups) {
        std::erase_if(group.members,
                      [index](const ADDRMEMBER& member) { return member.personIndex == index; });
        for (ADDRMEMBER& member : group.members) {
            if (member.personIndex > index)
                member.personIndex -= 1;
        }
    }
    m_persons.erase(m_persons.begin() + index);
}

void CAddressBookFiles::RemoveGroup(int index)
{
    if (index < 0 || index >= static_cast<int>(m_groups.size()))
        return;
    if (m_groups[index].onDisk)
        m_removedGroups.push_back(m_groups[index].name);
    m_groups.erase(m_groups.begin() + index);
}

const ADDRPERSON* CAddressBookFiles::GetMemberPerson(const ADDRMEMBER& member) const
{
    if (member.personIndex < 0 || member.personIndex >= static_cast<int>(m_persons.size()))
        return nullptr;
    return &m_persons[member.personIndex];
}

BOOL CAddressBookFiles::AppendPerson(const ADDRPERSON& person)
{
    CWspDB file;
    if (!file.Open(GetPersonPath(), CWspDB::modeOpenOrCreate, -1))
        return FALSE;
    const BOOL ok = file.AddRecord(&person, sizeof person);
    file.Close();
    return ok;
}

ADDRPERSON CAddressBookFiles::MakeBuddyPerson(const CString& name, const CString& ip)
{
    ADDRPERSON person;
    person.SetName(name);
    person.SetIP(ip);
    person.checkComputer = 0;
    person.checkIP = 1;
    person.checkEmail = 0;
    person.sendKind = kSendByIP;
    return person;
}

ADDRPERSON CAddressBookFiles::MakeSenderPerson(const CString& name, const CString& computer,
                                               const CString& ip)
{
    ADDRPERSON person;
    person.SetName(name.IsEmpty() ? CString("Unknown") : name);
    person.SetComputer(computer);
    person.SetIP(ip);
    person.checkComputer = 1;
    person.checkEmail = 0;
    person.checkIP = name.IsEmpty() ? 0 : 1;
    person.sendKind = name.IsEmpty() ? kSendByComputer : kSendByIP;
    return person;
}

CString CAddressBookFiles::LookupName(const CString& name, const DuplicateChooser& choose)
{
    std::vector<ADDRPERSON> persons;
    ReadPersons(persons);
    std::vector<CString> names;
    std::vector<CString> addresses;
    for (const ADDRPERSON& person : persons) {
        if (person.GetName() == name) {
            names.push_back(person.GetName());
            addresses.push_back(person.GetSendAddress());
        }
    }
    if (addresses.empty())
        return kNotFound;
    if (addresses.size() == 1)
        return addresses.front();
    const int row = choose ? choose(names, addresses) : -1;
    if (row < 0 || row >= static_cast<int>(addresses.size()))
        return kCancelled;
    return addresses[row];
}
