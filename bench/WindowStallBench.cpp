// The window thread's longest stall while the network is waited for: a timer
// ticks every 10 ms on that thread and the largest gap between two ticks is
// kept. Measured, each on its own:
//
// - a join to a room whose host no longer answers (its engine on 127.0.0.210
//   made the room, was listed by the joining engine on 127.0.0.211 and then
//   stopped), from the room list's Join to its "Join failed." box;
// - a room made with Make, up to the chat-room window's opening;
// - the computer finder browsing the network (name-service copies on
//   127.0.0.212 and .213, the finder's own on .214), from its opening to its
//   workgroups, and a workgroup opened up to its computers;
// - beside each, the same wait made directly on the window thread, as the
//   windows once made it (CDPChat::JoinRoom and HostRoom, CLanInfo's lists);
// - leaving a room whose host is frozen (a play_peer process on 127.0.0.215,
//   stopped with SIGSTOP once joined), as the chat-room window's Close leaves
//   it (CDPChat::LeaveSession): no acknowledgement of the goodbye comes.
//
//     window_stall [runs=3]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; binds the program's
// fixed chat ports on those addresses, so run it in a network namespace of
// its own beside tests.

#include "Arguments.h"
#include "MinMedianMax.h"

#include "chat/NickNameDlg.h"
#include "chat/RoomDlg.h"
#include "chat/RoomInfoDlg.h"
#include "chatcore/DPChat.h"
#include "contactsui/NetworkBrowseDlg.h"
#include "platform/mailslot/LanInfo.h"
#include "platform/mailslot/NameService.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/FakeChatServices.h"
#include "tests/support/FakeSkinSettings.h"
#include "tests/support/PlayPeerProcess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Runs action on the window thread's event loop with the 10 ms timer ticking,
// until done holds (or 20 s pass); the longest gap between two ticks in ms.
double LongestStall(const std::function<void()>& action, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > 20000)
            loop.quit();
    });
    clock.start();
    ticker.start(10);
    check.start(1);
    QTimer::singleShot(0, [&] { action(); });
    loop.exec();
    // The tick that ends a stall may be the last one: it is counted.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return static_cast<double>(longest) / 1e6;
}

// Spins the event loop until done holds or timeout passes.
bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Answers the next modal dialog with fill, whenever it opens.
void OnNextModal(std::function<void(QWidget*)> fill)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, fill = std::move(fill)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            fill(modal);
        }
    });
    poll->start(1);
}

void Type(QWidget* dialog, int id, const char* text)
{
    if (auto* field = GetDlgItemAs<QLineEdit>(dialog, id))
        field->setText(QString::fromUtf8(text));
}

void Click(QWidget* dialog, int id)
{
    if (auto* button = GetDlgItemAs<QAbstractButton>(dialog, id))
        button->click();
}

CPlaySettings EngineAt(const char* address)
{
    CPlaySettings settings;
    settings.localAddress = address;
    return settings; // the users' connect time-out
}

bool Ready(CDPChat& engine, const char* roomAddress)
{
    return engine.CreateDirectPlay() && engine.CreateTcpAddress(roomAddress) &&
           engine.SelectServiceProvider(CDPChat::kServiceTcpIp);
}

struct Figures
{
    // Through the window, and the same wait directly on the window thread.
    std::vector<double> joinWindow, joinDirect, makeWindow, makeDirect, browseWindow, browseDirect,
        openWindow, openDirect;
    std::vector<double> joinTaken; // from Join to its end through the window
    std::vector<double> leave;     // leaving a room whose host does not answer
};

// One round of the room figures; false when the room could not be listed.
bool RoomRound(Figures& figures)
{
    CScriptedPrompt prompt;
    CScopedPrompt scoped(prompt);
    CFakeChatServices owner;
    CFakeSkinSettings skin;
    auto host = std::make_unique<CDPChat>(EngineAt("127.0.0.210"));
    CDPChat member(EngineAt("127.0.0.211"));
    if (!Ready(*host, "127.0.0.210") || !Ready(member, "127.0.0.210") || !host->HostRoom("Lunch", "Ann", 4))
        return false;
    auto* room = new CRoomDlg(&owner, &skin, &member);
    member.StartSessionEnum(20);
    if (!Until([&] { return room->GetRoomList()->topLevelItemCount() == 1; })) {
        delete room;
        return false;
    }
    const CPlayGuid instance = member.GetSessionList().front().m_guidInstance;
    host.reset(); // listed, but nobody answers for it any more

    // Through the window: Join, the nickname, and the wait for the end.
    OnNextModal([](QWidget* dialog) {
        Type(dialog, CNickNameDlg::IDC_NAME, "Bo");
        Click(dialog, IDOK);
    });
    const auto failed = [&] {
        return std::any_of(
            prompt.Questions().begin(), prompt.Questions().end(),
            [](const CScriptedPrompt::Question& asked) { return asked.text == "Join failed."; });
    };
    QElapsedTimer joining;
    joining.start();
    figures.joinWindow.push_back(LongestStall([&] { room->OnJoin(); }, failed));
    figures.joinTaken.push_back(static_cast<double>(joining.elapsed()));

    // Directly on the window thread, as the window once joined.
    bool joined = true;
    figures.joinDirect.push_back(
        LongestStall([&] { joined = member.JoinRoom(instance, "Bo") != FALSE; }, [&] { return !joined; }));

    // Make, up to the chat-room window's opening (here the owner's call).
    OnNextModal([](QWidget* dialog) {
        Type(dialog, CRoomInfoDlg::IDC_TITLE, "Tea");
        Type(dialog, CRoomInfoDlg::IDC_NAME, "Bo");
        Type(dialog, CRoomInfoDlg::IDC_MAXIMUM, "5");
        Click(dialog, IDOK);
    });
    const auto opened = [&] {
        return std::count(owner.m_calls.begin(), owner.m_calls.end(), CString("OpenMultiChat")) > 0;
    };
    figures.makeWindow.push_back(LongestStall([&] { room->OnMake(); }, opened));
    member.LeaveSession();
    bool made = false;
    figures.makeDirect.push_back(
        LongestStall([&] { made = member.HostRoom("Tea", "Bo", 5) != FALSE; }, [&] { return made; }));
    room->DestroyWindow();
    member.Shutdown();
    delete room;
    return true;
}

// One round of the leave figure; false when the frozen host's room could not be joined.
bool LeaveRound(Figures& figures)
{
    CPlayPeerProcess host(PLAY_PEER, {"127.0.0.215", "Quiet", "Ann", "4", "5000"});
    if (!host.WaitReady())
        return false;
    CDPChat member(EngineAt("127.0.0.216"));
    if (!Ready(member, "127.0.0.215"))
        return false;
    member.StartSessionEnum(20);
    if (!Until([&] { return !member.GetSessionList().empty(); }) ||
        !member.JoinRoom(member.GetSessionList().front().m_guidInstance, "Bo"))
        return false;
    host.Freeze();
    bool left = false;
    figures.leave.push_back(LongestStall(
        [&] {
            member.LeaveSession();
            left = true;
        },
        [&] { return left; }));
    member.Shutdown();
    return true;
}

CNameServiceConfig Peer(const char* address, const char* name, const char* workgroup)
{
    CNameServiceConfig config;
    config.bindAddress = address;
    config.computerName = name;
    config.workgroup = workgroup;
    config.broadcast = false;
    config.peers = {"127.0.0.212", "127.0.0.213", "127.0.0.214"};
    return config;
}

void BrowseRound(Figures& figures, const std::shared_ptr<CNameService>& own)
{
    // Through the window: the finder opens, its workgroups come, one opens.
    QTreeWidget* tree = nullptr;
    std::unique_ptr<CNetworkBrowseDlg> finder;
    figures.browseWindow.push_back(LongestStall(
        [&] {
            finder = std::make_unique<CNetworkBrowseDlg>(nullptr, std::make_unique<CLanInfo>(own));
            finder->CreateModeless();
            tree = finder->GetTree();
        },
        [&] { return tree && tree->topLevelItemCount() == 2; }));
    QTreeWidgetItem* team = tree->findItems("TEAM", Qt::MatchExactly).value(0);
    figures.openWindow.push_back(LongestStall([&] { finder->ExpandWorkgroup(team); },
                                              [&] { return team && team->childCount() == 1; }));
    finder.reset();

    // Directly on the window thread, as the window once asked.
    CLanInfo lan(own);
    CStringList list;
    figures.browseDirect.push_back(
        LongestStall([&] { lan.GetDomainList(list); }, [&] { return list.GetCount() > 0; }));
    list.RemoveAll();
    figures.openDirect.push_back(
        LongestStall([&] { lan.GetComputerList("TEAM", list); }, [&] { return list.GetCount() > 0; }));
}

void Print(const char* what, const std::vector<double>& window, const std::vector<double>& direct)
{
    if (window.empty() || direct.empty())
        return;
    const MinMedianMax now = Summarise(window);
    const MinMedianMax before = Summarise(direct);
    std::printf("%-22s window %7.1f / %7.1f / %7.1f ms   on the window thread %7.1f / %7.1f / %7.1f ms\n",
                what, now.min, now.median, now.max, before.min, before.median, before.max);
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int runs = args.Number("runs", 3, 1);
    args.Finish();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Figures figures;
    for (int run = 0; run < runs; ++run)
        if (!RoomRound(figures))
            std::fprintf(stderr, "round %d: the room could not be made or listed\n", run + 1);
    for (int run = 0; run < runs; ++run)
        if (!LeaveRound(figures))
            std::fprintf(stderr, "round %d: the frozen host's room could not be joined\n", run + 1);
    {
        CNameService alpha(Peer("127.0.0.212", "ALPHA", "TEAM"));
        CNameService bravo(Peer("127.0.0.213", "BRAVO", "OFFICE"));
        auto own = std::make_shared<CNameService>(Peer("127.0.0.214", "FINDER", "ELSEWHERE"));
        for (int run = 0; run < runs; ++run)
            BrowseRound(figures, own);
    }
    std::printf("longest stall of the window thread, %d runs (min / median / max)\n", runs);
    Print("join (silent host)", figures.joinWindow, figures.joinDirect);
    if (!figures.joinTaken.empty())
        std::printf("%-22s %7.0f ms from Join to \"Join failed.\" (median)\n", "",
                    Summarise(figures.joinTaken).median);
    Print("make a room", figures.makeWindow, figures.makeDirect);
    Print("browse: workgroups", figures.browseWindow, figures.browseDirect);
    Print("browse: computers", figures.openWindow, figures.openDirect);
    if (!figures.leave.empty()) {
        const MinMedianMax leave = Summarise(figures.leave);
        std::printf("%-22s window %7.1f / %7.1f / %7.1f ms\n", "leave (frozen host)", leave.min, leave.median,
                    leave.max);
    }
    return 0;
}
