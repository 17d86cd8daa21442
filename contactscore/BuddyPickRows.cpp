/*
 * Builds the rows of the buddy pickers from the address book's person file and the buddy file,
 * both read from disk on each call. AddBookPersons and AddBuddies append to one shared vector and
 * each consult a skip predicate, so the three builders differ only in what they skip: nothing,
 * existing buddies, or a group's members. Persons must be appended before buddies, because
 * AddBuddies checks a buddy against rows already present.
 */
#include "contactscore/BuddyPickRows.h"

#include "contactscore/AddressBookFiles.h"
#include "contactscore/BuddyFiles.h"

#include <algorithm>
#include <functional>

namespace {

using Row = CBuddyPickRows::Row;
using Holds = std::function<bool(const CString& name, const CString& ip)>;

void AddBookPersons(std::vector<Row>& rows, const Holds& skip)
{
    std::vector<ADDRPERSON> persons;
    CAddressBookFiles::ReadPersons(persons);
    for (const ADDRPERSON& person : persons) {
        // Only persons whose checkIP is exactly 1 are offered; any other value drops the person
        // before the skip test.
        if (person.checkIP != 1 || skip(person.GetName(), person.GetIP()))
            continue;
        rows.push_back({person.GetName(), person.GetIP(), 0});
    }
}

void AddBuddies(std::vector<Row>& rows, const Holds& skip)
{
    std::vector<BUDDYREC> buddies;
    CBuddyFiles::ReadPersons(buddies);
    for (const BUDDYREC& buddy : buddies) {
        const CString name = buddy.GetName();
        const CString ip = buddy.GetIP();
        if (skip(name, ip))
            continue;
        const auto first =
            std::find_if(rows.begin(), rows.end(), [&name](const Row& row) { return row.name == name; });
        if (first == rows.end() || first->ip != ip)
            rows.push_back({name, ip, 1});
    }
}

} // namespace

std::vector<Row> CBuddyPickRows::ForNewGroup()
{
    std::vector<Row> rows;
    // Skipping nothing offers every eligible person and every buddy not already shown by the first
    // row of its name.
    const Holds none = [](const CString&, const CString&) { return false; };
    AddBookPersons(rows, none);
    AddBuddies(rows, none);
    return rows;
}

std::vector<Row> CBuddyPickRows::ForImport()
{
    std::vector<BUDDYREC> buddies;
    CBuddyFiles::ReadPersons(buddies);
    std::vector<Row> rows;
    // A person is dropped when some buddy has the same name and IP. No buddy rows are appended, so
    // every row has image 0.
    AddBookPersons(rows, [&buddies](const CString& name, const CString& ip) {
        return std::any_of(buddies.begin(), buddies.end(),
                           [&](const BUDDYREC& buddy) { return buddy.Matches(name, ip); });
    });
    return rows;
}

std::vector<Row> CBuddyPickRows::ForGroup(const CString& group)
{
    std::vector<BUDDYREC> members;
    // For a group that has no file, members stays empty and nothing is skipped, so the result
    // equals ForNewGroup's.
    if (CBuddyFiles::GroupExists(group))
        CBuddyFiles::ReadGroup(group, members);
    const Holds held = [&members](const CString& name, const CString& ip) {
        return std::any_of(members.begin(), members.end(),
                           [&](const BUDDYREC& member) { return member.Matches(name, ip); });
    };
    std::vector<Row> rows;
    AddBookPersons(rows, held);
    AddBuddies(rows, held);
    return rows;
}
