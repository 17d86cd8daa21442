/*
 * Keeps a process-wide, mutex-guarded set of (path, problem) pairs; IsFirst adds a pair and tells
 * whether it was new.
 */
#include "core/DamagedFileReports.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

bool CDamagedFileReports::IsFirst(const CString& path, const CString& problem)
{
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> reported;

    // One file named two ways ("./a" and "a") is still one file.
    std::error_code error;
    std::filesystem::path name =
        std::filesystem::weakly_canonical(std::filesystem::path(path.c_str()), error);
    // If resolving fails, the lexical form still folds "./a" into "a".
    if (error)
        name = std::filesystem::path(path.c_str()).lexically_normal();

    std::lock_guard guard(lock);
    // The emplace result is false for a pair already present.
    return reported.emplace(name.string(), problem).second;
}
