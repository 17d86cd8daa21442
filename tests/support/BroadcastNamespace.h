#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Runs a program and gives its exit code (-1 when it could not run or was killed).
inline int RunProgram(std::vector<std::string> arguments)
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

// Loopback has no broadcast, so tests of broadcast discovery run this test
// program again, with TW_BROADCAST_NAMESPACE set and the given filter, inside a
// network namespace of its own whose one link holds 10.9.0.1, 10.9.0.2 and
// so on, addresses many (at least two). Skips where namespaces or virtual
// links are not allowed.
inline void RunSelfInBroadcastNamespace(const std::string& gtestFilter, int addresses = 2)
{
    if (RunProgram({"unshare", "-rn", "true"}) != 0)
        GTEST_SKIP() << "network namespaces are not available here";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string add;
    for (int i = 1; i <= std::max(addresses, 2); ++i)
        add += "ip addr add 10.9.0." + std::to_string(i) + "/24 brd + dev tw0 && ";
    const std::string script = "ip link add tw0 type veth peer name tw1 && " + add +
                               "ip link set tw0 up && ip link set tw1 up && ip link set lo up "
                               "|| exit 77; TW_BROADCAST_NAMESPACE=1 exec \"$0\" --gtest_filter=" +
                               gtestFilter;
    const int code = RunProgram({"unshare", "-rn", "sh", "-c", script, self});
    if (code == 77)
        GTEST_SKIP() << "no virtual link could be made in the namespace";
    EXPECT_EQ(code, 0);
}
