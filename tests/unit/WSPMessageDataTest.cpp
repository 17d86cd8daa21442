/*
 * Checks three rules of CWSPMessageData. Setting any password, even an empty one, locks the
 * message until ClearLocked, which leaves the password in place. CopyFileNames appends names
 * rather than replacing them, and returns the number it copied. ClearTexts empties the title,
 * text, header and computer name but keeps the user, address, colours, password, lock, files and
 * state.
 */
#include "core/WSPMessageData.h"

#include <gtest/gtest.h>

TEST(WSPMessageDataTest, AnyPasswordLocksUntilCleared)
{
    CWSPMessageData data;
    EXPECT_FALSE(data.IsLocked());
    data.SetPassword("");
    EXPECT_TRUE(data.IsLocked());
    data.SetPassword("secret");
    EXPECT_TRUE(data.IsLocked());
    data.ClearLocked();
    EXPECT_FALSE(data.IsLocked());
    EXPECT_EQ(data.GetPassword(), "secret");
}

TEST(WSPMessageDataTest, CopyFileNamesAppendsAndCounts)
{
    CWSPMessageData data;
    CStringList empty;
    EXPECT_EQ(data.CopyFileNames(empty), 0);
    EXPECT_EQ(data.GetFileNames().GetCount(), 0);
    CStringList names;
    names.AddTail("a.txt");
    names.AddTail("b.png");
    EXPECT_EQ(data.CopyFileNames(names), 2);
    // The second copy appends the same two names again, so the list holds four and index 2 is the
    // first name once more.
    EXPECT_EQ(data.CopyFileNames(names), 2);
    ASSERT_EQ(data.GetFileNames().GetCount(), 4);
    EXPECT_EQ(data.GetFileNames().GetAt(2), "a.txt");
}

TEST(WSPMessageDataTest, ClearTextsKeepsEverythingButTheTexts)
{
    CWSPMessageData data;
    data.SetTitle("t");
    data.SetText("x");
    data.SetHeader("h");
    data.SetComputerName("PC");
    data.SetUserName("Kim");
    data.SetIp("10.0.0.1");
    data.SetTB("1 2 3");
    data.SetXF("4 5 6");
    data.SetPassword("p");
    data.SetHasFiles(TRUE);
    data.SetState(CWSPMessageData::kFilesEnded);
    CStringList names;
    names.AddTail("f");
    data.CopyFileNames(names);

    data.ClearTexts();
    EXPECT_EQ(data.GetTitle(), "");
    EXPECT_EQ(data.GetText(), "");
    EXPECT_EQ(data.GetHeader(), "");
    EXPECT_EQ(data.GetComputerName(), "");
    EXPECT_EQ(data.GetUserName(), "Kim");
    // The address set through SetIp is read back through GetSenderIP.
    EXPECT_EQ(data.GetSenderIP(), "10.0.0.1");
    EXPECT_EQ(data.GetTB(), "1 2 3");
    EXPECT_EQ(data.GetXF(), "4 5 6");
    EXPECT_EQ(data.GetPassword(), "p");
    EXPECT_TRUE(data.IsLocked());
    EXPECT_TRUE(data.HasFiles());
    EXPECT_EQ(data.GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_EQ(data.GetFileNames().GetCount(), 1);
}
