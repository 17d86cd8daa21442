#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

#include "platform/base/MessageQueue.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FTPServer.h"
#include "transfercore/FileTransferProtocol.h"
#include "transfercore/ReceptionQuota.h"
#include "transfercore/TransferMessages.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

// The file sender and receivers on TCP 7751, on 127.0.0.160 to 127.0.0.169.
namespace {

using namespace std::chrono_literals;
using asio::ip::tcp;

// The owner window of a sender or a receiver: every message it was posted.
class Inbox
{
public:
    // Takes messages until one satisfies pred; false after the time-out.
    bool WaitFor(const std::function<bool(const CUserMessage&)>& pred, std::chrono::seconds timeout = 30s)
    {
        for (const auto& m : m_seen)
            if (pred(*m))
                return true;
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            auto message = queue.Wait(100ms);
            if (!message)
                continue;
            m_seen.push_back(std::make_shared<CUserMessage>(std::move(*message)));
            if (pred(*m_seen.back()))
                return true;
        }
        return false;
    }
    bool WaitFor(UINT id, int row = -1, std::chrono::seconds timeout = 30s)
    {
        return WaitFor(
            [&](const CUserMessage& m) { return m.message == id && (row < 0 || int(m.wParam) == row); },
            timeout);
    }
    // Takes what arrives within the pause (no message is expected to be missing).
    void Drain(std::chrono::milliseconds pause = 300ms)
    {
        while (auto message = queue.Wait(pause))
            m_seen.push_back(std::make_shared<CUserMessage>(std::move(*message)));
    }
    std::vector<const CUserMessage*> Of(UINT id) const
    {
        std::vector<const CUserMessage*> found;
        for (const auto& m : m_seen)
            if (m->message == id)
                found.push_back(m.get());
        return found;
    }

    CMessageQueue queue;

private:
    std::vector<std::shared_ptr<CUserMessage>> m_seen;
};

std::string ReadAll(const CString& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void WriteFile(const CString& path, const std::string& bytes)
{
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

CStringList List(std::initializer_list<CString> items)
{
    CStringList list;
    for (const CString& item : items)
        list.AddTail(item);
    return list;
}

CFTPServer::Pauses ShortPauses()
{
    return {1ms, 1ms, 1ms, 1ms};
}

class FTPTransferTest : public ::testing::Test
{
protected:
    ScopedEnv m_noFixedAddress{"TANDEMWISP_ADDRESS", nullptr};
    TempDir m_dir;
};

// A plain socket from `from` to the sender; what it reads until the sender
// closes or "<{[TT]}>" ends the stream.
struct RawReceiver
{
    explicit RawReceiver(const char* from, const char* to)
    {
        socket.open(tcp::v4());
        socket.bind(tcp::endpoint(asio::ip::make_address_v4(from), 0));
        socket.connect(tcp::endpoint(asio::ip::make_address_v4(to), kFileTransferPort));
    }
    // Reads until the transfer end tag or the end of the connection.
    std::string ReadStream()
    {
        std::string all;
        char buffer[4096];
        asio::error_code error;
        while (all.size() < kTagLength ||
               all.compare(all.size() - kTagLength, kTagLength, kTransferEndTag) != 0) {
            const std::size_t n = socket.read_some(asio::buffer(buffer), error);
            if (error)
                break;
            all.append(buffer, n);
        }
        return all;
    }
    // True when the sender closed the connection without sending anything.
    bool ClosedAtOnce()
    {
        char byte;
        asio::error_code error;
        socket.read_some(asio::buffer(&byte, 1), error);
        return error == asio::error::eof || error == asio::error::connection_reset;
    }

    asio::io_context context;
    tcp::socket socket{context};
};

TEST_F(FTPTransferTest, StreamOfAFileOf5000BytesHasTheFixedLayout)
{
    std::string content(5000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + 3);
    WriteFile(m_dir / "report.bin", content);

    Inbox owner;
    CFTPServer server(&owner.queue, "127.0.0.160");
    ASSERT_EQ(server.GetListenResult(), 0);
    server.SetPauses(ShortPauses());
    ASSERT_TRUE(server.Offer(List({"127.0.0.161"}), List({m_dir / "report.bin"}), List({"report.bin"})));

    // Nobody else is served, nor the recipient twice; neither holds the offer up.
    RawReceiver stranger("127.0.0.165", "127.0.0.160");
    EXPECT_TRUE(stranger.ClosedAtOnce());
    RawReceiver receiver("127.0.0.161", "127.0.0.160");
    RawReceiver again("127.0.0.161", "127.0.0.160");
    EXPECT_TRUE(again.ClosedAtOnce());

    const std::string expected =
        "<{[FN:report.bin<{[FS:5000<{[TN:1<{[TS:5000]}>" + content + "<{[FT]}><{[TT]}>";
    EXPECT_EQ(receiver.ReadStream(), expected);
    ASSERT_TRUE(owner.WaitFor(WM_FILE_SEND_COMPLETE, 0));
    ASSERT_FALSE(owner.Of(WM_FILE_SEND_PROGRESS).empty());
    EXPECT_EQ(owner.Of(WM_FILE_SEND_PROGRESS).back()->lParam, 4); // kilobytes

    receiver.socket.close();
    ASSERT_TRUE(owner.WaitFor(WM_FILE_SEND_CLOSED, 0));
    EXPECT_EQ(owner.Of(WM_FILE_SEND_CLOSED).back()->lParam, 1); // the last transfer
    owner.Drain();
    EXPECT_EQ(owner.Of(WM_FILE_SEND_CLOSED).size(), 1u);
    EXPECT_TRUE(owner.Of(WM_FILE_SEND_FAILED).empty());
}

struct Received
{
    const char* name;
    std::string bytes;
};

std::vector<Received> TestFiles()
{
    std::string random(3 * 1024 * 1024 + 123, '\0');
    std::mt19937 generator(42);
    for (char& c : random)
        c = static_cast<char>(generator());
    // Tags inside the data, also across the receiver's read boundaries.
    for (std::size_t at : {std::size_t(0), std::size_t(65530), std::size_t(1 << 20), random.size() - 16})
        random.replace(at, 16, "<{[FT]}><{[TT]}>");
    return {
        {"empty.txt", ""}, {"one.txt", "1"}, {"five.bin", std::string(5000, 'f')}, {"random.bin", random}};
}

TEST_F(FTPTransferTest, TwoReceiversGetFourFilesByteForByte)
{
    const auto files = TestFiles();
    CStringList paths;
    CStringList names;
    std::filesystem::create_directory((m_dir / "out").c_str());
    for (const auto& f : files) {
        WriteFile(m_dir / "out" + "/" + f.name, f.bytes);
        paths.AddTail(m_dir / "out" + "/" + f.name);
        names.AddTail(f.name);
    }
    const CString folders[] = {m_dir / "down1", m_dir / "down2"};
    for (const CString& folder : folders)
        std::filesystem::create_directory(folder.c_str());

    Inbox sender;
    CFTPServer server(&sender.queue, "127.0.0.162");
    ASSERT_EQ(server.GetListenResult(), 0);
    server.SetPauses(ShortPauses());
    // Rows follow the offer, not the order of connecting.
    ASSERT_TRUE(server.Offer(List({"127.0.0.164", "127.0.0.163"}), paths, names));

    Inbox owners[2];
    auto first = std::make_unique<CFTPClient>(&owners[0].queue, "id-1");
    auto second = std::make_unique<CFTPClient>(&owners[1].queue, "id-2");
    first->Connect("127.0.0.162", folders[0], "127.0.0.163");
    ASSERT_TRUE(owners[0].WaitFor(WM_FILE_RECEIVE_CONNECTED));
    EXPECT_EQ(owners[0].Of(WM_FILE_RECEIVE_CONNECTED)[0]->wParam, 0u);
    second->Connect("127.0.0.162", folders[1], "127.0.0.164");

    for (Inbox& owner : owners) {
        ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_COMPLETE));
        EXPECT_EQ(*owner.Of(WM_FILE_RECEIVE_COMPLETE)[0]->Payload<CString>(),
                  &owner == &owners[0] ? "id-1" : "id-2");
        EXPECT_TRUE(owner.Of(WM_FILE_RECEIVE_FAILED).empty());
    }
    for (const CString& folder : folders)
        for (const auto& f : files)
            EXPECT_TRUE(ReadAll(folder + "/" + f.name) == f.bytes) << folder << "/" << f.name;
    std::int64_t total = 0;
    for (const auto& f : files)
        total += static_cast<std::int64_t>(f.bytes.size());
    EXPECT_EQ(first->GetFilesBegun(), 4);
    EXPECT_EQ(first->GetFileCount(), 4);
    EXPECT_EQ(first->GetTotalSize(), total);
    EXPECT_EQ(first->GetBytesReceived(), total);
    EXPECT_EQ(first->GetNameList().GetCount(), 4);
    EXPECT_EQ(first->GetNameList().GetTail(), "random.bin");

    ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_COMPLETE, 0));
    ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_COMPLETE, 1));
    EXPECT_EQ(sender.Of(WM_FILE_SEND_PROGRESS).back()->lParam, total / 1024);

    // The receivers go away once done; the last closing says so.
    second.reset();
    ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_CLOSED, 0));
    EXPECT_EQ(sender.Of(WM_FILE_SEND_CLOSED).back()->lParam, 0);
    first.reset();
    ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_CLOSED, 1));
    EXPECT_EQ(sender.Of(WM_FILE_SEND_CLOSED).back()->lParam, 1);
    EXPECT_TRUE(sender.Of(WM_FILE_SEND_FAILED).empty());
}

TEST_F(FTPTransferTest, AReceiverThatDropsOutLeavesTheOtherToFinish)
{
    WriteFile(m_dir / "big.bin", std::string(2 * 1024 * 1024, 'b'));
    std::filesystem::create_directory((m_dir / "a").c_str());
    std::filesystem::create_directory((m_dir / "b").c_str());
    Inbox sender;
    CFTPServer server(&sender.queue, "127.0.0.162");
    CFTPServer::Pauses pauses = ShortPauses();
    pauses.afterHeader = 300ms;
    server.SetPauses(pauses);
    ASSERT_TRUE(
        server.Offer(List({"127.0.0.163", "127.0.0.164"}), List({m_dir / "big.bin"}), List({"big.bin"})));

    Inbox ownerA;
    Inbox ownerB;
    auto dropping = std::make_unique<CFTPClient>(&ownerA.queue, "a");
    CFTPClient staying(&ownerB.queue, "b");
    dropping->Connect("127.0.0.162", m_dir / "a", "127.0.0.163");
    staying.Connect("127.0.0.162", m_dir / "b", "127.0.0.164");
    Eventually([&] { return dropping->GetFilesBegun() != 0; }, 10s);
    ASSERT_EQ(dropping->GetFilesBegun(), 1);
    dropping.reset(); // in the middle of the file

    ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_CLOSED, 0));
    ASSERT_TRUE(ownerB.WaitFor(WM_FILE_RECEIVE_COMPLETE));
    EXPECT_EQ(ReadAll(m_dir / "b/big.bin"), std::string(2 * 1024 * 1024, 'b'));
    ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_COMPLETE, 1));
    sender.Drain();
    EXPECT_TRUE(sender.Of(WM_FILE_SEND_FAILED).empty()); // a receiver leaving is no failure of the sender
    for (const CUserMessage* m : sender.Of(WM_FILE_SEND_COMPLETE))
        EXPECT_EQ(m->wParam, 1u);
}

// One recipient never connects: the others get the files all the same, at once
// when it says it cannot come, else when the grace period is over; its row
// closes with nothing sent, and a late connection of it is turned away.
TEST_F(FTPTransferTest, ARecipientThatNeverConnectsIsLeftOutAndTheOthersGetTheFiles)
{
    WriteFile(m_dir / "note.txt", "for the ones who came");
    for (const bool saysSo : {true, false}) {
        SCOPED_TRACE(saysSo ? "it says it cannot come" : "it stays silent");
        const CString folder = m_dir / (saysSo ? "said" : "silent");
        std::filesystem::create_directory(folder.c_str());
        Inbox sender;
        CFTPServer server(&sender.queue, "127.0.0.162");
        server.SetPauses(ShortPauses());
        server.SetGracePeriod(saysSo ? std::chrono::milliseconds(10min) : std::chrono::milliseconds(300ms));
        ASSERT_TRUE(server.Offer(List({"127.0.0.163", "127.0.0.164"}), List({m_dir / "note.txt"}),
                                 List({"note.txt"})));
        Inbox owner;
        CFTPClient receiver(&owner.queue, "b");
        receiver.Connect("127.0.0.162", folder, "127.0.0.164");
        ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_CONNECTED));
        if (saysSo)
            server.LeaveOut("127.0.0.163");

        ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_COMPLETE));
        EXPECT_EQ(ReadAll(folder + "/note.txt"), "for the ones who came");
        ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_COMPLETE, 1));
        ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_CLOSED, 0));
        RawReceiver late("127.0.0.163", "127.0.0.162");
        EXPECT_TRUE(late.ClosedAtOnce());
        sender.Drain();
        EXPECT_EQ(sender.Of(WM_FILE_SEND_COMPLETE).size(), 1u);
        for (const CUserMessage* m : sender.Of(WM_FILE_SEND_PROGRESS))
            EXPECT_EQ(m->wParam, 1u) << "nothing goes to the recipient left out";
    }
}

TEST_F(FTPTransferTest, StopBySenderEndsThePausesAndTheReceptionAtOnce)
{
    WriteFile(m_dir / "big.bin", std::string(1024 * 1024, 's'));
    std::filesystem::create_directory((m_dir / "in").c_str());
    Inbox sender;
    Inbox owner;
    {
        CFTPServer server(&sender.queue, "127.0.0.166");
        CFTPServer::Pauses pauses = ShortPauses();
        pauses.afterHeader = 10min; // only a stop ends it
        server.SetPauses(pauses);
        ASSERT_TRUE(server.Offer(List({"127.0.0.167"}), List({m_dir / "big.bin"}), List({"big.bin"})));
        CFTPClient receiver(&owner.queue, "m");
        receiver.Connect("127.0.0.166", m_dir / "in", "127.0.0.167");
        Eventually([&] { return receiver.GetFilesBegun() != 0; }, 10s);
        ASSERT_EQ(receiver.GetFilesBegun(), 1);

        server.StopSending();
        ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_CLOSED, 0));
        EXPECT_EQ(sender.Of(WM_FILE_SEND_CLOSED)[0]->lParam, 1);
        ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_FAILED));
        EXPECT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text, "Disconnected");
        EXPECT_FALSE(receiver.IsDone());
    } // the server's thread has ended: the pause did not run out
    sender.Drain();
    owner.Drain();
    EXPECT_EQ(sender.Of(WM_FILE_SEND_CLOSED).size(), 1u);
    EXPECT_TRUE(sender.Of(WM_FILE_SEND_COMPLETE).empty());
    EXPECT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED).size(), 1u);
    EXPECT_TRUE(owner.Of(WM_FILE_RECEIVE_COMPLETE).empty());
}

TEST_F(FTPTransferTest, AFileThatCannotBeReadFailsThatTransferOnce)
{
    std::filesystem::create_directory((m_dir / "in").c_str());
    Inbox sender;
    Inbox owner;
    CFTPServer server(&sender.queue, "127.0.0.166");
    server.SetPauses(ShortPauses());
    ASSERT_TRUE(server.Offer(List({"127.0.0.167"}), List({m_dir / "missing.bin"}), List({"missing.bin"})));
    CFTPClient receiver(&owner.queue, "m");
    receiver.Connect("127.0.0.166", m_dir / "in", "127.0.0.167");
    ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_FAILED, 0));
    EXPECT_EQ(*sender.Of(WM_FILE_SEND_FAILED)[0]->Payload<CString>(), "The file could not be located.");
    ASSERT_TRUE(sender.WaitFor(WM_FILE_SEND_CLOSED, 0));
    ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_FAILED));
    sender.Drain();
    EXPECT_EQ(sender.Of(WM_FILE_SEND_FAILED).size(), 1u);
    EXPECT_EQ(sender.Of(WM_FILE_SEND_CLOSED).size(), 1u);
}

// A sender that writes any stream it is given, from 127.0.0.168 unless told.
struct RawSender
{
    // closeAtOnce: the connection ends right after the stream, else when
    // the receiver closes it.
    explicit RawSender(std::string stream, bool closeAtOnce = false, const char* address = "127.0.0.168")
        : m_stream(std::move(stream))
    {
        m_acceptor.open(tcp::v4());
        m_acceptor.set_option(tcp::acceptor::reuse_address(true));
        m_acceptor.bind(tcp::endpoint(asio::ip::make_address_v4(address), kFileTransferPort));
        m_acceptor.listen();
        m_thread = std::thread([this, closeAtOnce] {
            asio::error_code error;
            tcp::socket peer = m_acceptor.accept(error);
            if (error)
                return;
            asio::write(peer, asio::buffer(m_stream), error);
            if (closeAtOnce)
                return;
            char byte;
            peer.read_some(asio::buffer(&byte, 1), error); // until the receiver closes
            m_closed.set_value();
        });
    }
    ~RawSender() { m_thread.join(); }
    // True once the receiver closed the connection, within ten seconds.
    bool WaitClosed() { return m_closed.get_future().wait_for(10s) == std::future_status::ready; }

    std::string m_stream;
    std::promise<void> m_closed;
    asio::io_context m_context;
    tcp::acceptor m_acceptor{m_context};
    std::thread m_thread;
};

TEST_F(FTPTransferTest, NamesFromThePeerNeverReachOutsideTheDownloadFolder)
{
    const char* const names[] = {"../escape.txt",
                                 "sub/x.txt",
                                 "..",
                                 "line\nfeed.txt",
                                 "esc\x1b[2J.txt",
                                 "invoice\u202efdp.sh",
                                 ".tandemwisp-receiving-1-0"};
    for (const char* name : names) {
        TempDir dir;
        std::filesystem::create_directory((dir / "down").c_str());
        WriteFile(dir / "outside.txt", "keep");
        std::filesystem::create_symlink((dir / "outside.txt").c_str(), (dir / "down/link.txt").c_str());
        std::filesystem::create_directory((dir / "down/sub").c_str());

        RawSender peer(MakeFileHeader(name, 4, 1, 4) + "evil<{[FT]}><{[TT]}>");
        Inbox owner;
        CFTPClient receiver(&owner.queue, "m");
        receiver.Connect("127.0.0.168", dir / "down", "127.0.0.169");
        ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_FAILED)) << name;
        EXPECT_TRUE(owner.Of(WM_FILE_RECEIVE_COMPLETE).empty()) << name;
        // The name is shown without its control characters.
        const CString text = owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text;
        EXPECT_EQ(text.find_first_of("\n\x1b"), std::string::npos) << text;
        EXPECT_EQ(ReadAll(dir / "outside.txt"), "keep") << name;
        EXPECT_FALSE(std::filesystem::exists((dir / "escape.txt").c_str())) << name;
        EXPECT_FALSE(std::filesystem::exists((dir / "down/sub/x.txt").c_str())) << name;
        // Nothing new in the folder: the link and the subfolder only.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator((dir / "down").c_str()), {}), 2) << name;
    }
}

TEST_F(FTPTransferTest, AFileOfATakenNameIsStoredUnderTheNextFreeName)
{
    // A file of the name, the first numbered name, and a link of the name of
    // the next file: none of them is written through.
    std::filesystem::create_directory((m_dir / "down").c_str());
    WriteFile(m_dir / "down/a.txt", "mine");
    WriteFile(m_dir / "down/a (2).txt", "mine too");
    WriteFile(m_dir / "outside.txt", "keep");
    std::filesystem::create_symlink((m_dir / "outside.txt").c_str(), (m_dir / "down/link").c_str());

    RawSender peer(MakeFileHeader("a.txt", 3, 3, 9) + "one<{[FT]}>" + MakeFileHeader("a.txt", 3, 3, 9) +
                   "two<{[FT]}>" + MakeFileHeader("link", 3, 3, 9) + "lnk<{[FT]}><{[TT]}>");
    Inbox owner;
    CFTPClient receiver(&owner.queue, "m");
    receiver.Connect("127.0.0.168", m_dir / "down", "127.0.0.169");
    ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_COMPLETE));
    EXPECT_EQ(ReadAll(m_dir / "down/a.txt"), "mine");
    EXPECT_EQ(ReadAll(m_dir / "down/a (2).txt"), "mine too");
    EXPECT_EQ(ReadAll(m_dir / "down/a (3).txt"), "one");
    EXPECT_EQ(ReadAll(m_dir / "down/a (4).txt"), "two");
    EXPECT_EQ(ReadAll(m_dir / "down/link (2)"), "lnk");
    EXPECT_EQ(ReadAll(m_dir / "outside.txt"), "keep");
    // The message lists the files as stored, so opening or removing them
    // reaches these and not the files that were there.
    const CStringList names = receiver.GetNameList();
    EXPECT_EQ(std::vector<CString>(names.begin(), names.end()),
              (std::vector<CString>{"a (3).txt", "a (4).txt", "link (2)"}));
}

// A name beginning with "." is stored visibly; a name too long for the file
// system with its number, or at all, is shortened (its stem first) rather
// than taken for a name whose numbers are all used.
TEST_F(FTPTransferTest, NamesAreStoredVisiblyAndWithinTheLongestNameTheFolderTakes)
{
    const std::string longest = std::string(251, 'l') + ".txt"; // 255 bytes, taken
    const std::string tooLong = std::string(300, 't') + ".txt"; // 304 bytes
    WriteFile(m_dir / longest.c_str(), "mine");
    RawSender peer(MakeFileHeader(".bashrc", 1, 3, 3) + "1<{[FT]}>" +
                   MakeFileHeader(longest.c_str(), 1, 3, 3) + "2<{[FT]}>" +
                   MakeFileHeader(tooLong.c_str(), 1, 3, 3) + "3<{[FT]}><{[TT]}>");
    Inbox owner;
    CFTPClient receiver(&owner.queue, "m");
    receiver.Connect("127.0.0.168", m_dir.Path(), "127.0.0.169");
    ASSERT_TRUE(owner.WaitFor([](const CUserMessage& m) {
        return m.message == WM_FILE_RECEIVE_COMPLETE || m.message == WM_FILE_RECEIVE_FAILED;
    }));
    ASSERT_TRUE(owner.Of(WM_FILE_RECEIVE_FAILED).empty())
        << owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text;
    const std::string numbered = std::string(247, 'l') + " (2).txt";
    const std::string shortened = std::string(251, 't') + ".txt";
    const CStringList names = receiver.GetNameList();
    EXPECT_EQ(std::vector<CString>(names.begin(), names.end()),
              (std::vector<CString>{"_bashrc", numbered, shortened}));
    EXPECT_EQ(ReadAll(m_dir / "_bashrc"), "1");
    EXPECT_EQ(ReadAll(m_dir / numbered.c_str()), "2");
    EXPECT_EQ(ReadAll(m_dir / shortened.c_str()), "3");
    EXPECT_EQ(ReadAll(m_dir / longest.c_str()), "mine");
}

// A file cut short must never pass for the whole file: a reception that
// fails, or that is dropped unfinished, removes the file it was writing and
// leaves it off the list; a file of which every byte arrived stays. What
// arrived when the reception is stopped (by the user, or by a stop tag from
// the sender's address, which anyone can forge) stays under a name that says
// it is partial, never under the name announced.
TEST_F(FTPTransferTest, AFileCutShortByAFailureIsNotKeptAsIfWhole)
{
    const std::string first = MakeFileHeader("first.txt", 3, 2, 103) + "one<{[FT]}>";
    enum End
    {
        senderCloses,
        receiverDropped,
        userStops
    };
    const struct
    {
        const char* what;
        std::string stream;
        End end;
        std::vector<CString> kept; // the files left, and the list
    } cases[] = {
        {"the sender closes in the middle of a file",
         first + MakeFileHeader("second.bin", 100, 2, 103) + "part",
         senderCloses,
         {"first.txt"}},
        {"the sender closes before any byte of a file",
         first + MakeFileHeader("second.bin", 100, 2, 103),
         senderCloses,
         {"first.txt"}},
        {"the sender closes after the last byte, before the end tag",
         first + MakeFileHeader("second.bin", 4, 2, 7) + "last",
         senderCloses,
         {"first.txt", "second.bin"}},
        {"the receiver goes away in the middle of a file",
         first + MakeFileHeader("second.bin", 100, 2, 103) + "part",
         receiverDropped,
         {"first.txt"}},
        {"the user stops in the middle of a file",
         first + MakeFileHeader("second.bin", 100, 2, 103) + "part",
         userStops,
         {"first.txt", "second.bin.partial"}},
        {"the user stops after the last byte of a file, before its end tag",
         first + MakeFileHeader("second.bin", 4, 2, 7) + "last",
         userStops,
         {"first.txt", "second.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RawSender peer(c.stream, c.end == senderCloses);
        Inbox owner;
        auto receiver = std::make_unique<CFTPClient>(&owner.queue, "m");
        receiver->Connect("127.0.0.168", dir.Path(), "127.0.0.169");
        if (c.end == senderCloses) {
            ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_FAILED));
            EXPECT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text,
                      "Disconnected");
        } else {
            Eventually([&] { return receiver->GetBytesReceived() == 7; }, 10s);
            ASSERT_EQ(receiver->GetBytesReceived(), 7);
            if (c.end == userStops)
                receiver->StopReceiving();
        }
        if (c.end != receiverDropped) {
            const CStringList names = receiver->GetNameList();
            EXPECT_EQ(std::vector<CString>(names.begin(), names.end()), c.kept);
        }
        receiver.reset();
        EXPECT_TRUE(owner.Of(WM_FILE_RECEIVE_COMPLETE).empty());
        std::vector<CString> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path().c_str()))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.kept);
        EXPECT_EQ(ReadAll(dir / "first.txt"), "one");
        if (c.end == userStops) {
            EXPECT_EQ(ReadAll(dir / c.kept.back().c_str()), c.stream.substr(c.stream.size() - 4));
        }
    }
}

TEST_F(FTPTransferTest, AStreamLargerThanTheFreeSpaceIsRefused)
{
    // A hundred petabytes fit on no disk here; the file alone or the stream
    // as a whole.
    const std::int64_t huge = 100'000'000'000'000'000;
    const std::string streams[] = {MakeFileHeader("big.bin", huge, 1, huge) + "data",
                                   MakeFileHeader("small.txt", 1, 2, huge) + "x<{[FT]}>"};
    for (const std::string& stream : streams) {
        TempDir dir;
        RawSender peer(stream);
        Inbox owner;
        CFTPClient receiver(&owner.queue, "m");
        receiver.Connect("127.0.0.168", dir.Path(), "127.0.0.169");
        ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_FAILED));
        const CString text = owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text;
        EXPECT_EQ(text.Find("There is not enough free space in the download folder: the sender announced "
                            "100000000000000000 bytes and "),
                  0)
            << text;
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path().c_str()));
    }
}

// The first header announces the stream and the free space is checked
// against it: a sender that then sends more files or more bytes than it
// announced is stopped there, and nothing beyond is written; a stream that
// announces more files than a reception takes is refused at once.
TEST_F(FTPTransferTest, AStreamBeyondWhatItsFirstHeaderAnnouncedEndsThere)
{
    const struct
    {
        const char* what;
        std::string stream;
        const char* failure;
    } cases[] = {
        {"a file more",
         MakeFileHeader("a.txt", 1, 1, 1) + "a<{[FT]}>" + MakeFileHeader("b.txt", 1, 1, 1) +
             "b<{[FT]}><{[TT]}>",
         "The sender sent more files than the 1 it announced"},
        {"a later header announcing more",
         MakeFileHeader("a.txt", 1, 2, 2) + "a<{[FT]}>" + MakeFileHeader("b.txt", 5, 2, 6) +
             "bbbbb<{[FT]}><{[TT]}>",
         "The sender sent more bytes than the 2 it announced"},
        {"a file larger than the whole", MakeFileHeader("b.txt", 5, 1, 1) + "bbbbb<{[FT]}><{[TT]}>",
         "The sender sent more bytes than the 1 it announced"},
        {"more files than a reception takes",
         MakeFileHeader("b.txt", 1, CFTPClient::kMaxFiles + 1, 1) + "b<{[FT]}>",
         "The sender announced 1001 files: at most 1000 are taken at once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RawSender peer(c.stream);
        Inbox owner;
        CFTPClient receiver(&owner.queue, "m");
        receiver.Connect("127.0.0.168", dir.Path(), "127.0.0.169");
        ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_FAILED));
        EXPECT_TRUE(owner.Of(WM_FILE_RECEIVE_COMPLETE).empty());
        EXPECT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text, c.failure);
        EXPECT_FALSE(std::filesystem::exists((dir / "b.txt").c_str()));
        EXPECT_TRUE(peer.WaitClosed());
    }
}

TEST_F(FTPTransferTest, ConnectingToNoSenderReportsTheErrorWithoutWaitingOnTheCaller)
{
    Inbox owner;
    CFTPClient receiver(&owner.queue, "m");
    receiver.Connect("127.0.0.169", m_dir.Path(), "127.0.0.169"); // nobody listens there
    ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_CONNECTED));
    const CUserMessage* result = owner.Of(WM_FILE_RECEIVE_CONNECTED)[0];
    EXPECT_NE(result->wParam, 0u);
    EXPECT_EQ(*result->Payload<CString>(), "m");
}

TEST_F(FTPTransferTest, AReceptionThatGetsNoByteForTheIdleTimeOutFails)
{
    // Nothing at all, and a file begun and left hanging (a little arrived in
    // the first window, then nothing).
    const struct
    {
        std::string stream;
        const char* failure;
    } cases[] = {
        {"", "Nothing arrived from the sender for 1 second: the reception was given up"},
        {MakeFileHeader("held.txt", 100, 1, 100) + "part",
         "Less than 64 KB a second arrived from the sender: the reception was given up"},
    };
    for (const auto& [stream, text] : cases) {
        SCOPED_TRACE(stream);
        TempDir dir;
        RawSender peer(stream); // keeps the connection until the receiver drops it
        Inbox owner;
        CFTPClient receiver(&owner.queue, "m");
        receiver.SetIdleTimeout(300ms);
        receiver.Connect("127.0.0.168", dir.Path(), "127.0.0.169");
        ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_FAILED, -1, 10s));
        const auto* failure = owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>();
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->messageId, "m");
        EXPECT_EQ(failure->text, text);
        // The connection is dropped: the sender sees its end.
        EXPECT_TRUE(peer.WaitClosed());
        owner.Drain(100ms);
        EXPECT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED).size(), 1u);
        EXPECT_TRUE(owner.Of(WM_FILE_RECEIVE_COMPLETE).empty());
    }
}

// A sender on 127.0.0.168 that sends its pieces with a pause before each,
// until they are all sent or the receiver closes the connection.
struct PacedSender
{
    PacedSender(std::vector<std::string> pieces, std::chrono::milliseconds pause)
        : m_pieces(std::move(pieces))
    {
        m_acceptor.open(tcp::v4());
        m_acceptor.set_option(tcp::acceptor::reuse_address(true));
        m_acceptor.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.168"), kFileTransferPort));
        m_acceptor.listen();
        m_thread = std::thread([this, pause] {
            asio::error_code error;
            tcp::socket peer = m_acceptor.accept(error);
            for (std::size_t i = 0; !error && i < m_pieces.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(pause);
                asio::write(peer, asio::buffer(m_pieces[i]), error);
            }
            char byte;
            while (!error)
                peer.read_some(asio::buffer(&byte, 1), error); // until the receiver closes
        });
    }
    ~PacedSender() { m_thread.join(); }

    std::vector<std::string> m_pieces;
    asio::io_context m_context;
    tcp::acceptor m_acceptor{m_context};
    std::thread m_thread;
};

// A reception keeps up with a schedule: the idle time-out, then a second
// for every minimum rate of bytes of its files and a pause for every file
// after the first; a header alone earns nothing. A sender that trickles
// bytes, or headers of empty files faster than it sends anything, falls
// behind and loses the reception (and its place), while one that sends, or
// sends small files at a real sender's pace, goes on.
TEST_F(FTPTransferTest, AReceptionMustKeepUpWithItsSchedule)
{
    const auto emptyFiles = [](int count) {
        std::vector<std::string> pieces;
        for (int i = 0; i < count; ++i)
            pieces.push_back(MakeFileHeader(StringFormat("f%d", i), 0, count, 0) + "<{[FT]}>" +
                             (i + 1 == count ? "<{[TT]}>" : ""));
        return pieces;
    };
    std::vector<std::string> trickle{MakeFileHeader("held.bin", 1'000'000, 1, 1'000'000)};
    trickle.resize(2000, "x");
    const auto steady = [](int pieces, std::size_t size) {
        const auto total = static_cast<long long>(pieces * size);
        std::vector<std::string> stream{MakeFileHeader("steady.bin", total, 1, total)};
        stream.resize(pieces + 1, std::string(size, 's'));
        stream.back() += "<{[FT]}><{[TT]}>";
        return stream;
    };
    const struct
    {
        const char* what;
        std::vector<std::string> pieces;
        std::chrono::milliseconds pause;
        std::chrono::milliseconds window;
        std::chrono::milliseconds filePause;
        bool completes;
    } cases[] = {
        {"a byte every 20 ms", trickle, 20ms, 300ms, 4s, false},
        {"256 KB every 100 ms", steady(10, 256 * 1024), 100ms, 300ms, 4s, true},
        {"an empty file every 50 ms, pausing 60 ms a file", emptyFiles(24), 50ms, 1000ms, 60ms, true},
        // Each window of 500 ms brings ten headers, but they earn 30 ms each.
        {"an empty file every 50 ms, pausing 30 ms a file", emptyFiles(60), 50ms, 500ms, 30ms, false},
        // 65 KB a window is 260 KB a second, below the rate of 1 MB.
        {"65 KB every 250 ms", steady(20, 65 * 1024), 250ms, 300ms, 4s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        PacedSender peer(c.pieces, c.pause);
        Inbox owner;
        CFTPClient receiver(&owner.queue, "m");
        receiver.SetIdleTimeout(c.window);
        receiver.SetMinRate(1024 * 1024);
        receiver.SetFilePause(c.filePause);
        receiver.Connect("127.0.0.168", dir.Path(), "127.0.0.169");
        ASSERT_TRUE(owner.WaitFor(
            [](const CUserMessage& m) {
                return m.message == WM_FILE_RECEIVE_FAILED || m.message == WM_FILE_RECEIVE_COMPLETE;
            },
            10s));
        if (c.completes) {
            EXPECT_TRUE(owner.Of(WM_FILE_RECEIVE_FAILED).empty())
                << owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text;
            continue;
        }
        ASSERT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED).size(), 1u);
        EXPECT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text,
                  "Less than 1024 KB a second arrived from the sender: the reception was given up");
        EXPECT_TRUE(owner.Of(WM_FILE_RECEIVE_COMPLETE).empty());
    }
}

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const CString& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.c_str()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsPartName(const std::string& name)
{
    return name.rfind(CFTPClient::kPartPrefix, 0) == 0;
}

// A file being received is written under a temporary name and takes its own
// only when whole, so a receiver that dies halfway (a crash, a kill) never
// leaves a file cut short under the name of the whole one; what such a
// receiver left is removed at the next start, and nothing else is.
TEST_F(FTPTransferTest, AFileBeingReceivedTakesItsNameOnlyWhenWhole)
{
    RawSender peer(MakeFileHeader("report.pdf", 100, 1, 100) + "part");
    Inbox owner;
    auto receiver = std::make_unique<CFTPClient>(&owner.queue, "m");
    receiver->Connect("127.0.0.168", m_dir.Path(), "127.0.0.169");
    ASSERT_TRUE(Eventually([&] { return receiver->GetCurrentFileReceived() == 4; }, 10s));
    EXPECT_EQ(receiver->GetFileName(), "report.pdf");
    const std::vector<std::string> names = FolderNames(m_dir.Path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(IsPartName(names[0])) << names[0];
    EXPECT_EQ(ReadAll(m_dir / names[0].c_str()), "part");

    // Leftovers beside it: of a process that is gone, of a running process
    // (this one) that holds no lock on it, and of one that holds it.
    // RemoveLeftovers keeps the files locked (the reception's too) and only
    // those, and leaves names that only look alike.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string prefix = CFTPClient::kPartPrefix;
    const std::string held = prefix + "held";
    for (const std::string& name :
         {prefix + std::to_string(gone) + "-0", prefix + std::to_string(getpid()) + "-7", prefix + "x-0",
          held, std::string("report.pdf"), std::string("tandemwisp-receiving-1-0")})
        WriteFile(m_dir / name.c_str(), "left");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = ::open((m_dir / held.c_str()).c_str(), O_RDONLY);
        const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
        if (::write(ready[1], &locked, 1) != 1)
            _exit(1);
        ::pause();
        _exit(0);
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    CFTPClient::RemoveLeftovers(m_dir.Path());
    std::vector<std::string> kept{names[0], held, "report.pdf", "tandemwisp-receiving-1-0"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(FolderNames(m_dir.Path()), kept);

    receiver.reset();
    ::kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    CFTPClient::RemoveLeftovers(m_dir.Path());
    EXPECT_EQ(FolderNames(m_dir.Path()),
              (std::vector<std::string>{"report.pdf", "tandemwisp-receiving-1-0"}));
}

// However many numbered copies of a name the folder holds, a file of that
// name is stored under the next number, found in a few look-ups; two
// receptions of one name at once never pick the same one.
TEST_F(FTPTransferTest, AFileOfANameWithManyCopiesTakesTheNextNumber)
{
    WriteFile(m_dir / "a.txt", "0");
    for (int n = 2; n <= 1000; ++n)
        WriteFile(m_dir / StringFormat("a (%d).txt", n).c_str(), "0");
    {
        RawSender peer(MakeFileHeader("a.txt", 3, 1, 3) + "new<{[FT]}><{[TT]}>");
        Inbox owner;
        CFTPClient receiver(&owner.queue, "m");
        receiver.Connect("127.0.0.168", m_dir.Path(), "127.0.0.169");
        ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_COMPLETE, -1, 10s));
        EXPECT_EQ(ReadAll(m_dir / "a (1001).txt"), "new");
        EXPECT_EQ(receiver.GetNameList().GetTail(), "a (1001).txt");
    }
    // Two at once, each holding its file open: the second picks past the
    // first, whose name is not on disk yet.
    RawSender first(MakeFileHeader("b.txt", 3, 1, 3) + "on");
    Inbox ownerFirst;
    CFTPClient receiverFirst(&ownerFirst.queue, "1");
    receiverFirst.Connect("127.0.0.168", m_dir.Path(), "127.0.0.169");
    ASSERT_TRUE(Eventually([&] { return receiverFirst.GetCurrentFileReceived() == 2; }, 10s));
    first.m_acceptor.close();
    {
        RawSender second(MakeFileHeader("b.txt", 3, 1, 3) + "two<{[FT]}><{[TT]}>");
        Inbox ownerSecond;
        CFTPClient receiverSecond(&ownerSecond.queue, "2");
        receiverSecond.Connect("127.0.0.168", m_dir.Path(), "127.0.0.167");
        ASSERT_TRUE(ownerSecond.WaitFor(WM_FILE_RECEIVE_COMPLETE, -1, 10s));
        EXPECT_EQ(receiverFirst.GetFileName(), "b.txt");
        EXPECT_EQ(receiverSecond.GetFileName(), "b (2).txt");
        EXPECT_EQ(ReadAll(m_dir / "b (2).txt"), "two");
        EXPECT_FALSE(std::filesystem::exists((m_dir / "b.txt").c_str()));
    }
}

// The free space of the download folder is shared: each stream, its files
// counting a fixed charge each, must fit beside a reserve (256 MB, or 1% of
// the file system when more) and beside what the receptions that run
// announced and have not yet received, and may take at most half of what
// is left, so that one stream never shuts every other out.
TEST_F(FTPTransferTest, TheFreeSpaceKeepsAReserveAndCountsTheOtherReceptions)
{
    constexpr std::int64_t MB = 1024 * 1024;
    constexpr std::int64_t kCharge = CReceptionQuota::kFileCharge;
    // A file system of 1 GB with 64 MB free beyond the reserve.
    const auto disk = [](const CString&) {
        return CFTPClient::DiskSpace{CFTPClient::kMinReserve + 64 * MB, 1024 * MB};
    };
    const auto start = [&](CFTPClient& receiver, const char* from) {
        receiver.SetDiskSpaceProbe(disk);
        receiver.Connect("127.0.0.168", m_dir.Path(), from);
    };
    const auto failure = [](Inbox& owner) {
        return owner.WaitFor(WM_FILE_RECEIVE_FAILED, -1, 10s)
                   ? owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text
                   : CString();
    };
    const auto refusal = [](std::int64_t announced, std::int64_t free) {
        return StringFormat(
            "There is not enough free space in the download folder: the sender announced %lld "
            "bytes and %lld are free",
            static_cast<long long>(announced), static_cast<long long>(free));
    };
    for (const std::int64_t announced : {CFTPClient::kMinReserve + 64 * MB, 40 * MB}) {
        // All the free space, or more than half of it: refused.
        RawSender peer(MakeFileHeader("all.bin", announced, 1, announced) + "x");
        Inbox owner;
        CFTPClient receiver(&owner.queue, "all");
        start(receiver, "127.0.0.169");
        EXPECT_EQ(failure(owner), refusal(announced, 32 * MB - kCharge));
    }
    // A stream of 20 MB holds its share; one of 30 MB, more than half of
    // what is left, is refused.
    RawSender firstPeer(MakeFileHeader("first.bin", 20 * MB, 1, 20 * MB) + "x");
    Inbox firstOwner;
    auto first = std::make_unique<CFTPClient>(&firstOwner.queue, "first");
    start(*first, "127.0.0.169");
    ASSERT_TRUE(Eventually([&] { return first->GetCurrentFileReceived() == 1; }, 10s));
    firstPeer.m_acceptor.close();
    {
        RawSender peer(MakeFileHeader("second.bin", 30 * MB, 1, 30 * MB) + "x");
        Inbox owner;
        CFTPClient receiver(&owner.queue, "second");
        start(receiver, "127.0.0.167");
        const std::int64_t firstHolds = 20 * MB - 1 + kCharge;
        EXPECT_EQ(failure(owner), refusal(30 * MB, (64 * MB - firstHolds) / 2 - kCharge));
    }
    // Once the first ends, its share is free again.
    first.reset();
    RawSender peer(MakeFileHeader("third.bin", 30 * MB, 1, 30 * MB) + "x");
    Inbox owner;
    CFTPClient receiver(&owner.queue, "third");
    start(receiver, "127.0.0.166");
    EXPECT_TRUE(Eventually([&] { return receiver.GetCurrentFileReceived() == 1; }, 10s));
    EXPECT_TRUE(owner.Of(WM_FILE_RECEIVE_FAILED).empty());
}

// Empty files cost no bytes but an inode each: a stream must leave the
// reserve of free inodes (4096, or 1% of them when more), and may take at
// most half of the rest, or it is refused before anything is written.
TEST_F(FTPTransferTest, TheFreeInodesKeepAReserve)
{
    const auto emptyFiles = [](int count) {
        std::string stream;
        for (int i = 0; i < count; ++i)
            stream += MakeFileHeader(StringFormat("e%d", i), 0, count, 0) + "<{[FT]}>";
        return stream + "<{[TT]}>";
    };
    // 100 inodes beyond the reserve: a stream may take 50.
    const auto disk = [](const CString&) {
        return CFTPClient::DiskSpace{1LL << 40, 1LL << 41, CReceptionQuota::kMinFreeFiles + 100, 100'000};
    };
    for (const int files : {51, 50}) {
        SCOPED_TRACE(files);
        TempDir dir;
        RawSender peer(emptyFiles(files));
        Inbox owner;
        CFTPClient receiver(&owner.queue, "m");
        receiver.SetDiskSpaceProbe(disk);
        receiver.Connect("127.0.0.168", dir.Path(), "127.0.0.169");
        ASSERT_TRUE(owner.WaitFor(
            [](const CUserMessage& m) {
                return m.message == WM_FILE_RECEIVE_FAILED || m.message == WM_FILE_RECEIVE_COMPLETE;
            },
            10s));
        if (files == 50) {
            EXPECT_EQ(FolderNames(dir.Path()).size(), 50u);
            continue;
        }
        ASSERT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED).size(), 1u);
        EXPECT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text,
                  "The download folder has room for no more than 50 new files: the sender announced 51");
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path().c_str()));
    }
}

// The same on a real file system of few inodes (a tmpfs of 4,300, mounted
// in a mount namespace of a copy of this test): streams of empty files take
// what is beyond the reserve (of the 203 free beyond it, 60 and 60, then
// the third is refused), never the reserve itself.
TEST_F(FTPTransferTest, AFileSystemOfFewInodesKeepsItsReserve)
{
    constexpr int kInodes = 4300;
    if (const char* folder = std::getenv("TW_FEW_INODES_FOLDER")) {
        const auto freeInodes = [&] {
            struct statvfs fs
            {
            };
            EXPECT_EQ(statvfs(folder, &fs), 0);
            return static_cast<std::int64_t>(fs.f_favail);
        };
        ASSERT_GT(freeInodes(), CReceptionQuota::kMinFreeFiles);
        // Streams of 60 empty files, one after another, until one is refused.
        int refused = 0;
        int completed = 0;
        for (int stream = 0; stream < 10 && refused == 0; ++stream) {
            std::string bytes;
            for (int i = 0; i < 60; ++i)
                bytes += MakeFileHeader(StringFormat("s%d-%d", stream, i), 0, 60, 0) + "<{[FT]}>";
            RawSender peer(bytes + "<{[TT]}>", false, "127.0.0.168");
            Inbox owner;
            CFTPClient receiver(&owner.queue, "m");
            receiver.Connect("127.0.0.168", folder, "127.0.0.169");
            ASSERT_TRUE(owner.WaitFor(
                [](const CUserMessage& m) {
                    return m.message == WM_FILE_RECEIVE_FAILED || m.message == WM_FILE_RECEIVE_COMPLETE;
                },
                10s));
            refused += static_cast<int>(owner.Of(WM_FILE_RECEIVE_FAILED).size());
            completed += static_cast<int>(owner.Of(WM_FILE_RECEIVE_COMPLETE).size());
        }
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(completed, 2);
        EXPECT_GE(freeInodes(), CReceptionQuota::kMinFreeFiles);
        return;
    }
    const CString folder = m_dir / "few";
    std::filesystem::create_directory(folder.c_str());
    const CString command =
        StringFormat("unshare -m sh -c 'mount -t tmpfs -o size=1g,nr_inodes=%d tmpfs \"$1\" && "
                     "TW_FEW_INODES_FOLDER=\"$1\" exec \"$2\" "
                     "--gtest_filter=FTPTransferTest.AFileSystemOfFewInodesKeepsItsReserve' "
                     "sh '%s' /proc/%d/exe",
                     kInodes, folder.c_str(), static_cast<int>(getpid()));
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
}

// One address brings in at most so many files over time, across its
// streams; a real sender's folder of a few hundred files, from another
// address, still arrives whole.
TEST_F(FTPTransferTest, OneAddressBringsInABoundedNumberOfFiles)
{
    constexpr int kAllowed = CReceptionQuota::kFilesPerAddress;
    const auto emptyFiles = [](int count, const char* prefix) {
        std::string stream;
        for (int i = 0; i < count; ++i)
            stream += MakeFileHeader(StringFormat("%s%d", prefix, i), 0, count, 0) + "<{[FT]}>";
        return stream + "<{[TT]}>";
    };
    const auto receive = [&](const std::string& stream, const CString& folder) {
        RawSender peer(stream, false, "127.0.0.165");
        Inbox owner;
        CFTPClient receiver(&owner.queue, "m");
        receiver.Connect("127.0.0.165", folder, "127.0.0.169");
        EXPECT_TRUE(owner.WaitFor(
            [](const CUserMessage& m) {
                return m.message == WM_FILE_RECEIVE_FAILED || m.message == WM_FILE_RECEIVE_COMPLETE;
            },
            30s));
        return owner.Of(WM_FILE_RECEIVE_FAILED).empty()
                   ? CString()
                   : owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text;
    };
    std::filesystem::create_directory((m_dir / "flood").c_str());
    EXPECT_EQ(receive(emptyFiles(kAllowed - 100, "a"), m_dir / "flood"), "");
    EXPECT_EQ(receive(emptyFiles(200, "b"), m_dir / "flood"),
              StringFormat("The sender's address brought in %d files within 10 minutes: no more are taken "
                           "from it for now",
                           kAllowed));
    EXPECT_EQ(FolderNames(m_dir / "flood").size(), static_cast<std::size_t>(kAllowed));

    // A real sender's folder of 300 files.
    constexpr int kFolder = 300;
    std::filesystem::create_directory((m_dir / "out").c_str());
    std::filesystem::create_directory((m_dir / "down").c_str());
    CStringList paths;
    CStringList names;
    for (int i = 0; i < kFolder; ++i) {
        const CString name = StringFormat("note%03d.txt", i);
        WriteFile(m_dir / "out" + "/" + name, "note");
        paths.AddTail(m_dir / "out" + "/" + name);
        names.AddTail(name);
    }
    Inbox sender;
    CFTPServer server(&sender.queue, "127.0.0.160");
    ASSERT_EQ(server.GetListenResult(), 0);
    server.SetPauses(ShortPauses());
    ASSERT_TRUE(server.Offer(List({"127.0.0.163"}), paths, names));
    Inbox owner;
    CFTPClient receiver(&owner.queue, "folder");
    receiver.Connect("127.0.0.160", m_dir / "down", "127.0.0.163");
    ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_COMPLETE, -1, 60s));
    EXPECT_EQ(FolderNames(m_dir / "down").size(), static_cast<std::size_t>(kFolder));
}

// The same on the real file system: a stream announcing nearly all of the
// free space is refused.
TEST_F(FTPTransferTest, AStreamThatWouldLeaveLessThanTheReserveIsRefused)
{
    struct statvfs fs
    {
    };
    ASSERT_EQ(statvfs(m_dir.Path().c_str(), &fs), 0);
    const auto free = static_cast<std::int64_t>(fs.f_bavail * fs.f_frsize);
    const std::int64_t announced = std::max<std::int64_t>(1, free - CFTPClient::kMinReserve / 2);
    RawSender peer(MakeFileHeader("big.bin", announced, 1, announced) + "x");
    Inbox owner;
    CFTPClient receiver(&owner.queue, "m");
    receiver.Connect("127.0.0.168", m_dir.Path(), "127.0.0.169");
    ASSERT_TRUE(owner.WaitFor(WM_FILE_RECEIVE_FAILED, -1, 10s));
    EXPECT_EQ(owner.Of(WM_FILE_RECEIVE_FAILED)[0]->Payload<CFileReceiveFailure>()->text.Find(
                  "There is not enough free space in the download folder"),
              0);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path().c_str()));
}

} // namespace
