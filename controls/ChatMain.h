#pragma once

#include "controls/TranscriptLines.h"
#include "platform/base/String.h"

#include <QPlainTextEdit>

// A plain read-only log: text is appended at the end; the user may select and
// copy (Ctrl+C) but not change it by typing, Backspace, Delete, Enter or a
// paste. Once it holds more than kMaxLines lines, each scroll drops the oldest.
class CChatMain : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = TranscriptLines::kMaxLines;

    explicit CChatMain(QWidget* parent = nullptr);

    // Appends text ("\r\n" or "\n" breaks the line) at the end, without undo.
    void AppendText(const CString& text);
    // Lines of text held (a break at the very end opens no new line).
    int GetLineCount() const;

    // What a scroll does before the view moves: drops the first line while
    // more than kMaxLines lines are held (one per scroll).
    void OnVScroll();

private:
    bool m_bTrimming = false;
};
