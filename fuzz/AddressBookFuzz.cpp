// The address book as it lies on disk: the person file and one group file.
// The first two bytes of the input give the person file's length; it
// follows, and the rest is the group file. What loads is looked up, saved
// and loads again the same; a member never names a person outside the book;
// nothing is written outside the program directory.
#include "FuzzInput.h"

#include "contactscore/AddressBookFiles.h"
#include "core/ProgramDirectory.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameBook(const CAddressBookFiles& a, const CAddressBookFiles& b)
{
    if (!SameBytes(a.m_persons, b.m_persons) || a.m_groups.size() != b.m_groups.size())
        return false;
    for (std::size_t i = 0; i < a.m_groups.size(); ++i) {
        if (a.m_groups[i].name != b.m_groups[i].name ||
            !SameBytes(a.m_groups[i].members, b.m_groups[i].members))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = FuzzInput::Folder();
    FuzzInput::ClearFolder();
    SetProgramDirectory(folder.c_str());
    FuzzInput::Reader input(data, size);
    const std::size_t personLength = input.Word();
    FuzzInput::WriteFile(CAddressBookFiles::GetPersonPath().c_str(), input.Slice(personLength));
    FuzzInput::WriteFile(CAddressBookFiles::GetGroupPath("Friends").c_str(), input.Rest());

    CAddressBookFiles book;
    if (!book.Load())
        return 0;
    for (const CAddressBookFiles::Group& group : book.m_groups) {
        for (const ADDRMEMBER& member : group.members) {
            const ADDRPERSON* person = book.GetMemberPerson(member);
            Require(!person || (person >= book.m_persons.data() &&
                                person < book.m_persons.data() + book.m_persons.size()));
        }
    }
    if (!book.m_persons.empty()) {
        const auto choose = [](const std::vector<CString>& names, const std::vector<CString>& addresses) {
            Require(!names.empty() && names.size() == addresses.size());
            return static_cast<int>(names.size()) - 1;
        };
        CAddressBookFiles::LookupName(book.m_persons.front().GetName(), choose);
    }

    Require(book.Save());
    CAddressBookFiles again;
    Require(again.Load() && SameBook(book, again));
    if (!book.m_persons.empty()) {
        book.DeletePerson(0);
        Require(book.Save());
        Require(again.Load() && SameBook(book, again));
    }

    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        Require(FuzzInput::IsInside(entry.path()));
    return 0;
}
