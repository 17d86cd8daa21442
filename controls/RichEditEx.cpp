#include "controls/RichEditEx.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

#include <QScrollBar>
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
    QTextCharFormat format;
    format.setForeground(ToQColor(colour ? *colour : 0));
    if (height > 0)
        format.setFontPointSize(height / 20.0);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontUnderline(false);

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(TranscriptLines::ToDocumentText(text), format);
}

int CRichEditEx::GetLineCount() const
{
    return TranscriptLines::Count(*document());
}

void CRichEditEx::ScrollToCaret()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void CRichEditEx::OnVScroll()
{
    if (m_bTrimming)
        return;
    // Removing the line moves the scroll bar again: that move is not another scroll.
    m_bTrimming = true;
    TranscriptLines::DropOldestBeyondMax(*document());
    m_bTrimming = false;
}
