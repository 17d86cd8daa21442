#pragma once

// The positional arguments of a benchmark, each optional and read in order:
//
//     BenchArguments args(argc, argv);
//     const int records = args.Number("records", 10000, 1);
//     const std::string folder = args.Text("folder", "/tmp/tandemwisp-bench");
//     args.Finish();
//
// An argument that is not a whole number (or a decimal one where Decimal
// asks), lies outside its range, or comes after the last one asked for makes
// Finish print the usage line, built from the names and defaults asked for,
//
//     usage: record_store [records=10000, at least 1] [folder=/tmp/tandemwisp-bench]
//
// and end the program with exit code 2.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

class BenchArguments
{
public:
    BenchArguments(int argc, char** argv) : m_argc(argc), m_argv(argv)
    {
        const std::string path = argc > 0 ? argv[0] : "benchmark";
        m_usage = "usage: " + path.substr(path.find_last_of('/') + 1);
    }

    // The next argument as a whole number from least to most, else fallback.
    int Number(const char* name, int fallback, int least = 0, int most = INT_MAX)
    {
        const char* text = Next(name, std::to_string(fallback), Range(least, most));
        if (!text)
            return fallback;
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(text, &end, 10);
        if (end == text || *end != '\0' || errno == ERANGE || value < least || value > most) {
            m_wrong = true;
            return fallback;
        }
        return static_cast<int>(value);
    }

    // The next argument as a decimal number of at least least, else fallback.
    double Decimal(const char* name, double fallback, double least = 0)
    {
        const char* text = Next(name, Shown(fallback), least > 0 ? ", at least " + Shown(least) : "");
        if (!text)
            return fallback;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text || *end != '\0' || !std::isfinite(value) || value < least) {
            m_wrong = true;
            return fallback;
        }
        return value;
    }

    // The next argument as it was given, else fallback.
    std::string Text(const char* name, const std::string& fallback)
    {
        const char* text = Next(name, fallback, "");
        return text ? text : fallback;
    }

    // Prints the usage line and ends the program (exit code 2) when an
    // argument was wrong or more were given than were asked for.
    void Finish() const
    {
        if (!m_wrong && m_next >= m_argc)
            return;
        std::fprintf(stderr, "%s\n", m_usage.c_str());
        std::exit(2);
    }

private:
    // ", at least 1", ", 10 to 65507" or nothing, as the usage line says it.
    static std::string Range(int least, int most)
    {
        if (most != INT_MAX)
            return ", " + std::to_string(least) + " to " + std::to_string(most);
        return least > 0 ? ", at least " + std::to_string(least) : "";
    }

    static std::string Shown(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    // Adds the argument to the usage line and returns it, or null when it was
    // not given.
    const char* Next(const char* name, const std::string& fallback, const std::string& range)
    {
        m_usage += " [" + std::string(name) + "=" + fallback + range + "]";
        return m_next < m_argc ? m_argv[m_next++] : nullptr;
    }

    int m_argc;
    char** m_argv;
    int m_next = 1;
    bool m_wrong = false;
    std::string m_usage;
};
