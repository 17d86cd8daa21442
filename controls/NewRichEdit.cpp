/*
 * A plain-text editor that keeps its text within a character limit, and on one line when
 * single-line, on every way text gets in. Keys are refused in keyPressEvent when they do not fit.
 * Input-method commits and pastes are cut by Fit to what Room allows. Text the program sets is cut
 * afterwards by EnforceLimit on textChanged. Context-menu commands and file drops become user
 * messages to the window that Target finds.
 */
#include "controls/NewRichEdit.h"

#include "platform/base/MessageBox.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringTable.h"
#include "platform/uicore/UserMessageTarget.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

constexpr UINT kCannotAttachFolder = 1251;

// True when at least one URL in the data is a local file; null data or data without URLs gives
// false.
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
    // Pastes and drops of text arrive as plain text, so Fit and the limit see every character that
    // goes in.
    setAcceptRichText(false);
    setAcceptDrops(true);
    // Tab moves on to the next field, as in every form; it never types a tab.
    setTabChangesFocus(true);
    // Every change, including setPlainText from the program, passes through EnforceLimit.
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
    // A negative limit counts as 0, which means no limit; text already in the editor is cut to the
    // new limit at once.
    m_nLimit = std::max(0, maxChars);
    EnforceLimit();
}

void CNewRichEdit::EnforceLimit()
{
    // What the user types or pastes is fitted before it goes in; this is for
    // text the program sets.
    const QString text = toPlainText();
    // With no limit the room is the largest int, so only line breaks change, and only in one-line
    // mode.
    const QString fitted = Fit(text, m_nLimit > 0 ? m_nLimit : std::numeric_limits<int>::max());
    if (fitted == text)
        return;
    // Signals stay blocked while the fitted text replaces the old, so setPlainText does not
    // re-enter this method through textChanged. Listeners do not see this rewrite either.
    const QSignalBlocker blocker(this);
    setPlainText(fitted);
    moveCursor(QTextCursor::End);
}

int CNewRichEdit::Room(int replaced) const
{
    if (m_nLimit <= 0)
        return std::numeric_limits<int>::max();
    const QTextCursor cursor = textCursor();
    // The selection and the replaced characters give way to the new text, so they do not count as
    // kept. Example: limit 10, 8 characters, 3 selected: kept 5, room 5. With no selection the
    // room is 2.
    const int kept = static_cast<int>(toPlainText().size()) -
                     (cursor.selectionEnd() - cursor.selectionStart()) - std::max(0, replaced);
    // Clamped at 0 when the text is already longer than the limit.
    return std::max(0, m_nLimit - kept);
}

QString CNewRichEdit::Fit(QString text, int room) const
{
    // CRLF becomes one LF first, so a pasted Windows line break counts as one character, as the
    // editor counts it.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!m_bMultiLine) {
        for (const QChar lineBreak :
             {QChar(u'\n'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)})
            text.replace(lineBreak, QLatin1Char(' '));
    }
    if (text.size() <= room)
        return text;
    // Never half a character: not half a surrogate pair, nor a letter
    // without its combining marks.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    // Example: "abc" followed by e and a combining accent is 5 units; with room 4, position 4
    // falls inside the accented letter, so the cut steps back to 3 and gives "abc".
    boundaries.setPosition(room);
    if (!boundaries.isAtBoundary())
        boundaries.toPreviousBoundary();
    // The position is clamped at 0 before truncating.
    text.truncate(std::max<qsizetype>(0, boundaries.position()));
    return text;
}

void CNewRichEdit::keyPressEvent(QKeyEvent* event)
{
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A one-line editor leaves Enter to its window.
    if (!m_bMultiLine && lineBreak) {
        // Ignored, so the key propagates to the parent window.
        event->ignore();
        return;
    }
    // A key that would type more than fits is refused; the editor stays as it was.
    const QString typed = event->text();
    // Only Enter or a key whose text starts with a printable character adds text. Arrows,
    // Backspace and other control keys always pass. Enter counts as one character.
    const bool types = lineBreak || (!typed.isEmpty() && typed.front().isPrint());
    if (types && (lineBreak ? 1 : typed.size()) > Room()) {
        // Accepted, so the refused key does not propagate either. Example: limit 10 with 10
        // characters and no selection leaves room 0; the same key with 2 characters selected
        // passes and replaces them.
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CNewRichEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString committed = event->commitString();
    // The characters the input method replaces give way too, so they are added to the room.
    const QString fitted = Fit(committed, Room(event->replacementLength()));
    // An empty commit (only a pre-edit update), or one that fits, goes through unchanged.
    if (committed.isEmpty() || fitted == committed) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    // A copy carrying the same pre-edit and attributes but the shortened commit.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fitted, event->replacementStart(), event->replacementLength());
    QTextEdit::inputMethodEvent(&cut);
    event->accept();
}

void CNewRichEdit::insertFromMimeData(const QMimeData* source)
{
    // Nothing needs fitting when there is no text, or when there is no limit and line breaks are
    // allowed.
    if (!source || !source->hasText() || (m_nLimit <= 0 && m_bMultiLine)) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = Fit(source->text(), Room());
    // When nothing fits, nothing is inserted and the selection stays.
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    // insertText replaces the selection, which Room already let give way.
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

CUserMessageTarget* CNewRichEdit::Target() const
{
    // A target set with SetNotifyTarget wins. Otherwise the nearest ancestor that receives user
    // messages is used. With none, Print, Password and drops notify no one.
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
    // Each action carries its command id, so the chosen action maps straight to OnMenuCommand.
    menu.addAction(QStringLiteral("Cu&t"))->setData(ID_EDIT_CUT);
    menu.addAction(QStringLiteral("&Copy"))->setData(ID_EDIT_COPY);
    menu.addAction(QStringLiteral("&Paste"))->setData(ID_EDIT_PASTE);
    menu.addSeparator();
    menu.addAction(QStringLiteral("P&rint"))->setData(ID_EDIT_PRINT);
    if (m_bOfferPassword)
        menu.addAction(QStringLiteral("&Password..."))->setData(ID_EDIT_PASSWORD);
    const QAction* chosen = menu.exec(globalPos);
    // 0 when the menu is dismissed, which OnMenuCommand ignores.
    return chosen ? chosen->data().toInt() : 0;
}

void CNewRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted, so the base editor's own menu is not shown as well.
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
    case ID_EDIT_PASSWORD:
        if (CUserMessageTarget* target = Target())
            target->PostUserMessage(WM_EDIT_PASSWORD);
        break;
    default:
        break;
    }
}

void CNewRichEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying local files are taken as attachments; other drags, such as text, keep
    // the editor's own handling.
    if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        QTextEdit::dragEnterEvent(event);
}

void CNewRichEdit::dragMoveEvent(QDragMoveEvent* event)
{
    // The same test as on entering, so a file drag stays accepted while the pointer moves.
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
    // Non-local URLs in a mixed drop are left out.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    DropFiles(paths);
}

void CNewRichEdit::DropFiles(const QStringList& paths)
{
    // Cleared first, so GetFileList holds only this drop.
    m_listDropped.RemoveAll();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (info.isDir()) {
            // A folder dropped alone shows the message and notifies nothing. A folder among
            // several items is skipped and the rest go on. Example: a file and a folder give a
            // list of one file.
            if (paths.size() == 1) {
                GetPrompt().MessageBox(window(), LoadString(kCannotAttachFolder), CString(), MB_OK);
                return;
            }
            continue;
        }
        m_listDropped.AddTail(FromQString(info.absoluteFilePath()));
    }
    // Sent even when every item was skipped; the parent then reads an empty list.
    if (CUserMessageTarget* target = Target())
        target->SendUserMessage(WM_EDIT_FILES_DROPPED);
}
