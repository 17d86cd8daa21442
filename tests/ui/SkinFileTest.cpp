/*
 * Tests how CSkinFile reads a skin description and its picture folder. A description is a series
 * of tag lines, each followed by its value line. Load fills the colours, link place, address and
 * record, and loads the pictures. Whatever is missing or unreadable goes into a single message box
 * that names the file. The static ReadSkinFile, used by the chooser, gives the same record but
 * says nothing about missing keys. Each test records its boxes with a BoxRecorder. The fixture
 * points the program directory at a temporary folder, so the default skin folder resolves inside
 * it.
 */
#include "services/SkinFile.h"
#include "SendWindowFixture.h"
#include "SkinTestFiles.h"
#include "app/ReceiveMessageDlg.h"
#include "core/FileExceptionText.h"
#include "core/ProgramDirectory.h"
#include "platform/base/FileException.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// The folder the default pictures come from, passed as Load's second argument in every test that
// does not build its own folder.
const CString kDefaultSkin = TW_DEFAULT_SKIN_DIR "/Skin/Default/";
// Every key a box might name: each case checks all six, expecting a key in the box exactly when
// the case lists it as missing.
const char* const kAllKeys[] = {"[CheckColor]", "[TimeColor]", "[FromColor]",
                                "[ToColor]",    "[LinkPos]",   "[LinkURL]"};

} // namespace

class SkinFileTest : public ::testing::Test
{
protected:
    // Set before any Load, so that a description without [Directory] resolves to
    // "<temp>/Skin/Default/", as the loop below expects.
    SkinFileTest() { SetProgramDirectory(m_dir.Path()); }

    TempDir m_dir;
};

TEST_F(SkinFileTest, DescriptionFileIsReadByItsTagLines)
{
    struct Case
    {
        const char* what;
        const char* text;
        SKININFO info; // directory "<default>": the program directory's default skin folder
        CRect link;
        const char* url;
        // Keys the single box must name; an empty list means Load returns true and shows no box.
        std::vector<const char*> missing;
    };
    // What GetLinkRect is expected to give when the file has no usable [LinkPos].
    const CRect def = CSkinFile::kDefaultLinkRect;
    // The cases run in order on one object, so the url column carries over: it only changes where
    // a case gives [LinkURL], as "b.example" does from the second case until "c.example" replaces
    // it. The link place, by contrast, returns to the default whenever a file lacks a usable one.
    // A tag must match exactly: "[Title  ]" with two blanks is read, "[Title ]" with one is not.
    const Case cases[] = {
        {"every tag, CR LF",
         "[Version]\r\n3.0\r\n[Title  ]\r\nBlue sky\r\n[Directory]\r\nBlue/\r\n[CheckColor]\r\n  1   2   "
         "3\r\n"
         "[TimeColor]\r\n 10  20  30\r\n[FromColor]\r\n100 200 255\r\n[ToColor]\r\n  7   8   9\r\n"
         "[LinkPos]\r\n 10  20 110  50\r\n[LinkURL]\r\nhttps://a.example/\r\n",
         {"3.0", "Blue sky", "Blue/", RGB(1, 2, 3), RGB(10, 20, 30), RGB(100, 200, 255), RGB(7, 8, 9)},
         {10, 20, 110, 50},
         "https://a.example/",
         {}},
        {"LF only, comments and blank lines between",
         "my skin\n\n[ToColor]\n  7   8   9\n; note\n[CheckColor]\n1 2 3\n[TimeColor]\n4 5 6\n[FromColor]\n"
         "0 0 0\n\n[LinkPos]\n5 6 70 80\n[LinkURL]\nhttps://b.example/",
         {"3.0", "", "<default>", RGB(1, 2, 3), RGB(4, 5, 6), 0, RGB(7, 8, 9)},
         {5, 6, 70, 80},
         "https://b.example/",
         {}},
        {"a title with one blank is no tag",
         "[Title ]\r\nBlue\r\n[Version]\r\n3.1\r\n",
         {"3.1", "", "<default>"},
         def,
         "https://b.example/",
         {"[CheckColor]", "[TimeColor]", "[FromColor]", "[ToColor]"}},
        {"a later tag overrides an earlier one",
         "[CheckColor]\r\n1 1 1\r\n[LinkPos]\r\n1 2 3 4\r\n[CheckColor]\r\n2 2 2\r\n[LinkPos]\r\n5 6 70 "
         "80\r\n"
         "[Title  ]\r\nOld\r\n[Title  ]\r\nNew\r\n",
         {"3.0", "New", "<default>", RGB(2, 2, 2)},
         {5, 6, 70, 80},
         "https://b.example/",
         {"[TimeColor]", "[FromColor]", "[ToColor]"}},
        {"an unreadable link place keeps the default",
         "[LinkPos]\r\nleft top\r\n",
         {},
         def,
         "https://b.example/",
         {"[CheckColor]", "[TimeColor]", "[FromColor]", "[ToColor]"}},
        {"a link place of three numbers keeps the default",
         "[LinkPos]\r\n10 20 30\r\n",
         {},
         def,
         "https://b.example/",
         {"[CheckColor]", "[TimeColor]", "[FromColor]", "[ToColor]"}},
        {"an empty link place keeps the default",
         "[LinkPos]\r\n50 50 50 60\r\n",
         {},
         def,
         "https://b.example/",
         {"[CheckColor]", "[TimeColor]", "[FromColor]", "[ToColor]"}},
        {"a tag on the last line has no value",
         "[LinkURL]\r\nhttps://c.example/\r\n[LinkPos]",
         {},
         def,
         "https://c.example/",
         {"[CheckColor]", "[TimeColor]", "[FromColor]", "[ToColor]"}},
        {"every colour but no link keys: the link's defaults, and no report",
         "[CheckColor]\r\n1 2 3\r\n[TimeColor]\r\n4 5 6\r\n[FromColor]\r\n7 8 9\r\n[ToColor]\r\n10 11 12\r\n",
         {"3.0", "", "<default>", RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12)},
         def,
         "https://c.example/",
         {}},
        {"without [LinkURL] the address stays",
         "[Version]\r\n3.0\r\n",
         {},
         def,
         "https://c.example/",
         {"[CheckColor]", "[TimeColor]", "[FromColor]", "[ToColor]"}},
    };
    // One skin object through all cases, as the send window keeps one through
    // skin changes: an address the file does not give stays.
    CSkinFile skin;
    for (const Case& c : cases) {
        // Every case overwrites the same file, so the path in the box is the same each time.
        const CString path = m_dir / "Test.skn";
        ASSERT_TRUE(WriteFile(path, c.text));
        SKININFO expected = c.info;
        // The placeholder or an empty directory both mean the default folder under the temporary
        // program directory. For example, with Path() "/tmp/a" the expected directory is
        // "/tmp/a/Skin/Default/".
        if (expected.directory == "<default>" || expected.directory.IsEmpty())
            expected.directory = m_dir.Path() + "/Skin/Default/";

        // Made inside the loop, so each case starts with no boxes and the previous handler comes
        // back at the end of the iteration.
        BoxRecorder recorder;
        EXPECT_EQ(skin.Load(path, kDefaultSkin), c.missing.empty()) << c.what;
        const SKININFO& info = skin.GetInfo();
        EXPECT_EQ(info.version, expected.version) << c.what;
        EXPECT_EQ(info.title, expected.title) << c.what;
        EXPECT_EQ(info.directory, expected.directory) << c.what;
        EXPECT_EQ(skin.GetCheckColor(), expected.check) << c.what;
        EXPECT_EQ(skin.GetTimeColor(), expected.time) << c.what;
        EXPECT_EQ(skin.GetFromColor(), expected.from) << c.what;
        EXPECT_EQ(skin.GetToColor(), expected.to) << c.what;
        EXPECT_EQ(skin.GetLinkRect(), c.link) << c.what;
        EXPECT_EQ(skin.GetLinkURL(), c.url) << c.what;
        if (c.missing.empty()) {
            EXPECT_TRUE(recorder.Boxes().empty()) << c.what;
        } else {
            // All of it in one box that names the file; the link keys are
            // never named, being optional.
            ASSERT_EQ(recorder.Boxes().size(), 1u) << c.what;
            const CString& box = recorder.Boxes()[0];
            EXPECT_NE(box.Find(path), -1) << c.what;
            for (const char* key : kAllKeys) {
                // Compared as CString, because comparing two const char* would compare addresses
                // rather than text.
                const bool missing = std::find_if(c.missing.begin(), c.missing.end(), [&](const char* k) {
                                         return CString(k) == key;
                                     }) != c.missing.end();
                EXPECT_EQ(box.Find(key) != -1, missing) << c.what << ": " << key;
            }
        }

        // The chooser's reading gives the same record and reports nothing
        // about keys.
        SKININFO listed;
        // The record is filled through the out parameter. Only the fields compared below are
        // checked against Load's.
        CSkinFile::ReadSkinFile(path, listed);
        EXPECT_EQ(listed.version, info.version) << c.what;
        EXPECT_EQ(listed.title, info.title) << c.what;
        EXPECT_EQ(listed.directory, info.directory) << c.what;
        EXPECT_EQ(listed.check, info.check) << c.what;
        EXPECT_EQ(listed.to, info.to) << c.what;
        // The count is still what Load left, so ReadSkinFile added no box of its own for the
        // missing keys.
        EXPECT_EQ(recorder.Boxes().size(), c.missing.empty() ? 0u : 1u) << c.what;
    }
}

TEST_F(SkinFileTest, UnreadableDescriptionIsReportedOnceWithItsCauseAndKeepsTheDefaults)
{
    struct Case
    {
        const char* what;
        CString path;
        int cause;
    };
    // A folder with a description's name: opening it as a file fails with access denied rather
    // than not found.
    ASSERT_TRUE(std::filesystem::create_directory((m_dir / "Folder.skn").c_str()));
    const Case cases[] = {
        {"no such file", m_dir / "Missing.skn", CFileException::fileNotFound},
        {"a folder, not a file", m_dir / "Folder.skn", CFileException::accessDenied},
    };
    for (const Case& c : cases) {
        // A fresh object per case, so the defaults checked below come from this failed load alone.
        CSkinFile skin;
        {
            BoxRecorder recorder;
            EXPECT_FALSE(skin.Load(c.path, kDefaultSkin)) << c.what;
            ASSERT_EQ(recorder.Boxes().size(), 1u) << c.what;
            const CString& box = recorder.Boxes()[0];
            EXPECT_NE(box.Find(c.path), -1) << c.what;
            // A file that could not be read is not also reported as lacking keys.
            EXPECT_EQ(box.Find("[CheckColor]"), -1) << c.what << ": a file not read lacks no keys";
            // The box carries the text for the failure's cause, as GetFileExceptionText gives it.
            EXPECT_NE(box.Find(GetFileExceptionText(c.cause)), -1) << c.what << ": " << box;
        }
        EXPECT_EQ(skin.GetLinkRect(), CSkinFile::kDefaultLinkRect) << c.what;
        EXPECT_EQ(skin.GetCheckColor(), 0u) << c.what;
        // The pictures come from kDefaultSkin, which is unaffected by the description failing.
        EXPECT_TRUE(skin.GetButtonUpImage()->IsLoaded()) << c.what << ": the pictures load all the same";

        BoxRecorder recorder;
        SKININFO info;
        // Set beforehand to show that a failed read clears the title rather than leaving what was
        // there.
        info.title = "before";
        CSkinFile::ReadSkinFile(c.path, info);
        EXPECT_EQ(info.version, "3.0") << c.what;
        EXPECT_EQ(info.title, "") << c.what;
        EXPECT_EQ(info.directory, m_dir.Path() + "/Skin/Default/") << c.what;
        // Unlike missing keys, ReadSkinFile does report a file it cannot read, naming the cause
        // and the path.
        ASSERT_EQ(recorder.Boxes().size(), 1u) << c.what;
        EXPECT_NE(recorder.Boxes()[0].Find(GetFileExceptionText(c.cause)), -1) << c.what;
        EXPECT_NE(recorder.Boxes()[0].Find(c.path), -1) << c.what;
    }
}

TEST_F(SkinFileTest, DefaultSkinLoadsWholeWithoutAReport)
{
    CSkinFile skin;
    BoxRecorder recorder;
    EXPECT_TRUE(skin.Load(kDefaultDescription, kDefaultSkin));
    // On failure the first box's text is printed, to show what was reported.
    EXPECT_TRUE(recorder.Boxes().empty()) << (recorder.Boxes().empty() ? "" : recorder.Boxes()[0]);
    EXPECT_EQ(skin.GetSkinFile(), kDefaultDescription);
    EXPECT_EQ(skin.GetSkinDirectory(), kDefaultSkin);
    EXPECT_EQ(skin.GetInfo().title, "Default");
    EXPECT_EQ(skin.GetLinkRect(), CRect(224, 44, 324, 74));
    // All seven pictures the skin uses must load from the default folder.
    for (const CDib* picture :
         {skin.GetButtonUpImage(), skin.GetButtonDownImage(), skin.GetButtonHoverImage(),
          skin.GetStampButtonImage(), skin.GetLinkButtonImage(), skin.GetSendBackground(),
          skin.GetReceiveBackground()})
        EXPECT_TRUE(picture->IsLoaded());
    EXPECT_EQ(skin.GetReceiveBackground()->GetSize(), CSize(410, 200));
}

TEST_F(SkinFileTest, MissingPicturesAndKeysAreReportedTogetherInOneBox)
{
    const std::filesystem::path folder = std::filesystem::path(m_dir.Path().c_str()) / "Partial";
    // A full copy of the default skin with two pictures taken away, so that one Load meets missing
    // pictures and a missing key together.
    std::filesystem::copy(kDefaultSkin.c_str(), folder, std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder / "ButtonH.bmp");
    std::filesystem::remove(folder / "Receive.bmp");
    const CString path = m_dir / "Partial.skn";
    ASSERT_TRUE(WriteFile(path, DescriptionWithout("[FromColor]")));

    CSkinFile skin;
    // Taken before Load, to check that Load keeps the same picture object rather than replacing
    // it.
    const CDib* hover = skin.GetButtonHoverImage();
    BoxRecorder recorder;
    // The folder is named without its closing "/".
    EXPECT_FALSE(skin.Load(path, CString(folder.string())));
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    const CString& box = recorder.Boxes()[0];
    // The box joins folder and file with "/", even though the folder was given without one.
    EXPECT_NE(box.Find(CString(folder.string()) + "/ButtonH.bmp"), -1) << box;
    EXPECT_NE(box.Find(CString(folder.string()) + "/Receive.bmp"), -1) << box;
    // Pictures that loaded are not named.
    EXPECT_EQ(box.Find("ButtonU.bmp"), -1) << box;
    EXPECT_NE(box.Find("[FromColor]"), -1) << box;
    // Only the key left out is named; [ToColor] is still in the copied description.
    EXPECT_EQ(box.Find("[ToColor]"), -1) << box;
    EXPECT_NE(box.Find(path), -1) << box;

    // A missing picture is an empty one at the same address as before.
    EXPECT_EQ(skin.GetButtonHoverImage(), hover);
    EXPECT_FALSE(hover->IsLoaded());
    EXPECT_TRUE(skin.GetButtonUpImage()->IsLoaded());
    EXPECT_EQ(skin.GetFromColor(), 0u);
    // [ToColor] keeps the default description's value, while the missing [FromColor] reads as 0.
    EXPECT_EQ(skin.GetToColor(), RGB(30, 62, 110));
}
