#pragma once

// A running copy of the program for the end-to-end tests and the benchmarks:
// folders of its own, its own address and computer name, a settings file
// with fixed colours and no sounds, and the test control FIFO through which
// it is driven and its state read.
#include "ProgramProcess.h"

#include "tests/support/Eventually.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// One running copy with its folders and its control FIFO.
class Copy
{
public:
    Copy(const std::filesystem::path& dir, std::string address, std::string computer, std::string fullName,
         std::string peer, const std::string& extraSettings = "")
        : m_address(std::move(address)), m_computer(std::move(computer)), m_dir(dir / m_computer)
    {
        std::filesystem::create_directories(m_dir / "config");
        std::filesystem::create_directories(m_dir / "home");
        std::filesystem::create_directories(m_dir / "run");
        ::chmod((m_dir / "run").c_str(), 0700);
        m_home = std::filesystem::canonical(m_dir / "home").string();
        WriteFile(m_dir / "config" / "Tandemwisp.ini",
                  "[Main]\nDirectory=" + m_home + "\n[PersonalInfo]\nFullName=" + fullName +
                      "\n[Open]\nType=4\n[Sound]\nStampCheck=0\nSendCheck=0\nReceiveCheck=0\nBellCheck=0\n"
                      "[Misc]\nLocalIP=" +
                      m_address +
                      "\nConfirmCheck=1\nClearCheck=1\nAutoAddressStore=0\n"
                      "[Color]\nSendTitleFont=10 20 30\nSendTitleBkg=200 210 220\nSendTextFont=40 50 60\n"
                      "SendTextBkg=230 240 250\n" +
                      extraSettings);
        m_fifo = (m_dir / "control").string();
        ::mkfifo(m_fifo.c_str(), 0600);
        m_environment = {
            {"QT_QPA_PLATFORM", "offscreen"},
            {"TANDEMWISP_CONFIG", (m_dir / "config").string()},
            {"TANDEMWISP_HOME", m_home},
            {"TANDEMWISP_ADDRESS", m_address},
            {"TANDEMWISP_COMPUTERNAME", m_computer},
            {"TANDEMWISP_PEERS", peer},
            {"TANDEMWISP_REPORT_STARTUP", "1"},
            {"TANDEMWISP_TEST_ANSWERS", "unused|||"},
            {"TANDEMWISP_TEST_CONTROL", m_fifo},
            {"XDG_RUNTIME_DIR", (m_dir / "run").string()},
        };
    }

    ~Copy()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Sets one more variable of the copy's environment; before Start.
    void SetEnvironment(const std::string& name, const std::string& value) { m_environment[name] = value; }

    // Starts the copy and waits until it is ready and its control is open.
    // Starting again after the copy ended takes the same folders; commands
    // the last one left unread are dropped with the FIFO's old contents.
    bool Start(const std::string& program)
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        m_process = std::make_unique<ProgramProcess>(program, m_environment);
        if (!m_process->Start() || !m_process->WaitForLine("tandemwisp: control ready") ||
            !m_process->WaitForLine("tandemwisp: ready"))
            return false;
        m_fd = ::open(m_fifo.c_str(), O_RDWR | O_CLOEXEC);
        return m_fd >= 0;
    }

    // One command line (short, so that the write is whole).
    bool Command(const std::string& line)
    {
        const std::string text = line + "\n";
        return ::write(m_fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // The state lines of one dump, without their "tandemwisp: " prefix.
    std::vector<std::string> Dump()
    {
        const int before = m_process->CountLines("tandemwisp: dump end");
        Command("dump");
        std::vector<std::string> state;
        if (!m_process->WaitForLine("tandemwisp: dump end", before + 1, std::chrono::seconds(20)))
            return state;
        const auto& lines = m_process->Lines();
        auto end = std::find_if(lines.rbegin(), lines.rend(),
                                [](const std::string& l) { return l == "tandemwisp: dump end"; });
        auto begin = std::find_if(end, lines.rend(),
                                  [](const std::string& l) { return l == "tandemwisp: dump begin"; });
        for (auto it = begin.base(); it != end.base() - 1; ++it)
            state.push_back(it->substr(std::string("tandemwisp: ").size()));
        return state;
    }

    // The lines of the dump that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : Dump())
            if (StartsWith(line, prefix))
                found.push_back(line);
        return found;
    }

    // Asks until condition, which reads the copy's state, holds; false after
    // the timeout. Each dump costs the copy a turn of its event loop, so that
    // the copy is asked at most every 50 ms and keeps its time for its work.
    bool Until(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return Eventually(
            [&] {
                if (condition())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return false;
            },
            timeout);
    }

    // Dumps until the lines with prefix are count many; the last dump's lines.
    std::vector<std::string> WaitFor(const std::string& prefix, std::size_t count,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        std::vector<std::string> found;
        Until(
            [&] {
                found = Lines(prefix);
                return found.size() >= count;
            },
            timeout);
        return found;
    }

    // How many pop-ups the copy has taken off the network, those it did not
    // show (while denying, for instance) too; -1 when it does not say.
    long long PopupsTaken()
    {
        const int before = m_process->CountLines("tandemwisp: flood-stats");
        Command("flood-stats");
        const auto line =
            m_process->WaitForLine("tandemwisp: flood-stats", before + 1, std::chrono::seconds(20));
        const std::string field = "received=";
        const std::size_t at = line ? line->find(field) : std::string::npos;
        return at == std::string::npos ? -1 : std::stoll(line->substr(at + field.size()));
    }

    bool WaitForModal(const std::string& className) { return !WaitFor("modal " + className, 1).empty(); }

    // Ends the copy as the tray's Close does; its exit code.
    std::optional<int> Close()
    {
        m_process->Signal(SIGTERM);
        return m_process->WaitForExit();
    }

    // The receive mode; true once the copy has taken it.
    bool SetMode(int mode)
    {
        Command("mode " + std::to_string(mode));
        return WaitFor("mode " + std::to_string(mode), 1).size() == 1;
    }

    void Send(const std::string& recipient, const std::string& title, const std::string& body)
    {
        Command("title " + title);
        Command("body " + body);
        Command("recipient " + recipient);
        Command("send");
    }

    const std::string& Home() const { return m_home; }
    const std::string& Address() const { return m_address; }
    ProgramProcess& Process() { return *m_process; }

private:
    std::string m_address;
    std::string m_computer;
    std::filesystem::path m_dir;
    std::string m_home;
    std::string m_fifo;
    ProgramProcess::Environment m_environment;
    std::unique_ptr<ProgramProcess> m_process;
    int m_fd = -1;
};

} // namespace e2e
