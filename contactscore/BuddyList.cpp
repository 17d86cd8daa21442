/*
 * Keeps m_persons and the person file in step, and makes every group change through CBuddyFiles.
 * AddPerson and DeletePerson change the file first and the list only after that write succeeds, so
 * index i names the same buddy in both. A buddy's in-group flag goes back to 0 only when
 * GroupsHolding finds it in no group file.
 */
#include "contactscore/BuddyList.h"

BOOL CBuddyList::Load()
{
    return CBuddyFiles::ReadPersons(m_persons);
}

int CBuddyList::IndexOf(const CString& name, const CString& ip) const
{
    // Searches backwards like CBuddyFiles::FindInFile, so both give the last of several buddies
    // with the same name and IP.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (m_persons[i].Matches(name, ip))
            return i;
    }
    return -1;
}

int CBuddyList::AddPerson(const BUDDYREC& record)
{
    // The duplicate check reads only the list, not the file.
    if (Contains(record.GetName(), record.GetIP()))
        return kDuplicate;
    // The list and the file keep the same order, so the new buddy's index is
    // both its position in the file and in the list.
    if (CBuddyFiles::Append(CBuddyFiles::GetPersonPath(), record) < 0)
        return kFailed;
    m_persons.push_back(record);
    return GetCount() - 1;
}

std::vector<CString> CBuddyList::GroupsHolding(int i) const
{
    if (!IsValidIndex(i))
        return {};
    return CBuddyFiles::GroupsHolding(m_persons[i].GetName(), m_persons[i].GetIP());
}

BOOL CBuddyList::DeletePerson(int i)
{
    if (!IsValidIndex(i))
        return FALSE;
    // Collected while m_persons[i] still exists, before the file and the list lose it.
    const std::vector<CString> groups = GroupsHolding(i);
    if (!CBuddyFiles::RemoveRecord(CBuddyFiles::GetPersonPath(), i))
        return FALSE;
    // Copied because erase would leave a reference to it dangling.
    const BUDDYREC removed = m_persons[i];
    m_persons.erase(m_persons.begin() + i);
    // Every copy goes, so no group is left with a member that names nobody.
    for (const CString& group : groups) {
        // Each call removes one record, and the loop ends on the first FALSE: a group holding two
        // copies sees three calls.
        while (CBuddyFiles::RemoveFromGroup(group, removed.GetName(), removed.GetIP())) {
        }
    }
    return TRUE;
}

BOOL CBuddyList::SetGroupFlag(int i, int value)
{
    if (!IsValidIndex(i))
        return FALSE;
    m_persons[i].inGroup = value;
    return CBuddyFiles::SetPersonFlag(i, value);
}

std::vector<CBuddyList::Member> CBuddyList::ReadMembers(const CString& group) const
{
    std::vector<BUDDYREC> records;
    if (CBuddyFiles::GroupExists(group))
        CBuddyFiles::ReadGroup(group, records);
    std::vector<Member> members;
    members.reserve(records.size());
    for (const BUDDYREC& record : records)
        members.push_back({record.GetName(), record.GetIP(), IndexOf(record.GetName(), record.GetIP())});
    return members;
}

std::vector<int> CBuddyList::AddToGroup(const CString& group, const std::vector<BUDDYPICK>& picks)
{
    std::vector<int> indexes;
    const CString path = CBuddyFiles::GetGroupPath(group);
    // An invalid name or a failed creation marks every pick -1, which still gives one result per
    // pick.
    if (path.IsEmpty() || !CBuddyFiles::CreateGroup(group))
        return std::vector<int>(picks.size(), -1);
    for (const BUDDYPICK& pick : picks) {
        const BUDDYREC record = BUDDYREC::Make(pick.name, pick.ip, 1);
        if (CBuddyFiles::Append(path, record) < 0) {
            indexes.push_back(-1);
            continue;
        }
        // Looked up after the group append: a listed buddy only gets flag 1, and any other pick is
        // appended as a new buddy. With 3 buddies listed and picks A (buddy 1) and B (new), the
        // result is {1, 3}.
        int index = IndexOf(record.GetName(), record.GetIP());
        if (index >= 0)
            SetGroupFlag(index, 1);
        else
            index = AddPerson(record);
        // AddPerson's kDuplicate and kFailed both become -1.
        indexes.push_back(index >= 0 ? index : -1);
    }
    return indexes;
}

BOOL CBuddyList::RemoveMember(const CString& group, int index, const CString& name)
{
    if (index >= 0) {
        if (!IsValidIndex(index))
            return FALSE;
        const BUDDYREC buddy = m_persons[index];
        if (!CBuddyFiles::RemoveFromGroup(group, buddy.GetName(), buddy.GetIP()))
            return FALSE;
        // Checked after the removal, so a buddy still in another group keeps flag 1.
        if (CBuddyFiles::GroupsHolding(buddy.GetName(), buddy.GetIP()).empty())
            SetGroupFlag(index, 0);
        return TRUE;
    }
    // A member without a buddy record is known only by its name: remove the
    // first record of that name that belongs to no buddy.
    std::vector<BUDDYREC> records;
    if (!CBuddyFiles::GroupExists(group) || !CBuddyFiles::ReadGroup(group, records))
        return FALSE;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Records that match a buddy are skipped even when they carry this name, so a buddy's own
        // record is never taken for the nameless member.
        if (records[i].GetName() == name && IndexOf(records[i].GetName(), records[i].GetIP()) < 0)
            return CBuddyFiles::RemoveRecord(CBuddyFiles::GetGroupPath(group), static_cast<int>(i));
    }
    return FALSE;
}

BOOL CBuddyList::DeleteGroup(const CString& group)
{
    // The members are read before the file is deleted, since they cannot be read after.
    const std::vector<Member> members = ReadMembers(group);
    if (!CBuddyFiles::DeleteGroup(group))
        return FALSE;
    for (const Member& member : members) {
        // Asked after the deletion, so the deleted group no longer counts; members with index -1
        // have no flag to reset.
        if (member.index >= 0 && CBuddyFiles::GroupsHolding(member.name, member.ip).empty())
            SetGroupFlag(member.index, 0);
    }
    return TRUE;
}
