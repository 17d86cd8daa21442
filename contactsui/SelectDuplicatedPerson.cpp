/*
 * Lets the user pick one of several persons who share a name. The caller passes parallel name and
 * address lists through SetPersons before the dialog opens. OnCreate lays out the list and
 * buttons, and OnInitDialog fills one row per name. OnOK turns the selected row back into its
 * place in those lists and its address.
 */
#include "contactsui/SelectDuplicatedPerson.h"

#include "contactscore/AddressBookFiles.h"
#include "contactsui/PickerStyle.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QLabel>

namespace {

// Where a row came from in the caller's lists (the list sorts its rows).
constexpr int kIndexRole = Qt::UserRole + 1;

} // namespace

CSelectDuplicatedPerson::CSelectDuplicatedPerson(QWidget* parent) : CSkinnedDialog(parent, false) {}

CSelectDuplicatedPerson::~CSelectDuplicatedPerson() = default;

void CSelectDuplicatedPerson::SetPersons(const std::vector<CString>& names,
                                         const std::vector<CString>& addresses)
{
    m_names = names;
    m_addresses = addresses;
    // Pads or trims the addresses to one per name, so OnInitDialog and OnOK can index m_addresses
    // by any row's place. A missing address shows as an empty cell.
    m_addresses.resize(m_names.size());
}

int CSelectDuplicatedPerson::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    PickerStyle::PaintWhite(*this);
    auto* text = new QLabel(ToQString(LoadString(IDS_SAME_ITEMS_CHOOSE_RECIPIENT)), this);
    SetDlgCtrlID(text, IDC_TEXT);
    text->setGeometry(10, 10, 275, 60);
    text->setAlignment(Qt::AlignCenter);
    m_pList = PickerStyle::MakeReportList(
        this, IDC_LIST, {ToQString(LoadString(IDS_NAME)), ToQString(LoadString(IDS_DUPLICATE_ADDRESS))});
    m_pList->setGeometry(10, 70, 275, 130);
    m_pOk = PickerStyle::MakeSmallButton(this, IDOK, "Ok", 0, QRect(85, 217, 59, 15));
    m_pCancel = PickerStyle::MakeSmallButton(this, IDCANCEL, "Cancel", 1, QRect(160, 217, 59, 15));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // A double click, Enter, or a second click on the selected row chooses it.
    connect(m_pList, &CReportList::Chosen, this, [this] { OnOK(); });
    return 0;
}

BOOL CSelectDuplicatedPerson::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_SELECT_DUPLICATE_ITEM));
    const QIcon icon = PickerStyle::PersonIcon();
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        auto* row = new QTreeWidgetItem({ToQString(m_names[i]), ToQString(m_addresses[i])});
        row->setIcon(0, icon);
        // The row keeps its place in the caller's lists because the list sorts its rows, so row
        // order need not match list order. OnOK reads the place back from here.
        row->setData(0, kIndexRole, static_cast<int>(i));
        m_pList->addTopLevelItem(row);
    }
    if (m_pList->topLevelItemCount() > 0)
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
    return TRUE;
}

void CSelectDuplicatedPerson::OnOK()
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    // Example: rows for places 0 to 2 are sorted so that place 2 shows first; choosing that row
    // gives m_nSelected 2 and the address m_addresses[2]. With nothing selected the dialog still
    // ends with IDOK, carrying -1 and the cancelled marker.
    m_nSelected = selected.isEmpty() ? -1 : selected.front()->data(0, kIndexRole).toInt();
    m_strResult = m_nSelected < 0 ? CString(CAddressBookFiles::kCancelled)
                                  : m_addresses[static_cast<std::size_t>(m_nSelected)];
    EndDialog(IDOK);
}
