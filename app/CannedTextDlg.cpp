/*
 * Runs the canned-text chooser shared by the auto-reply and auto-write lists. m_records holds the
 * record number of each list line, so the list mirrors the file's entries, and m_record holds the
 * entry last read or written. OnCreate builds the controls, and OnInitDialog saves the send
 * window's draft and fills the list. A selection made by the user reads that entry and shows it in
 * the send window; Ok or Cancel then decides what the send window keeps. Add, Edit and Delete
 * change the file first, and touch the list and m_records only when that change succeeds.
 */
#include "app/CannedTextDlg.h"

#include "app/EditCannedTextDlg.h"
#include "app/PickingList.h"
#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScreenPlace.h"
#include "platform/uicore/StringTable.h"
#include "services/MessageDraft.h"
#include "services/WindowPlacement.h"

#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>

namespace {

// The list and its shadow, as left, top, right, bottom.
constexpr CRect kListRect{10, 10, 285, 260};
constexpr QColor kShadow{128, 128, 128};

} // namespace

CCannedTextDlg::CCannedTextDlg(CMessageDraft& owner, CWindowPlacement& placement, CCannedTexts::Kind kind,
                               UINT caption, QWidget* parent)
    : CSkinnedDialog(parent, false), m_owner(owner), m_placement(placement), m_texts(kind),
      m_nCaption(caption)
{
}

CCannedTextDlg::~CCannedTextDlg() = default;

int CCannedTextDlg::OnCreate()
{
    // At the send window's top-left corner, moved in as far as the screen
    // needs: from a send window near its bottom the buttons would be off it.
    const CRect owner = m_placement.GetSendWindowRect();
    // The size is fixed before the move, so the move works with the dialog's final size.
    setFixedSize(kWidth, kHeight);
    MoveOnScreen(this, QPoint(owner.left, owner.top));

    m_pList = CreatePickingList(this, IDC_LIST, kListRect.ToQRect());

    // The last number is the caption's cell in the button strips.
    m_pAdd = CNewButton::CreateDialogButton(this, IDC_ADD, "Add", 4, 50, 270);
    m_pEdit = CNewButton::CreateDialogButton(this, IDC_EDIT, "Edit", 2, 120, 270);
    m_pDelete = CNewButton::CreateDialogButton(this, IDC_DELETE, "Delete", 3, 190, 270);
    m_pOk = CNewButton::CreateDialogButton(this, IDOK, "Ok", 0, 120, 290);
    m_pCancel = CNewButton::CreateDialogButton(this, IDCANCEL, "Cancel", 1, 190, 290);
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pEdit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    return 0;
}

BOOL CCannedTextDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(m_nCaption));
    m_pList->setFont(font());
    // Saved before anything can show an entry in the send window, because Cancel, and Ok on an
    // auto-reply list, put these back.
    m_owner.GetDraft(m_strDraftTitle, m_strDraftBody);

    std::vector<CCannedTexts::Entry> entries;
    m_texts.ReadAll(entries);
    for (const CCannedTexts::Entry& entry : entries) {
        m_pList->addItem(ToQString(CCannedTexts::MakeListLine(entry.text.GetText())));
        m_records.push_back(entry.record);
    }
    // The last entry stands selected; the send window changes only when the
    // user picks.
    Select(m_pList->count() - 1);
    EnableSelectionButtons(m_pList->count() > 0);
    m_pList->setFocus();
    return TRUE;
}

void CCannedTextDlg::paintEvent(QPaintEvent* event)
{
    CSkinnedDialog::paintEvent(event);
    QPainter painter(this);
    // A thin shadow along the list's right and bottom edges.
    painter.fillRect(QRect(kListRect.right, kListRect.top + 3, 2, kListRect.Height() - 1), kShadow);
    painter.fillRect(QRect(kListRect.left + 3, kListRect.bottom, kListRect.Width() - 1, 2), kShadow);
}

void CCannedTextDlg::Select(int line)
{
    // Blocks currentRowChanged, so a row chosen by the code does not run OnSelectionChanged and
    // rewrite the send window.
    const QSignalBlocker quiet(m_pList);
    m_pList->setCurrentRow(line);
}

void CCannedTextDlg::EnableSelectionButtons(bool enable)
{
    m_pOk->setEnabled(enable);
    m_pEdit->setEnabled(enable);
    m_pDelete->setEnabled(enable);
}

BOOL CCannedTextDlg::ReadSelected()
{
    const int line = m_pList->currentRow();
    // The list and m_records must stay the same length; no current row (-1) also fails here.
    if (line < 0 || line >= static_cast<int>(m_records.size()))
        return FALSE;
    return m_texts.Read(m_records[line], m_record);
}

void CCannedTextDlg::ShowInSendWindow()
{
    m_owner.SetDraft(m_record.GetSubject(), CCannedTexts::ToEditorText(m_record.GetText()));
}

void CCannedTextDlg::OnSelectionChanged()
{
    if (ReadSelected())
        ShowInSendWindow();
}

void CCannedTextDlg::OnOK()
{
    if (!ReadSelected())
        return;
    // An auto-write text is what the user wants to send; an auto-reply text
    // is not, so the message being written comes back.
    if (m_texts.GetKind() == CCannedTexts::autoWrite)
        ShowInSendWindow();
    else
        m_owner.SetDraft(m_strDraftTitle, m_strDraftBody);
    EndDialog(IDOK);
}

void CCannedTextDlg::OnCancel()
{
    m_owner.SetDraft(m_strDraftTitle, m_strDraftBody);
    EndDialog(IDCANCEL);
}

void CCannedTextDlg::OnAdd()
{
    std::unique_ptr<CEditCannedTextDlg> editor = MakeEditor();
    // Only an editor closed with IDOK adds an entry; the editor comes from the subclass, so each
    // list uses its own.
    if (editor->DoModal() != IDOK)
        return;
    AUTOTEXTREC record;
    record.SetSubject(editor->GetSubject());
    record.SetText(editor->GetText());
    int number = 0;
    // A failed append leaves the list, m_records and m_record as they were.
    if (!m_texts.Append(record, number))
        return;
    m_record = record;
    m_pList->addItem(ToQString(CCannedTexts::MakeListLine(record.GetText())));
    m_records.push_back(number);
    Select(m_pList->count() - 1);
    EnableSelectionButtons(true);
}

void CCannedTextDlg::OnEdit()
{
    const int line = m_pList->currentRow();
    if (!ReadSelected())
        return;
    std::unique_ptr<CEditCannedTextDlg> editor = MakeEditor();
    editor->SetSubject(m_record.GetSubject());
    editor->SetText(m_record.GetText());
    if (editor->DoModal() != IDOK)
        return;
    AUTOTEXTREC record;
    record.SetSubject(editor->GetSubject());
    record.SetText(editor->GetText());
    if (!m_texts.Replace(m_records[line], record))
        return;
    m_record = record;
    {
        // Quiet while the row is swapped: removing the current row would otherwise move the
        // selection and run OnSelectionChanged in the middle of the change.
        const QSignalBlocker quiet(m_pList);
        delete m_pList->takeItem(line);
        m_pList->insertItem(line, ToQString(CCannedTexts::MakeListLine(record.GetText())));
    }
    Select(line);
}

void CCannedTextDlg::OnDelete()
{
    const int line = m_pList->currentRow();
    if (line < 0 || line >= static_cast<int>(m_records.size()))
        return;
    if (!m_texts.Remove(m_records[line]))
        return;
    // The records after it move up by one.
    m_records.erase(m_records.begin() + line);
    for (std::size_t i = line; i < m_records.size(); ++i)
        --m_records[i];
    {
        const QSignalBlocker quiet(m_pList);
        delete m_pList->takeItem(line);
    }
    Select(std::min(line, m_pList->count() - 1));
    EnableSelectionButtons(m_pList->count() > 0);
}
