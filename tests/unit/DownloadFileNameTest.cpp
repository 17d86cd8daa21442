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

// A name that would show as another name, or that is not text at all, is
// refused as a control character is: bidirectional controls, zero-width and
// other invisible characters, and bytes that are not well-formed UTF-8.
TEST(DownloadFileNameTest, NamesThatShowAsAnotherNameAreRefused)
{
    const struct
    {
        const char* what;
        const char* name;
        bool bare;
    } cases[] = {
        {"right-to-left override", "invoice\u202efdp.sh", false},
        {"left-to-right embedding", "a\u202ab.txt", false},
        {"right-to-left isolate", "a\u2067b.txt", false},
        {"pop directional isolate", "a\u2069b.txt", false},
        {"right-to-left mark", "a\u200fb.txt", false},
        {"Arabic letter mark", "a\u061cb.txt", false},
        {"zero-width space", "report\u200b.pdf", false},
        {"zero-width joiner", "a\u200db", false},
        {"word joiner", "a\u2060b", false},
        {"byte order mark", "\ufeffa.txt", false},
        {"line separator", "a\u2028b", false},
        {"stray continuation byte",
         "a\x80"
         "b",
         false},
        {"lead byte cut short", "a\xe2\x80", false},
        {"overlong slash",
         "a\xc0\xaf"
         "b",
         false},
        {"overlong dot dot", "\xe0\x80\xae\xe0\x80\xae", false},
        {"surrogate",
         "a\xed\xa0\x80"
         "b",
         false},
        {"beyond U+10FFFF", "a\xf4\x90\x80\x80", false},
        {"Latin-1 byte", "caf\xe9.txt", false},
        {"accented letter", "caf\u00e9.txt", true},
        {"Hebrew letters", "\u05e9\u05dc\u05d5\u05dd.txt", true},
        {"emoji beyond the first plane", "a\U0001F600.png", true},
        {"last code point", "a\U0010FFFD", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBareFileName(c.name), c.bare) << c.what;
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
