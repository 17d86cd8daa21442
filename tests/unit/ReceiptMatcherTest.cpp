#include "appcore/ReceiptMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A matcher on a clock the test moves, whose log lines the test keeps.
struct Fixture
{
    CReceiptMatcher matcher;
    CReceiptMatcher::TimePoint now{};
    std::vector<std::string> log;

    Fixture()
    {
        matcher.SetClock([this] { return now; });
        matcher.SetLog([this](const CString& line) { log.push_back(line); });
    }
};

} // namespace

TEST(ReceiptMatcherTest, TakesOneReceiptPerRecipientOfTheLatestSendOnly)
{
    // Each row: the recipients of the latest send, the receipts' sources in
    // order, and which were taken.
    const struct
    {
        std::vector<const char*> recipients;
        std::vector<const char*> sources;
        std::vector<bool> taken;
    } cases[] = {
        {{"10.0.0.2"}, {"10.0.0.2"}, {true}},
        {{"10.0.0.2"}, {"10.0.0.2", "10.0.0.2"}, {true, false}}, // a repeat
        {{"10.0.0.2"}, {"10.0.0.9", "10.0.0.2"}, {false, true}}, // a stranger first
        {{"10.0.0.2", "10.0.0.3", "10.0.0.4"}, {"10.0.0.4", "10.0.0.2", "10.0.0.3"}, {true, true, true}},
        {{"10.0.0.2", "10.0.0.2"}, {"10.0.0.2", "10.0.0.2"}, {true, false}}, // sent twice, one receipt
        {{" 10.0.0.2 "}, {"10.0.0.2"}, {true}},                              // typed with blanks
        {{}, {"10.0.0.2", ""}, {false, false}},                              // nothing sent
        {{"10.0.0.2"}, {""}, {false}},                                       // no source known
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        Fixture f;
        const std::uint64_t send = f.matcher.StartSend();
        for (const char* recipient : c.recipients)
            f.matcher.AddRecipient(send, recipient);
        std::vector<bool> taken;
        for (const char* source : c.sources)
            taken.push_back(f.matcher.Accept(source));
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(f.matcher.GetDropped(),
                  static_cast<std::uint64_t>(std::count(taken.begin(), taken.end(), false)));
    }
}

TEST(ReceiptMatcherTest, ANewSendForgetsTheRecipientsOfTheOneBefore)
{
    Fixture f;
    const std::uint64_t first = f.matcher.StartSend();
    f.matcher.AddRecipient(first, "10.0.0.2");
    f.matcher.AddRecipient(first, "10.0.0.3");
    EXPECT_TRUE(f.matcher.Accept("10.0.0.2"));
    const std::uint64_t second = f.matcher.StartSend();
    f.matcher.AddRecipient(second, "10.0.0.2");
    // A name of the first send resolved only now counts for nothing.
    f.matcher.AddRecipient(first, "10.0.0.5");
    EXPECT_FALSE(f.matcher.Accept("10.0.0.3")); // a late answer to the first message
    EXPECT_FALSE(f.matcher.Accept("10.0.0.5"));
    EXPECT_TRUE(f.matcher.Accept("10.0.0.2")); // the same recipient, answering the second
    EXPECT_EQ(f.matcher.GetDropped(), 2u);
}

TEST(ReceiptMatcherTest, DropsGoToTheLogAtMostOncePerMinute)
{
    Fixture f;
    f.matcher.StartSend();
    // The first drop is logged at once; the next within the minute are only counted.
    for (int i = 0; i < 20000; ++i) {
        f.matcher.Accept("10.0.0.66");
        f.now += 1ms;
    }
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.log[0], "Tandemwisp: dropped 1 receipt(s) that came from no recipient of the latest message "
                        "(1 since start)");
    f.now += 40s; // 60 s after the first drop
    f.matcher.Accept("10.0.0.66");
    ASSERT_EQ(f.log.size(), 2u);
    EXPECT_EQ(f.log[1], "Tandemwisp: dropped 20000 receipt(s) that came from no recipient of the latest "
                        "message (20001 since start)");
    f.now += 59s;
    f.matcher.Accept("10.0.0.66");
    EXPECT_EQ(f.log.size(), 2u);
    EXPECT_EQ(f.matcher.GetDropped(), 20002u);
}
