// What received pop-ups cost one real copy (127.0.0.77), fed by a plain
// socket (127.0.0.78) and driven through its test control:
//
// 1. One pop-up whose 64,000-byte body has no blank: the time from sending it
//    until the copy answers its control again twice (its window thread is free).
// 2. A flood of small pop-ups: the time until the copy took them all (or
//    stopped taking them), its resident memory then, and after all of them
//    were deleted.
//
//   receive_costs [flood count]      (default 100000)
#include "Arguments.h"
#include "ProcessStats.h"
#include "platform/base/String.h"
#include "tests/e2e/ControlledCopy.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using e2e::Copy;

namespace {

int Count(Copy& copy)
{
    const int before = copy.Process().CountLines("tandemwisp: count ");
    copy.Command("count");
    const auto line = copy.Process().WaitForLine("tandemwisp: count ", before + 1, 120s);
    return line ? std::atoi(line->c_str() + std::string("tandemwisp: count ").size()) : -1;
}

std::string Packet(const std::string& title, const std::string& body)
{
    return "[{<TI:101010 PI:127.0.0.78@101010 CN:PEER US:Peer TL: " + std::to_string(title.size()) +
           " MT:" + title + " >}]" + body;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int flood = args.Number("flood count", 100000);
    args.Finish();
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto dir =
        std::filesystem::temp_directory_path() / ("tw-receive-costs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        Copy copy(dir, "127.0.0.77", "BENCH-RECV", "Recv", "127.0.0.78");
        if (!copy.Start(TW_PROGRAM)) {
            std::fprintf(stderr, "the copy did not start:\n%s\n", copy.Process().Transcript().c_str());
            return 1;
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.78", &from.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(7872);
        ::inet_pton(AF_INET, "127.0.0.77", &to.sin_addr);
        const auto send = [&](const std::string& text) {
            ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        };

        // The window exists already, as it does for any message but the first.
        send(Packet("first", "hello"));
        while (Count(copy) < 1)
            std::this_thread::sleep_for(10ms);
        const long rssStart = ResidentKiB(copy.Process().Pid());

        // A short pop-up first, for the cost of the way there and back.
        int expected = 1;
        for (const auto& [what, body] :
             {std::pair<const char*, std::string>{"a short pop-up", "short"},
              {"one 64,000-byte pop-up without blanks", std::string(64000, 'w')}}) {
            const auto start = Clock::now();
            send(Packet("wide", body));
            ++expected;
            while (Count(copy) < expected) {
            }
            Count(copy);
            std::printf("%s: %.1f ms until the window thread is free\n", what, Ms(Clock::now() - start));
        }

        const auto floodStart = Clock::now();
        for (int i = 0; i < flood; ++i) {
            send(Packet(StringFormat("t%d", i), StringFormat("small body %d", i)));
            if (i % 200 == 199)
                std::this_thread::sleep_for(2ms); // within the copy's receive buffer
        }
        int last = -1;
        for (int now = Count(copy); now != last; now = Count(copy)) {
            last = now;
            std::this_thread::sleep_for(500ms);
        }
        std::printf("%d small pop-ups: %d kept, %.1f s until taken; resident %ld MB at start, %ld MB after\n",
                    flood, last, Ms(Clock::now() - floodStart - 500ms) / 1000.0, rssStart / 1024,
                    ResidentKiB(copy.Process().Pid()) / 1024);

        const auto deleteStart = Clock::now();
        const int before = copy.Process().CountLines("tandemwisp: deleted");
        copy.Command("delete all");
        copy.Process().WaitForLine("tandemwisp: deleted", before + 1, 600s);
        Count(copy);
        std::this_thread::sleep_for(500ms);
        std::printf("deleting them all: %.1f s; resident %ld MB after\n",
                    Ms(Clock::now() - deleteStart) / 1000.0, ResidentKiB(copy.Process().Pid()) / 1024);
        ::close(fd);
        copy.Close();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
