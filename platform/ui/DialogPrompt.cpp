/*
 * Implements the prompt with modal Qt dialogs: message boxes built from the type flags, file
 * dialogs fed a filter converted from the "|" form, the folder picker, the colour dialog and the
 * print dialog. Each method blocks in the dialog's own loop and converts the answer back into the
 * program's types. A cancel becomes false, or for a box, the answer of the button that changes
 * nothing.
 */
#include "platform/ui/DialogPrompt.h"

#include "platform/ui/FolderDialog.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringTable.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringList>

namespace {

// These masks split type into its button group and its icon group, so each switch below matches
// only one group's value.
constexpr UINT kButtonsMask = 0x0F;
constexpr UINT kIconMask = 0xF0;
// The string-table entry used as the caption when none is given.
constexpr UINT kProgramNameString = 128;

} // namespace

QString CDialogPrompt::BoxText(const CString& text)
{
    QString shown = ToQString(text);
    // Lone "\n" breaks are kept as they are.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

int CDialogPrompt::MessageBox(QWidget* parent, const CString& text, const CString& caption, UINT type)
{
    QMessageBox box(parent);
    box.setWindowTitle(ToQString(caption.IsEmpty() ? LoadString(kProgramNameString) : caption));
    box.setText(BoxText(text));
    // An icon value that no case names leaves the box without an icon.
    switch (type & kIconMask) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    QList<QMessageBox::StandardButton> buttons;
    // Any button value that no case names gives a box with OK alone.
    switch (type & kButtonsMask) {
    case MB_OKCANCEL:
        buttons = {QMessageBox::Ok, QMessageBox::Cancel};
        break;
    case MB_YESNOCANCEL:
        buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        break;
    case MB_YESNO:
        buttons = {QMessageBox::Yes, QMessageBox::No};
        break;
    default:
        buttons = {QMessageBox::Ok};
        break;
    }
    for (auto button : buttons)
        box.addButton(button);
    // The second button becomes the default only when the box has one. For example, MB_YESNO with
    // MB_DEFBUTTON2 makes No the default, while MB_OK with MB_DEFBUTTON2 keeps index 0.
    const int defaultIndex = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[defaultIndex]);
    box.exec();
    // A box closed without clicking a button yields no standard button here and so reaches the
    // default case.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Ok:
        return IDOK;
    default:
        // Closed by Escape or the window manager: the box's "no" answer.
        return buttons.contains(QMessageBox::Cancel) ? IDCANCEL
               : buttons.contains(QMessageBox::No)   ? IDNO
                                                     : IDOK;
    }
}

namespace {

// The patterns of a filter, whatever separates them.
QStringList SplitPatterns(const QString& patterns)
{
    // Built once, because it is a static local. For example, "*.wav; *.mp3" and "*.wav,*.mp3" both
    // split into "*.wav" and "*.mp3".
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    return patterns.split(separators, Qt::SkipEmptyParts);
}

} // namespace

QString CDialogPrompt::FileFilterToQt(const CString& filter)
{
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // The condition i + 1 < size drops a trailing description that has no pattern part after it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QStringList patterns = SplitPatterns(parts[i + 1]);
        if (description.isEmpty() || patterns.isEmpty())
            continue;
        // "*.*" means every file, but here it would pass over names without
        // a dot: it is "*".
        QStringList qtPatterns;
        for (const QString& pattern : patterns)
            qtPatterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        // Qt filters by the last parenthesised list of the description, so the
        // list the description shows is replaced by the patterns themselves;
        // any other parenthesised words stay.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // The shown list is compared with the original patterns, not the converted ones. So "All
        // (*.*)" with "*.*" loses its list and becomes "All (*)", while "Sound (wave)" with
        // "*.wav" keeps its words and becomes "Sound (wave) (*.wav)".
        if (open >= 0 && description.endsWith(QLatin1Char(')')) &&
            SplitPatterns(description.mid(open + 1, description.size() - open - 2)) == patterns)
            description = description.left(open).trimmed();
        filters << description + QLatin1String(" (") + qtPatterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    // The result is an empty string when no pair survives.
    return filters.join(QLatin1String(";;"));
}

bool CDialogPrompt::ChooseFiles(QWidget* parent, const CFileDialogRequest& request, CStringList& paths)
{
    QString start = ToQString(request.initialFolder);
    // A pattern such as "*.wav" is no name to preset; the filter already says it.
    if (!request.initialName.IsEmpty() && request.initialName.Find('*') < 0)
        start = start.isEmpty() ? ToQString(request.initialName)
                                : start + QLatin1Char('/') + ToQString(request.initialName);
    const QString caption = ToQString(request.title);
    const QString filter = FileFilterToQt(request.filter);
    QStringList chosen;
    // A save gives one path, an open gives one path or, with multiple set, a list.
    if (!request.open)
        chosen << QFileDialog::getSaveFileName(parent, caption, start, filter);
    else if (request.multiple)
        chosen = QFileDialog::getOpenFileNames(parent, caption, start, filter);
    else
        chosen << QFileDialog::getOpenFileName(parent, caption, start, filter);
    // A cancelled dialog returns empty strings; removing them leaves paths empty, so the result is
    // false.
    chosen.removeAll(QString());
    // The paths are cleared even on cancel, so the caller never sees stale entries.
    paths.RemoveAll();
    for (const QString& path : chosen)
        paths.AddTail(FromQString(path));
    return !paths.IsEmpty();
}

bool CDialogPrompt::ChooseFolder(QWidget* parent, const CFolderRequest& request, CString& folder)
{
    CFolderDialog dialog(parent, request);
    // Both a rejected dialog and an accepted one with nothing selected return false, leaving
    // folder untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const CString chosen = dialog.GetPath();
    if (chosen.IsEmpty())
        return false;
    folder = chosen;
    return true;
}

bool CDialogPrompt::ChooseColor(QWidget* parent, COLORREF initial, COLORREF& color)
{
    const QColor chosen =
        QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), parent);
    // The dialog returns an invalid colour when it is cancelled.
    if (!chosen.isValid())
        return false;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

bool CDialogPrompt::ChoosePrinter(QWidget* parent, QPrinter& printer)
{
    // The dialog writes the user's settings straight into printer; nothing is copied back.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
