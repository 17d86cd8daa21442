// Sends one file (1 GiB unless given in MiB) from a file sender to one
// receiver on loopback into a tmpfs folder, and prints its throughput beside
// two yardsticks taken in the same round, each between two processes over a
// loopback TCP connection:
//
// - a sendfile copy: a forked child sendfile()s the file to this process,
//   which writes it to the tmpfs folder (the fastest plain copy);
// - the loopback limit: the same, with the bytes dropped on arrival.
//
// The file sender's pauses between header, data and tags (3.5 s per file)
// keep the pieces apart for the receiver; they are fixed waits, not
// throughput. The transfer runs twice a round: with the pauses set to zero
// (throughput), and with the pauses a real peer's stream has (how long a user
// waits per file). Each round takes turns between the four; the figures are
// given as min, median and max over the rounds, with the peak resident memory
// of the sending and the receiving process and the processor time each side
// spends per GiB (user and system, all its threads), which a busy machine
// changes far less than the rates. A first round with a 64 MiB file shows
// whether memory grows with the file size.
//
// Sender and receiver run in processes of their own (127.0.0.180 and
// 127.0.0.181, TCP 7751), so each one's memory is its own.
//
//     file_transfer [MiB=1024] [rounds=3]

#include "Arguments.h"
#include "MinMedianMax.h"
#include "ProcessStats.h"
#include "platform/base/MessageQueue.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FTPServer.h"
#include "transfercore/TransferMessages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Processor time, user and system, of a usage.
double CpuSeconds(const rusage& usage)
{
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Waits for a child; its processor time.
double WaitCpu(pid_t pid)
{
    rusage usage{};
    return ::wait4(pid, nullptr, 0, &usage) == pid ? CpuSeconds(usage) : 0;
}

double ThreadCpu()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return CpuSeconds(usage);
}

// The time of one way of moving the file, and the processor time of each side.
struct Timing
{
    double seconds = 0;
    double senderCpu = 0;
    double receiverCpu = 0;
};

// The same file from a forked child, which sendfile()s it into one loopback
// TCP connection, to this process, which writes it to `to` in 1 MiB reads, or
// drops the bytes when `to` is empty; seconds from connecting to the last
// byte written (or read).
Timing SendfileCopy(const std::string& from, const std::string& to)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Address(kSender, 0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    const pid_t sender = fork();
    if (sender == 0) {
        const int peer = ::accept(listener, nullptr, nullptr);
        const int fd = ::open(from.c_str(), O_RDONLY);
        struct stat status
        {
        };
        ::fstat(fd, &status);
        for (off_t offset = 0; offset < status.st_size;)
            if (::sendfile(peer, fd, &offset, static_cast<std::size_t>(status.st_size - offset)) <= 0)
                _exit(1);
        _exit(0);
    }
    ::close(listener);
    const auto start = Clock::now();
    const double cpuBefore = ThreadCpu();
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = Address(kReceiver, 0);
    ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int fd = to.empty() ? -1 : ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<char> buffer(1 << 20);
    ssize_t n;
    while ((n = ::read(socket, buffer.data(), buffer.size())) > 0)
        if (fd >= 0 && ::write(fd, buffer.data(), static_cast<std::size_t>(n)) != n)
            break;
    if (fd >= 0)
        ::close(fd);
    Timing timing;
    timing.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    timing.receiverCpu = ThreadCpu() - cpuBefore;
    ::close(socket);
    timing.senderCpu = WaitCpu(sender);
    return timing;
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
    double cpu = 0; // of the whole process, set by Collect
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
    result.cpu = WaitCpu(pid);
    return result;
}

// One file from a file sender to a receiver, each in a process of its own;
// seconds from the receiver's Connect to the file complete on disk.
struct Transfer
{
    Result sent;
    Result received;
    bool Ok() const { return sent.ok && received.ok; }
};

Transfer SendFile(const std::string& folder, const std::string& source, const CFTPServer::Pauses& pauses)
{
    ::mkdir((folder + "/down").c_str(), 0700);
    int senderPipe = -1;
    int senderReady[2];
    if (pipe(senderReady) != 0)
        std::exit(1);
    const pid_t sender = Spawn(senderPipe, [&] {
        CMessageQueue queue;
        CFTPServer server(&queue, kSender);
        server.SetPauses(pauses);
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
    Transfer transfer;
    transfer.received = Collect(receiver, receiverPipe);
    transfer.sent = Collect(sender, senderPipe);
    ::unlink((folder + "/down/received.bin").c_str());
    ::rmdir((folder + "/down").c_str());
    return transfer;
}

void PrintFigures(const char* what, const std::vector<double>& values, const char* unit)
{
    const MinMedianMax f = Summarise(values);
    std::printf("    %-38s min %8.2f  median %8.2f  max %8.2f %s\n", what, f.min, f.median, f.max, unit);
}

void Round(const std::string& folder, long long bytes, int rounds)
{
    const std::string source = folder + "/source.bin";
    WriteSource(source, bytes);
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::printf("%.0f MiB, %d round%s:\n", mib, rounds, rounds == 1 ? "" : "s");

    std::vector<double> copyRates, dropRates, transferRates, ofCopy, ofDrop, waits;
    std::vector<double> copySenderCpu, copyReceiverCpu, senderCpu, receiverCpu;
    long senderKb = 0, receiverKb = 0;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        const Timing copyTiming = SendfileCopy(source, folder + "/copy.bin");
        const double copy = copyTiming.seconds;
        ::unlink((folder + "/copy.bin").c_str());
        const double drop = SendfileCopy(source, {}).seconds;
        const Transfer fast = SendFile(folder, source, {{}, {}, {}, {}});
        const Transfer real = SendFile(folder, source, CFTPServer::Pauses{});
        ok = ok && fast.Ok() && real.Ok();
        senderKb = std::max({senderKb, fast.sent.kb, real.sent.kb});
        receiverKb = std::max({receiverKb, fast.received.kb, real.received.kb});
        const double seconds = fast.received.seconds;
        std::printf("  round %d: sendfile copy %7.1f MiB/s, loopback limit %7.1f MiB/s, file transfer "
                    "%7.1f MiB/s without pauses, %.2f s per file with a real peer's pauses%s\n",
                    round + 1, mib / copy, mib / drop, mib / seconds, real.received.seconds,
                    fast.Ok() && real.Ok() ? "" : "  FAILED");
        std::fflush(stdout);
        copyRates.push_back(mib / copy);
        dropRates.push_back(mib / drop);
        transferRates.push_back(mib / seconds);
        ofCopy.push_back(copy / seconds);
        ofDrop.push_back(drop / seconds);
        waits.push_back(real.received.seconds);
        const double gib = mib / 1024.0;
        copySenderCpu.push_back(copyTiming.senderCpu / gib);
        copyReceiverCpu.push_back(copyTiming.receiverCpu / gib);
        senderCpu.push_back(fast.sent.cpu / gib);
        receiverCpu.push_back(fast.received.cpu / gib);
    }
    ::unlink(source.c_str());
    PrintFigures("sendfile copy to tmpfs:", copyRates, "MiB/s");
    PrintFigures("loopback limit (bytes dropped):", dropRates, "MiB/s");
    PrintFigures("file transfer, no pauses:", transferRates, "MiB/s");
    PrintFigures("  of the sendfile copy:", ofCopy, "");
    PrintFigures("  of the loopback limit:", ofDrop, "");
    PrintFigures("user waits per file (real pauses):", waits, "s");
    PrintFigures("processor, sendfile copy's sender:", copySenderCpu, "s/GiB");
    PrintFigures("processor, sendfile copy's receiver:", copyReceiverCpu, "s/GiB");
    PrintFigures("processor, file sender (no pauses):", senderCpu, "s/GiB");
    PrintFigures("processor, file receiver (no pauses):", receiverCpu, "s/GiB");
    std::printf("    peak resident memory: sender %ld KiB, receiver %ld KiB%s\n", senderKb, receiverKb,
                ok ? "" : "   (a transfer FAILED)");
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const long long mib = args.Number("MiB", 1024, 1);
    const int rounds = args.Number("rounds", 3, 1);
    args.Finish();
    unsetenv("TANDEMWISP_ADDRESS");
    char pattern[] = "/dev/shm/tw-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp in /dev/shm");
        return 1;
    }
    const std::string folder = pattern;
    Round(folder, 64LL << 20, 1);
    Round(folder, mib << 20, rounds);
    ::rmdir(folder.c_str());
    return 0;
}
