/*
 * Tests the file and system helpers against real folders made under a temporary directory and
 * against environment variables set for one scope only. The CFile tests check which CFileException
 * cause each failed open, remove or rename reports, and check reads, writes and seeks. Other tests
 * cover the cause texts, the program directory, and the folder defaults taken from TANDEMWISP_,
 * XDG_ and HOME variables. The network tests cover the computer name and own-address lookups.
 */
#include "tests/support/TempDir.h"

#include "core/FileExceptionText.h"
#include "core/ProgramDirectory.h"
#include "platform/base/Directories.h"
#include "platform/base/File.h"
#include "platform/base/Network.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

TEST(FileTest, OpenFailuresCarryTheCauseOfTheSystemError)
{
    TempDir dir;
    // The cases separate a missing file from a missing parent folder. A trailing slash on a
    // missing name is still not found, and opening the folder itself is access denied. A
    // 300-character name is a bad path, and a bare relative name is looked up in the current
    // folder.
    struct Case
    {
        CString path;
        UINT flags;
        int cause;
    } cases[] = {
        {dir / "missing", CFile::modeRead, CFileException::fileNotFound},
        {dir / "missing/", CFile::modeRead, CFileException::fileNotFound},
        {"tw-no-such-file-here", CFile::modeRead, CFileException::fileNotFound}, // in the current folder
        {dir / "no/such/dir/file", CFile::modeCreate | CFile::modeReadWrite, CFileException::badPath},
        {dir / "no/file", CFile::modeRead, CFileException::badPath},
        {dir.Path(), CFile::modeRead, CFileException::accessDenied},
        {dir / (CString(300, 'n')).c_str(), CFile::modeRead, CFileException::badPath},
    };
    for (const Case& c : cases) {
        CFile file;
        CFileException error;
        // Open reports failure through its return value and fills the given exception instead of
        // throwing.
        EXPECT_FALSE(file.Open(c.path, c.flags, &error));
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
    }
}

TEST(FileTest, AMissingFolderIsABadPathAndAMissingFileIsNotFound)
{
    TempDir dir;
    // The file is created here so that the last rename case fails only because its target folder
    // is missing.
    CFile(dir / "present", CFile::modeCreate | CFile::modeWrite).Close();
    // Gives back the cause of the thrown CFileException, or none when the operation succeeds. The
    // constructor and the static Remove and Rename signal failure by throwing.
    const auto causeOf = [](auto operation) {
        try {
            operation();
        } catch (const CFileException& error) {
            return error.m_cause;
        }
        // The cast gives both return statements the same int type, which the lambda needs to
        // deduce one return type.
        return static_cast<int>(CFileException::none);
    };
    struct Case
    {
        const char* what;
        std::function<void()> operation;
        int cause;
    } cases[] = {
        {"open in a missing folder", [&] { CFile(dir / "no/file", CFile::modeRead); },
         CFileException::badPath},
        {"open a missing file", [&] { CFile(dir / "missing", CFile::modeRead); },
         CFileException::fileNotFound},
        {"remove in a missing folder", [&] { CFile::Remove(dir / "no/file"); }, CFileException::badPath},
        {"remove a missing file", [&] { CFile::Remove(dir / "missing"); }, CFileException::fileNotFound},
        {"rename from a missing folder", [&] { CFile::Rename(dir / "no/file", dir / "to"); },
         CFileException::badPath},
        {"rename a missing file", [&] { CFile::Rename(dir / "missing", dir / "to"); },
         CFileException::fileNotFound},
        {"rename into a missing folder", [&] { CFile::Rename(dir / "present", dir / "no/to"); },
         CFileException::badPath},
    };
    for (const Case& c : cases)
        EXPECT_EQ(causeOf(c.operation), c.cause) << c.what;
    // The first two cases are run again to check the user text for the bad-path and not-found
    // causes.
    EXPECT_STREQ(GetFileExceptionText(causeOf(cases[0].operation)), "All or part of the path is invalid.");
    EXPECT_STREQ(GetFileExceptionText(causeOf(cases[1].operation)), "The file could not be located.");
}

TEST(FileTest, CausesMapFromSystemErrors)
{
    EXPECT_EQ(CFileException::OsErrorToCause(ENOSPC), CFileException::diskFull);
    EXPECT_EQ(CFileException::OsErrorToCause(EACCES), CFileException::accessDenied);
    EXPECT_EQ(CFileException::OsErrorToCause(EMFILE), CFileException::tooManyOpenFiles);
    EXPECT_EQ(CFileException::OsErrorToCause(EIO), CFileException::hardIO);
    // An error with no cause of its own falls back to the generic cause.
    EXPECT_EQ(CFileException::OsErrorToCause(EINVAL), CFileException::genericException);
}

TEST(FileTest, ReadWriteSeekRoundTrip)
{
    TempDir dir;
    CFile file(dir / "f", CFile::modeCreate | CFile::modeReadWrite);
    file.Write("hello world", 11);
    // After Write the position sits at 11, so the seek below has to move it back before Read can
    // return anything.
    EXPECT_EQ(file.GetLength(), 11);
    EXPECT_EQ(file.Seek(6, CFile::begin), 6);
    char buffer[16] = {};
    // Only 5 bytes remain after offset 6, so Read returns fewer bytes than asked. The zeroed
    // buffer makes the result a terminated string.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "world");
    // A seek that would land before the start of the file throws instead of clamping to zero.
    EXPECT_THROW(file.Seek(-100, CFile::begin), CFileException);
}

TEST(FileExceptionTextTest, KnowsCausesZeroToFourteenOnly)
{
    EXPECT_STREQ(GetFileExceptionText(0), "No error occurred.");
    EXPECT_STREQ(GetFileExceptionText(2), "The file could not be located.");
    EXPECT_STREQ(GetFileExceptionText(13), "The disk is full.");
    EXPECT_STREQ(GetFileExceptionText(14), "The end of file was reached.");
    // Causes outside 0 to 14, in either direction, give a null pointer rather than an empty
    // string.
    EXPECT_EQ(GetFileExceptionText(15), nullptr);
    EXPECT_EQ(GetFileExceptionText(-1), nullptr);
}

TEST(ProgramDirectoryTest, EmptyUntilFilledAndLongPathsKeptWhole)
{
    // The program directory stays empty until something fills it.
    EXPECT_EQ(GetProgramDirectory(), "");
    TempDir dir;
    CString deep = dir.Path();
    // Segments of 11 characters are added until the path is at least 150 long.
    while (deep.GetLength() < 150)
        deep += "/0123456789";
    ASSERT_TRUE(CreateDirectories(deep));
    {
        ScopedCurrentDir cd(deep);
        // The test expects Init to take the current folder and keep it in full, however long it
        // is.
        InitProgramDirectory();
    }
    EXPECT_EQ(GetProgramDirectory(), deep);
    // Clearing it puts back the empty value that other tests start from.
    SetProgramDirectory("");
}

TEST(DirectoriesTest, EnvironmentOverridesAndXdgFallbacks)
{
    {
        ScopedEnv own("TANDEMWISP_HOME", "/x/home");
        EXPECT_EQ(GetDefaultProgramDirectory(), "/x/home");
    }
    // With the program's own variables gone, the defaults come from XDG_DATA_HOME and
    // XDG_CONFIG_HOME with "tandemwisp" appended.
    ScopedEnv own("TANDEMWISP_HOME", nullptr);
    ScopedEnv ownConfig("TANDEMWISP_CONFIG", nullptr);
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/x/data");
        ScopedEnv xdgConfig("XDG_CONFIG_HOME", "/x/cfg");
        EXPECT_EQ(GetDefaultProgramDirectory(), "/x/data/tandemwisp");
        EXPECT_EQ(GetSettingsDirectory(), "/x/cfg/tandemwisp");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/h");
    // Without XDG_DATA_HOME, the data folder falls back to .local/share under HOME.
    EXPECT_EQ(GetDefaultProgramDirectory(), "/h/.local/share/tandemwisp");
}

TEST(NetworkTest, ComputerNameAndAddressOverrides)
{
    {
        ScopedEnv name("TANDEMWISP_COMPUTERNAME", "ABCDEFGHIJKLMNOPQRS");
        // The 19-character override is cut to its first 15 characters.
        EXPECT_EQ(GetComputerName(), "ABCDEFGHIJKLMNO");
    }
    EXPECT_LE(GetComputerName().GetLength(), 15);
    // Without an override the name is at most 15 characters and contains no dot.
    EXPECT_EQ(GetComputerName().Find('.'), -1);
    ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.3");
    EXPECT_TRUE(HasFixedOwnAddress());
    EXPECT_EQ(GetOwnIPAddress(), "127.0.0.3");
}

TEST(NetworkTest, OwnAddressesAreTheFixedOneElseLoopbackAndTheInterfaces)
{
    {
        ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.3");
        // With a fixed address set, only that exact address counts as the machine's own.
        EXPECT_TRUE(IsOwnIPAddress("127.0.0.3"));
        EXPECT_FALSE(IsOwnIPAddress("127.0.0.4"));
    }
    ScopedEnv address("TANDEMWISP_ADDRESS", nullptr);
    EXPECT_TRUE(IsOwnIPAddress("127.0.0.1"));
    // Without a fixed address, the test expects any 127.x address to count, not just 127.0.0.1.
    EXPECT_TRUE(IsOwnIPAddress("127.0.0.4"));
    // The interface address is checked only when one is found, because the lookup can come back
    // empty.
    if (const CString own = GetOwnIPAddress(); !own.IsEmpty()) {
        EXPECT_TRUE(IsOwnIPAddress(own));
    }
    EXPECT_FALSE(IsOwnIPAddress("192.0.2.1"));
    EXPECT_FALSE(IsOwnIPAddress("not an address"));
}
