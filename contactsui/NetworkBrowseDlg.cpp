#include "contactsui/NetworkBrowseDlg.h"

#include "contactsui/PickerStyle.h"
#include "platform/mailslot/LanInfo.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/ui/StringTable.h"

#include <QGuiApplication>
#include <QHeaderView>

namespace {

constexpr UINT IDS_NETWORK_BROWSE = 1248;
constexpr UINT IDS_SELECT_COMPUTER = 1249;
constexpr int kExpandedRole = Qt::UserRole + 1;

} // namespace

CNetworkBrowseDlg::CNetworkBrowseDlg(QWidget* parent, std::unique_ptr<CLanInfo> lanInfo)
    : CSkinnedDialog(parent, false), m_pLanInfo(lanInfo ? std::move(lanInfo) : std::make_unique<CLanInfo>())
{
}

CNetworkBrowseDlg::~CNetworkBrowseDlg() = default;

int CNetworkBrowseDlg::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    PickerStyle::PaintWhite(*this);
    m_pTree = new QTreeWidget(this);
    SetDlgCtrlID(m_pTree, IDC_TREE);
    m_pTree->setGeometry(10, 10, kWidth - 20, kHeight - 60);
    m_pTree->setHeaderHidden(true);
    m_pTree->setIconSize(QSize(16, 16));
    m_pTree->setSortingEnabled(false);
    // Ok left of the centre, Cancel right of it, 25 pixels above the bottom edge.
    const int top = kHeight - 25 - 15;
    m_pOk = PickerStyle::MakeSmallButton(this, IDOK, "Ok", 0, QRect(kWidth / 2 - 5 - 59, top, 59, 15));
    m_pCancel = PickerStyle::MakeSmallButton(this, IDCANCEL, "Cancel", 1, QRect(kWidth / 2 + 5, top, 59, 15));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pTree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { ExpandWorkgroup(item); });
    // A double click chooses a computer, and opens or closes a workgroup
    // (asking for its computers the first time).
    m_pTree->setExpandsOnDoubleClick(false);
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item->parent())
            OnOK();
        else if (item->data(0, kExpandedRole).toBool())
            item->setExpanded(!item->isExpanded());
        else
            ExpandWorkgroup(item);
    });
    return 0;
}

BOOL CNetworkBrowseDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_NETWORK_BROWSE));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    CStringList workgroups;
    m_pLanInfo->GetDomainList(workgroups);
    QGuiApplication::restoreOverrideCursor();
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon);
    for (const CString& name : workgroups) {
        auto* item = new QTreeWidgetItem({ToQString(name)});
        item->setIcon(0, icon);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        m_pTree->addTopLevelItem(item);
    }
    m_pTree->sortItems(0, Qt::AscendingOrder);
    return TRUE;
}

void CNetworkBrowseDlg::ExpandWorkgroup(QTreeWidgetItem* workgroup)
{
    if (!workgroup || workgroup->parent() || workgroup->data(0, kExpandedRole).toBool())
        return;
    // Asked once per opening, even when nobody answers.
    workgroup->setData(0, kExpandedRole, true);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    CStringList computers;
    m_pLanInfo->GetComputerList(FromQString(workgroup->text(0)), computers);
    QGuiApplication::restoreOverrideCursor();
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    for (const CString& name : computers) {
        auto* item = new QTreeWidgetItem(workgroup, {ToQString(name)});
        item->setIcon(0, icon);
    }
    workgroup->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    workgroup->setExpanded(true);
}

void CNetworkBrowseDlg::OnOK()
{
    const QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item || !item->parent()) {
        GetPrompt().MessageBox(this, LoadString(IDS_SELECT_COMPUTER), "", MB_OK);
        return;
    }
    m_strComputerName = FromQString(item->text(0));
    EndDialog(IDOK);
}
