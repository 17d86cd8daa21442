/*
 * A modal dialog that lists the network's workgroups as top-level tree items and lets one computer
 * under them be chosen. The CWorkgroupBrowser fetches the names, and each call supplies a callback
 * that creates the tree item for a name. A double click on an item goes through the browser, which
 * expands a workgroup or chooses a computer. OnOK accepts only a computer item and stores its text
 * for GetComputerName.
 */
#include "contactsui/NetworkBrowseDlg.h"

#include "contactsui/PickerStyle.h"
#include "platform/mailslot/LanInfo.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QHeaderView>

namespace {

// The item data role the browser is given for its own per-item state, placed above Qt::UserRole.
constexpr int kAskedRole = Qt::UserRole + 1;

} // namespace

CNetworkBrowseDlg::CNetworkBrowseDlg(QWidget* parent, std::unique_ptr<CLanInfo> lanInfo)
    : CSkinnedDialog(parent, false), m_browser(std::move(lanInfo), kAskedRole)
{
}

CNetworkBrowseDlg::~CNetworkBrowseDlg() = default;

int CNetworkBrowseDlg::OnCreate()
{
    // With the fixed 300 x 320 size, the tree takes 280 x 260 at (10, 10).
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
    // A double click chooses a computer, and opens or closes a workgroup
    // (asking for its computers the first time).
    m_browser.Attach(
        this, m_pTree, [this](QTreeWidgetItem* item) { ExpandWorkgroup(item); }, [this] { OnOK(); });
    return 0;
}

BOOL CNetworkBrowseDlg::OnInitDialog()
{
    SetWindowText(this, LoadString(IDS_NETWORK_BROWSE));
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon);
    // Each workgroup becomes a top-level item. The returned item is what the browser later passes
    // to ExpandWorkgroup.
    m_browser.ListWorkgroups([this, icon](const CString& name, QTreeWidgetItem*) {
        auto* item = new QTreeWidgetItem({ToQString(name)});
        item->setIcon(0, icon);
        m_pTree->addTopLevelItem(item);
        return item;
    });
    return TRUE;
}

void CNetworkBrowseDlg::ExpandWorkgroup(QTreeWidgetItem* workgroup)
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    // Computers are created as children of the workgroup item, which is what lets OnOK tell them
    // apart.
    m_browser.OpenWorkgroup(workgroup, [icon](const CString& name, QTreeWidgetItem* parent) {
        auto* item = new QTreeWidgetItem(parent, {ToQString(name)});
        item->setIcon(0, icon);
        return item;
    });
}

void CNetworkBrowseDlg::OnOK()
{
    const QTreeWidgetItem* item = m_pTree->currentItem();
    // A top-level item is a workgroup, so only a child, which is a computer, ends the dialog.
    // Anything else shows the prompt and keeps the dialog open.
    if (!item || !item->parent()) {
        GetPrompt().MessageBox(this, LoadString(IDS_SELECT_COMPUTER), "", MB_OK);
        return;
    }
    m_strComputerName = FromQString(item->text(0));
    EndDialog(IDOK);
}
