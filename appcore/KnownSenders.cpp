/*
 * Answers whether an address belongs to the address book or the buddies, from a set of IP
 * addresses built out of both person files. IsKnown compares the files' stamps at most once per
 * kLookEvery and rebuilds the set only when a stamp differs, so most calls are a single set
 * lookup.
 */
#include "appcore/KnownSenders.h"

#include "contactscore/AddressBookFiles.h"
#include "contactscore/BuddyFiles.h"

#include <system_error>
#include <vector>

namespace {

constexpr std::chrono::seconds kLookEvery{1};

} // namespace

bool CKnownSenders::IsKnown(const CString& address)
{
    const auto now = std::chrono::steady_clock::now();
    // The first call always looks. A change in either file rebuilds the set from both.
    if (!m_bLooked || now - m_lastLook >= kLookEvery) {
        m_bLooked = true;
        m_lastLook = now;
        const Stamp book = StampOf(CAddressBookFiles::GetPersonPath());
        const Stamp buddies = StampOf(CBuddyFiles::GetPersonPath());
        if (!(book == m_book) || !(buddies == m_buddies)) {
            m_book = book;
            m_buddies = buddies;
            Reload();
        }
    }
    return m_addresses.count(address) > 0;
}

// A file whose time cannot be read gives the default stamp, with exists false; exists is true only
// when both time and size were read. Two missing files therefore keep comparing equal and cause no
// reloads.
CKnownSenders::Stamp CKnownSenders::StampOf(const CString& path)
{
    std::error_code error;
    Stamp stamp;
    stamp.time = std::filesystem::last_write_time(path.c_str(), error);
    if (error)
        return {};
    stamp.size = std::filesystem::file_size(path.c_str(), error);
    stamp.exists = !error;
    return stamp;
}

void CKnownSenders::Reload()
{
    // The set is cleared first, so addresses taken out of a file drop out of it too.
    m_addresses.clear();
    // Only files that are there are read: a missing one is not made here.
    if (m_book.exists) {
        std::vector<ADDRPERSON> persons;
        CAddressBookFiles::ReadPersons(persons);
        for (const ADDRPERSON& person : persons)
            if (!person.GetIP().IsEmpty())
                m_addresses.insert(person.GetIP());
    }
    if (m_buddies.exists) {
        std::vector<BUDDYREC> buddies;
        CBuddyFiles::ReadPersons(buddies);
        for (const BUDDYREC& buddy : buddies)
            if (!buddy.GetIP().IsEmpty())
                m_addresses.insert(buddy.GetIP());
    }
}
