#include "transfercore/ReceptionQuota.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// An address's allowance of files comes back evenly over the span, and
// each address has its own.
TEST(ReceptionQuotaTest, AnAddressGetsItsFilesBackOverTheSpan)
{
    CReceptionQuota::Clock::time_point now{};
    CReceptionQuota quota([&] { return now; });
    for (int i = 0; i < CReceptionQuota::kFilesPerAddress; ++i)
        ASSERT_TRUE(quota.TakeFile("10.0.0.1")) << i;
    EXPECT_FALSE(quota.TakeFile("10.0.0.1"));
    EXPECT_TRUE(quota.TakeFile("10.0.0.2"));

    const auto perFile = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(CReceptionQuota::kFileSpan) / CReceptionQuota::kFilesPerAddress);
    now += perFile / 2;
    EXPECT_FALSE(quota.TakeFile("10.0.0.1"));
    now += perFile;
    EXPECT_TRUE(quota.TakeFile("10.0.0.1"));
    EXPECT_FALSE(quota.TakeFile("10.0.0.1"));

    // After the whole span, the whole allowance, however long it waited.
    now += 2 * CReceptionQuota::kFileSpan;
    for (int i = 0; i < CReceptionQuota::kFilesPerAddress; ++i)
        ASSERT_TRUE(quota.TakeFile("10.0.0.1")) << i;
    EXPECT_FALSE(quota.TakeFile("10.0.0.1"));
}

// What the receptions hold is counted between them, and given back.
TEST(ReceptionQuotaTest, HoldsAreSharedAndGivenBack)
{
    constexpr std::int64_t MB = 1024 * 1024;
    CReceptionQuota quota;
    const CReceptionQuota::DiskSpace space{CReceptionQuota::kMinReserve + 100 * MB, 1024 * MB, 1'000'000,
                                           1'000'000};
    CReceptionQuota::Hold first;
    CReceptionQuota::Hold second;
    EXPECT_EQ(quota.Reserve(first, 40 * MB, 10, space), "");
    EXPECT_EQ(first.bytes, 40 * MB + 10 * CReceptionQuota::kFileCharge);
    // 60 MB less the first's charges left: half of it.
    EXPECT_NE(quota.Reserve(second, 30 * MB, 1, space), "");
    EXPECT_EQ(second.bytes, 0);
    quota.Written(first, 20 * MB);
    EXPECT_EQ(quota.Reserve(second, 30 * MB, 1, space), "");
    quota.Release(first);
    quota.Release(second);
    CReceptionQuota::Hold third;
    EXPECT_EQ(quota.Reserve(third, 50 * MB - CReceptionQuota::kFileCharge, 1, space), "");
}

} // namespace
