#pragma once

#include "contacts/AddressRecord.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <functional>
#include <vector>

// The address book on disk: the person file "AddressBook/Address.psn" and one
// "<group>.grp" file per group under the program directory, each a record
// file. A person's position in the person file is its identity: group members
// name their person by that index, so persons are only ever appended, and
// deleting one renumbers the members of every group (DeletePerson).
//
// An object holds the whole book in memory, as the address book window edits
// it: Load reads every file, Save rewrites them all. The static functions are
// for the readers and appenders elsewhere in the program.
class CAddressBookFiles
{
public:
    struct Group
    {
        CString name; // the file's name without ".grp"
        std::vector<ADDRMEMBER> members;
        bool onDisk = false; // read from its file, so removing it deletes the file
    };

    // Shown the names and addresses of every person of a looked-up name, in
    // file order; returns the chosen row, or -1 when the user cancelled.
    using DuplicateChooser =
        std::function<int(const std::vector<CString>& names, const std::vector<CString>& addresses)>;

    // Results of LookupName that are not addresses (spelled as peers expect).
    static constexpr const char* kNotFound = "{[<NOT FOUND>]}";
    static constexpr const char* kCancelled = "{[<CANCLED>]}";

    static CString GetFolder();
    static CString GetPersonPath();
    // The file of a group; empty when the name cannot be a file name in the
    // folder (empty, ".", "..", or holding "/" or a zero byte).
    static CString GetGroupPath(const CString& name);
    static bool IsValidGroupName(const CString& name);

    // Every group file (in name order), then the person file. A missing folder
    // or person file is created empty. FALSE when a file could not be read;
    // what could be read is kept.
    BOOL Load();
    // Deletes the files of removed groups, rewrites every group file, then the
    // person file. Nothing is written when a group's name is not a valid file
    // name: that is shown in a message box and FALSE returned.
    BOOL Save();
    // Removes person index and, in every group, the members that name it;
    // members of later persons move down by one with their persons.
    void DeletePerson(int index);
    // Removes group index; Save then deletes its file.
    void RemoveGroup(int index);
    // The person a member names; null when its index is outside the book.
    const ADDRPERSON* GetMemberPerson(const ADDRMEMBER& member) const;

    static BOOL ReadPersons(std::vector<ADDRPERSON>& persons);
    // The names of the group files, in name order.
    static std::vector<CString> ListGroups();
    static BOOL ReadGroup(const CString& name, std::vector<ADDRMEMBER>& members);
    // Appends one person at the end of the person file.
    static BOOL AppendPerson(const ADDRPERSON& person);
    // The person the send window adds for a buddy: reached by IP address.
    static ADDRPERSON MakeBuddyPerson(const CString& name, const CString& ip);
    // The person the received-message window adds for a sender: "Unknown" and
    // reached by computer name when the sender gave no name, else by IP address.
    static ADDRPERSON MakeSenderPerson(const CString& name, const CString& computer, const CString& ip);

    // The address of the person called exactly name (case-sensitive): kNotFound
    // without one; with several, the one chosen, or kCancelled.
    static CString LookupName(const CString& name, const DuplicateChooser& choose);

    std::vector<ADDRPERSON> m_persons;
    std::vector<Group> m_groups;

private:
    std::vector<CString> m_removedGroups;
};
