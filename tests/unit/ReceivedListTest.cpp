#include "appcore/ReceivedList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A list of messages titled "1" to "n".
CReceivedList Titled(int count)
{
    CReceivedList list;
    for (int i = 1; i <= count; ++i) {
        auto message = std::make_unique<CWSPMessageData>();
        message->SetTitle(StringFormat("%d", i));
        list.Append(std::move(message));
    }
    return list;
}

std::string Titles(const CReceivedList& list)
{
    std::string titles;
    for (int i = 0; i < list.GetCount(); ++i)
        titles += list.GetAt(i)->GetTitle();
    return titles;
}

} // namespace

TEST(ReceivedListTest, EachArrivalIsShownAndCounted)
{
    CReceivedList list;
    EXPECT_EQ(list.GetShown(), nullptr);
    EXPECT_EQ(list.GetCounterText(false), "1/0");
    const char* const counters[] = {"1/1", "2/2", "3/3"};
    for (int i = 0; i < 3; ++i) {
        auto message = std::make_unique<CWSPMessageData>();
        CWSPMessageData* added = message.get();
        EXPECT_EQ(list.Append(std::move(message)), added);
        EXPECT_EQ(list.GetShown(), added);
        EXPECT_EQ(list.GetCounterText(false), counters[i]);
    }
    EXPECT_EQ(list.GetCounterText(true), "3 / 3");
    EXPECT_TRUE(list.MoveTo(0));
    EXPECT_EQ(list.GetCounterText(true), "1 / 3");
    EXPECT_FALSE(list.MoveTo(3));
    EXPECT_FALSE(list.MoveTo(-1));
    EXPECT_EQ(list.GetShownNumber(), 1);
}

TEST(ReceivedListTest, RemovingShowsTheNextMessageOrThePreviousOneAtTheEnd)
{
    const struct
    {
        int shown;   // 0-based position shown before
        int removed; // 0-based position removed
        const char* left;
        const char* shownAfter; // title
        const char* counter;
    } cases[] = {
        {1, 1, "13", "3", "2/2"},
        {2, 2, "12", "2", "2/2"},
        {0, 0, "23", "2", "1/2"},
        // A command acting on another message than the one shown now (a
        // message came while it asked): the one after the removed one is shown.
        {2, 0, "23", "2", "1/2"},
        {0, 2, "12", "2", "2/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringFormat("shown %d removed %d", c.shown, c.removed));
        CReceivedList list = Titled(3);
        ASSERT_TRUE(list.MoveTo(c.shown));
        CWSPMessageData* removed = list.GetAt(c.removed);
        EXPECT_TRUE(list.Remove(removed));
        EXPECT_FALSE(list.Contains(removed));
        EXPECT_EQ(Titles(list), c.left);
        EXPECT_EQ(list.GetShown()->GetTitle(), c.shownAfter);
        EXPECT_EQ(list.GetCounterText(false), c.counter);
        EXPECT_EQ(list.GetCount(), 2);
    }
}

TEST(ReceivedListTest, TheLastRemovalLeavesOneOfNone)
{
    CReceivedList list = Titled(1);
    CWSPMessageData* only = list.GetShown();
    EXPECT_EQ(list.Find(only), 0);
    EXPECT_TRUE(list.Remove(only));
    EXPECT_FALSE(list.Remove(only));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetShown(), nullptr);
    EXPECT_EQ(list.GetShownNumber(), 1);
    EXPECT_EQ(list.GetCount(), 0);

    CWSPMessageData stranger;
    EXPECT_EQ(list.Find(&stranger), -1);
    EXPECT_EQ(list.Find(nullptr), -1);
}

TEST(ReceivedListTest, WhatWaitsIsBoundedInMessagesAndBytesAndDropsAreCounted)
{
    auto sized = [](std::size_t bytes) {
        auto message = std::make_unique<CWSPMessageData>();
        message->SetText(CString(bytes, 'x'));
        return message;
    };
    const std::size_t one = CReceivedList::SizeOf(*sized(1000));
    struct Case
    {
        const char* what;
        int maxMessages;
        std::size_t maxBytes;
        int kept;
    } cases[] = {
        {"messages first", 3, 100 * one, 3},
        {"bytes first", 100, 2 * one + one / 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReceivedList list;
        list.SetLimits(c.maxMessages, c.maxBytes);
        for (int i = 0; i < 5; ++i)
            list.Append(sized(1000));
        EXPECT_EQ(list.GetCount(), c.kept);
        EXPECT_EQ(list.GetDroppedCount(), static_cast<std::uint64_t>(5 - c.kept));
        EXPECT_EQ(list.GetBytes(), static_cast<std::size_t>(c.kept) * one);
        EXPECT_EQ(list.GetShownPosition(), c.kept - 1) << "a dropped message is not shown";
        // Room again once one is read.
        ASSERT_TRUE(list.Remove(list.GetAt(0)));
        EXPECT_NE(list.Append(sized(1000)), nullptr);
        EXPECT_EQ(list.Append(sized(1000)), nullptr);
        while (!list.IsEmpty())
            list.Remove(list.GetAt(0));
        EXPECT_EQ(list.GetBytes(), 0u);
    }
}

TEST(ReceivedListTest, AFullListIsSharedAmongItsSenders)
{
    // Steps: a sender's letter appends its next message ("a1", "a2", ...);
    // "@n" shows the message at position n. The list holds four messages.
    const struct
    {
        const char* steps;
        const char* kept;
        int displaced;
        int dropped;
    } cases[] = {
        {"a a a a b", "a2 a3 a4 b1", 1, 0},
        {"a a a a a", "a1 a2 a3 a4", 0, 1},
        // The sender holding the most gives way, down to what the newcomer holds.
        {"a a a a b b b", "a3 a4 b1 b2", 2, 1},
        {"a a b b c", "a2 b1 b2 c1", 1, 0},
        {"a a b b b", "a1 a2 b1 b2", 0, 1},
        {"a b c d e", "b1 c1 d1 e1", 1, 0},
        // The message shown stays, even when it is the oldest of the one that gives way.
        {"a a a a @0 b", "a1 a3 a4 b1", 1, 0},
        {"a b b b @0 a", "a1 b2 b3 a2", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        CReceivedList list;
        list.SetLimits(4, std::size_t{1} << 20);
        std::map<char, int> sent;
        for (const char* step = c.steps; *step; ++step) {
            if (*step == ' ')
                continue;
            if (*step == '@') {
                ASSERT_TRUE(list.MoveTo(*++step - '0'));
                continue;
            }
            const CString sender(1, *step);
            auto message = std::make_unique<CWSPMessageData>();
            message->SetTitle(sender + StringFormat("%d", ++sent[*step]));
            list.Append(std::move(message), sender);
        }
        std::string kept;
        for (int i = 0; i < list.GetCount(); ++i) {
            if (!kept.empty())
                kept += ' ';
            kept += list.GetAt(i)->GetTitle().c_str();
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(list.GetDisplacedCount(), static_cast<std::uint64_t>(c.displaced));
        EXPECT_EQ(list.GetDroppedCount(), static_cast<std::uint64_t>(c.dropped));
        int held = 0;
        for (char sender = 'a'; sender <= 'e'; ++sender)
            held += list.GetCountFrom(CString(1, sender));
        EXPECT_EQ(held, list.GetCount());
    }
}
