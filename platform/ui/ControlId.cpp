/*
 * Keeps an integer id on each widget as a dynamic Qt property, finds a parent's child by that id,
 * and reads or writes the text a widget shows by testing its concrete Qt type in a fixed order.
 * The item-text functions chain the lookup to the text functions, so a missing child means nothing
 * is set and an empty text is read.
 */
#include "platform/ui/ControlId.h"

#include "platform/ui/QtString.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// The property name that both the setter and the getter use, so an id can only be read back under
// this same name.
constexpr const char* kIdProperty = "twControlId";

} // namespace

void SetDlgCtrlID(QWidget* control, int id)
{
    if (control)
        control->setProperty(kIdProperty, id);
}

int GetDlgCtrlID(const QWidget* control)
{
    // A widget that was never given an id has no such property, and the empty QVariant converts to
    // 0; for that reason GetDlgItem refuses 0 as a key.
    return control ? control->property(kIdProperty).toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* parent, int id)
{
    // Id 0 is rejected because every widget without a number reads as 0 and would match.
    if (!parent || id == 0)
        return nullptr;
    // Direct children are searched first, so a near child wins over a deeper one with the same id;
    // the recursive search that follows sees the direct children again, but they have already
    // failed to match.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (GetDlgCtrlID(child) == id)
            return child;
    for (QWidget* child : parent->findChildren<QWidget*>())
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}

void SetWindowText(QWidget* window, const CString& text)
{
    if (!window)
        return;
    const QString value = ToQString(text);
    // The order of the casts decides which setter runs; QAbstractButton covers push, check and
    // radio buttons, and a QTextEdit is given plain text so that markup in the text is not
    // interpreted.
    if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        button->setText(value);
    else if (auto* line = qobject_cast<QLineEdit*>(window))
        line->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(window))
        plain->setPlainText(value);
    else if (auto* rich = qobject_cast<QTextEdit*>(window))
        rich->setPlainText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(window); combo && combo->isEditable())
        combo->setEditText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(window))
        group->setTitle(value);
    else
        window->setWindowTitle(value);
}

CString GetWindowText(const QWidget* window)
{
    if (!window)
        return {};
    if (auto* label = qobject_cast<const QLabel*>(window))
        return FromQString(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(window))
        return FromQString(button->text());
    if (auto* line = qobject_cast<const QLineEdit*>(window))
        return FromQString(line->text());
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(window))
        return FromQString(plain->toPlainText());
    if (auto* rich = qobject_cast<const QTextEdit*>(window))
        return FromQString(rich->toPlainText());
    // Every combo box is read through currentText, editable or not, although only editable ones
    // are written.
    if (auto* combo = qobject_cast<const QComboBox*>(window))
        return FromQString(combo->currentText());
    if (auto* group = qobject_cast<const QGroupBox*>(window))
        return FromQString(group->title());
    // Any other widget, a top-level window included, falls back to its window title.
    return FromQString(window->windowTitle());
}

void SetDlgItemText(const QWidget* parent, int id, const CString& text)
{
    SetWindowText(GetDlgItem(parent, id), text);
}

CString GetDlgItemText(const QWidget* parent, int id)
{
    return GetWindowText(GetDlgItem(parent, id));
}
