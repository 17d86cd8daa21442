#include "contactscore/AddressBookFiles.h"

#include "contactscore/GroupFiles.h"
#include "core/FileExceptionText.h"
#include "core/ProgramDirectory.h"
#include "core/WspDB.h"
#include "platform/base/File.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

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
    return ReadRecordFile(
        path, [&records](const std::string& data) { records.push_back(FromBytes<Record>(data)); });
}

constexpr const char* kNewSuffix = ".new";

// Writes the records, in order, into "<path>.new" beside the file. A file that
// cannot be written whole is removed again. (The ".new" name never counts as a
// group file.)
template <typename Record> BOOL WriteNewFile(const CString& path, const std::vector<Record>& records)
{
    const CString fresh = path + kNewSuffix;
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
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(fresh.c_str(), ignored);
    }
    return ok;
}

// A save renames several files, and group members name persons by their
// place in the person file, so a save cut short between two renames would
// leave groups naming the wrong persons. Once every new file is written, the
// save's journal (the files to rename over their old ones, the group files to
// delete) is written beside them and renamed into place: from that moment the
// save counts as made, and whoever reads the book next finishes it. Without a
// journal, new files left over are from a save that never got that far and
// are removed.
constexpr const char* kJournalName = "Save.journal";

CString JournalPath()
{
    return CAddressBookFiles::GetFolder() + "/" + kJournalName;
}

// One entry per file: 'R' (rename "<name>.new" over "<name>") or 'D'
// (delete "<name>"), the file name in the folder, a zero byte.
CString MakeJournal(const std::vector<CString>& renamed, const std::vector<CString>& deleted)
{
    CString journal;
    auto add = [&journal](char action, const CString& path) {
        journal += action;
        journal += std::filesystem::path(path.c_str()).filename().string();
        journal += '\0';
    };
    for (const CString& path : renamed)
        add('R', path);
    for (const CString& path : deleted)
        add('D', path);
    return journal;
}

// Writes the journal and puts it in place; FALSE (and reported) when it
// cannot be written, and then no journal is left.
BOOL CommitJournal(const CString& journal)
{
    const CString fresh = JournalPath() + kNewSuffix;
    try {
        CFile file;
        CFileException error;
        if (!file.Open(fresh, CFile::modeCreate | CFile::modeWrite, &error))
            throw error;
        file.Write(journal.c_str(), static_cast<UINT>(journal.GetLength()));
        file.Close();
        CFile::Rename(fresh, JournalPath());
    } catch (const CFileException& e) {
        std::error_code ignored;
        std::filesystem::remove(fresh.c_str(), ignored);
        ReportFileException(e);
        return FALSE;
    }
    return TRUE;
}

// Whether name is the file of a group: "<valid group name>.grp".
bool IsGroupFileName(const std::string& name)
{
    const std::string extension = kGroupExtension;
    return name.size() > extension.size() && name.ends_with(extension) &&
           CAddressBookFiles::IsValidGroupName(name.substr(0, name.size() - extension.size()));
}

// Whether a journal entry is one a save writes: a rename of a group file's or
// the person file's ".new" file over it, or the delete of a group file. The
// journal is a file on disk that anyone may have put there: nothing else in
// it is obeyed, and above all the person file is never deleted from it.
bool IsJournalEntryOfASave(char action, const std::string& name)
{
    if (action == 'R')
        return name == "Address.psn" || IsGroupFileName(name);
    return action == 'D' && IsGroupFileName(name);
}

// Carries out a journal: each rename whose new file is still there, each
// delete. TRUE once every entry is done and the journal removed.
bool CarryOutJournal(const std::string& journal)
{
    const std::filesystem::path folder(CAddressBookFiles::GetFolder().c_str());
    bool done = true;
    for (std::size_t start = 0; start < journal.size();) {
        std::size_t end = journal.find('\0', start);
        if (end == std::string::npos)
            end = journal.size();
        const std::string entry = journal.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        if (!IsJournalEntryOfASave(entry[0], entry.substr(1))) {
            std::fprintf(stderr, "Tandemwisp: an entry of the address book journal that no save writes is "
                                 "ignored\n");
            continue;
        }
        const std::filesystem::path path = folder / entry.substr(1);
        std::error_code error;
        if (entry[0] == 'R') {
            const std::filesystem::path fresh = path.string() + kNewSuffix;
            if (std::filesystem::exists(fresh, error))
                std::filesystem::rename(fresh, path, error);
        } else if (entry[0] == 'D') {
            std::filesystem::remove(path, error);
        }
        if (error) {
            std::fprintf(stderr, "Tandemwisp: the address book save cannot be finished: %s: %s\n",
                         path.c_str(), error.message().c_str());
            done = false;
        }
    }
    std::error_code ignored;
    if (done)
        std::filesystem::remove((folder / kJournalName).c_str(), ignored);
    return done;
}

// Finishes a save that was cut short after its journal was in place, or
// removes what one cut short before left behind.
void FinishInterruptedSave()
{
    const std::filesystem::path folder(CAddressBookFiles::GetFolder().c_str());
    std::error_code error;
    if (std::filesystem::exists(folder / kJournalName, error)) {
        std::ifstream in(folder / kJournalName, std::ios::binary);
        const std::string journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CarryOutJournal(journal);
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(std::string(".grp") + kNewSuffix) ||
            name == std::string("Address.psn") + kNewSuffix ||
            name == std::string(kJournalName) + kNewSuffix) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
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
    // The name becomes a file name in the address book folder and must stay
    // there; a group's file is "<name>.grp", written first as "<name>.grp.new".
    return IsFileNameInFolder(name, static_cast<int>(std::strlen(kGroupExtension) + std::strlen(kNewSuffix)));
}

CString CAddressBookFiles::GetGroupPath(const CString& name)
{
    if (!IsValidGroupName(name))
        return {};
    return GetFolder() + "/" + name + kGroupExtension;
}

std::vector<CString> CAddressBookFiles::ListGroups()
{
    FinishInterruptedSave();
    return ListGroupFiles(GetFolder(), &IsValidGroupName);
}

BOOL CAddressBookFiles::ReadGroup(const CString& name, std::vector<ADDRMEMBER>& members)
{
    members.clear();
    FinishInterruptedSave();
    const CString path = GetGroupPath(name);
    if (path.IsEmpty())
        return FALSE;
    return ReadRecords(path, members);
}

BOOL CAddressBookFiles::ReadPersons(std::vector<ADDRPERSON>& persons)
{
    FinishInterruptedSave();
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
        if (!ReadGroup(name, group.members))
            ok = FALSE;
        m_groups.push_back(std::move(group));
    }
    if (!ReadPersons(m_persons))
        ok = FALSE;
    m_personsOnDisk = static_cast<int>(m_persons.size());
    return ok;
}

BOOL CAddressBookFiles::Save()
{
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
        if (ReadPersons(onDisk)) {
            for (std::size_t i = m_personsOnDisk; i < onDisk.size(); ++i)
                m_persons.push_back(onDisk[i]);
            m_personsOnDisk = static_cast<int>(std::max(onDisk.size(), std::size_t(m_personsOnDisk)));
        }
    }

    // Group files name persons by index, so no file replaces its old one
    // until every new file is written.
    std::vector<CString> written;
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
        for (const CString& path : written)
            std::filesystem::remove((path + kNewSuffix).c_str(), ignored);
        return FALSE;
    }

    std::vector<CString> removed;
    for (const CString& name : m_groupsOnDisk) {
        const CString path = GetGroupPath(name);
        if (FindGroup(name) < 0 && !path.IsEmpty())
            removed.push_back(path);
    }
    if (!CommitJournal(MakeJournal(written, removed))) {
        std::error_code ignored;
        for (const CString& path : written)
            std::filesystem::remove((path + kNewSuffix).c_str(), ignored);
        return FALSE;
    }

    BOOL ok = TRUE;
    for (const CString& path : written) {
        try {
            CFile::Rename(path + kNewSuffix, path);
        } catch (const CFileException& e) {
            ReportFileException(e);
            ok = FALSE;
        }
    }
    for (const CString& path : removed) {
        if (!DeleteFileIfPresent(path))
            ok = FALSE;
    }
    // A step that failed is tried again, from the journal, by the next reader.
    if (ok) {
        std::error_code ignored;
        std::filesystem::remove(JournalPath().c_str(), ignored);
    }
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
    if (member.personIndex < 0 || member.personIndex >= static_cast<int>(m_persons.size()))
        return nullptr;
    return &m_persons[member.personIndex];
}

BOOL CAddressBookFiles::AppendPerson(const ADDRPERSON& person)
{
    FinishInterruptedSave();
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
