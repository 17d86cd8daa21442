/*
 * CString's out-of-line operations. They turn int positions into std::string calls, clamp
 * out-of-range arguments, map npos to -1, edit the string in place and return *this for chaining,
 * and measure printf-style output before writing it.
 */
#include "platform/base/String.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <strings.h>

namespace {

// Forces value into low..high. Callers pass GetLength() as high, so no substr call below gets a
// position past the end.
int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

} // namespace

CString CString::Left(int count) const
{
    return CString(substr(0, Clamp(count, 0, GetLength())));
}

CString CString::Right(int count) const
{
    const int n = Clamp(count, 0, GetLength());
    // Takes the last n bytes: Right(10) on "abc" clamps n to 3 and gives substr(0), the whole
    // string.
    return CString(substr(size() - n));
}

CString CString::Mid(int first) const
{
    const int start = Clamp(first, 0, GetLength());
    return CString(substr(start));
}

CString CString::Mid(int first, int count) const
{
    const int start = Clamp(first, 0, GetLength());
    // The count is clamped to what remains after start: Mid(3, 10) on "hello" gives start 3 and
    // count 2, so "lo".
    return CString(substr(start, Clamp(count, 0, GetLength() - start)));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    const auto pos = find(ch, start);
    return pos == npos ? -1 : static_cast<int>(pos);
}

int CString::Find(std::string_view text, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    const auto pos = find(text, start);
    return pos == npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    const auto pos = rfind(ch);
    return pos == npos ? -1 : static_cast<int>(pos);
}

int CString::CompareNoCase(std::string_view other) const
{
    const std::size_t n = std::min(size(), other.size());
    const int c = strncasecmp(data(), other.data(), n);
    if (c != 0)
        return c < 0 ? -1 : 1;
    // The common prefix matched, so the shorter string sorts first: "ab" against "ABC" gives -1.
    if (size() == other.size())
        return 0;
    return size() < other.size() ? -1 : 1;
}

CString& CString::MakeUpper()
{
    std::transform(begin(), end(), begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(begin(), end(), begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return *this;
}

CString& CString::TrimLeft()
{
    erase(begin(), std::find_if(begin(), end(), [](char c) { return !IsBlank(c); }));
    return *this;
}

CString& CString::TrimRight()
{
    // base() of the reverse iterator points just past the last non-blank byte. If every byte is
    // blank, it is begin() and the whole string is erased.
    erase(std::find_if(rbegin(), rend(), [](char c) { return !IsBlank(c); }).base(), end());
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

int CString::Replace(std::string_view from, std::string_view to)
{
    if (from.empty())
        return 0;
    int count = 0;
    std::size_t pos = 0;
    while ((pos = find(from, pos)) != npos) {
        replace(pos, from.size(), to);
        // Searching resumes after the inserted text, so that text is never matched again:
        // Replace("a", "aa") on "aa" gives "aaaa" and returns 2.
        pos += to.size();
        ++count;
    }
    return count;
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    va_list copy;
    // The measuring call consumes its va_list, so it works on a copy and leaves the original for
    // the real write.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        clear();
        return;
    }
    // Reserves one extra byte for the terminator vsnprintf writes; the resize below drops it
    // again.
    std::string out(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(needed));
    assign(std::move(out));
}

CString StringFormat(const char* format, ...)
{
    CString out;
    va_list args;
    va_start(args, format);
    out.FormatV(format, args);
    va_end(args);
    return out;
}
