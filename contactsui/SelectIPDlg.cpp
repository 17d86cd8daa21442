/*
 * Offers the address-book persons who are reached by IP address and reports the one chosen.
 * OnCreate lays out the list and buttons. OnInitDialog reads the address book and adds one row per
 * such person. OnOK copies the selected row's name and address into the results.
 */
#include "contactsui/SelectIPDlg.h"

#include "contactscore/AddressBookFiles.h"
#include "contactsui/PickerStyle.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <vector>

CSelectIPDlg::CSelectIPDlg(QWidget* parent) : CSkinnedDialog(parent, false) {}

CSelectIPDlg::~CSelectIPDlg() = default;

int CSelectIPDlg::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    PickerStyle::PaintWhite(*this);
    m_pList = PickerStyle::MakeReportList(
        this, IDC_LIST, {ToQString(LoadString(IDS_NAME)), ToQString(LoadString(IDS_IP_ADDRESS))});
    m_pList->setGeometry(10, 10, 275, 250);
    m_pOk = PickerStyle::MakeSmallButton(this, IDOK, "Ok", 0, QRect(85, 267, 59, 15));
    m_pCancel = PickerStyle::MakeSmallButton(this, IDCANCEL, "Cancel", 1, QRect(160, 267, 59, 15));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // A double click, Enter, or a second click on the selected row chooses it.
    connect(m_pList, &CReportList::Chosen, this, [this] { OnOK(); });
    return 0;
}

BOOL CSelectIPDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_SELECT_IP));
    // A missing book reads as none; only persons whose address row is in use are offered.
    std::vector<ADDRPERSON> persons;
    CAddressBookFiles::ReadPersons(persons);
    const QIcon icon = PickerStyle::PersonIcon();
    for (const ADDRPERSON& person : persons) {
        // Only a checkIP of exactly 1 gives a row; any other value skips the person.
        if (person.checkIP != 1)
            continue;
        auto* row = new QTreeWidgetItem({ToQString(person.GetName()), ToQString(person.GetIP())});
        row->setIcon(0, icon);
        m_pList->addTopLevelItem(row);
    }
    if (m_pList->topLevelItemCount() > 0)
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
    return TRUE;
}

void CSelectIPDlg::OnOK()
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    const QTreeWidgetItem* row = selected.isEmpty() ? nullptr : selected.front();
    // The results are read from the row's own cells rather than from the person list, since the
    // list sorts its rows. With no row selected, both results stay empty and the dialog still ends
    // with IDOK.
    m_strName = row ? FromQString(row->text(0)) : CString();
    m_strIP = row ? FromQString(row->text(1)) : CString();
    EndDialog(IDOK);
}
