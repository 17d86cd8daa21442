/*
 * Runs a program as a child process with a merged environment, and reads its standard output and
 * error through two pipes that only the parent reads. Start must come first. Pump is the only
 * reader: it passes output bytes to TakeOutput, which cuts them into m_lines and keeps an
 * unfinished tail in m_partial, while error bytes gather in m_errors. WaitForLine and WaitForExit
 * loop over Pump until a deadline. Reap records the exit status once in m_exit, after which Signal
 * and the destructor leave the process alone.
 */
#include "ProgramProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

ProgramProcess::ProgramProcess(std::string program, Environment environment)
    : m_program(std::move(program)), m_environment(std::move(environment))
{
}

ProgramProcess::~ProgramProcess()
{
    // Killing and then blocking in Reap collects the child, so it is not left behind as a zombie.
    // A process that was already reaped is skipped, since its pid may belong to another process by
    // now.
    if (m_pid > 0 && !m_exit) {
        ::kill(m_pid, SIGKILL);
        Reap(true);
    }
    if (m_out >= 0)
        ::close(m_out);
    if (m_err >= 0)
        ::close(m_err);
}

bool ProgramProcess::Start()
{
    int out[2];
    int err[2];
    // O_CLOEXEC keeps these pipe ends out of the child, except the two copies the file actions
    // dup2 onto its standard output and error, which lose the flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }

    std::map<std::string, std::string> variables;
    // Copies the inherited environment into a map and drops entries without '='. The test's
    // variables then override names, or remove them when the value is kUnset. As a map, the result
    // is sorted by name and holds each name once.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : m_environment) {
        if (value == kUnset)
            variables.erase(name);
        else
            variables[name] = value;
    }
    // texts must outlive the spawn, because envp only points into its strings.
    std::vector<std::string> texts;
    for (const auto& [name, value] : variables)
        texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    // The program path is also the only argument, argv[0].
    std::vector<char*> argv = {m_program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The parent then closes its copies of the write ends, so a read returns 0 once the child's
    // ends are gone.
    const int result = ::posix_spawn(&m_pid, m_program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // The read ends are kept even when the spawn failed; the destructor closes them.
    m_out = out[0];
    m_err = err[0];
    if (result != 0) {
        // Resetting to -1 keeps Signal, Reap and the destructor from acting on whatever value the
        // failed spawn left.
        m_pid = -1;
        return false;
    }
    return true;
}

// Example: reading "ab\nc" and then "d\n" first stores the line "ab" with "c" left in m_partial,
// then adds the line "cd".
void ProgramProcess::TakeOutput(const char* data, std::size_t size)
{
    m_partial.append(data, size);
    for (auto newline = m_partial.find('\n'); newline != std::string::npos; newline = m_partial.find('\n')) {
        m_lines.push_back(m_partial.substr(0, newline));
        m_partial.erase(0, newline + 1);
    }
}

bool ProgramProcess::Pump(milliseconds timeout)
{
    pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
    // A closed pipe is -1, which poll skips; with both closed there is nothing to wait on.
    const int open = (m_out >= 0 ? 1 : 0) + (m_err >= 0 ? 1 : 0);
    if (open == 0)
        return false;
    // A timeout or a failed poll returns true: the pipes are still open and the caller just tries
    // again.
    if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0)
        return true;
    char buffer[4096];
    for (pollfd& fd : fds) {
        if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        // There is one read per ready pipe per call. End of file, or any error other than an
        // interrupt, closes that pipe and marks it -1; an interrupted read is retried on a later
        // call.
        const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
        if (got > 0) {
            if (fd.fd == m_out)
                TakeOutput(buffer, static_cast<std::size_t>(got));
            else
                m_errors.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            ::close(fd.fd);
            (fd.fd == m_out ? m_out : m_err) = -1;
        }
    }
    return m_out >= 0 || m_err >= 0;
}

int ProgramProcess::CountLines(const std::string& prefix) const
{
    // rfind at position 0 is a starts-with test, so an empty prefix counts every finished line.
    // The unfinished tail is never counted.
    int count = 0;
    for (const std::string& line : m_lines)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

std::optional<std::string> ProgramProcess::WaitForLine(const std::string& prefix, int count,
                                                       milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int seen = 0;
        // Each pass scans from the start, so count means the count-th match among all lines ever
        // read, not among new ones.
        for (const std::string& line : m_lines)
            if (line.rfind(prefix, 0) == 0 && ++seen == count)
                return line;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        // Pumps in slices of at most 100 ms, so the deadline is checked between them; the loop
        // also ends once both pipes have closed.
        if (left.count() <= 0 || !Pump(std::min(left, milliseconds(100))))
            break;
    }
    // One more scan is needed, because the last Pump may have added lines in the same call that
    // reported both pipes closed.
    int seen = 0;
    for (const std::string& line : m_lines)
        if (line.rfind(prefix, 0) == 0 && ++seen == count)
            return line;
    return std::nullopt;
}

void ProgramProcess::Signal(int signal)
{
    if (m_pid > 0 && !m_exit)
        ::kill(m_pid, signal);
}

void ProgramProcess::Reap(bool block)
{
    if (m_pid <= 0 || m_exit)
        return;
    int status = 0;
    // With WNOHANG the call returns 0 while the child runs, and nothing is recorded; a status is
    // stored only when the pid itself comes back.
    const pid_t done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    if (done != m_pid)
        return;
    // Example: exit(3) stores 3, and death by SIGKILL stores -SIGKILL; -1 covers any other
    // reported state.
    if (WIFEXITED(status))
        m_exit = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_exit = -WTERMSIG(status);
    else
        m_exit = -1;
}

bool ProgramProcess::Running()
{
    Reap(false);
    // A recorded status of 0 still counts as ended, because the optional then holds a value.
    return m_pid > 0 && !m_exit;
}

std::optional<int> ProgramProcess::WaitForExit(milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (Running() && Clock::now() < deadline) {
        // With both pipes closed Pump returns at once; the exit follows soon.
        if (!Pump(milliseconds(50)))
            ::usleep(10000);
    }
    // A process that has not ended yields nothing and is left running; the destructor kills it
    // later.
    if (!m_exit)
        return std::nullopt;
    // What it printed last, until both pipes close.
    const auto drainDeadline = Clock::now() + std::chrono::seconds(2);
    while (Pump(milliseconds(50)) && Clock::now() < drainDeadline) {
    }
    return m_exit;
}

std::string ProgramProcess::Transcript() const
{
    // Lines are joined with newlines, then the unfinished tail is added as it is, then standard
    // error unchanged.
    std::string text = "--- output:\n";
    for (const std::string& line : m_lines)
        text += line + "\n";
    text += m_partial;
    text += "--- errors:\n" + m_errors;
    return text;
}
