#include "BuddyWindowFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The buddy window of a send window whose messenger is open on 127.0.0.58,
// with real presence datagrams from a peer socket on 127.0.0.59. How the
// messenger answers a query in each receive mode is told in MessengerTest.cpp.
namespace {

class BuddyPresenceTest : public BuddyWindowTest
{
protected:
    void SetUp() override { Start(Network::kOpen); }
};

// A peer on 127.0.0.59 (its buddy ports) asks the window on 127.0.0.58.
class PresencePeer
{
public:
    PresencePeer()
    {
        m_send = Bind(7891);
        m_receive = Bind(7892);
    }
    ~PresencePeer()
    {
        ::close(m_send);
        ::close(m_receive);
    }
    void SendTo(const char* host, const std::string& text) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(7892);
        ::inet_pton(AF_INET, host, &to.sin_addr);
        ::sendto(m_send, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // Every datagram waiting now.
    std::vector<std::string> Received() const
    {
        std::vector<std::string> texts;
        char buffer[512];
        for (;;) {
            const ssize_t got = ::recv(m_receive, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0)
                break;
            texts.emplace_back(buffer, static_cast<std::size_t>(got));
        }
        return texts;
    }

private:
    static int Bind(unsigned short port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        ::inet_pton(AF_INET, kPeerIP, &at.sin_addr);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << port;
        return fd;
    }
    int m_send = -1;
    int m_receive = -1;
};

TEST_F(BuddyPresenceTest, PollAsksEveryBuddyAndAnswersLightItsRows)
{
    PresencePeer peer;
    AddMember("peer", kPeerIP);
    AddMember("nobody", "127.0.0.57");
    Window()->Poll();
    std::vector<std::string> got;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& text : peer.Received())
            got.push_back(text);
        return !got.empty();
    }));
    EXPECT_EQ(got[0], std::string("<{[BM]}>") + kOwnIP);
    peer.SendTo(kOwnIP, std::string("<{[BA]}>") + kPeerIP);
    ASSERT_TRUE(WaitFor([&] { return Persons()->GetItemImage(1) == 2; })) << PersonRows()[1];
    EXPECT_EQ(PersonRows(), (Lines{"nobody 127.0.0.57 0 1", "peer 127.0.0.59 2 0"}));
}

} // namespace
