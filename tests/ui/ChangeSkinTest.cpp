#include "Artifacts.h"
#include "ModalDriver.h"

#include "app/ChangeSkin.h"
#include "app/ReceiveMessageDlg.h"
#include "controls/FlatStyle.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ShellOpen.h"
#include "services/SkinFile.h"
#include "tests/support/FakeSkinSettings.h"
#include "tests/support/FakeWindowPlacement.h"
#include "tests/support/ProgramDirFixture.h"

#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool WriteFile(const CString& path, const QByteArray& text)
{
    QFile file(ToQString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

std::vector<CString> Titles(const QListWidget& list)
{
    std::vector<CString> titles;
    for (int i = 0; i < list.count(); ++i)
        titles.push_back(FromQString(list.item(i)->text()));
    return titles;
}

} // namespace

// The skin chooser over a program directory with the default skin and the
// generated "Rose" skin beside it, the send window's skin and place played by
// fakes: it builds no send window and opens no port.
class ChangeSkinTest : public ProgramDirFixture
{
protected:
    // The program's look, so the screenshots show the windows as they are.
    static void SetUpTestSuite() { CFlatStyle::Install(); }
    void SetUp() override
    {
        const fs::path skins = fs::path(m_homeDir.Path().c_str()) / "Skin";
        fs::copy(fs::path(TW_SECOND_SKIN_DIR) / "Skin", skins,
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
    }

    CFakeSkinSettings m_settings;
    CFakeWindowPlacement m_placement;
};

TEST_F(ChangeSkinTest, ListsTheSkinsOfVersionThreeByTitleAndSelectsTheCurrentOne)
{
    const CString skins = m_homeDir / "Skin/";
    ASSERT_TRUE(WriteFile(skins + "Newer.skn",
                          "[Version]\r\n3.1\r\n[Title  ]\r\nNewer\r\n[Directory]\r\nNewer/\r\n"));
    ASSERT_TRUE(
        WriteFile(skins + "Plain.skn", "a comment\r\n[Title  ]\r\nPlain\r\n[Directory]\r\nDefault/\r\n"));
    ASSERT_TRUE(WriteFile(skins + "OneBlank.skn", "[Title ]\r\nOne blank\r\n[Directory]\r\nDefault/\r\n"));
    ASSERT_TRUE(WriteFile(skins + "Notes.txt", "[Title  ]\r\nNot a skin\r\n"));

    CChangeSkin chooser(m_settings, m_placement);
    ASSERT_TRUE(chooser.CreateModeless());
    // Sorted by title; a title tag with one blank leaves the title empty; a
    // file without a version line is of version 3.0.
    EXPECT_EQ(Titles(*chooser.GetList()), (std::vector<CString>{"", "Default", "Plain", "Rose"}));
    EXPECT_EQ(chooser.GetSkinFiles().size(), 4u);
    ASSERT_NE(chooser.GetList()->currentItem(), nullptr);
    EXPECT_EQ(FromQString(chooser.GetList()->currentItem()->text()), "Default");
    EXPECT_EQ(FromQString(chooser.windowTitle()), "Select skin");
    EXPECT_EQ(chooser.size(), QSize(300, 320));
    // Beside the send window, moved in as far as it takes to stand on the screen.
    const QRect area = chooser.screen()->availableGeometry();
    EXPECT_EQ(chooser.pos(), QPoint(std::min(240 + 300, area.right() + 1 - 300), 100 + 120));
    SaveArtifact(chooser, "change_skin_chooser");
    chooser.DestroyWindow();
}

TEST_F(ChangeSkinTest, PickingASkinAsksForItAtOnceAndOkAsksAgain)
{
    CChangeSkin chooser(m_settings, m_placement);
    ASSERT_TRUE(chooser.CreateModeless());
    const auto rose = chooser.GetList()->findItems("Rose", Qt::MatchExactly);
    ASSERT_EQ(rose.size(), 1);
    chooser.GetList()->setCurrentItem(rose.front());
    EXPECT_EQ(m_settings.m_skinChanges, std::vector<CString>{m_homeDir / "Skin/Rose.skn"});
    QTest::mouseClick(GetDlgItem(&chooser, IDOK), Qt::LeftButton);
    EXPECT_EQ(m_settings.m_skinChanges,
              (std::vector<CString>{m_homeDir / "Skin/Rose.skn", m_homeDir / "Skin/Rose.skn"}));
    EXPECT_FALSE(chooser.isVisible());
}

TEST_F(ChangeSkinTest, LinkOpensTheSkinsAddressAsOneUrlThroughTheDesktop)
{
    // The generated skin with a link address full of shell characters.
    const CString path = m_homeDir / "Skin/Rose.skn";
    QFile file(ToQString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const QByteArray address = "https://example.org/skins?a=1&b=$(touch pwned);c='x'|more";
    text.replace("https://example.org/tandemwisp/", address);
    ASSERT_TRUE(WriteFile(path, text));
    ASSERT_TRUE(m_settings.m_skin.Load(path, m_homeDir / "Skin/Rose/"));
    ASSERT_EQ(QByteArray(m_settings.GetSkin().GetLinkURL().c_str()), address);

    std::vector<QUrl> opened;
    const UrlOpener previous = SetUrlOpenerForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    CChangeSkin chooser(m_settings, m_placement);
    ASSERT_TRUE(chooser.CreateModeless());
    QTest::mouseClick(GetDlgItem(&chooser, CChangeSkin::IDC_LINK), Qt::LeftButton);
    SetUrlOpenerForTesting(previous);
    chooser.DestroyWindow();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QString::fromUtf8(address), QUrl::TolerantMode));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_homeDir.Path().c_str()) / "pwned"));
}
