#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// The real program started as a process of its own, with an environment of
// the test's choosing, its standard output read line by line and its
// standard error kept. A process still running when the object goes is killed.
class ProgramProcess
{
public:
    using Environment = std::map<std::string, std::string>;
    // A value of this text removes the variable from the inherited environment.
    static constexpr const char* kUnset = "\x01unset";

    ProgramProcess(std::string program, Environment environment);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool Start();
    pid_t Pid() const { return m_pid; }

    // Waits until the count-th line beginning with prefix was printed; the
    // line, or nothing when the deadline passed or the process ended first.
    std::optional<std::string> WaitForLine(const std::string& prefix, int count = 1,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(60));
    int CountLines(const std::string& prefix) const;
    // Takes what the program has printed so far without waiting, so that a
    // caller busy with something else never lets its pipes fill and stall it.
    void TakeOutput() { Pump(std::chrono::milliseconds(0)); }
    const std::vector<std::string>& Lines() const { return m_lines; }
    const std::string& Errors() const { return m_errors; }
    // Everything printed, for failure messages.
    std::string Transcript() const;

    void Signal(int signal);
    // The exit code, or nothing when it did not end in time (or ended by a signal: -signal).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    bool Running();

private:
    // Reads what is there, waiting at most timeout; false once both pipes closed.
    bool Pump(std::chrono::milliseconds timeout);
    void TakeOutput(const char* data, std::size_t size);
    void Reap(bool block);

    std::string m_program;
    Environment m_environment;
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_partial;
    std::vector<std::string> m_lines;
    std::string m_errors;
    std::optional<int> m_exit;
};
