/*
 * Builds and parses the text header that opens each file in the transfer stream. MakeFileHeader
 * writes the name and three decimal fields between fixed six-character markers, and
 * ParseFileHeader reads a complete header back into a CFileHeader, accepting only unsigned decimal
 * fields.
 */
#include "transfercore/FileTransferProtocol.h"

#include <cinttypes>

namespace {

constexpr char kSize[] = "<{[FS:";
constexpr char kCount[] = "<{[TN:";
constexpr char kTotal[] = "<{[TS:";
constexpr char kEnd[] = "]}>";
// The length of each of the markers "<{[FN:", "<{[FS:", "<{[TN:" and "<{[TS:".
constexpr std::size_t kFieldLength = 6;

bool ParseNumber(const std::string& text, std::int64_t& value)
{
    // Up to 18 digits are accepted, because any 18-digit value is below 10^18 and so value * 10 +
    // digit can never overflow int64_t.
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

CString MakeFileHeader(const CString& name, std::int64_t fileSize, int fileCount, std::int64_t totalSize)
{
    return CString(kFileHeaderStart) + name +
           StringFormat("%s%" PRId64 "%s%d%s%" PRId64 "%s", kSize, fileSize, kCount, fileCount, kTotal,
                        totalSize, kEnd);
}

bool ParseFileHeader(const CString& text, CFileHeader& header)
{
    if (text.rfind(kFileHeaderStart, 0) != 0 || text.size() < kFieldLength + 3 ||
        text.compare(text.size() - 3, 3, kEnd) != 0)
        return false;
    // The fields are found from the end, so a name that holds a field's text
    // still reads as the name.
    const std::size_t total = text.rfind(kTotal);
    if (total == CString::npos || total < kFieldLength)
        return false;
    // Searching from total - 1 keeps the count marker before the total marker, and the earlier
    // total < kFieldLength check stops that subtraction from wrapping.
    const std::size_t count = text.rfind(kCount, total - 1);
    if (count == CString::npos || count < kFieldLength)
        return false;
    const std::size_t size = text.rfind(kSize, count - 1);
    if (size == CString::npos || size < kFieldLength)
        return false;
    std::int64_t fileSize = 0;
    std::int64_t fileCount = 0;
    std::int64_t totalSize = 0;
    // fileCount is capped before the cast to int. For example, "<{[FN:a<{[FS:5<{[TN:1<{[TS:5]}>"
    // parses to size 5, count 1 and total 5.
    if (!ParseNumber(text.substr(size + kFieldLength, count - size - kFieldLength), fileSize) ||
        !ParseNumber(text.substr(count + kFieldLength, total - count - kFieldLength), fileCount) ||
        !ParseNumber(text.substr(total + kFieldLength, text.size() - 3 - total - kFieldLength), totalSize) ||
        fileCount > 0x7fffffff)
        return false;
    // The name is everything after "<{[FN:" up to the last "<{[FS:" that comes before the count
    // marker.
    header.name = text.substr(kFieldLength, size - kFieldLength);
    header.fileSize = fileSize;
    header.fileCount = static_cast<int>(fileCount);
    header.totalSize = totalSize;
    return true;
}
