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
//     reception_hold [window ms=2000] [cap s=20] [copies=990]

#include "Arguments.h"
#include "platform/base/MessageQueue.h"
#include "transfercore/DownloadFileName.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FileTransferProtocol.h"
#include "transfercore/TransferMessages.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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
int Listen()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kFileTransferPort);
    inet_pton(AF_INET, kSender, &address.sin_addr);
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

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const std::chrono::milliseconds window(args.Number("window ms", 2000, 10));
    const std::chrono::seconds cap(args.Number("cap s", 20, 1));
    const int copies = args.Number("copies", 990);
    args.Finish();
    const double held = Hold(window, cap);
    std::printf("hold: one byte every %lld ms, window %lld ms: the reception held its place %.2f s%s\n",
                static_cast<long long>(window.count() / 10), static_cast<long long>(window.count()), held,
                held >= std::chrono::duration<double>(cap).count() ? " (the cap: never given up)" : "");
    Names(copies);
    return 0;
}
