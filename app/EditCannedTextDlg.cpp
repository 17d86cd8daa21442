/*
 * Edits one canned text in a fixed-size modal window centred on its owner. OnCreate builds the
 * controls and wires them to the handlers. OnInitDialog loads the captions and fills the fields.
 * While the user types, each change handler measures the field as the record would store it and
 * restores the last contents that fitted. OnOK turns the body back into the record's form and ends
 * the dialog.
 */
#include "app/EditCannedTextDlg.h"

#include "appcore/CannedTexts.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace {

// What the record's fields hold before their terminators, in bytes.
constexpr std::size_t kSubjectBytes = sizeof(AUTOTEXTREC::subject) - 1;
// The room for the body, in the byte form the record stores, not in characters.
constexpr std::size_t kTextBytes = sizeof(AUTOTEXTREC::text) - 1;

} // namespace

CEditCannedTextDlg::CEditCannedTextDlg(const Captions& captions, QWidget* parent)
    : CSkinnedDialog(parent, false), m_captions(captions)
{
}

CEditCannedTextDlg::~CEditCannedTextDlg() = default;

int CEditCannedTextDlg::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        // Centred on the owner's top-level frame; without a parent the window stays where the
        // platform puts it.
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }

    m_pSubjectLabel = new QLabel(this);
    SetDlgCtrlID(m_pSubjectLabel, IDC_SUBJECT_LABEL);
    m_pSubjectLabel->setGeometry(10, 12, 60, 20);
    m_pSubject = new QLineEdit(this);
    SetDlgCtrlID(m_pSubject, IDC_SUBJECT);
    m_pSubject->setGeometry(75, 12, 245, 22);

    m_pTextLabel = new QLabel(this);
    SetDlgCtrlID(m_pTextLabel, IDC_TEXT_LABEL);
    m_pTextLabel->setGeometry(10, 42, 310, 20);
    m_pTextEdit = new QPlainTextEdit(this);
    SetDlgCtrlID(m_pTextEdit, IDC_TEXT);
    m_pTextEdit->setGeometry(10, 64, 310, 140);
    // Tab moves the focus on instead of typing a tab into the body.
    m_pTextEdit->setTabChangesFocus(true);

    m_pOk = new QPushButton(this);
    SetDlgCtrlID(m_pOk, IDOK);
    m_pOk->setGeometry(160, 214, 75, 26);
    // Makes OK the button that Enter presses.
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(this);
    SetDlgCtrlID(m_pCancel, IDCANCEL);
    m_pCancel->setGeometry(245, 214, 75, 26);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pSubject, &QLineEdit::textChanged, this, [this] { OnSubjectChanged(); });
    connect(m_pTextEdit, &QPlainTextEdit::textChanged, this, [this] { OnTextChanged(); });
    return 0;
}

BOOL CEditCannedTextDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(m_captions.caption));
    SetWindowText(m_pSubjectLabel, LoadString(m_captions.subjectLabel));
    SetWindowText(m_pTextLabel, LoadString(m_captions.textLabel));
    SetWindowText(m_pOk, LoadString(IDS_OK));
    SetWindowText(m_pCancel, LoadString(IDS_CANCEL));

    // The entry goes through a record and is read back, so the fields start out holding what the
    // record keeps.
    AUTOTEXTREC fitted;
    fitted.SetSubject(m_strSubject);
    fitted.SetText(m_strText);
    m_pSubject->setText(ToQString(fitted.GetSubject()));
    // The record's line breaks are turned into the editor's form before they are shown.
    m_pTextEdit->setPlainText(ToQString(CCannedTexts::ToEditorText(fitted.GetText())));
    m_pSubject->setFocus();
    return TRUE;
}

void CEditCannedTextDlg::OnSubjectChanged()
{
    if (m_bReverting)
        return;
    const QString subject = m_pSubject->text();
    // The limit is checked on the converted string's size, so a character that converts to several
    // bytes uses several bytes of the room.
    if (FromQString(subject).size() <= kSubjectBytes) {
        m_lastSubject = subject;
        return;
    }
    // setText emits textChanged again; the flag makes that nested call return at once.
    m_bReverting = true;
    // Moves the caret back by the number of characters the change added. Example: "abc" with two
    // characters pasted after "a" leaves the caret at 3; 3 - (5 - 3) = 1, the place before the
    // paste. std::max keeps the result at 0 or more.
    const int caret = m_pSubject->cursorPosition() - static_cast<int>(subject.size() - m_lastSubject.size());
    m_pSubject->setText(m_lastSubject);
    m_pSubject->setCursorPosition(std::max(0, caret));
    m_bReverting = false;
}

void CEditCannedTextDlg::OnTextChanged()
{
    if (m_bReverting)
        return;
    const QString text = m_pTextEdit->toPlainText();
    // Line breaks take two bytes in the record.
    if (CCannedTexts::FromEditorText(FromQString(text)).size() <= kTextBytes) {
        m_lastText = text;
        // Kept so that a later revert can put the caret back here.
        m_lastTextCaret = m_pTextEdit->textCursor().position();
        return;
    }
    m_bReverting = true;
    m_pTextEdit->setPlainText(m_lastText);
    QTextCursor caret = m_pTextEdit->textCursor();
    // Clamped because the stored caret could lie past the end of the restored text.
    caret.setPosition(std::min(m_lastTextCaret, static_cast<int>(m_lastText.size())));
    m_pTextEdit->setTextCursor(caret);
    m_bReverting = false;
}

void CEditCannedTextDlg::OnOK()
{
    const CString text = FromQString(m_pTextEdit->toPlainText());
    // Checked on the editor's text, before any conversion; an empty subject is allowed.
    if (text.IsEmpty()) {
        GetPrompt().MessageBox(this, LoadString(IDS_INPUT_MESSAGE), "", MB_OK);
        m_pTextEdit->setFocus();
        return;
    }
    m_strSubject = FromQString(m_pSubject->text());
    // Stored again with the record's line breaks, the form GetText hands back.
    m_strText = CCannedTexts::FromEditorText(text);
    EndDialog(IDOK);
}
