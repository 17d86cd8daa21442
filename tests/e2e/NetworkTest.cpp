// Three real copies in two workgroups find each other through the name
// service: on 127.0.0.200 to 127.0.0.202 by unicast to TANDEMWISP_PEERS (as
// loopback has no broadcast), and on 10.9.0.1 to 10.9.0.3 by broadcast alone
// in a network namespace of their own, where the machine allows one. One of
// them opens the network window from the Address button's menu, browses the
// workgroups and their computers, and sends to the names it checked: first
// a list (a computer of a partly checked workgroup and a whole workgroup),
// then a whole workgroup.
#include "ControlledCopy.h"

#include "tests/support/BroadcastNamespace.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace std::chrono_literals;

using e2e::Copy;

namespace {

constexpr int kAddressButton = 101;
constexpr int kNetworkBrowse = 32803;

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Opens the network window of copy from the Address button's menu and waits
// for its two workgroups, which arrive after the window opens.
bool OpenNetworkWindow(Copy& copy)
{
    copy.Command("click " + std::to_string(kAddressButton));
    if (copy.WaitFor("menu open", 1).empty())
        return false;
    copy.Command("pick " + std::to_string(kNetworkBrowse));
    return copy.WaitForModal("CNetworkDlg") && copy.WaitFor("tree 0 ", 2).size() == 2;
}

// The copies on the three addresses, asking peers by unicast as well (none: broadcast only).
void BrowseAndSend(const std::string (&address)[3], const std::string& peers)
{
    TempDir dir;
    Copy ann(dir.Path().c_str(), address[0], "E2E-ANN", "Ann", peers);
    Copy bo(dir.Path().c_str(), address[1], "E2E-BO", "Bo", peers);
    Copy cy(dir.Path().c_str(), address[2], "E2E-CY", "Cy", peers);
    ann.SetEnvironment("TANDEMWISP_WORKGROUP", "E2E-TEAM");
    bo.SetEnvironment("TANDEMWISP_WORKGROUP", "E2E-TEAM");
    cy.SetEnvironment("TANDEMWISP_WORKGROUP", "E2E-OFFICE");
    for (Copy* copy : {&ann, &bo, &cy})
        ASSERT_TRUE(copy->Start(TW_PROGRAM)) << copy->Process().Transcript();

    // The workgroups, then the computers of each as it is opened.
    ASSERT_TRUE(OpenNetworkWindow(ann)) << ann.Process().Transcript();
    auto tree = ann.Lines("tree ");
    EXPECT_EQ(tree, (std::vector<std::string>{"tree 0 0 E2E-OFFICE", "tree 0 0 E2E-TEAM"}));
    ann.Command("modal-expand E2E-TEAM");
    ann.Command("modal-expand E2E-OFFICE");
    tree = ann.WaitFor("tree ", 5);
    EXPECT_EQ(tree, (std::vector<std::string>{"tree 0 0 E2E-OFFICE", "tree 1 0 E2E-CY", "tree 0 0 E2E-TEAM",
                                              "tree 1 0 E2E-ANN", "tree 1 0 E2E-BO"}))
        << ann.Process().Transcript();

    // Bo alone of its workgroup, and the whole of the other.
    ann.Command("modal-check E2E-BO");
    ann.Command("modal-check E2E-OFFICE");
    tree = ann.WaitFor("tree 0 2 E2E-OFFICE", 1);
    EXPECT_EQ(ann.Lines("tree "),
              (std::vector<std::string>{"tree 0 2 E2E-OFFICE", "tree 1 2 E2E-CY", "tree 0 1 E2E-TEAM",
                                        "tree 1 0 E2E-ANN", "tree 1 2 E2E-BO"}));
    ann.Command("modal-ok");
    ASSERT_FALSE(ann.WaitFor("recipient -<GROUP>-", 1).empty()) << ann.Process().Transcript();
    ann.Command("title Listed");
    ann.Command("body to a list");
    ann.Command("send");
    for (Copy* copy : {&bo, &cy}) {
        const auto records = copy->WaitFor("record title=Listed", 1);
        ASSERT_EQ(records.size(), 1u) << copy->Process().Transcript();
        EXPECT_NE(records[0].find("|text=to a list|from=Ann|computer=E2E-ANN|ip=" + address[0] + "|"),
                  std::string::npos)
            << records[0];
    }

    // A workgroup checked without opening it is sent to as a whole: its
    // other member gets the message, the other workgroup does not.
    ASSERT_TRUE(OpenNetworkWindow(ann)) << ann.Process().Transcript();
    ann.Command("modal-check E2E-TEAM");
    ASSERT_FALSE(ann.WaitFor("tree 0 2 E2E-TEAM", 1).empty());
    ann.Command("modal-ok");
    ASSERT_FALSE(ann.WaitFor("recipient E2E-TEAM", 1).empty()) << ann.Process().Transcript();
    ann.Command("title Team");
    ann.Command("body to the workgroup");
    ann.Command("send");
    ASSERT_EQ(bo.WaitFor("record title=Team", 1).size(), 1u) << bo.Process().Transcript();
    // A message to cy would have come by now, beside the one to bo.
    EXPECT_TRUE(Has(cy.Lines("received "), "received 1"));
    EXPECT_EQ(bo.Lines("record ").size(), 2u);
    // Its own copy is a member too, but a message of its own is not shown to it.
    EXPECT_TRUE(Has(ann.Lines("received "), "received 0"));

    for (Copy* copy : {&ann, &bo, &cy})
        EXPECT_EQ(copy->Close(), 0) << copy->Process().Transcript();
}

} // namespace

TEST(NetworkE2ETest, CopiesFoundByUnicastAreBrowsedAndSentTo)
{
    BrowseAndSend({"127.0.0.200", "127.0.0.201", "127.0.0.202"}, "127.0.0.200,127.0.0.201,127.0.0.202");
}

TEST(NetworkE2ETest, CopiesFoundByBroadcastAreBrowsedAndSentTo)
{
    if (std::getenv("TW_BROADCAST_NAMESPACE")) {
        BrowseAndSend({"10.9.0.1", "10.9.0.2", "10.9.0.3"}, "");
        return;
    }
    RunSelfInBroadcastNamespace("NetworkE2ETest.CopiesFoundByBroadcastAreBrowsedAndSentTo", 3);
}
