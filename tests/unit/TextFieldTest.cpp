#include "platform/base/TextField.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TextFieldTest, CutsOnCharacterBoundary)
{
    // "한" is three bytes; a cut inside it drops the whole character.
    const CString korean = "ab\xED\x95\x9C";
    struct Case
    {
        std::size_t max;
        const char* expected;
    } cases[] = {{5, "ab\xED\x95\x9C"}, {4, "ab"}, {3, "ab"}, {2, "ab"}, {1, "a"}, {0, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CutUtf8(korean, c.max), c.expected) << "max " << c.max;
}

TEST(TextFieldTest, CutsToANumberOfCharacters)
{
    // "한" is three bytes, "é" two; a lone continuation byte counts with the character before it.
    const CString text = "a\xED\x95\x9C\xC3\xA9"
                         "b";
    struct Case
    {
        std::size_t max;
        const char* expected;
    } cases[] = {{0, ""},           {1, "a"},          {2, "a\xED\x95\x9C"}, {3, "a\xED\x95\x9C\xC3\xA9"},
                 {4, text.c_str()}, {99, text.c_str()}};
    for (const Case& c : cases)
        EXPECT_EQ(CutToCharacters(text, c.max), c.expected) << "max " << c.max;
    EXPECT_EQ(CutToCharacters("a\x80"
                              "b",
                              1),
              "a\x80");
}

TEST(TextFieldTest, CopyAlwaysLeavesTheTerminatorAndZeroesTheRest)
{
    char field[6];
    std::memset(field, 'x', sizeof field);
    CopyToField(field, "abcdefgh");
    EXPECT_STREQ(field, "abcde");

    CopyToField(field, "ab");
    EXPECT_EQ(std::memcmp(field, "ab\0\0\0\0", 6), 0);

    CopyToField(field, "abc\xED\x95\x9C"); // 6 bytes: the Korean letter does not fit whole
    EXPECT_STREQ(field, "abc");
}

TEST(TextFieldTest, ReadingAFieldWithoutTerminatorStopsAtItsEnd)
{
    const char field[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(ReadField(field), "abcd");
    const char shorter[4] = {'a', 0, 'c', 'd'};
    EXPECT_EQ(ReadField(shorter), "a");
}
