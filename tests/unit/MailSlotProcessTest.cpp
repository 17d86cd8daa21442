#include "tests/support/BroadcastNamespace.h"
#include "tests/support/Eventually.h"

#include "platform/base/String.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A running mailslot_peer whose standard output is read line by line.
class Peer
{
public:
    Peer(std::vector<CString> environment, std::vector<CString> arguments)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        for (char** it = environ; *it; ++it) {
            const CString entry = *it;
            if (entry.Find("TANDEMWISP_") != 0)
                environment.push_back(entry);
        }
        arguments.insert(arguments.begin(), MAILSLOT_PEER);
        std::vector<char*> argv, envp;
        for (CString& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (CString& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (::posix_spawn(&m_pid, MAILSLOT_PEER, &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
    }
    ~Peer()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }

    // The next line of output, or "(none)" when none comes within the wait.
    CString ReadLine(std::chrono::milliseconds wait = 30s)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
                CString line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{m_out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1)
                return "(none)";
            char chunk[4096];
            const ssize_t got = ::read(m_out, chunk, sizeof chunk);
            if (got <= 0)
                return "(none)";
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // The exit code, or -1 when it did not end within the wait.
    int Wait(std::chrono::milliseconds wait = 30s)
    {
        int status = 0;
        if (!Eventually([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, wait))
            return -1;
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_exited = false;
    std::string m_buffer;
};

// Two copies exchange a text of three packets and its echo, each naming the
// other by computer name only.
void ExchangeByName(const CString& addressA, const CString& addressB, const CString& peersA,
                    const CString& peersB)
{
    Peer receiver(
        {"TANDEMWISP_ADDRESS=" + addressB, "TANDEMWISP_COMPUTERNAME=PEER-B", "TANDEMWISP_PEERS=" + peersB},
        {"echo", "peer-a"});
    ASSERT_EQ(receiver.ReadLine(), "READY");

    CString text;
    for (int i = 0; i < 900; ++i)
        text += static_cast<char>('a' + i % 26);
    Peer sender(
        {"TANDEMWISP_ADDRESS=" + addressA, "TANDEMWISP_COMPUTERNAME=PEER-A", "TANDEMWISP_PEERS=" + peersA},
        {"send", "peer-b", text});
    ASSERT_EQ(sender.ReadLine(), "READY");

    EXPECT_EQ(receiver.ReadLine(), "GOT " + text);
    EXPECT_EQ(sender.ReadLine(), "GOT echo:" + text);
    EXPECT_EQ(receiver.Wait(), 0);
    EXPECT_EQ(sender.Wait(), 0);
}

} // namespace

TEST(MailSlotProcessTest, TextsTravelByComputerNameThroughThePeerList)
{
    ExchangeByName("127.0.0.2", "127.0.0.3", "127.0.0.3", "127.0.0.2");
}

// Without a peer list the copies find each other by broadcast, which loopback
// lacks: the test runs itself again inside a network namespace of its own
// whose one link holds both addresses. Skipped where namespaces are not allowed.
TEST(MailSlotProcessTest, TextsTravelByComputerNameThroughBroadcast)
{
    if (std::getenv("TW_BROADCAST_NAMESPACE")) {
        ExchangeByName("10.9.0.1", "10.9.0.2", "", "");
        return;
    }
    RunSelfInBroadcastNamespace("MailSlotProcessTest.TextsTravelByComputerNameThroughBroadcast");
}
