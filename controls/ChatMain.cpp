#include "controls/ChatMain.h"

#include "controls/TranscriptLines.h"

#include <QScrollBar>
#include <QTextCursor>

CChatMain::CChatMain(QWidget* parent) : QPlainTextEdit(parent)
{
    // Read-only for every key, not only for typed characters: Delete, Backspace,
    // Enter, a paste and cut change nothing, while selecting and copying work.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnVScroll(); });
}

void CChatMain::AppendText(const CString& text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(TranscriptLines::ToDocumentText(text));
}

int CChatMain::GetLineCount() const
{
    return TranscriptLines::Count(*document());
}

void CChatMain::OnVScroll()
{
    if (m_bTrimming)
        return;
    // Removing the line moves the scroll bar again: that move is not another scroll.
    m_bTrimming = true;
    TranscriptLines::DropOldestBeyondMax(*document());
    m_bTrimming = false;
}
