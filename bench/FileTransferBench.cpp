// Sends one file (1 GiB unless given in MiB) from a file sender to one
// receiver on loopback into a tmpfs folder, and copies the same file over a
// plain TCP connection in the same run; prints both throughputs and the peak
// resident memory of the sending and the receiving process. A first round
// with a 64 MiB file shows whether memory grows with the file size.
//
// Sender and receiver run in processes of their own (127.0.0.180 and
// 127.0.0.181, TCP 7751), so each one's memory is its own. The sender's
// pauses between header, data and tags (3.5 s per file) are set to zero
// here: they are fixed waits, not throughput.

#include "ProcessStats.h"
#include "platform/base/MessageQueue.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FTPServer.h"
#include "transfercore/TransferMessages.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSender = "127.0.0.180";
constexpr const char* kReceiver = "127.0.0.181";

long PeakRssKb()
{
    return StatusKiB(::getpid(), "VmHWM:");
}

void WriteSource(const std::string& path, long long bytes)
{
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 131 + (i >> 9));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (long long left = bytes; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<long long>(left, block.size()));
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n))
            std::exit(1);
        left -= static_cast<long long>(n);
    }
    ::close(fd);
}

sockaddr_in Address(const char* ip, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip, &address.sin_addr);
    return address;
}

// The same file through one plain TCP connection, read and written in 1 MiB
// blocks; seconds from connecting to the last byte written to disk.
double PlainCopy(const std::string& from, const std::string& to)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Address(kSender, 0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    std::thread sender([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        const int fd = ::open(from.c_str(), O_RDONLY);
        std::vector<char> buffer(1 << 20);
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(peer, buffer.data() + done, static_cast<std::size_t>(n - done));
                if (w <= 0)
                    break;
                done += w;
            }
        ::close(fd);
        ::close(peer);
    });
    const auto start = Clock::now();
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local = Address(kReceiver, 0);
    ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> buffer(1 << 20);
    ssize_t n;
    while ((n = ::read(socket, buffer.data(), buffer.size())) > 0)
        if (::write(fd, buffer.data(), static_cast<std::size_t>(n)) != n)
            break;
    ::close(fd);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(socket);
    sender.join();
    ::close(listener);
    return seconds;
}

// Waits for a message of this id on the queue (at most ten minutes).
bool WaitFor(CMessageQueue& queue, UINT id)
{
    const auto until = Clock::now() + std::chrono::minutes(10);
    while (Clock::now() < until)
        if (auto message = queue.Wait(std::chrono::milliseconds(500)))
            if (message->message == id || message->message == WM_FILE_RECEIVE_FAILED ||
                message->message == WM_FILE_SEND_FAILED)
                return message->message == id;
    return false;
}

struct Result
{
    double seconds = 0;
    long kb = 0;
    bool ok = false;
};

// Runs fn in a child process; its result comes back through a pipe.
template <typename F> pid_t Spawn(int& readEnd, F fn)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        const Result result = fn();
        if (::write(fds[1], &result, sizeof result) != sizeof result)
            _exit(1);
        _exit(0);
    }
    ::close(fds[1]);
    readEnd = fds[0];
    return pid;
}

Result Collect(pid_t pid, int readEnd)
{
    Result result;
    if (::read(readEnd, &result, sizeof result) != sizeof result)
        result.ok = false;
    ::close(readEnd);
    waitpid(pid, nullptr, 0);
    return result;
}

void Round(const std::string& folder, long long bytes)
{
    const std::string source = folder + "/source.bin";
    WriteSource(source, bytes);
    const double plain = PlainCopy(source, folder + "/plain.bin");
    ::unlink((folder + "/plain.bin").c_str());
    ::mkdir((folder + "/down").c_str(), 0700);

    int senderPipe = -1;
    int senderReady[2];
    if (pipe(senderReady) != 0)
        std::exit(1);
    const pid_t sender = Spawn(senderPipe, [&] {
        CMessageQueue queue;
        CFTPServer server(&queue, kSender);
        server.SetPauses({{}, {}, {}, {}});
        CStringList addresses, paths, names;
        addresses.AddTail(kReceiver);
        paths.AddTail(source);
        names.AddTail("received.bin");
        const bool offered = server.GetListenResult() == 0 && server.Offer(addresses, paths, names);
        const char ready = offered ? 1 : 0;
        if (::write(senderReady[1], &ready, 1) != 1)
            _exit(1);
        Result result;
        result.ok = offered && WaitFor(queue, WM_FILE_SEND_CLOSED);
        result.kb = PeakRssKb();
        return result;
    });
    ::close(senderReady[1]);
    char ready = 0;
    if (::read(senderReady[0], &ready, 1) != 1 || !ready) {
        std::printf("the sender could not listen on %s:7751\n", kSender);
        std::exit(1);
    }
    ::close(senderReady[0]);

    int receiverPipe = -1;
    const pid_t receiver = Spawn(receiverPipe, [&] {
        CMessageQueue queue;
        Result result;
        {
            CFTPClient client(&queue, "bench");
            const auto start = Clock::now();
            client.Connect(kSender, folder + "/down", kReceiver);
            result.ok = WaitFor(queue, WM_FILE_RECEIVE_COMPLETE);
            result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        result.kb = PeakRssKb();
        return result;
    });
    const Result received = Collect(receiver, receiverPipe);
    const Result sent = Collect(sender, senderPipe);
    ::unlink((folder + "/down/received.bin").c_str());
    ::rmdir((folder + "/down").c_str());
    ::unlink(source.c_str());

    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::printf("%8.0f MiB  plain TCP %7.1f MiB/s   file transfer %7.1f MiB/s (%.2f of plain)%s\n", mib,
                mib / plain, mib / received.seconds, plain / received.seconds,
                received.ok && sent.ok ? "" : "  FAILED");
    std::printf("%8s      peak resident memory: sender %ld KiB, receiver %ld KiB\n", "", sent.kb,
                received.kb);
}

} // namespace

int main(int argc, char** argv)
{
    const long long mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    unsetenv("TANDEMWISP_ADDRESS");
    char pattern[] = "/dev/shm/tw-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp in /dev/shm");
        return 1;
    }
    const std::string folder = pattern;
    Round(folder, 64LL << 20);
    Round(folder, mib << 20);
    ::rmdir(folder.c_str());
    return 0;
}
