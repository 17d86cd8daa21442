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
        {"zero-width non-joiner", "a\u200cb", false},
        {"soft hyphen", "re\u00adport.pdf", false},
        {"combining grapheme joiner", "a\u034fb", false},
        {"Hangul filler", "\u3164.txt", false},
        {"halfwidth Hangul filler", "a\uffa0b", false},
        {"Hangul choseong filler", "a\u115fb", false},
        {"blank Braille pattern", "\u2800.txt", false},
        {"tag letter A", "a\U000E0041b", false},
        {"variation selector 16", "a\ufe0f.png", false},
        {"variation selector 17", "a\U000E0100", false},
        {"Mongolian free variation selector", "a\u180bb", false},
        {"Khmer inherent vowel", "a\u17b4b", false},
        {"interlinear annotation anchor", "a\ufff9b", false},
        {"Arabic number sign", "\u0600a", false},
        {"musical symbol begin beam", "a\U0001D173b", false},
        {"fullwidth solidus", "a\uff0fb", false},
        {"division slash", "a\u2215b", false},
        {"fraction slash", "a\u2044b", false},
        {"big solidus", "a\u29f8b", false},
        {"box-drawing diagonal", "a\u2571b", false},
        {"fullwidth reverse solidus", "a\uff3cb", false},
        {"set minus", "a\u2216b", false},
        {"vulgar fraction one half", "\u00bd.txt", true},
        {"division sign", "a\u00f7b", true},
        {"hyphen", "a\u2010b", true},
        {"katakana no", "\u30ce\u30fc\u30c8.txt", true},
        {"ideographic space", "a\u3000b", true},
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

// Every numbered form fits in the longest name the folder takes: the stem
// gives way, on a character boundary, and when no character of it fits the
// whole name does; what is left is still a bare name.
TEST(DownloadFileNameTest, ANumberedNameTooLongIsShortenedNotRefused)
{
    const std::string korean = "\ubcf4"; // three bytes
    std::string stem;
    while (stem.size() < 252)
        stem += korean;
    const struct
    {
        const char* what;
        std::string name;
        int number;
        std::size_t maxBytes;
        std::string stored;
    } cases[] = {
        {"fits as it is", std::string(251, 'a') + ".txt", 1, 255, std::string(251, 'a') + ".txt"},
        {"the number pushes it over", std::string(251, 'a') + ".txt", 2, 255,
         std::string(247, 'a') + " (2).txt"},
        {"too long before any number", std::string(300, 'a') + ".txt", 1, 255,
         std::string(251, 'a') + ".txt"},
        {"cut on a character boundary", stem + ".txt", 12, 255, stem.substr(0, 246) + " (12).txt"},
        {"an extension too long for any stem", "a." + std::string(300, 'x'), 3, 255,
         "a." + std::string(249, 'x') + " (3)"},
        {"a shorter limit of the file system", "report.pdf", 2, 10, "re (2).pdf"},
    };
    for (const auto& c : cases) {
        const CString stored = NumberedFileName(c.name, c.number, c.maxBytes);
        EXPECT_EQ(stored, c.stored) << c.what;
        EXPECT_LE(stored.size(), c.maxBytes) << c.what;
        EXPECT_TRUE(IsBareFileName(stored)) << c.what;
    }
}

// A file that did not arrive whole is kept under a name that says so, within
// the longest name; numbering it keeps the word at the end.
TEST(DownloadFileNameTest, APartialFileIsNamedSo)
{
    EXPECT_EQ(PartialFileName("report.pdf"), "report.pdf.partial");
    EXPECT_EQ(NumberedFileName(PartialFileName("report.pdf"), 2), "report.pdf (2).partial");
    const CString longest = PartialFileName(std::string(255, 'r'));
    EXPECT_EQ(longest, std::string(247, 'r') + ".partial");
    EXPECT_EQ(NumberedFileName(longest, 2), std::string(243, 'r') + " (2).partial");
}

// A name beginning with "." would be a hidden file in the download folder:
// it is stored beginning with "_".
TEST(DownloadFileNameTest, AHiddenNameIsStoredVisibly)
{
    EXPECT_EQ(VisibleFileName(".bashrc"), "_bashrc");
    EXPECT_EQ(VisibleFileName("..hidden.txt"), "_.hidden.txt");
    EXPECT_EQ(VisibleFileName("report.txt"), "report.txt");
    EXPECT_EQ(VisibleFileName("_x"), "_x");
}
