/*
 * Tests the string table: LoadString with an out parameter returns TRUE or FALSE, the one-argument
 * form returns the text, HasString tells whether an id exists, and LoadKoreanString gives a Korean
 * form where one exists.
 */
#include "platform/uicore/StringTable.h"
#include "platform/uicore/StringIds.h"

#include <gtest/gtest.h>

#include <set>

TEST(StringTableTest, QuotedIdsGiveTheirEnglishTexts)
{
    const struct
    {
        UINT id;
        const char* text;
    } cases[] = {
        {128, "Tandemwisp"},
        {424, "Member"},
        {1020, "&OK"},
        {1165, "Delete item"},
        {1181, "Tandemwisp 4.0 - Personal information"},
        {1159, "IP address"},
        {1214, "Attached files exist.\n\n Remove all files?"},
        {1077, "Fail to get IP address.!\r\nTCP/IP protocol and IP address needed."},
        {1233, "'s address is added to addressbook automatically. \n\n(Modifiable in [Option-Misc])"},
        {1263, " rejected private chat."},
        {1265, "-- Confirm message window -- "},
    };
    for (const auto& c : cases) {
        CString text;
        // Both forms of LoadString must agree for each id.
        EXPECT_EQ(LoadString(text, c.id), TRUE) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
        EXPECT_EQ(LoadString(c.id), c.text) << c.id;
    }
}

TEST(StringTableTest, UnknownIdGivesEmptyTextAndFalse)
{
    // Filled first, to show that a failed lookup empties the out parameter.
    CString text = "left over";
    EXPECT_EQ(LoadString(text, 9999), FALSE);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(LoadString(0).IsEmpty());
    EXPECT_FALSE(HasString(32771));
}

TEST(StringTableTest, InvitationTitleHasItsKoreanForm)
{
    EXPECT_EQ(LoadString(1060), "[Invite message]");
    EXPECT_EQ(LoadKoreanString(1060), "[초청 메시지]");
    // Only some ids have a Korean form; the others give an empty text.
    EXPECT_TRUE(LoadKoreanString(1020).IsEmpty());
}

// Every named id is in the table, and no two names stand for the same id:
// texts that read alike keep their own ids.
TEST(StringTableTest, EveryNamedIdIsInTheTableOnce)
{
    std::set<UINT> seen;
    for (const UINT id : kAllStringIds) {
        EXPECT_TRUE(HasString(id)) << id;
        EXPECT_TRUE(seen.insert(id).second) << id << " has two names";
    }
    EXPECT_EQ(seen.size(), std::size(kAllStringIds));
    // Two different ids may hold the same text, as IDS_NAME and IDS_INIT_NAME do here, and still
    // count as separate entries.
    EXPECT_EQ(LoadString(IDS_NAME), "Name");
    EXPECT_EQ(LoadString(IDS_INIT_NAME), "Name");
    EXPECT_EQ(LoadString(IDS_ABOUT_NAME), "Tandemwisp 4.0");
}
