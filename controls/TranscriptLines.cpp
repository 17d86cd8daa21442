/*
 * Shared line handling for the chat views: text is brought to single "\n" breaks, lines are
 * counted from the document's blocks, and the oldest blocks are cut from the start once the count
 * passes kMaxLines.
 */
#include "controls/TranscriptLines.h"

#include "platform/ui/QtString.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace TranscriptLines {

QString ToDocumentText(const CString& text)
{
    QString piece = ToQString(text);
    // Pairs are replaced first, so a CR-LF pair becomes one break where turning the CR first would
    // leave two.
    piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    piece.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return piece;
}

int Count(const QTextDocument& document)
{
    int count = document.blockCount();
    // An empty document is one empty block and counts 0; "a\nb\n" is three blocks and counts 2.
    if (count > 0 && document.lastBlock().text().isEmpty())
        --count;
    return count;
}

void DropOldestBeyondMax(QTextDocument& document)
{
    if (Count(document) <= kMaxLines)
        return;
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void DropAllBeyondMax(QTextDocument& document)
{
    const int excess = Count(document) - kMaxLines;
    if (excess <= 0)
        return;
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::Start);
    // With 153 lines the excess is 3: the selection runs to the start of block 3, removing blocks
    // 0 to 2 with their breaks.
    cursor.setPosition(document.findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace TranscriptLines
