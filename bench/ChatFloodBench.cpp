// One hostile peer against a chat window of the user, offscreen. In a chat
// room: a room of two engines on loopback, Ann (127.0.0.206, the host, with
// her window) and Mallory (127.0.0.207), who sends
//
// - a flood of lines made of line breaks (each line a tagged chat line
//   whose text is nothing but "\r\n", as many as a line carries), then
// - a flood of lines of words in font size 999, the largest the tag can say,
//   each as long as a line carries.
//
// In a private chat: Ann's messenger (127.0.0.208, real sockets) accepts a
// chat that Mallory (a plain UDP socket on 127.0.0.209) asked for, and
// Mallory sends the same flood of lines in font size 999 to the chat port.
//
// For each flood it prints how long sending took, how long until Ann's window
// showed a line Mallory sent after the flood (sent again every 200 ms until
// it shows, since a window may drop lines it cannot keep up with), the
// longest stretch the window thread was busy without returning to its event
// loop (what a click waits at worst), the lines dropped on the way (by the
// room's engine, or by the messenger), the blocks the transcript holds, and
// Ann's resident memory before, at its peak during the flood and after it.
//
// chat_flood [lines=1000] [breaks per line=499] [font lines=500] [time limit s=600]
#include "Arguments.h"
#include "appcore/PopupPacket.h"
#include "appcore/WspSettings.h"
#include "chat/DPChatDlg.h"
#include "chat/PrivateChatDlg.h"
#include "chatcore/DPChat.h"
#include "controls/RichEditEx.h"
#include "core/WSPChatTag.h"
#include "messenger/Messenger.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/TextField.h"
#include "transports/UdpChannel.h"

#include "ProcessStats.h"
#include "tests/support/UdpPeer.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

double RssMiB()
{
    return static_cast<double>(StatusKiB(::getpid(), "VmRSS:")) / 1024.0;
}

CPlaySettings Settings(const char* address)
{
    CPlaySettings settings;
    settings.localAddress = address;
    return settings;
}

CString Tagged(const CString& text, int fontSize)
{
    CWSPChatTag tag;
    tag.SetMV(CWSPChatTag::kToEverybody);
    tag.SetFontColor(RGB(255, 80, 80));
    tag.SetFontSize(fontSize);
    return tag.MakeTaggedText(text);
}

// The last line of text the transcript shows.
QString LastLine(const CRichEditEx& transcript)
{
    for (QTextBlock block = transcript.document()->lastBlock(); block.isValid(); block = block.previous())
        if (!block.text().isEmpty())
            return block.text();
    return {};
}

struct Figures
{
    double sendMs = 0;
    std::optional<double> shownMs; // until the line after the flood showed
    double busyMs = 0;             // longest stretch without the event loop
    double rssBefore = 0;
    double rssPeak = 0;
    double rssAfter = 0;
    std::uint64_t dropped = 0;
    int blocks = 0;
};

// Sends count copies of payload with send, then "after <name>" every 200 ms
// until the transcript ends with it, running Ann's event loop all the while;
// dropped counts the lines dropped on the way so far.
Figures Flood(const char* name, const std::function<void(const CString&)>& send,
              const std::function<std::uint64_t()>& dropped, const CRichEditEx& transcript,
              const CString& payload, int count, std::chrono::seconds limit)
{
    Figures figures;
    const auto settle = Clock::now();
    while (Clock::now() - settle < 300ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    figures.rssBefore = RssMiB();
    figures.rssPeak = figures.rssBefore;
    const std::uint64_t droppedBefore = dropped();

    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        send(payload);
    figures.sendMs = Ms(Clock::now() - start);

    const CString after = CString("after ") + name;
    const QString shown = QStringLiteral("Mallory : after ") + QString::fromUtf8(name);
    auto last = Clock::now();
    auto lastMarker = Clock::time_point{};
    while (Clock::now() - start < limit) {
        if (Clock::now() - lastMarker >= 200ms) {
            send(Tagged(after, 20));
            lastMarker = Clock::now();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto now = Clock::now();
        figures.busyMs = std::max(figures.busyMs, Ms(now - last));
        last = now;
        figures.rssPeak = std::max(figures.rssPeak, RssMiB());
        if (LastLine(transcript) == shown) {
            figures.shownMs = Ms(now - start);
            break;
        }
    }
    // What stays once the window has caught up.
    const auto quiet = Clock::now();
    while (Clock::now() - quiet < 500ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    figures.rssAfter = RssMiB();
    figures.blocks = transcript.document()->blockCount();
    figures.dropped = dropped() - droppedBefore;
    return figures;
}

void Print(const char* what, const Figures& figures)
{
    std::printf("%s\n", what);
    std::printf("  sent in %.0f ms\n", figures.sendMs);
    if (figures.shownMs)
        std::printf("  the line after the flood shown after %.0f ms\n", *figures.shownMs);
    else
        std::printf("  the line after the flood NOT shown within the time limit\n");
    std::printf("  window thread busy at most %.0f ms at a stretch\n", figures.busyMs);
    std::printf("  lines dropped on the way %llu\n", static_cast<unsigned long long>(figures.dropped));
    std::printf("  transcript blocks %d\n", figures.blocks);
    std::printf("  resident memory %.0f MiB before, %.0f MiB at the peak, %.0f MiB after\n",
                figures.rssBefore, figures.rssPeak, figures.rssAfter);
}

// The same flood of lines in font size 999 in a private chat: Ann's
// messenger accepts Mallory's request and her private-chat window shows what
// Mallory's plain socket sends to the chat port. Nothing when the chat did
// not open.
std::optional<Figures> PrivateFlood(const CString& payload, int count, std::chrono::seconds limit)
{
    const char* const annAddress = "127.0.0.208";
    const char* const malloryAddress = "127.0.0.209";
    CWspSettings settings;
    settings.m_strFullName = "Ann";
    CMessenger messenger;
    messenger.Open(settings, annAddress, "ANN");
    CUdpPeer mallory(malloryAddress, 0);
    if (!mallory.Bound()) {
        std::fprintf(stderr, "Mallory's socket did not bind\n");
        return std::nullopt;
    }
    mallory.SendTo(annAddress, kPopupReceivePort, PopupPacket::MakeTag("PR", "Mallory", malloryAddress));
    const auto asked = Clock::now();
    while (!messenger.IsPrivateChatBusy() && Clock::now() - asked < 5s)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!messenger.IsPrivateChatBusy()) {
        std::fprintf(stderr, "the chat request did not arrive\n");
        messenger.Close();
        return std::nullopt;
    }
    messenger.AcceptChatRequest(malloryAddress);
    auto* window = new CPrivateChatDlg("Mallory", malloryAddress, nullptr, nullptr, messenger);
    if (!window->Create()) {
        std::fprintf(stderr, "the private-chat window did not open\n");
        messenger.Close();
        return std::nullopt;
    }
    const auto send = [&](const CString& line) {
        mallory.SendTo(annAddress, kPrivateChatReceivePort, std::string_view(line.c_str(), line.size()));
    };
    const auto dropped = [&] { return messenger.GetChatLinesDropped(); };
    const Figures figures = Flood("private", send, dropped, *window->GetTranscript(), payload, count, limit);
    // Destroyed as the chat's end destroys it (it stops listening), then
    // deleted before the messenger goes.
    window->DestroyWindow();
    delete window;
    messenger.Close();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int lines = args.Number("lines", 1000);
    const int breaks = args.Number("breaks per line", 499);
    const int fontLines = args.Number("font lines", 500);
    const std::chrono::seconds limit(args.Number("time limit s", 600, 1));
    args.Finish();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    CDPChat ann(Settings("127.0.0.206"));
    CDPChat mallory(Settings("127.0.0.207"));
    CMessageQueue annRooms, malloryRooms, malloryChat;
    for (CDPChat* engine : {&ann, &mallory}) {
        if (!engine->CreateDirectPlay() || !engine->CreateTcpAddress("127.0.0.206") ||
            !engine->SelectServiceProvider(CDPChat::kServiceTcpIp)) {
            std::fprintf(stderr, "the session layer did not start\n");
            return 1;
        }
    }
    ann.SetRoomDlg(&annRooms);
    mallory.SetRoomDlg(&malloryRooms);
    mallory.SetChatDlg(&malloryChat);
    if (!ann.HostRoom("Flood", "Ann", 4)) {
        std::fprintf(stderr, "could not open the room\n");
        return 1;
    }
    auto* window = new CDPChatDlg(nullptr, nullptr, nullptr, &ann);
    ann.SetChatDlg(window);
    if (!window->Create()) {
        std::fprintf(stderr, "the chat-room window did not open\n");
        return 1;
    }
    std::optional<CUserMessage> list;
    for (int search = 0; search < 10 && !(list && list->Payload<std::vector<CSessionInfo>>()); ++search) {
        mallory.StartSessionEnum(20);
        list = malloryRooms.Wait(5s);
    }
    const auto* rooms = list ? list->Payload<std::vector<CSessionInfo>>() : nullptr;
    if (!rooms || rooms->empty() || !mallory.JoinRoom(rooms->front().m_guidInstance, "Mallory")) {
        std::fprintf(stderr, "Mallory could not join\n");
        return 1;
    }

    CString breakLine;
    for (int i = 0; i < breaks; ++i)
        breakLine += "\r\n";
    const CString breakPayload = Tagged(breakLine, 20);
    // As much text as a line carries, in words the transcript wraps.
    CString words;
    while (words.size() + 11 <= static_cast<std::size_t>(CWSPChatTag::kMaxTextBytes))
        words += "look at me ";
    const CString fontPayload = Tagged(words, 999);
    std::printf("chat_flood: %d lines of %d line breaks (%zu bytes each), then %d lines of %zu bytes in font "
                "size 999\n",
                lines, breaks, breakPayload.size(), fontLines, fontPayload.size());
    std::fflush(stdout);

    const auto sendToRoom = [&](const CString& payload) { mallory.SendToAll(payload); };
    const auto roomDropped = [&] { return ann.GetDroppedLineCount(); };
    const Figures breakFigures =
        Flood("breaks", sendToRoom, roomDropped, *window->GetTranscript(), breakPayload, lines, limit);
    Print("lines of line breaks:", breakFigures);
    const Figures fontFigures =
        Flood("font", sendToRoom, roomDropped, *window->GetTranscript(), fontPayload, fontLines, limit);
    Print("lines in font size 999:", fontFigures);

    ann.SetChatDlg(nullptr);
    mallory.Shutdown();
    ann.Shutdown();
    delete window;

    const std::optional<Figures> privateFigures = PrivateFlood(fontPayload, fontLines, limit);
    if (!privateFigures)
        return 1;
    Print("private chat, lines in font size 999:", *privateFigures);
    return 0;
}
