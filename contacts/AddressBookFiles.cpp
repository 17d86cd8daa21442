/*
 * Reads and writes the address book's record files: the person file and one file per group in the
 * address book folder. Load fills the in-memory persons and groups and remembers which group names
 * and how many persons were on disk. Save checks every group name and keeps persons that others
 * appended meanwhile. It then writes every file as a ".new" file first, renames them only once all
 * are written, and deletes the files of groups no longer held. Group members refer to persons by
 * index, so DeletePerson renumbers them. The static helpers read, append to or search the person
 * file without an object.
 */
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
    // Copies at most sizeof record bytes: a stored record 12 bytes shorter keeps the last 12
    // default bytes, and a longer one loses its tail.
    std::memcpy(static_cast<void*>(&record), data.data(), std::min(data.size(), sizeof record));
    return record;
}

template <typename Record> BOOL ReadRecords(const CString& path, std::vector<Record>& records)
{
    records.clear();
    CWspDB file;
    // The mode creates a missing file, so a fresh book reads as empty with TRUE; only a failure to
    // open gives FALSE with no records.
    if (!file.Open(path, CWspDB::modeOpenOrCreate, -1))
        return FALSE;
    BOOL ok = TRUE;
    std::string data;
    for (int i = 0; i < file.GetCount(); ++i) {
        // Stops at the first unreadable record; the records before it stay in records and the
        // result is FALSE.
        if (!file.GetRecord(i, data)) {
            ok = FALSE;
            break;
        }
        records.push_back(FromBytes<Record>(data));
    }
    file.Close();
    return ok;
}

constexpr const char* kNewSuffix = ".new";
// A file name holds at most 255 bytes; a group's file is "<name>.grp" and is
// written first as "<name>.grp.new".
constexpr int kLongestGroupName = 255 - 8;

// Writes the records, in order, into "<path>.new" beside the file. A file that
// cannot be written whole is removed again. (The ".new" name never counts as a
// group file.)
template <typename Record> BOOL WriteNewFile(const CString& path, const std::vector<Record>& records)
{
    const CString fresh = path + kNewSuffix;
    CWspDB file;
    // The file at path itself is left as it was until Save renames this one to it.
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
    // Removing a partial file limits Save's cleanup to files written whole; the error_code form
    // keeps remove from throwing.
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(fresh.c_str(), ignored);
    }
    return ok;
}

// Deletes a removed group's file; one that is gone already is no error.
BOOL DeleteGroupFile(const CString& path)
{
    CFileStatus status;
    // A path whose status cannot be read counts as already gone, so Save does not fail over it.
    if (!CFile::GetStatus(path, status))
        return TRUE;
    try {
        CFile::Remove(path);
    } catch (const CFileException& e) {
        // The error is shown to the user, and Save goes on with the other files.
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

// kLongestGroupName is 247, leaving room for the 8 bytes of ".grp.new"; a 248-byte name is
// refused.
bool CAddressBookFiles::IsValidGroupName(const CString& name)
{
    // The name becomes a file name in the address book folder and must stay there.
    return !name.IsEmpty() && name.GetLength() <= kLongestGroupName && name != "." && name != ".." &&
           name.Find('/') < 0 && name.Find('\0') < 0;
}

CString CAddressBookFiles::GetGroupPath(const CString& name)
{
    // An invalid name gives an empty path, which ReadGroup and Save's deletion loop check for.
    if (!IsValidGroupName(name))
        return {};
    return GetFolder() + "/" + name + kGroupExtension;
}

std::vector<CString> CAddressBookFiles::ListGroups()
{
    std::vector<CString> names;
    std::error_code error;
    // With the error_code form, a missing or unreadable folder ends the loop at once instead of
    // throwing, so the list is empty.
    for (const auto& entry : std::filesystem::directory_iterator(GetFolder().c_str(), error)) {
        const CString fileName = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !fileName.ends_with(kGroupExtension))
            continue;
        // Drops the 4 characters of ".grp", so "Friends.grp" gives "Friends"; a file named just
        // ".grp" leaves an empty, invalid name and is skipped.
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
    m_groupsOnDisk = ListGroups();
    BOOL ok = TRUE;
    for (const CString& name : m_groupsOnDisk) {
        Group group{name, {}};
        // A group that cannot be read still joins the book with the members read before the
        // failure, and the load reports FALSE.
        if (!ReadGroup(name, group.members))
            ok = FALSE;
        m_groups.push_back(std::move(group));
    }
    if (!ReadPersons(m_persons))
        ok = FALSE;
    // Save compares the file against this count to find persons appended after this load.
    m_personsOnDisk = static_cast<int>(m_persons.size());
    return ok;
}

BOOL CAddressBookFiles::Save()
{
    // All names are checked before any file is written, so a bad or duplicate name leaves every
    // file untouched.
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        const CString& name = m_groups[i].name;
        CString problem;
        if (!IsValidGroupName(name))
            problem = "The group name \"" + name + "\" cannot be used as a file name.";
        else if (FindGroup(name) != static_cast<int>(i))
            problem = "There are two groups called \"" + name + "\".";
        if (!problem.IsEmpty()) {
            AfxMessageBox(problem + " The address book was not saved.", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }

    // Persons another window appended since the book was read stay, after the
    // book's own (no group names them yet).
    if (m_personsOnDisk >= 0) {
        std::vector<ADDRPERSON> onDisk;
        // Example: 5 persons were loaded and another window has since appended 2, so the file
        // holds 7; persons 5 and 6 are added after the in-memory ones. A failed read skips this
        // step.
        if (ReadPersons(onDisk)) {
            for (std::size_t i = m_personsOnDisk; i < onDisk.size(); ++i)
                m_persons.push_back(onDisk[i]);
            // max keeps the count from going down when the file now holds fewer records than were
            // loaded.
            m_personsOnDisk = static_cast<int>(std::max(onDisk.size(), std::size_t(m_personsOnDisk)));
        }
    }

    // Group files name persons by index, so no file replaces its old one
    // until every new file is written.
    std::vector<CString> written;
    // Group files are written first and the person file last; each file written whole is recorded
    // in written.
    auto writeAll = [&]() -> BOOL {
        for (const Group& group : m_groups) {
            const CString path = GetGroupPath(group.name);
            if (!WriteNewFile(path, group.members))
                return FALSE;
            written.push_back(path);
        }
        if (!WriteNewFile(GetPersonPath(), m_persons))
            return FALSE;
        written.push_back(GetPersonPath());
        return TRUE;
    };
    if (!writeAll()) {
        std::error_code ignored;
        // Only ".new" files are removed, so every existing book file stays as it was.
        for (const CString& path : written)
            std::filesystem::remove((path + kNewSuffix).c_str(), ignored);
        return FALSE;
    }

    BOOL ok = TRUE;
    // A failed rename is reported and the rest still go ahead, so FALSE may come back with some
    // files already replaced.
    for (const CString& path : written) {
        try {
            CFile::Rename(path + kNewSuffix, path);
        } catch (const CFileException& e) {
            ReportFileException(e);
            ok = FALSE;
        }
    }
    // Each on-disk name no longer in m_groups, from a removed or renamed group, has its file
    // deleted after the renames.
    for (const CString& name : m_groupsOnDisk) {
        if (FindGroup(name) >= 0)
            continue;
        const CString path = GetGroupPath(name);
        if (!path.IsEmpty() && !DeleteGroupFile(path))
            ok = FALSE;
    }
    // The book as just written becomes the reference for the next Save's deletions and
    // appended-person check.
    m_groupsOnDisk.clear();
    for (const Group& group : m_groups)
        m_groupsOnDisk.push_back(group.name);
    m_personsOnDisk = static_cast<int>(m_persons.size());
    return ok;
}

void CAddressBookFiles::DeletePerson(int index)
{
    if (index < 0 || index >= static_cast<int>(m_persons.size()))
        return;
    for (Group& group : m_groups) {
        // Example: deleting person 2 drops every member naming 2; members naming 3 and 4 then
        // become 2 and 3, matching the persons' positions after the erase.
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
    // The file stays until Save, which deletes it because the name is no longer in the book.
    m_groups.erase(m_groups.begin() + index);
}

int CAddressBookFiles::FindGroup(const CString& name) const
{
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool CAddressBookFiles::CanNameGroup(int index, const CString& name) const
{
    const int holder = FindGroup(name);
    // A group may keep its own name: a holder equal to index is allowed.
    return IsValidGroupName(name) && (holder < 0 || holder == index);
}

BOOL CAddressBookFiles::RenameGroup(int index, const CString& name)
{
    if (index < 0 || index >= static_cast<int>(m_groups.size()) || !CanNameGroup(index, name))
        return FALSE;
    m_groups[index].name = name;
    return TRUE;
}

const ADDRPERSON* CAddressBookFiles::GetMemberPerson(const ADDRMEMBER& member) const
{
    // The pointer points into m_persons and is valid only until that vector next changes.
    if (member.personIndex < 0 || member.personIndex >= static_cast<int>(m_persons.size()))
        return nullptr;
    return &m_persons[member.personIndex];
}

BOOL CAddressBookFiles::AppendPerson(const ADDRPERSON& person)
{
    CWspDB file;
    // Writes straight to the file; a loaded book sees the person only through Save's
    // appended-person check or a new Load.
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
    // A sender without a name is stored as "Unknown", with checkIP off, and is sent to by computer
    // name.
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
    // A failed read is not reported; the persons read so far are searched, and none gives
    // kNotFound.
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
    // Without a chooser, or for a returned row out of range such as -1, the result is kCancelled.
    const int row = choose ? choose(names, addresses) : -1;
    if (row < 0 || row >= static_cast<int>(addresses.size()))
        return kCancelled;
    return addresses[row];
}
