// Times loading the settings from a settings file of about 5 MB: the program's
// own keys followed by a large section it does not know (as other tools or old
// versions may leave behind). Each run loads every key as the send window does
// at start, then saves the options once and loads again.
//
//     settings_load [megabytes] [runs]

#include "appcore/WspSettings.h"
#include "core/ProgramDirectory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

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
    std::printf("settings file: %.1f MB, %d runs\n",
                static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0), runs);

    double loadTotal = 0;
    double saveTotal = 0;
    for (int run = 0; run < runs; ++run) {
        CWspSettings settings([] { return CString("10.0.0.1"); });
        auto start = Clock::now();
        settings.LoadSettings();
        const double load = MillisecondsSince(start);
        start = Clock::now();
        settings.m_nOpenSpeed = 1 + run % 10;
        settings.SaveSettings();
        settings.LoadSettings();
        const double save = MillisecondsSince(start);
        std::printf("run %d: LoadSettings %.1f ms, SaveSettings + LoadSettings %.1f ms\n", run + 1, load,
                    save);
        loadTotal += load;
        saveTotal += save;
    }
    std::printf("mean: LoadSettings %.1f ms, SaveSettings + LoadSettings %.1f ms\n", loadTotal / runs,
                saveTotal / runs);
    std::filesystem::remove_all(dir);
    return 0;
}
