#pragma once

#include "platform/base/MessageBox.h"
#include "platform/base/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <unistd.h>

// What the fuzz targets share: the input as text, a folder of their own for
// files, and message boxes that answer at once without a word.
namespace FuzzInput {

inline CString Text(const std::uint8_t* data, std::size_t size)
{
    return CString(reinterpret_cast<const char*>(data), size);
}

// Reads the input front to back as a few fields: bytes, numbers and slices.
// Past the end it yields zeros and empty slices.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_at >= m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    // The next `length` bytes, or fewer at the end.
    std::string_view Slice(std::size_t length)
    {
        const std::size_t take = std::min(length, m_size - std::min(m_at, m_size));
        std::string_view slice(reinterpret_cast<const char*>(m_data) + m_at, take);
        m_at += take;
        return slice;
    }
    std::string_view Rest() { return Slice(m_size); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A fresh folder for this process (in memory under /dev/shm where there is
// one, as files are synced to disk on every write), made the
// current directory and the program's settings and data folders, and removed
// at exit. Message boxes answer with their first button and print nothing.
inline const std::filesystem::path& Folder()
{
    // Never destroyed, so that the clean-up at exit still knows it.
    static const std::filesystem::path* const folder = [] {
        std::error_code noShm;
        const std::filesystem::path parent = std::filesystem::is_directory("/dev/shm", noShm)
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "tw-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        const auto* made = new std::filesystem::path(pattern);
        setenv("TANDEMWISP_HOME", made->c_str(), 1);
        setenv("TANDEMWISP_CONFIG", made->c_str(), 1);
        if (chdir(made->c_str()) != 0) {
            std::perror("chdir");
            std::abort();
        }
        SetMessageBoxHandler([](const CString&, UINT) { return IDOK; });
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return made;
    }();
    return *folder;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::perror(path.c_str());
        std::abort();
    }
}

// Empties the folder (but keeps it) between inputs.
inline void ClearFolder()
{
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        std::filesystem::remove_all(entry.path());
}

// Every file under the folder, for checks that nothing was written elsewhere.
inline bool IsInside(const std::filesystem::path& path)
{
    const auto canonical = std::filesystem::weakly_canonical(path).lexically_normal();
    const auto root = std::filesystem::weakly_canonical(Folder()).lexically_normal();
    const auto [rootEnd, pathAt] =
        std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
    return rootEnd == root.end();
}

} // namespace FuzzInput
