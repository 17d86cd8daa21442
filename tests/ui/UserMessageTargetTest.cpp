#include "platform/ui/UserMessageTarget.h"

#include "platform/base/String.h"
#include "tests/support/Eventually.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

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

TEST(UserMessageTargetTest, AHandlerRunningANestedLoopKeepsTheOrderAndDeliversEachOnce)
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
    for (int i = 0; i < 1000; ++i)
        target.PostUserMessage(WM_USER + 1, i);
    EXPECT_TRUE(Eventually([&] { return seen.size() >= 1002; }));
    ASSERT_EQ(seen.size(), 1002u);
    std::vector<int> expected;
    for (int i = 0; i < 1000; ++i)
        expected.push_back(i);
    expected.push_back(1010);
    expected.push_back(1600);
    EXPECT_EQ(seen, expected);
}
