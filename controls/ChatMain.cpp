#include "controls/ChatMain.h"

#include "platform/ui/QtString.h"

#include <QScrollBar>
#include <QTextBlock>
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
    QString piece = ToQString(text);
    piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    piece.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(piece);
}

int CChatMain::GetLineCount() const
{
    const QTextDocument* doc = document();
    int count = doc->blockCount();
    if (count > 0 && doc->lastBlock().text().isEmpty())
        --count;
    return count;
}

void CChatMain::OnVScroll()
{
    if (m_bTrimming || GetLineCount() <= kMaxLines)
        return;
    m_bTrimming = true;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_bTrimming = false;
}
