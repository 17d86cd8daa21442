#include "core/WspDBSet.h"

#include "core/DamagedFileReports.h"
#include "core/FileExceptionText.h"
#include "platform/base/File.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxSetAsideAttempts = 1000;

// Renames from to to unless to exists. Returns 0, or the error number.
int RenameNoReplace(const CString& from, const CString& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link also refuses an existing name.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

void CloseAll(std::initializer_list<CWspDBSet::Member> members)
{
    for (const CWspDBSet::Member& member : members)
        member.file.Close();
}

// Renames path aside as SetAside does; the error number when it cannot.
int MoveAside(const CString& path, const CTime& when, CString& target)
{
    const CString base = path + ".damaged-" + when.Format("%Y%m%d-%H%M%S");
    int error = EEXIST;
    for (int attempt = 1; attempt <= kMaxSetAsideAttempts && error == EEXIST; ++attempt) {
        target = attempt == 1 ? base : CString(base + StringFormat("-%d", attempt));
        error = RenameNoReplace(path, target);
        if (error == 0)
            return 0;
    }
    target = CString();
    return error;
}

void ReportSetAsideFailure(const CString& path, int error)
{
    ReportFileException(CFileException(CFileException::OsErrorToCause(error), error, path));
}

} // namespace

CString CWspDBSet::SetAside(const CString& path, const CTime& when)
{
    CString target;
    if (const int error = MoveAside(path, when, target); error != 0)
        ReportSetAsideFailure(path, error);
    return target;
}

BOOL CWspDBSet::Open(std::initializer_list<Member> members, int capacity)
{
    std::vector<CString> damage;
    // The members that were missing or had no bytes, each opened as new, and
    // which of the two.
    std::vector<CString> started;
    std::vector<CString> newPaths;
    for (const Member& member : members) {
        CFileStatus status;
        if (!CFile::GetStatus(member.path, status))
            started.push_back(member.path + " is missing");
        else if (status.m_size == 0 && !status.m_isDirectory)
            started.push_back(member.path + " is empty");
        if (started.size() > newPaths.size())
            newPaths.push_back(member.path);
        CString problem;
        switch (member.file.TryOpen(member.path, capacity, problem)) {
        case CWspDB::OpenResult::opened:
            break;
        case CWspDB::OpenResult::damaged:
            damage.push_back("The record file " + member.path + " is damaged: " + problem + ".");
            break;
        case CWspDB::OpenResult::failed:
            CloseAll(members);
            return FALSE;
        }
    }
    // Files that belong together are made together and hold records only
    // after both exist: an empty or missing one beside one that holds records
    // lost its own, and putting them in step again would throw the other's
    // away.
    if (damage.empty() && !started.empty()) {
        for (const Member& member : members) {
            if (member.file.GetCount() > 0) {
                for (const CString& what : started)
                    damage.push_back("The record file " + what + ", while " + member.path +
                                     ", which belongs with it, holds records.");
                break;
            }
        }
    }
    if (damage.empty())
        return TRUE;

    // Every file of the set goes aside under one time, or none does.
    CloseAll(members);
    const CTime now = CTime::GetCurrentTime();
    std::vector<std::pair<CString, CString>> moved;
    for (const Member& member : members) {
        CFileStatus status;
        if (!CFile::GetStatus(member.path, status))
            continue;
        // A file made new by this opening holds nothing worth keeping.
        if (std::find(newPaths.begin(), newPaths.end(), member.path) != newPaths.end()) {
            ::unlink(member.path.c_str());
            continue;
        }
        CString aside;
        if (const int error = MoveAside(member.path, now, aside); error != 0) {
            for (const auto& [from, to] : moved)
                RenameNoReplace(to, from);
            // The damaged file stays where it is and is found again at every
            // use; that it cannot be set aside is said once.
            if (CDamagedFileReports::IsFirst(member.path, StringFormat("cannot be set aside (%d)", error)))
                ReportSetAsideFailure(member.path, error);
            return FALSE;
        }
        moved.emplace_back(member.path, aside);
    }

    CString text;
    for (const CString& sentence : damage)
        text += sentence + " ";
    if (moved.empty()) {
        text += "It is gone already; a new empty file takes its place."; // removed meanwhile
    } else if (moved.size() == 1) {
        text += "Nothing was deleted: it was kept as " + moved.front().second +
                ", and a new empty file takes its place.";
    } else {
        text += "Nothing was deleted: the files that belong together were kept as";
        for (const auto& [from, to] : moved)
            text += "\n" + to;
        text += "\nand new empty files take their places.";
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);

    for (const Member& member : members) {
        if (!member.file.Open(member.path, CWspDB::modeCreateNew, capacity)) {
            CloseAll(members);
            return FALSE;
        }
    }
    return TRUE;
}
