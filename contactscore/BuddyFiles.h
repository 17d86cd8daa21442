#pragma once

#include "contactscore/BuddyRecord.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <vector>

// The buddy files on disk, each a record file of 76-byte BUDDYRECs without a
// capacity, under "<program directory>/BuddyList/":
//   Person.psn   every buddy once, in the order of addition; a buddy's index
//                is its position here;
//   <group>.grp  one file per group, named by the group, holding a copy of
//                each member's record (flag 1) in the order of addition.
// Every function opens the file it needs and closes it before it returns;
// file errors are shown by the record store and give FALSE (or -1).
// A record of another length in a file is read into a zeroed record, cut or
// padded, never past either end.
class CBuddyFiles
{
public:
    static CString GetFolder();
    static CString GetPersonPath();
    // The file of a group; empty when the name cannot be a file name in the
    // folder (empty, ".", "..", holding "/" or a zero byte, or too long).
    static CString GetGroupPath(const CString& group);
    static bool IsValidGroupName(const CString& group);
    // Whether the group's file exists (an invalid name never does).
    static bool GroupExists(const CString& group);

    // Every record of a file in order; the folder and the file are created
    // empty when missing.
    static BOOL ReadFile(const CString& path, std::vector<BUDDYREC>& records);
    static BOOL ReadPersons(std::vector<BUDDYREC>& records);
    static BOOL ReadGroup(const CString& group, std::vector<BUDDYREC>& records);
    // The index of the LAST record of the file whose name and IP equal the
    // given ones; -1 when none (or the file cannot be read).
    static int FindInFile(const CString& path, const CString& name, const CString& ip);
    static int FindPerson(const CString& name, const CString& ip)
    {
        return FindInFile(GetPersonPath(), name, ip);
    }

    // The group files' names (the file names without ".grp"), sorted.
    static std::vector<CString> ListGroups();
    // The groups whose files hold a record of this name and IP, sorted.
    static std::vector<CString> GroupsHolding(const CString& name, const CString& ip);
    static bool GroupHolds(const CString& group, const CString& name, const CString& ip);

    // Appends a record to a file (created when missing); the new record's
    // index, or -1 when it could not be written.
    static int Append(const CString& path, const BUDDYREC& record);
    static BOOL RemoveRecord(const CString& path, int index);
    // Sets the in-group flag of person record index (read, change, replace).
    static BOOL SetPersonFlag(int index, int value);
    // Removes the first record of the group whose name and IP are these;
    // FALSE when there is none or it could not be removed.
    static BOOL RemoveFromGroup(const CString& group, const CString& name, const CString& ip);
    // Creates the group's empty file; FALSE for an invalid name or a failure.
    static BOOL CreateGroup(const CString& group);
    // Deletes the group's file; a file that is gone already is no error.
    static BOOL DeleteGroup(const CString& group);
};
