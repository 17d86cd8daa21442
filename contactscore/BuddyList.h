#pragma once

#include "contactscore/BuddyFiles.h"
#include "contactscore/BuddyRecord.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <vector>

// The buddies in memory, mirroring the person file record for record, and
// every change to the buddy files. The buddy sheet owns one and stays a
// window class: it asks the questions and shows the messages, this class
// changes the files and the list, and the sheet's pages renumber their rows
// and tree items as the return values say.
//
// Indexes: a buddy's index is its position in the list and in the person
// file; person rows and group members carry it. Deleting buddy i moves every
// later buddy down by one; the caller renumbers its rows and members.
class CBuddyList
{
public:
    // AddPerson's results that are not an index.
    static constexpr int kDuplicate = -1; // a buddy of that name and IP is listed
    static constexpr int kFailed = -2;    // the person file could not be written

    // A member of a group as the group page shows it: the record's name and
    // the buddy it belongs to (the last buddy of that name and IP), or -1 when
    // no buddy record matches it.
    struct Member
    {
        CString name;
        CString ip;
        int index = -1;
    };

    // Replaces the list with the person file (created empty, with its folder,
    // when missing). FALSE when the file could not be read; what was read stays.
    BOOL Load();

    int GetCount() const { return static_cast<int>(m_persons.size()); }
    // Buddy i; i must be in 0..GetCount()-1.
    const BUDDYREC& GetPerson(int i) const { return m_persons[i]; }
    bool IsValidIndex(int i) const { return i >= 0 && i < GetCount(); }
    const std::vector<BUDDYREC>& GetPersons() const { return m_persons; }
    // The last buddy of that name and IP, or -1.
    int IndexOf(const CString& name, const CString& ip) const;
    bool Contains(const CString& name, const CString& ip) const { return IndexOf(name, ip) >= 0; }

    // Appends a buddy to the person file and the list: its index, or
    // kDuplicate (nothing changed) or kFailed (reported; nothing changed).
    int AddPerson(const BUDDYREC& record);
    // The groups that hold buddy i, sorted: deleting it asks about these.
    std::vector<CString> GroupsHolding(int i) const;
    // Removes buddy i from the person file and the list, then every record of
    // it from the groups that hold it. FALSE (nothing changed) when the person
    // file could not be changed.
    BOOL DeletePerson(int i);
    // Sets buddy i's in-group flag in the list and in the person file.
    BOOL SetGroupFlag(int i, int value);

    // The members of a group file, in file order.
    std::vector<Member> ReadMembers(const CString& group) const;
    // Adds the picks, in order, to the group (whose file is created when
    // missing): each is appended to the group file with flag 1; a listed
    // buddy of that name and IP gets flag 1, any other pick becomes a new
    // buddy with flag 1. Returns each pick's buddy index (-1 for a pick that
    // could not be stored); an index at or past GetCount() before the call is
    // a new buddy, which needs a person row. A group with no picks is created
    // empty.
    std::vector<int> AddToGroup(const CString& group, const std::vector<BUDDYPICK>& picks);
    // Removes one member from a group: the first record of buddy index, or,
    // for index -1 (a member that no buddy record matches), the first record
    // called name that matches no buddy. A buddy left in no group gets flag 0.
    // FALSE when there was no such record or the file could not be changed.
    BOOL RemoveMember(const CString& group, int index, const CString& name);
    // Deletes the group's file; its members that no other group holds get
    // flag 0. FALSE (nothing changed) when the file could not be deleted.
    BOOL DeleteGroup(const CString& group);

private:
    std::vector<BUDDYREC> m_persons;
};
