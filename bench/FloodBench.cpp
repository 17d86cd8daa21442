// A running copy (127.0.0.110) flooded as a hostile or broken peer would:
// bursts of datagrams of every kind a peer can send, each burst as fast as a
// plain socket on 127.0.0.111 writes it. After each burst a pop-up that asks
// for a receipt goes to the copy at once (and again every 250 ms until one
// comes back); the figure is how long until the receipt comes (the copy
// answers only once it has worked through what came before), and the copy's
// resident memory then.
//
// Kinds: pop-up messages, each control tag (CF, CA, SC, SF, EF, CT, PR, PA,
// PB, PC, PJ, PE), mailslot packets (each a whole pop-up by computer name) and
// name-service queries. Pop-ups and mailslot texts stay as received messages;
// they are deleted after their burst (the memory is printed before and after).
//
// Then a private chat the copy accepted, flooded with long lines in a large
// font from the peer's address; half a second after, the probe's receipt.
//
// Then two bursts of a hostile host: failing file offers (from 127.0.0.112,
// pop-ups that offer files, then a start (SC) for each, while nothing listens
// for files there, so that every reception fails), and junk pop-ups from
// 127.0.0.113 until it holds all a sender not known may hold, followed by an
// honest pop-up from the peer, which is in the copy's address book; after
// each, the time until the probe's receipt.
//
// Then: one pop-up of 65 KB without a blank (time until the receipt of a
// pop-up sent right after it), and the resident memory after 100,000 pop-ups
// (sent in bursts the copy catches up with) and after they are deleted.
//
//   flood [burst size] [total pop-ups]      (defaults 20000 and 100000)
//
// Loopback addresses only; every wait is bounded. Runs offscreen unless
// QT_QPA_PLATFORM is set, with folders of its own. Prints figures and asserts
// nothing.
#include "Arguments.h"
#include "LoopbackAddress.h"
#include "ProcessStats.h"

#include "contactscore/AddressBookFiles.h"
#include "core/ProgramDirectory.h"
#include "tests/e2e/ControlledCopy.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using e2e::Copy;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kCopyAddress = "127.0.0.110";
const char* const kPeerAddress = "127.0.0.111";
constexpr std::uint16_t kPopupPort = 7872;
constexpr std::uint16_t kMailslotPort = 7885;
constexpr std::uint16_t kNamePort = 7886;
constexpr std::uint16_t kPrivateChatPort = 7894;
constexpr auto kReceiptWait = 120s;
constexpr auto kProbeRepeat = 250ms;

// A plain UDP socket on the peer's address.
class Socket
{
public:
    explicit Socket(std::uint16_t port, const char* address = kPeerAddress)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const int buffer = 4 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        sockaddr_in at = At(address, port);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }
    ~Socket() { ::close(m_fd); }
    bool Bound() const { return m_bound; }

    void SendTo(std::uint16_t port, const void* data, std::size_t size)
    {
        sockaddr_in to = At(kCopyAddress, port);
        ::sendto(m_fd, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    void SendTo(std::uint16_t port, const std::string& text) { SendTo(port, text.data(), text.size()); }

    // Waits for a datagram that begins with prefix, dropping any other.
    bool WaitFor(const std::string& prefix, Clock::time_point deadline)
    {
        static char buffer[65536];
        while (Clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(1, left.count()))) <= 0)
                continue;
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got >= static_cast<ssize_t>(prefix.size()) && std::string(buffer, prefix.size()) == prefix)
                return true;
        }
        return false;
    }

    // Drops whatever is waiting.
    void Drain()
    {
        static char buffer[65536];
        while (::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT) >= 0) {
        }
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

std::string Popup(const std::string& id, bool receipt, const std::string& title, const std::string& body)
{
    return "[{<TI:101010 PI:" + std::string(kPeerAddress) + "@" + id + " " + (receipt ? "CF: 0 " : "") +
           "IP:" + kPeerAddress + " CN:FLOODER US:Flooder TL: " + std::to_string(title.size()) +
           " MT:" + title + " TF:0 0 0 TB:255 255 255 XF:0 0 0 XB:255 255 255>}]" + body;
}

// A whole message by mailslot in one packet: id, count 1, index 1, then the
// name length, the text length (little-endian), the name and the text.
std::vector<std::uint8_t> MailslotPacket(int id, const std::string& text)
{
    const std::string name = "FLOODER";
    std::string bytes;
    bytes += static_cast<char>(1 + id % 255);
    bytes += '\1';
    bytes += '\1';
    bytes += static_cast<char>(name.size());
    bytes += static_cast<char>(text.size() & 0xFF);
    bytes += static_cast<char>(text.size() >> 8);
    bytes += name;
    bytes += text;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A name-service query (48 bytes): "TWNS", version 1, kind 1, a nonce, the
// wanted name's length and the name, zero-padded.
std::vector<std::uint8_t> NameQuery(std::uint32_t nonce, const std::string& wanted)
{
    std::vector<std::uint8_t> packet(48, 0);
    const char magic[] = "TWNS";
    std::copy(magic, magic + 4, packet.begin());
    packet[4] = 1;
    packet[5] = 1;
    for (int i = 0; i < 4; ++i)
        packet[6 + i] = static_cast<std::uint8_t>(nonce >> (8 * i));
    packet[10] = static_cast<std::uint8_t>(wanted.size());
    std::copy(wanted.begin(), wanted.end(), packet.begin() + 11);
    return packet;
}

double ResidentMegabytes(pid_t pid)
{
    return static_cast<double>(ResidentKiB(pid)) / 1024.0;
}

// prefix followed by the number.
std::string Numbered(const char* prefix, int number)
{
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

int g_probe = 0;

// How many messages one sender, and all senders the copy does not know
// together, may keep waiting before new ones are dropped: a quarter of the
// received list's 10,000.
constexpr int kListBound = 2500;

// Sends a pop-up that asks for a receipt, again every kProbeRepeat while none
// comes (a burst may fill the copy's receive buffer, and the system then drops
// the probe itself); the seconds from the first until a receipt comes, or
// nothing within kReceiptWait.
std::optional<double>
Probe(Socket& peer, ProgramProcess& copy,
      std::chrono::milliseconds wait = std::chrono::duration_cast<std::chrono::milliseconds>(kReceiptWait))
{
    peer.Drain();
    const auto start = Clock::now();
    while (Clock::now() - start < wait) {
        peer.SendTo(kPopupPort, Popup(Numbered("probe", ++g_probe), true, "Probe", "after the burst"));
        const auto repeat = std::min(Clock::now() + kProbeRepeat, start + wait);
        // In short steps, taking the copy's output meanwhile: a copy whose
        // output pipe is full stops until someone reads it.
        while (Clock::now() < repeat) {
            copy.TakeOutput();
            if (peer.WaitFor("<{[TAG]}>CF:", std::min(Clock::now() + 10ms, repeat)))
                return std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    return std::nullopt;
}

std::string Seconds(const std::optional<double>& seconds)
{
    char text[64];
    if (seconds)
        std::snprintf(text, sizeof text, "%.3f s", *seconds);
    else
        std::snprintf(text, sizeof text, "none within %lld s", static_cast<long long>(kReceiptWait.count()));
    return text;
}

int Command(Copy& copy, const std::string& command, const std::string& answer, std::chrono::seconds wait)
{
    const std::string prefix = "tandemwisp: " + answer + " ";
    const int before = copy.Process().CountLines(prefix);
    copy.Command(command);
    const auto line = copy.Process().WaitForLine(prefix, before + 1, wait);
    return line ? std::atoi(line->c_str() + prefix.size()) : -1;
}

int ReceivedCount(Copy& copy)
{
    return Command(copy, "count", "count", 60s);
}

// The count once the copy has worked through what came: two answers 100 ms
// apart that agree (at most 10 s of asking).
int SettledCount(Copy& copy)
{
    int count = ReceivedCount(copy);
    const auto start = Clock::now();
    for (int before = -1; count != before && Clock::now() - start < 10s;) {
        std::this_thread::sleep_for(100ms);
        before = count;
        count = ReceivedCount(copy);
    }
    return count;
}

int DeleteAll(Copy& copy)
{
    return Command(copy, "delete-all", "deleted", 600s);
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int burst = args.Number("burst", 20000, 1);
    const int total = args.Number("pop-ups", 100000);
    args.Finish();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/tandemwisp-flood-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::filesystem::path dir(pattern);

    Copy copy(dir, kCopyAddress, "FLOOD-TARGET", "Target", kPeerAddress);
    // The peer is a sender the copy knows, the junk host is not.
    SetProgramDirectory(copy.Home().c_str());
    CAddressBookFiles::AppendPerson(CAddressBookFiles::MakeBuddyPerson("Peer", kPeerAddress));
    Socket peer(kPopupPort);
    Socket names(0);
    if (!peer.Bound() || !names.Bound() || !copy.Start(TW_PROGRAM)) {
        std::fprintf(stderr, "the copy or the peer's sockets did not start\n");
        std::filesystem::remove_all(dir);
        return 1;
    }
    const pid_t pid = copy.Process().Pid();
    std::this_thread::sleep_for(1s);
    const auto idle = Probe(peer, copy.Process());
    const double start = ResidentMegabytes(pid);
    std::printf("idle: receipt in %s, resident %.1f MB\n", Seconds(idle).c_str(), start);
    std::printf("bursts of %d datagrams; after each, time until the receipt of a pop-up sent right after, "
                "and resident memory (change from idle)\n",
                burst);
    std::fflush(stdout);

    struct Kind
    {
        std::string name;
        std::uint16_t port;
        std::function<std::vector<std::uint8_t>(int i)> datagram;
        bool keepsMessages;
    };
    auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    std::vector<Kind> kinds;
    const char* tags[] = {"CF", "CA", "SC", "SF", "EF", "CT", "PR", "PA", "PB", "PC", "PJ", "PE"};
    for (const char* code : tags) {
        const bool pair = std::string("CA PR PA PB").find(code) != std::string::npos;
        kinds.push_back({std::string("tag ") + code, kPopupPort,
                         [=](int i) {
                             const std::string name = Numbered("Name", i);
                             return text("<{[TAG]}>" + std::string(code) + ":" + name +
                                         (pair ? std::string("{@}") + kPeerAddress : std::string()));
                         },
                         false});
    }
    kinds.push_back(
        {"name query", kNamePort,
         [](int i) { return NameQuery(static_cast<std::uint32_t>(i), i % 2 ? "" : "FLOOD-TARGET"); }, false});
    kinds.push_back(
        {"pop-up", kPopupPort,
         [=](int i) { return text(Popup(std::to_string(i), false, "Flood", Numbered("burst #", i))); },
         true});
    kinds.push_back({"mailslot", kMailslotPort,
                     [=](int i) {
                         return MailslotPacket(
                             i, Popup(std::to_string(i), false, "Slot", Numbered("burst #", i)));
                     },
                     true});

    for (const Kind& kind : kinds) {
        std::vector<std::vector<std::uint8_t>> datagrams;
        datagrams.reserve(static_cast<std::size_t>(burst));
        for (int i = 0; i < burst; ++i)
            datagrams.push_back(kind.datagram(i));
        Socket& from = kind.port == kNamePort ? names : peer;
        const auto sendStart = Clock::now();
        for (const auto& datagram : datagrams)
            from.SendTo(kind.port, datagram.data(), datagram.size());
        const double sending = std::chrono::duration<double>(Clock::now() - sendStart).count();
        // A burst that fills the peer's share of the received list (2,500
        // waiting) makes the copy drop further pop-ups, the probe with them, and a dropped
        // message is never confirmed: then what is measured is how soon the
        // copy answers its control after the burst.
        int received = -1;
        double controlAnswer = 0;
        if (kind.keepsMessages) {
            const auto askStart = Clock::now();
            received = SettledCount(copy);
            controlAnswer = std::chrono::duration<double>(Clock::now() - askStart).count();
        }
        const bool full = received >= kListBound;
        const auto receipt = full ? std::nullopt : Probe(peer, copy.Process());
        const double after = ResidentMegabytes(pid);
        if (full)
            std::printf("%-11s sent in %.2f s; the sender's share is full (%d waiting), so a pop-up after it "
                        "is dropped unconfirmed; the copy answered its control in %.3f s; resident %.1f MB "
                        "(%+.1f)",
                        kind.name.c_str(), sending, received, controlAnswer, after, after - start);
        else
            std::printf("%-11s sent in %.2f s; receipt in %s; resident %.1f MB (%+.1f)", kind.name.c_str(),
                        sending, Seconds(receipt).c_str(), after, after - start);
        if (kind.keepsMessages) {
            if (!full)
                received = ReceivedCount(copy);
            const int deleted = DeleteAll(copy);
            std::this_thread::sleep_for(500ms);
            const double cleared = ResidentMegabytes(pid);
            std::printf("; %d received, %d deleted, then resident %.1f MB (%+.1f)", received, deleted,
                        cleared, cleared - start);
        }
        std::printf("\n");
        std::fflush(stdout);
        names.Drain();
    }

    // A private chat the copy has accepted from the peer, flooded with lines
    // as long as a line carries in font size 999 from the peer's address (as
    // any host can forge it), as fast as a socket writes them; half a second
    // later a pop-up asks for a receipt.
    {
        const int lines = std::min(burst, 3000);
        peer.SendTo(kPopupPort, "<{[TAG]}>PR:Flooder{@}" + std::string(kPeerAddress));
        bool open = !copy.WaitFor("chatrequest in", 1).empty();
        open = open && copy.Command("chat-accept") && !copy.WaitFor("chatwindow", 1).empty();
        if (!open) {
            std::printf("private chat: the copy did not open the chat\n");
        } else {
            char prefix[64];
            const std::size_t textBytes = 990 - 47;
            std::snprintf(prefix, sizeof prefix, "[{<MI:01 MV:%3u ML:%3zu FC:%3u %3u %3u FS:%3u>}]", 1u,
                          textBytes, 0u, 0u, 255u, 999u);
            const std::string line = prefix + std::string(textBytes, 'W');
            Socket chat(0);
            const auto sendStart = Clock::now();
            for (int i = 0; i < lines; ++i)
                chat.SendTo(kPrivateChatPort, line);
            const double sending = std::chrono::duration<double>(Clock::now() - sendStart).count();
            std::this_thread::sleep_for(500ms);
            const auto receipt = Probe(peer, copy.Process());
            const double after = ResidentMegabytes(pid);
            std::printf(
                "%d private-chat lines of %zu bytes in font size 999 sent in %.2f s; a pop-up sent 0.5 s "
                "later: receipt in %s; resident %.1f MB (%+.1f)\n",
                lines, line.size(), sending, Seconds(receipt).c_str(), after, after - start);
        }
        copy.Command("chat-close");
        copy.WaitFor("chat busy=0", 1, 600s);
        std::fflush(stdout);
    }

    // Failing file offers from a host with no file port, each started.
    {
        Socket offerer(0, "127.0.0.112");
        const int offers = std::min(burst, 3000);
        const int boxesBefore = copy.Process().CountLines("tandemwisp: box ");
        const auto sendStart = Clock::now();
        for (int k = 0; k < offers; ++k)
            offerer.SendTo(kPopupPort, "[{<PI:b" + std::to_string(k) +
                                           " FA: 0 IP:127.0.0.112 US:mallory MT:f" + std::to_string(k) +
                                           ">}]x");
        Probe(peer, copy.Process(), 30s);
        for (int k = 0; k < offers; ++k)
            offerer.SendTo(kPopupPort, "<{[TAG]}>SC:b" + std::to_string(k));
        const auto receipt = Probe(peer, copy.Process());
        const double seconds = std::chrono::duration<double>(Clock::now() - sendStart).count();
        const double after = ResidentMegabytes(pid);
        const int received = ReceivedCount(copy);
        // The copy runs with scripted answers: a message box it would have
        // shown (and waited in) is reported as a line instead.
        const int boxes = copy.Process().CountLines("tandemwisp: box ") - boxesBefore;
        std::printf("%d failing file offers: receipt in %s (%.2f s from the first offer); %d received; "
                    "%d message boxes; resident %.1f MB (%+.1f)\n",
                    offers, Seconds(receipt).c_str(), seconds, received, boxes, after, after - start);
        DeleteAll(copy);
        std::fflush(stdout);
    }

    // Junk from one host until the received list is full, then an honest
    // pop-up from another.
    {
        Socket junk(0, "127.0.0.113");
        const auto sendStart = Clock::now();
        int sent = 0;
        const int heldBefore = SettledCount(copy);
        // Until a round of junk adds nothing to what the copy holds.
        for (int before = -1, held = heldBefore; held != before && Clock::now() - sendStart < 300s;
             sent += 2000) {
            for (int i = sent; i < sent + 2000; ++i)
                junk.SendTo(kPopupPort, "[{<TI:101010 PI:127.0.0.113@j" + std::to_string(i) +
                                            " IP:127.0.0.113 CN:JUNK US:Junk MT:junk>}]junk");
            copy.Process().TakeOutput();
            before = held;
            held = SettledCount(copy);
        }
        const int received = ReceivedCount(copy);
        const auto receipt = Probe(peer, copy.Process());
        const double after = ResidentMegabytes(pid);
        std::printf("%d junk pop-ups from one host (%d kept, %d waiting in all, then no more kept): honest "
                    "pop-up's receipt in %s; resident %.1f MB (%+.1f)\n",
                    sent, received - heldBefore, received, Seconds(receipt).c_str(), after, after - start);
        DeleteAll(copy);
        std::fflush(stdout);
    }

    // One pop-up of 65 KB without a blank, then a probe.
    {
        const std::string body(65000, 'x');
        const auto sendStart = Clock::now();
        peer.SendTo(kPopupPort, Popup("large", false, "Large", body));
        const auto receipt = Probe(peer, copy.Process());
        const double seconds = std::chrono::duration<double>(Clock::now() - sendStart).count();
        std::printf("one pop-up of %zu bytes without a blank: receipt of the next in %s (%.3f s from the "
                    "large one)\n",
                    Popup("large", false, "Large", body).size(), Seconds(receipt).c_str(), seconds);
        DeleteAll(copy);
        std::fflush(stdout);
    }

    // Many pop-ups, in bursts that the copy works through before the next.
    {
        const double before = ResidentMegabytes(pid);
        const int step = std::min(burst, 2000);
        const auto sendStart = Clock::now();
        for (int sent = 0; sent < total && Clock::now() - sendStart < 600s; sent += step) {
            for (int i = sent; i < std::min(total, sent + step); ++i)
                peer.SendTo(kPopupPort, Popup(Numbered("m", i), false, "Many", Numbered("message #", i)));
            // Once the list is full the copy drops (and never confirms) what
            // comes; its control's answer then tells that it has caught up.
            if (ReceivedCount(copy) < kListBound)
                Probe(peer, copy.Process(), 10s);
        }
        const int received = ReceivedCount(copy);
        const double full = ResidentMegabytes(pid);
        const auto deleteStart = Clock::now();
        const int deleted = DeleteAll(copy);
        const double deleting = std::chrono::duration<double>(Clock::now() - deleteStart).count();
        std::this_thread::sleep_for(1s);
        const double cleared = ResidentMegabytes(pid);
        std::printf(
            "%d pop-ups sent (%d received incl. probes): resident %.1f MB (%+.1f); %d deleted in %.1f s: "
            "resident %.1f MB (%+.1f from idle)\n",
            total, received, full, full - before, deleted, deleting, cleared, cleared - start);
    }

    // The copy's log: dropped receipts are reported at most once a minute.
    std::size_t logLines = 0;
    for (std::size_t at = copy.Process().Errors().find("receipt(s)"); at != std::string::npos;
         at = copy.Process().Errors().find("receipt(s)", at + 1))
        ++logLines;
    std::printf("log lines about dropped receipts: %zu\n", logLines);
    copy.Close();
    std::filesystem::remove_all(dir);
    return 0;
}
