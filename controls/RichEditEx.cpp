#include "controls/RichEditEx.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

CRichEditEx::CRichEditEx(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    // No caret, no selection by mouse or keys: the transcript only shows.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setUndoRedoEnabled(false);
    // 180 twips: 9 points.
    QFont face(QStringLiteral("MS Sans Serif"));
    face.setPointSizeF(9);
    document()->setDefaultFont(face);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnVScroll(); });
}

void CRichEditEx::AppendText(const CString& text, const COLORREF* colour, LONG height, BOOL bold)
{
    QString piece = ToQString(text);
    piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    piece.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QTextCharFormat format;
    format.setForeground(ToQColor(colour ? *colour : 0));
    if (height > 0)
        format.setFontPointSize(height / 20.0);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontUnderline(false);

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(piece, format);
}

int CRichEditEx::GetLineCount() const
{
    const QTextDocument* doc = document();
    int count = doc->blockCount();
    if (count > 0 && doc->lastBlock().text().isEmpty())
        --count;
    return count;
}

void CRichEditEx::ScrollToCaret()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void CRichEditEx::OnVScroll()
{
    if (m_bTrimming || GetLineCount() <= kMaxLines)
        return;
    // Removing the line moves the scroll bar again: that move is not another scroll.
    m_bTrimming = true;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_bTrimming = false;
}
