/*
 * Edits one address-book person in a modal dialog. SetPerson or the public members fill plain
 * values, OnCreate builds the controls, and OnInitDialog copies the values into them. OnOK checks
 * the controls and copies them back before closing with IDOK, so GetPerson reflects the edits only
 * after that. The IP address lives as four numbers in m_ip, converted to and from dotted text by
 * SetIPAddress and GetIPAddress. Three check boxes switch the computer-name, IP and e-mail rows
 * on, and OnCheckClicked and UpdateRows keep the default-sending radio among the rows that are on.
 */
#include "contacts/PersonalInfoDlg.h"

#include "contacts/EditorLook.h"
#include "contactsui/IPAddressCtrl.h"
#include "contactsui/NetworkBrowseDlg.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The "Browse" picture of the dialog buttons' strip.
constexpr int kBrowseCell = 11;

// Row indexes m_pCheck, m_pRadio, kKinds and UpdateRows' inputs array, all in the same order.
enum Row
{
    kComputer = 0,
    kIP = 1,
    kEmail = 2,
};
// Maps a row to the value stored in m_nSendKind; OnInitDialog reads through it one way and OnOK
// the other.
constexpr std::int32_t kKinds[3] = {kSendByComputer, kSendByIP, kSendByEmail};

// Empty pieces are kept, so "10..3" gives "10", "", "3" and "1.2." ends with an empty piece, but
// empty text gives no pieces at all.
std::vector<CString> SplitDots(const CString& text)
{
    std::vector<CString> pieces;
    if (text.IsEmpty())
        return pieces;
    int start = 0;
    // Each search resumes just past the previous dot; the text after the last dot is added after
    // the loop.
    for (int dot = text.Find('.'); dot >= 0; dot = text.Find('.', start)) {
        pieces.push_back(text.Mid(start, dot - start));
        start = dot + 1;
    }
    pieces.push_back(text.Mid(start));
    return pieces;
}

} // namespace

CPersonalInfoDlg::CPersonalInfoDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CPersonalInfoDlg::~CPersonalInfoDlg() = default;

void CPersonalInfoDlg::SetPerson(const ADDRPERSON& person)
{
    m_strName = person.GetName();
    m_strNickname = person.GetNickname();
    m_strComputer = person.GetComputer();
    m_strEmail = person.GetEmail();
    // Goes through SetIPAddress so the person's dotted text lands in m_ip as four clamped numbers.
    SetIPAddress(person.GetIP());
    m_nCheckComputer = person.checkComputer;
    m_nCheckIP = person.checkIP;
    m_nCheckEmail = person.checkEmail;
    m_nSendKind = person.sendKind;
}

ADDRPERSON CPersonalInfoDlg::GetPerson() const
{
    ADDRPERSON person;
    person.SetName(m_strName);
    person.SetNickname(m_strNickname);
    person.SetEmail(m_strEmail);
    person.SetComputer(m_strComputer);
    person.SetIP(GetIPAddress());
    person.checkComputer = m_nCheckComputer;
    person.checkIP = m_nCheckIP;
    person.checkEmail = m_nCheckEmail;
    person.sendKind = m_nSendKind;
    return person;
}

void CPersonalInfoDlg::SetIPAddress(const CString& text)
{
    for (int& part : m_ip)
        part = 0;
    int index = 0;
    for (const CString& piece : SplitDots(text)) {
        if (index < 4)
            m_ip[index++] = std::clamp(std::atoi(piece.c_str()), 0, 255);
    }
}

CString CPersonalInfoDlg::GetIPAddress() const
{
    const CString text = StringFormat("%d.%d.%d.%d", m_ip[0], m_ip[1], m_ip[2], m_ip[3]);
    return text == "0.0.0.0" ? CString() : text;
}

int CPersonalInfoDlg::OnCreate()
{
    setFixedSize(380, 272);
    PaintWindowWhite(this);
    const auto label = [this](UINT id, int x, int y, int w) {
        auto* text = new QLabel(ToQString(LoadString(id)), this);
        text->setGeometry(x, y, w, 20);
        return text;
    };
    const auto edit = [this](int id, int x, int y, int w, int limit) {
        auto* line = new QLineEdit(this);
        SetDlgCtrlID(line, id);
        line->setGeometry(x, y, w, 20);
        line->setMaxLength(limit);
        return line;
    };
    // Two sections like the address rows below: "Name" heads the full name
    // and the nickname.
    SetDlgCtrlID(label(IDS_NAME, 10, 10, 80), IDC_NAME_LABEL);
    SetDlgCtrlID(label(IDS_FULL_NAME, 20, 32, 80), IDC_FULL_NAME_LABEL);
    // The last edit argument is the field's maximum length in characters.
    m_pName = edit(IDC_NAME, 100, 32, 270, 30);
    label(IDS_NICKNAME, 20, 57, 80);
    m_pNickname = edit(IDC_NICKNAME, 100, 57, 270, 49);
    label(IDS_ADDRESS, 10, 84, 80);

    const struct
    {
        int check;
        int radio;
        UINT text;
    } rows[3] = {{IDC_CHECK_COMPUTER, IDC_RADIO_COMPUTER, IDS_COMPUTER_NAME},
                 {IDC_CHECK_IP, IDC_RADIO_IP, IDS_IP_ADDRESS},
                 {IDC_CHECK_EMAIL, IDC_RADIO_EMAIL, IDS_EMAIL_ADDRESS}};
    auto* radios = new QButtonGroup(this);
    for (int row = 0; row < 3; ++row) {
        m_pCheck[row] = new QCheckBox(ToQString(LoadString(rows[row].text)), this);
        SetDlgCtrlID(m_pCheck[row], rows[row].check);
        m_pCheck[row]->setGeometry(20, 107 + row * 25, 120, 20);
        // row is captured by value so each box reports its own row.
        connect(m_pCheck[row], &QCheckBox::clicked, this, [this, row](bool on) { OnCheckClicked(row, on); });
        m_pRadio[row] = new QRadioButton(ToQString(LoadString(rows[row].text)), this);
        SetDlgCtrlID(m_pRadio[row], rows[row].radio);
        m_pRadio[row]->setGeometry(20 + row * 120, 207, 118, 20);
        // One button group makes the three radios exclusive.
        radios->addButton(m_pRadio[row]);
    }
    m_pComputer = edit(IDC_COMPUTER, 150, 107, 120, 15);
    m_pBrowse = MakeSkinnedButton(this, IDC_BROWSE, LoadString(IDS_BROWSE), kBrowseCell, 280, 110);
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    m_pIP = new CIPAddressCtrl(this);
    SetDlgCtrlID(m_pIP, IDC_IPADDRESS);
    m_pIP->setGeometry(150, 132, 120, 20);
    m_pEmail = edit(IDC_EMAIL, 150, 157, 220, 99);
    label(IDS_SENDING_METHOD, 10, 184, 120);

    m_pOk = MakeSkinnedButton(this, IDOK, "Ok", 0, 240, 244);
    m_pCancel = MakeSkinnedButton(this, IDCANCEL, "Cancel", 1, 310, 244);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Ok is enabled only while the name is non-empty; OnInitDialog also sets it directly, since
    // setText with unchanged text emits no signal.
    connect(m_pName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_pOk->setEnabled(!text.isEmpty()); });
    return 0;
}

BOOL CPersonalInfoDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_INFORMATION));
    m_pName->setText(ToQString(m_strName));
    m_pNickname->setText(ToQString(m_strNickname));
    m_pComputer->setText(ToQString(m_strComputer));
    m_pEmail->setText(ToQString(m_strEmail));
    // 0.0.0.0 (no address) leaves the four fields blank.
    m_pIP->SetAddress(GetIPAddress());
    m_pOk->setEnabled(!m_strName.IsEmpty());
    const int checks[3] = {m_nCheckComputer, m_nCheckIP, m_nCheckEmail};
    for (int row = 0; row < 3; ++row) {
        m_pCheck[row]->setChecked(checks[row] != 0);
        // A send kind matching none of kKinds leaves every radio unchecked.
        m_pRadio[row]->setChecked(m_nSendKind == kKinds[row]);
    }
    UpdateRows();
    m_pName->setFocus();
    return TRUE;
}

// Enables each row's input and radio with its check box; which radio is checked is left to the
// callers.
void CPersonalInfoDlg::UpdateRows()
{
    QWidget* inputs[3] = {m_pComputer, m_pIP, m_pEmail};
    for (int row = 0; row < 3; ++row) {
        const bool on = m_pCheck[row]->isChecked();
        inputs[row]->setEnabled(on);
        m_pRadio[row]->setEnabled(on);
    }
    // The finder goes with the computer-name row.
    m_pBrowse->setEnabled(m_pCheck[kComputer]->isChecked());
}

void CPersonalInfoDlg::OnBrowse()
{
    CNetworkBrowseDlg finder(this);
    if (finder.DoModal() == IDOK)
        m_pComputer->setText(ToQString(finder.GetComputerName()));
}

// Switching a row on takes the default only if no higher row is on: IP switched on with computer
// off gets it, e-mail switched on with IP on does not. Switching a row off moves the default to
// the first other row still on, in order, whichever radio was checked before. Switching off
// computer with IP and e-mail on picks IP. Switching off the last row leaves the radio as it was,
// disabled.
void CPersonalInfoDlg::OnCheckClicked(int row, bool on)
{
    const bool computer = m_pCheck[kComputer]->isChecked();
    const bool ip = m_pCheck[kIP]->isChecked();
    const bool email = m_pCheck[kEmail]->isChecked();
    int chosen = -1;
    if (on) {
        // Computer name comes first, then IP address, then e-mail.
        if (row == kComputer || (row == kIP && !computer) || (row == kEmail && !computer && !ip))
            chosen = row;
    } else {
        const int order[3][2] = {{kIP, kEmail}, {kComputer, kEmail}, {kComputer, kIP}};
        const bool rowOn[3] = {computer, ip, email};
        for (int other : order[row]) {
            if (rowOn[other]) {
                chosen = other;
                break;
            }
        }
    }
    UpdateRows();
    if (chosen >= 0)
        m_pRadio[chosen]->setChecked(true);
}

// Counts the IP control's fields whose text is non-empty, 0..4.
int CPersonalInfoDlg::FilledIpFields() const
{
    int filled = 0;
    for (int i = 0; i < 4; ++i)
        filled += m_pIP->GetField(i)->text().isEmpty() ? 0 : 1;
    return filled;
}

void CPersonalInfoDlg::Refuse(UINT stringId)
{
    GetPrompt().MessageBox(this, LoadString(stringId), "", MB_OK);
}

// Checks run in order; the first failure shows its message and returns, leaving the dialog open
// and the stored values unchanged.
void CPersonalInfoDlg::OnOK()
{
    const bool computer = m_pCheck[kComputer]->isChecked();
    const bool ip = m_pCheck[kIP]->isChecked();
    const bool email = m_pCheck[kEmail]->isChecked();
    if (!computer && !ip && !email)
        return Refuse(IDS_INPUT_ADDRESS);
    if (computer && m_pComputer->text().isEmpty())
        return Refuse(IDS_INPUT_COMPUTER);
    // A half-typed address is refused, whether or not its row is on, rather
    // than stored as some other address or as none.
    const int filled = FilledIpFields();
    // For example, "10.1" typed into two fields gives filled 2 and is refused.
    if (filled > 0 && filled < 4)
        return Refuse(IDS_INPUT_IP);
    const CString ipText = filled == 4 ? m_pIP->GetAddress() : CString("0.0.0.0");
    if (ip && ipText == "0.0.0.0")
        return Refuse(IDS_INPUT_IP);
    if (email && m_pEmail->text().isEmpty())
        return Refuse(IDS_INPUT_EMAIL);

    m_strName = FromQString(m_pName->text());
    m_strNickname = FromQString(m_pNickname->text());
    m_strComputer = FromQString(m_pComputer->text());
    m_strEmail = FromQString(m_pEmail->text());
    SetIPAddress(ipText);
    m_nCheckComputer = computer ? 1 : 0;
    m_nCheckIP = ip ? 1 : 0;
    m_nCheckEmail = email ? 1 : 0;
    // With no radio checked, m_nSendKind keeps its earlier value.
    for (int row = 0; row < 3; ++row) {
        if (m_pRadio[row]->isChecked()) {
            m_nSendKind = kKinds[row];
            break;
        }
    }
    EndDialog(IDOK);
}
