// What a copy costs while it waits in the tray with no window shown: its
// processor use (% of one core, all threads, from /proc/<pid>/stat) and its
// wake-ups a second (every thread's voluntary and involuntary context
// switches, from /proc/<pid>/task/*/status), and the thread that wakes most.
//
// Three spans of a copy on 127.0.0.91 whose windows are hidden:
// - before any chat room;
// - after the room list was opened (a search of the LAN) and closed;
// - after a room was made, a line said in it and the room closed.
// Each span begins a few seconds after the last window closed and nothing
// drives the copy while it runs.
//
//   idle [seconds per span=20]
//
// Runs offscreen unless QT_QPA_PLATFORM is set, with folders of its own, in a
// network namespace of its own (it binds the program's fixed ports). Prints
// figures and asserts nothing; exits 1 when the copy could not be driven.
#include "Arguments.h"
#include "ProcessStats.h"
#include "tests/e2e/ControlledCopy.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kCopyAddress = "127.0.0.91";
// The room form's fields (title, nickname, most members).
constexpr int kRoomTitle = 1020;
constexpr int kRoomName = 1090;
constexpr int kRoomMaximum = 181;
// From the last window closed to the span: the goodbyes of a room left and
// the room search's last tick are over by then.
constexpr auto kSettle = 3s;

// Context switches of each thread of the process, by thread id.
std::map<long, long> ContextSwitches(pid_t pid)
{
    std::map<long, long> switches;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream status(entry.path() / "status");
        std::string field;
        long count = 0;
        long total = 0;
        while (status >> field)
            if ((field == "voluntary_ctxt_switches:" || field == "nonvoluntary_ctxt_switches:") &&
                status >> count)
                total += count;
        switches[std::stol(entry.path().filename().string())] = total;
    }
    return switches;
}

struct Span
{
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
    long busiestThread = 0;
    double busiestPerSecond = 0;
    std::size_t threads = 0;
};

// Waits the span out, taking the copy's output so its pipe never fills.
Span Measure(e2e::Copy& copy, std::chrono::seconds seconds)
{
    const pid_t pid = copy.Process().Pid();
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds(pid);
    const std::map<long, long> before = ContextSwitches(pid);
    while (Clock::now() - start < seconds) {
        copy.Process().TakeOutput();
        std::this_thread::sleep_for(std::min<Clock::duration>(200ms, start + seconds - Clock::now()));
    }
    const std::map<long, long> after = ContextSwitches(pid);
    const double cpuEnd = CpuSeconds(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();

    Span span;
    span.cpuPercent = 100.0 * (cpuEnd - cpuStart) / wall;
    span.threads = after.size();
    long total = 0;
    for (const auto& [thread, count] : after) {
        // A thread that began within the span counts from zero.
        const auto was = before.find(thread);
        const long woken = count - (was == before.end() ? 0 : was->second);
        total += woken;
        if (woken / wall > span.busiestPerSecond) {
            span.busiestPerSecond = woken / wall;
            span.busiestThread = thread;
        }
    }
    span.wakeUpsPerSecond = total / wall;
    return span;
}

void Print(const char* what, const Span& span, pid_t pid)
{
    std::printf("%s:\n", what);
    std::printf("  processor %.3f %% of one core, %.1f wake-ups a second (%zu threads)\n", span.cpuPercent,
                span.wakeUpsPerSecond, span.threads);
    std::printf("  wakes most: thread %ld (%s), %.1f a second\n", span.busiestThread,
                span.busiestThread == pid ? "the window thread" : "another", span.busiestPerSecond);
    std::fflush(stdout);
}

// The send window's Hide button.
constexpr int kHideButton = 245;

// Hides the send window; true once the copy shows no window, else says which
// it shows.
bool HideAll(e2e::Copy& copy)
{
    copy.Command("click " + std::to_string(kHideButton));
    std::vector<std::string> shown;
    copy.Until([&] {
        shown = copy.Lines("toplevel ");
        return shown.empty();
    });
    for (const std::string& window : shown)
        std::fprintf(stderr, "idle: the copy shows %s\n", window.c_str());
    return shown.empty();
}

// The room list, opened for a search of the LAN and closed.
bool OpenAndCloseRoomList(e2e::Copy& copy)
{
    copy.Command("multichat");
    if (!copy.WaitForModal("CSelectNetworkDlg"))
        return false;
    copy.Command("modal-ok");
    if (copy.WaitFor("roomlist open", 1).empty())
        return false;
    copy.Command("room-close");
    return copy.Until([&] { return copy.Lines("roomlist open").empty(); });
}

// A room made, a line said in it, the room closed.
bool UseRoom(e2e::Copy& copy)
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
    copy.Command("modal-field " + std::to_string(kRoomName) + " Idle");
    copy.Command("modal-field " + std::to_string(kRoomMaximum) + " 5");
    copy.Command("modal-ok");
    if (copy.WaitFor("chatroom room=Tea", 1).empty())
        return false;
    copy.Command("room-say hello");
    if (copy.WaitFor("roomline Idle :", 1).empty())
        return false;
    copy.Command("room-close");
    return copy.Until([&] { return copy.Lines("chatroom ").empty(); });
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int seconds = args.Number("seconds per span", 20, 1);
    args.Finish();
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    char pattern[] = "/tmp/tandemwisp-idle-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    int status = 0;
    {
        // Without the buddy and receipt windows; the send window is hidden
        // with its Hide button (into the tray, or with no tray, offscreen,
        // minimised).
        e2e::Copy copy(dir, kCopyAddress, "IDLE", "Idle", "", "[Visible]\nBuddy=0\nConfirm=0\n");
        if (!copy.Start(TW_PROGRAM)) {
            std::fprintf(stderr, "idle: the copy did not start\n%s\n", copy.Process().Transcript().c_str());
            return 1;
        }
        const pid_t pid = copy.Process().Pid();
        std::printf("idle: a copy on %s with its windows hidden, %d s a span\n", kCopyAddress, seconds);
        const std::chrono::seconds span(seconds);

        if (!HideAll(copy))
            status = 1;
        std::this_thread::sleep_for(kSettle);
        Print("before any room", Measure(copy, span), pid);

        if (!OpenAndCloseRoomList(copy) || !HideAll(copy)) {
            std::fprintf(stderr, "idle: the room list could not be opened and closed\n%s\n",
                         copy.Process().Transcript().c_str());
            status = 1;
        } else {
            std::this_thread::sleep_for(kSettle);
            Print("after the room list was opened and closed", Measure(copy, span), pid);
        }

        if (!UseRoom(copy) || !HideAll(copy)) {
            std::fprintf(stderr, "idle: the room could not be made, used and closed\n%s\n",
                         copy.Process().Transcript().c_str());
            status = 1;
        } else {
            std::this_thread::sleep_for(kSettle);
            Print("after a room was used and closed", Measure(copy, span), pid);
        }
        copy.Close();
    }
    std::filesystem::remove_all(dir);
    return status;
}
