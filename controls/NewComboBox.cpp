#include "controls/NewComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

CNewComboBox::CNewComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // The box does its own completion and never adds what was typed to its list.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CNewComboBox::OnEditUpdate);
}

bool CNewComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Deleting never completes again.
        m_bComplete = (key == Qt::Key_Delete || key == Qt::Key_Backspace) ? FALSE : TRUE;
    }
    return QComboBox::eventFilter(watched, event);
}

void CNewComboBox::OnEditUpdate(const QString& text)
{
    if (!m_bComplete)
        return;
    QLineEdit* edit = lineEdit();
    const int n = static_cast<int>(text.size());
    const bool hasSelection = edit->hasSelectedText();
    const int selStart = hasSelection ? edit->selectionStart() : edit->cursorPosition();
    const int selEnd = hasSelection ? selStart + static_cast<int>(edit->selectedText().size()) : selStart;

    int found = -1;
    if (n > 0) {
        for (int i = 0; i < count(); ++i) {
            if (itemText(i).startsWith(text, Qt::CaseInsensitive)) {
                found = i;
                break;
            }
        }
    }
    if (found < 0) {
        // Nothing to complete: the typed text and its selection stay as they are.
        if (edit->text() != text)
            edit->setText(text);
        if (hasSelection)
            edit->setSelection(selStart, selEnd - selStart);
        else
            edit->setCursorPosition(selStart);
        return;
    }
    const QString entry = itemText(found);
    setCurrentIndex(found);
    edit->setText(entry);
    if (selEnd < n) {
        // The caret was inside the text: keep it where the user put it.
        if (hasSelection)
            edit->setSelection(selStart, selEnd - selStart);
        else
            edit->setCursorPosition(selStart);
    } else {
        edit->setSelection(n, static_cast<int>(entry.size()) - n);
    }
}

void CNewComboBox::showPopup()
{
    QComboBox::showPopup();
    // The list keeps its place and gets a fixed, roomy size.
    QWidget* popup = view()->window();
    if (m_bResizeList && popup != window()) {
        popup->resize(200, 170);
        m_rcList = popup->geometry();
    }
}
