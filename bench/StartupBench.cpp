// Starts the program several times and prints, for each start, the time from
// just before the process is spawned to the send window's first paint (the
// program reports it on the same monotonic clock), and the resident memory
// once it sits idle. Goal: under 300 ms to the window, under 60 MB resident.
//
//   startup [runs]        (default 5; one unmeasured start installs the skin first)
//
// Runs offscreen unless QT_QPA_PLATFORM is set, with folders of its own and
// the address 127.0.0.58.
#include "Arguments.h"
#include "ProcessStats.h"
#include "tests/e2e/ProgramProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Sample
{
    double startupMs = 0;
    double residentMb = 0;
};

bool RunOnce(const ProgramProcess::Environment& environment, Sample& sample)
{
    ProgramProcess program(TW_PROGRAM, environment);
    const long long spawned = MonotonicNanoseconds();
    if (!program.Start()) {
        std::fprintf(stderr, "cannot start %s\n", TW_PROGRAM);
        return false;
    }
    const auto shown = program.WaitForLine("tandemwisp: shown ", 1, 30s);
    if (!shown) {
        std::fprintf(stderr, "the send window did not show:\n%s\n", program.Transcript().c_str());
        return false;
    }
    const long long at = std::atoll(shown->c_str() + std::string("tandemwisp: shown ").size());
    sample.startupMs = static_cast<double>(at - spawned) / 1e6;

    // Idle: the opening effect has played and nothing is going on.
    std::this_thread::sleep_for(2s);
    sample.residentMb = static_cast<double>(ResidentKiB(program.Pid())) / 1024.0;

    program.Signal(SIGTERM);
    if (program.WaitForExit(30s) != 0) {
        std::fprintf(stderr, "the program did not end well:\n%s\n", program.Transcript().c_str());
        return false;
    }
    return true;
}

void PrintSummary(const char* what, std::vector<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    std::printf("%-22s min %7.1f  median %7.1f  max %7.1f %s\n", what, values.front(),
                values[values.size() / 2], values.back(), unit);
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int runs = args.Number("runs", 5, 1);
    args.Finish();

    char pattern[] = "/tmp/tandemwisp-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root(pattern);
    fs::create_directories(root / "config");
    fs::create_directories(root / "home");
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    // A settings file as a user who ran it before has: no first-run dialog.
    std::ofstream(root / "config" / "Tandemwisp.ini")
        << "[Main]\nDirectory=" << fs::canonical(root / "home").string()
        << "\n[PersonalInfo]\nFullName=Bench\n";

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const ProgramProcess::Environment environment = {
        {"QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen"},
        {"TANDEMWISP_CONFIG", (root / "config").string()},
        {"TANDEMWISP_HOME", (root / "home").string()},
        {"TANDEMWISP_ADDRESS", "127.0.0.58"},
        {"TANDEMWISP_COMPUTERNAME", "BENCH"},
        {"TANDEMWISP_REPORT_STARTUP", "1"},
        {"XDG_RUNTIME_DIR", (root / "run").string()},
    };

    std::printf("program: %s\nplatform: %s\n", TW_PROGRAM, environment.at("QT_QPA_PLATFORM").c_str());
    Sample warmUp;
    int status = RunOnce(environment, warmUp) ? 0 : 1;
    std::vector<double> startup;
    std::vector<double> resident;
    for (int run = 1; run <= runs && status == 0; ++run) {
        Sample sample;
        if (!RunOnce(environment, sample)) {
            status = 1;
            break;
        }
        std::printf("run %d: %7.1f ms to the send window, %6.1f MB resident at idle\n", run, sample.startupMs,
                    sample.residentMb);
        startup.push_back(sample.startupMs);
        resident.push_back(sample.residentMb);
    }
    if (!startup.empty()) {
        PrintSummary("start to window:", startup, "ms (goal < 300)");
        PrintSummary("resident at idle:", resident, "MB (goal < 60)");
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
