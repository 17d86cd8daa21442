/*
 * Checks a history of ten recipient entries. MoveToTop puts a recipient first and keeps a repeat
 * as a single entry, and once all ten are filled it pushes the last one out. SetAt cuts an entry
 * to 49 characters and ignores any index outside 0 to 9. A recipient longer than an entry holds is
 * not moved up at all. Entries copies the history through its iterators, so a whole history
 * compares in one assertion.
 */
#include "appcore/RecipientHistory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<CString> Entries(const CRecipientHistory& history)
{
    return {history.begin(), history.end()};
}

} // namespace

TEST(RecipientHistoryTest, SendsMoveTheirRecipientToTheTop)
{
    // Each case starts from an empty history. Expected lists all ten slots, with unused ones as
    // empty strings, because GetCount stays 10 whatever was sent.
    const struct
    {
        const char* what;
        std::vector<const char*> sends;
        std::vector<CString> expected;
    } cases[] = {
        {"nothing sent", {}, {"", "", "", "", "", "", "", "", "", ""}},
        {"a repeat keeps one entry",
         {"alpha", "beta", "alpha"},
         {"alpha", "beta", "", "", "", "", "", "", "", ""}},
        {"case counts", {"alpha", "Alpha"}, {"Alpha", "alpha", "", "", "", "", "", "", "", ""}},
        {"the eleventh pushes out the oldest",
         {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10"},
         {"n10", "n9", "n8", "n7", "n6", "n5", "n4", "n3", "n2", "n1"}},
        {"the oldest moves up from the bottom",
         {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n0"},
         {"n0", "n9", "n8", "n7", "n6", "n5", "n4", "n3", "n2", "n1"}},
        {"the top stays", {"a", "b", "b"}, {"b", "a", "", "", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRecipientHistory history;
        for (const char* send : c.sends)
            history.MoveToTop(send);
        EXPECT_EQ(Entries(history), c.expected);
        EXPECT_EQ(history.GetCount(), 10);
    }
}

TEST(RecipientHistoryTest, EntriesAreCutAsTheSettingsFileKeepsThem)
{
    CString korean;
    for (int i = 0; i < 60; ++i)
        korean += "한"; // three bytes each
    CRecipientHistory history;
    history.SetAt(0, CString(60, 'a'));
    history.SetAt(9, korean);
    // Indexes 10 and -1 lie outside the ten slots; GetAt(10) reads back empty.
    history.SetAt(10, "outside");
    history.SetAt(-1, "outside");
    EXPECT_EQ(history.GetAt(0), CString(49, 'a'));
    EXPECT_EQ(history.GetAt(9), korean.Left(49 * 3)); // 49 characters
    EXPECT_EQ(history.GetAt(10), "");

    // A recipient longer than an entry holds is not remembered: cut, it
    // would name another recipient when picked again. One that fits is.
    history.MoveToTop(CString(55, 'b'));
    // The 55 b's exceed the 49 characters an entry holds, so the head is still the a's set at slot
    // 0.
    EXPECT_EQ(history.GetHead(), CString(49, 'a'));
    history.MoveToTop(CString(49, 'b'));
    // Sent twice, it still takes one slot. The a's move only to slot 1, and the Korean entry in
    // the last slot is pushed out.
    history.MoveToTop(CString(49, 'b'));
    EXPECT_EQ(history.GetHead(), CString(49, 'b'));
    EXPECT_EQ(history.GetAt(1), CString(49, 'a'));
    EXPECT_EQ(history.GetAt(9), "");

    history.Clear();
    // Clear leaves ten empty entries, not an empty history.
    EXPECT_EQ(Entries(history), std::vector<CString>(10));
}
