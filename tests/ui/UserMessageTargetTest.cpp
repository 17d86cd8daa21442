#include "platform/uicore/UserMessageTarget.h"

#include "platform/base/String.h"
#include "tests/support/Eventually.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Messages WM_USER + 1 numbered first to first + count - 1 (in wParam).
std::vector<CUserMessage> Numbered(int first, int count)
{
    std::vector<CUserMessage> batch;
    for (int i = first; i < first + count; ++i)
        batch.push_back(CUserMessage{WM_USER + 1, static_cast<WPARAM>(i), 0, nullptr});
    return batch;
}

std::vector<int> Range(int first, int count)
{
    std::vector<int> numbers;
    for (int i = first; i < first + count; ++i)
        numbers.push_back(i);
    return numbers;
}

} // namespace

TEST(UserMessageTargetTest, MessagesPostedFromAnotherThreadArriveInOrderOnTheUiThread)
{
    CUserMessageTarget target;
    std::vector<int> seen;
    std::vector<CString> texts;
    const auto uiThread = std::this_thread::get_id();
    bool allOnUiThread = true;
    target.OnMessage(WM_USER + 136, [&](const CUserMessage& m) {
        allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
        seen.push_back(static_cast<int>(m.wParam));
        if (const CString* text = m.Payload<CString>())
            texts.push_back(*text);
        return 0;
    });
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            target.PostUserMessage(MakeUserMessage(WM_USER + 136, CString(StringFormat("m%d", i)), i));
    });
    poster.join();
    EXPECT_TRUE(Eventually([&] { return seen.size() >= 100; }));
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_EQ(texts[99], "m99");
    EXPECT_TRUE(allOnUiThread);
}

TEST(UserMessageTargetTest, SendIsSynchronousAndUnhandledGivesZero)
{
    CUserMessageTarget target;
    target.OnMessage(WM_USER + 108, [](const CUserMessage&) { return static_cast<LRESULT>(0x4557CCCC); });
    EXPECT_EQ(target.SendUserMessage(WM_USER + 108), 0x4557CCCC);
    EXPECT_EQ(target.SendUserMessage(WM_USER + 999), 0);
}

TEST(UserMessageTargetTest, PendingMessagesDieWithTheTarget)
{
    auto target = std::make_unique<CUserMessageTarget>();
    int handled = 0;
    target->OnMessage(WM_USER + 1, [&](const CUserMessage&) { return ++handled; });
    target->PostUserMessage(MakeUserMessage(WM_USER + 1, CString("payload")));
    target.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
}

// Each posted one by one, or all as one batch.
class UserMessageTargetPostTest : public ::testing::TestWithParam<bool>
{
protected:
    void Post(CUserMessageTarget& target, std::vector<CUserMessage> messages)
    {
        if (GetParam()) {
            target.PostUserMessages(messages, 0);
            EXPECT_TRUE(messages.empty());
        } else {
            for (CUserMessage& message : messages)
                target.PostUserMessage(std::move(message));
        }
    }
};

TEST_P(UserMessageTargetPostTest, AHandlerRunningANestedLoopKeepsTheOrderAndDeliversEachOnce)
{
    // A handler that shows a modal box runs a nested event loop; messages
    // queued behind it must still arrive once each, in the order posted.
    CUserMessageTarget target;
    std::vector<int> seen;
    target.OnMessage(WM_USER + 1, [&](const CUserMessage& m) {
        const int n = static_cast<int>(m.wParam);
        seen.push_back(n);
        if (n == 10 || n == 600) {
            target.PostUserMessage(WM_USER + 1, 1000 + n); // posted from inside the handler
            QCoreApplication::processEvents();
        }
        return 0;
    });
    Post(target, Numbered(0, 1000));
    EXPECT_TRUE(Eventually([&] { return seen.size() >= 1002; }));
    std::vector<int> expected = Range(0, 1000);
    expected.push_back(1010);
    expected.push_back(1600);
    EXPECT_EQ(seen, expected);
}

TEST_P(UserMessageTargetPostTest, AFloodLetsOtherEventsInBeforeItIsAllDelivered)
{
    // Far more than one wake-up delivers: an event posted behind the flood
    // runs before the flood's last message, and the flood still arrives whole.
    CUserMessageTarget target;
    std::vector<int> seen;
    target.OnMessage(WM_USER + 1, [&](const CUserMessage& m) {
        seen.push_back(static_cast<int>(m.wParam));
        return 0;
    });
    Post(target, Numbered(0, 5000));
    QObject context;
    std::size_t seenWhenOtherRan = 0;
    bool otherRan = false;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            otherRan = true;
            seenWhenOtherRan = seen.size();
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(Eventually([&] { return seen.size() >= 5000 && otherRan; }));
    EXPECT_EQ(seen, Range(0, 5000));
    EXPECT_LT(seenWhenOtherRan, 5000u);
}

TEST_P(UserMessageTargetPostTest, SlowHandlersLetOtherEventsInLongBeforeAWakeUpsCountIsDone)
{
    // Each handler keeps the thread busy for 2 ms, as laying out a long line
    // in a large font does: far fewer than one wake-up's count of them may
    // run before an event posted behind them gets its turn.
    CUserMessageTarget target;
    int seen = 0;
    target.OnMessage(WM_USER + 1, [&](const CUserMessage&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (std::chrono::steady_clock::now() < until) {
        }
        return ++seen;
    });
    Post(target, Numbered(0, 100));
    QObject context;
    int seenWhenOtherRan = -1;
    QMetaObject::invokeMethod(
        &context, [&] { seenWhenOtherRan = seen; }, Qt::QueuedConnection);
    EXPECT_TRUE(Eventually([&] { return seen == 100 && seenWhenOtherRan >= 0; }));
    EXPECT_LT(seenWhenOtherRan, 50);
}

TEST_P(UserMessageTargetPostTest, ATargetDestroyedHalfWayThroughDropsTheRest)
{
    auto target = std::make_unique<CUserMessageTarget>();
    int handled = 0;
    target->OnMessage(WM_USER + 1, [&](const CUserMessage&) { return ++handled; });
    std::vector<CUserMessage> messages = Numbered(0, 1000);
    messages.push_back(MakeUserMessage(WM_USER + 1, CString("a payload that dies with the target")));
    Post(*target, std::move(messages));
    // One wake-up delivers part of it; the rest, and the wake-up on its way,
    // go with the target.
    QCoreApplication::processEvents();
    const int before = handled;
    EXPECT_GT(before, 0);
    EXPECT_LT(before, 1001);
    target.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, before);
}

INSTANTIATE_TEST_SUITE_P(OneByOneOrBatch, UserMessageTargetPostTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Batch" : "OneByOne"; });

TEST(UserMessageTargetTest, APollingReceiverNeverPilesUpWakeUps)
{
    // Each handler takes longer than a wake-up's time, so each wake-up or look
    // of the poll delivers one message. A batch makes the receiver poll; a
    // look of the poll must not leave a wake-up on its way behind, or the
    // wake-ups pile up and one turn of the event loop delivers them all back
    // to back, the window thread busy for longer and longer.
    CUserMessageTarget target;
    int seen = 0;
    target.OnMessage(WM_USER + 1, [&](const CUserMessage&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);
        while (std::chrono::steady_clock::now() < until) {
        }
        return ++seen;
    });
    std::vector<CUserMessage> batch = Numbered(0, 40);
    target.PostUserMessages(batch, 0);
    int mostInOneTurn = 0;
    while (seen < 40) {
        const int before = seen;
        QCoreApplication::processEvents();
        mostInOneTurn = std::max(mostInOneTurn, seen - before);
    }
    // One for the poll's timer and one for the wake-up at most.
    EXPECT_LE(mostInOneTurn, 2);
}

TEST(UserMessageTargetTest, BatchesBeyondWhatTheQueueHoldsAreDroppedWholeAndCounted)
{
    // The user-interface thread is busy (no event loop runs) while a network
    // thread posts batches: the queue stops at its bound, the batches beyond
    // are dropped whole, and once the queue is delivered batches are taken again.
    constexpr int kBatchSize = 64;
    constexpr int kKept = static_cast<int>(CUserMessageTarget::kMaxQueuedForBatch);
    CUserMessageTarget target;
    std::vector<int> seen;
    target.OnMessage(WM_USER + 1, [&](const CUserMessage& m) {
        seen.push_back(static_cast<int>(m.wParam));
        return 0;
    });
    std::thread poster([&] {
        std::vector<CUserMessage> batch;
        for (int first = 0; first < 2 * kKept; first += kBatchSize) {
            batch = Numbered(first, kBatchSize);
            target.PostUserMessages(batch, 0);
        }
    });
    poster.join();
    EXPECT_EQ(target.GetDroppedCount(), static_cast<std::uint64_t>(kKept));
    EXPECT_TRUE(Eventually([&] { return seen.size() >= static_cast<std::size_t>(kKept); }));
    EXPECT_EQ(seen, Range(0, kKept));

    std::vector<CUserMessage> late = Numbered(2 * kKept, kBatchSize);
    target.PostUserMessages(late, 0);
    EXPECT_TRUE(Eventually([&] { return seen.size() >= static_cast<std::size_t>(kKept + kBatchSize); }));
    EXPECT_EQ(seen.back(), 2 * kKept + kBatchSize - 1);
    EXPECT_EQ(target.GetDroppedCount(), static_cast<std::uint64_t>(kKept));
}

TEST(UserMessageTargetTest, BatchesOfLargePayloadsBeyondTheByteBoundAreDroppedWholeAndCounted)
{
    // Datagrams near the largest a socket takes: the bytes waiting stop the
    // queue long before the count of messages would. What was taken and not
    // yet delivered still counts; a message posted on its own is always
    // queued; once all is delivered batches are taken again.
    constexpr std::size_t kText = 60000;
    constexpr int kBatchSize = 16;
    constexpr std::size_t kBatchBytes = kBatchSize * kText;
    constexpr int kKeptBatches =
        static_cast<int>((CUserMessageTarget::kMaxBytesForBatch + kBatchBytes - 1) / kBatchBytes);
    constexpr int kKept = kKeptBatches * kBatchSize;
    constexpr int kPosted = 3 * kKept;
    static_assert(kPosted < static_cast<int>(CUserMessageTarget::kMaxQueuedForBatch));
    CUserMessageTarget target;
    std::vector<int> seen;
    bool whole = true;
    target.OnMessage(WM_USER + 1, [&](const CUserMessage& m) {
        seen.push_back(static_cast<int>(m.wParam));
        const CString* text = m.Payload<CString>();
        whole = whole && (m.wParam == 1000000 || (text && text->size() == kText));
        return 0;
    });
    const auto batchOf = [&](int first) {
        std::vector<CUserMessage> batch;
        for (int i = first; i < first + kBatchSize; ++i)
            batch.push_back(MakeUserMessage(WM_USER + 1, CString(kText, 'x'), static_cast<WPARAM>(i)));
        return batch;
    };
    std::thread poster([&] {
        for (int first = 0; first < kPosted; first += kBatchSize) {
            std::vector<CUserMessage> batch = batchOf(first);
            target.PostUserMessages(batch, kBatchBytes);
        }
    });
    poster.join();
    EXPECT_EQ(target.GetDroppedCount(), static_cast<std::uint64_t>(kPosted - kKept));
    target.PostUserMessage(WM_USER + 1, 1000000);

    // One wake-up delivers part of what it took; the rest still holds the bytes.
    QCoreApplication::processEvents();
    EXPECT_GT(seen.size(), 0u);
    EXPECT_LT(seen.size(), static_cast<std::size_t>(kKept));
    std::vector<CUserMessage> whileDelivering = batchOf(2000000);
    target.PostUserMessages(whileDelivering, kBatchBytes);
    EXPECT_EQ(target.GetDroppedCount(), static_cast<std::uint64_t>(kPosted - kKept + kBatchSize));

    EXPECT_TRUE(Eventually([&] { return seen.size() >= static_cast<std::size_t>(kKept + 1); }));
    std::vector<int> expected = Range(0, kKept);
    expected.push_back(1000000);
    EXPECT_EQ(seen, expected);

    std::vector<CUserMessage> late = batchOf(3000000);
    target.PostUserMessages(late, kBatchBytes);
    EXPECT_TRUE(Eventually([&] { return seen.size() >= static_cast<std::size_t>(kKept + 1 + kBatchSize); }));
    EXPECT_EQ(seen.back(), 3000000 + kBatchSize - 1);
    EXPECT_EQ(target.GetDroppedCount(), static_cast<std::uint64_t>(kPosted - kKept + kBatchSize));
    EXPECT_TRUE(whole);
}

TEST(UserMessageTargetTest, BatchesFromSeveralThreadsStayWholeAndInOrder)
{
    // Two posters, each posting batches of eight: a batch is never split by
    // the other poster's messages, and each poster's messages keep their order.
    constexpr int kBatches = 200;
    constexpr int kBatchSize = 8;
    CUserMessageTarget target;
    std::vector<int> seen;
    target.OnMessage(WM_USER + 1, [&](const CUserMessage& m) {
        seen.push_back(static_cast<int>(m.wParam));
        return 0;
    });
    const auto poster = [&](int first) {
        std::vector<CUserMessage> batch;
        for (int b = 0; b < kBatches; ++b) {
            for (int i = 0; i < kBatchSize; ++i)
                batch.push_back(
                    CUserMessage{WM_USER + 1, static_cast<WPARAM>(first + b * kBatchSize + i), 0, nullptr});
            target.PostUserMessages(batch, 0); // the same vector again and again
            ASSERT_TRUE(batch.empty());
        }
    };
    std::thread a(poster, 0);
    std::thread b(poster, 100000);
    a.join();
    b.join();
    constexpr std::size_t kTotal = 2 * kBatches * kBatchSize;
    EXPECT_TRUE(Eventually([&] { return seen.size() >= kTotal; }));
    ASSERT_EQ(seen.size(), kTotal);
    int next[2] = {0, 100000};
    for (std::size_t i = 0; i < seen.size(); i += kBatchSize) {
        const int poster = seen[i] >= 100000 ? 1 : 0;
        for (int k = 0; k < kBatchSize; ++k)
            ASSERT_EQ(seen[i + k], next[poster]++) << "at " << i + k;
    }
}
