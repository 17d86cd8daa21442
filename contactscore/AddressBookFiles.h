#pragma once

#include "contactscore/AddressRecord.h"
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
    // folder (empty, ".", "..", holding "/" or a zero byte, or too long for a
    // file name once ".grp" is added).
    static CString GetGroupPath(const CString& name);
    static bool IsValidGroupName(const CString& name);

    // Every group file (in name order), then the person file. A missing folder
    // or person file is created empty. FALSE when a file could not be read;
    // what could be read is kept.
    BOOL Load();
    // Writes every group file and the person file as new files beside the old
    // ones; only when all are written are they renamed over the old ones and
    // the files of removed or renamed groups deleted. A failed write removes
    // the new files and leaves the old book whole, so group members never name
    // other persons than they did. Persons appended to the person file since
    // Load (by other windows) are kept after the book's own. Once all new
    // files are written, a journal of the renames and deletes is put in place
    // first: a save cut short (a crash) after that is finished by the next
    // read of the book, one cut short before it is undone. Nothing is
    // written when a group's name is not a valid file name or two groups share
    // a name: that is shown in a message box and FALSE returned.
    BOOL Save();
    // Removes person index and, in every group, the members that name it;
    // members of later persons move down by one with their persons.
    void DeletePerson(int index);
    // Removes group index; Save then deletes its file.
    void RemoveGroup(int index);
    // The group called exactly name, or -1.
    int FindGroup(const CString& name) const;
    // Whether name may be given to group index (-1: a new group): a valid file
    // name that no other group has.
    bool CanNameGroup(int index, const CString& name) const;
    // Renames group index; FALSE (and nothing changed) when CanNameGroup is
    // false. Save deletes the file of the old name.
    BOOL RenameGroup(int index, const CString& name);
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
    // The group files as last loaded or saved: Save deletes those whose names
    // no group has any more.
    std::vector<CString> m_groupsOnDisk;
    // The persons in the person file as last loaded or saved; -1 before either.
    int m_personsOnDisk = -1;
};
