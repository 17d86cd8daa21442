#include "appcore/ReceivedList.h"

#include <gtest/gtest.h>

#include <cctype>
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

TEST(ReceivedListTest, EachArrivalIsCountedAndShownOnlyWhenTheWindowMovesToIt)
{
    CReceivedList list;
    EXPECT_EQ(list.GetShown(), nullptr);
    EXPECT_EQ(list.GetCounterText(false), "1/0");
    const char* const counters[] = {"1/1", "1/2", "1/3"};
    CWSPMessageData* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto message = std::make_unique<CWSPMessageData>();
        CWSPMessageData* added = message.get();
        EXPECT_EQ(list.Append(std::move(message)), added);
        if (i == 0)
            first = added;
        // The message shown stays until the window shows another.
        EXPECT_EQ(list.GetShown(), first);
        EXPECT_EQ(list.GetCounterText(false), counters[i]);
    }
    EXPECT_TRUE(list.MoveTo(2));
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
        list.SetLimits(c.maxMessages, c.maxBytes, c.maxMessages, c.maxBytes);
        for (int i = 0; i < 5; ++i)
            list.Append(sized(1000));
        EXPECT_EQ(list.GetCount(), c.kept);
        EXPECT_EQ(list.GetDroppedCount(), static_cast<std::uint64_t>(5 - c.kept));
        EXPECT_EQ(list.GetBytes(), static_cast<std::size_t>(c.kept) * one);
        EXPECT_EQ(list.GetShownPosition(), 0) << "arrivals, kept or dropped, leave the message shown";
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
    // Steps: a sender's letter appends its next message ("a1", "a2", ...),
    // which the window then shows; "@n" has the window show the message at
    // position n from then on. The list holds four messages.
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
        // Between senders holding as many, the one with the oldest message
        // gives way, whatever their addresses.
        {"b b a a c", "b2 a1 a2 c1", 1, 0},
        {"b a a b c", "a1 a2 b2 c1", 1, 0},
        // A sender's only message is never displaced: with nobody holding
        // more than one, a newcomer is dropped.
        {"a b c d e", "a1 b1 c1 d1", 0, 1},
        {"a b c c d e", "a1 b1 c2 d1", 1, 1},
        // The message shown stays, even when it is the oldest of the one that gives way.
        {"a a a a @0 b", "a1 a3 a4 b1", 1, 0},
        {"a b b b @0 a", "a1 b2 b3 a2", 1, 0},
        {"a a b c @1 d", "a2 b1 c1 d1", 1, 0},
        {"a a b c @1 d e", "a2 b1 c1 d1", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        CReceivedList list;
        list.SetLimits(4, std::size_t{1} << 20, 4, std::size_t{1} << 20);
        std::map<char, int> sent;
        bool chosen = false;
        for (const char* step = c.steps; *step; ++step) {
            if (*step == ' ')
                continue;
            if (*step == '@') {
                ASSERT_TRUE(list.MoveTo(*++step - '0'));
                chosen = true;
                continue;
            }
            const CString sender(1, *step);
            auto message = std::make_unique<CWSPMessageData>();
            message->SetTitle(sender + StringFormat("%d", ++sent[*step]));
            const bool kept = list.HasRoomFor(*message, sender);
            EXPECT_EQ(list.Append(std::move(message), sender) != nullptr, kept) << "as HasRoomFor told";
            if (!chosen)
                list.MoveTo(list.GetCount() - 1);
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

// The window shows one message while a burst of arrivals fills the list: it
// keeps that message whatever arrives, until it shows another.
TEST(ReceivedListTest, TheMessageShownIsNeverDisplacedByArrivals)
{
    CReceivedList list;
    list.SetLimits(3, std::size_t{1} << 20, 3, std::size_t{1} << 20);
    const auto arrive = [&list](const char* title, const char* sender) {
        auto message = std::make_unique<CWSPMessageData>();
        message->SetTitle(title);
        return list.Append(std::move(message), sender);
    };
    arrive("a1", "a");
    arrive("a2", "a");
    arrive("b1", "b");
    ASSERT_TRUE(list.MoveTo(0));
    CWSPMessageData* shown = list.GetShown();
    ASSERT_NE(arrive("c1", "c"), nullptr);
    EXPECT_EQ(arrive("d1", "d"), nullptr) << "nobody holds a message that may go";
    EXPECT_EQ(list.GetShown(), shown);
    EXPECT_EQ(list.GetShownPosition(), 0);
    EXPECT_EQ(Titles(list), "a1b1c1");
}

// A host that forges a new source address for every pop-up, at the program's
// own bounds: the honest message, kept and confirmed before the flood, stays.
TEST(ReceivedListTest, AFloodFromForgedAddressesKeepsAMessageAlreadyReceived)
{
    CReceivedList list;
    const CString honest = "127.0.0.171";
    auto message = std::make_unique<CWSPMessageData>();
    message->SetTitle("honest");
    ASSERT_TRUE(list.HasRoomFor(*message, honest));
    ASSERT_NE(list.Append(std::move(message), honest), nullptr);
    constexpr int kForged = 12000;
    int refused = 0;
    for (int i = 0; i < kForged; ++i) {
        // Addresses that sort after the honest one.
        const CString forged = StringFormat("172.16.%d.%d", i / 250, i % 250);
        auto junk = std::make_unique<CWSPMessageData>();
        junk->SetTitle("junk");
        const bool room = list.HasRoomFor(*junk, forged);
        const bool kept = list.Append(std::move(junk), forged) != nullptr;
        EXPECT_EQ(kept, room);
        refused += kept ? 0 : 1;
        list.MoveTo(list.GetCount() - 1);
    }
    EXPECT_EQ(list.GetCount(), CReceivedList::kMaxMessages);
    EXPECT_EQ(list.GetCountFrom(honest), 1);
    EXPECT_EQ(list.GetAt(0)->GetTitle(), "honest");
    EXPECT_EQ(refused, kForged - (CReceivedList::kMaxMessages - 1));
    EXPECT_EQ(list.GetDisplacedCount(), 0u);
    // A second message of any sender finds no room now, and is told so.
    CWSPMessageData second;
    EXPECT_FALSE(list.HasRoomFor(second, honest));
}

// The byte bound: a big message displaces as many messages as it needs, or,
// when that many may not go, none at all.
TEST(ReceivedListTest, ABigMessageDisplacesWhatItNeedsOrNothing)
{
    const auto sized = [](const char* title, std::size_t bytes) {
        auto message = std::make_unique<CWSPMessageData>();
        message->SetTitle(title);
        message->SetText(CString(bytes, 'x'));
        return message;
    };
    const std::size_t unit = CReceivedList::SizeOf(*sized("a1", 1000));
    CReceivedList list;
    list.SetLimits(100, 4 * unit, 100, 4 * unit);
    const auto arrive = [&list](std::unique_ptr<CWSPMessageData> message, const char* sender) {
        const bool room = list.HasRoomFor(*message, sender);
        const bool kept = list.Append(std::move(message), sender) != nullptr;
        EXPECT_EQ(kept, room) << "as HasRoomFor told";
        list.MoveTo(list.GetCount() - 1);
        return kept;
    };
    for (const char* title : {"a1", "a2", "a3"})
        ASSERT_TRUE(arrive(sized(title, 1000), "a"));
    ASSERT_TRUE(arrive(sized("b1", 1000), "b"));
    EXPECT_EQ(list.GetBytes(), 4 * unit);

    // More than one message's room: a gives two.
    EXPECT_TRUE(arrive(sized("c1", 2000), "c"));
    EXPECT_EQ(Titles(list), "a3b1c1");
    EXPECT_EQ(list.GetDisplacedCount(), 2u);
    // Three senders of one message each: nobody gives way.
    EXPECT_FALSE(arrive(sized("d1", 1000), "d"));
    EXPECT_EQ(Titles(list), "a3b1c1");
    // Room for it needs two messages, but only one may go: none goes.
    while (!list.IsEmpty())
        list.Remove(list.GetAt(0));
    for (const char* title : {"a1", "a2"})
        ASSERT_TRUE(arrive(sized(title, 1000), "a"));
    ASSERT_TRUE(arrive(sized("b1", 1000), "b"));
    ASSERT_TRUE(arrive(sized("c1", 1000), "c"));
    EXPECT_FALSE(arrive(sized("e1", 2000), "e"));
    EXPECT_EQ(Titles(list), "a1a2b1c1");
    EXPECT_EQ(list.GetDisplacedCount(), 2u);
    EXPECT_EQ(list.GetDroppedCount(), 2u);
}

// A message its sender was told of is kept. Steps: a letter appends its
// sender's next message, a capital one a message confirmed to its sender;
// the window follows to the newest. The list holds four messages.
TEST(ReceivedListTest, AConfirmedMessageNeverGivesWay)
{
    const struct
    {
        const char* steps;
        const char* kept;
        int displaced;
        int dropped;
    } cases[] = {
        {"AAAAb", "a1 a2 a3 a4", 0, 1},
        {"AAAAB", "a1 a2 a3 a4", 0, 1},
        // The oldest message not confirmed gives way instead.
        {"AaAab", "a1 a3 a4 b1", 1, 0},
        {"AAaab", "a1 a2 a4 b1", 1, 0},
        // The sender holding the most has none that may go: refused.
        {"AAABb", "a1 a2 a3 b1", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        CReceivedList list;
        list.SetLimits(4, std::size_t{1} << 20, 4, std::size_t{1} << 20);
        std::map<char, int> sent;
        for (const char* step = c.steps; *step; ++step) {
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*step)));
            const CString sender(1, letter);
            auto message = std::make_unique<CWSPMessageData>();
            message->SetTitle(sender + StringFormat("%d", ++sent[letter]));
            const bool room = list.HasRoomFor(*message, sender);
            const CReceivedList::Arrival arrival{.known = true, .confirmed = letter != *step};
            EXPECT_EQ(list.Append(std::move(message), sender, arrival) != nullptr, room)
                << "as HasRoomFor told";
            list.MoveTo(list.GetCount() - 1);
        }
        std::string kept;
        for (int i = 0; i < list.GetCount(); ++i) {
            if (!kept.empty())
                kept += ' ';
            kept += list.GetAt(i)->GetTitle();
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(list.GetDisplacedCount(), static_cast<std::uint64_t>(c.displaced));
        EXPECT_EQ(list.GetDroppedCount(), static_cast<std::uint64_t>(c.dropped));
    }
}

// Senders the copy does not know hold together a quarter of the list, in
// messages and in bytes, and never make a known sender's message give way.
TEST(ReceivedListTest, SendersNotKnownHoldAQuarterTogether)
{
    const auto arrive = [](CReceivedList& list, const char* sender, bool known, std::size_t bytes = 0) {
        auto message = std::make_unique<CWSPMessageData>();
        message->SetTitle(sender);
        message->SetText(CString(bytes, 'x'));
        const bool room = list.HasRoomFor(*message, sender, known);
        const bool kept =
            list.Append(std::move(message), sender, {.known = known, .confirmed = false}) != nullptr;
        EXPECT_EQ(kept, room) << "as HasRoomFor told";
        list.MoveTo(list.GetCount() - 1);
        return kept;
    };
    {
        SCOPED_TRACE("messages");
        CReceivedList list;
        list.SetLimits(8, std::size_t{1} << 20); // a quarter: two
        EXPECT_TRUE(arrive(list, "x", false));
        EXPECT_TRUE(arrive(list, "y", false));
        EXPECT_FALSE(arrive(list, "z", false));
        EXPECT_FALSE(arrive(list, "x", false));
        for (const char* sender : {"a", "a", "b", "b", "c", "c"})
            EXPECT_TRUE(arrive(list, sender, true));
        EXPECT_EQ(list.GetStrangerCount(), 2);
        // Full: a known sender's message displaces another known sender's,
        // one not known never does.
        ASSERT_TRUE(list.Remove(list.GetAt(0)));
        EXPECT_TRUE(arrive(list, "d", true));
        EXPECT_FALSE(arrive(list, "z", false));
        EXPECT_TRUE(arrive(list, "e", true));
        EXPECT_EQ(list.GetCountFrom("a"), 1);
        EXPECT_EQ(list.GetStrangerCount(), 1);
        EXPECT_EQ(list.GetRemovedCount(), 1u);
    }
    {
        SCOPED_TRACE("bytes");
        CReceivedList list;
        const std::size_t unit = [] {
            CWSPMessageData m;
            m.SetTitle("x");
            m.SetText(CString(1000, 'x'));
            return CReceivedList::SizeOf(m);
        }();
        list.SetLimits(100, 8 * unit);
        EXPECT_TRUE(arrive(list, "x", false, 1000));
        EXPECT_TRUE(arrive(list, "y", false, 1000));
        EXPECT_FALSE(arrive(list, "z", false, 1000));
        EXPECT_TRUE(arrive(list, "a", true, 1000));
    }
}

// One sender, known or not, holds at most a quarter of the list, in messages
// and in bytes, whatever room is left: one host sending without end leaves
// the rest to the others.
TEST(ReceivedListTest, OneSenderHoldsAtMostAQuarter)
{
    const auto arrive = [](CReceivedList& list, const char* sender, std::size_t bytes) {
        auto message = std::make_unique<CWSPMessageData>();
        message->SetText(CString(bytes, 'x'));
        const bool room = list.HasRoomFor(*message, sender, true);
        const bool kept =
            list.Append(std::move(message), sender, {.known = true, .confirmed = false}) != nullptr;
        EXPECT_EQ(kept, room) << "as HasRoomFor told";
        return kept;
    };
    const std::size_t unit = [] {
        CWSPMessageData m;
        m.SetText(CString(1000, 'x'));
        return CReceivedList::SizeOf(m);
    }();
    CReceivedList list;
    list.SetLimits(12, 12 * unit); // a quarter: three messages, three units
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(arrive(list, "a", 1000));
    EXPECT_FALSE(arrive(list, "a", 1000));
    EXPECT_FALSE(arrive(list, "a", 0)) << "three messages";
    EXPECT_TRUE(arrive(list, "b", 2 * unit));
    EXPECT_FALSE(arrive(list, "b", 2 * unit)) << "more than three units";
    EXPECT_FALSE(arrive(list, "c", 3 * unit)) << "no message larger than the share";
    ASSERT_TRUE(list.Remove(list.GetAt(0)));
    EXPECT_TRUE(arrive(list, "a", 1000));
    EXPECT_EQ(list.GetCountFrom("a"), 3);
    EXPECT_EQ(list.GetDisplacedCount(), 0u);
}
