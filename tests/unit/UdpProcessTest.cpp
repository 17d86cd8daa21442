#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Two real processes, one on 127.0.0.2 and one on 127.0.0.3, exchange
// datagrams on each of the three UDP port pairs with their fixed numbers.
namespace {

using Clock = std::chrono::steady_clock;

class PeerProcess
{
public:
    // The in pipe carries the test's writes to the child's standard input, and the out pipe brings
    // the child's standard output back. O_CLOEXEC closes the original pipe descriptors on exec,
    // while the dup2 actions give the child descriptors 0 and 1 without that flag.
    PeerProcess(const std::string& own, const std::string& peer)
    {
        int in[2], out[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);

        std::vector<std::string> env;
        // Drops any inherited TANDEMWISP_ADDRESS (19 is the length of that name with its '='), so
        // the entry pushed next is the only one the child sees.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TANDEMWISP_ADDRESS=", 19) != 0)
                env.emplace_back(*e);
        env.push_back("TANDEMWISP_ADDRESS=" + own);
        // envp and argv point into env, program and argument, which must stay alive until
        // posix_spawn returns.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = UDP_PEER;
        std::string argument = peer;
        char* argv[] = {program.data(), argument.data(), nullptr};

        EXPECT_EQ(::posix_spawn(&m_pid, UDP_PEER, &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The child's pipe ends were closed just above, so read on m_out gives end of file once
        // the child exits instead of waiting forever.
        m_in = in[1];
        m_out = out[0];
    }
    ~PeerProcess()
    {
        if (m_in >= 0)
            ::close(m_in);
        ::close(m_out);
        // Kills and reaps a child that Wait never collected, so a test stopped early by a failed
        // ASSERT leaves no running process behind.
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // The next line of output, without its newline; empty at the end or after
    // the timeout.
    std::string ReadLine(std::chrono::seconds timeout = std::chrono::seconds(20))
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            // A line already buffered is returned before any polling. Otherwise the loop polls for
            // the time left, appends whatever read gives, and tries again.
            const auto newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || m_ended)
                return {};
            pollfd readable{m_out, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[512];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            // A read of zero or an error marks the output ended; after that only lines already
            // buffered come back.
            if (n <= 0)
                m_ended = true;
            else
                m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Any line releases the child, which waits in fgets; an ASSERT failure here returns only from
    // Go.
    void Go() { ASSERT_EQ(::write(m_in, "GO\n", 3), 3); }

    // The exit status, once the process has ended.
    int Wait()
    {
        // Blocks until the child exits; a child ended by a signal gives -1. m_reaped keeps the
        // destructor from killing and waiting for it again.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
    bool m_ended = false;
    bool m_reaped = false;
};

std::vector<std::string> Received(PeerProcess& process)
{
    std::vector<std::string> lines;
    // Collection stops at DONE or at an empty line, which means the output ended or the read timed
    // out.
    for (std::string line = process.ReadLine(); !line.empty() && line != "DONE"; line = process.ReadLine())
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> Expected(const std::string& from)
{
    // WM_USER+135 = 1159 control tag, +136 = 1160 pop-up, +137 = 1161 buddy,
    // +138 = 1162 private chat; each with the address it came from.
    std::vector<std::string> lines = {
        "RECV 1159 <{[TAG]}>PE:" + from + " from " + from,
        "RECV 1160 " + from + " pop-up from " + from,
        "RECV 1161 " + from + " buddy from " + from,
        "RECV 1162 " + from + " chat from " + from,
    };
    // The lines are sorted the same way as Received sorts its lines, so the two lists compare
    // equal whatever order the datagrams arrived in.
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(UdpProcessTest, TwoProcessesOnTheirOwnAddressesExchangeDatagramsOnEveryPortPair)
{
    PeerProcess a("127.0.0.2", "127.0.0.3");
    PeerProcess b("127.0.0.3", "127.0.0.2");
    // Both READY lines are read before either Go, so each peer's channels are bound before the
    // other sends anything.
    ASSERT_EQ(a.ReadLine(), "READY 127.0.0.2");
    ASSERT_EQ(b.ReadLine(), "READY 127.0.0.3");

    a.Go();
    b.Go();

    EXPECT_EQ(Received(a), Expected("127.0.0.3"));
    EXPECT_EQ(Received(b), Expected("127.0.0.2"));
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
}

} // namespace
