/*
 * Lets the user choose the local network or one outside address. The caller seeds the starting
 * choice and address with SetExternal and SetInitialIP, and OnInitDialog applies them. The radio
 * buttons then enable or disable the address row. The address-book button fills the address from a
 * nested CSelectIPDlg. OnOK records the choice and refuses an outside choice whose address reads
 * 0.0.0.0.
 */
#include "contactsui/SelectNetworkDlg.h"

#include "contactsui/IPAddressCtrl.h"
#include "contactsui/PickerStyle.h"
#include "contactsui/SelectIPDlg.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>
#include <QRadioButton>

namespace {

constexpr int kAddressBookFrame = 9;

} // namespace

CSelectNetworkDlg::CSelectNetworkDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CSelectNetworkDlg::~CSelectNetworkDlg() = default;

int CSelectNetworkDlg::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    PickerStyle::PaintWhite(*this);
    m_pInternal = new QRadioButton(ToQString(LoadString(IDS_INTERNAL)), this);
    SetDlgCtrlID(m_pInternal, IDC_INTERNAL);
    m_pInternal->setGeometry(15, 10, 270, 20);
    m_pExternal = new QRadioButton(ToQString(LoadString(IDS_EXTERNAL)), this);
    SetDlgCtrlID(m_pExternal, IDC_EXTERNAL);
    m_pExternal->setGeometry(15, 35, 270, 20);
    m_pLabel = new QLabel(ToQString(LoadString(IDS_INPUT_EXTERNAL)), this);
    SetDlgCtrlID(m_pLabel, IDC_LABEL);
    m_pLabel->setGeometry(35, 60, 250, 18);
    m_pAddress = new CIPAddressCtrl(this);
    SetDlgCtrlID(m_pAddress, IDC_IPADDRESS);
    m_pAddress->setGeometry(35, 80, 160, 22);
    m_pAddressBook = PickerStyle::MakeSmallButton(this, IDC_ADDRESSBOOK, "AddressBook", kAddressBookFrame,
                                                  QRect(205, 83, 59, 15));
    m_pOk = PickerStyle::MakeSmallButton(this, IDOK, "Ok", 0, QRect(160, 120, 59, 15));
    m_pCancel = PickerStyle::MakeSmallButton(this, IDCANCEL, "Cancel", 1, QRect(228, 120, 59, 15));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pAddressBook, &QPushButton::clicked, this, [this] { OnAddressBook(); });
    // The address row follows the radio buttons only when one is clicked; its starting state is
    // set in OnInitDialog.
    connect(m_pExternal, &QRadioButton::clicked, this, [this] { EnableAddress(true); });
    connect(m_pInternal, &QRadioButton::clicked, this, [this] { EnableAddress(false); });
    return 0;
}

BOOL CSelectNetworkDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_NETWORK_CONNECTION));
    (m_bExternal ? m_pExternal : m_pInternal)->setChecked(true);
    if (!m_strInitialIP.IsEmpty())
        m_pAddress->SetAddress(m_strInitialIP);
    // Whether the address row starts enabled depends on whether an initial address was given, not
    // on which radio button was checked.
    EnableAddress(!m_strInitialIP.IsEmpty());
    return TRUE;
}

void CSelectNetworkDlg::EnableAddress(bool enable)
{
    m_pLabel->setEnabled(enable);
    m_pAddress->setEnabled(enable);
    m_pAddressBook->setEnabled(enable);
}

void CSelectNetworkDlg::OnAddressBook()
{
    CSelectIPDlg select(this);
    // A cancelled picker, or one that returns an empty address because no row was selected, leaves
    // the typed address unchanged.
    if (select.DoModal() == IDOK && !select.GetIP().IsEmpty())
        m_pAddress->SetAddress(select.GetIP());
}

void CSelectNetworkDlg::OnOK()
{
    m_bExternal = m_pExternal->isChecked();
    if (m_bExternal) {
        const CString address = m_pAddress->GetAddress();
        if (address == "0.0.0.0") {
            GetPrompt().MessageBox(this, LoadString(IDS_INPUT_IP), "", MB_OK);
            return;
        }
        // When the local network is chosen, m_strIP keeps its earlier value: empty, unless an
        // earlier OK in this dialog stored one.
        m_strIP = address;
    }
    EndDialog(IDOK);
}
