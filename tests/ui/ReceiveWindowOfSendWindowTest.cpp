#include "Artifacts.h"
#include "MessageRecords.h"
#include "ModalDriver.h"
#include "ReceiveWindowDriver.h"
#include "SendWindowFixture.h"

#include "app/NoticeWnd.h"
#include "app/OnceDisplayDlg.h"
#include "app/PasswordDlg.h"
#include "app/ReceiveMessageDlg.h"
#include "app/SwitcherButton.h"
#include "app/SwitcherWnd.h"
#include "appcore/MessageBoxFiles.h"
#include "appcore/PopupPacket.h"
#include "contactscore/AddressBookFiles.h"
#include "controls/AnimateCtrl.h"
#include "controls/NewRichEdit.h"
#include "core/ReceivedText.h"
#include "core/UserMessages.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"
#include "services/SkinInfo.h"
#include "tests/support/Eventually.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <functional>
#include <utility>

namespace {

// The pop-up packet a peer sends for a message: its header names the
// message's sender, its looks and its password.
CString PacketOf(const Message& m, const CString& messageId)
{
    const std::unique_ptr<CWSPMessageData> record = MakeRecord(m);
    const PopupPacket::Sender sender{m.ip, m.computer, m.user, m.tf, m.tb, m.xf, m.xb};
    return PopupPacket::BuildPacket(sender, "091500", messageId, false, *record);
}

} // namespace

// A send window as owner and the received window it hands messages to, as
// the send window's receiving does: append, count, create or show the newest.
// The owner's messenger is opened over the fake network: the messages come
// from peers as pop-up packets.
class ReceiveWindowOfSendWindowTest : public SendWindowFixture, protected ReceiveWindowDriver
{
protected:
    void SetUp() override
    {
        // Tests that add senders switch it on themselves.
        WriteSettings({{{"Misc", "AutoAddressStore"}, "0"}});
        StartOwner();
    }
    // A new send window, which reads the skin as it stands now.
    void StartOwner()
    {
        m_owner.reset();
        m_owner = std::make_unique<CTestWspDlg>(Network::kFake);
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
    }
    void TearDown() override
    {
        m_owner->FinishTransition();
        // The send window deletes its received window with itself.
        m_owner.reset();
        EXPECT_TRUE(m_dlg.isNull());
    }

    // A message comes from its sender's address, as a peer sends it; the
    // send window shows it once the event loop turns.
    void Arrive(const Message& m) override
    {
        Send(m);
        CReceivedList& list = m_owner->GetMessenger().GetReceivedList();
        ASSERT_TRUE(Eventually([&] {
            m_dlg = FindTopLevel<CReceiveMessageDlg>();
            return m_dlg && !list.IsEmpty() && m_dlg->GetMessage() == list.GetAt(list.GetCount() - 1);
        }));
        m_owner->FinishTransition();
    }
    // A message comes from its sender's address; the window is not looked at.
    void Send(const Message& m)
    {
        ASSERT_TRUE(m_owner->GetNetwork().Deliver(CMessengerNetwork::Road::kPopup,
                                                  PacketOf(m, StringFormat("%s@%d", m.ip.c_str(), ++m_nSent)),
                                                  m.ip));
    }

    std::unique_ptr<CTestWspDlg> m_owner;
    int m_nSent = 0;
};

// Messages that arrive while the window is still being built (each time one
// of its controls is made, a nested event loop lets one in and runs what it
// asks of the send window) wait until the window is whole; then it shows the
// newest, with a strip button each.
TEST_F(ReceiveWindowOfSendWindowTest, MessagesArrivingWhileTheWindowIsBuiltWaitUntilItIsWhole)
{
    class CArrivalDuringBuild : public QObject
    {
    public:
        explicit CArrivalDuringBuild(std::function<void(const Message&)> send) : m_send(std::move(send)) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded && qobject_cast<CReceiveMessageDlg*>(watched) &&
                m_arrived < 2) {
                ++m_arrived;
                m_send({.title = StringFormat("during %d", m_arrived), .text = "while building"});
                QCoreApplication::processEvents();
            }
            return false;
        }
        int m_arrived = 0;

    private:
        std::function<void(const Message&)> m_send;
    } arrivals([this](const Message& m) { Send(m); });
    qApp->installEventFilter(&arrivals);
    Arrive({.title = "first", .text = "one"});
    qApp->removeEventFilter(&arrivals);

    ASSERT_EQ(arrivals.m_arrived, 2);
    EXPECT_EQ(As<CReceivedMessages>(*m_owner).GetReceivedList().GetCount(), 3);
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "during 2");
    EXPECT_EQ(m_dlg->GetCounterText(), "3/3");
    EXPECT_EQ(TabLabels(), (std::vector<CString>{"1", "2", "3"}));
}

TEST_F(ReceiveWindowOfSendWindowTest, ReplyAndPasswordActOnTheMessageShownAfterBrowsing)
{
    Arrive({.title = "from alice", .user = "alice", .ip = "127.0.0.91", .password = "alpha", .locked = true});
    Arrive({.title = "from bob", .user = "bob", .ip = "127.0.0.92", .password = "bravo", .locked = true});
    ClickTab(0);

    // The first message's password opens the first message.
    OnNextModal([](QWidget* modal) {
        auto* edit = GetDlgItemAs<QLineEdit>(modal, CPasswordDlg::IDC_PASSWORD);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "alpha");
        QTest::mouseClick(GetDlgItem(modal, IDOK), Qt::LeftButton);
    });
    m_dlg->OnShowPrivate();
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "from alice");
    EXPECT_FALSE(As<CReceivedMessages>(*m_owner).GetReceivedList().GetAt(0)->IsLocked());
    EXPECT_TRUE(As<CReceivedMessages>(*m_owner).GetReceivedList().GetAt(1)->IsLocked());

    // A wrong password leaves the message locked.
    Click(CReceiveMessageDlg::IDC_NEXT);
    OnNextModal([](QWidget* modal) {
        QTest::keyClicks(GetDlgItem(modal, CPasswordDlg::IDC_PASSWORD), "Bravo");
        QTest::mouseClick(GetDlgItem(modal, IDOK), Qt::LeftButton);
    });
    m_dlg->OnShowPrivate();
    EXPECT_TRUE(As<CReceivedMessages>(*m_owner).GetReceivedList().GetAt(1)->IsLocked());
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "[Private message]");
    ASSERT_FALSE(m_prompt.Questions().empty());
    EXPECT_EQ(m_prompt.Questions().back().text, "Password is wrong!!");

    // Reply goes to the first message's sender, with its real title.
    ClickTab(0);
    Click(CReceiveMessageDlg::IDC_REPLY);
    EXPECT_EQ(Text(m_owner.get(), CWspDlg::IDC_TITLE), "Re:from alice");
    EXPECT_EQ(Text(m_owner.get(), CWspDlg::IDC_RECIPIENT), "alice");
    EXPECT_EQ(Text(m_owner.get(), CWspDlg::IDC_BODY), "");

    // Reply to a locked message still takes its real title; a message being
    // written is kept when the user cancels.
    ClickTab(1);
    SetDlgItemText(m_owner.get(), CWspDlg::IDC_BODY, "draft");
    m_prompt.AnswerBox(IDCANCEL);
    QTest::keyClick(m_dlg, Qt::Key_Return);
    EXPECT_EQ(m_prompt.Questions().back().text, "Current message will be cleared.\n\nContinue?");
    EXPECT_EQ(Text(m_owner.get(), CWspDlg::IDC_BODY), "draft");
    m_prompt.AnswerBox(IDOK);
    QTest::keyClick(m_dlg, Qt::Key_Return);
    EXPECT_EQ(Text(m_owner.get(), CWspDlg::IDC_TITLE), "Re:from bob");
    EXPECT_EQ(Text(m_owner.get(), CWspDlg::IDC_RECIPIENT), "bob");
    EXPECT_EQ(Text(m_owner.get(), CWspDlg::IDC_BODY), "");
}

TEST_F(ReceiveWindowOfSendWindowTest, ASkinChangeReachesTheOpenWindow)
{
    const std::filesystem::path skinRoot = std::filesystem::path(m_homeDir.Path().c_str()) / "Skin";
    std::filesystem::copy(skinRoot / "Default", skinRoot / "Green", std::filesystem::copy_options::recursive);
    QImage green(20 * 12, 20, QImage::Format_RGB32);
    green.fill(QColor(20, 160, 40));
    ASSERT_TRUE(green.save(QString::fromStdString((skinRoot / "Green" / "ButtonU.bmp").string()), "BMP"));
    Arrive({.title = "before the change"});
    SKININFO info;
    info.title = "Green";
    info.directory = "Green/";
    As<CSkinSettings>(*m_owner).ChangeSkin(m_homeDir / "Skin/Default.skn", info);
    // The store button draws from the new pictures (and never from the old,
    // which the send window has let go).
    const QImage shot = m_dlg->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(371, 16)), QColor(20, 160, 40));
}

TEST_F(ReceiveWindowOfSendWindowTest, AFullListDropsNewMessagesAndSaysSoOnceEachTimeItFills)
{
    As<CReceivedMessages>(*m_owner).GetReceivedList().SetLimits(3, CReceivedList::kMaxBytes, 3,
                                                                CReceivedList::kMaxBytes);
    ArriveTitles({"1", "2", "3"});
    for (const char* title : {"4", "5", "6"})
        Send({.title = title});
    QCoreApplication::processEvents();
    EXPECT_EQ(As<CReceivedMessages>(*m_owner).GetReceivedList().GetCount(), 3);
    EXPECT_EQ(As<CReceivedMessages>(*m_owner).GetReceivedList().GetDroppedCount(), 3U);
    EXPECT_EQ(m_dlg->GetSwitcher()->GetButtonCount(), 3);
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "3") << "the newest kept message stays shown";
    // Told once, in a notice that waits for no click: a flood opens no box.
    EXPECT_TRUE(m_prompt.Questions().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const auto notices = [this] { return m_owner->findChildren<CNoticeWnd*>(); };
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_NE(notices().front()->GetShownText().Find("dropped"), -1) << notices().front()->GetShownText();
    EXPECT_EQ(notices().front()->GetShownText().Right(1), ".") << "told once";

    // Reading one makes room again; when the list fills anew, the next
    // overflow is told again, once.
    Click(CReceiveMessageDlg::IDC_DELETE);
    for (const char* title : {"7", "8", "9"})
        Send({.title = title});
    QCoreApplication::processEvents();
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "7");
    EXPECT_EQ(As<CReceivedMessages>(*m_owner).GetReceivedList().GetDroppedCount(), 5U);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices().front()->GetShownText().Right(3), "(2)") << "told a second time";
}

// Pop-ups from the network arrive thousands at a time in a flood, over more
// than one turn of the event loop: each is kept, and once the burst is worked
// through the window shows the newest with a strip button for every one.
TEST_F(ReceiveWindowOfSendWindowTest, ABurstFromTheNetworkIsKeptWholeAndEndsOnTheNewest)
{
    constexpr int kBurst = 300;
    constexpr int kPerTurn = 100; // the event loop turns between these
    for (int i = 1; i <= kBurst; ++i) {
        const CString title = StringFormat("burst %d", i);
        ASSERT_TRUE(m_owner->GetNetwork().Deliver(
            CMessengerNetwork::Road::kPopup,
            StringFormat("[{<TI:101010 PI:127.0.0.95@%d IP:127.0.0.95 CN:PEER US:Peer TL: %d MT:", i,
                         title.GetLength()) +
                title + " TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]body",
            "127.0.0.95"));
        if (i % kPerTurn == 0)
            QCoreApplication::processEvents();
    }
    for (int turn = 0; turn < 100 && (!FindTopLevel<CReceiveMessageDlg>() ||
                                      As<CReceivedMessages>(*m_owner).GetReceivedList().GetCount() < kBurst ||
                                      Text(FindTopLevel<CReceiveMessageDlg>(),
                                           CReceiveMessageDlg::IDC_TITLE) != "burst 300");
         ++turn)
        QCoreApplication::processEvents();
    m_dlg = FindTopLevel<CReceiveMessageDlg>();
    ASSERT_FALSE(m_dlg.isNull());
    EXPECT_EQ(As<CReceivedMessages>(*m_owner).GetReceivedList().GetCount(), kBurst);
    EXPECT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "burst 300");
    // A window made with the whole burst in the list writes its counter
    // "300 / 300", one made earlier and updated "300/300": either way the
    // same numbers.
    CString counter = m_dlg->GetCounterText();
    counter.Replace(" ", "");
    EXPECT_EQ(counter, "300/300");
    EXPECT_EQ(m_dlg->GetSwitcher()->GetButtonCount(), kBurst);
    m_owner->FinishTransition();
}

// A burst from the network fills the list while the window shows an older
// message; a key, pressed before the window catches up with the burst, acts
// on the message still shown, which no arrival may displace. The messages
// ask for no receipt, so they may give way; the one shown is the oldest of
// the sender holding the most, first in line for each arrival.
TEST_F(ReceiveWindowOfSendWindowTest, ABurstNeverDisplacesTheMessageTheWindowShows)
{
    CReceivedList& list = As<CReceivedMessages>(*m_owner).GetReceivedList();
    list.SetLimits(4, CReceivedList::kMaxBytes, 4, CReceivedList::kMaxBytes);
    Arrive({.title = "a1", .user = "ann", .ip = "127.0.0.91"});
    Arrive({.title = "a2", .user = "ann", .ip = "127.0.0.91"});
    Arrive({.title = "a3", .user = "ann", .ip = "127.0.0.91"});
    Arrive({.title = "b1", .user = "bob", .ip = "127.0.0.92"});
    ClickTab(0);
    ASSERT_EQ(Text(m_dlg, CReceiveMessageDlg::IDC_TITLE), "a1");

    const struct
    {
        const char* from;
        CString title;
    } burst[] = {{"127.0.0.93", "c1"}, {"127.0.0.94", "d1"}};
    for (const auto& [from, title] : burst)
        ASSERT_TRUE(m_owner->GetNetwork().Deliver(
            CMessengerNetwork::Road::kPopup,
            StringFormat("[{<TI:101010 PI:%s@101010 IP:%s CN:PEER US:Peer TL: %d MT:", from, from,
                         title.GetLength()) +
                title + " TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]body",
            from));
    // Taken after the burst and before the window is brought up to date.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(m_dlg, &enter);
    ASSERT_TRUE(Eventually([&] { return Text(m_dlg, CReceiveMessageDlg::IDC_TITLE) == "d1"; }));

    EXPECT_EQ(Text(m_owner.get(), CWspDlg::IDC_TITLE), "Re:a1") << "Enter replied to the message shown";
    EXPECT_EQ(Text(m_owner.get(), CWspDlg::IDC_RECIPIENT), "ann");
    std::vector<CString> titles;
    for (int i = 0; i < list.GetCount(); ++i)
        titles.push_back(list.GetAt(i)->GetTitle());
    EXPECT_EQ(titles, (std::vector<CString>{"a1", "b1", "c1", "d1"}));
    EXPECT_EQ(TabLabels(), (std::vector<CString>{"1", "2", "3", "4"}));
    EXPECT_EQ(m_dlg->GetCounterText(), "4/4");
    m_owner->FinishTransition();
}
