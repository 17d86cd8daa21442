#include "Artifacts.h"
#include "ModalDriver.h"
#include "PeerPacket.h"
#include "SendWindowFixture.h"
#include "SkinTestFiles.h"

#include "app/ChangeSkin.h"
#include "app/ReceiveMessageDlg.h"
#include "controls/FlatStyle.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "services/SkinFile.h"

#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

QColor Pixel(QWidget* window, int x, int y)
{
    return QColor(window->grab().toImage().pixel(x, y));
}

} // namespace

// A send window over a program directory with the default skin and the
// generated "Rose" skin beside it: what a chosen skin does to the open
// windows, to the settings and to the next start.
class SkinChangeOfSendWindowTest : public SendWindowFixture
{
protected:
    // The program's look, so the screenshots show the windows as they are.
    static void SetUpTestSuite() { CFlatStyle::Install(); }
    void SetUp() override
    {
        const fs::path skins = fs::path(m_homeDir.Path().c_str()) / "Skin";
        fs::copy(fs::path(TW_SECOND_SKIN_DIR) / "Skin", skins,
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        StartOwner();
    }
    void StartOwner()
    {
        m_owner.reset();
        m_owner = std::make_unique<CTestWspDlg>(Network::kFake);
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
    }
    void TearDown() override { m_owner.reset(); }

    // A point of the send window's background that no control covers.
    QColor Background() { return Pixel(m_owner.get(), 260, 150); }

    std::unique_ptr<CTestWspDlg> m_owner;
};

TEST_F(SkinChangeOfSendWindowTest, PickingASkinAppliesItToEveryOpenWindowAndItSurvivesARestart)
{
    const QColor before = Background();
    ASSERT_TRUE(m_owner->GetNetwork().Deliver(
        CMessengerNetwork::Road::kPopup, PeerPacket("127.0.0.90", "alice", "open while the skin changes"),
        "127.0.0.90"));
    ASSERT_TRUE(WaitFor([] { return FindTopLevel<CReceiveMessageDlg>() != nullptr; }));
    QPointer<CReceiveMessageDlg> received = FindTopLevel<CReceiveMessageDlg>();
    m_owner->FinishTransition();
    const QColor receivedBefore = Pixel(received, 5, 5);

    bool ran = false;
    OnNextModal([&](QWidget* modal) {
        auto* chooser = dynamic_cast<CChangeSkin*>(modal);
        ASSERT_NE(chooser, nullptr);
        auto* list = chooser->GetList();
        const auto rose = list->findItems("Rose", Qt::MatchExactly);
        ASSERT_EQ(rose.size(), 1);
        list->setCurrentItem(rose.front());
        // Applied at once, while the chooser is still open.
        EXPECT_NE(Background(), before);
        EXPECT_NE(Pixel(received, 5, 5), receivedBefore);
        SaveArtifact(*chooser, "change_skin_chooser_rose");
        QTest::mouseClick(GetDlgItem(chooser, IDOK), Qt::LeftButton);
        ran = true;
    });
    m_owner->OnCommand(CWspDlg::ID_CHANGE_SKIN);
    ASSERT_TRUE(ran);
    const QColor rose = Background();
    EXPECT_NE(rose, before);
    EXPECT_EQ(ReadSetting("Skin", "Directory"), m_homeDir.Path() + "/Skin/Rose/");
    EXPECT_EQ(ReadSetting("Skin", "FileName"), m_homeDir / "Skin/Rose.skn");
    EXPECT_EQ(As<CSkinSettings>(*m_owner).GetSkin().GetSkinDirectory(), m_homeDir.Path() + "/Skin/Rose/");
    SaveArtifact(*m_owner, "change_skin_send_window_rose");

    // The next start comes up in the chosen skin, and the chooser selects it.
    StartOwner();
    EXPECT_EQ(Background(), rose);
    CChangeSkin chooser(*m_owner, *m_owner, m_owner.get());
    ASSERT_TRUE(chooser.CreateModeless());
    EXPECT_EQ(FromQString(chooser.GetList()->currentItem()->text()), "Rose");
    chooser.DestroyWindow();
}

TEST_F(SkinChangeOfSendWindowTest, CancelAndAnEmptyOkChangeNothing)
{
    const QColor before = Background();
    const CString directory = ReadSetting("Skin", "Directory");
    for (const int button : {IDCANCEL, IDOK}) {
        OnNextModal([button](QWidget* chooser) {
            if (button == IDOK)
                static_cast<CChangeSkin*>(chooser)->GetList()->setCurrentItem(nullptr);
            QTest::mouseClick(GetDlgItem(chooser, button), Qt::LeftButton);
        });
        m_owner->OnCommand(CWspDlg::ID_CHANGE_SKIN);
        EXPECT_EQ(Background(), before) << button;
        EXPECT_EQ(ReadSetting("Skin", "Directory"), directory) << button;
    }
}

TEST_F(SkinChangeOfSendWindowTest, ASkinFileWithoutAFolderOrWithOneOutsideIsRefused)
{
    const QColor before = Background();
    const CString directory = ReadSetting("Skin", "Directory");
    const CString skins = m_homeDir / "Skin/";
    // A folder outside the skin folder, holding a skin's pictures.
    fs::copy(fs::path(TW_SECOND_SKIN_DIR) / "Skin" / "Rose", fs::path(m_homeDir.Path().c_str()) / "Outside",
             fs::copy_options::recursive);
    fs::create_directory_symlink(fs::path(m_homeDir.Path().c_str()) / "Outside",
                                 fs::path(skins.c_str()) / "Linked");
    const struct
    {
        const char* name;
        QByteArray description;
    } cases[] = {
        {"NoFolder", "[Title  ]\r\nNoFolder\r\n"},
        {"Above", "[Title  ]\r\nAbove\r\n[Directory]\r\n../Outside/\r\n"},
        {"Absolute", "[Title  ]\r\nAbsolute\r\n[Directory]\r\n" +
                         QByteArray((m_homeDir.Path() + "/Outside/").c_str()) + "\r\n"},
        {"Itself", "[Title  ]\r\nItself\r\n[Directory]\r\n./\r\n"},
        {"Link", "[Title  ]\r\nLink\r\n[Directory]\r\nLinked/\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = skins + c.name + ".skn";
        ASSERT_TRUE(WriteFile(path, c.description));
        SKININFO info;
        CSkinFile::ReadSkinFile(path, info);
        BoxRecorder boxes;
        EXPECT_FALSE(As<CSkinSettings>(*m_owner).ChangeSkin(path, info));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].Find(path), -1) << boxes.Boxes()[0];
        EXPECT_NE(boxes.Boxes()[0].Find("The current skin stays."), -1) << boxes.Boxes()[0];
        EXPECT_EQ(Background(), before);
        EXPECT_EQ(ReadSetting("Skin", "Directory"), directory);
    }
    // A folder inside, named with a detour, is taken.
    const CString path = skins + "Detour.skn";
    ASSERT_TRUE(WriteFile(path, "[Title  ]\r\nDetour\r\n[Directory]\r\nDefault/../Rose/\r\n"));
    SKININFO info;
    CSkinFile::ReadSkinFile(path, info);
    BoxRecorder boxes;
    EXPECT_TRUE(As<CSkinSettings>(*m_owner).ChangeSkin(path, info));
    EXPECT_NE(Background(), before);
}

TEST_F(SkinChangeOfSendWindowTest, ABackslashInTheSkinsFolderSeparatesFolders)
{
    const QColor before = Background();
    const CString skins = m_homeDir / "Skin/";
    fs::create_directory(fs::path(skins.c_str()) / "Nested");
    fs::copy(fs::path(TW_SECOND_SKIN_DIR) / "Skin" / "Rose", fs::path(skins.c_str()) / "Nested" / "Rose",
             fs::copy_options::recursive);
    const CString path = skins + "Backslash.skn";
    ASSERT_TRUE(WriteFile(path, "[Title  ]\r\nBackslash\r\n[Directory]\r\nNested\\Rose\\\r\n"
                                "[CheckColor]\r\n  1   2   3\r\n[TimeColor]\r\n  4   5   6\r\n"
                                "[FromColor]\r\n  7   8   9\r\n[ToColor]\r\n 10  11  12\r\n"));
    SKININFO info;
    CSkinFile::ReadSkinFile(path, info);
    EXPECT_EQ(info.directory, "Nested/Rose/");
    EXPECT_TRUE(As<CSkinSettings>(*m_owner).ChangeSkin(path, info));
    EXPECT_EQ(ReadSetting("Skin", "Directory"), m_homeDir.Path() + "/Skin/Nested/Rose/");
    EXPECT_TRUE(As<CSkinSettings>(*m_owner).GetSkin().GetSendBackground()->IsLoaded());
    EXPECT_NE(Background(), before);
}
