// Three real copies on 127.0.0.35 to 127.0.0.37 meet in a chat room. Ann
// makes the room; Bo and Cy ask Ann's address for the rooms, see the room
// with its player, and join (a nickname the room has already is refused).
// Each writes in a colour of its own and every copy shows each line in its
// sender's colour. When Ann, the host, quits, Bo becomes host and Bo and Cy
// go on talking; when Cy leaves, Bo sees it. Two more on 127.0.0.38 and
// 127.0.0.39 find a room by searching the LAN through their peer lists.
#include "ControlledCopy.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using e2e::Copy;

namespace {

constexpr int kExternalNetwork = 213; // the network chooser's "one address" choice
constexpr int kRoomTitle = 1020;
constexpr int kRoomName = 1090;
constexpr int kRoomMaximum = 181;

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Dumps until the line is there; true when it came.
bool WaitForLine(Copy& copy, const std::string& line)
{
    const std::string prefix = line.substr(0, line.find(' ') + 1);
    return copy.Until([&] { return Has(copy.Lines(prefix), line); });
}

// Opens the room list of copy looking for rooms at address.
bool OpenRoomList(Copy& copy, const std::string& address)
{
    copy.Command("multichat");
    if (!copy.WaitForModal("CSelectNetworkDlg"))
        return false;
    copy.Command("modal-click " + std::to_string(kExternalNetwork));
    copy.Command("modal-ip " + address);
    copy.Command("modal-ok");
    return true;
}

// Joins the first room with nickName; true once the chat window is open.
bool Join(Copy& copy, const std::string& nickName)
{
    copy.Command("room-join");
    if (!copy.WaitForModal("CNickNameDlg"))
        return false;
    copy.Command("modal " + nickName);
    copy.Command("modal-ok");
    return !copy.WaitFor("chatroom room=Tea|nick=" + nickName, 1).empty();
}

// Makes the room "Tea" for five with nickName as its host; true once its
// chat window is open.
bool MakeTeaRoom(Copy& copy, const std::string& nickName)
{
    copy.Command("multichat");
    if (!copy.WaitForModal("CSelectNetworkDlg"))
        return false;
    copy.Command("modal-ok");
    if (copy.WaitFor("roomlist open", 1).empty())
        return false;
    copy.Command("room-make");
    if (!copy.WaitForModal("CRoomInfoDlg"))
        return false;
    copy.Command("modal-field " + std::to_string(kRoomTitle) + " Tea");
    copy.Command("modal-field " + std::to_string(kRoomName) + " " + nickName);
    copy.Command("modal-field " + std::to_string(kRoomMaximum) + " 5");
    copy.Command("modal-ok");
    return !copy.WaitFor("chatroom room=Tea|nick=" + nickName + "|host=1", 1).empty();
}

} // namespace

TEST(ChatRoomE2E, ThreeCopiesTalkInColourAndGoOnWhenTheHostQuits)
{
    TempDir dir;
    Copy ann(dir.Path().c_str(), "127.0.0.35", "E2E-ANN", "Ann", "");
    Copy bo(dir.Path().c_str(), "127.0.0.36", "E2E-BO", "Bo", "");
    Copy cy(dir.Path().c_str(), "127.0.0.37", "E2E-CY", "Cy", "");
    for (Copy* copy : {&ann, &bo, &cy}) {
        copy->SetEnvironment("TANDEMWISP_TEST_CHAT_TIMEOUT_MS", "2000");
        ASSERT_TRUE(copy->Start(TW_PROGRAM)) << copy->Process().Transcript();
    }

    // Ann makes the room "Tea" for five.
    ASSERT_TRUE(MakeTeaRoom(ann, "Ann")) << ann.Process().Transcript();

    // Bo finds it at Ann's address, with Ann in it; "ANN" is taken.
    bo.Command("multichat");
    ASSERT_TRUE(bo.WaitForModal("CSelectNetworkDlg")) << bo.Process().Transcript();
    bo.Command("modal-click " + std::to_string(kExternalNetwork));
    bo.Command("modal-ip 127.0.0.35");
    bo.Command("modal-ok");
    ASSERT_TRUE(WaitForLine(bo, "roomrow 1|1/5|Tea")) << bo.Process().Transcript();
    ASSERT_TRUE(WaitForLine(bo, "player Ann")) << bo.Process().Transcript();
    bo.Command("room-join");
    ASSERT_TRUE(bo.WaitForModal("CNickNameDlg"));
    bo.Command("modal ANN");
    bo.Command("modal-ok");
    ASSERT_TRUE(
        bo.Process().WaitForLine("tandemwisp: box Same person already exist!! Please input another name."))
        << bo.Process().Transcript();
    ASSERT_TRUE(Join(bo, "Bo")) << bo.Process().Transcript();

    ASSERT_TRUE(OpenRoomList(cy, "127.0.0.35"));
    ASSERT_TRUE(WaitForLine(cy, "roomrow 1|2/5|Tea")) << cy.Process().Transcript();
    ASSERT_TRUE(Join(cy, "Cy")) << cy.Process().Transcript();

    for (Copy* copy : {&ann, &bo, &cy})
        EXPECT_EQ(copy->WaitFor("member ", 3),
                  (std::vector<std::string>{"member Ann", "member Bo", "member Cy"}))
            << copy->Process().Transcript();
    EXPECT_TRUE(WaitForLine(ann, "roomline Bo has joined.|255 255 0"));
    EXPECT_TRUE(WaitForLine(ann, "roomline Cy has joined.|255 255 0"));
    EXPECT_TRUE(WaitForLine(bo, "roomline Cy has joined.|255 255 0"));

    // One line each, each in a colour of its own.
    const struct
    {
        Copy* copy;
        const char* name;
        const char* colour;
        const char* text;
    } lines[] = {{&ann, "Ann", "255 0 0", "hello from Ann"},
                 {&bo, "Bo", "0 200 0", "hi Ann"},
                 {&cy, "Cy", "60 120 255", "hey"}};
    for (const auto& line : lines) {
        line.copy->Command(std::string("room-colour ") + line.colour);
        line.copy->Command(std::string("room-say ") + line.text);
        // Seen by the others before the next is written, so the order is known.
        for (Copy* other : {&ann, &bo, &cy}) {
            if (other == line.copy)
                continue;
            const std::string shown =
                std::string("roomline ") + line.name + " : " + line.text + "|" + line.colour;
            ASSERT_TRUE(WaitForLine(*other, shown)) << other->Process().Transcript();
        }
    }
    const auto chat = cy.Lines("roomline ");
    EXPECT_EQ(chat,
              (std::vector<std::string>{"roomline Ann : hello from Ann|255 0 0",
                                        "roomline Bo : hi Ann|0 200 0", "roomline Cy :    hey|60 120 255"}));

    // The host quits: Bo, the oldest member left, takes over and the room goes on.
    EXPECT_EQ(ann.Close(), 0);
    ASSERT_TRUE(WaitForLine(bo, "roomline Ann has left.|255 255 0")) << bo.Process().Transcript();
    ASSERT_TRUE(WaitForLine(cy, "roomline Ann has left.|255 255 0")) << cy.Process().Transcript();
    ASSERT_TRUE(WaitForLine(bo, "roomline You have become the host|255 255 0")) << bo.Process().Transcript();
    EXPECT_FALSE(bo.WaitFor("chatroom room=Tea|nick=Bo|host=1", 1).empty());
    EXPECT_EQ(bo.Lines("member "), (std::vector<std::string>{"member Bo", "member Cy"}));
    bo.Command("room-say still here");
    ASSERT_TRUE(WaitForLine(cy, "roomline Bo : still here|0 200 0")) << cy.Process().Transcript();
    cy.Command("room-say me too");
    ASSERT_TRUE(WaitForLine(bo, "roomline Cy : me too|60 120 255")) << bo.Process().Transcript();

    // Cy leaves.
    cy.Command("room-close");
    ASSERT_TRUE(WaitForLine(bo, "roomline Cy has left.|255 255 0")) << bo.Process().Transcript();
    EXPECT_EQ(bo.Lines("member "), (std::vector<std::string>{"member Bo"}));
    EXPECT_TRUE(cy.Lines("chatroom ").empty()) << "Cy's chat window is gone";
    for (Copy* copy : {&bo, &cy})
        EXPECT_EQ(copy->Close(), 0);
}

// Copies on 127.0.0.x have no broadcast between them: a search of the LAN, the
// network chooser's first choice, finds the room through the peers a copy is
// given to ask.
TEST(ChatRoomE2E, ASearchOfTheLanFindsARoomThroughTheListedPeers)
{
    TempDir dir;
    Copy ann(dir.Path().c_str(), "127.0.0.38", "E2E-ANN", "Ann", "127.0.0.39");
    Copy bo(dir.Path().c_str(), "127.0.0.39", "E2E-BO", "Bo", "127.0.0.38");
    for (Copy* copy : {&ann, &bo})
        ASSERT_TRUE(copy->Start(TW_PROGRAM)) << copy->Process().Transcript();
    ASSERT_TRUE(MakeTeaRoom(ann, "Ann")) << ann.Process().Transcript();

    bo.Command("multichat");
    ASSERT_TRUE(bo.WaitForModal("CSelectNetworkDlg")) << bo.Process().Transcript();
    bo.Command("modal-ok");
    ASSERT_TRUE(WaitForLine(bo, "roomrow 1|1/5|Tea")) << bo.Process().Transcript();
    ASSERT_TRUE(Join(bo, "Bo")) << bo.Process().Transcript();
    EXPECT_TRUE(WaitForLine(ann, "roomline Bo has joined.|255 255 0")) << ann.Process().Transcript();
}
