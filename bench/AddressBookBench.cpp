// Times the address book window on a book of 5,000 persons in 200 groups:
// opening the window (reading every file and filling the list), searching
// (a typed name looked up in the person file, and its row found in the list),
// and saving with Ok (every group file and the person file rewritten).
//
//     address_book [persons] [groups] [members per group]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; the book lives in a
// temporary program directory that is removed afterwards.

#include "Arguments.h"
#include "contacts/AddressBookDlg.h"
#include "contacts/ListCtrlEx.h"
#include "contactscore/AddressBookFiles.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int persons = args.Number("persons", 5000, 1);
    const int groups = args.Number("groups", 200);
    const int members = args.Number("members per group", 25);
    args.Finish();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    char pattern[] = "/tmp/tw-address-book-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string home = pattern;
    SetProgramDirectory(home);

    {
        CAddressBookFiles book;
        for (int i = 0; i < persons; ++i) {
            ADDRPERSON person = CAddressBookFiles::MakeBuddyPerson(
                StringFormat("Person %05d", i),
                StringFormat("10.%d.%d.%d", i / 65536 % 256, i / 256 % 256, i % 256));
            person.SetEmail(StringFormat("person%05d@example.org", i));
            book.m_persons.push_back(person);
        }
        for (int g = 0; g < groups; ++g) {
            CAddressBookFiles::Group group{StringFormat("Group %03d", g), {}};
            for (int m = 0; m < members && persons > 0; ++m) {
                ADDRMEMBER member;
                member.personIndex = (g * members + m) % persons;
                member.SetName(book.m_persons[member.personIndex].GetName());
                group.members.push_back(member);
            }
            book.m_groups.push_back(std::move(group));
        }
        if (!book.Save()) {
            std::fprintf(stderr, "could not write the book under %s\n", home.c_str());
            return 1;
        }
    }
    std::printf("address book: %d persons, %d groups of %d members\n", persons, groups, members);

    double openMs = 0;
    double lookupMs = 0;
    double findRowMs = 0;
    double saveMs = 0;
    int rows = 0;
    CAddressBookDlg dialog;
    const CString wanted = StringFormat("Person %05d", persons - 1);
    Clock::time_point saveStart;
    const Clock::time_point openStart = Clock::now();
    // The first turn of the window's own event loop: it is open and shown.
    QTimer::singleShot(0, &dialog, [&] {
        openMs = Since(openStart);
        CListCtrlEx* list = dialog.GetList();
        rows = list->topLevelItemCount();

        auto start = Clock::now();
        const CString address = CAddressBookFiles::LookupName(wanted, {});
        lookupMs = Since(start);
        if (address == CAddressBookFiles::kNotFound)
            std::fprintf(stderr, "%s was not found\n", wanted.c_str());

        start = Clock::now();
        const auto found = list->findItems(QString::fromStdString(wanted), Qt::MatchExactly, 0);
        if (!found.isEmpty())
            list->setCurrentItem(found.front());
        findRowMs = Since(start);

        saveStart = Clock::now();
        QMetaObject::invokeMethod(GetDlgItem(&dialog, IDOK), "click");
    });
    const int result = dialog.DoModal();
    saveMs = Since(saveStart);

    std::printf("rows listed                 %d\n", rows);
    std::printf("open (read, list, show)     %8.1f ms\n", openMs);
    std::printf("search: look a name up     %8.2f ms\n", lookupMs);
    std::printf("search: find its row        %8.2f ms\n", findRowMs);
    std::printf("save with Ok (%d files)    %8.1f ms\n", groups + 1, saveMs);
    std::printf("chosen                      %s\n", result == IDOK && dialog.GetResultList().size() == 1
                                                        ? dialog.GetResultList()[0].GetName().c_str()
                                                        : "(none)");

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
