/*
 * Runs CEmailMessage and CNetSmtp against live SMTP servers and checks what arrives, what the
 * owner's queue is told and what is left on disk. One SmtpServer serves the whole suite, so each
 * test reads its message count first and reads back message count + 1 after sending. Each fixture
 * points XDG_RUNTIME_DIR at a fresh temporary folder, so a test can check that a send left nothing
 * there. SendAndWait starts a send and gathers the messages posted to the fixture's queue up to
 * WM_EMAIL_END, and Errors picks out the error texts among them. Two tests drive CNetSmtp
 * directly, one of them against StallingSmtpServer, which stops answering at a chosen command.
 */
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

#include "platform/base/MessageQueue.h"
#include "platform/net/NetSmtp.h"
#include "transfercore/EmailMessage.h"
#include "transfercore/TransferMessages.h"

#include "SmtpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// E-mail through a real SMTP server (aiosmtpd) on 127.0.0.170, read back with
// Python's standard e-mail parser.
namespace {

using namespace std::chrono_literals;

constexpr const char* kServer = "127.0.0.170:2525";

// Shared by every test in the suite and never reset between them, which is why tests compare
// counts against a value read just before sending rather than against zero.
SmtpServer* g_server = nullptr;

class EmailMessageTest : public ::testing::Test
{
protected:
    // Built once for the suite, not per test, so the server start is paid only once.
    static void SetUpTestSuite()
    {
        g_server = new SmtpServer;
        ASSERT_TRUE(g_server->Start());
    }
    static void TearDownTestSuite()
    {
        // Nulled after deletion so no later use can reach a deleted server through the pointer.
        delete g_server;
        g_server = nullptr;
    }

    // The messages of one send, up to its end.
    std::vector<CUserMessage> SendAndWait(CEmailMessage& mail, const CString& body)
    {
        // Every message posted to m_owner is kept in arrival order, so the caller can look at what
        // came just before WM_EMAIL_END.
        std::vector<CUserMessage> messages;
        EXPECT_TRUE(mail.Send(body));
        // The loop also ends when Wait returns nothing within 30 seconds, so a send that never
        // ends returns what it has instead of blocking the test.
        while (auto message = m_owner.Wait(30s)) {
            messages.push_back(std::move(*message));
            if (messages.back().message == WM_EMAIL_END)
                break;
        }
        return messages;
    }
    // Each WM_EMAIL_ERROR message carries its text as a CString payload; every other message is
    // skipped.
    static std::vector<CString> Errors(const std::vector<CUserMessage>& messages)
    {
        std::vector<CString> texts;
        for (const CUserMessage& m : messages)
            if (m.message == WM_EMAIL_ERROR)
                texts.push_back(*m.Payload<CString>());
        return texts;
    }

    // Declared before m_runtimeEnv, so the folder exists by the time the variable is pointed at
    // it: members are built in declaration order.
    TempDir m_runtime; // the private folders of prepared messages go here
    ScopedEnv m_runtimeEnv{"XDG_RUNTIME_DIR", m_runtime.Path().c_str()};
    // The queue every CEmailMessage in these tests posts to, through &m_owner.
    CMessageQueue m_owner;
};

// The first recipient added becomes the send-to address and any others become copies; all of them
// together form the recipient text, joined by ", ".
TEST_F(EmailMessageTest, RecipientTextSplitsIntoSendToAndCopies)
{
    const struct
    {
        std::vector<const char*> added;
        const char* text;
        const char* sendTo;
        const char* cc;
    } cases[] = {
        {{"a@x"}, "a@x", "a@x", ""},
        {{"a@x", "b@y"}, "a@x, b@y", "a@x", "b@y"},
        {{"a@x", "b@y", "c@z"}, "a@x, b@y, c@z", "a@x", "b@y, c@z"},
    };
    for (const auto& c : cases) {
        CEmailMessage mail(&m_owner);
        mail.SetServer(kServer);
        for (const char* address : c.added)
            mail.AddRecipient(address);
        // Called after the last AddRecipient, before the split is read back.
        mail.SetRecipients();
        EXPECT_EQ(mail.GetRecipientText(), c.text);
        EXPECT_EQ(mail.GetSendTo(), c.sendTo);
        EXPECT_EQ(mail.GetCc(), c.cc);
    }
}

TEST_F(EmailMessageTest, SubjectKoreanBodyAndTwoAttachmentsArriveIntact)
{
    TempDir files;
    // 300 KiB of pseudo-random bytes, zero bytes included, from a fixed seed, so every run sends
    // the same file.
    std::string binary(300 * 1024, '\0');
    std::mt19937 random(3);
    for (char& c : binary)
        c = static_cast<char>(random());
    std::ofstream((files / "data.bin").c_str(), std::ios::binary) << binary;
    // The CRLF inside the text must come back byte for byte, line break included.
    const std::string korean = "회의록: 다음 주 월요일\r\n두 번째 줄";
    std::ofstream((files / "회의록.txt").c_str(), std::ios::binary) << korean;

    const int before = g_server->Count();
    CEmailMessage mail(&m_owner);
    mail.SetServer(kServer);
    mail.SetFrom("me@example.org");
    mail.SetSubject("주간 보고 – weekly report");
    mail.AddRecipient("first@example.org");
    mail.AddRecipient("second@example.org");
    mail.AddAttachment(files / "data.bin");
    mail.AddAttachment(files / "회의록.txt");
    const auto messages = SendAndWait(mail, "안녕하세요,\n보고서를 보냅니다.");
    EXPECT_TRUE(Errors(messages).empty());
    ASSERT_EQ(messages.back().message, WM_EMAIL_END);
    ASSERT_GE(messages.size(), 2u);
    // The last message before the end must be progress with wParam equal to lParam; lParam must
    // also exceed the binary file's size, so the total counts more than that one attachment.
    const CUserMessage& progress = messages[messages.size() - 2];
    EXPECT_EQ(progress.message, WM_EMAIL_PROGRESS);
    EXPECT_EQ(static_cast<LPARAM>(progress.wParam), progress.lParam);
    EXPECT_GT(progress.lParam, static_cast<LPARAM>(binary.size()));

    const int n = before + 1;
    // In the summary the body's line feed shows as the two characters backslash and n, and each
    // attachment line gives its name and size in bytes (300 * 1024 = 307200).
    EXPECT_EQ(g_server->Summary(n), "from=me@example.org\n"
                                    "rcpt=first@example.org,second@example.org\n"
                                    "subject=주간 보고 – weekly report\n"
                                    "to=first@example.org\n"
                                    "cc=second@example.org\n"
                                    "body=안녕하세요,\\n보고서를 보냅니다.\n"
                                    "attachment=data.bin 307200\n"
                                    "attachment=회의록.txt " +
                                        std::to_string(korean.size()) + "\n");
    // Compared with EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print both 300 KiB
    // strings.
    EXPECT_TRUE(g_server->Attachment(n, "data.bin") == binary);
    EXPECT_EQ(g_server->Attachment(n, "회의록.txt"), korean);
    // The prepared message and its folder are gone.
    EXPECT_TRUE(std::filesystem::is_empty(m_runtime.Path().c_str()));
}

TEST_F(EmailMessageTest, AMailWithoutAttachmentsNeedsNoFileAndTheNextStartsWithoutRecipients)
{
    const int before = g_server->Count();
    CEmailMessage mail(&m_owner);
    mail.SetServer(kServer);
    mail.SetSubject("plain");
    mail.AddRecipient("only@example.org");
    // With no attachment, the summary must have no attachment line at all.
    const auto messages = SendAndWait(mail, "just text");
    EXPECT_TRUE(Errors(messages).empty());
    const std::string summary = g_server->Summary(before + 1);
    EXPECT_NE(summary.find("rcpt=only@example.org\n"), std::string::npos);
    EXPECT_NE(summary.find("body=just text\n"), std::string::npos);
    EXPECT_EQ(summary.find("attachment="), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(m_runtime.Path().c_str()));

    // No recipient is left over for the next message.
    const auto second = SendAndWait(mail, "again");
    // The same object is sent again: the recipient added for the first send is gone, so the second
    // send ends with exactly this one error.
    ASSERT_EQ(Errors(second).size(), 1u);
    EXPECT_EQ(Errors(second)[0], "The e-mail has no recipient.");
}

// The shared server refuses this address with the 550 reply quoted below, and that text must reach
// the error message.
TEST_F(EmailMessageTest, ARefusedRecipientReachesTheUserInTheServersWords)
{
    TempDir files;
    std::ofstream((files / "a.txt").c_str()) << "a";
    const int before = g_server->Count();
    CEmailMessage mail(&m_owner);
    mail.SetServer(kServer);
    mail.AddRecipient("refused@example.org");
    mail.AddAttachment(files / "a.txt");
    const auto messages = SendAndWait(mail, "body");
    ASSERT_EQ(Errors(messages).size(), 1u);
    EXPECT_NE(Errors(messages)[0].find("550 5.1.1 <refused@example.org>: Recipient address rejected: no such "
                                       "mailbox here"),
              std::string::npos)
        << Errors(messages)[0];
    EXPECT_EQ(messages.back().message, WM_EMAIL_END);
    EXPECT_TRUE(std::filesystem::is_empty(m_runtime.Path().c_str()));

    // The failed mail leaves neither its recipient nor its attachment behind.
    mail.SetServer(kServer);
    mail.AddRecipient("next@example.org");
    // The attachment of the failed send is cleared as well, not only its recipient.
    EXPECT_EQ(mail.GetAttachmentCount(), 0);
    EXPECT_TRUE(Errors(SendAndWait(mail, "next")).empty());
    const std::string summary = g_server->Summary(before + 1);
    EXPECT_NE(summary.find("rcpt=next@example.org\n"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("attachment="), std::string::npos);
}

// A line break in an address would end the SMTP command it goes into and
// add a recipient of its own: such a mail goes nowhere, and says why.
TEST_F(EmailMessageTest, AnAddressWithALineBreakSendsNothing)
{
    // Each case hides a second RCPT command behind a line break, in the sender, the send-to
    // address or a copy, with CRLF or with a bare LF.
    const struct
    {
        const char* what;
        const char* from;
        std::vector<const char*> recipients;
    } cases[] = {
        {"sender", "me@example.org>\r\nRCPT TO:<evil-from@example.org>\r\nNOOP", {"a@example.org"}},
        {"send-to", "me@example.org", {"a@example.org>\r\nRCPT TO:<evil-to@example.org"}},
        {"copy", "me@example.org", {"a@example.org", "b@example.org>\r\nRCPT TO:<evil-cc@example.org"}},
        {"copy with a bare line feed",
         "me@example.org",
         {"a@example.org", "b@example.org>\nRCPT TO:<evil-lf@example.org"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = g_server->Count();
        CEmailMessage mail(&m_owner);
        mail.SetServer(kServer);
        mail.SetFrom(c.from);
        mail.SetSubject("s");
        for (const char* address : c.recipients)
            mail.AddRecipient(address);
        const auto messages = SendAndWait(mail, "body");
        ASSERT_EQ(Errors(messages).size(), 1u);
        EXPECT_NE(Errors(messages)[0].find("cannot be used: it holds a line break"), std::string::npos)
            << Errors(messages)[0];
        // The error text itself holds no CR or LF, so the address is never echoed with its line
        // break.
        EXPECT_EQ(Errors(messages)[0].find_first_of("\r\n"), std::string::npos) << Errors(messages)[0];
        EXPECT_EQ(messages.back().message, WM_EMAIL_END);
        // No address containing "evil" was ever put to the server, and no message was stored (next
        // line).
        EXPECT_EQ(g_server->RecipientsAsked().find("evil"), std::string::npos) << g_server->RecipientsAsked();
        EXPECT_EQ(g_server->Count(), before);
    }
}

// An angle bracket, a blank or a zero byte in an address would end the address
// inside its SMTP command and pass the rest to the server as more of it: such
// a mail is refused before the server is asked anything, and says why.
TEST_F(EmailMessageTest, AnAddressThatCouldEndItsCommandSendsNothing)
{
    // CString fields let the zero-byte case keep its full length: 13 bytes before the zero byte,
    // the zero byte, then 20 after it make 34.
    const struct
    {
        const char* what;
        CString from;
        std::vector<CString> recipients;
        const char* reason;
    } cases[] = {
        {"closing bracket in the send-to address",
         "me@example.org",
         {"a@example.org> NOTIFY=SUCCESS ORCPT=rfc822;evil-bracket@example.org"},
         "blank or an angle bracket"},
        {"bracket without blanks", "me@example.org", {"a@example.org>evil-nb@example.org"}, "angle bracket"},
        {"blank in a copy address",
         "me@example.org",
         {"a@example.org", "b@example.org evil-blank@example.org"},
         "blank or an angle bracket"},
        {"tab in the sender", "me@example.org\tevil-tab", {"a@example.org"}, "control character"},
        {"opening bracket in the sender", "me@<evil-open@example.org", {"a@example.org"}, "angle bracket"},
        {"zero byte",
         "me@example.org",
         {CString("a@example.org\0evil-nul@example.org", 34)},
         "control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = g_server->Count();
        CEmailMessage mail(&m_owner);
        mail.SetServer(kServer);
        mail.SetFrom(c.from);
        mail.SetSubject("s");
        for (const CString& address : c.recipients)
            mail.AddRecipient(address);
        const auto messages = SendAndWait(mail, "body");
        ASSERT_EQ(Errors(messages).size(), 1u);
        EXPECT_NE(Errors(messages)[0].find("cannot be used"), std::string::npos) << Errors(messages)[0];
        EXPECT_NE(Errors(messages)[0].find(c.reason), std::string::npos) << Errors(messages)[0];
        EXPECT_EQ(messages.back().message, WM_EMAIL_END);
        EXPECT_EQ(g_server->RecipientsAsked().find("evil"), std::string::npos) << g_server->RecipientsAsked();
        EXPECT_EQ(g_server->Count(), before);
    }
    // One pair of brackets around an address is still an address.
    const int before = g_server->Count();
    CEmailMessage mail(&m_owner);
    mail.SetServer(kServer);
    // One enclosing pair of brackets is accepted on the sender and on a recipient, and the mail is
    // stored.
    mail.SetFrom("<me@example.org>");
    mail.SetSubject("s");
    mail.AddRecipient("<bracketed@example.org>");
    EXPECT_TRUE(Errors(SendAndWait(mail, "body")).empty());
    EXPECT_EQ(g_server->Count(), before + 1);
}

// A message file that cannot be read to its end is no message sent: the
// server never gets its final dot, and the error says why.
TEST_F(EmailMessageTest, AMessageFileThatCannotBeReadIsNotSent)
{
    const int before = g_server->Count();
    // No owner queue: results are read from Send's return and GetLastError.
    CNetSmtp smtp(nullptr);
    smtp.Reset();
    smtp.SetMailServer(kServer);
    smtp.SetFrom("me@example.org");
    smtp.SetSendTo("a@example.org");
    // Opens as a file but fails its first read (address 0 is never mapped).
    smtp.SetMessageFile("/proc/self/mem");
    // A non-zero return is the failure; the count check below shows no message was stored.
    EXPECT_NE(smtp.Send(), 0);
    EXPECT_NE(smtp.GetLastError().find("The prepared e-mail message cannot be read"), std::string::npos)
        << smtp.GetLastError();
    EXPECT_EQ(g_server->Count(), before);
}

// A mail server on 127.0.0.172 port 2525 that greets and answers until the
// command named, then never answers again, until the client goes.
class StallingSmtpServer
{
public:
    explicit StallingSmtpServer(std::string stallAt) : m_stallAt(std::move(stallAt))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(2525);
        ::inet_pton(AF_INET, "127.0.0.172", &at.sin_addr);
        // Listening reports whether both bind and listen succeeded, so a test can stop before a
        // client is pointed at a port no one serves.
        m_listening = ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                      ::listen(m_listener, 1) == 0;
        m_thread = std::thread([this] { Serve(); });
    }
    // Shutting the listener down wakes an accept4 that is still waiting, so the join cannot hang
    // when no client came; with a client connected, the join waits until that client closes.
    ~StallingSmtpServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    bool Listening() const { return m_listening; }

private:
    void Serve()
    {
        // Only one client is ever served; the backlog of 1 given to listen matches that.
        const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            return;
        const auto say = [&](const char* line) {
            // MSG_NOSIGNAL turns a write to a client that has gone into an error return instead of
            // SIGPIPE.
            return ::send(peer, line, std::strlen(line), MSG_NOSIGNAL);
        };
        say("220 stalling test server\r\n");
        std::string pending;
        bool inData = false;
        bool stalled = false;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(peer, buffer, sizeof buffer, 0)) > 0) {
            pending.append(buffer, static_cast<std::size_t>(n));
            // Once stalled, no more lines are parsed, but the outer recv loop keeps reading until
            // the client closes.
            for (std::size_t end; !stalled && (end = pending.find("\r\n")) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                const std::string command = inData ? line : line.substr(0, 4);
                if (command == m_stallAt) {
                    stalled = true; // read on, answer nothing
                } else if (inData) {
                    if (line == ".") {
                        inData = false;
                        say("250 taken\r\n");
                    }
                } else if (command == "DATA") {
                    inData = true;
                    say("354 go on\r\n");
                } else if (command == "QUIT") {
                    say("221 bye\r\n");
                } else {
                    say("250 ok\r\n");
                }
            }
        }
        ::close(peer);
    }

    std::string m_stallAt;
    int m_listener = -1;
    bool m_listening = false;
    std::thread m_thread;
};

// A server that stops answering holds the send no longer than its time-out,
// wherever it stops: before the envelope or after the message's last line.
TEST_F(EmailMessageTest, AServerThatStopsAnsweringEndsTheSendAtItsTimeOut)
{
    // One stall before the envelope and one after the final dot of the message.
    for (const char* stallAt : {"MAIL", "."}) {
        SCOPED_TRACE(stallAt);
        StallingSmtpServer server(stallAt);
        ASSERT_TRUE(server.Listening());
        // Run on its own thread so the 30-second wait below bounds the test even if Send never
        // returns.
        auto sent = std::async(std::launch::async, [] {
            CNetSmtp smtp(nullptr);
            smtp.Reset();
            smtp.SetMailServer("127.0.0.172:2525");
            smtp.SetFrom("me@example.org");
            smtp.SetSendTo("a@example.org");
            smtp.SetMessageHeaders("Subject: s\r\n");
            smtp.SetMessageText("body\r\n");
            // The time-out the send must keep to, wherever the server stops answering.
            smtp.SetTimeout(1);
            const int result = smtp.Send();
            return std::make_pair(result, smtp.GetLastError());
        });
        // Far beyond the time-out, far below what the server would hold it.
        ASSERT_EQ(sent.wait_for(30s), std::future_status::ready);
        const auto [result, error] = sent.get();
        EXPECT_NE(result, 0);
        EXPECT_NE(error.find("The e-mail could not be sent"), std::string::npos) << error;
    }
}

TEST_F(EmailMessageTest, AnUnreachableServerIsReportedOnce)
{
    CEmailMessage mail(&m_owner);
    mail.SetServer("127.0.0.171:2525"); // nothing listens there
    mail.AddRecipient("someone@example.org");
    const auto messages = SendAndWait(mail, "body");
    ASSERT_EQ(Errors(messages).size(), 1u);
    // The one error names the host that could not be reached.
    EXPECT_NE(Errors(messages)[0].find("127.0.0.171"), std::string::npos) << Errors(messages)[0];
    EXPECT_EQ(messages.back().message, WM_EMAIL_END);
}

} // namespace
