#include "appcore/AnswerLimiter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The limit on automatic answers, on a clock the test moves by hand.
namespace {

using namespace std::chrono_literals;
using Kind = CAnswerLimiter::Kind;

class AnswerLimiterTest : public ::testing::Test
{
protected:
    CAnswerLimiter::Clock::time_point m_now{};
    std::vector<CString> m_log;
    CAnswerLimiter m_limiter{[this] { return m_now; },
                             [this](const CString& line) { m_log.push_back(line); }};
};

// One step of a case: after moving the clock on by `after`, `count` answers
// of a kind to an address, of which `allowed` may go.
struct Step
{
    std::chrono::milliseconds after;
    const char* address;
    Kind kind;
    int count;
    int allowed;
};

struct LimitCase
{
    const char* name;
    std::vector<Step> steps;
};

const LimitCase kLimitCases[] = {
    {"TwentyInASecondGoTheRestWait",
     {{0ms, "10.0.0.1", Kind::kAnswer, 25, 20},
      {999ms, "10.0.0.1", Kind::kAnswer, 1, 0},
      {1ms, "10.0.0.1", Kind::kAnswer, 25, 20}}},
    {"TheSecondSlides",
     // Ten at 0 ms and ten at 500 ms: at 1000 ms the first ten are a second
     // old and make room for ten, not twenty.
     {{0ms, "10.0.0.1", Kind::kAnswer, 10, 10},
      {500ms, "10.0.0.1", Kind::kAnswer, 10, 10},
      {500ms, "10.0.0.1", Kind::kAnswer, 15, 10},
      {499ms, "10.0.0.1", Kind::kAnswer, 1, 0},
      {1ms, "10.0.0.1", Kind::kAnswer, 15, 10}}},
    {"EachAddressHasItsOwnLimit",
     {{0ms, "10.0.0.1", Kind::kAnswer, 30, 20},
      {0ms, "10.0.0.2", Kind::kAnswer, 30, 20},
      {0ms, "10.0.0.3", Kind::kAutoReply, 2, 1}}},
    {"OneAutoReplyAMinute",
     {{0ms, "10.0.0.1", Kind::kAutoReply, 3, 1},
      {59999ms, "10.0.0.1", Kind::kAutoReply, 1, 0},
      {1ms, "10.0.0.1", Kind::kAutoReply, 2, 1}}},
    {"AnAutoReplyHeldBackTakesNoPlaceOfAnAnswer",
     {{0ms, "10.0.0.1", Kind::kAutoReply, 30, 1}, {0ms, "10.0.0.1", Kind::kAnswer, 30, 19}}},
    {"AnAutoReplyCountsAmongTheTwenty",
     {{0ms, "10.0.0.1", Kind::kAnswer, 20, 20},
      {0ms, "10.0.0.1", Kind::kAutoReply, 1, 0},
      {1s, "10.0.0.1", Kind::kAutoReply, 1, 1}}},
    {"ReceiptsGoOnWhileAutoRepliesWait",
     {{0ms, "10.0.0.1", Kind::kAutoReply, 1, 1},
      {2s, "10.0.0.1", Kind::kAutoReply, 1, 0},
      {0ms, "10.0.0.1", Kind::kAnswer, 1, 1}}},
};

class AnswerLimiterCaseTest : public AnswerLimiterTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(AnswerLimiterCaseTest, LetsThroughWhatTheLimitAllows)
{
    std::uint64_t heldBack[CAnswerLimiter::kKinds] = {};
    int row = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(row++);
        m_now += step.after;
        int allowed = 0;
        for (int i = 0; i < step.count; ++i)
            allowed += m_limiter.Allow(step.address, step.kind) ? 1 : 0;
        EXPECT_EQ(allowed, step.allowed);
        heldBack[step.kind] += static_cast<std::uint64_t>(step.count - step.allowed);
    }
    EXPECT_EQ(m_limiter.GetHeldBack(Kind::kAnswer), heldBack[Kind::kAnswer]);
    EXPECT_EQ(m_limiter.GetHeldBack(Kind::kAutoReply), heldBack[Kind::kAutoReply]);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnswerLimiterCaseTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnswerLimiterTest, WhatIsHeldBackIsSaidOncePerKindThenAtMostOnceAMinute)
{
    for (int i = 0; i < 100; ++i)
        m_limiter.Allow("10.0.0.7", Kind::kAnswer);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].Find("automatic answers to 10.0.0.7"), -1) << m_log[0];
    EXPECT_NE(m_log[0].Find("20 a second"), -1) << m_log[0];

    m_limiter.Allow("10.0.0.8", Kind::kAutoReply);
    m_limiter.Allow("10.0.0.8", Kind::kAutoReply);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_NE(m_log[1].Find("auto reply to 10.0.0.8"), -1) << m_log[1];

    // Within the minute: counted, not said.
    m_now += 30s;
    for (int i = 0; i < 50; ++i)
        m_limiter.Allow("10.0.0.7", Kind::kAnswer);
    m_limiter.Allow("10.0.0.8", Kind::kAutoReply);
    EXPECT_EQ(m_log.size(), 2u);

    // A minute after the first line, the next one held back brings the
    // number held back since that line (79 + 30 + itself), once.
    m_now += 30s;
    for (int i = 0; i < 30; ++i)
        m_limiter.Allow("10.0.0.7", Kind::kAnswer);
    ASSERT_EQ(m_log.size(), 3u);
    EXPECT_EQ(m_log[2], "110 automatic answers held back since the last notice (111 in all)");
    EXPECT_EQ(m_limiter.GetHeldBack(Kind::kAnswer), 120u);
    EXPECT_EQ(m_limiter.GetHeldBack(Kind::kAutoReply), 2u);
}

TEST_F(AnswerLimiterTest, AFullTableForgetsTheAddressAskedAboutLeastRecently)
{
    const auto address = [](std::size_t i) {
        return StringFormat("10.%zu.%zu.%zu", (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF);
    };
    // A flood from more forged sources than the table holds, within one
    // second, while one honest peer keeps asking.
    ASSERT_TRUE(m_limiter.Allow("192.168.0.9", Kind::kAutoReply));
    for (std::size_t i = 0; i < CAnswerLimiter::kMaxAddresses + 100; ++i) {
        ASSERT_TRUE(m_limiter.Allow(address(i), Kind::kAutoReply)) << i;
        if (i % 1000 == 0) {
            ASSERT_FALSE(m_limiter.Allow("192.168.0.9", Kind::kAutoReply)) << i;
        }
    }
    // A new peer is answered at once.
    EXPECT_TRUE(m_limiter.Allow("192.168.0.1", Kind::kAnswer));
    // The peer asked about recently is still known and keeps its limit.
    EXPECT_FALSE(m_limiter.Allow("192.168.0.9", Kind::kAutoReply));
    EXPECT_TRUE(m_limiter.Allow("192.168.0.9", Kind::kAnswer));
    // Those recently added are known too; the oldest forged one is forgotten
    // and starts again.
    EXPECT_FALSE(m_limiter.Allow(address(CAnswerLimiter::kMaxAddresses + 99), Kind::kAutoReply));
    EXPECT_TRUE(m_limiter.Allow(address(0), Kind::kAutoReply));
}

} // namespace
