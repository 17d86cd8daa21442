/*
 * Checks that two name services on one link find each other by broadcast alone, with no peer list,
 * and that a CLanInfo built on one of them lists workgroups and computers. Each test has two
 * paths, chosen by the TW_BROADCAST_NAMESPACE variable. When the variable is set, the checks run.
 * Otherwise the test passes its own full gtest name to RunSelfInBroadcastNamespace and ends.
 */
#include "tests/support/BroadcastNamespace.h"

#include "platform/mailslot/LanInfo.h"
#include "platform/mailslot/NameService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

// No peer list is set here, and unlike the Config of the unicast tests this one does not turn
// broadcast off.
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
        // The lowercase name still finds ALPHA, so names match regardless of case.
        EXPECT_EQ(bravo.Resolve("alpha", 5s), std::vector<CString>{"10.9.0.1"});
        const auto peers = alpha.Browse(500ms);
        EXPECT_TRUE(std::any_of(peers.begin(), peers.end(), [](const CLanPeer& peer) {
            return peer.computerName == "BRAVO" && peer.workgroup == "TEAM" && peer.address == "10.9.0.2";
        }));
        return;
    }
    RunSelfInBroadcastNamespace("NameServiceBroadcastTest.CopiesFindEachOtherByBroadcastWithoutAPeerList");
}

TEST(NameServiceBroadcastTest, WorkgroupsAndComputersAreBrowsedByBroadcast)
{
    if (std::getenv("TW_BROADCAST_NAMESPACE")) {
        auto alpha = std::make_shared<CNameService>(Config("10.9.0.1", "ALPHA"));
        CNameService bravo(Config("10.9.0.2", "BRAVO"));
        // CLanInfo shares alpha through the shared pointer and uses 500 ms as its wait.
        CLanInfo info(alpha, 500ms);
        CStringList workgroups;
        info.GetDomainList(workgroups);
        EXPECT_EQ(std::vector<CString>(workgroups.begin(), workgroups.end()), std::vector<CString>{"TEAM"});
        CStringList computers;
        info.GetComputerList("TEAM", computers);
        // The computer list holds the asking copy's own name as well as BRAVO's, in this order.
        EXPECT_EQ(std::vector<CString>(computers.begin(), computers.end()),
                  (std::vector<CString>{"ALPHA", "BRAVO"}));
        return;
    }
    RunSelfInBroadcastNamespace("NameServiceBroadcastTest.WorkgroupsAndComputersAreBrowsedByBroadcast");
}
