// Two costs a hostile sender can put on a file receiver, each measured
// against a real receiver (CFTPClient) on loopback (sender 127.0.0.182 on
// TCP 7751, receiver 127.0.0.183):
//
// - hold: a sender announces a file of 1 MB and then sends one byte every
//   tenth of the receiver's window (its idle time-out); how long the
//   reception keeps its place before it is given up (at most the cap, when
//   it never is);
// - names: the download folder holds `copies` numbered copies of one name
//   ("report.pdf", "report (2).pdf", ...); a stream brings 50 more empty files
//   of that name; the time per header and how many of them were stored.
//
// - inodes, when a folder is given (a small tmpfs, say): 4 senders
//   (127.0.0.184-187) with 4 streams each, every stream 1,000 empty files of
//   255-byte names, into 16 receivers at once (the 16 places); the files
//   written, the time taken, and the free inodes left beside the reserve.
//
// And one against a real copy (127.0.0.190), when the program was built
// with its test hooks:
//
// - places: 4 or 16 addresses (127.0.0.191 and on) take all 16 reception
//   places with offers of files, serve each connection the copy makes in
//   one of two ways (headers of empty files at a real sender's pace,
//   announcing 1,000 files; or a 1 MB file trickled a byte every 20 s) and
//   offer again the moment a connection ends. An honest sender
//   (127.0.0.220) offers a small file every 5 s from the moment every place
//   is taken; the time until the copy connects to it (at most the cap).
//
//     reception_hold [window ms=2000] [cap s=20] [copies=990] [places cap s=240] [inode folder]

#include "Arguments.h"
#include "platform/base/MessageQueue.h"
#include "transfercore/DownloadFileName.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FileTransferProtocol.h"
#include "transfercore/ReceptionQuota.h"
#include "transfercore/TransferMessages.h"

#ifdef TW_PROGRAM
#include "LoopbackAddress.h"
#include "tests/e2e/ControlledCopy.h"

#include <functional>
#include <mutex>
#include <poll.h>
#endif

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSender = "127.0.0.182";
constexpr const char* kReceiver = "127.0.0.183";

std::string Header(const std::string& name, long long size, int count, long long total)
{
    return "<{[FN:" + name + "<{[FS:" + std::to_string(size) + "<{[TN:" + std::to_string(count) +
           "<{[TS:" + std::to_string(total) + "]}>";
}

// A listening socket on the sender's address and the file-transfer port.
int Listen(const char* sender = kSender)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kFileTransferPort);
    inet_pton(AF_INET, sender, &address.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        std::perror("listen");
        std::exit(1);
    }
    return fd;
}

bool SendAll(int fd, const std::string& bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string MakeFolder()
{
    char folder[] = "/tmp/reception_hold.XXXXXX";
    if (!::mkdtemp(folder))
        std::exit(1);
    return folder;
}

void RemoveFolder(const std::string& folder)
{
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", folder.c_str());
}

// Seconds until the trickled reception ends, or cap when it does not.
double Hold(std::chrono::milliseconds window, std::chrono::seconds cap)
{
    const int listener = Listen();
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0 || !SendAll(fd, Header("held.bin", 1'000'000, 1, 1'000'000)))
            return;
        while (!stop && SendAll(fd, "x"))
            std::this_thread::sleep_for(window / 10);
        ::close(fd);
    });
    const std::string folder = MakeFolder();
    CMessageQueue queue;
    double seconds = std::chrono::duration<double>(cap).count();
    {
        CFTPClient receiver(&queue, "bench");
        receiver.SetIdleTimeout(window);
        const auto start = Clock::now();
        receiver.Connect(kSender, folder.c_str(), kReceiver);
        while (Clock::now() - start < cap) {
            const auto message = queue.Wait(std::chrono::milliseconds(100));
            if (message && message->message == WM_FILE_RECEIVE_FAILED) {
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                break;
            }
        }
        stop = true;
    }
    sender.join();
    ::close(listener);
    RemoveFolder(folder);
    return seconds;
}

// Microseconds per header, and the files stored, for 50 empty files named
// "report.pdf" into a folder that holds copies of that name already.
void Names(int copies)
{
    const std::string folder = MakeFolder();
    for (int n = 1; n <= copies; ++n) {
        const CString path = GetDownloadPath(folder.c_str(), NumberedFileName("report.pdf", n));
        ::close(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    }
    constexpr int kFiles = 50;
    std::string stream;
    for (int i = 0; i < kFiles; ++i)
        stream += Header("report.pdf", 0, kFiles, 0) + "<{[FT]}>";
    stream += "<{[TT]}>";
    const int listener = Listen();
    std::thread sender([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        SendAll(fd, stream);
        char byte;
        while (::recv(fd, &byte, 1, 0) > 0) {
        }
        ::close(fd);
    });
    CMessageQueue queue;
    double seconds = 0;
    int stored = 0;
    bool failed = false;
    {
        CFTPClient receiver(&queue, "bench");
        receiver.Connect(kSender, folder.c_str(), kReceiver);
        Clock::time_point start{};
        for (;;) {
            const auto message = queue.Wait(std::chrono::seconds(30));
            if (!message)
                break;
            if (message->message == WM_FILE_RECEIVE_CONNECTED)
                start = Clock::now();
            if (message->message == WM_FILE_RECEIVE_COMPLETE || message->message == WM_FILE_RECEIVE_FAILED) {
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                failed = message->message == WM_FILE_RECEIVE_FAILED;
                break;
            }
        }
        stored = receiver.GetNameList().GetCount();
    }
    sender.join();
    ::close(listener);
    RemoveFolder(folder);
    // A refused header ends the reception: it is the last one read.
    const int headers = failed ? stored + 1 : kFiles;
    std::printf("names: %d copies of report.pdf in the folder, %d more sent: %d stored%s, %.1f us per header "
                "read\n",
                copies, kFiles, stored, failed ? " and the next refused" : "", seconds * 1e6 / headers);
}

// 16 streams of 1,000 empty files from 4 addresses into folder at once.
void Inodes(const std::string& folder)
{
    const auto freeInodes = [&] {
        struct statvfs fs
        {
        };
        return ::statvfs(folder.c_str(), &fs) == 0 ? static_cast<long long>(fs.f_favail) : -1LL;
    };
    const long long before = freeInodes();
    constexpr int kFiles = 1000;
    std::vector<std::thread> senders;
    std::vector<int> listeners;
    for (int s = 0; s < 4; ++s) {
        const std::string address = "127.0.0." + std::to_string(184 + s);
        const int listener = Listen(address.c_str());
        listeners.push_back(listener);
        for (int stream = 0; stream < 4; ++stream)
            senders.emplace_back([listener, s, stream] {
                const int fd = ::accept(listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                std::string bytes;
                for (int i = 0; i < kFiles; ++i) {
                    std::string name =
                        std::to_string(s) + "-" + std::to_string(stream) + "-" + std::to_string(i);
                    name.resize(255, 'e');
                    bytes += Header(name, 0, kFiles, 0) + "<{[FT]}>";
                }
                SendAll(fd, bytes + "<{[TT]}>");
                char byte;
                while (::recv(fd, &byte, 1, 0) > 0) {
                }
                ::close(fd);
            });
    }
    CMessageQueue queue;
    int files = 0;
    int completed = 0;
    int failed = 0;
    const auto start = Clock::now();
    {
        std::vector<std::unique_ptr<CFTPClient>> receivers;
        for (int i = 0; i < 16; ++i) {
            receivers.push_back(std::make_unique<CFTPClient>(&queue, "bench"));
            receivers.back()->Connect(("127.0.0." + std::to_string(184 + i / 4)).c_str(), folder.c_str(),
                                      kReceiver);
        }
        while (completed + failed < 16 && Clock::now() - start < std::chrono::seconds(60)) {
            const auto message = queue.Wait(std::chrono::milliseconds(100));
            completed += message && message->message == WM_FILE_RECEIVE_COMPLETE ? 1 : 0;
            failed += message && message->message == WM_FILE_RECEIVE_FAILED ? 1 : 0;
        }
        for (const auto& receiver : receivers)
            files += receiver->GetNameList().GetCount();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (std::thread& sender : senders)
        sender.join();
    for (const int listener : listeners)
        ::close(listener);
    std::printf("inodes: 16 streams of %d empty files from 4 addresses: %d written in %.2f s, %d streams "
                "completed, %d refused or failed; free inodes %lld before, %lld after (reserve %lld)\n",
                kFiles, files, seconds, completed, failed, before, freeInodes(),
                static_cast<long long>(CReceptionQuota::kMinFreeFiles));
}

#ifdef TW_PROGRAM

constexpr const char* kCopy = "127.0.0.190";
constexpr const char* kHonest = "127.0.0.220";

// One address's file server: each connection the copy makes to it is served
// on a thread of its own, and `ended` is called when the copy drops it.
class FileServerAt
{
public:
    using Serve = std::function<void(int fd, const std::atomic<bool>& stop)>;

    FileServerAt(const std::string& address, Serve serve, std::function<void()> ended)
        : m_listener(Listen(address.c_str())), m_serve(std::move(serve)), m_ended(std::move(ended))
    {
        m_acceptor = std::thread([this] {
            while (!m_stop) {
                pollfd ready{m_listener, POLLIN, 0};
                if (::poll(&ready, 1, 100) <= 0)
                    continue;
                const int fd = ::accept(m_listener, nullptr, nullptr);
                if (fd < 0)
                    continue;
                ++m_connections;
                std::lock_guard lock(m_lock);
                m_served.emplace_back([this, fd] {
                    m_serve(fd, m_stop);
                    ::close(fd);
                    if (!m_stop)
                        m_ended();
                });
            }
        });
    }
    ~FileServerAt()
    {
        m_stop = true;
        m_acceptor.join();
        for (std::thread& thread : m_served)
            thread.join();
        ::close(m_listener);
    }
    FileServerAt(const FileServerAt&) = delete;
    FileServerAt& operator=(const FileServerAt&) = delete;

    int Connections() const { return m_connections; }

private:
    int m_listener;
    Serve m_serve;
    std::function<void()> m_ended;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_lock;
    std::vector<std::thread> m_served;
    std::thread m_acceptor;
};

// Sleeps up to pause, less when stop is set; false when it was.
bool Wait(const std::atomic<bool>& stop, std::chrono::milliseconds pause)
{
    for (auto left = pause; left.count() > 0 && !stop; left -= std::chrono::milliseconds(50))
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(50)));
    return !stop;
}

// A pop-up with files from address, then its start (SC), to the copy.
void Offer(const std::string& address, int number)
{
    const std::string id = address + "@" + std::to_string(100000 + number);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in from = At(address, 0);
    const sockaddr_in to = At(kCopy, 7872);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    for (const std::string& text :
         {"[{<TI:101010 PI:" + id + " FA: 0 IP:" + address +
              " CN:PEER US:Peer TL: 5 MT:Files TF:0 0 0 TB:1 1 1 XF:2 2 2 XB:3 3 3>}]for you",
          "<{[TAG]}>SC:" + id})
        ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
}

// Headers of empty files, one every 3 s (a real sender pauses 3.5 s a file),
// of a stream announcing 1,000.
void ServeHeaders(int fd, const std::atomic<bool>& stop)
{
    const std::string name(200, 'h');
    for (int i = 0; i < 1000 && SendAll(fd, Header(name + std::to_string(i), 0, 1000, 0) + "<{[FT]}>"); ++i)
        if (!Wait(stop, std::chrono::seconds(3)))
            return;
}

// A file of 1 MB, then a byte every 20 s.
void ServeTrickle(int fd, const std::atomic<bool>& stop)
{
    if (!SendAll(fd, Header("held.bin", 1'000'000, 1, 1'000'000)))
        return;
    while (Wait(stop, std::chrono::seconds(20)) && SendAll(fd, "x")) {
    }
}

// Seconds from the moment the attackers hold every place until the copy
// connects to the honest sender; cap when it never does.
double Places(e2e::Copy& copy, int addresses, const FileServerAt::Serve& serve, std::chrono::seconds cap)
{
    std::vector<std::string> attackers;
    for (int i = 0; i < addresses; ++i)
        attackers.push_back("127.0.0." + std::to_string(191 + i));
    std::atomic<int> offers{0};
    std::vector<std::unique_ptr<FileServerAt>> servers;
    for (const std::string& address : attackers)
        servers.push_back(
            std::make_unique<FileServerAt>(address, serve, [&offers, address] { Offer(address, ++offers); }));
    std::atomic<Clock::time_point> honestAt{Clock::time_point{}};
    FileServerAt honest(
        kHonest,
        [&](int fd, const std::atomic<bool>& stop) {
            honestAt = Clock::now();
            SendAll(fd, Header("report.txt", 5, 1, 5) + "hello<{[FT]}><{[TT]}>");
            char byte;
            while (!stop && ::recv(fd, &byte, 1, 0) > 0) {
            }
        },
        [] {});
    const int perAddress = 16 / addresses;
    for (const std::string& address : attackers)
        for (int i = 0; i < perAddress; ++i)
            Offer(address, ++offers);
    const auto held = [&] {
        int connections = 0;
        for (const auto& server : servers)
            connections += server->Connections();
        return connections;
    };
    const auto setUp = Clock::now();
    while (held() < 16 && Clock::now() - setUp < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (held() < 16) {
        std::fprintf(stderr, "the attackers took %d places only\n", held());
        return -1;
    }
    const auto start = Clock::now();
    int honestOffers = 0;
    while (honestAt.load() == Clock::time_point{} && Clock::now() - start < cap) {
        Offer(kHonest, 500000 + honestOffers++);
        for (int i = 0; i < 100 && honestAt.load() == Clock::time_point{}; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const Clock::time_point at = honestAt;
    servers.clear();
    copy.Command("count"); // the copy is still there
    return at == Clock::time_point{} ? std::chrono::duration<double>(cap).count()
                                     : std::chrono::duration<double>(at - start).count();
}

void Places(std::chrono::seconds cap)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const struct
    {
        const char* what;
        FileServerAt::Serve serve;
    } kinds[] = {{"headers of empty files every 3 s", ServeHeaders}, {"a byte every 20 s", ServeTrickle}};
    for (const int addresses : {4, 16}) {
        for (const auto& kind : kinds) {
            const std::string dir = MakeFolder();
            {
                e2e::Copy copy(dir, kCopy, "BENCH-HOLD", "Hold", kHonest);
                if (!copy.Start(TW_PROGRAM)) {
                    std::fprintf(stderr, "the copy did not start:\n%s\n",
                                 copy.Process().Transcript().c_str());
                    std::exit(1);
                }
                const double seconds = Places(copy, addresses, kind.serve, cap);
                if (seconds >= 0)
                    std::printf("places: %d addresses holding all 16 places, %s: an honest offer (every 5 s) "
                                "kept out %.1f s%s\n",
                                addresses, kind.what, seconds,
                                seconds >= std::chrono::duration<double>(cap).count() ? " (the cap)" : "");
                std::fflush(stdout);
                copy.Close();
            }
            RemoveFolder(dir);
        }
    }
}

#endif

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const std::chrono::milliseconds window(args.Number("window ms", 2000, 10));
    const std::chrono::seconds cap(args.Number("cap s", 20, 1));
    const int copies = args.Number("copies", 990);
    const std::chrono::seconds placesCap(args.Number("places cap s", 240, 1));
    const std::string inodeFolder = args.Text("inode folder", "");
    args.Finish();
    const double held = Hold(window, cap);
    std::printf("hold: one byte every %lld ms, window %lld ms: the reception held its place %.2f s%s\n",
                static_cast<long long>(window.count() / 10), static_cast<long long>(window.count()), held,
                held >= std::chrono::duration<double>(cap).count() ? " (the cap: never given up)" : "");
    Names(copies);
    if (!inodeFolder.empty())
        Inodes(inodeFolder);
#ifdef TW_PROGRAM
    Places(placesCap);
#else
    (void)placesCap;
#endif
    return 0;
}
