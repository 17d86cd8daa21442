#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <cstdint>

// The byte stream a file sender writes to each receiver. Per file: a header
// "<{[FN:" name "<{[FS:" size "<{[TN:" files "<{[TS:" total "]}>", the
// file's bytes, then "<{[FT]}>"; after the last file "<{[TT]}>". Text is
// 8-bit, nothing is terminated by a zero. The stream carries no lengths
// beyond the header's size, so a receiver counts the announced size to tell
// file bytes from the tag that follows them.
inline constexpr WORD kFileTransferPort = 7751;
inline constexpr char kFileEndTag[] = "<{[FT]}>";
inline constexpr char kTransferEndTag[] = "<{[TT]}>";
inline constexpr char kFileHeaderStart[] = "<{[FN:";
inline constexpr std::size_t kTagLength = 8;

// The header of one file.
CString MakeFileHeader(const CString& name, std::int64_t fileSize, int fileCount, std::int64_t totalSize);

struct CFileHeader
{
    CString name;
    std::int64_t fileSize = 0;
    int fileCount = 0;
    std::int64_t totalSize = 0;
};

// Reads a whole header (from "<{[FN:" to its "]}>"); false when it is not one
// (a field missing, a number that is not a non-negative decimal).
bool ParseFileHeader(const CString& text, CFileHeader& header);
