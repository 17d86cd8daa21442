#pragma once

#include "platform/base/String.h"

#include <cstddef>
#include <string_view>

// Fixed-size text fields of records and buffers. Text is UTF-8: a cut never
// splits a character, and a field always keeps room for its terminating zero.

// The longest prefix of text that is at most maxBytes long and ends on a
// character boundary.
CString CutUtf8(std::string_view text, std::size_t maxBytes);

// The longest prefix of text that holds at most maxCharacters characters
// (a byte that does not continue a character counts as one).
CString CutToCharacters(std::string_view text, std::size_t maxCharacters);

// Zero-fills the field and copies as much of text as fits before the terminator.
void CopyToField(char* field, std::size_t size, std::string_view text);

template <std::size_t N> void CopyToField(char (&field)[N], std::string_view text)
{
    CopyToField(field, N, text);
}

// The field's text up to its first zero byte, never reading past the field.
CString ReadField(const char* field, std::size_t size);

template <std::size_t N> CString ReadField(const char (&field)[N])
{
    return ReadField(field, N);
}
