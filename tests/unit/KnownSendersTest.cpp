#include "tests/support/TempDir.h"

#include "appcore/KnownSenders.h"
#include "contactscore/AddressBookFiles.h"
#include "contactscore/BuddyFiles.h"
#include "core/ProgramDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

// The address book and the buddy files of a program directory of its own,
// written as the windows write them.
TEST(KnownSendersTest, TheAddressBookAndTheBuddiesNameTheKnownSenders)
{
    TempDir dir;
    SetProgramDirectory(dir.Path());
    CKnownSenders known;
    EXPECT_FALSE(known.IsKnown("10.0.0.4"));
    EXPECT_FALSE(std::filesystem::exists(CAddressBookFiles::GetPersonPath().c_str()))
        << "asking makes no file";

    ASSERT_TRUE(CAddressBookFiles::AppendPerson(CAddressBookFiles::MakeBuddyPerson("dave", "10.0.0.4")));
    ASSERT_TRUE(CAddressBookFiles::AppendPerson(CAddressBookFiles::MakeSenderPerson("", "NONAME", "")));
    ASSERT_GE(CBuddyFiles::Append(CBuddyFiles::GetPersonPath(), BUDDYREC::Make("erin", "10.0.0.5")), 0);
    // The files are looked at again after a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_TRUE(known.IsKnown("10.0.0.4"));
    EXPECT_TRUE(known.IsKnown("10.0.0.5"));
    EXPECT_FALSE(known.IsKnown("10.0.0.6"));
    EXPECT_FALSE(known.IsKnown(""));
    SetProgramDirectory("");
}
