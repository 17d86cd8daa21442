#include "transfercore/DownloadFileName.h"

#include <gtest/gtest.h>

TEST(DownloadFileNameTest, OnlyBareNamesStayInsideTheDownloadFolder)
{
    const struct
    {
        const char* name;
        bool bare;
    } cases[] = {
        {"report.txt", true}, {"..hidden", true}, {"a b.c", true}, {"", false},
        {".", false},         {"..", false},      {"../x", false}, {"/etc/passwd", false},
        {"dir/file", false},  {"..\\x", false},   {"x\\", false},  {"C:\\boot.ini", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBareFileName(c.name), c.bare) << c.name;
    EXPECT_FALSE(IsBareFileName(CString("a\0b", 3)));
}

TEST(DownloadFileNameTest, PathJoinsTheFolderAndABareNameOnly)
{
    EXPECT_EQ(GetDownloadPath("/home/u/Down", "a.txt"), "/home/u/Down/a.txt");
    EXPECT_EQ(GetDownloadPath("/home/u/Down/", "a.txt"), "/home/u/Down/a.txt");
    EXPECT_EQ(GetDownloadPath("/home/u/Down", "../a.txt"), "");
    EXPECT_EQ(GetDownloadPath("/home/u/Down", ".."), "");
}
