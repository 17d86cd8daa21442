#include "platform/mailslot/NameService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Runs a program and gives its exit code (-1 when it could not run or was killed).
int RunProgram(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

CNameServiceConfig Config(const char* address, const char* name)
{
    CNameServiceConfig config;
    config.bindAddress = address;
    config.computerName = name;
    config.workgroup = "TEAM";
    return config;
}

} // namespace

// Loopback has no broadcast, so the test runs itself again inside a network
// namespace of its own (unshare) whose one link holds the two addresses of the
// copies. Where namespaces are not allowed, it is skipped.
TEST(NameServiceBroadcastTest, CopiesFindEachOtherByBroadcastWithoutAPeerList)
{
    if (std::getenv("TW_BROADCAST_NAMESPACE")) {
        CNameService alpha(Config("10.9.0.1", "ALPHA"));
        CNameService bravo(Config("10.9.0.2", "BRAVO"));
        ASSERT_TRUE(alpha.IsAnswering());
        ASSERT_TRUE(bravo.IsAnswering());
        EXPECT_EQ(alpha.Resolve("BRAVO", 5s), std::vector<CString>{"10.9.0.2"});
        EXPECT_EQ(bravo.Resolve("alpha", 5s), std::vector<CString>{"10.9.0.1"});
        const auto peers = alpha.Browse(500ms);
        EXPECT_TRUE(std::any_of(peers.begin(), peers.end(), [](const CLanPeer& peer) {
            return peer.computerName == "BRAVO" && peer.workgroup == "TEAM" && peer.address == "10.9.0.2";
        }));
        return;
    }
    if (RunProgram({"unshare", "-rn", "true"}) != 0)
        GTEST_SKIP() << "network namespaces are not available here";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string script =
        "ip link add tw0 type veth peer name tw1 && ip addr add 10.9.0.1/24 brd + dev tw0 && "
        "ip addr add 10.9.0.2/24 brd + dev tw0 && ip link set tw0 up && ip link set tw1 up && ip link set lo up "
        "|| exit 77; TW_BROADCAST_NAMESPACE=1 exec \"$0\" "
        "--gtest_filter=NameServiceBroadcastTest.*";
    const int code = RunProgram({"unshare", "-rn", "sh", "-c", script, self});
    if (code == 77)
        GTEST_SKIP() << "no virtual link could be made in the namespace";
    EXPECT_EQ(code, 0);
}
