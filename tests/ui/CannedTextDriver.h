#pragma once

#include "app/CannedTextDlg.h"
#include "app/EditCannedTextDlg.h"
#include "platform/base/String.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Drives the canned-text choosers and their editor as a user does: their
// lines, clicks on buttons and lines, and the editor filled in.
namespace canned_text_driver {

using Dlg = CCannedTextDlg;
using Editor = CEditCannedTextDlg;

QListWidget* List(QWidget* chooser)
{
    return GetDlgItemAs<QListWidget>(chooser, Dlg::IDC_LIST);
}

std::vector<CString> Lines(QWidget* chooser)
{
    std::vector<CString> lines;
    for (int i = 0; i < List(chooser)->count(); ++i)
        lines.push_back(FromQString(List(chooser)->item(i)->text()));
    return lines;
}

void Click(QWidget* dialog, int id)
{
    QTest::mouseClick(GetDlgItem(dialog, id), Qt::LeftButton);
}

void ClickLine(QWidget* chooser, int line)
{
    QListWidget* list = List(chooser);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
}

// Which of Ok, Edit and Delete can be pressed, as "OED" with "-" for a disabled one.
CString SelectionButtons(QWidget* chooser)
{
    CString state;
    for (const auto& [id, letter] : {std::pair{IDOK, 'O'}, {Dlg::IDC_EDIT, 'E'}, {Dlg::IDC_DELETE, 'D'}})
        state += GetDlgItem(chooser, id)->isEnabled() ? letter : '-';
    return state;
}

// Fills the editor shown and presses one of its buttons.
void FillEditor(QWidget* editor, const QString& subject, const QString& text, int button)
{
    auto* subjectEdit = GetDlgItemAs<QLineEdit>(editor, Editor::IDC_SUBJECT);
    auto* textEdit = GetDlgItemAs<QPlainTextEdit>(editor, Editor::IDC_TEXT);
    ASSERT_NE(subjectEdit, nullptr);
    ASSERT_NE(textEdit, nullptr);
    subjectEdit->clear();
    QTest::keyClicks(subjectEdit, subject);
    textEdit->clear();
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(textEdit, Qt::Key_Return);
        QTest::keyClicks(textEdit, lines[i]);
    }
    Click(editor, button);
}

} // namespace canned_text_driver

using namespace canned_text_driver;
