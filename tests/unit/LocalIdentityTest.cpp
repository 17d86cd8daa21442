// Who this computer is: the system name told to peers, and which stored own
// address quick start may take.
#include "appcore/LocalIdentity.h"
#include "platform/base/Network.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

TEST(OSNameTest, NamesTheSystemAndItsRelease)
{
    const CString name = GetOSName();
    EXPECT_EQ(name.Left(6), "Linux ");
    EXPECT_LE(name.GetLength(), 24);
    EXPECT_GT(name.GetLength(), 6);
}

TEST(StoredOwnAddressTest, OnlyAnAddressThisComputerHoldsIsUsed)
{
    // 192.0.2.55 is held by no interface here.
    const struct
    {
        const char* fixed; // TANDEMWISP_ADDRESS, or none
        const char* stored;
        bool usable;
    } cases[] = {
        {nullptr, "192.0.2.55", false},     {nullptr, "127.0.1.1", false},
        {nullptr, "127.0.0.1", false},      {nullptr, "", false},
        {"127.0.0.2", "127.0.0.2", true},   {"127.0.0.2", "", false},
        {"127.0.0.2", "192.0.2.55", false}, {"127.0.0.2", "127.0.0.3", false},
    };
    for (const auto& c : cases) {
        ScopedEnv address("TANDEMWISP_ADDRESS", c.fixed);
        EXPECT_EQ(IsUsableStoredAddress(c.stored), c.usable) << c.stored << " " << (c.fixed ? c.fixed : "-");
    }
    // An address an interface holds is used.
    ScopedEnv unfixed("TANDEMWISP_ADDRESS", nullptr);
    if (const CString held = GetOwnIPAddress(); !held.IsEmpty()) {
        EXPECT_TRUE(IsUsableStoredAddress(held)) << held;
    }
}
