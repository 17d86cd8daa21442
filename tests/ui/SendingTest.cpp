#include "Artifacts.h"
#include "ModalDriver.h"
#include "SendWindowFixture.h"

#include "app/ConfirmDlg.h"
#include "app/NoticeWnd.h"
#include "appcore/MessageBoxFiles.h"
#include "contacts/AddressBookDlg.h"
#include "contacts/ListCtrlEx.h"
#include "contactscore/AddressBookFiles.h"
#include "controls/AnimateCtrl.h"
#include "controls/Dib.h"
#include "controls/NewComboBox.h"
#include "controls/NewRichEdit.h"
#include "core/UserMessages.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/UdpPeer.h"
#include "transfer/FileProgressDlg.h"
#include "transfer/FileTransferDlg.h"
#include "transfercore/FileTransferProtocol.h"
#include "transfercore/TransferMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const kOwnIP = "127.0.0.63";
const char* const kPeerIP = "127.0.0.64";

// Tags and pop-ups arrive on port 7872 of a copy's address.
constexpr unsigned short kPeerPort = 7872;

class SendingTest : public SendWindowFixture
{
protected:
    // This copy's address and name, whichever test program runs the test, and
    // the settings of its send window, made before its messenger.
    ScopedEnv m_ownAddress{"TANDEMWISP_ADDRESS", kOwnIP};
    ScopedEnv m_ownName{"TANDEMWISP_COMPUTERNAME", "sendingtest"};
    CWspSettings m_settings;

    void SetUp() override
    {
        WriteSettings({{{"Misc", "LocalIP"}, kOwnIP},
                       {{"Open", "Type"}, "4"},
                       {{"PersonalInfo", "FullName"}, "Kim"},
                       {{"Sound", "StampCheck"}, "0"}});
    }

    // The real send command, with a messenger opened on purpose (as the
    // application opens it): over the fake network, which records what it
    // sends, or over real sockets (Network::kOpen), where a peer takes a real
    // file stream.
    void Open(Network network = Network::kFake)
    {
        ASSERT_NE(network, Network::kClosed);
        ASSERT_TRUE(m_settings.LoadSettings());
        m_bRealNetwork = network == Network::kOpen;
        m_messenger =
            m_bRealNetwork ? std::make_unique<CMessenger>() : std::make_unique<CMessenger>(m_network);
        bool storeFailed = false;
        m_messenger->Open(m_settings, ChooseOwnIP(m_settings, storeFailed), GetComputerName());
        m_dlg = std::make_unique<CWspDlg>(*m_messenger, m_settings);
        ASSERT_TRUE(m_dlg->CreateModeless());
        m_title = GetDlgItemAs<CNewRichEdit>(m_dlg.get(), CWspDlg::IDC_TITLE);
        m_body = GetDlgItemAs<CNewRichEdit>(m_dlg.get(), CWspDlg::IDC_BODY);
        m_recipient = GetDlgItemAs<CNewComboBox>(m_dlg.get(), CWspDlg::IDC_RECIPIENT);
        ASSERT_TRUE(m_title && m_body && m_recipient);
    }

    void Send(const CString& recipient, const CString& title = "Hi", const CString& body = "Body")
    {
        m_title->setPlainText(ToQString(title));
        m_body->setPlainText(ToQString(body));
        m_recipient->setEditText(ToQString(recipient));
        GetDlgItemAs<QAbstractButton>(m_dlg.get(), CWspDlg::IDC_SENDSTAMP)->click();
    }

    std::vector<CString> History() const
    {
        std::vector<CString> items;
        for (int i = 0; i < m_recipient->count(); ++i)
            items.push_back(FromQString(m_recipient->itemText(i)));
        return items;
    }

    std::vector<CString> Recent() const
    {
        return {As<CSkinSettings>(*m_dlg).GetSettings().m_listRecent.begin(),
                As<CSkinSettings>(*m_dlg).GetSettings().m_listRecent.end()};
    }

    int SentCount() const
    {
        std::vector<BOXRECORD> records;
        CMessageBoxFiles(CMessageBoxFiles::sentBox).ReadIndex(records);
        return static_cast<int>(records.size());
    }

    // Attaches a file of this name and content, sends it to the peer, which
    // answers the offer while the review is open, and confirms the review:
    // the file-send window of that send.
    QPointer<CFileProgressDlg> OfferFile(const CString& name, const std::string& content)
    {
        const CString file = m_homeDir.Path() + "/" + name;
        {
            std::ofstream out(file.c_str(), std::ios::binary);
            out << content;
        }
        CStringList paths;
        paths.AddTail(file);
        m_prompt.AnswerFiles(paths);
        QTest::mouseClick(GetDlgItem(m_dlg.get(), CWspDlg::IDC_FILETRANSFER), Qt::LeftButton);
        QMenu* menu = m_dlg->GetOpenMenu();
        EXPECT_NE(menu, nullptr);
        QAction* attach = menu ? FindMenuItem(menu, CWspDlg::ID_TRANSFER_FILES) : nullptr;
        EXPECT_NE(attach, nullptr);
        if (!attach)
            return nullptr;
        menu->hide();
        attach->trigger();
        EXPECT_EQ(m_dlg->GetAttachPaths().GetCount(), 1);

        OnNextModal([this](QWidget* review) {
            FromPeer("<{[TAG]}>CA:Lee{@}x");
            auto* dialog = qobject_cast<CFileTransferDlg*>(review);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(Eventually([dialog] { return dialog->GetCount() == 1; }));
            QTest::mouseClick(GetDlgItem(review, IDOK), Qt::LeftButton);
        });
        Send(kPeerIP);
        return FindTopLevel<CFileProgressDlg>();
    }

    // A control tag from source, handed over by the fake network.
    void Tag(const CString& text, const CString& source)
    {
        EXPECT_TRUE(m_network.Deliver(CMessengerNetwork::Road::kPopup, text, source));
    }
    // A text the peer sends to this copy's pop-up port: handed over at once
    // by the fake network, or sent over a real socket from the peer's address.
    void FromPeer(const CString& text)
    {
        if (!m_bRealNetwork) {
            EXPECT_TRUE(m_network.Deliver(CMessengerNetwork::Road::kPopup, text, kPeerIP));
            return;
        }
        CUdpPeer from(kPeerIP, 0);
        ASSERT_TRUE(from.Bound());
        from.SendTo(kOwnIP, kPeerPort, std::string(text));
    }

    // Made before the messenger and gone after it.
    CFakeMessengerNetwork m_network;
    bool m_bRealNetwork = false;
    std::unique_ptr<CMessenger> m_messenger;
    std::unique_ptr<CWspDlg> m_dlg;
    CNewRichEdit* m_title = nullptr;
    CNewRichEdit* m_body = nullptr;
    CNewComboBox* m_recipient = nullptr;
};

} // namespace

TEST_F(SendingTest, RecipientListShowsTheHistoryAndAGroupSharesOneMessageId)
{
    Open();
    Send("alpha");
    Send("beta");
    Send("alpha");
    const std::vector<CString> expected{"alpha", "beta", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(History(), expected);
    EXPECT_EQ(Recent(), expected);

    // A group of the address book is sent to, every person with the one id of
    // the send, but never remembered.
    ADDRPERSON a;
    a.SetName("A");
    a.SetIP(kPeerIP);
    a.sendKind = kSendByIP;
    ADDRPERSON b = a;
    b.SetName("B");
    As<CMessageDraft>(*m_dlg).SetAddressBookRecipients({a, b});
    EXPECT_EQ(FromQString(m_recipient->currentText()), "-(GROUP)-");
    Send("-(GROUP)-");
    const std::string id = "PI:" + std::string(m_dlg->GetMessageId()) + " ";
    const std::vector<std::string> packets = m_network.TakeSentTo(kPeerIP);
    ASSERT_EQ(packets.size(), 2u);
    for (const std::string& packet : packets)
        EXPECT_NE(packet.find(id), std::string::npos) << packet;
    EXPECT_EQ(History(), expected);
    EXPECT_EQ(Recent(), expected);
}

TEST_F(SendingTest, TheWindowTakesItsIdentityFromTheOpenMessengerAndLeavesItOpen)
{
    Open();
    EXPECT_EQ(As<CSkinSettings>(*m_dlg).GetOwnIP(), kOwnIP);
    EXPECT_EQ(As<CSkinSettings>(*m_dlg).GetComputerName(), "sendingtest");
    // The application closes the messenger once the window is gone, not the window.
    m_dlg.reset();
    EXPECT_TRUE(m_network.IsOpen());
    EXPECT_TRUE(m_messenger->CanOfferFiles());
    CRecipientRouter::Plan plan;
    plan.deliveries.push_back({CRecipientRouter::Delivery::kByIP, kPeerIP, CStringList()});
    COutgoingMessage::Draft draft;
    draft.text = "after";
    EXPECT_EQ(m_messenger->Send(draft, plan).sent, 1);
    const std::vector<std::string> sent = m_network.TakeSentTo(kPeerIP);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(sent[0].size() - 8), ">}]after");
}

TEST_F(SendingTest, TheSendStampShowsItsPressedPictureWhileItIsPressed)
{
    Open();
    m_dlg->FinishTransition();
    auto* clip = GetDlgItemAs<CAnimateCtrl>(m_dlg.get(), CWspDlg::IDC_STAMP_ANIMATION);
    auto* stamp = GetDlgItemAs<QAbstractButton>(m_dlg.get(), CWspDlg::IDC_SENDSTAMP);
    ASSERT_TRUE(clip && stamp);
    ASSERT_TRUE(clip->IsPlaying());
    const QRect place(335, 35, 64, 65);
    // Cell 1 of the stamp strip is the pressed stamp.
    QImage pressed(64, 65, QImage::Format_RGB32);
    {
        QPainter painter(&pressed);
        ASSERT_TRUE(
            As<CSkinSettings>(*m_dlg).GetSkin().GetStampButtonImage()->DrawFrame(0, 0, 1, 64, 65, painter));
    }
    Send("alpha");
    ASSERT_TRUE(stamp->isDown());
    const QImage shown = SaveArtifact(*m_dlg, "send_window_stamp_pressed").copy(place);
    EXPECT_EQ(shown, pressed) << "the stopped clip does not cover the pressed stamp";
    // Then the clip plays again over the stamp.
    EXPECT_TRUE(WaitFor([&] { return !stamp->isDown() && clip->IsPlaying() && clip->isVisible(); }));
    EXPECT_NE(SaveArtifact(*m_dlg, "send_window_stamp_released").copy(place), pressed);
}

TEST_F(SendingTest, OneIdPerSendAndNothingToThisComputer)
{
    Open();

    // To its own address or computer name: neither sent nor stored.
    Send(kOwnIP);
    Send("sendingtest");
    EXPECT_EQ(SentCount(), 0);
    EXPECT_TRUE(m_network.TakeSent().empty());
    EXPECT_TRUE(m_network.TakeSentByName().empty());

    Send(kPeerIP, "Title", "Text");
    const std::vector<std::string> packets = m_network.TakeSentTo(kPeerIP);
    ASSERT_EQ(packets.size(), 1u);
    const CString id = m_dlg->GetMessageId();
    EXPECT_EQ(id.Left(11), "127.0.0.63@");
    const std::string start = "[{<TI:" + id.Mid(11) + " PI:" + id + " CF: 0 IP:127.0.0.63 ";
    EXPECT_EQ(packets[0].substr(0, start.size()), start);
    EXPECT_EQ(SentCount(), 1);

    // An automatic reply sent meanwhile has an id of its own.
    m_messenger->SetReceiveMode(PopupPacket::kAutoReply);
    FromPeer("[{<TI:101010 PI:127.0.0.64@101010 IP:127.0.0.64 CN:PEER US:Peer>}]hi");
    const std::vector<std::string> replies = m_network.TakeSentTo(kPeerIP);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_NE(replies[0].find(" AR:"), std::string::npos) << replies[0];
    EXPECT_EQ(m_dlg->GetMessageId(), id);

    // With the clear option the window is emptied; without it the texts stay.
    EXPECT_TRUE(m_title->toPlainText().isEmpty());
    EXPECT_TRUE(m_body->toPlainText().isEmpty());
    EXPECT_TRUE(m_recipient->currentText().isEmpty());
}

TEST_F(SendingTest, TheStampWithoutARecipientPutsTheFocusInTheToBoxWithAHint)
{
    Open();
    m_dlg->show();
    m_dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
    m_body->setFocus();
    Send("", "Lunch", "at noon");
    EXPECT_TRUE(QApplication::focusWidget() == m_recipient ||
                QApplication::focusWidget() == m_recipient->lineEdit());
    EXPECT_TRUE(WaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "Type a recipient here first.");
    // Nothing went out, and the message waits as it was typed.
    EXPECT_EQ(SentCount(), 0);
    EXPECT_EQ(m_title->toPlainText(), "Lunch");
    EXPECT_EQ(m_body->toPlainText(), "at noon");
    QToolTip::hideText();
}

TEST_F(SendingTest, TextsStayWithoutTheClearOption)
{
    WriteSettings({{{"Misc", "LocalIP"}, kOwnIP}, {{"Open", "Type"}, "4"}, {{"Misc", "ClearCheck"}, "0"}});
    Open();
    Send("someone", "Kept", "Still here");
    EXPECT_EQ(m_title->toPlainText(), "Kept");
    EXPECT_EQ(m_body->toPlainText(), "Still here");
    EXPECT_TRUE(m_recipient->currentText().isEmpty());
}

TEST_F(SendingTest, EMailRecipientsAreKeptAndStoredButNotSentByUdp)
{
    Open();
    // Three dots and an "@": an e-mail address, not an IP address.
    Send("k.l@mail.ex.kr");
    ASSERT_EQ(m_dlg->GetMailRecipients().GetCount(), 1);
    EXPECT_EQ(m_dlg->GetMailRecipients().GetHead(), "k.l@mail.ex.kr");
    EXPECT_EQ(SentCount(), 1);
    EXPECT_TRUE(m_network.TakeSent().empty());
    EXPECT_TRUE(m_network.TakeSentByName().empty());
}

TEST_F(SendingTest, LongBodyToAComputerNameWarnsAndIsStillSent)
{
    Open();
    MessageBoxCapture boxes;
    Send("NOSUCHPC", "Long", CString(std::string(1301, 'x')));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], LoadString(1267));
    EXPECT_EQ(SentCount(), 1);

    Send("NOSUCHPC", "Short", CString(std::string(1300, 'x')));
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(SentCount(), 2);
}

TEST_F(SendingTest, ANameNoComputerAnswersToIsKeptAndOneNoticeSaysItWentNowhere)
{
    Open();
    const auto notices = [] {
        std::vector<CNoticeWnd*> shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* notice = qobject_cast<CNoticeWnd*>(window); notice && notice->isVisible())
                shown.push_back(notice);
        return shown;
    };
    // The message went by name to computer, which no computer answers to:
    // the mailslot tells so.
    const auto unreached = [this](const CString& computer) {
        const std::vector<std::pair<CString, CString>> sent = m_network.TakeSentByName();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, computer);
        m_network.NotReached(computer);
    };
    const CString heading = "No computer could be reached by name, so the message was not delivered to:\n";
    Send("NOSUCHPC", "Hi", "Body");
    // Kept and cleared as a message that went out.
    EXPECT_EQ(SentCount(), 1);
    EXPECT_TRUE(m_recipient->currentText().isEmpty());
    unreached("NOSUCHPC");
    ASSERT_TRUE(WaitFor([&] { return notices().size() == 1; }, 20000));
    CNoticeWnd* notice = notices()[0];
    EXPECT_FALSE(notice->isModal()) << "the network never opens a modal box";
    EXPECT_EQ(notice->GetText(), heading + "\nNOSUCHPC");

    // Another unknown name while it stands joins it: still one notice.
    Send("OTHERPC");
    unreached("OTHERPC");
    ASSERT_TRUE(WaitFor([&] { return notices().size() == 1 && notices()[0]->GetText().Find("OTHERPC") >= 0; },
                        20000));
    notice = notices()[0];
    EXPECT_EQ(notice->GetText(), heading + "\nNOSUCHPC\nOTHERPC");
    // A name already listed counts once more, beside that name.
    Send("NOSUCHPC");
    unreached("NOSUCHPC");
    ASSERT_TRUE(
        WaitFor([&] { return notices().size() == 1 && notices()[0]->GetText().Find("(2)") >= 0; }, 20000));
    notice = notices()[0];
    EXPECT_EQ(notice->GetText(), heading + "\nNOSUCHPC (2)\nOTHERPC");
    SaveArtifact(*notice, "send_unreached_notice");
    EXPECT_EQ(SentCount(), 3);

    // Closed, the next unknown name opens a notice of its own.
    notice->close();
    ASSERT_TRUE(WaitFor([&] { return notices().empty(); }));
    Send("THIRDPC");
    unreached("THIRDPC");
    ASSERT_TRUE(WaitFor([&] { return notices().size() == 1; }, 20000));
    EXPECT_EQ(notices()[0]->GetText(), heading + "\nTHIRDPC");
}

TEST_F(SendingTest, TheUnreachedNoticeNamesTenAndCountsTheRest)
{
    Open();
    // Twelve names told as the mailslot tells them.
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(m_network.NotReached(StringFormat("PC%02d", i)));
    CNoticeWnd* notice = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        notice = FindTopLevel<CNoticeWnd>();
        return notice && notice->GetText().Find("more") >= 0;
    }));
    CString expected = "No computer could be reached by name, so the message was not delivered to:\n";
    for (int i = 1; i <= 10; ++i)
        expected += StringFormat("\nPC%02d", i);
    EXPECT_EQ(notice->GetText(), expected + "\n(and 2 more)");
}

TEST_F(SendingTest, ReceiptTagsFromARecipientAddTheirLineAndOtherTagsNothing)
{
    Open();
    CConfirmDlg* confirm = FindTopLevel<CConfirmDlg>();
    ASSERT_TRUE(confirm);
    // The list starts with its title row; a send empties it.
    ASSERT_EQ(confirm->GetItemCount(), 1);
    EXPECT_EQ(confirm->GetItemText(0), "-- Confirm message window -- ");
    Send(kPeerIP);
    Tag("<{[TAG]}>CF:Lee", kPeerIP);
    // Lower case, a busy peer and an unknown code change nothing; a second
    // receipt from the same recipient and one from a stranger neither.
    Tag("<{[TAG]}>cf:Lee", kPeerIP);
    Tag("<{[TAG]}>PB:Lee{@}10.0.0.1", kPeerIP);
    Tag("<{[TAG]}>ZZ:x", kPeerIP);
    Tag("<{[TAG]}>CF:Lee", kPeerIP);
    Tag("<{[TAG]}>CF:Spoof", "127.0.0.66");
    Tag("<{[TAG]}>CF:Unknown", "");
    ASSERT_EQ(confirm->GetItemCount(), 1);
    EXPECT_EQ(confirm->GetItemText(0).Left(26), "Lee has got the message. (");
    EXPECT_EQ(confirm->GetItemText(0).GetLength(), 26 + 11); // "HH: MM: SS)"
    EXPECT_EQ(m_messenger->GetReceiptMatcher().GetDropped(), 3u);

    // The next send empties the list; a receipt without a name still has its line.
    Send("127.0.0.65");
    EXPECT_EQ(confirm->GetItemCount(), 0);
    Tag("<{[TAG]}>CF:Lee", kPeerIP); // an answer to the message before
    Tag("<{[TAG]}>CF:", "127.0.0.65");
    ASSERT_EQ(confirm->GetItemCount(), 1);
    EXPECT_EQ(confirm->GetItemText(0).Left(23), " has got the message. (");
}

TEST_F(SendingTest, ALongNameAndRecipientAreSentAndRememberedWhole)
{
    WriteSettings({{{"Misc", "LocalIP"}, kOwnIP},
                   {{"Open", "Type"}, "4"},
                   {{"PersonalInfo", "FullName"}, "Christopher Alexander"},
                   {{"Sound", "StampCheck"}, "0"}});
    Open();
    Send(kPeerIP);
    const std::vector<std::string> packets = m_network.TakeSentTo(kPeerIP);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_NE(packets[0].find("US:Christopher Alexander"), std::string::npos) << packets[0];
    // A computer name longer than the name service knows, which the
    // system resolver may still know.
    Send("fileserver-third-floor");
    EXPECT_EQ(History().front(), "fileserver-third-floor");
    EXPECT_EQ(Recent().front(), "fileserver-third-floor");
}

TEST_F(SendingTest, ReplyGoesToTheSenderUntilTheRecipientIsEdited)
{
    Open();
    // The received window's Reply.
    As<CMessageDraft>(*m_dlg).StartReply(kPeerIP, "Lee", "Re:Hi");
    Send("Lee", "Re:Hi", "yes");
    const std::vector<std::string> replies = m_network.TakeSentTo(kPeerIP);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_NE(replies[0].find("MT:Re:Hi "), std::string::npos);

    // Typing another recipient forgets the reply target.
    As<CMessageDraft>(*m_dlg).StartReply(kPeerIP, "Lee", "Re:Hi");
    m_recipient->lineEdit()->clear();
    QTest::keyClicks(m_recipient->lineEdit(), "a.b.c.d");
    Send(FromQString(m_recipient->currentText()), "Other", "no");
    EXPECT_TRUE(m_network.TakeSentTo(kPeerIP).empty());
}

// The buddy window's "Send 'To'" after a pick in the address book: the next
// Send goes to the buddy the box shows, never to the person or group picked
// before, and the sent box names the buddy.
TEST_F(SendingTest, SendToBuddyAfterAnAddressBookPickGoesToTheBuddy)
{
    const char* const kLeeIP = "127.0.0.65";
    const char* const kParkIP = "127.0.0.66";
    {
        CAddressBookFiles book;
        book.m_persons.push_back(CAddressBookFiles::MakeBuddyPerson("Lee", kLeeIP));
        book.m_persons.push_back(CAddressBookFiles::MakeBuddyPerson("Park", kParkIP));
        ADDRMEMBER lee;
        lee.SetName("Lee");
        lee.personIndex = 0;
        ADDRMEMBER park;
        park.SetName("Park");
        park.personIndex = 1;
        book.m_groups.push_back({"Team", {lee, park}});
        ASSERT_TRUE(book.Save());
    }
    Open();

    int sent = 0;
    for (const char* picked : {"Lee", "Team"}) {
        SCOPED_TRACE(picked);
        // The Address button's address-book item; the row is chosen with Ok.
        OnNextModal([picked](QWidget* book) {
            ASSERT_NE(qobject_cast<CAddressBookDlg*>(book), nullptr);
            auto* list = GetDlgItemAs<CListCtrlEx>(book, CAddressBookDlg::IDC_LIST);
            const auto rows = list->findItems(QString::fromUtf8(picked), Qt::MatchExactly, 0);
            ASSERT_EQ(rows.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
            QTest::mouseClick(GetDlgItem(book, IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(GetDlgItem(m_dlg.get(), CWspDlg::IDC_ADDRESS), Qt::LeftButton);
        QMenu* menu = m_dlg->GetOpenMenu();
        ASSERT_NE(menu, nullptr);
        QAction* item = FindMenuItem(menu, CWspDlg::ID_ADDRESS_BOOK);
        ASSERT_NE(item, nullptr);
        menu->hide();
        item->trigger();
        ASSERT_EQ(FromQString(m_recipient->currentText()),
                  CString(picked) == "Lee" ? CString("Lee") : CString(CRecipientRouter::kAddressBookGroup));

        // The buddy window's Send 'To' on Mina, then the stamp.
        As<CMessageDraft>(*m_dlg).SendToBuddy("Mina", kPeerIP);
        EXPECT_EQ(FromQString(m_recipient->currentText()), "Mina");
        m_title->setPlainText(QString::fromUtf8(picked));
        m_body->setPlainText("for Mina");
        GetDlgItemAs<QAbstractButton>(m_dlg.get(), CWspDlg::IDC_SENDSTAMP)->click();

        const std::vector<std::string> packets = m_network.TakeSentTo(kPeerIP);
        ASSERT_EQ(packets.size(), 1u) << "Mina got nothing";
        EXPECT_NE(packets[0].find("MT:" + std::string(picked) + " "), std::string::npos) << packets[0];
        EXPECT_TRUE(m_network.TakeSentTo(kLeeIP).empty()) << "the earlier pick got the message";
        EXPECT_TRUE(m_network.TakeSentTo(kParkIP).empty()) << "the earlier pick got the message";
        ++sent;
        std::vector<BOXRECORD> records;
        ASSERT_TRUE(CMessageBoxFiles(CMessageBoxFiles::sentBox).ReadIndex(records));
        ASSERT_EQ(static_cast<int>(records.size()), sent);
        EXPECT_EQ(records.back().GetWho(), "Mina");
    }
}

// A row of the file-send window is marked complete only when the sender
// finished its stream: bytes counted as sent were only handed to the
// connection, so a recipient that goes away after the last of them, before
// the end tags, fails its row, and the window stays to say so.
TEST_F(SendingTest, ARecipientThatLeavesBeforeTheEndOfTheStreamFailsItsRow)
{
    // The recipient takes the stream from this copy's real file server.
    Open(Network::kOpen);
    CUdpPeer peer(kPeerIP, kPeerPort);
    ASSERT_TRUE(peer.Bound());
    const std::string content(3000, 'n');
    QPointer<CFileProgressDlg> progress = OfferFile("note.bin", content);
    ASSERT_TRUE(progress);

    // The peer takes the header and every byte of the file, then goes.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, kPeerIP, &from.sin_addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kFileTransferPort);
    ::inet_pton(AF_INET, kOwnIP, &to.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string expected = MakeFileHeader("note.bin", 3000, 1, 3000) + content;
    std::string got;
    Eventually(
        [&] {
            pollfd p{fd, POLLIN, 0};
            char buffer[4096];
            while (::poll(&p, 1, 0) > 0) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return true;
                got.append(buffer, static_cast<std::size_t>(n));
            }
            return got.size() >= expected.size();
        },
        std::chrono::seconds(30));
    ::close(fd);
    EXPECT_EQ(got, expected);

    Eventually([&] { return !progress || progress->GetState(0) != CFileProgressDlg::kInProgress; },
               std::chrono::seconds(30));
    ASSERT_TRUE(progress) << "the window closed as if every row were complete";
    EXPECT_EQ(progress->GetState(0), CFileProgressDlg::kFailed);
    EXPECT_FALSE(progress->IsBusy());
}

// The sender's end of the stream (from its transfer thread) and the
// recipient's hang-up (from the network thread) reach the window in either
// order. A row is complete exactly when the sender wrote the whole stream,
// whichever comes first, and a send whose rows all completed closes its
// window; a recipient that goes without the end still fails its row.
TEST_F(SendingTest, ARowIsCompleteWhenTheStreamEndedWhicheverEventComesFirst)
{
    enum Event
    {
        kEnd,     // the sender wrote the whole stream
        kClosing, // the recipient's connection closed, the last one
    };
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        bool complete;
    };
    const Case cases[] = {
        {"end, then closing", {kEnd, kClosing}, true},
        {"closing, then end", {kClosing, kEnd}, true},
        {"closing without end", {kClosing}, false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<CFileProgressDlg> progress = OfferFile("five.bin", std::string(5 * 1024 * 1024, 'f'));
        ASSERT_TRUE(progress);
        // Every byte was handed to the connection.
        ASSERT_TRUE(m_network.FileSendProgress(0, 5 * 1024));
        for (const Event event : c.events)
            ASSERT_TRUE(event == kEnd ? m_network.FileSendComplete(0) : m_network.FileSendClosed(0, true));
        Eventually(
            [&] {
                return c.complete ? !progress
                                  : !progress || progress->GetState(0) != CFileProgressDlg::kInProgress;
            },
            std::chrono::seconds(10));
        if (c.complete) {
            EXPECT_FALSE(progress) << "a complete send left its window open, its row "
                                   << (progress ? progress->GetState(0) : CFileProgressDlg::kComplete);
        } else {
            ASSERT_TRUE(progress);
            EXPECT_EQ(progress->GetState(0), CFileProgressDlg::kFailed);
            EXPECT_FALSE(progress->IsBusy());
        }
        // The window of a send that is over goes with Ok.
        if (progress)
            QTest::mouseClick(GetDlgItem(progress, IDOK), Qt::LeftButton);
        EXPECT_FALSE(progress);
    }
}

// The recipient box takes a typed e-mail address of any length an address
// can have, and the e-mail goes to the address whole, as typed.
TEST_F(SendingTest, ATypedEMailAddressIsSentWholeHoweverLong)
{
    Open();
    // 64 + "@" + 189 = 254 characters, the longest an address can be.
    const std::string longest = std::string(64, 'k') + "@" + std::string(61, 'd') + "." +
                                std::string(61, 'e') + "." + std::string(61, 'f') + ".org";
    ASSERT_EQ(longest.size(), 254u);
    for (const std::string& address : {std::string("dana@example.test"), longest}) {
        SCOPED_TRACE(address);
        m_title->setPlainText("Hi");
        m_body->setPlainText("Body");
        m_recipient->lineEdit()->clear();
        QTest::keyClicks(m_recipient->lineEdit(), QString::fromStdString(address));
        ASSERT_EQ(FromQString(m_recipient->currentText()), address) << "the box cut what was typed";
        GetDlgItemAs<QAbstractButton>(m_dlg.get(), CWspDlg::IDC_SENDSTAMP)->click();
        ASSERT_FALSE(m_network.GetMails().empty());
        const COutgoingMail& mail = m_network.GetMails().back();
        ASSERT_EQ(mail.recipients.GetCount(), 1);
        EXPECT_EQ(mail.recipients.GetHead(), address);
        m_network.EndMail();
    }
    EXPECT_EQ(m_network.GetMails().size(), 2u);
    EXPECT_TRUE(m_prompt.Questions().empty());
    EXPECT_EQ(SentCount(), 2);
    // Too long for an entry of the recent recipients, the longest is not
    // remembered rather than remembered cut.
    EXPECT_EQ(Recent().front(), "dana@example.test");
}

// A recipient that cannot exist is told and goes nowhere: nothing is sent or
// stored, and the message waits as it was written, for the user to mend the
// recipient. In a group, the others still get the message.
TEST_F(SendingTest, ARecipientThatCannotExistIsToldAndGetsNothing)
{
    Open();
    const CString heading = LoadString(IDS_RECIPIENT_CANNOT_EXIST);
    Send("dana@example..test", "Kept", "as written");
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].text, heading + "\ndana@example..test");
    EXPECT_EQ(SentCount(), 0);
    EXPECT_TRUE(m_network.GetMails().empty());
    EXPECT_TRUE(m_network.TakeSent().empty());
    EXPECT_EQ(FromQString(m_recipient->currentText()), "dana@example..test");
    EXPECT_EQ(m_title->toPlainText(), "Kept");
    EXPECT_EQ(m_body->toPlainText(), "as written");
    EXPECT_EQ(Recent().front(), "");

    ADDRPERSON a;
    a.SetName("A");
    a.SetIP(kPeerIP);
    a.sendKind = kSendByIP;
    ADDRPERSON b = a;
    b.SetName("B");
    b.SetIP("10.0.0.300");
    As<CMessageDraft>(*m_dlg).SetAddressBookRecipients({a, b});
    Send("-(GROUP)-");
    ASSERT_EQ(m_prompt.Questions().size(), 2u);
    EXPECT_EQ(m_prompt.Questions()[1].text, heading + "\n10.0.0.300");
    EXPECT_EQ(m_network.TakeSentTo(kPeerIP).size(), 1u);
    EXPECT_EQ(SentCount(), 1);
}
