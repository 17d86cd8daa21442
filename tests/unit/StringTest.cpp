/*
 * Checks how the platform CString clamps slices, finds, formats and compares without case, how
 * CStringList keeps order and handles bad indexes, and how colours convert to and from text.
 */
#include "platform/base/String.h"
#include "platform/base/Color.h"
#include "platform/base/StringList.h"

#include <gtest/gtest.h>

TEST(CStringTest, SlicesClampOutOfRangeArguments)
{
    const CString s = "abcdef";
    EXPECT_EQ(s.Left(3), "abc");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(99), "abcdef");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(9), "");
    EXPECT_EQ(s.Mid(1, 2), "bc");
    EXPECT_EQ(s.Mid(5, 9), "f");
    // A negative start is clamped to zero while the count is kept, so the result is the first two
    // characters.
    EXPECT_EQ(s.Mid(-3, 2), "ab");
}

TEST(CStringTest, FindGivesMinusOneWhenAbsentOrStartOutside)
{
    const CString s = "a:b:c";
    EXPECT_EQ(s.Find(':'), 1);
    EXPECT_EQ(s.Find(':', 2), 3);
    EXPECT_EQ(s.Find("b:"), 2);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.Find(':', 99), -1);
    // A negative start gives -1 instead of searching from the beginning.
    EXPECT_EQ(s.Find(':', -1), -1);
    EXPECT_EQ(s.ReverseFind(':'), 3);
    EXPECT_EQ(CString("abc").ReverseFind('/'), -1);
}

TEST(CStringTest, FormatAndCaseInsensitiveCompare)
{
    CString s;
    s.Format("%2x|%8x|%3d", 5, 300, 7);
    // 300 is 12c in hexadecimal, right-aligned in eight columns.
    EXPECT_EQ(s, " 5|     12c|  7");
    EXPECT_EQ(CString("ConFirmDlgPos").CompareNoCase("confirmdlgpos"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
}

TEST(CStringListTest, KeepsOrderAndAnswersOutOfRangeIndexesEmpty)
{
    CStringList list;
    list.AddTail("b");
    list.AddHead("a");
    list.AddTail("c");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0), "a");
    EXPECT_EQ(list.GetAt(2), "c");
    // An index past the end gives an empty string instead of failing.
    EXPECT_EQ(list.GetAt(3), "");
    EXPECT_EQ(list.Find("c"), 2);
    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_TRUE(list.RemoveAt(1));
    // An out-of-range index is reported by returning false.
    EXPECT_FALSE(list.RemoveAt(5));
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(ColorTest, ReadsThreeDecimalsAndWritesBothForms)
{
    EXPECT_EQ(ColorFromText("217 229 252"), RGB(217, 229, 252));
    EXPECT_EQ(ColorFromText("  0   0 255"), RGB(0, 0, 255));
    // Missing components are read as zero.
    EXPECT_EQ(ColorFromText("255"), RGB(255, 0, 0));
    // With true as the second argument, each component is padded to three columns.
    EXPECT_EQ(ColorToText(RGB(0, 0, 0), true), "  0   0   0");
    EXPECT_EQ(ColorToText(RGB(217, 229, 252)), "217 229 252");
}
