#include "transfercore/DownloadFileName.h"

#include <gtest/gtest.h>

TEST(DownloadFileNameTest, OnlyBareNamesStayInsideTheDownloadFolder)
{
    const struct
    {
        const char* name;
        bool bare;
    } cases[] = {
        {"report.txt", true},
        {"..hidden", true},
        {"a b.c", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"/etc/passwd", false},
        {"dir/file", false},
        {"..\\x", false},
        {"x\\", false},
        {"C:\\boot.ini", false},
        // Control characters: line feed, carriage return, tab, escape, DEL,
        // and U+009B (a one-character escape sequence); a no-break space and
        // Korean are fine.
        {"a\nb.txt", false},
        {"a\rb", false},
        {"a\tb", false},
        {"\x1b[2J.txt", false},
        {"a\x7f", false},
        {"a\u009bb", false},
        {"a\u00a0b", true},
        {"보고서.txt", true},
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

TEST(DownloadFileNameTest, ATakenNameIsNumberedBeforeItsLastExtension)
{
    const struct
    {
        const char* name;
        int number;
        const char* numbered;
    } cases[] = {
        {"report.txt", 1, "report.txt"},
        {"report.txt", 2, "report (2).txt"},
        {"report.txt", 13, "report (13).txt"},
        {"archive.tar.gz", 3, "archive.tar (3).gz"},
        {"README", 2, "README (2)"},
        {".bashrc", 2, ".bashrc (2)"},
        {"..hidden.txt", 2, "..hidden (2).txt"},
        {"trailing.", 2, "trailing (2)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberedFileName(c.name, c.number), c.numbered) << c.name << " " << c.number;
}
