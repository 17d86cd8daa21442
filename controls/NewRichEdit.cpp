#include "controls/NewRichEdit.h"

#include "platform/base/MessageBox.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/UserMessageTarget.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

constexpr UINT kCannotAttachFolder = 1251;

bool HasLocalFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

} // namespace

CNewRichEdit::CNewRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setAcceptDrops(true);
    connect(this, &QTextEdit::textChanged, this, &CNewRichEdit::EnforceLimit);
}

void CNewRichEdit::SetMultiLine(bool multiLine)
{
    m_bMultiLine = multiLine;
    setLineWrapMode(multiLine ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(multiLine ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CNewRichEdit::LimitText(int maxChars)
{
    m_nLimit = std::max(0, maxChars);
    EnforceLimit();
}

void CNewRichEdit::EnforceLimit()
{
    const QString text = toPlainText();
    QString fitted = text;
    if (!m_bMultiLine)
        fitted.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (m_nLimit > 0 && fitted.size() > m_nLimit) {
        fitted.truncate(m_nLimit);
        if (fitted.back().isHighSurrogate())
            fitted.chop(1);
    }
    if (fitted == text)
        return;
    const QSignalBlocker blocker(this);
    setPlainText(fitted);
    moveCursor(QTextCursor::End);
}

void CNewRichEdit::keyPressEvent(QKeyEvent* event)
{
    // A one-line editor leaves Enter to its window.
    if (!m_bMultiLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

CUserMessageTarget* CNewRichEdit::Target() const
{
    if (m_pTarget)
        return m_pTarget;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* target = dynamic_cast<CUserMessageTarget*>(w))
            return target;
    return nullptr;
}

int CNewRichEdit::TrackContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Cu&t"))->setData(ID_EDIT_CUT);
    menu.addAction(QStringLiteral("&Copy"))->setData(ID_EDIT_COPY);
    menu.addAction(QStringLiteral("&Paste"))->setData(ID_EDIT_PASTE);
    menu.addSeparator();
    menu.addAction(QStringLiteral("P&rint"))->setData(ID_EDIT_PRINT);
    const QAction* chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

void CNewRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    OnMenuCommand(TrackContextMenu(event->globalPos()));
}

void CNewRichEdit::OnMenuCommand(int command)
{
    switch (command) {
    case ID_EDIT_CUT:
        cut();
        break;
    case ID_EDIT_COPY:
        copy();
        break;
    case ID_EDIT_PASTE:
        paste();
        break;
    case ID_EDIT_PRINT:
        if (CUserMessageTarget* target = Target())
            target->PostUserMessage(WM_EDIT_PRINT);
        break;
    default:
        break;
    }
}

void CNewRichEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        QTextEdit::dragEnterEvent(event);
}

void CNewRichEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        QTextEdit::dragMoveEvent(event);
}

void CNewRichEdit::dropEvent(QDropEvent* event)
{
    if (!HasLocalFiles(event->mimeData())) {
        QTextEdit::dropEvent(event);
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    DropFiles(paths);
}

void CNewRichEdit::DropFiles(const QStringList& paths)
{
    m_listDropped.RemoveAll();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (info.isDir()) {
            if (paths.size() == 1) {
                GetPrompt().MessageBox(window(), LoadString(kCannotAttachFolder), CString(), MB_OK);
                return;
            }
            continue;
        }
        m_listDropped.AddTail(FromQString(info.absoluteFilePath()));
    }
    if (CUserMessageTarget* target = Target())
        target->SendUserMessage(WM_EDIT_FILES_DROPPED);
}
