// Twenty real copies on 127.0.0.220 to 127.0.0.239 live together for a
// while, each with the other nineteen as buddies (so every buddy window polls
// them for presence), while:
//
// - each copy sends a pop-up that asks for a receipt about once a second, in
//   turn to three of the others;
// - four of them (the first four addresses) sit in a chat room and each says
//   a line every few seconds;
// - every minute one copy offers a small file to another, checked by SHA-256
//   when it has arrived;
// - a plain socket on 127.0.0.240 throws malformed datagrams at every port of
//   every copy (pop-ups, presence, private chat, mailslot, name service, room
//   discovery and the first room ports) and opens TCP connections to the
//   file port that send garbage, at a modest rate;
// - every minute one copy (another each time, never one of the chat room) is
//   killed with SIGKILL and started again in the same folders;
// - every minute each copy deletes the pop-ups it received.
//
// A copy's receipts are told apart by send: a send clears the confirm list and
// only the recipient of the latest send can add a line to it, so the receipt
// lines a copy prints between one send and its next belong to the first. A
// pop-up counts as lost when its sender and its recipient were up from the
// send until the sender's next send and no receipt came; one whose recipient
// or sender was killed in that time is left out (excused).
//
// Prints per copy the pop-ups sent, receipted, lost and excused, the files it
// offered and those that arrived intact or corrupted (or never), the resident
// memory and the copy's own part of it after start, after a warm-up of 40 s
// (for a copy not killed by then) and at the end (after its received pop-ups
// are deleted), its restarts and its processor seconds (over all its
// processes); then the totals, the memory of the copies never killed minute by
// minute, the chat room's lines and the goals.
//
// A datagram without a header is a pop-up whose body is all of it, so the
// malformed datagrams show as pop-ups of random characters from every script.
// Laying them out loads a fallback font for each script and the metrics of
// each glyph met, and those caches fill slowly: the copies' memory climbs for
// many minutes towards the size of the installed fonts' data. With printable
// ASCII garbage it stays flat from the warm-up on.
//
//   soak [seconds]      (default 600)
//
// Loopback addresses only; every wait is bounded. Runs offscreen unless
// QT_QPA_PLATFORM is set, with folders of its own. Prints figures and
// asserts nothing.
#include "Arguments.h"
#include "BackgroundLoop.h"
#include "LoopbackAddress.h"
#include "ProcessStats.h"
#include "contactscore/BuddyList.h"
#include "core/ProgramDirectory.h"
#include "tests/e2e/ControlledCopy.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double MiB(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

constexpr int kCopies = 20;
constexpr int kRoomCopies = 4;
const char* const kFloodAddress = "127.0.0.240";
const char* const kRoomTitle = "Soak";
constexpr auto kSendPeriod = 1000ms;
constexpr auto kKillPeriod = 60s;
constexpr auto kFirstKill = 45s;
constexpr auto kDownTime = 3s;
// The memory after a warm-up (the first deletion of received pop-ups is behind).
constexpr auto kWarmUp = 40s;
constexpr auto kFilePeriod = 60s;
constexpr auto kFirstFile = 15s;
constexpr auto kDeletePeriod = 60s;
constexpr auto kFirstDelete = 35s;
constexpr auto kChatPeriod = 4s;
constexpr auto kChatCheckPeriod = 10s;
constexpr int kFileSize = 48 * 1024 + 123;
// Datagrams and garbage connections per second, over all copies.
constexpr int kFloodDatagramsPerSecond = 400;
constexpr int kFloodConnectionsPerSecond = 10;
const std::uint16_t kUdpPorts[] = {7872, 7892, 7894, 7885, 7886, 7960, 7961, 7962, 7963, 7964};
constexpr std::uint16_t kFilePort = 7751;
// Control numbers of the chat dialogs, as the test control drives them.
constexpr int kExternalNetwork = 213;
constexpr int kRoomTitleField = 1020;
constexpr int kRoomNameField = 1090;
constexpr int kRoomMaximumField = 181;

std::string Address(int i)
{
    return "127.0.0." + std::to_string(220 + i);
}

std::string Computer(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "SOAK-%02d", i);
    return name;
}

std::string FullName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "Soak%02d", i);
    return name;
}

QByteArray Sha256(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The malformed traffic from 127.0.0.240: random bytes, cut and wrong tags,
// spoofed receipts and presence answers, an oversized datagram now and then,
// and TCP connections to the file port that write garbage and hang up.
class Flood : public BackgroundLoop
{
public:
    bool Open()
    {
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in from = At(kFloodAddress, 0);
        return m_udp >= 0 && ::bind(m_udp, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0;
    }
    ~Flood()
    {
        Stop();
        if (m_udp >= 0)
            ::close(m_udp);
    }
    long Datagrams() const { return m_datagrams.load(); }
    long Connections() const { return m_connections.load(); }

private:
    std::string Garbage()
    {
        static const char* const kPrefixes[] = {"<{[TAG]}>",    "<{[TAG]}>CF:Mallory",
                                                "<{[TAG]}>SC:", "<{[TAG]}>PR:",
                                                "<{[BO]}>",     "<{[BM]}>",
                                                "<{[",          "\x01\x02",
                                                "<{[TAG]}>PE",  "<{[TAG]}>CA:x\x01"};
        std::string text;
        const int kind = static_cast<int>(m_random() % 8);
        if (kind < 4)
            text = kPrefixes[m_random() % std::size(kPrefixes)];
        const std::size_t length = m_random() % 200 == 0 ? 60000 : m_random() % 600;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>(m_random() & 0xff));
        return text;
    }

    void Connect(const std::string& address)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return;
        sockaddr_in from = At(kFloodAddress, 0);
        sockaddr_in to = At(address, kFilePort);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) {
            ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
            // On loopback the handshake is done (or refused) at once.
            std::this_thread::sleep_for(2ms);
            const std::string text = Garbage();
            if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0)
                ++m_connections;
        }
        ::close(fd);
    }

    void Run() override
    {
        const auto datagramGap = std::chrono::microseconds(1000000 / kFloodDatagramsPerSecond);
        const int datagramsPerConnection = kFloodDatagramsPerSecond / kFloodConnectionsPerSecond;
        Clock::time_point next = Clock::now();
        for (long n = 0; !m_stop; ++n) {
            const std::string address = Address(static_cast<int>(m_random() % kCopies));
            const std::uint16_t port = kUdpPorts[m_random() % std::size(kUdpPorts)];
            const std::string text = Garbage();
            sockaddr_in to = At(address, port);
            if (::sendto(m_udp, text.data(), text.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to),
                         sizeof to) >= 0)
                ++m_datagrams;
            if (n % datagramsPerConnection == 0)
                Connect(Address(static_cast<int>(m_random() % kCopies)));
            next += datagramGap;
            std::this_thread::sleep_until(next);
        }
    }

    int m_udp = -1;
    std::mt19937 m_random{20261212};
    std::atomic<long> m_datagrams{0};
    std::atomic<long> m_connections{0};
};

// One send a copy made, until the copy's next send shows which receipts were its.
struct Sent
{
    bool counted = true; // false: the file offer's own pop-up
    int recipient = -1;
    int recipientEpoch = 0;
    bool seen = false; // its "event send" was printed
    int receipts = 0;
};

// Resident memory of a copy and the part of it that is its own (not mapped files).
struct Memory
{
    long residentKiB = 0;
    long anonymousKiB = 0;

    static Memory Of(pid_t pid) { return {ResidentKiB(pid), AnonymousKiB(pid)}; }
    Memory& operator+=(const Memory& other)
    {
        residentKiB += other.residentKiB;
        anonymousKiB += other.anonymousKiB;
        return *this;
    }
};

struct Member
{
    std::unique_ptr<e2e::Copy> copy;
    bool up = false;
    int epoch = 0; // grows at each kill
    int restarts = 0;
    int deaths = 0;         // ended without being killed
    std::string lastWords;  // the end of the transcript of a copy that died
    std::size_t cursor = 0; // lines of the current process already read
    std::deque<Sent> sends;
    Clock::time_point nextSend;
    int turn = 0;
    bool pausedForFile = false;
    Clock::time_point restartAt; // while down
    // Figures.
    int sent = 0, receipted = 0, lost = 0, excused = 0;
    int filesOffered = 0, filesIntact = 0, filesCorrupted = 0, filesMissing = 0, filesInterrupted = 0;
    Memory start, warm, end;
    std::vector<Memory> minutes; // at the end of each minute, while never killed
    int leftAfterDelete = -1;    // received pop-ups still held after the last deletion
    double cpuBefore = 0;        // of the processes killed
    // Chat room.
    std::string nick;
    int said = 0;
    std::set<std::string> seenLines;
};

class Soak
{
public:
    Soak(fs::path dir, int seconds) : m_dir(std::move(dir)), m_seconds(seconds) {}

    int Run()
    {
        if (!m_flood.Open()) {
            std::fprintf(stderr, "soak: cannot bind %s\n", kFloodAddress);
            return 1;
        }
        m_members.resize(kCopies);
        for (int i = 0; i < kCopies; ++i) {
            std::string peers;
            for (int j = 0; j < kCopies; ++j) {
                if (j == i)
                    continue;
                if (!peers.empty())
                    peers.push_back(',');
                peers.append(Address(j));
            }
            Member& m = m_members[i];
            m.copy = std::make_unique<e2e::Copy>(m_dir, Address(i), Computer(i), FullName(i), peers);
            if (!WriteBuddies(i, m.copy->Home())) {
                std::fprintf(stderr, "soak: cannot write the buddy list of %s\n", Address(i).c_str());
                return 1;
            }
        }
        for (int i = 0; i < kCopies; ++i) {
            Member& m = m_members[i];
            if (!m.copy->Start(TW_PROGRAM)) {
                std::fprintf(stderr, "soak: %s did not start\n%s\n", Address(i).c_str(),
                             m.copy->Process().Transcript().c_str());
                return 1;
            }
            m.up = true;
        }
        std::printf("soak: %d copies on %s-%s for %d s, flood from %s\n", kCopies, Address(0).c_str(),
                    Address(kCopies - 1).c_str(), m_seconds, kFloodAddress);
        if (!OpenRoom())
            std::printf("soak: the chat room could not be set up; the run goes on without it\n");
        std::fflush(stdout);

        std::this_thread::sleep_for(2s);
        for (Member& m : m_members)
            m.start = Memory::Of(m.copy->Process().Pid());

        m_flood.Start();
        const Clock::time_point t0 = Clock::now();
        m_end = t0 + std::chrono::seconds(m_seconds);
        for (int i = 0; i < kCopies; ++i)
            m_members[i].nextSend = t0 + i * kSendPeriod / kCopies;
        Clock::time_point nextKill = t0 + kFirstKill;
        Clock::time_point nextFile = t0 + kFirstFile;
        Clock::time_point nextDelete = t0 + kFirstDelete;
        Clock::time_point nextChat = t0 + 1s;
        Clock::time_point nextChatCheck = t0 + kChatCheckPeriod;
        int chatTurn = 0;
        int killTurn = 0;
        bool warmTaken = false;
        Clock::time_point nextMinute = t0 + 60s;
        Clock::time_point nextLifeCheck = t0 + 2s;

        while (Clock::now() < m_end) {
            const Clock::time_point now = Clock::now();
            ReadAll();
            for (int i = 0; i < kCopies; ++i) {
                Member& m = m_members[i];
                if (m.up && !m.pausedForFile && now >= m.nextSend) {
                    SendPopup(i);
                    m.nextSend += kSendPeriod;
                    if (m.nextSend < now)
                        m.nextSend = now + kSendPeriod;
                }
            }
            if (m_roomOpen && now >= nextChat) {
                Say(chatTurn++ % kRoomCopies);
                nextChat += kChatPeriod / kRoomCopies;
            }
            if (m_roomOpen && now >= nextChatCheck) {
                CheckChat();
                nextChatCheck += kChatCheckPeriod;
            }
            if (now >= nextKill) {
                Kill(kRoomCopies + killTurn++ % (kCopies - kRoomCopies));
                nextKill += kKillPeriod;
            }
            if (now >= nextLifeCheck) {
                for (int i = 0; i < kCopies; ++i)
                    if (m_members[i].up && !m_members[i].copy->Process().Running())
                        Died(i);
                nextLifeCheck += 2s;
            }
            for (int i = 0; i < kCopies; ++i)
                if (!m_members[i].up && now >= m_members[i].restartAt)
                    Restart(i);
            if (!warmTaken && now >= t0 + WarmUp()) {
                for (Member& m : m_members)
                    if (m.up && m.restarts == 0)
                        m.warm = Memory::Of(m.copy->Process().Pid());
                warmTaken = true;
            }
            if (now >= nextMinute) {
                for (Member& m : m_members)
                    if (m.up && m.restarts == 0)
                        m.minutes.push_back(Memory::Of(m.copy->Process().Pid()));
                nextMinute += 60s;
            }
            if (now >= nextFile && m_file.sender < 0) {
                StartFile();
                nextFile += kFilePeriod;
            }
            if (m_file.sender >= 0)
                StepFile();
            if (now >= nextDelete) {
                // Not on a copy receiving a file: the pop-up holds the file's place.
                for (int i = 0; i < kCopies; ++i)
                    if (m_members[i].up && i != m_file.recipient)
                        m_members[i].copy->Command("delete-all");
                nextDelete += kDeletePeriod;
            }
            std::this_thread::sleep_for(20ms);
        }
        m_flood.Stop();
        for (int i = 0; i < kCopies; ++i)
            if (!m_members[i].up)
                Restart(i);

        // The last sends get their time for receipts; the last file its time to arrive.
        const Clock::time_point drain = Clock::now() + 3s;
        while (Clock::now() < drain || (m_file.sender >= 0 && Clock::now() < drain + 30s)) {
            ReadAll();
            if (m_file.sender >= 0)
                StepFile();
            std::this_thread::sleep_for(50ms);
        }
        if (m_file.sender >= 0)
            EndFile(&Member::filesMissing);
        for (int i = 0; i < kCopies; ++i)
            FinishSends(i, false);
        if (m_roomOpen)
            CheckChat();
        // The memory at the end is taken with the received pop-ups deleted.
        for (Member& m : m_members)
            m.copy->Command("delete-all");
        for (Member& m : m_members) {
            const int counts = m.copy->Process().CountLines("tandemwisp: count ");
            m.copy->Command("count");
            if (const auto line = m.copy->Process().WaitForLine("tandemwisp: count ", counts + 1, 20s))
                m.leftAfterDelete = std::atoi(line->c_str() + std::string("tandemwisp: count ").size());
        }
        std::this_thread::sleep_for(1s);
        for (Member& m : m_members) {
            m.end = Memory::Of(m.copy->Process().Pid());
            m.cpuBefore += CpuSeconds(m.copy->Process().Pid());
        }
        Report();
        int unclean = 0;
        for (int i = 0; i < kCopies; ++i) {
            const std::optional<int> code = m_members[i].copy->Close();
            if (code != 0) {
                ++unclean;
                std::printf("soak: %s ended with %d on SIGTERM\n", Address(i).c_str(), code.value_or(-1000));
            }
        }
        std::printf("copies that did not end cleanly at the end: %d\n", unclean);
        return 0;
    }

private:
    // A short run takes its warm-up figure halfway.
    std::chrono::seconds WarmUp() const
    {
        return std::min<std::chrono::seconds>(kWarmUp, std::chrono::seconds(m_seconds / 2));
    }

    // The other nineteen, written through the buddy record layer before the copy starts.
    static bool WriteBuddies(int self, const std::string& home)
    {
        SetProgramDirectory(home);
        CBuddyList buddies;
        bool ok = buddies.Load();
        for (int j = 0; ok && j < kCopies; ++j)
            if (j != self)
                ok = buddies.AddPerson(BUDDYREC::Make(FullName(j), Address(j))) >= 0;
        SetProgramDirectory("");
        return ok;
    }

    // Reads what each copy printed: its sends and the receipts of each.
    void ReadAll()
    {
        for (int i = 0; i < kCopies; ++i) {
            Member& m = m_members[i];
            if (!m.up)
                continue;
            m.copy->Process().TakeOutput();
            const std::vector<std::string>& lines = m.copy->Process().Lines();
            for (; m.cursor < lines.size(); ++m.cursor) {
                const std::string& line = lines[m.cursor];
                if (e2e::StartsWith(line, "tandemwisp: event send")) {
                    // The send before this one has had all the receipts it can get.
                    while (!m.sends.empty() && m.sends.front().seen) {
                        Finish(i, m.sends.front(), true);
                        m.sends.pop_front();
                    }
                    if (!m.sends.empty())
                        m.sends.front().seen = true;
                } else if (e2e::StartsWith(line, "tandemwisp: event confirm")) {
                    if (!m.sends.empty() && m.sends.front().seen)
                        ++m.sends.front().receipts;
                }
            }
        }
    }

    void Finish(int sender, const Sent& sent, bool senderUp)
    {
        if (!sent.counted)
            return;
        Member& m = m_members[sender];
        const Member& r = m_members[sent.recipient];
        if (sent.receipts > 0)
            ++m.receipted;
        else if (senderUp && r.up && r.epoch == sent.recipientEpoch)
            ++m.lost;
        else
            ++m.excused;
    }

    // The sends of a copy that is killed or at the end: what came so far counts.
    void FinishSends(int i, bool killed)
    {
        Member& m = m_members[i];
        for (const Sent& sent : m.sends) {
            if (!sent.counted)
                continue;
            if (!sent.seen || (killed && sent.receipts == 0))
                ++m.excused;
            else
                Finish(i, sent, true);
        }
        m.sends.clear();
    }

    void SendPopup(int i)
    {
        Member& m = m_members[i];
        static const int kSteps[] = {1, 7, 13};
        const int recipient = (i + kSteps[m.turn++ % 3]) % kCopies;
        Sent sent;
        sent.recipient = recipient;
        sent.recipientEpoch = m_members[recipient].epoch;
        if (!m_members[recipient].up)
            sent.recipientEpoch = -1; // sent to a copy that is down: excused
        m.sends.push_back(sent);
        ++m.sent;
        m.copy->Send(Address(recipient), "Soak " + std::to_string(m.sent), "from " + FullName(i));
    }

    // The copy goes at once; it is started again after a while, the others going on meanwhile.
    void Kill(int i)
    {
        Member& m = m_members[i];
        if (m_file.sender == i || m_file.recipient == i) {
            m_members[m_file.sender].filesInterrupted++;
            EndFile(nullptr);
        }
        ReadAll();
        m.cpuBefore += CpuSeconds(m.copy->Process().Pid());
        m.copy->Process().Signal(SIGKILL);
        m.copy->Process().WaitForExit(10s);
        m.up = false;
        ++m.epoch;
        FinishSends(i, true);
        m.restartAt = Clock::now() + kDownTime;
    }

    // A copy that ended on its own: counted, its last words kept, started again.
    void Died(int i)
    {
        Member& m = m_members[i];
        ReadAll();
        ++m.deaths;
        const std::string transcript = m.copy->Process().Transcript();
        m.lastWords = transcript.substr(transcript.size() > 2000 ? transcript.size() - 2000 : 0);
        if (m_file.sender == i || m_file.recipient == i) {
            m_members[m_file.sender].filesInterrupted++;
            EndFile(nullptr);
        }
        m.up = false;
        ++m.epoch;
        FinishSends(i, true);
        m.restartAt = Clock::now();
    }

    void Restart(int i)
    {
        Member& m = m_members[i];
        m.cursor = 0;
        if (m.copy->Start(TW_PROGRAM)) {
            m.up = true;
            ++m.restarts;
            m.nextSend = Clock::now() + kSendPeriod;
        } else {
            std::printf("soak: %s did not start again\n%s\n", Address(i).c_str(),
                        m.copy->Process().Transcript().c_str());
            m.restartAt = Clock::now() + kDownTime;
        }
    }

    // The file offer in progress: sender and recipient, the file, where it lands.
    struct FileOffer
    {
        int sender = -1;
        int recipient = -1;
        fs::path source;
        fs::path target;
        QByteArray hash;
        bool confirmed = false;
        bool wholeBefore = false;
        Clock::time_point started;
        Clock::time_point lastLook;
    };

    void StartFile()
    {
        // A pair that is up and not the next to be killed; never a room copy as sender.
        const int sender = kRoomCopies + m_fileTurn % (kCopies - kRoomCopies);
        const int recipient = (sender + 3 + m_fileTurn) % kCopies;
        ++m_fileTurn;
        Member& s = m_members[sender];
        if (!s.up || !m_members[recipient].up || recipient == sender)
            return;
        const std::string name = "soak-" + std::to_string(m_fileTurn) + ".bin";
        m_file = FileOffer{};
        m_file.sender = sender;
        m_file.recipient = recipient;
        m_file.source = m_dir / "files" / name;
        std::string data(kFileSize, '\0');
        std::mt19937 random(static_cast<unsigned>(m_fileTurn));
        for (char& c : data)
            c = static_cast<char>(random() & 0xff);
        e2e::WriteFile(m_file.source, data);
        m_file.hash = Sha256(m_file.source);
        m_file.target = fs::path(m_members[recipient].copy->Home()) / "Down" / name;
        m_file.started = Clock::now();
        m_file.lastLook = m_file.started;
        // Its pop-ups wait while the offer's dialog is up.
        s.pausedForFile = true;
        Sent offer;
        offer.counted = false;
        s.sends.push_back(offer);
        ++s.filesOffered;
        s.copy->Command("attach " + m_file.source.string());
        s.copy->Send(Address(recipient), "Soak file", "a file");
    }

    void StepFile()
    {
        const Clock::time_point now = Clock::now();
        if (now - m_file.lastLook < 500ms)
            return;
        m_file.lastLook = now;
        Member& s = m_members[m_file.sender];
        if (!m_file.confirmed) {
            // The recipient answered the offer: the sender's dialog is confirmed.
            const std::vector<std::string> state = s.copy->Dump();
            const auto has = [&state](const std::string& prefix) {
                return std::any_of(state.begin(), state.end(), [&prefix](const std::string& line) {
                    return e2e::StartsWith(line, prefix);
                });
            };
            if (has("modal CFileTransferDlg") && has("offer ")) {
                s.copy->Command("modal-ok");
                m_file.confirmed = true;
                s.pausedForFile = false;
                s.nextSend = now + kSendPeriod;
            } else if (now - m_file.started > 30s) {
                s.copy->Command("modal-cancel");
                EndFile(&Member::filesMissing);
            }
            return;
        }
        // Whole once it has its full size at two looks in a row.
        std::error_code error;
        const bool whole = fs::exists(m_file.target, error) &&
                           fs::file_size(m_file.target, error) == static_cast<std::uintmax_t>(kFileSize);
        if (whole && m_file.wholeBefore) {
            EndFile(Sha256(m_file.target) == m_file.hash ? &Member::filesIntact : &Member::filesCorrupted);
        } else if (now - m_file.started > 60s) {
            EndFile(fs::exists(m_file.target, error) ? &Member::filesCorrupted : &Member::filesMissing);
        } else {
            m_file.wholeBefore = whole;
        }
    }

    void EndFile(int Member::*figure)
    {
        Member& s = m_members[m_file.sender];
        if (figure)
            ++(s.*figure);
        s.pausedForFile = false;
        m_file = FileOffer{};
    }

    // The first copy makes the room; the next three find it at its address and join.
    bool OpenRoom()
    {
        e2e::Copy& host = *m_members[0].copy;
        host.Command("multichat");
        if (!host.WaitForModal("CSelectNetworkDlg"))
            return false;
        host.Command("modal-ok");
        if (host.WaitFor("roomlist open", 1).empty())
            return false;
        host.Command("room-make");
        if (!host.WaitForModal("CRoomInfoDlg"))
            return false;
        m_members[0].nick = "Nick00";
        host.Command("modal-field " + std::to_string(kRoomTitleField) + " " + kRoomTitle);
        host.Command("modal-field " + std::to_string(kRoomNameField) + " " + m_members[0].nick);
        host.Command("modal-field " + std::to_string(kRoomMaximumField) + " 8");
        host.Command("modal-ok");
        if (host.WaitFor("chatroom room=Soak|nick=Nick00|host=1", 1).empty())
            return false;
        for (int i = 1; i < kRoomCopies; ++i) {
            e2e::Copy& guest = *m_members[i].copy;
            char nick[16];
            std::snprintf(nick, sizeof nick, "Nick%02d", i);
            m_members[i].nick = nick;
            guest.Command("multichat");
            if (!guest.WaitForModal("CSelectNetworkDlg"))
                return false;
            guest.Command("modal-click " + std::to_string(kExternalNetwork));
            guest.Command("modal-ip " + Address(0));
            guest.Command("modal-ok");
            if (guest.WaitFor("roomrow ", 1).empty())
                return false;
            guest.Command("room-join");
            if (!guest.WaitForModal("CNickNameDlg"))
                return false;
            guest.Command("modal " + m_members[i].nick);
            guest.Command("modal-ok");
            if (guest.WaitFor("chatroom room=Soak|nick=" + m_members[i].nick, 1).empty())
                return false;
        }
        m_roomOpen = true;
        return true;
    }

    void Say(int i)
    {
        Member& m = m_members[i];
        const std::string line = "soakline-" + std::to_string(i) + "-" + std::to_string(m.said++);
        m_said.push_back({line, Clock::now()});
        m.copy->Command("room-say " + line);
    }

    // Each member's transcript keeps its last lines only: it is read often.
    void CheckChat()
    {
        for (int i = 0; i < kRoomCopies; ++i)
            for (const std::string& chat : m_members[i].copy->Lines("roomline ")) {
                const std::size_t at = chat.find("soakline-");
                if (at != std::string::npos)
                    m_members[i].seenLines.insert(chat.substr(at, chat.find_first_of(" |", at) - at));
            }
    }

    void Report()
    {
        std::printf("\nflood: %ld malformed datagrams, %ld garbage connections to TCP %d\n",
                    m_flood.Datagrams(), m_flood.Connections(), kFilePort);
        std::printf("\nmemory in MiB: rss is all resident memory, own the part that is not a mapped file\n");
        std::printf("%-12s %6s %9s %5s %7s | %7s %6s %9s %7s %11s | %6s %8s %6s | %6s %8s %6s | %8s | %8s\n",
                    "copy", "sent", "receipted", "lost", "excused", "offered", "intact", "corrupted",
                    "missing", "interrupted", "rss0", "rss-warm", "rss1", "own0", "own-warm", "own1",
                    "restarts", "cpu s");
        Member total;
        double totalCpu = 0;
        for (int i = 0; i < kCopies; ++i) {
            const Member& m = m_members[i];
            std::printf(
                "%-12s %6d %9d %5d %7d | %7d %6d %9d %7d %11d | %6.1f %8.1f %6.1f | %6.1f %8.1f %6.1f | "
                "%8d | %8.1f\n",
                Address(i).c_str(), m.sent, m.receipted, m.lost, m.excused, m.filesOffered, m.filesIntact,
                m.filesCorrupted, m.filesMissing, m.filesInterrupted, MiB(m.start.residentKiB),
                MiB(m.warm.residentKiB), MiB(m.end.residentKiB), MiB(m.start.anonymousKiB),
                MiB(m.warm.anonymousKiB), MiB(m.end.anonymousKiB), m.restarts, m.cpuBefore);
            total.sent += m.sent;
            total.receipted += m.receipted;
            total.lost += m.lost;
            total.excused += m.excused;
            total.filesOffered += m.filesOffered;
            total.filesIntact += m.filesIntact;
            total.filesCorrupted += m.filesCorrupted;
            total.filesMissing += m.filesMissing;
            total.filesInterrupted += m.filesInterrupted;
            total.restarts += m.restarts;
            total.start += m.start;
            total.warm += m.warm;
            total.end += m.end;
            totalCpu += m.cpuBefore;
        }
        std::printf("%-12s %6d %9d %5d %7d | %7d %6d %9d %7d %11d | %6.0f %8.0f %6.0f | %6.0f %8.0f %6.0f | "
                    "%8d | %8.1f\n",
                    "total", total.sent, total.receipted, total.lost, total.excused, total.filesOffered,
                    total.filesIntact, total.filesCorrupted, total.filesMissing, total.filesInterrupted,
                    MiB(total.start.residentKiB), MiB(total.warm.residentKiB), MiB(total.end.residentKiB),
                    MiB(total.start.anonymousKiB), MiB(total.warm.anonymousKiB), MiB(total.end.anonymousKiB),
                    total.restarts, totalCpu);
        // Memory of the copies never killed: the same process from start to end.
        Memory steadyStart, steadyWarm, steadyEnd;
        std::vector<Memory> steadyMinutes;
        int steadyCopies = 0;
        for (const Member& m : m_members)
            if (m.restarts == 0) {
                ++steadyCopies;
                steadyStart += m.start;
                steadyWarm += m.warm;
                steadyEnd += m.end;
                steadyMinutes.resize(std::max(steadyMinutes.size(), m.minutes.size()));
                for (std::size_t minute = 0; minute < m.minutes.size(); ++minute)
                    steadyMinutes[minute] += m.minutes[minute];
            }
        std::printf(
            "\nmemory of the %d copies never killed, in MiB (rss / own):\n  after start %.1f / %.1f\n",
            steadyCopies, MiB(steadyStart.residentKiB), MiB(steadyStart.anonymousKiB));
        for (std::size_t minute = 0; minute < steadyMinutes.size(); ++minute)
            std::printf("  minute %2zu    %.1f / %.1f\n", minute + 1, MiB(steadyMinutes[minute].residentKiB),
                        MiB(steadyMinutes[minute].anonymousKiB));
        std::printf("  at the end   %.1f / %.1f (received pop-ups deleted)\n", MiB(steadyEnd.residentKiB),
                    MiB(steadyEnd.anonymousKiB));

        for (int i = 0; i < kCopies; ++i)
            if (m_members[i].deaths > 0)
                std::printf("\n%s ended on its own %d times; the end of its last output:\n%s\n",
                            Address(i).c_str(), m_members[i].deaths, m_members[i].lastWords.c_str());
        if (m_roomOpen) {
            // A line said more than the check period before the last check should be everywhere.
            int expected = 0, missing = 0;
            for (const auto& [line, when] : m_said) {
                if (m_end - when < kChatCheckPeriod)
                    continue;
                for (int i = 0; i < kRoomCopies; ++i) {
                    ++expected;
                    if (!m_members[i].seenLines.count(line))
                        ++missing;
                }
            }
            std::printf("\nchat room: %zu lines said by %d members; %d member-lines expected, %d not seen\n",
                        m_said.size(), kRoomCopies, expected, missing);
        }
        int deaths = 0;
        int left = 0;
        for (const Member& m : m_members) {
            deaths += m.deaths;
            left += std::max(0, m.leftAfterDelete);
        }
        std::printf("\nreceived pop-ups still held after the last deletion, all copies: %d\n", left);
        std::printf("\ncopies that ended on their own: %d\n", deaths);
        const auto growth = [](long from, long to) {
            return from > 0 ? 100.0 * static_cast<double>(to - from) / static_cast<double>(from) : 0.0;
        };
        std::printf("\ngoals: receipted pop-ups lost %d (goal 0); files corrupted %d (goal 0), missing %d; "
                    "memory of the copies never killed from %lld s to the end: own %+.1f%%, resident %+.1f%%",
                    total.lost, total.filesCorrupted, total.filesMissing,
                    static_cast<long long>(WarmUp().count()),
                    growth(steadyWarm.anonymousKiB, steadyEnd.anonymousKiB),
                    growth(steadyWarm.residentKiB, steadyEnd.residentKiB));
        // Caches that fill once (the fonts of the scripts that arrived) are behind by the
        // second half; what still grows there grows without end.
        if (steadyMinutes.size() >= 2) {
            const std::size_t from = steadyMinutes.size() / 2;
            std::printf("; from minute %zu to minute %zu: own %+.1f%%, resident %+.1f%%", from,
                        steadyMinutes.size(),
                        growth(steadyMinutes[from - 1].anonymousKiB, steadyMinutes.back().anonymousKiB),
                        growth(steadyMinutes[from - 1].residentKiB, steadyMinutes.back().residentKiB));
        }
        std::printf(" (goal flat)\n");
    }

    fs::path m_dir;
    int m_seconds;
    Flood m_flood;
    std::vector<Member> m_members;
    Clock::time_point m_end;
    FileOffer m_file;
    int m_fileTurn = 0;
    bool m_roomOpen = false;
    std::vector<std::pair<std::string, Clock::time_point>> m_said;
};

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int seconds = args.Number("seconds", 600, 30);
    args.Finish();
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/tandemwisp-soak-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    int status = 0;
    {
        Soak soak(dir, seconds);
        status = soak.Run();
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return status;
}
