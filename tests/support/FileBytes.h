#pragma once

#include "platform/base/String.h"

#include <fstream>
#include <sstream>
#include <string>

// A file's bytes as they are on disk, and a file written with exactly these
// bytes: for tests that check or damage a file's layout.
inline std::string ReadBytes(const CString& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const CString& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
