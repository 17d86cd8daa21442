#pragma once

#include "core/WspDB.h"
#include "platform/base/String.h"
#include "platform/base/Time.h"
#include "platform/base/Types.h"

#include <initializer_list>

// Record files that are opened together and, when one is damaged, set aside
// together: a message box's index and text file, or a single canned-text file.
// What they hold is worth keeping but must not block its feature for good, so
// a damaged file is neither refused again at every use nor thrown away: every
// file of the set is renamed to "<name>.damaged-<yyyymmdd>-<hhmmss>", new
// empty ones take their places, and one message box says where the old ones
// went. Files that belong together go aside together, so they stay aligned.
// A member that is missing or empty while another holds records is taken as
// damage too (the set's files are made together, before any record), so
// that no owner trims the records of one to the other's none.
class CWspDBSet
{
public:
    struct Member
    {
        CWspDB& file;
        CString path;
    };

    // Opens every member (see CWspDB::TryOpen: missing and 0-byte files are
    // created with capacity, and no records are dropped to a stored capacity).
    // After a set-aside all members are new and empty.
    // On any other failure, or when a file cannot be set aside, nothing stays
    // open, the failure is reported and FALSE returned.
    static BOOL Open(std::initializer_list<Member> members, int capacity);

    // Renames path to "<path>.damaged-<when>", adding "-2", "-3", ... while
    // that name is taken; an existing file is never replaced. Returns the new
    // path, or an empty one after reporting the failure.
    static CString SetAside(const CString& path, const CTime& when);
};
