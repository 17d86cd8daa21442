/*
 * A fixed-size modal form for a new room. OnCreate builds the labels, three line edits and Ok and
 * Cancel. OnInitDialog fills the edits from the public members, and OnOK checks the maximum,
 * copies the fields into the members, then refuses an empty title or nickname, ending with IDOK
 * only when every check passes.
 */
#include "chat/RoomInfoDlg.h"

#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

CRoomInfoDlg::CRoomInfoDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CRoomInfoDlg::~CRoomInfoDlg() = default;

int CRoomInfoDlg::OnCreate()
{
    setGeometry(10, 10, 250, 145);
    setFixedSize(250, 145);
    PaintWindowWhite(this);
    PaintListWhite(this);
    const auto label = [this](const CString& text, int left, int top, int right, int bottom) {
        auto* item = new QLabel(ToQString(text), this);
        item->setGeometry(left, top, right - left, bottom - top);
        item->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    const auto edit = [this](int id, int left, int top, int right, int bottom) {
        auto* field = new QLineEdit(this);
        SetDlgCtrlID(field, id);
        field->setGeometry(left, top, right - left, bottom - top);
        return field;
    };
    label(LoadString(IDS_ROOM_INFO_TITLE), 10, 10, 70, 30);
    m_pTitle = edit(IDC_TITLE, 80, 10, 220, 30);
    label(LoadString(IDS_NAME), 10, 35, 70, 55);
    m_pName = edit(IDC_NAME, 80, 35, 220, 55);
    m_pName->setMaxLength(kMaxNameChars);
    label(LoadString(IDS_MAXIMUM) + " (2 - 30)", 10, 60, 160, 80);
    m_pMaximum = edit(IDC_MAXIMUM, 170, 60, 220, 80);
    // Digits only; the range is checked on Ok.
    m_pMaximum->setValidator(new QIntValidator(0, 999, m_pMaximum));
    m_pOk = CNewButton::CreateDialogButton(this, IDOK, "Ok", 0, 55, 90);
    m_pCancel = CNewButton::CreateDialogButton(this, IDCANCEL, "Cancel", 1, 125, 90);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return 0;
}

BOOL CRoomInfoDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_ROOM_INFORMATION));
    m_pTitle->setText(ToQString(m_strTitle));
    m_pName->setText(ToQString(m_strName));
    m_pMaximum->setText(QString::number(m_nMaximum));
    m_pTitle->setFocus();
    return TRUE;
}

void CRoomInfoDlg::Refuse(const CString& text, QLineEdit* field)
{
    GetPrompt().MessageBox(this, text, CString(), MB_OK | MB_ICONEXCLAMATION);
    field->setFocus();
    field->selectAll();
}

void CRoomInfoDlg::OnOK()
{
    bool isNumber = false;
    // An empty field fails toInt, so isNumber stays false and the box asks again; "31" parses but
    // is above kMaxPlayers and is refused too.
    const int maximum = m_pMaximum->text().toInt(&isNumber);
    if (!isNumber || maximum < kMinPlayers || maximum > kMaxPlayers) {
        Refuse(StringFormat("Please enter an integer between %d and %d.", kMinPlayers, kMaxPlayers),
               m_pMaximum);
        return;
    }
    // The members are written before the empty checks, so a refused Ok still leaves the typed text
    // in them; read them only after IDOK.
    m_strTitle = FromQString(m_pTitle->text());
    m_strName = FromQString(m_pName->text());
    m_nMaximum = maximum;
    if (m_strTitle.IsEmpty()) {
        Refuse(LoadString(IDS_INPUT_TITLE), m_pTitle);
        return;
    }
    if (m_strName.IsEmpty()) {
        Refuse(LoadString(IDS_INPUT_NAME), m_pName);
        return;
    }
    EndDialog(IDOK);
}
