#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// A byte string holding UTF-8 text, with the operations the messenger's code
// is written against. It is a std::string, so the standard algorithms work on
// it too. Positions and lengths are byte counts; Find returns -1 when absent.
class CString : public std::string
{
public:
    CString() = default;
    CString(const char* text) : std::string(text ? text : "") {}
    CString(const char* text, std::size_t length) : std::string(text, length) {}
    CString(std::size_t count, char ch) : std::string(count, ch) {}
    CString(std::string_view text) : std::string(text) {}
    CString(const std::string& text) : std::string(text) {}
    CString(std::string&& text) : std::string(std::move(text)) {}

    int GetLength() const { return static_cast<int>(size()); }
    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }
    const char* GetString() const { return c_str(); }

    // Out-of-range arguments are clamped to the string: never an error.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    int Find(char ch, int start = 0) const;
    int Find(std::string_view text, int start = 0) const;
    int ReverseFind(char ch) const;

    int CompareNoCase(std::string_view other) const;
    CString& MakeUpper();
    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    int Replace(std::string_view from, std::string_view to);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
};

// Formats into a new string, for expressions.
CString StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
