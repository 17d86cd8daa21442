#pragma once

#include "controls/TranscriptLines.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <QTextEdit>

// The coloured transcript of the chat windows. Text is appended at the end,
// each piece in its own colour, size and weight; the user cannot type into it
// or select in it by dragging, but selects with the keys and copies. Once it
// holds more than kMaxLines lines, the next scroll drops the oldest down to
// kMaxLines. Every line break counts, so a chat line of nothing but breaks
// stays only as far as those lines fit, and a long chat keeps kMaxLines lines.
class CRichEditEx : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = TranscriptLines::kMaxLines;
    // A transcript that does not scroll (one not shown) never drops at a
    // scroll: appending drops down to kMaxLines once it holds more than this,
    // more than a whole chat line of breaks (999 bytes) brings beyond kMaxLines.
    static constexpr int kMaxHeldLines = kMaxLines + 1000;

    explicit CRichEditEx(QWidget* parent = nullptr);

    // Appends text ("\r\n" or "\n" breaks the line) in colour at height twips
    // (20 to a point), bold when asked; earlier text keeps its format. Drops
    // old lines only past kMaxHeldLines.
    void AppendText(const CString& text, const COLORREF* colour, LONG height, BOOL bold);
    // Lines of text held (a break at the very end opens no new line).
    int GetLineCount() const;
    // Shows the end of the transcript.
    void ScrollToCaret();

    // What a scroll does before the view moves: drops the oldest lines and
    // their breaks while more than kMaxLines lines are held. A scroll while
    // text is appended drops once the text is in, so that appending lays out
    // only the new text (and the line that becomes the first), never the
    // whole transcript again.
    void OnVScroll();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_bTrimming = false;
    bool m_bAppending = false;
    bool m_bScrolledWhileAppending = false;
};
