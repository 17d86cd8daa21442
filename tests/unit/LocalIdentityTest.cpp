// Who this computer is: the system name told to peers, which stored own
// address quick start may take, and the own address chosen at start-up.
#include "appcore/LocalIdentity.h"
#include "appcore/WspSettings.h"
#include "platform/base/Network.h"
#include "platform/base/Profile.h"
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

TEST(OwnAddressAtStartTest, ComesFromTheSettingsOnlyWithQuickStartWhileItIsHeld)
{
    // This copy holds the fixed address only; 192.0.2.55 is held by no
    // interface here (nothing is sent to it).
    TempDir config;
    ScopedEnv settingsFolder("TANDEMWISP_CONFIG", config.Path().c_str());
    ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.61");
    const CString own = GetOwnIPAddress();
    ASSERT_EQ(own, "127.0.0.61");
    const struct
    {
        const char* quickStart;
        const char* stored;
        const char* stays; // the stored address afterwards
    } cases[] = {
        {"1", "127.0.0.61", "127.0.0.61"},
        {"1", "192.0.2.55", "127.0.0.61"}, // stale: looked up and stored
        {"1", "", "127.0.0.61"},
        {"0", "192.0.2.55", "192.0.2.55"}, // kept for when quick start is on again
    };
    for (const auto& c : cases) {
        {
            CWspSettings first;
            ASSERT_TRUE(first.LoadSettings());
        }
        ASSERT_TRUE(WritePrivateProfileString("Misc", "QuickStart", c.quickStart, CWspSettings::kFileName));
        ASSERT_TRUE(WritePrivateProfileString("Misc", "LocalIP", c.stored, CWspSettings::kFileName));
        CWspSettings settings;
        ASSERT_TRUE(settings.LoadSettings());
        bool storeFailed = true;
        EXPECT_EQ(ChooseOwnIP(settings, storeFailed), own) << c.quickStart << " " << c.stored;
        EXPECT_FALSE(storeFailed);
        EXPECT_EQ(GetPrivateProfileString("Misc", "LocalIP", "<missing>", CWspSettings::kFileName), c.stays)
            << c.quickStart << " " << c.stored;
    }
}
