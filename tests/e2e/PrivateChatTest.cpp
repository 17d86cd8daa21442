// Three real copies of the program on 127.0.0.23 (Ann), 127.0.0.24 (Bob) and
// 127.0.0.25 (Cid), driven through their test control: the private-chat
// handshake, each way it can end, a busy peer, and lines both ways.
#include "ControlledCopy.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using e2e::Copy;

namespace {

const char* const kAnn = "127.0.0.23";
const char* const kBob = "127.0.0.24";
const char* const kCid = "127.0.0.25";

class PrivateChatE2ETest : public ::testing::Test
{
protected:
    TempDir m_dir;
};

// Whether the copy's next dumps show the line within the wait.
bool Shows(Copy& copy, const std::string& line)
{
    return !copy.WaitFor(line, 1).empty();
}

// The notice with this text as the copy shows it now ("text", then
// "text (2)" and so on as it comes again), or empty when none stands.
std::string NoticeOf(Copy& copy, const std::string& text)
{
    const auto lines = copy.Lines("notice " + text);
    return lines.empty() ? std::string() : lines.front();
}

// Whether the notice with this text came once more than it read before.
bool NoticeCameAgain(Copy& copy, const std::string& text, const std::string& before)
{
    return copy.Until([&] {
        const std::string now = NoticeOf(copy, text);
        return !now.empty() && now != before;
    });
}

TEST_F(PrivateChatE2ETest, HandshakeEndsEveryWayAndLinesGoBothWays)
{
    Copy ann(m_dir.Path().c_str(), kAnn, "E2E-ANN", "Ann", std::string(kBob) + "," + kCid);
    Copy bob(m_dir.Path().c_str(), kBob, "E2E-BOB", "Bob", std::string(kAnn) + "," + kCid);
    Copy cid(m_dir.Path().c_str(), kCid, "E2E-CID", "Cid", std::string(kAnn) + "," + kBob);
    ASSERT_TRUE(ann.Start(TW_PROGRAM)) << ann.Process().Transcript();
    ASSERT_TRUE(bob.Start(TW_PROGRAM)) << bob.Process().Transcript();
    ASSERT_TRUE(cid.Start(TW_PROGRAM)) << cid.Process().Transcript();

    enum class End
    {
        CallerCloses,
        CalledCloses,
        Reject,
        Cancel
    };
    struct Case
    {
        const char* name;
        End end;
    };
    const Case cases[] = {{"accepted, the caller ends", End::CallerCloses},
                          {"accepted, the called ends", End::CalledCloses},
                          {"rejected", End::Reject},
                          {"cancelled before an answer", End::Cancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ann.Command(std::string("chat-request Bob|") + kBob);
        ASSERT_TRUE(Shows(ann, "chatrequest out Bob|127.0.0.24|Calling Bob")) << ann.Process().Transcript();
        ASSERT_TRUE(Shows(bob, "chatrequest in Ann|127.0.0.23|Ann Calling you.|ringing=1"))
            << bob.Process().Transcript();
        ASSERT_TRUE(Shows(bob, "chat busy=1"));

        if (c.end == End::Reject) {
            const std::string before = NoticeOf(ann, "Bob rejected private chat.");
            bob.Command("chat-reject");
            EXPECT_TRUE(NoticeCameAgain(ann, "Bob rejected private chat.", before))
                << ann.Process().Transcript();
        } else if (c.end == End::Cancel) {
            ann.Command("chat-stop");
            EXPECT_TRUE(Shows(bob, "chat busy=0")) << bob.Process().Transcript();
            EXPECT_TRUE(bob.Lines("chatrequest in").empty());
        } else {
            bob.Command("chat-accept");
            ASSERT_TRUE(Shows(ann, "chatwindow Bob|127.0.0.24|dropped=0")) << ann.Process().Transcript();
            ASSERT_TRUE(Shows(bob, "chatwindow Ann|127.0.0.23|dropped=0")) << bob.Process().Transcript();
            EXPECT_TRUE(ann.Lines("chatrequest out").empty());

            // A line each way.
            ann.Command("chat-say Hello Bob");
            EXPECT_TRUE(Shows(bob, "chatline Ann : Hello Bob")) << bob.Process().Transcript();
            bob.Command("chat-say Hi Ann");
            EXPECT_TRUE(Shows(ann, "chatline Bob : Hi Ann")) << ann.Process().Transcript();

            if (c.end == End::CallerCloses) {
                // Cid calls Bob while Bob chats: Cid hears Bob is busy, Bob sees nothing.
                cid.Command(std::string("chat-request Bob|") + kBob);
                EXPECT_TRUE(Shows(cid, "chatrequest out Bob|127.0.0.24|Bob is busy."))
                    << cid.Process().Transcript();
                EXPECT_TRUE(bob.Lines("chatrequest in").empty());
                cid.Command("chat-stop");
                EXPECT_TRUE(Shows(cid, "chat busy=0"));
                // Bob's chat with Ann goes on.
                EXPECT_EQ(bob.Lines("chatwindow Ann").size(), 1u);
            }

            Copy& closer = c.end == End::CallerCloses ? ann : bob;
            Copy& other = c.end == End::CallerCloses ? bob : ann;
            const std::string notice =
                std::string(c.end == End::CallerCloses ? "Ann" : "Bob") + " has finished private chat.";
            const std::string before = NoticeOf(other, notice);
            closer.Command("chat-close");
            EXPECT_TRUE(NoticeCameAgain(other, notice, before)) << other.Process().Transcript();
            EXPECT_TRUE(Shows(other, "chat busy=0"));
            EXPECT_TRUE(other.Lines("chatwindow").empty());
            EXPECT_TRUE(closer.Lines("chatwindow").empty());
        }
        // Both sides are free for the next case.
        EXPECT_TRUE(Shows(ann, "chat busy=0")) << ann.Process().Transcript();
        EXPECT_TRUE(Shows(bob, "chat busy=0")) << bob.Process().Transcript();
        EXPECT_TRUE(ann.Lines("chatrequest").empty());
        EXPECT_TRUE(bob.Lines("chatrequest").empty());
    }

    EXPECT_EQ(ann.Close(), 0) << ann.Process().Transcript();
    EXPECT_EQ(bob.Close(), 0) << bob.Process().Transcript();
    EXPECT_EQ(cid.Close(), 0) << cid.Process().Transcript();
}

} // namespace
