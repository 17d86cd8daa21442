// The file area of the received-message window, with a send window as owner
// on 127.0.0.80. One test takes files whole from a real file sender on
// 127.0.0.86, its pop-ups and tags real datagrams too, over a messenger on
// real sockets: progress, the list of the files received and their removal.
// The others open the messenger over the fake network
// (ReceiveWindowFilesFakeNetworkTest): the peers' texts are handed to it, its
// answers recorded, and the receptions' progress and ends told by the test,
// which writes the files a receiver would have stored.
#include "Artifacts.h"
#include "SendWindowFixture.h"

#include "app/NoticeWnd.h"
#include "app/ReceiveMessageDlg.h"
#include "appcore/PopupPacket.h"
#include "appcore/WspSettings.h"
#include "platform/ui/ControlId.h"
#include "tests/support/UdpPeer.h"
#include "transfercore/FTPServer.h"
#include "transfercore/FileTransferProtocol.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kOwnAddress = "127.0.0.80";
constexpr const char* kSenderAddress = "127.0.0.86";
// Pop-ups and tags arrive on port 7872 of a copy's address.
constexpr unsigned short kPopupPort = 7872;

// The file sender's owner here: its messages are not looked at.
class CIgnoredMessages : public CMessageTarget
{
public:
    void PostUserMessage(CUserMessage) override {}
};

// A file sender of another computer: the address variable names this
// process's own address, so it is set to the sender's while it binds.
std::unique_ptr<CFTPServer> MakeSender(CMessageTarget* owner)
{
    ScopedEnv address("TANDEMWISP_ADDRESS", kSenderAddress);
    return std::make_unique<CFTPServer>(owner, kSenderAddress);
}

std::string RandomBytes(std::size_t size)
{
    std::mt19937 random(3);
    std::string data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(random() & 0xFF);
    return data;
}

CStringList List(std::initializer_list<const char*> texts)
{
    CStringList list;
    for (const char* text : texts)
        list.AddTail(text);
    return list;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A peer's pop-up packet of message id, its header naming headerIP (a copy
// whose configured address is not the one it sends from), with files or none.
CString Packet(const CString& id, const CString& headerIP, bool files = true, const CString& title = "Files",
               const CString& text = "for you")
{
    return "[{<TI:101010 PI:" + id + (files ? " FA: 0" : "") + " IP:" + headerIP +
           " CN:PEER US:alice TL: " + StringFormat("%d", title.GetLength()) + " MT:" + title +
           " TF:0 0 0 TB:217 229 252 XF:0 0 0 XB:255 255 255>}]" + text;
}

// Whether the list draws a grey grid line under its first row, across most of it.
bool DrawsGridUnderFirstRow(QTreeWidget* list)
{
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    const QImage view = list->viewport()->grab().toImage();
    int grey = 0;
    for (int x = row.left(); x <= row.right(); ++x)
        grey += view.pixelColor(x, row.bottom()) == QColor(0xC0, 0xC0, 0xC0) ? 1 : 0;
    return grey > row.width() / 2;
}
} // namespace

class ReceiveWindowFilesTest : public SendWindowFixture
{
protected:
    explicit ReceiveWindowFilesTest(Network network = Network::kOpen) : m_network(network) {}

    void SetUp() override
    {
        WriteSettings({{{"Misc", "AutoAddressStore"}, "0"}});
        m_owner = std::make_unique<CTestWspDlg>(m_network);
        ASSERT_TRUE(m_owner->CreateModeless());
        m_owner->FinishTransition();
        m_down = As<CSkinSettings>(*m_owner).GetSettings().m_strDownFolder.c_str();
        fs::create_directories(m_down);
    }

    void TearDown() override
    {
        m_owner->FinishTransition();
        m_owner.reset();
    }

    // A peer at source sends text to this copy's pop-up port: handed over by
    // the fake network, or sent from a real socket at source.
    void Send(const CString& text, const CString& source)
    {
        if (m_network == Network::kFake) {
            EXPECT_TRUE(m_owner->GetNetwork().Deliver(CMessengerNetwork::Road::kPopup, text, source));
            return;
        }
        CUdpPeer peer(source.c_str(), 0);
        ASSERT_TRUE(peer.Bound());
        peer.SendTo(kOwnAddress, kPopupPort, std::string(text));
    }

    // A control tag from a peer at source, handled before this returns. Over
    // real sockets a pop-up follows it from the same socket: the pop-up port
    // hands datagrams over in the order they came, so once the pop-up is
    // counted the tag has been handled. This copy denies receiving meanwhile
    // (which tags do not heed), so that the pop-up is not kept.
    void Tag(const CString& text, const CString& source)
    {
        if (m_network == Network::kFake) {
            Send(text, source);
            return;
        }
        CMessenger& messenger = m_owner->GetMessenger();
        CUdpPeer peer(source.c_str(), 0);
        ASSERT_TRUE(peer.Bound());
        const int mode = messenger.GetReceiveMode();
        messenger.SetReceiveMode(PopupPacket::kDeny);
        const std::uint64_t counted = messenger.GetPopupsReceived();
        peer.SendTo(kOwnAddress, kPopupPort, std::string(text));
        peer.SendTo(kOwnAddress, kPopupPort, "after the tag");
        const bool handled =
            Eventually([&] { return messenger.GetPopupsReceived() > counted; }, std::chrono::seconds(10));
        messenger.SetReceiveMode(mode);
        ASSERT_TRUE(handled);
    }

    // A pop-up packet from a peer at source arrives and is shown, once the
    // event loop turns: the newest message.
    CWSPMessageData* ArrivePacket(const CString& packet, const CString& source)
    {
        CReceivedList& list = m_owner->GetMessenger().GetReceivedList();
        const int before = list.GetCount();
        Send(packet, source);
        EXPECT_TRUE(Eventually(
            [&] {
                m_dlg = FindTopLevel<CReceiveMessageDlg>();
                return list.GetCount() > before && m_dlg &&
                       m_dlg->GetMessage() == list.GetAt(list.GetCount() - 1);
            },
            std::chrono::seconds(10)));
        m_owner->FinishTransition();
        return list.GetCount() > before ? list.GetAt(list.GetCount() - 1) : nullptr;
    }

    // A message with files from sender arrives and is shown.
    CWSPMessageData* Arrive(const CString& id, const CString& sender)
    {
        return ArrivePacket(Packet(id, sender), sender);
    }

    // A pop-up with files arrives from source, its header naming headerIP
    // (a copy whose configured address is not the one it sends from).
    CWSPMessageData* ArriveFrom(const CString& id, const CString& headerIP, const CString& source)
    {
        return ArrivePacket(Packet(id, headerIP), source);
    }

    fs::path Source(const std::string& name, const std::string& data)
    {
        const fs::path path = fs::path(m_sourceDir.Path().c_str()) / name;
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }

    // Whether the messenger receives the files of record now.
    bool Receiving(const CWSPMessageData* record) const
    {
        return m_owner->GetMessenger().IsReceivingFiles(*record);
    }

    QString LabelText(int id) const { return m_dlg ? GetDlgItemAs<QLabel>(m_dlg, id)->text() : QString(); }

    const Network m_network;
    TempDir m_sourceDir;
    fs::path m_down;
    // This copy's address and name, whichever test program runs the test.
    ScopedEnv m_ownAddress{"TANDEMWISP_ADDRESS", kOwnAddress};
    ScopedEnv m_ownName{"TANDEMWISP_COMPUTERNAME", "receivetest"};
    std::unique_ptr<CTestWspDlg> m_owner;
    QPointer<CReceiveMessageDlg> m_dlg;
};

// The file area over the fake network: no file comes, and what the messenger
// answers the peers is read from the fake's records.
class ReceiveWindowFilesFakeNetworkTest : public ReceiveWindowFilesTest
{
protected:
    ReceiveWindowFilesFakeNetworkTest() : ReceiveWindowFilesTest(Network::kFake) {}

    CFakeMessengerNetwork& GetNetwork() { return m_owner->GetNetwork(); }
    // The reception of key ends with one file, stored in the download folder
    // under name, as the receiver stores it.
    void Receive(const CString& key, const std::string& name, const std::string& content)
    {
        std::ofstream(m_down / name, std::ios::binary) << content;
        GetNetwork().CompleteReception(key, List({name.c_str()}), m_down.c_str());
    }
    // A reception at file filesBegun of fileCount, half of it there.
    static CFileProgress Progress(const CString& fileName, int filesBegun, int fileCount)
    {
        CFileProgress progress;
        progress.fileName = fileName;
        progress.filesBegun = filesBegun;
        progress.fileCount = fileCount;
        progress.totalSize = 2 * 1024 * 1024;
        progress.bytesReceived = 512 * 1024;
        progress.currentFileSize = 1024 * 1024;
        progress.currentFileReceived = 512 * 1024;
        return progress;
    }
    // The refusal this copy sends a file sender.
    std::vector<std::string> Refusal() const
    {
        return {"<{[TAG]}>CT:" + std::string(As<CSkinSettings>(*m_owner).GetOwnIP())};
    }
};

TEST_F(ReceiveWindowFilesTest, ProgressThenTheListOfTheFilesThenTheirRemoval)
{
    CIgnoredMessages ignored;
    const auto sender = MakeSender(&ignored);
    ASSERT_EQ(sender->GetListenResult(), 0);
    const fs::path big = Source("big.bin", RandomBytes(6 * 1024 * 1024));
    const fs::path small = Source("note.txt", "hello");
    ASSERT_TRUE(sender->Offer(List({"127.0.0.80"}), List({big.c_str(), small.c_str()}),
                              List({"big.bin", "note.txt"})));

    // The sender's header names another address than the one it sends from.
    CWSPMessageData* record = ArriveFrom("ID-FILES", "127.0.0.87", kSenderAddress);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(m_dlg);
    EXPECT_EQ(record->GetSenderIP(), "127.0.0.87") << "the header's address is what the window shows";
    // Before any data: the band below the message waits.
    EXPECT_TRUE(m_dlg->HasProgressArea());
    EXPECT_EQ(LabelText(CReceiveMessageDlg::IDC_FILE_LABEL), "WAIT");
    EXPECT_EQ(m_dlg->height(), 200 + CReceiveMessageDlg::kProgressHeight);

    // Only the address the message came from starts its reception, not the
    // address its header names; the files come from there too.
    Tag("<{[TAG]}>SC:ID-FILES", "127.0.0.87");
    EXPECT_FALSE(Receiving(record));
    Tag("<{[TAG]}>SC:ID-FILES", kSenderAddress);
    ASSERT_TRUE(Receiving(record));
    // A second offer of the same message starts nothing.
    Tag("<{[TAG]}>SC:ID-FILES", kSenderAddress);
    EXPECT_TRUE(Receiving(record));

    ASSERT_TRUE(WaitFor([&] { return LabelText(CReceiveMessageDlg::IDC_FILE_LABEL) == "TOTAL"; }, 20000));
    ASSERT_TRUE(m_dlg->HasProgressArea());
    EXPECT_EQ(LabelText(CReceiveMessageDlg::IDC_FILE_NAME), "BIG.BIN");
    EXPECT_EQ(LabelText(CReceiveMessageDlg::IDC_FILE_COUNT), "[1/2]");
    SaveArtifact(*m_dlg, "receive-window-files-progress");

    ASSERT_TRUE(WaitFor([&] { return record->GetState() == CWSPMessageData::kFilesEnded; }, 30000));
    EXPECT_FALSE(Receiving(record));
    EXPECT_EQ(record->GetIndex(), 2);
    EXPECT_FALSE(m_dlg->HasProgressArea());
    QTreeWidget* list = m_dlg->GetFileList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "big.bin");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "6145K");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "note.txt");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "1K");
    EXPECT_GT(m_dlg->height(), 200);
    EXPECT_EQ(ReadAll(m_down / "big.bin"), ReadAll(big));
    EXPECT_EQ(ReadAll(m_down / "note.txt"), "hello");
    SaveArtifact(*m_dlg, "receive-window-files-list");
    EXPECT_TRUE(DrawsGridUnderFirstRow(list));

    // A finished transfer is not started again.
    Tag("<{[TAG]}>SC:ID-FILES", kSenderAddress);
    EXPECT_FALSE(Receiving(record));

    // Deleting the message: its files go too when the user says Yes.
    m_prompt.AnswerBox(IDYES);
    m_dlg->OnDelete();
    EXPECT_EQ(m_prompt.Questions().back().text, "Attached files exist.\n\n Remove all files?");
    EXPECT_FALSE(fs::exists(m_down / "big.bin"));
    EXPECT_FALSE(fs::exists(m_down / "note.txt"));
    EXPECT_EQ(As<CReceivedMessages>(*m_owner).GetReceivedList().GetCount(), 0);
}

TEST_F(ReceiveWindowFilesFakeNetworkTest, StoppingAReceptionKeepsTheMessageWithWhatArrived)
{
    CWSPMessageData* record = Arrive("ID-STOP", kSenderAddress);
    Tag("<{[TAG]}>SC:ID-STOP", kSenderAddress);
    ASSERT_EQ(GetNetwork().GetConnections().size(), 1u);
    const CFakeMessengerNetwork::Connection connection = GetNetwork().GetConnections().back();
    // The first of two files is half there.
    GetNetwork().ReportProgress(connection.key, Progress("big.bin", 1, 2), List({"big.bin"}));
    ASSERT_TRUE(WaitFor([&] { return LabelText(CReceiveMessageDlg::IDC_FILE_LABEL) == "TOTAL"; }));

    // Cancel keeps everything as it was.
    m_prompt.AnswerBox(IDCANCEL);
    m_dlg->OnDelete();
    EXPECT_EQ(m_prompt.Questions().back().text, "Stop receiving files?");
    ASSERT_TRUE(Receiving(record));
    EXPECT_FALSE(connection.state->stopped);

    m_prompt.AnswerBox(IDOK);
    m_dlg->OnDelete();
    EXPECT_TRUE(connection.state->stopped);
    ASSERT_EQ(As<CReceivedMessages>(*m_owner).GetReceivedList().GetCount(), 1);
    EXPECT_EQ(record->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_FALSE(Receiving(record));
    EXPECT_EQ(record->GetFileNames().GetAt(0), "big.bin");
    EXPECT_FALSE(m_dlg->HasProgressArea());
}

// A stop tag from the sender's address, from any port (anyone can forge
// one), ends the reception; the file it cut short keeps what arrived under a
// name that says it is partial, the list shows that name (its end too when
// the name is long), and no file takes the name the sender announced.
TEST_F(ReceiveWindowFilesTest, AFileCutShortByAStopIsListedAsPartial)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kFileTransferPort);
    ::inet_pton(AF_INET, kSenderAddress, &address.sin_addr);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    const std::string name = "Quarterly report of the northern region, final version.pdf";
    CWSPMessageData* record = Arrive("ID-CUT", kSenderAddress);
    Tag("<{[TAG]}>SC:ID-CUT", kSenderAddress);
    ASSERT_TRUE(Receiving(record));
    int connection = -1;
    ASSERT_TRUE(WaitFor([&] { return (connection = ::accept(listener, nullptr, nullptr)) >= 0; }));
    const std::string arrived(10000, 'r');
    const std::string stream = MakeFileHeader(name.c_str(), 20000, 1, 20000) + arrived;
    EXPECT_EQ(::send(connection, stream.data(), stream.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(stream.size()));
    ASSERT_TRUE(WaitFor([&] {
        const std::optional<CFileProgress> progress = m_owner->GetMessenger().GetFileProgress(*record);
        return progress && progress->bytesReceived == 10000;
    }));

    Tag("<{[TAG]}>SF:" + CString(kSenderAddress), kSenderAddress);
    ::close(connection);
    ::close(listener);
    EXPECT_EQ(record->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_FALSE(fs::exists(m_down / name));
    EXPECT_EQ(ReadAll(m_down / (name + ".partial")), arrived);
    ASSERT_EQ(m_dlg->GetMessage(), record);
    QTreeWidget* list = m_dlg->GetFileList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString::fromStdString(name + ".partial"));
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    SaveArtifact(*m_dlg, "receive-window-files-partial");
}

// The files of a message stay with the folder they were stored in: another
// download folder chosen afterwards neither hides them from the list nor lets
// their removal reach a file of the same name there.
TEST_F(ReceiveWindowFilesFakeNetworkTest, AMessagesFilesStayWithTheFolderTheyWereStoredIn)
{
    CWSPMessageData* record = Arrive("ID-MOVED", kSenderAddress);
    Tag("<{[TAG]}>SC:ID-MOVED", kSenderAddress);
    ASSERT_EQ(GetNetwork().GetConnections().size(), 1u);
    Receive(GetNetwork().GetConnections().back().key, "note.txt", "hello");
    ASSERT_EQ(record->GetState(), CWSPMessageData::kFilesEnded);

    const fs::path other = fs::path(m_sourceDir.Path().c_str()) / "elsewhere";
    fs::create_directories(other);
    const std::string mine(5000, 'm');
    std::ofstream(other / "note.txt", std::ios::binary) << mine;
    As<CSkinSettings>(*m_owner).GetSettings().m_strDownFolder = other.c_str();

    // Shown again after another message, it lists its own file.
    Arrive("ID-NEXT", "127.0.0.87");
    m_dlg->OnPrevious();
    ASSERT_EQ(m_dlg->GetMessage(), record);
    QTreeWidget* list = m_dlg->GetFileList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "1K");

    m_prompt.AnswerBox(IDYES);
    m_dlg->OnDelete();
    EXPECT_EQ(m_prompt.Questions().back().text, "Attached files exist.\n\n Remove all files?");
    EXPECT_FALSE(fs::exists(m_down / "note.txt"));
    ASSERT_TRUE(fs::exists(other / "note.txt")) << "a file of the new folder was removed";
    EXPECT_TRUE(ReadAll(other / "note.txt") == mine);
}

TEST_F(ReceiveWindowFilesFakeNetworkTest, DroppingAnOfferNotYetStartedTellsTheSender)
{
    Arrive("ID-OFFER", "127.0.0.87");
    GetNetwork().TakeSent(); // the answer to the offer
    m_prompt.AnswerBox(IDOK);
    m_dlg->OnDelete();
    EXPECT_EQ(m_prompt.Questions().back().text, "Stop receiving files?");
    EXPECT_EQ(GetNetwork().TakeSentTo("127.0.0.87"), Refusal());
    EXPECT_EQ(As<CReceivedMessages>(*m_owner).GetReceivedList().GetCount(), 0);
}

TEST_F(ReceiveWindowFilesFakeNetworkTest, ASenderThatCannotBeReachedIsReportedAndTheMessageWaits)
{
    // The receiver cannot connect to the file port of 127.0.0.88.
    CWSPMessageData* record = Arrive("ID-NOBODY", "127.0.0.88");
    Tag("<{[TAG]}>SC:ID-NOBODY", "127.0.0.88");
    ASSERT_TRUE(Receiving(record));
    ASSERT_EQ(GetNetwork().GetConnections().size(), 1u);
    EXPECT_EQ(GetNetwork().GetConnections().back().sender, "127.0.0.88");
    GetNetwork().TakeSent();
    GetNetwork().FailConnecting(GetNetwork().GetConnections().back().key);
    EXPECT_FALSE(Receiving(record));
    // Told in a notice that waits for no click, never in a box.
    EXPECT_TRUE(m_prompt.Questions().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const auto notices = [&] { return m_owner->findChildren<CNoticeWnd*>(); };
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices().front()->GetShownText(), "Connecting Error");
    EXPECT_TRUE(notices().front()->isVisible());
    // The sender hears it, so that it does not wait for this copy.
    EXPECT_EQ(GetNetwork().TakeSentTo("127.0.0.88"), Refusal());
    EXPECT_EQ(record->GetState(), CWSPMessageData::kFilesPending);
    EXPECT_TRUE(m_dlg->HasProgressArea());

    // The same failure again (from another address: this one cools down) is
    // counted in the notice that stands.
    CWSPMessageData* again = Arrive("ID-NOBODY-2", "127.0.0.89");
    Tag("<{[TAG]}>SC:ID-NOBODY-2", "127.0.0.89");
    ASSERT_TRUE(Receiving(again));
    ASSERT_EQ(GetNetwork().GetConnections().size(), 2u);
    GetNetwork().FailConnecting(GetNetwork().GetConnections().back().key);
    EXPECT_FALSE(Receiving(again));
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices().front()->GetShownText(), "Connecting Error (2)");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A host may fail receptions without end, each failure naming another file of
// a name as long as a header holds. They share one notice, which counts them
// and shows the newest, cut to a bounded text, and which is never wider than
// the screen, with Ok inside it.
TEST_F(ReceiveWindowFilesFakeNetworkTest, FailuresNamingManyLongFilesShareOneNoticeNoWiderThanTheScreen)
{
    // The sender announces, on each connection, a file under a name of 60 KB
    // that cannot be stored (it holds a "/"), a new one each time: the
    // receiver fails with a sentence naming it.
    constexpr int kFailures = 60;
    const CString longName(60 * 1024, 'n');
    // The sender cools down after each failure: the time passes meanwhile.
    const auto now = std::make_shared<CFileReceptions::Clock::time_point>(CFileReceptions::Clock::now());
    m_owner->GetMessenger().SetReceptionClock([now] { return *now; });
    for (int i = 0; i < kFailures; ++i) {
        *now += CReceptionGate::kCoolDown;
        const CString id = StringFormat("ID-LONG-%d", i);
        CWSPMessageData* record = Arrive(id, kSenderAddress);
        Tag("<{[TAG]}>SC:" + id, kSenderAddress);
        ASSERT_TRUE(Receiving(record));
        GetNetwork().FailReception(GetNetwork().GetConnections().back().key,
                                   "The sender announced a file name that cannot be stored: " +
                                       StringFormat("%02d/", i) + longName + ".bin");
        EXPECT_FALSE(Receiving(record));
    }

    EXPECT_TRUE(m_prompt.Questions().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const QList<CNoticeWnd*> notices = m_owner->findChildren<CNoticeWnd*>();
    ASSERT_EQ(notices.size(), 1);
    CNoticeWnd* notice = notices.front();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->GetCount(), kFailures);
    // The newest failure shows, naming its file cut in the middle.
    EXPECT_NE(notice->GetText().Find("59/nnn"), -1) << notice->GetText();
    EXPECT_NE(notice->GetText().Find("nnn...nnn"), -1) << notice->GetText();
    EXPECT_LE(notice->GetText().GetLength(), CNoticeWnd::kMaxTextCharacters);
    EXPECT_EQ(notice->GetShownText().Right(5), " (60)");

    const QRect screen = notice->screen()->availableGeometry();
    EXPECT_LE(notice->frameGeometry().width(), screen.width());
    EXPECT_LE(notice->width(), CNoticeWnd::kMaxWidth);
    const QPushButton* ok = notice->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
    // The whole text wraps inside the window: its last line is drawn.
    const QLabel* label = notice->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->geometry().right(), notice->rect().right());
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    SaveArtifact(*notice, "notice_many_long_names");
}

TEST_F(ReceiveWindowFilesFakeNetworkTest, OnlyTheSenderStartsOrStopsAndOnlyAMessageWithFiles)
{
    // A message without files is never received into.
    CWSPMessageData* plain = ArrivePacket(Packet("ID-PLAIN", kSenderAddress, false), kSenderAddress);
    ASSERT_NE(plain, nullptr);
    Tag("<{[TAG]}>SC:ID-PLAIN", kSenderAddress);
    EXPECT_FALSE(Receiving(plain));
    EXPECT_TRUE(GetNetwork().GetConnections().empty());

    CWSPMessageData* record = Arrive("ID-RUN", kSenderAddress);
    Tag("<{[TAG]}>SC:ID-RUN", kSenderAddress);
    ASSERT_TRUE(Receiving(record));
    ASSERT_EQ(GetNetwork().GetConnections().size(), 1u);
    EXPECT_EQ(GetNetwork().GetConnections().front().sender, kSenderAddress);

    // A stop or failure from another address, naming the sender, changes nothing.
    Tag("<{[TAG]}>SF:127.0.0.86", "127.0.0.87");
    Tag("<{[TAG]}>EF:127.0.0.86", "127.0.0.87");
    EXPECT_TRUE(Receiving(record));
    EXPECT_EQ(record->GetState(), CWSPMessageData::kFilesPending);

    // The sender's failure ends the reception and tells the user.
    Tag("<{[TAG]}>EF:127.0.0.86", kSenderAddress);
    EXPECT_FALSE(Receiving(record));
    EXPECT_EQ(record->GetState(), CWSPMessageData::kFilesEnded);
    const QList<CNoticeWnd*> notices = m_owner->findChildren<CNoticeWnd*>();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.front()->GetShownText(), "File receiving failed!");
}

// One sender's two messages with files under one id (sent within a second,
// or at the same time on two days): the first one's files ending leaves the
// second waiting with its band, the second offer brings the second its own
// files, and removing the first one's files leaves the second's.
TEST_F(ReceiveWindowFilesFakeNetworkTest, TwoMessagesOfOneIdEachKeepTheirOwnFiles)
{
    const auto arrive = [&](const CString& title, const CString& text) {
        return ArrivePacket(Packet("ID-TWICE", kSenderAddress, true, title, text), kSenderAddress);
    };

    CWSPMessageData* first = arrive("First", "one");
    Tag("<{[TAG]}>SC:ID-TWICE", kSenderAddress);
    ASSERT_TRUE(Receiving(first));
    CWSPMessageData* second = arrive("Second", "two");
    ASSERT_EQ(m_dlg->GetMessage(), second);
    EXPECT_FALSE(Receiving(second));
    ASSERT_EQ(GetNetwork().GetConnections().size(), 1u);
    Receive(GetNetwork().GetConnections().back().key, "note.bin", "the first's");
    ASSERT_EQ(first->GetState(), CWSPMessageData::kFilesEnded);
    EXPECT_EQ(second->GetState(), CWSPMessageData::kFilesPending);
    EXPECT_TRUE(m_dlg->HasProgressArea()) << "the second message still waits for its files";
    EXPECT_EQ(LabelText(CReceiveMessageDlg::IDC_FILE_LABEL), "WAIT");

    Tag("<{[TAG]}>SC:ID-TWICE", kSenderAddress);
    ASSERT_TRUE(Receiving(second));
    ASSERT_EQ(GetNetwork().GetConnections().size(), 2u);
    // The name taken, the second's file is stored under the next free one.
    Receive(GetNetwork().GetConnections().back().key, "note (2).bin", "the second's");
    ASSERT_EQ(second->GetState(), CWSPMessageData::kFilesEnded);
    QTreeWidget* list = m_dlg->GetFileList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "note (2).bin");
    SaveArtifact(*m_dlg, "receive-window-files-one-id");

    m_dlg->OnPrevious();
    ASSERT_EQ(m_dlg->GetMessage(), first);
    ASSERT_NE(m_dlg->GetFileList(), nullptr);
    ASSERT_EQ(m_dlg->GetFileList()->topLevelItemCount(), 1);
    EXPECT_EQ(m_dlg->GetFileList()->topLevelItem(0)->text(0), "note.bin");
    m_prompt.AnswerBox(IDYES);
    m_dlg->OnDelete();
    EXPECT_EQ(m_prompt.Questions().back().text, "Attached files exist.\n\n Remove all files?");
    EXPECT_FALSE(fs::exists(m_down / "note.bin"));
    EXPECT_EQ(ReadAll(m_down / "note (2).bin"), "the second's");
    ASSERT_EQ(m_dlg->GetMessage(), second);
    ASSERT_NE(m_dlg->GetFileList(), nullptr);
    EXPECT_EQ(m_dlg->GetFileList()->topLevelItemCount(), 1);
}
