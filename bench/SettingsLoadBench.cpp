// Times loading the settings from a settings file of about 5 MB: the program's
// own keys followed by a large section it does not know (as other tools or old
// versions may leave behind). Each run loads every key as the send window does
// at start, then saves the options once and loads again.
//
// The parsed file is kept in memory by path for as long as the file on disk
// keeps its identity (device, inode, size, modification time), so a second
// load of one path in one process would only look keys up. A program starts
// with nothing parsed: every run copies the file into a folder of its own and
// reads it there, so each LoadSettings parses the whole file, as a start does.
//
// A start also runs in a fresh process, whose heap has yet to be taken from
// the system: each load is timed in a child process of its own, forked before
// anything large was read, so that no load reuses memory another one freed.
//
// Beside it, in the same run on the same copy, Qt's own ini reader (QSettings
// in IniFormat) opens the file and reads the same section and key names, as a
// yardstick (Qt parses a section's keys when one of them is first read, so it
// never parses the large section), in a child of its own as well; which of the
// two goes first alternates from run to run. The ratio of the two is printed
// run by run and as min, median and max.
//
//     settings_load [megabytes] [runs]

#include "Arguments.h"
#include "MinMedianMax.h"
#include "appcore/WspSettings.h"
#include "core/ProgramDirectory.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// "section/key" of every entry in the file, as QSettings names them.
std::vector<QString> KeysOf(const std::string& path)
{
    std::vector<QString> keys;
    std::ifstream in(path);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (const auto eq = line.find('='); eq != std::string::npos && eq > 0) {
            keys.push_back(QString::fromStdString(section + "/" + line.substr(0, eq)));
        }
    }
    return keys;
}

// Runs work in a forked child and gives back the figures it found, or none
// when the child failed.
std::vector<double> InChild(const std::function<std::vector<double>()>& work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        const std::vector<double> figures = work();
        const auto bytes = static_cast<ssize_t>(figures.size() * sizeof(double));
        _exit(write(pipeFds[1], figures.data(), static_cast<std::size_t>(bytes)) == bytes ? 0 : 1);
    }
    close(pipeFds[1]);
    std::vector<double> figures;
    double figure = 0;
    while (child > 0 && read(pipeFds[0], &figure, sizeof figure) == static_cast<ssize_t>(sizeof figure))
        figures.push_back(figure);
    close(pipeFds[0]);
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return figures;
}

void PrintSummary(const char* what, const std::vector<double>& values, const char* unit)
{
    const MinMedianMax f = Summarise(values);
    std::printf("%-30s min %7.2f%s  median %7.2f%s  max %7.2f%s\n", what, f.min, unit, f.median, unit, f.max,
                unit);
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const double megabytes = args.Decimal("megabytes", 5.0);
    const int runs = args.Number("runs", 5, 1);
    args.Finish();

    std::string pattern = (std::filesystem::temp_directory_path() / "tandemwisp-bench-XXXXXX").string();
    const std::string dir = mkdtemp(pattern.data());
    setenv("TANDEMWISP_CONFIG", dir.c_str(), 1);
    SetProgramDirectory(CString(dir));

    // The program's own keys, as a first run writes them, then the filler.
    {
        CWspSettings first([] { return CString("10.0.0.1"); });
        first.LoadSettings();
    }
    const std::string path = CWspSettings::GetSettingsPath();
    const std::vector<QString> programKeys = KeysOf(path);
    {
        std::ofstream out(path, std::ios::app);
        out << "\n[History]\n";
        const auto bytes = static_cast<std::size_t>(megabytes * 1024 * 1024);
        std::size_t written = 0;
        for (int i = 0; written < bytes; ++i) {
            const std::string line = "entry" + std::to_string(i) + "=" + std::string(60, 'x') + "\n";
            out << line;
            written += line.size();
        }
    }
    std::printf("settings file: %.1f MB, %zu keys of the program, %d runs, each load a cold parse\n",
                static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0), programKeys.size(),
                runs);

    std::vector<double> loads, qts, ratios, saves;
    for (int run = 0; run < runs; ++run) {
        const std::string folder = dir + "/run" + std::to_string(run + 1);
        std::filesystem::create_directory(folder);
        setenv("TANDEMWISP_CONFIG", folder.c_str(), 1);
        const std::string copy = CWspSettings::GetSettingsPath();
        std::filesystem::copy_file(path, copy);

        const auto timeQt = [&] {
            const auto start = Clock::now();
            QSettings qt(QString::fromStdString(copy), QSettings::IniFormat);
            for (const QString& key : programKeys)
                qt.value(key);
            return std::vector<double>{MillisecondsSince(start)};
        };
        const auto timeProgram = [&] {
            CWspSettings settings([] { return CString("10.0.0.1"); });
            auto start = Clock::now();
            settings.LoadSettings();
            const double load = MillisecondsSince(start);
            start = Clock::now();
            settings.m_nOpenSpeed = 1 + run % 10;
            settings.SaveSettings();
            settings.LoadSettings();
            return std::vector<double>{load, MillisecondsSince(start)};
        };
        std::vector<double> qtFigures, programFigures;
        if (run % 2 == 0) {
            qtFigures = InChild(timeQt);
            programFigures = InChild(timeProgram);
        } else {
            programFigures = InChild(timeProgram);
            qtFigures = InChild(timeQt);
        }
        if (qtFigures.size() != 1 || programFigures.size() != 2) {
            std::fprintf(stderr, "run %d: a child process failed\n", run + 1);
            return 1;
        }
        const double qtLoad = qtFigures[0];
        const double load = programFigures[0];
        const double save = programFigures[1];
        std::printf("run %d: LoadSettings %.1f ms, QSettings %.1f ms (%.2fx), SaveSettings + LoadSettings "
                    "%.1f ms\n",
                    run + 1, load, qtLoad, load / qtLoad, save);
        loads.push_back(load);
        qts.push_back(qtLoad);
        ratios.push_back(load / qtLoad);
        saves.push_back(save);
    }
    PrintSummary("LoadSettings (cold):", loads, " ms");
    PrintSummary("QSettings, same keys (cold):", qts, " ms");
    PrintSummary("LoadSettings / QSettings:", ratios, "x ");
    PrintSummary("SaveSettings + LoadSettings:", saves, " ms");
    std::filesystem::remove_all(dir);
    return 0;
}
