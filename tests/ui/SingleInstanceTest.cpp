#include "platform/ui/SingleInstance.h"
#include "platform/uicore/UserMessageTarget.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <asio.hpp>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using asio::local::stream_protocol;

bool Exists(const CString& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

// Runs the user-interface thread's events until the probe, on a thread of its
// own, has its result: the listener answers from this thread.
template <typename F> auto ProbeWhilePumping(F probe)
{
    auto result = std::async(std::launch::async, probe);
    while (result.wait_for(5ms) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

// Stands in for the send window: answers the question and counts the
// requests to come to the front, which arrive posted.
class FakeSendWindow : public CUserMessageTarget
{
public:
    explicit FakeSendWindow(LRESULT answer = CSingleInstance::kAnswer)
    {
        OnMessage(CSingleInstance::kQuestion, [answer](const CUserMessage&) { return answer; });
        OnMessage(CSingleInstance::kBringToFront, [this](const CUserMessage&) {
            ++m_broughtToFront;
            return LRESULT(0);
        });
    }
    int BroughtToFront() const { return m_broughtToFront; }

private:
    int m_broughtToFront = 0;
};

class SingleInstanceTest : public ::testing::Test
{
protected:
    CString Path() const { return m_dir / "probe.sock"; }

    TempDir m_dir;
};

TEST_F(SingleInstanceTest, SecondCopyFindsTheFirstAndBringsItToFront)
{
    FakeSendWindow window;
    CSingleInstance first(Path());
    ASSERT_TRUE(first.Listen(window)) << first.GetError();

    CSingleInstance second(Path());
    EXPECT_TRUE(ProbeWhilePumping([&] { return second.BringRunningCopyToFront(); }));
    EXPECT_TRUE(Eventually([&] { return window.BroughtToFront() == 1; }));
    EXPECT_EQ(window.BroughtToFront(), 1);

    // The listener keeps answering later copies.
    EXPECT_TRUE(ProbeWhilePumping([&] { return CSingleInstance(Path()).BringRunningCopyToFront(); }));
    EXPECT_TRUE(Eventually([&] { return window.BroughtToFront() == 2; }));
    EXPECT_EQ(window.BroughtToFront(), 2);
}

TEST_F(SingleInstanceTest, NoListenerMeansNoRunningCopy)
{
    EXPECT_FALSE(CSingleInstance(Path()).BringRunningCopyToFront());
}

TEST_F(SingleInstanceTest, WindowWithAnotherAnswerIsNotARunningCopy)
{
    FakeSendWindow window(0x1234);
    CSingleInstance first(Path());
    ASSERT_TRUE(first.Listen(window));

    EXPECT_FALSE(ProbeWhilePumping([&] { return CSingleInstance(Path()).BringRunningCopyToFront(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.BroughtToFront(), 0);
}

TEST_F(SingleInstanceTest, StaleSocketOfAKilledCopyIsTakenOver)
{
    {
        // A bound socket whose owner went away without removing its name.
        asio::io_context io;
        stream_protocol::acceptor stale(io, stream_protocol::endpoint(Path()));
    }
    ASSERT_TRUE(Exists(Path()));
    EXPECT_FALSE(CSingleInstance(Path()).BringRunningCopyToFront());

    FakeSendWindow window;
    CSingleInstance first(Path());
    ASSERT_TRUE(first.Listen(window)) << first.GetError();
    EXPECT_TRUE(ProbeWhilePumping([&] { return CSingleInstance(Path()).BringRunningCopyToFront(); }));
}

TEST_F(SingleInstanceTest, ListenerThatNeverAnswersCountsAsAbsent)
{
    // Connections are taken by the backlog but never read.
    asio::io_context io;
    stream_protocol::acceptor silent(io, stream_protocol::endpoint(Path()));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CSingleInstance(Path(), 200ms).BringRunningCopyToFront());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

    FakeSendWindow window;
    CSingleInstance next(Path(), 200ms);
    ASSERT_TRUE(next.Listen(window)) << next.GetError();
    EXPECT_TRUE(ProbeWhilePumping([&] { return CSingleInstance(Path()).BringRunningCopyToFront(); }));
}

TEST_F(SingleInstanceTest, SecondListenerIsRefusedWhileTheFirstAnswers)
{
    FakeSendWindow window;
    CSingleInstance first(Path());
    ASSERT_TRUE(first.Listen(window));

    FakeSendWindow other;
    CSingleInstance second(Path());
    EXPECT_FALSE(ProbeWhilePumping([&] { return second.Listen(other); }));
    EXPECT_FALSE(second.GetError().IsEmpty());

    // The refused one must not have removed the first one's name.
    EXPECT_TRUE(ProbeWhilePumping([&] { return CSingleInstance(Path()).BringRunningCopyToFront(); }));
}

TEST_F(SingleInstanceTest, StoppingRemovesTheNameAndLeavesNoAnswer)
{
    FakeSendWindow window;
    CSingleInstance first(Path());
    ASSERT_TRUE(first.Listen(window));
    ASSERT_TRUE(Exists(Path()));
    first.Stop();
    EXPECT_FALSE(Exists(Path()));
    EXPECT_FALSE(CSingleInstance(Path()).BringRunningCopyToFront());
}

TEST_F(SingleInstanceTest, StoppingWithAQuestionInFlightIsSafe)
{
    FakeSendWindow window;
    auto first = std::make_unique<CSingleInstance>(Path());
    ASSERT_TRUE(first->Listen(window));
    // A later copy's question as it goes on the socket: the message id, then
    // wParam and lParam, little-endian in 4, 8 and 8 bytes.
    asio::io_context io;
    stream_protocol::socket asking(io);
    asking.connect(stream_protocol::endpoint(Path()));
    std::array<unsigned char, 20> question{};
    for (std::size_t i = 0; i < 4; ++i)
        question[i] = static_cast<unsigned char>(CSingleInstance::kQuestion >> (8 * i));
    asio::write(asking, asio::buffer(question));
    // Once the listener has read it off the socket (nothing of it is left
    // unread), the question is on the listener's way to this thread. This
    // thread must not run the events that would answer it before the listener
    // goes, so the wait runs on another thread.
    const auto unread = [&] {
        int bytes = -1;
        return ::ioctl(asking.native_handle(), SIOCOUTQ, &bytes) == 0 ? bytes : -1;
    };
    ASSERT_TRUE(
        std::async(std::launch::async, [&] { return Eventually([&] { return unread() == 0; }); }).get());
    first.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.BroughtToFront(), 0);
    // The listener went without an answer: the asking side sees the end.
    std::array<unsigned char, 8> answer{};
    asio::error_code error;
    EXPECT_EQ(asio::read(asking, asio::buffer(answer), error), 0u);
    EXPECT_EQ(error, asio::error::eof) << error.message();
}

TEST(SingleInstancePath, DependsOnDisplayAndSettingsFolder)
{
    struct Case
    {
        const char* platform;
        const char* display;
        const char* config;
    };
    const Case cases[] = {
        {nullptr, ":0", "/a"},
        {nullptr, ":1", "/a"},
        {nullptr, ":0", "/b"},
        {"offscreen", ":0", "/a"},
    };
    std::vector<CString> paths;
    for (const Case& c : cases) {
        ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv config("TANDEMWISP_CONFIG", c.config);
        paths.push_back(CSingleInstance::DefaultSocketPath());
    }
    for (std::size_t i = 0; i < paths.size(); ++i)
        for (std::size_t j = i + 1; j < paths.size(); ++j)
            EXPECT_NE(paths[i], paths[j]) << i << " and " << j;

    // The default platform is xcb: naming it changes nothing, nor does a
    // trailing "/" of the settings folder.
    ScopedEnv display("DISPLAY", ":0");
    ScopedEnv config("TANDEMWISP_CONFIG", "/a/");
    CString unset;
    {
        ScopedEnv platform("QT_QPA_PLATFORM", nullptr);
        unset = CSingleInstance::DefaultSocketPath();
    }
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    EXPECT_EQ(CSingleInstance::DefaultSocketPath(), unset);
    EXPECT_EQ(unset, paths[0]);
}

} // namespace
