#pragma once

#include "controls/TranscriptLines.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <QTextEdit>

// The coloured transcript of the chat windows. Text is appended at the end,
// each piece in its own colour, size and weight; the user cannot type into it
// or select in it by dragging, but selects with the keys and copies. Once it holds more than kMaxLines lines,
// each scroll drops the oldest line, so a long chat keeps about that many.
class CRichEditEx : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = TranscriptLines::kMaxLines;

    explicit CRichEditEx(QWidget* parent = nullptr);

    // Appends text ("\r\n" or "\n" breaks the line) in colour at height twips
    // (20 to a point), bold when asked; earlier text keeps its format.
    void AppendText(const CString& text, const COLORREF* colour, LONG height, BOOL bold);
    // Lines of text held (a break at the very end opens no new line).
    int GetLineCount() const;
    // Shows the end of the transcript.
    void ScrollToCaret();

    // What a scroll does before the view moves: drops the first line and its
    // break while more than kMaxLines lines are held (one per scroll).
    void OnVScroll();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_bTrimming = false;
};
