// The buddy files as they lie on disk: the person file and one group file.
// The first two bytes of the input give the person file's length; it
// follows, and the rest is the group file. What loads is read, changed and
// loads again as changed; a member's index is a buddy or -1; nothing is
// written outside the program directory.
#include "FuzzInput.h"

#include "contactscore/BuddyFiles.h"
#include "contactscore/BuddyList.h"
#include "core/ProgramDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// A failed check names itself before the fuzzer keeps the input.
#define Require(condition)                                                                                   \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "check failed: %s\n", #condition);                                          \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = FuzzInput::Folder();
    FuzzInput::ClearFolder();
    SetProgramDirectory(folder.c_str());
    std::filesystem::create_directories(CBuddyFiles::GetFolder().c_str());
    FuzzInput::Reader input(data, size);
    const std::size_t personLength = input.Word();
    FuzzInput::WriteFile(CBuddyFiles::GetPersonPath().c_str(), input.Slice(personLength));
    FuzzInput::WriteFile(CBuddyFiles::GetGroupPath("Friends").c_str(), input.Rest());

    CBuddyList list;
    if (!list.Load())
        return 0;
    for (const CBuddyList::Member& member : list.ReadMembers("Friends"))
        Require(member.index == -1 || list.IsValidIndex(member.index));
    for (int i = 0; i < list.GetCount(); ++i) {
        Require(list.GetPerson(i).GetName().size() < sizeof(BUDDYREC::name));
        Require(list.GetPerson(i).GetIP().size() < sizeof(BUDDYREC::ip));
    }

    // A change lands in the files: a new buddy, a group member removed, and
    // the first buddy deleted, each read back the same from a fresh load.
    const int count = list.GetCount();
    const int added = list.AddPerson(BUDDYREC::Make("Fuzz", "10.0.0.9"));
    Require(added == count || added == CBuddyList::kDuplicate || added == CBuddyList::kFailed);
    const auto members = list.ReadMembers("Friends");
    if (!members.empty())
        list.RemoveMember("Friends", members.front().index, members.front().name);
    if (list.GetCount() > 0)
        list.DeletePerson(0);
    CBuddyList again;
    Require(again.Load() && again.GetCount() == list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
        Require(again.GetPerson(i).Matches(list.GetPerson(i)));

    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        Require(FuzzInput::IsInside(entry.path()));
    return 0;
}
