#pragma once

#include "platform/base/String.h"

#include <QString>

class QTextDocument;

// What the chat transcript and the chat log share: both take text with
// Windows line breaks, count the lines they hold the same way and keep about
// kMaxLines of them by dropping the oldest line at each scroll.
namespace TranscriptLines {

inline constexpr int kMaxLines = 150;

// The text with "\r\n" and a lone "\r" turned into "\n".
QString ToDocumentText(const CString& text);

// Lines of text held (a break at the very end opens no new line).
int Count(const QTextDocument& document);

// Removes the first line and its break while more than kMaxLines lines are
// held; one line per call.
void DropOldestBeyondMax(QTextDocument& document);

} // namespace TranscriptLines
