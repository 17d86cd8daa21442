#pragma once

#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

#include "platform/base/String.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The whole of a file.
inline std::string ReadAll(const CString& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The SMTP test server (SmtpTestServer.py, path in SMTP_TEST_SERVER) as a
// process of its own on 127.0.0.170 port 2525: each message it takes is
// summed up in a numbered file of a folder of its own.
class SmtpServer
{
public:
    bool Start()
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = SMTP_TEST_SERVER;
        const std::string folder = m_dir.Path();
        const char* argv[] = {"/usr/bin/python3", script.c_str(), "127.0.0.170", "2525",
                              folder.c_str(),     nullptr};
        const int spawned =
            posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (spawned == 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        return spawned == 0 && line == "ready";
    }
    ~SmtpServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // What the server read from its n-th message (from 1), once it is there.
    std::string Summary(int n)
    {
        const CString path = m_dir.Path() + StringFormat("/%d.txt", n);
        Eventually([&] { return std::filesystem::exists(path.c_str()); }, std::chrono::seconds(20));
        return ReadAll(path);
    }
    std::string Attachment(int n, const char* name)
    {
        return ReadAll(m_dir.Path() + StringFormat("/%d-%s", n, name));
    }
    // Every address the server was asked to take in RCPT TO so far, one a line.
    std::string RecipientsAsked() { return ReadAll(m_dir.Path() + "/rcpt.log"); }
    int Count() const
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path().c_str())) {
            const std::string stem = entry.path().stem().string();
            n += entry.path().extension() == ".txt" &&
                 stem.find_first_not_of("0123456789") == std::string::npos;
        }
        return n;
    }

private:
    TempDir m_dir;
    pid_t m_pid = 0;
};
