// Three real copies of the program pass files: Kim on 127.0.0.120 attaches
// files to a message for Ann (127.0.0.121) and Bo (127.0.0.122), both answer
// the offer, Kim confirms the recipients and each of them fetches the files
// over TCP into its download folder. Besides the whole transfer: Kim stops a
// running send, and a file that cannot be read fails the send. A message to
// an e-mail address goes, with its files, to a real SMTP server on
// 127.0.0.124 port 2525. Kim on 127.0.0.125 loses one of two recipients
// (127.0.0.126, 127.0.0.127) in the middle of a large file: killed, closed,
// stopped by its user, or with its window closed. A sender whose header names
// another address (127.0.0.130) than the one it sends from (127.0.0.129)
// gives its files to a copy on 127.0.0.128. A sender on 127.0.0.132 sends a
// copy on 127.0.0.131 two messages with files under one id.
#include "ControlledCopy.h"

#include "tests/support/TempDir.h"

#include "transfercore/FTPClient.h"
#include "transfercore/FTPServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using e2e::Copy;
using e2e::StartsWith;

namespace {

QByteArray Sha256(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Random bytes with the stream's tags among them, at the start, in the
// middle and at the end.
std::string RandomData(std::size_t size)
{
    std::mt19937 random(7);
    std::string data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(random() & 0xFF);
    for (const std::size_t at : {std::size_t{0}, size / 3, size / 2, size - 8})
        data.replace(at, 8, at % 2 == 0 ? "<{[FT]}>" : "<{[TT]}>");
    data.replace(size / 4, 16, "<{[TT]}><{[FT]}>");
    return data;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The SMTP server of the e-mail tests, writing what it takes into a folder.
class SmtpServer
{
public:
    explicit SmtpServer(fs::path folder) : m_folder(std::move(folder)) { fs::create_directories(m_folder); }
    ~SmtpServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Start(const char* address)
    {
        int out[2];
        if (::pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string folder = m_folder.string();
        const char* argv[] = {"/usr/bin/python3", SMTP_TEST_SERVER, address, "2525", folder.c_str(), nullptr};
        const int spawned =
            posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c;
        while (spawned == 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        return spawned == 0 && line == "ready";
    }
    // What the server read from its n-th message, once it is there. The
    // server writes the summary last, and under its name only when whole.
    std::string Summary(int n)
    {
        const fs::path path = m_folder / (std::to_string(n) + ".txt");
        Eventually([&] { return fs::exists(path); }, 20s);
        return ReadAll(path);
    }
    std::string Attachment(int n, const std::string& name)
    {
        return ReadAll(m_folder / (std::to_string(n) + "-" + name));
    }

private:
    fs::path m_folder;
    pid_t m_pid = 0;
};

// One datagram to a copy's control-tag port, from an address of our choice.
bool SendTag(const char* from, const char* to, const std::string& text)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &at.sin_addr);
    bool sent = ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(7872);
    ::inet_pton(AF_INET, to, &target.sin_addr);
    sent = sent && ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&target),
                            sizeof target) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return sent;
}

// Kim sends, Ann and Bo receive: three copies on addresses of the test's choosing.
class TransferCopies : public ::testing::Test
{
protected:
    TransferCopies(std::string kim, std::string ann, std::string bo)
        : m_kimAddress(std::move(kim)), m_annAddress(std::move(ann)), m_boAddress(std::move(bo))
    {
    }

    void SetUp() override
    {
        m_kim = std::make_unique<Copy>(m_dir.Path().c_str(), m_kimAddress, "E2E-KIM", "Kim",
                                       m_annAddress + "," + m_boAddress);
        m_ann = std::make_unique<Copy>(m_dir.Path().c_str(), m_annAddress, "E2E-ANN", "Ann", m_kimAddress);
        m_bo = std::make_unique<Copy>(m_dir.Path().c_str(), m_boAddress, "E2E-BO", "Bo", m_kimAddress);
        for (Copy* copy : Copies()) {
            const bool started = copy->Start(TW_PROGRAM);
            m_started.push_back(copy);
            ASSERT_TRUE(started) << copy->Process().Transcript();
        }
    }

    void TearDown() override
    {
        for (Copy* copy : m_started) {
            EXPECT_EQ(copy->Close(), 0) << copy->Process().Transcript();
        }
    }

    std::vector<Copy*> Copies() { return {m_kim.get(), m_ann.get(), m_bo.get()}; }

    fs::path WriteSource(const std::string& name, const std::string& data)
    {
        const fs::path path = fs::path(m_dir.Path().c_str()) / "source" / name;
        e2e::WriteFile(path, data);
        return path;
    }

    // Kim sends a message with these files to Ann and Bo by computer name
    // and confirms both recipients once they have answered the offer.
    void OfferToBoth(const std::vector<fs::path>& files)
    {
        for (const fs::path& file : files)
            m_kim->Command("attach " + file.string());
        m_kim->Command("network E2E-ANN,E2E-BO");
        m_kim->Command("title Files");
        m_kim->Command("body here they come");
        m_kim->Command("send");
        const auto offer = m_kim->WaitFor("offer ", 2);
        ASSERT_EQ(offer.size(), 2u) << m_kim->Process().Transcript();
        EXPECT_TRUE(m_kim->WaitForModal("CFileTransferDlg"));
        const std::vector<std::string> expected = {"offer Ann|" + m_annAddress, "offer Bo|" + m_boAddress};
        std::vector<std::string> sorted = offer;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expected);
        m_kim->Command("modal-ok");
    }

    std::string m_kimAddress;
    std::string m_annAddress;
    std::string m_boAddress;
    TempDir m_dir;
    std::unique_ptr<Copy> m_kim;
    std::unique_ptr<Copy> m_ann;
    std::unique_ptr<Copy> m_bo;
    std::vector<Copy*> m_started;
};

class FileTransferTest : public TransferCopies
{
protected:
    FileTransferTest() : TransferCopies("127.0.0.120", "127.0.0.121", "127.0.0.122") {}
};

} // namespace

TEST_F(FileTransferTest, FourFilesArriveWholeAtBothRecipients)
{
    const std::vector<fs::path> files = {
        WriteSource("empty.bin", ""),
        WriteSource("one.txt", "x"),
        WriteSource("five thousand.dat", RandomData(5000)),
        WriteSource("large.bin", RandomData(3 * 1024 * 1024 + 17)),
    };
    OfferToBoth(files);

    // The progress window has a row for each recipient.
    const auto rows = m_kim->WaitFor("sendrow ", 2);
    ASSERT_EQ(rows.size(), 2u) << m_kim->Process().Transcript();
    // In the order the recipients answered.
    std::vector<std::string> addresses;
    for (const std::string& row : rows)
        addresses.push_back(row.substr(row.rfind('|') + 1));
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<std::string>{"127.0.0.121", "127.0.0.122"}));

    // The received windows show the progress while the files arrive.
    for (Copy* recipient : {m_ann.get(), m_bo.get()})
        EXPECT_EQ(recipient->WaitFor("filearea progress label=TOTAL|count=[", 1, 60s).size(), 1u)
            << recipient->Process().Transcript();

    for (Copy* recipient : {m_ann.get(), m_bo.get()}) {
        const auto done = recipient->WaitFor("files 0 state=1", 1, 120s);
        ASSERT_EQ(done.size(), 1u) << recipient->Process().Transcript();
        EXPECT_EQ(done[0],
                  "files 0 state=1|count=4|receiving=0|names=empty.bin,one.txt,five thousand.dat,large.bin");
        const fs::path down = fs::path(recipient->Home()) / "Down";
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            ASSERT_TRUE(fs::exists(down / file.filename()));
            EXPECT_EQ(fs::file_size(down / file.filename()), fs::file_size(file));
            EXPECT_EQ(Sha256(down / file.filename()), Sha256(file));
        }
        EXPECT_EQ(recipient->Process().CountLines("tandemwisp: box"), 0) << recipient->Process().Transcript();
        EXPECT_TRUE(recipient->Lines("notice ").empty());
        // Then the list of the four files.
        EXPECT_EQ(recipient->Lines("filearea list=4").size(), 1u);
    }
    // Every row ended well: the progress window closes by itself.
    EXPECT_TRUE(m_kim->Until([&] { return m_kim->Lines("sending ").empty(); }, 60s))
        << m_kim->Process().Transcript();
}

TEST_F(FileTransferTest, TheSenderStopsARunningSend)
{
    OfferToBoth({WriteSource("large.bin", RandomData(8 * 1024 * 1024))});
    // Both recipients are receiving: the stop reaches both.
    for (Copy* recipient : {m_ann.get(), m_bo.get()})
        ASSERT_EQ(recipient->WaitFor("files 0 state=0|count=0|receiving=1", 1).size(), 1u)
            << recipient->Process().Transcript();
    ASSERT_EQ(m_kim->WaitFor("sending busy=1", 1).size(), 1u);
    // Meanwhile a new message with files is refused.
    m_kim->Command("attach " + WriteSource("more.bin", "more").string());
    m_kim->Send("127.0.0.121", "More", "later");
    EXPECT_TRUE(
        m_kim->Process()
            .WaitForLine("tandemwisp: box Already file transfering. Try again after transfer.", 1, 10s)
            .has_value())
        << m_kim->Process().Transcript();
    m_kim->Command("files-stop");
    for (Copy* recipient : {m_ann.get(), m_bo.get()}) {
        const auto ended = recipient->WaitFor("files 0 state=1", 1);
        ASSERT_EQ(ended.size(), 1u) << recipient->Process().Transcript();
        EXPECT_NE(ended[0].find("|receiving=0|"), std::string::npos) << ended[0];
        EXPECT_EQ(recipient->Process().CountLines("tandemwisp: box"), 0) << recipient->Process().Transcript();
    }
    EXPECT_TRUE(m_kim->Lines("sending ").empty());
    EXPECT_TRUE(m_kim->Lines("sendrow ").empty());
}

TEST_F(FileTransferTest, AFileThatCannotBeReadFailsTheSendAtBothRecipients)
{
    const fs::path broken = WriteSource("broken.bin", "soon a folder");
    const fs::path good = WriteSource("good.bin", RandomData(5000));
    for (const fs::path& file : {good, broken})
        m_kim->Command("attach " + file.string());
    // Attached as a file (the dump answers once both are attached), a folder
    // by the time it is read.
    m_kim->Dump();
    fs::remove(broken);
    fs::create_directory(broken);
    m_kim->Command("network E2E-ANN,E2E-BO");
    m_kim->Command("title Broken");
    m_kim->Command("body one of them");
    m_kim->Command("send");
    ASSERT_EQ(m_kim->WaitFor("offer ", 2).size(), 2u) << m_kim->Process().Transcript();
    m_kim->Command("modal-ok");

    for (Copy* recipient : {m_ann.get(), m_bo.get()}) {
        const auto ended = recipient->WaitFor("files 0 state=1", 1, 60s);
        ASSERT_EQ(ended.size(), 1u) << recipient->Process().Transcript();
        EXPECT_NE(ended[0].find("|receiving=0|"), std::string::npos) << ended[0];
        // The good file came first and stays.
        EXPECT_EQ(Sha256(fs::path(recipient->Home()) / "Down" / "good.bin"), Sha256(good));
        // The recipient was told, by the sender's failure tag or by the broken stream.
        EXPECT_FALSE(recipient->WaitFor("notice ", 1, 10s).empty()) << recipient->Process().Transcript();
    }
    // Kim's rows ended failed; the window stays until Ok.
    const auto rows = m_kim->WaitFor("sendrow ", 2);
    ASSERT_EQ(rows.size(), 2u) << m_kim->Process().Transcript();
    std::vector<std::string> failed;
    m_kim->Until([&] {
        failed = m_kim->Lines("sendrow ");
        std::erase_if(failed,
                      [](const std::string& row) { return row.find("state=3") == std::string::npos; });
        return failed.size() >= 2;
    });
    EXPECT_EQ(failed.size(), 2u) << m_kim->Process().Transcript();
    EXPECT_EQ(m_kim->Lines("sending busy=0").size(), 1u);
}

TEST_F(FileTransferTest, ARecipientThatDropsTheOfferLeavesTheReview)
{
    const fs::path file = WriteSource("note.txt", "only for Ann");
    m_kim->Command("attach " + file.string());
    m_kim->Command("network E2E-ANN,E2E-BO");
    m_kim->Command("title Note");
    m_kim->Command("body one file");
    m_kim->Command("send");
    ASSERT_EQ(m_kim->WaitFor("offer ", 2).size(), 2u) << m_kim->Process().Transcript();
    // Bo drops the message before Kim confirms (the tag a copy sends then).
    ASSERT_TRUE(SendTag("127.0.0.122", "127.0.0.120", "<{[TAG]}>CT:127.0.0.122"));
    m_kim->Until([&] { return m_kim->Lines("offer ").size() == 1; });
    EXPECT_EQ(m_kim->Lines("offer "), (std::vector<std::string>{"offer Ann|127.0.0.121"}));
    m_kim->Command("modal-ok");

    ASSERT_EQ(m_ann->WaitFor("files 0 state=1", 1, 60s).size(), 1u) << m_ann->Process().Transcript();
    EXPECT_EQ(ReadAll(fs::path(m_ann->Home()) / "Down" / "note.txt"), "only for Ann");
    // Ann's window lists the file that arrived.
    EXPECT_EQ(m_ann->Lines("filearea list=1").size(), 1u);
    // Bo was never offered the files.
    EXPECT_EQ(m_bo->Lines("files 0 state=0|count=0|receiving=0|").size(), 1u) << m_bo->Process().Transcript();
    EXPECT_FALSE(fs::exists(fs::path(m_bo->Home()) / "Down" / "note.txt"));
}

namespace {

// Kim on 127.0.0.125 sends a large file to Ann (127.0.0.126) and Bo
// (127.0.0.127); one of them goes away in the middle of it.
class DroppedRecipientTest : public TransferCopies
{
protected:
    static constexpr std::size_t kLargeSize = 48 * 1024 * 1024 + 5;

    DroppedRecipientTest() : TransferCopies("127.0.0.125", "127.0.0.126", "127.0.0.127") {}

    static fs::path Downloaded(Copy& copy, const std::string& name)
    {
        return fs::path(copy.Home()) / "Down" / name;
    }

    // The files a reception is writing in that folder, under their
    // temporary names.
    static std::vector<fs::path> PartFiles(const fs::path& folder)
    {
        std::vector<fs::path> parts;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (StartsWith(entry.path().filename().string(), CFTPClient::kPartPrefix))
                parts.push_back(entry.path());
        return parts;
    }

    // Stops the copy (SIGSTOP) once part of the file is written, so that it
    // is held in the middle of the transfer: it neither reads nor answers.
    // The part written then, or 0 when the file never began or was already
    // whole. Until it is whole the file is written under a temporary name
    // beside the name it takes.
    static std::uintmax_t FreezeMidFile(Copy& copy, const fs::path& whole)
    {
        std::error_code error;
        fs::path file;
        const bool begun = Eventually(
            [&] {
                copy.Process().TakeOutput();
                const std::vector<fs::path> parts = PartFiles(whole.parent_path());
                file = parts.empty() ? fs::path() : parts.front();
                const std::uintmax_t size = parts.size() == 1 ? fs::file_size(file, error) : 0;
                return !error && size > 0;
            },
            120s);
        if (!begun)
            return 0;
        copy.Process().Signal(SIGSTOP);
        const std::uintmax_t held = fs::file_size(file, error);
        return !error && held < kLargeSize ? held : 0;
    }

    // Kim's progress row of that address: "state=..|pos=..|address".
    std::string RowOf(const std::string& address)
    {
        for (const std::string& row : m_kim->Lines("sendrow "))
            if (row.size() > address.size() &&
                row.compare(row.size() - address.size(), address.size(), address) == 0)
                return row.substr(row.find(' ', std::string("sendrow ").size()) + 1);
        return {};
    }

    // Waits until Kim's send is over (no row running any more).
    bool WaitForSendOver()
    {
        return m_kim->WaitFor("sending busy=0", 1, 60s).size() == 1 || m_kim->Lines("sending ").empty();
    }
};

} // namespace

TEST_F(DroppedRecipientTest, AKilledRecipientFailsAloneAndCanBeOfferedFilesAgain)
{
    const fs::path large = WriteSource("large.bin", RandomData(kLargeSize));
    OfferToBoth({large});
    ASSERT_GT(FreezeMidFile(*m_ann, Downloaded(*m_ann, "large.bin")), 0u) << m_ann->Process().Transcript();

    // While Ann reads nothing, Bo still gets the whole file and Kim answers.
    const auto done = m_bo->WaitFor("files 0 state=1", 1, 120s);
    ASSERT_EQ(done.size(), 1u) << m_bo->Process().Transcript();
    EXPECT_EQ(done[0], "files 0 state=1|count=1|receiving=0|names=large.bin");
    EXPECT_EQ(Sha256(Downloaded(*m_bo, "large.bin")), Sha256(large));
    EXPECT_EQ(m_kim->WaitFor("sendrow ", 2).size(), 2u) << m_kim->Process().Transcript();

    // Ann's copy dies in the middle of the file: no file cut short stands
    // under its name, then or after the next start.
    m_ann->Process().Signal(SIGKILL);
    EXPECT_EQ(m_ann->Process().WaitForExit(), -SIGKILL);
    EXPECT_FALSE(fs::exists(Downloaded(*m_ann, "large.bin")));
    EXPECT_EQ(PartFiles(Downloaded(*m_ann, "")).size(), 1u);
    ASSERT_TRUE(WaitForSendOver()) << m_kim->Process().Transcript();
    EXPECT_TRUE(StartsWith(RowOf(m_annAddress), "state=3|")) << RowOf(m_annAddress);
    EXPECT_TRUE(StartsWith(RowOf(m_boAddress), "state=2|")) << RowOf(m_boAddress);
    // Its row says so; no box stops Kim.
    EXPECT_EQ(m_kim->Process().CountLines("tandemwisp: box"), 0) << m_kim->Process().Transcript();

    // Kim goes on: a pop-up reaches Bo.
    m_kim->Send(m_boAddress, "After", "the drop");
    EXPECT_EQ(m_bo->WaitFor("record title=After|", 1).size(), 1u) << m_bo->Process().Transcript();

    // Ann starts again, without what her reception left, and takes the next offer.
    ASSERT_TRUE(m_ann->Start(TW_PROGRAM)) << m_ann->Process().Transcript();
    EXPECT_TRUE(PartFiles(Downloaded(*m_ann, "")).empty());
    EXPECT_FALSE(fs::exists(Downloaded(*m_ann, "large.bin")));
    const fs::path note = WriteSource("again.txt", "the next file");
    m_kim->Command("attach " + note.string());
    m_kim->Send(m_annAddress, "Again", "one more");
    ASSERT_EQ(m_kim->WaitFor("offer Ann|" + m_annAddress, 1).size(), 1u) << m_kim->Process().Transcript();
    m_kim->Command("modal-ok");
    const auto again = m_ann->WaitFor("files 0 state=1", 1, 60s);
    ASSERT_EQ(again.size(), 1u) << m_ann->Process().Transcript();
    EXPECT_EQ(again[0], "files 0 state=1|count=1|receiving=0|names=again.txt");
    EXPECT_EQ(ReadAll(Downloaded(*m_ann, "again.txt")), "the next file");
    EXPECT_EQ(m_ann->Process().CountLines("tandemwisp: box"), 0) << m_ann->Process().Transcript();
}

TEST_F(DroppedRecipientTest, ARecipientThatHidesItsWindowOrStopsLeavesTheOtherWhole)
{
    const fs::path large = WriteSource("large.bin", RandomData(kLargeSize));
    OfferToBoth({large});
    // Ann closes her received window: the files still come.
    ASSERT_EQ(m_ann->WaitFor("files 0 state=0|count=0|receiving=1", 1).size(), 1u)
        << m_ann->Process().Transcript();
    m_ann->Command("receive-close");
    EXPECT_EQ(m_ann->WaitFor("window visible=0", 1).size(), 1u);

    // Bo stops his reception in the middle of the file (held there while
    // the stop is given).
    const std::uintmax_t part = FreezeMidFile(*m_bo, Downloaded(*m_bo, "large.bin"));
    ASSERT_GT(part, 0u) << m_bo->Process().Transcript();
    m_bo->Command("receive-stop");
    m_bo->Process().Signal(SIGCONT);
    const auto stopped = m_bo->WaitFor("files 0 state=1", 1, 60s);
    ASSERT_EQ(stopped.size(), 1u) << m_bo->Process().Transcript();
    // The message stays with the part that arrived, listed in the window
    // under a name that says it is partial: never under the whole file's.
    EXPECT_EQ(stopped[0], "files 0 state=1|count=1|receiving=0|names=large.bin.partial");
    EXPECT_LT(fs::file_size(Downloaded(*m_bo, "large.bin.partial")), kLargeSize);
    EXPECT_FALSE(fs::exists(Downloaded(*m_bo, "large.bin")));
    EXPECT_EQ(m_bo->Lines("filearea list=1").size(), 1u);
    EXPECT_EQ(m_bo->Process().CountLines("tandemwisp: box"), 0) << m_bo->Process().Transcript();

    const auto done = m_ann->WaitFor("files 0 state=1", 1, 120s);
    ASSERT_EQ(done.size(), 1u) << m_ann->Process().Transcript();
    EXPECT_EQ(done[0], "files 0 state=1|count=1|receiving=0|names=large.bin");
    EXPECT_EQ(Sha256(Downloaded(*m_ann, "large.bin")), Sha256(large));
    EXPECT_EQ(m_ann->Process().CountLines("tandemwisp: box"), 0) << m_ann->Process().Transcript();

    ASSERT_TRUE(WaitForSendOver()) << m_kim->Process().Transcript();
    EXPECT_TRUE(StartsWith(RowOf(m_boAddress), "state=3|")) << RowOf(m_boAddress);
    EXPECT_TRUE(StartsWith(RowOf(m_annAddress), "state=2|")) << RowOf(m_annAddress);
    EXPECT_EQ(m_kim->Process().CountLines("tandemwisp: box"), 0) << m_kim->Process().Transcript();
}

TEST_F(DroppedRecipientTest, ARecipientClosedInTheMiddleOfAFileEndsCleanly)
{
    const fs::path large = WriteSource("large.bin", RandomData(kLargeSize));
    OfferToBoth({large});
    ASSERT_GT(FreezeMidFile(*m_ann, Downloaded(*m_ann, "large.bin")), 0u) << m_ann->Process().Transcript();
    // Ann's user closes the program while the file comes.
    m_ann->Process().Signal(SIGTERM);
    m_ann->Process().Signal(SIGCONT);
    EXPECT_EQ(m_ann->Process().WaitForExit(), 0) << m_ann->Process().Transcript();
    std::erase(m_started, m_ann.get());

    const auto done = m_bo->WaitFor("files 0 state=1", 1, 120s);
    ASSERT_EQ(done.size(), 1u) << m_bo->Process().Transcript();
    EXPECT_EQ(Sha256(Downloaded(*m_bo, "large.bin")), Sha256(large));
    ASSERT_TRUE(WaitForSendOver()) << m_kim->Process().Transcript();
    // Ann's copy may take the rest of the file while it closes; when it
    // did not, the part it held is not left behind as if whole, and only its
    // row failed.
    const fs::path annFile = Downloaded(*m_ann, "large.bin");
    if (fs::exists(annFile)) {
        EXPECT_EQ(Sha256(annFile), Sha256(large));
    } else {
        EXPECT_TRUE(StartsWith(RowOf(m_annAddress), "state=3|")) << RowOf(m_annAddress);
        EXPECT_TRUE(StartsWith(RowOf(m_boAddress), "state=2|")) << RowOf(m_boAddress);
    }
    EXPECT_EQ(m_kim->Process().CountLines("tandemwisp: box"), 0) << m_kim->Process().Transcript();
}

TEST(EmailSendTest, AMessageToAnAddressGoesAsMailWithItsFiles)
{
    TempDir dir;
    SmtpServer server(fs::path(dir.Path().c_str()) / "mail");
    ASSERT_TRUE(server.Start("127.0.0.124"));
    Copy kim(dir.Path().c_str(), "127.0.0.123", "E2E-KIM", "Kim", "127.0.0.125",
             "[PersonalInfo]\nEMail=kim@example.org\nSMTP=127.0.0.124:2525\n");
    ASSERT_TRUE(kim.Start(TW_PROGRAM)) << kim.Process().Transcript();
    const fs::path file = fs::path(dir.Path().c_str()) / "report.bin";
    e2e::WriteFile(file, RandomData(70000));
    kim.Command("attach " + file.string());
    kim.Send("ann@example.org", "Report", "attached\\nsee it");

    const std::string summary = server.Summary(1);
    EXPECT_NE(summary.find("from=kim@example.org"), std::string::npos) << summary;
    EXPECT_NE(summary.find("rcpt=ann@example.org"), std::string::npos) << summary;
    EXPECT_NE(summary.find("subject=Report"), std::string::npos) << summary;
    EXPECT_NE(summary.find("body=attached\\nsee it"), std::string::npos) << summary;
    EXPECT_EQ(server.Attachment(1, "report.bin"), ReadAll(file));
    // No copy was reached: no file offer, and nothing went wrong.
    EXPECT_TRUE(kim.Lines("offer ").empty());
    EXPECT_EQ(kim.Process().CountLines("tandemwisp: box"), 0) << kim.Process().Transcript();
    EXPECT_EQ(kim.Close(), 0) << kim.Process().Transcript();
}

// A sender whose header names another address than the one it sends from
// (a copy with a configured address that is not its own): the files are
// taken from the address its datagrams came from, and the received message
// still shows the header's address.
TEST(FileFromAnotherAddressTest, TheFilesComeFromTheAddressTheMessageCameFrom)
{
    TempDir dir;
    Copy ann(dir.Path().c_str(), "127.0.0.128", "E2E-ANN", "Ann", "127.0.0.129");
    ASSERT_TRUE(ann.Start(TW_PROGRAM)) << ann.Process().Transcript();
    const fs::path file = fs::path(dir.Path().c_str()) / "note.txt";
    e2e::WriteFile(file, "from the sending address");

    // The file sender listens on the address the datagrams come from.
    std::unique_ptr<CFTPServer> sender;
    {
        ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.129");
        sender = std::make_unique<CFTPServer>(nullptr, "127.0.0.129");
    }
    ASSERT_EQ(sender->GetListenResult(), 0);
    sender->SetPauses({1ms, 1ms, 1ms, 1ms});
    CStringList recipients;
    recipients.AddTail("127.0.0.128");
    CStringList paths;
    paths.AddTail(file.c_str());
    CStringList names;
    names.AddTail("note.txt");
    ASSERT_TRUE(sender->Offer(recipients, paths, names));

    const std::string packet = "[{<TI:101010 PI:127.0.0.130@101010 FA: 0 IP:127.0.0.130 CN:ELSEWHERE US:Lee "
                               "TL: 5 MT:Files TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]for you";
    ASSERT_TRUE(SendTag("127.0.0.129", "127.0.0.128", packet));
    ASSERT_EQ(ann.WaitFor("files 0 state=0", 1, 30s).size(), 1u) << ann.Process().Transcript();
    ASSERT_TRUE(SendTag("127.0.0.129", "127.0.0.128", "<{[TAG]}>SC:127.0.0.130@101010"));

    const auto done = ann.WaitFor("files 0 state=1", 1, 60s);
    ASSERT_EQ(done.size(), 1u) << ann.Process().Transcript();
    EXPECT_EQ(done[0], "files 0 state=1|count=1|receiving=0|names=note.txt");
    EXPECT_EQ(ReadAll(fs::path(ann.Home()) / "Down" / "note.txt"), "from the sending address");
    EXPECT_EQ(ann.Process().CountLines("tandemwisp: box"), 0) << ann.Process().Transcript();
    EXPECT_EQ(ann.Close(), 0) << ann.Process().Transcript();
}

// A sender on 127.0.0.132 sends two messages with files to a copy on
// 127.0.0.131 under one id (the id holds the time of day to the second, so
// two sends within a second share it, and so do sends at the same time on
// two days). Each message gets the files of its own offer: the second
// offer's start makes the copy connect again, and neither message takes the
// other's files.
TEST(OneIdTwoOffersTest, TwoOffersOfOneSenderUnderOneIdBothArriveWhole)
{
    TempDir dir;
    Copy ann(dir.Path().c_str(), "127.0.0.131", "E2E-ANN", "Ann", "127.0.0.132");
    ASSERT_TRUE(ann.Start(TW_PROGRAM)) << ann.Process().Transcript();
    std::unique_ptr<CFTPServer> sender;
    {
        ScopedEnv address("TANDEMWISP_ADDRESS", "127.0.0.132");
        sender = std::make_unique<CFTPServer>(nullptr, "127.0.0.132");
    }
    ASSERT_EQ(sender->GetListenResult(), 0);
    sender->SetPauses({1ms, 1ms, 1ms, 1ms});
    const fs::path first = fs::path(dir.Path().c_str()) / "first.txt";
    const fs::path second = fs::path(dir.Path().c_str()) / "second.bin";
    e2e::WriteFile(first, "the first message's file");
    e2e::WriteFile(second, RandomData(200000));
    const auto offer = [&](const fs::path& file) {
        CStringList recipients;
        recipients.AddTail("127.0.0.131");
        CStringList paths;
        paths.AddTail(file.c_str());
        CStringList names;
        names.AddTail("note.txt");
        return sender->Offer(recipients, paths, names);
    };
    const auto packet = [](const std::string& title, const std::string& body) {
        return "[{<TI:101010 PI:127.0.0.132@101010 FA: 0 IP:127.0.0.132 CN:SENDER US:Lee TL: " +
               std::to_string(title.size()) + " MT:" + title + " TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]" +
               body;
    };

    ASSERT_TRUE(SendTag("127.0.0.132", "127.0.0.131", packet("First", "one")));
    ASSERT_EQ(ann.WaitFor("files 0 state=0", 1, 30s).size(), 1u) << ann.Process().Transcript();
    ASSERT_TRUE(offer(first));
    ASSERT_TRUE(SendTag("127.0.0.132", "127.0.0.131", "<{[TAG]}>SC:127.0.0.132@101010"));
    const auto firstDone = ann.WaitFor("files 0 state=1", 1, 60s);
    ASSERT_EQ(firstDone.size(), 1u) << ann.Process().Transcript();
    EXPECT_EQ(firstDone[0], "files 0 state=1|count=1|receiving=0|names=note.txt");

    ASSERT_TRUE(SendTag("127.0.0.132", "127.0.0.131", packet("Second", "two")));
    ASSERT_EQ(ann.WaitFor("files 1 state=0", 1, 30s).size(), 1u) << ann.Process().Transcript();
    ASSERT_TRUE(offer(second));
    ASSERT_TRUE(SendTag("127.0.0.132", "127.0.0.131", "<{[TAG]}>SC:127.0.0.132@101010"));
    const auto secondDone = ann.WaitFor("files 1 state=1", 1, 60s);
    ASSERT_EQ(secondDone.size(), 1u) << ann.Process().Transcript();
    EXPECT_EQ(secondDone[0], "files 1 state=1|count=1|receiving=0|names=note (2).txt");
    // The first message still lists only its own file.
    EXPECT_EQ(ann.Lines("files 0 ").back(), "files 0 state=1|count=1|receiving=0|names=note.txt");

    const fs::path down = fs::path(ann.Home()) / "Down";
    EXPECT_EQ(ReadAll(down / "note.txt"), "the first message's file");
    EXPECT_EQ(Sha256(down / "note (2).txt"), Sha256(second));
    EXPECT_EQ(ann.Process().CountLines("tandemwisp: box"), 0) << ann.Process().Transcript();
    EXPECT_EQ(ann.Close(), 0) << ann.Process().Transcript();
}
