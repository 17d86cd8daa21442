#pragma once

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// A room host in a process of its own (the play_peer program of the tests:
// address, room, name, max players, peer time-out in ms), which can be
// frozen or killed without any goodbye.
class CPlayPeerProcess
{
public:
    CPlayPeerProcess(const char* program, std::vector<std::string> arguments)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (posix_spawn(&m_pid, program, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_out = out[0];
    }
    ~CPlayPeerProcess()
    {
        Kill();
        if (m_out >= 0)
            close(m_out);
    }
    bool WaitReady()
    {
        std::string text;
        char buffer[64];
        while (text.find("ready\n") == std::string::npos) {
            pollfd fd{m_out, POLLIN, 0};
            if (poll(&fd, 1, 10000) <= 0)
                return false;
            const ssize_t size = read(m_out, buffer, sizeof buffer);
            if (size <= 0)
                return false;
            text.append(buffer, static_cast<std::size_t>(size));
        }
        return true;
    }
    // Freezes the process: its links stay, but nothing answers on them.
    void Freeze()
    {
        if (m_pid > 0)
            kill(m_pid, SIGSTOP);
    }
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    CPlayPeerProcess(const CPlayPeerProcess&) = delete;
    CPlayPeerProcess& operator=(const CPlayPeerProcess&) = delete;

private:
    pid_t m_pid = -1;
    int m_out = -1;
};
