#pragma once

// What the benchmarks read of another process from /proc: its processor time
// and its resident memory.
//
// Resident memory counts every page of a mapped file the process has touched,
// the shared libraries and font files included, and counts a page again for
// each mapping of the same file. The anonymous part (heap, stacks, caches) is
// the memory a process holds of its own.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/types.h>
#include <unistd.h>

// Processor time (user + system) of a process, in seconds.
inline double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::stoull(field);
        else if (number == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// One field of /proc/<pid>/status given in KiB ("VmRSS:"); 0 when unreadable.
inline long StatusKiB(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size(), field) == 0)
            return std::atol(line.c_str() + field.size());
    return 0;
}

// All resident memory of a process in KiB.
inline long ResidentKiB(pid_t pid)
{
    return StatusKiB(pid, "VmRSS:");
}

// The resident memory that is not a mapped file, in KiB.
inline long AnonymousKiB(pid_t pid)
{
    return StatusKiB(pid, "RssAnon:");
}
