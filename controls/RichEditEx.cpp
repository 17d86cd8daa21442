#include "controls/RichEditEx.h"

#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>

#include <utility>

CRichEditEx::CRichEditEx(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    // Nothing is typed in; text is selected and copied with the keys only
    // (Shift with the arrows, Ctrl+A, Ctrl+C): the left button selects nothing.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard);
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
    m_bAppending = true;
    cursor.insertText(TranscriptLines::ToDocumentText(text), format);
    m_bAppending = false;
    // The scroll that came while the text went in drops now, with the new
    // text laid out.
    if (std::exchange(m_bScrolledWhileAppending, false))
        OnVScroll();
    if (GetLineCount() > kMaxHeldLines)
        TranscriptLines::DropAllBeyondMax(*document());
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
    // The scroll bar follows the document's size while new text is being laid
    // out. Lines removed from the top then would have every line below them
    // laid out again, for each line appended: the drop waits for the end of
    // the append.
    if (m_bAppending) {
        m_bScrolledWhileAppending = true;
        return;
    }
    // Removing the line moves the scroll bar again: that move is not another scroll.
    m_bTrimming = true;
    TranscriptLines::DropAllBeyondMax(*document());
    m_bTrimming = false;
}

// The left button never reaches the text, so dragging selects nothing; the
// press still gives the transcript the focus for the keys.
void CRichEditEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void CRichEditEx::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        return;
    }
    QTextEdit::mouseMoveEvent(event);
}

void CRichEditEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}
