/*
 * Checks what picking a skin in the skin chooser does to a running send window, using a copy of
 * the generated "Rose" skin placed beside the default one in the home directory's Skin folder. The
 * fixture copies the skins in first and then starts a modeless send window, so the chooser finds
 * "Rose" when it lists the folder. Each test opens the modal chooser with the ID_CHANGE_SKIN
 * command and drives it from an OnNextModal callback. Results are checked through background
 * pixels, the saved "Skin" settings and the boxes that CSkinSettings::ChangeSkin shows. Refused
 * skin files must leave the look and the settings as they were.
 */
#include "Artifacts.h"
#include "ModalDriver.h"
#include "PeerPacket.h"
#include "SendWindowFixture.h"
#include "SkinTestFiles.h"

#include "app/ChangeSkin.h"
#include "app/NoticeWnd.h"
#include "app/ReceiveMessageDlg.h"
#include "controls/FlatStyle.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "services/SkinFile.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Grabs the whole window each time it is called and reads one pixel of it, so the colour is what
// is painted now, not a cached colour.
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
        // skip_existing keeps whatever the home Skin folder already holds, such as the default
        // skin; only the second skin's files are added.
        fs::copy(fs::path(TW_SECOND_SKIN_DIR) / "Skin", skins,
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        StartOwner();
    }
    void StartOwner()
    {
        // Destroys any previous send window before the next one is built, so at most one exists at
        // a time; calling this again acts as the program's next start.
        m_owner.reset();
        m_owner = std::make_unique<CTestWspDlg>(Network::kFake);
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
    }
    void TearDown() override { m_owner.reset(); }

    // A point of the send window's background that no control covers.
    QColor Background() { return Pixel(m_owner.get(), 260, 150); }

    // The send window under test, which is also the owner passed to the chooser; it is rebuilt by
    // StartOwner and dropped in TearDown.
    std::unique_ptr<CTestWspDlg> m_owner;
};

TEST_F(SkinChangeOfSendWindowTest, PickingASkinAppliesItToEveryOpenWindowAndItSurvivesARestart)
{
    const QColor before = Background();
    ASSERT_TRUE(m_owner->GetNetwork().Deliver(
        CMessengerNetwork::Road::kPopup, PeerPacket("127.0.0.90", "alice", "open while the skin changes"),
        "127.0.0.90"));
    // A popup delivered from a peer opens a received-message window, and the checks below need it
    // open before any colour is read.
    ASSERT_TRUE(WaitFor([] { return FindTopLevel<CReceiveMessageDlg>() != nullptr; }));
    // QPointer turns null if the received window is deleted, instead of leaving a dangling pointer
    // for the later pixel checks.
    QPointer<CReceiveMessageDlg> received = FindTopLevel<CReceiveMessageDlg>();
    m_owner->FinishTransition();
    const QColor receivedBefore = Pixel(received, 5, 5);

    bool ran = false;
    // The callback runs once the chooser's modal loop has started; the OnCommand call below
    // returns only after the callback has clicked Ok.
    OnNextModal([&](QWidget* modal) {
        auto* chooser = dynamic_cast<CChangeSkin*>(modal);
        ASSERT_NE(chooser, nullptr);
        auto* list = chooser->GetList();
        const auto rose = list->findItems("Rose", Qt::MatchExactly);
        ASSERT_EQ(rose.size(), 1);
        // Selecting the item is enough to apply the skin, which is why the colours are compared
        // before Ok is clicked.
        list->setCurrentItem(rose.front());
        // Applied at once, while the chooser is still open.
        EXPECT_NE(Background(), before);
        EXPECT_NE(Pixel(received, 5, 5), receivedBefore);
        SaveArtifact(*chooser, "change_skin_chooser_rose");
        QTest::mouseClick(GetDlgItem(chooser, IDOK), Qt::LeftButton);
        ran = true;
    });
    m_owner->OnCommand(CWspDlg::ID_CHANGE_SKIN);
    // This fails if no modal dialog was ever opened, in which case the callback's checks would
    // never have run.
    ASSERT_TRUE(ran);
    const QColor rose = Background();
    EXPECT_NE(rose, before);
    EXPECT_EQ(ReadSetting("Skin", "Directory"), m_homeDir.Path() + "/Skin/Rose/");
    // The Directory setting keeps a trailing "/" while FileName points at the .skn file beside the
    // folder.
    EXPECT_EQ(ReadSetting("Skin", "FileName"), m_homeDir / "Skin/Rose.skn");
    EXPECT_EQ(As<CSkinSettings>(*m_owner).GetSkin().GetSkinDirectory(), m_homeDir.Path() + "/Skin/Rose/");
    SaveArtifact(*m_owner, "change_skin_send_window_rose");

    // The next start comes up in the chosen skin, and the chooser selects it.
    StartOwner();
    EXPECT_EQ(Background(), rose);
    // The chooser is built directly and modeless so its list can be read without a modal loop; it
    // must come up with the saved skin selected.
    CChangeSkin chooser(*m_owner, *m_owner, m_owner.get());
    ASSERT_TRUE(chooser.CreateModeless());
    EXPECT_EQ(FromQString(chooser.GetList()->currentItem()->text()), "Rose");
    chooser.DestroyWindow();
}

// A window that opens or comes forward by itself while a dialog of this copy
// waits for the user (here the skin chooser) leaves that dialog the focus
// and stays below it: the received window when messages arrive and when the
// skin picked is applied to it, and a notice. Where the window system keeps a
// stacking order (not offscreen), the dialog's Ok is in front of them all.
TEST_F(SkinChangeOfSendWindowTest, WindowsComingForwardStayBelowTheDialogThatWaits)
{
    // The chooser's list and buttons are in front of every other window.
    const auto inFront = [](CChangeSkin* chooser) {
        // Only xcb keeps a stacking order that topLevelAt can report, so on other platforms such
        // as offscreen the check passes.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return true;
        return Eventually([chooser] {
            // The centre of the list and of both buttons must each map to the chooser as the
            // top-level window there.
            for (QWidget* control : {static_cast<QWidget*>(chooser->GetList()), GetDlgItem(chooser, IDOK),
                                     GetDlgItem(chooser, IDCANCEL)})
                if (QApplication::topLevelAt(control->mapToGlobal(control->rect().center())) != chooser)
                    return false;
            return true;
        });
    };
    const auto arrive = [this](const char* title) {
        ASSERT_TRUE(m_owner->GetNetwork().Deliver(CMessengerNetwork::Road::kPopup,
                                                  PeerPacket("127.0.0.90", "alice", title), "127.0.0.90"));
    };
    bool ran = false;
    OnNextModal([&](QWidget* modal) {
        auto* chooser = dynamic_cast<CChangeSkin*>(modal);
        ASSERT_NE(chooser, nullptr);
        chooser->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
        // Moving the chooser over the received window's spot means any wrong stacking shows up in
        // the topLevelAt checks.
        chooser->move(250, 150); // over the place where the received window opens

        arrive("opens while the chooser waits");
        ASSERT_TRUE(WaitFor([] { return FindTopLevel<CReceiveMessageDlg>() != nullptr; }));
        CReceiveMessageDlg* received = FindTopLevel<CReceiveMessageDlg>();
        EXPECT_TRUE(
            WaitFor([&] { return received->isVisible() && QApplication::activeWindow() == chooser; }));
        EXPECT_TRUE(inFront(chooser));

        // A second message from the same peer goes to the window that is already open, which now
        // comes forward instead of opening; its title shows it was taken.
        arrive("comes forward while the chooser waits");
        EXPECT_TRUE(WaitFor([&] {
            return received->GetMessage() &&
                   received->GetMessage()->GetTitle() == "comes forward while the chooser waits";
        }));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), chooser);
        EXPECT_TRUE(inFront(chooser));

        const auto rose = chooser->GetList()->findItems("Rose", Qt::MatchExactly);
        ASSERT_EQ(rose.size(), 1);
        chooser->GetList()->setCurrentItem(rose.front());
        QCoreApplication::processEvents();

        EXPECT_EQ(QApplication::activeWindow(), chooser);
        EXPECT_TRUE(inFront(chooser));

        // A notice opened with the send window as parent must also stay below the waiting chooser
        // and leave it the active window.
        auto* notice = new CNoticeWnd(m_owner.get(), "a notice while the chooser waits");
        notice->show();
        EXPECT_TRUE(notice->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), chooser);
        EXPECT_TRUE(inFront(chooser));
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // The wait lets every window paint before the screen is grabbed, and the grab is taken
            // only where windows are really stacked.
            QTest::qWait(200); // every window painted
            SaveArtifact(chooser->screen()->grabWindow(0).toImage(), "windows_below_the_waiting_chooser");
        }
        QTest::mouseClick(GetDlgItem(chooser, IDOK), Qt::LeftButton);
        ran = true;
    });
    m_owner->OnCommand(CWspDlg::ID_CHANGE_SKIN);
    EXPECT_TRUE(ran);
}

TEST_F(SkinChangeOfSendWindowTest, CancelAndAnEmptyOkChangeNothing)
{
    const QColor before = Background();
    const CString directory = ReadSetting("Skin", "Directory");
    // Cancel is checked first, then Ok with the selection cleared by setCurrentItem(nullptr);
    // neither may change the colour or the Directory setting.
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
    // The cases are: no [Directory] section, a folder above the Skin folder, an absolute path, the
    // Skin folder itself, and a symbolic link inside it that leads outside.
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
        // The "[Title  ]" section header, with its spaces and CRLF line ends, is written exactly
        // as given.
        ASSERT_TRUE(WriteFile(path, c.description));
        SKININFO info;
        CSkinFile::ReadSkinFile(path, info);
        BoxRecorder boxes;
        EXPECT_FALSE(As<CSkinSettings>(*m_owner).ChangeSkin(path, info));
        // Each refusal shows exactly one box, which names the skin file and says the current skin
        // stays.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].Find(path), -1) << boxes.Boxes()[0];
        EXPECT_NE(boxes.Boxes()[0].Find("The current skin stays."), -1) << boxes.Boxes()[0];
        EXPECT_EQ(Background(), before);
        EXPECT_EQ(ReadSetting("Skin", "Directory"), directory);
    }
    // A folder inside, named with a detour, is taken.
    const CString path = skins + "Detour.skn";
    // "Default/../Rose/" resolves to the Rose folder inside the Skin folder, so it is accepted
    // even though it goes up through "..".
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
    // The colour sections are written so that this file differs from the folder tests only in the
    // backslashes of its Directory value.
    ASSERT_TRUE(WriteFile(path, "[Title  ]\r\nBackslash\r\n[Directory]\r\nNested\\Rose\\\r\n"
                                "[CheckColor]\r\n  1   2   3\r\n[TimeColor]\r\n  4   5   6\r\n"
                                "[FromColor]\r\n  7   8   9\r\n[ToColor]\r\n 10  11  12\r\n"));
    SKININFO info;
    CSkinFile::ReadSkinFile(path, info);
    // ReadSkinFile turns each backslash into "/", so "Nested\Rose\" names two nested folders
    // rather than a single name with backslashes in it.
    EXPECT_EQ(info.directory, "Nested/Rose/");
    EXPECT_TRUE(As<CSkinSettings>(*m_owner).ChangeSkin(path, info));
    EXPECT_EQ(ReadSetting("Skin", "Directory"), m_homeDir.Path() + "/Skin/Nested/Rose/");
    // The send background loaded from Nested/Rose shows that the folder was actually found, not
    // merely stored in the settings.
    EXPECT_TRUE(As<CSkinSettings>(*m_owner).GetSkin().GetSendBackground()->IsLoaded());
    EXPECT_NE(Background(), before);
}
