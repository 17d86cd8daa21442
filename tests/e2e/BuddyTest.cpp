// Three real copies on 127.0.0.50 to 127.0.0.52, each with the other two as
// buddies and as the members of a buddy group. Each buddy window shows the
// others' receive modes from their answers to its polls, follows a change of
// mode, and shows a copy that ended as absent; a message sent from the buddy
// window, to a buddy and to a member of a buddy group, reaches it.
#include "ControlledCopy.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

using e2e::Copy;

namespace {

struct Peer
{
    const char* name;
    const char* address;
};

const Peer kPeers[] = {{"Ann", "127.0.0.50"}, {"Bo", "127.0.0.51"}, {"Cy", "127.0.0.52"}};

bool HasAll(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
}

// Dumps until every wanted line shows; the last dump.
std::vector<std::string> WaitForLines(Copy& copy, const std::vector<std::string>& wanted,
                                      std::chrono::milliseconds timeout = 30s)
{
    std::vector<std::string> lines;
    copy.Until(
        [&] {
            lines = copy.Dump();
            return HasAll(lines, wanted);
        },
        timeout);
    return lines;
}

std::string Person(const Peer& peer, int image)
{
    return std::string("buddy person ") + peer.name + "|" + peer.address + "|" + std::to_string(image);
}

std::string Member(const Peer& peer, int image)
{
    return std::string("buddy member pals|") + peer.name + "|" + std::to_string(image);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(BuddyE2eTest, BuddyWindowsShowModesFollowChangesAndSendToBuddies)
{
    TempDir dir;
    std::string peers;
    for (const Peer& peer : kPeers)
        peers.append(peers.empty() ? "" : ",").append(peer.address);
    std::vector<std::unique_ptr<Copy>> copies;
    for (const Peer& peer : kPeers)
        copies.push_back(std::make_unique<Copy>(dir.Path().c_str(), peer.address,
                                                std::string("E2E-") + peer.name, peer.name, peers));
    for (auto& copy : copies)
        ASSERT_TRUE(copy->Start(TW_PROGRAM)) << copy->Process().Transcript();

    // Each copy: the other two as buddies and as the group "pals".
    for (int i = 0; i < 3; ++i) {
        std::string group;
        for (int j = 0; j < 3; ++j) {
            if (j == i)
                continue;
            copies[i]->Command(std::string("buddy-add ") + kPeers[j].name + "|" + kPeers[j].address);
            group.append(group.empty() ? "" : ";")
                .append(kPeers[j].name)
                .append(",")
                .append(kPeers[j].address);
        }
        copies[i]->Command("buddy-group pals|" + group);
    }
    // Every copy sees the other two present.
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> wanted;
        for (int j = 0; j < 3; ++j)
            if (j != i)
                wanted.push_back(Person(kPeers[j], 1));
        const auto lines = WaitForLines(*copies[i], wanted);
        EXPECT_TRUE(HasAll(lines, wanted)) << kPeers[i].name << "\n" << Joined(lines);
    }

    Copy& ann = *copies[0];
    Copy& bo = *copies[1];
    Copy& cy = *copies[2];
    // Bo refuses messages, Cy answers automatically: Ann's rows follow.
    ASSERT_TRUE(bo.SetMode(3));
    ASSERT_TRUE(cy.SetMode(2));
    auto lines = WaitForLines(ann, {Person(kPeers[1], 3), Person(kPeers[2], 2)});
    EXPECT_TRUE(HasAll(lines, {Person(kPeers[1], 3), Person(kPeers[2], 2)})) << Joined(lines);
    // Hidden looks absent.
    ASSERT_TRUE(bo.SetMode(4));
    lines = WaitForLines(ann, {Person(kPeers[1], 0), Person(kPeers[2], 2)});
    EXPECT_TRUE(HasAll(lines, {Person(kPeers[1], 0), Person(kPeers[2], 2)})) << Joined(lines);
    ASSERT_TRUE(bo.SetMode(1));

    // The group tab shows the members and lights the group.
    ann.Command("buddy-tab 1");
    lines = WaitForLines(ann, {"buddy group pals|1", Member(kPeers[1], 1), Member(kPeers[2], 2)});
    EXPECT_TRUE(HasAll(lines, {"buddy group pals|1", Member(kPeers[1], 1), Member(kPeers[2], 2)}))
        << Joined(lines);

    // From the buddy window to a buddy, then to a member of the group.
    ann.Command("buddy-tab 0");
    ann.Command("title To Bo");
    ann.Command("body from the buddy list");
    ann.Command("buddy-send-person Bo");
    ASSERT_FALSE(ann.WaitFor("recipient Bo", 1).empty()) << ann.Process().Transcript();
    ann.Command("send");
    auto records = bo.WaitFor("record title=To Bo", 1);
    ASSERT_EQ(records.size(), 1u) << bo.Process().Transcript();
    EXPECT_NE(records[0].find("|ip=127.0.0.50|"), std::string::npos) << records[0];

    ann.Command("buddy-tab 1");
    ann.Command("title To Cy");
    ann.Command("body from the group");
    ann.Command("buddy-send-member pals|Cy");
    ASSERT_FALSE(ann.WaitFor("recipient Cy", 1).empty()) << ann.Process().Transcript();
    ann.Command("send");
    records = cy.WaitFor("record title=To Cy", 1);
    ASSERT_EQ(records.size(), 1u) << cy.Process().Transcript();
    EXPECT_TRUE(bo.Lines("record title=To Cy").empty());

    // Cy ends: Ann shows it absent on both tabs from the next poll on.
    EXPECT_EQ(cy.Close(), 0);
    lines = WaitForLines(ann, {"buddy group pals|1", Member(kPeers[1], 1), Member(kPeers[2], 0)});
    EXPECT_TRUE(HasAll(lines, {Member(kPeers[1], 1), Member(kPeers[2], 0)})) << Joined(lines);
    ann.Command("buddy-tab 0");
    lines = WaitForLines(ann, {Person(kPeers[1], 1), Person(kPeers[2], 0)});
    EXPECT_TRUE(HasAll(lines, {Person(kPeers[1], 1), Person(kPeers[2], 0)})) << Joined(lines);

    for (Copy* copy : {&ann, &bo})
        EXPECT_EQ(copy->Close(), 0);
}

} // namespace
