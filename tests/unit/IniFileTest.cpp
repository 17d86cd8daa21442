#include "tests/support/TempDir.h"

#include "platform/base/Directories.h"
#include "platform/base/Profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

CString ReadAll(const CString& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(IniFileTest, SectionAndKeyNamesIgnoreCase)
{
    TempDir dir;
    CIniFile ini(dir / "a.ini");
    ASSERT_TRUE(ini.WriteString("ConfirmDlgPos", "Left", "240"));
    ASSERT_TRUE(ini.WriteString("ConFirmDlgPos", "LEFT", "300"));
    EXPECT_EQ(ini.GetInt("confirmdlgpos", "left", -1), 300);
    EXPECT_EQ(ReadAll(ini.GetPath()), "[ConfirmDlgPos]\nLeft=300\n");
}

TEST(IniFileTest, OnlyMissingKeysGiveTheDefault)
{
    TempDir dir;
    CIniFile ini(dir / "a.ini");
    EXPECT_EQ(ini.GetString("S", "K", "dflt"), "dflt"); // no file at all
    ini.WriteString("S", "Empty", "");
    ini.WriteString("S", "Text", "abc");
    ini.WriteString("S", "Neg", "-5");
    EXPECT_EQ(ini.GetString("S", "Empty", "dflt"), "");
    EXPECT_EQ(ini.GetString("S", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.GetInt("S", "Empty", 7), 0);
    EXPECT_EQ(ini.GetInt("S", "Missing", 7), 7);
    EXPECT_EQ(ini.GetInt("S", "Text", 7), 0);
    EXPECT_EQ(ini.GetInt("S", "Neg", 7), -5);
    ini.WriteString("S", "Big", "99999999999");
    ini.WriteString("S", "Small", "-99999999999");
    EXPECT_EQ(ini.GetInt("S", "Big", 7), 2147483647);
    EXPECT_EQ(ini.GetInt("S", "Small", 7), -2147483647 - 1);
    EXPECT_EQ(ini.GetString("Other", "Text", "d"), "d");
}

TEST(IniFileTest, WritesLandInTheirSectionAndKeepForeignLines)
{
    TempDir dir;
    const CString path = dir / "a.ini";
    {
        std::ofstream out(path);
        out << "; kept comment\n[A]\nx=1\n\n[B]\ny=2\n";
    }
    CIniFile ini(path);
    ini.WriteString("A", "z", "3");
    ini.WriteString("C", "w", "4");
    ini.WriteString("B", "y", "5");
    EXPECT_EQ(ReadAll(path), "; kept comment\n[A]\nx=1\nz=3\n\n[B]\ny=5\n\n[C]\nw=4\n");
}

TEST(IniFileTest, ValuesReadBackAsWrittenAndNeverAddLines)
{
    struct Case
    {
        const char* value;
        const char* line;   // as written to the file
        const char* readAs; // by a new reader
    } cases[] = {
        {"Kim Minsu", "K=Kim Minsu", "Kim Minsu"},
        {" Kim ", "K=\" Kim \"", " Kim "},
        {"\tKim", "K=\"\tKim\"", "\tKim"},
        {"\"Kim\"", "K=\"\"Kim\"\"", "\"Kim\""},
        {"\"\"", "K=\"\"\"\"", "\"\""},
        {"\"half", "K=\"half", "\"half"},
        {"", "K=", ""},
        // A line feed would start lines of their own: another section here.
        {"10.0.0.1\n[Main]\nDirectory=/tmp/x", "K=10.0.0.1 [Main] Directory=/tmp/x",
         "10.0.0.1 [Main] Directory=/tmp/x"},
        {"two\n", "K=\"two \"", "two "},
        {"cr\rinside", "K=cr\rinside", "cr\rinside"},
        {"cr\r", "K=\"cr\r\"", "cr\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TempDir dir;
        const CString path = dir / "a.ini";
        ASSERT_TRUE(CIniFile(path).WriteString("S", "K", c.value));
        EXPECT_EQ(std::string(ReadAll(path)), "[S]\n" + std::string(c.line) + "\n");
        EXPECT_EQ(CIniFile(path).GetString("S", "K", "missing"), c.readAs);
        EXPECT_EQ(CIniFile(path).GetString("Main", "Directory", "missing"), "missing");
        // And the same through the reader that wrote it.
        CIniFile ini(path);
        ASSERT_TRUE(ini.WriteString("S", "K", c.value));
        EXPECT_EQ(ini.GetString("S", "K", "missing"), c.readAs);
        // And through the writer of several keys at once, which a save uses.
        const CString batched = dir / "b.ini";
        ASSERT_TRUE(CIniFile(batched).WriteStrings({{"S", "K", c.value}}));
        EXPECT_EQ(std::string(ReadAll(batched)), "[S]\n" + std::string(c.line) + "\n");
    }
}

TEST(IniFileTest, ByteOrderMarkAndLineEndsAreKept)
{
    struct Case
    {
        const char* before;
        const char* after; // after writing [A] z=3 and [C] w=4
    } cases[] = {
        {"\xEF\xBB\xBF[A]\r\nx=1\r\n\r\n[B]\r\ny=2",
         "\xEF\xBB\xBF[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n"},
        {"[A]\r\nx=1\n; odd\r\n", "[A]\r\nx=1\n; odd\r\nz=3\r\n\r\n[C]\r\nw=4\r\n"},
        {"[A]\nx=1", "[A]\nx=1\nz=3\n\n[C]\nw=4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        TempDir dir;
        const CString path = dir / "a.ini";
        {
            std::ofstream out(path, std::ios::binary);
            out << c.before;
        }
        CIniFile ini(path);
        EXPECT_EQ(ini.GetString("a", "X", ""), "1");
        ASSERT_TRUE(ini.WriteString("A", "z", "3"));
        ASSERT_TRUE(ini.WriteString("C", "w", "4"));
        EXPECT_EQ(std::string(ReadAll(path)), std::string(c.after));
    }
}

TEST(IniFileTest, EveryWriteIsOnDiskForTheNextReader)
{
    TempDir dir;
    CIniFile first(dir / "a.ini");
    CIniFile second(dir / "a.ini");
    first.WriteString("S", "a", "1");
    second.WriteString("S", "b", "2");
    EXPECT_EQ(first.GetString("S", "b", ""), "2");
    EXPECT_EQ(second.GetString("S", "a", ""), "1");
}

TEST(IniFileTest, EveryReadSeesTheFileAsItIsOnDisk)
{
    TempDir dir;
    const CString path = dir / "a.ini";
    CIniFile ini(path);
    ASSERT_TRUE(ini.WriteString("S", "a", "1"));
    EXPECT_EQ(ini.GetString("S", "a", ""), "1");

    const auto writeInPlace = [&](const char* text) {
        std::ofstream out(path, std::ios::trunc);
        out << text;
    };
    const auto replace = [&](const char* text) {
        {
            std::ofstream out(dir / "new.ini");
            out << text;
        }
        ASSERT_EQ(std::rename((dir / "new.ini").c_str(), path.c_str()), 0);
    };
    writeInPlace("[S]\na=22\n"); // same file, another size
    EXPECT_EQ(ini.GetString("S", "a", ""), "22");
    replace("[S]\na=33\n"); // another file of the same size
    EXPECT_EQ(ini.GetString("S", "a", ""), "33");
    EXPECT_EQ(CIniFile(path).GetInt("s", "A", 0), 33);
    std::remove(path.c_str());
    EXPECT_EQ(ini.GetString("S", "a", "gone"), "gone");
    writeInPlace("[S]\na=4\n");
    EXPECT_EQ(ini.GetString("S", "a", ""), "4");
    // A write starts from the file on disk, not from a copy read before.
    ASSERT_TRUE(ini.WriteString("S", "b", "5"));
    EXPECT_EQ(ReadAll(path), "[S]\na=4\nb=5\n");
}

TEST(IniFileTest, FirstEntryOfASectionAndKeyIsTheOneRead)
{
    TempDir dir;
    const CString path = dir / "a.ini";
    {
        std::ofstream out(path);
        out << "k=top\n[A]\nk=1\nk=2\n[B]\nk=b\n[a]\nk=3\nj=4\n";
    }
    CIniFile ini(path);
    EXPECT_EQ(ini.GetString("A", "K", ""), "1");
    EXPECT_EQ(ini.GetString("A", "j", ""), "4"); // a later section of the same name
    EXPECT_EQ(ini.GetString("B", "k", ""), "b");
    ASSERT_TRUE(ini.WriteString("A", "j", "5")); // lands in the first [A]
    EXPECT_EQ(ini.GetString("A", "j", ""), "5");
    ASSERT_TRUE(ini.WriteString("a", "K", "6"));
    EXPECT_EQ(ini.GetString("A", "k", ""), "6");
    EXPECT_EQ(ReadAll(path), "k=top\n[A]\nk=6\nk=2\nj=5\n[B]\nk=b\n[a]\nk=3\nj=4\n");
}

TEST(ProfileTest, BareFileNameLivesInTheSettingsFolderAndReadsAreCut)
{
    TempDir dir;
    ScopedEnv config("TANDEMWISP_CONFIG", (dir / "cfg").c_str());
    EXPECT_EQ(GetSettingsDirectory(), dir / "cfg");
    ASSERT_TRUE(WritePrivateProfileString("Address", "1", CString(60, 'x'), "Tandemwisp.ini"));
    EXPECT_EQ(GetPrivateProfileString("Address", "1", "", "Tandemwisp.ini", 49), CString(49, 'x'));
    EXPECT_EQ(GetPrivateProfileString("Address", "1", "", "Tandemwisp.ini").size(), 60u);
    EXPECT_EQ(ReadAll(dir / "cfg/Tandemwisp.ini"), "[Address]\n1=" + CString(60, 'x') + "\n");
}

TEST(ProfileTest, UnwritableFileReportsFailure)
{
    TempDir dir;
    CreateDirectory(dir / "ro");
    chmod((dir / "ro").c_str(), 0500);
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir / "ro/x.ini"));
}

// Keys written together land as the same writes one by one would leave them,
// in one save of the file.
TEST(IniFileTest, KeysWrittenTogetherLandAsOneByOne)
{
    TempDir dir;
    const CString path = dir / "a.ini";
    {
        std::ofstream out(path);
        out << "; kept comment\n[A]\nx=1\n\n[B]\ny=2\n";
    }
    CIniFile ini(path);
    ASSERT_TRUE(ini.WriteStrings({{"A", "z", "3"}, {"C", "w", "4"}, {"b", "Y", "5"}, {"C", "w", "6"}}));
    EXPECT_EQ(ReadAll(path), "; kept comment\n[A]\nx=1\nz=3\n\n[B]\ny=5\n\n[C]\nw=6\n");
    EXPECT_EQ(ini.GetString("C", "w", ""), "6");
}

// Two processes writing keys of their own into one file, each write reading,
// changing and saving the whole file: none of the writes is lost.
TEST(IniFileTest, TwoProcessesWritingAtOnceLoseNoWrite)
{
    TempDir dir;
    const CString path = dir / "shared.ini";
    constexpr int kWrites = 150;
    std::vector<pid_t> writers;
    for (const char* section : {"First", "Second"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CIniFile ini(path);
            bool written = true;
            for (int i = 0; i < kWrites; ++i)
                written = ini.WriteInt(section, StringFormat("k%d", i), i) && written;
            _exit(written ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CIniFile ini(path);
    int lost = 0;
    for (const char* section : {"First", "Second"})
        for (int i = 0; i < kWrites; ++i)
            lost += ini.GetInt(section, StringFormat("k%d", i), -1) == i ? 0 : 1;
    EXPECT_EQ(lost, 0);
}

// Lines the reader takes apart in unusual ways: what is a section, an entry
// or neither, with odd line ends and blanks, names that differ only in case
// and names that appear twice. Read on the first parse, after writes that move
// the lines after them (through the parsed copy kept in memory) and after a
// fresh parse of the saved file, the answers stay the same.
TEST(IniFileTest, UnusualLinesReadTheSameBeforeAndAfterWrites)
{
    const std::string longValue(300000, 'v');
    const std::string text = "top=1\r\n"
                             "=no key\n"
                             "  ; comment=1\n"
                             "#hash=1\n"
                             "[]\n"
                             "top=2\n"
                             "empty-section=3\n"
                             "\t[ Spaced ]  \r\n"
                             "  Key  =  padded value  \r\n"
                             "quoted=\"  kept  \"\n"
                             "half=\"x\n"
                             "cr=1\rstays=2\n"
                             "\v[NotASection]\n"
                             "[Bad] ; comment\n"
                             "[Eq]=x\n"
                             "after=bad-headers\n"
                             "[long]\n"
                             "value=" +
                             longValue +
                             "\n"
                             "\n"
                             "   \n"
                             "[SPACED]\n"
                             "key=second\n"
                             "late=4\n"
                             "[\xC3\x84]\n"
                             "k=upper\n"
                             "[\xC3\xA4]\n"
                             "k=lower\n"
                             "[last]\n"
                             "no end=5";
    struct Case
    {
        const char* section;
        const char* key;
        std::string expected; // "(missing)" when the default is expected
    } cases[] = {
        {"", "top", "1"},
        {"", "empty-section", "3"},
        {"", "", "(missing)"},
        {"", "; comment", "(missing)"},
        {"", "#hash", "(missing)"},
        {"spaced", "KEY", "padded value"},
        {"Spaced", "quoted", "  kept  "},
        {"spaced", "half", "\"x"},
        {"spaced", "cr", "1\rstays=2"},
        {"spaced", "stays", "(missing)"},
        {"spaced", "late", "4"},
        {"NotASection", "after", "(missing)"},
        {"Bad", "after", "(missing)"},
        {"spaced", "[Eq]", "x"},
        {"spaced", "after", "bad-headers"},
        {"LONG", "Value", longValue},
        {"\xC3\x84", "K", "upper"},
        {"\xC3\xA4", "k", "lower"},
        {"last", "no end", "5"},
        {"last", "none", "(missing)"},
    };
    TempDir dir;
    const CString path = dir / "a.ini";
    const CString copy = dir / "copy.ini";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    const auto check = [&](const CString& file, const char* when) {
        SCOPED_TRACE(when);
        CIniFile ini(file);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.section) + "/" + c.key);
            EXPECT_EQ(std::string(ini.GetString(c.section, c.key, "(missing)")), c.expected);
        }
    };
    check(path, "first parse");

    CIniFile ini(path);
    // Into the first section of the name, before every other line checked:
    // the new lines move them all.
    ASSERT_TRUE(ini.WriteString("", "new", "a"));
    ASSERT_TRUE(ini.WriteString("SPACED", "new", "b"));
    ASSERT_TRUE(ini.WriteString("spaced", "late", "4"));
    ASSERT_TRUE(ini.WriteString("long", "value", longValue));
    ASSERT_TRUE(ini.WriteString("fresh", "new", "c"));
    EXPECT_EQ(ini.GetString("", "new", ""), "a");
    EXPECT_EQ(ini.GetString("spaced", "new", ""), "b");
    EXPECT_EQ(ini.GetString("FRESH", "NEW", ""), "c");
    check(path, "after writes");

    // A file of the same text that was never parsed.
    {
        std::ofstream out(copy, std::ios::binary);
        out << ReadAll(path);
    }
    check(copy, "fresh parse of the saved file");
    EXPECT_EQ(CIniFile(copy).GetString("spaced", "new", ""), "b");
}

// Many keys written one by one into a file that already holds many, each
// read back at once and all read back at the end by a fresh parse.
TEST(IniFileTest, ManyKeysWrittenOneByOneAllReadBack)
{
    TempDir dir;
    const CString path = dir / "a.ini";
    {
        std::ofstream out(path);
        for (int s = 0; s < 20; ++s) {
            out << "[S" << s << "]\n";
            for (int k = 0; k < 50; ++k)
                out << "k" << k << "=" << s * 1000 + k << "\n";
        }
    }
    CIniFile ini(path);
    for (int i = 0; i < 300; ++i) {
        const CString section = StringFormat("s%d", i % 25); // five new sections too
        ASSERT_TRUE(ini.WriteInt(section, StringFormat("New%d", i), i));
        ASSERT_EQ(ini.GetInt(section, StringFormat("new%d", i), -1), i);
    }
    const CString copy = dir / "copy.ini";
    {
        std::ofstream out(copy, std::ios::binary);
        out << ReadAll(path);
    }
    for (const CString& file : {path, copy}) {
        CIniFile reader(file);
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(reader.GetInt(StringFormat("S%d", i % 25), StringFormat("NEW%d", i), -1), i) << i;
        for (int s = 0; s < 20; ++s)
            for (int k = 0; k < 50; ++k)
                EXPECT_EQ(reader.GetInt(StringFormat("S%d", s), StringFormat("k%d", k), -1), s * 1000 + k);
    }
}
