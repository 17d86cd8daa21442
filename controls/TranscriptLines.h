#pragma once

#include "platform/base/String.h"

#include <QString>

class QTextDocument;

// What the chat transcript and the chat log share: both take text with
// Windows line breaks, count the lines they hold the same way (each break
// ends one) and keep about kMaxLines of them by dropping the oldest at each
// scroll: the log one line per scroll, the transcript all beyond kMaxLines.
namespace TranscriptLines {

inline constexpr int kMaxLines = 150;

// The text with "\r\n" and a lone "\r" turned into "\n".
QString ToDocumentText(const CString& text);

// Lines of text held (a break at the very end opens no new line).
int Count(const QTextDocument& document);

// Removes the first line and its break while more than kMaxLines lines are
// held; one line per call.
void DropOldestBeyondMax(QTextDocument& document);

// Removes the oldest lines, in one edit, until at most kMaxLines are held, so
// text that brings many lines at once (a line of nothing but breaks) costs
// what those lines cost and never stays.
void DropAllBeyondMax(QTextDocument& document);

} // namespace TranscriptLines
