#include "contactsui/WorkgroupBrowser.h"

#include "platform/base/StringList.h"
#include "platform/ui/QtString.h"

#include <QGuiApplication>
#include <QTreeWidget>

CWorkgroupBrowser::CWorkgroupBrowser(std::unique_ptr<CLanInfo> lanInfo, int askedRole)
    : m_pLanInfo(lanInfo ? std::move(lanInfo) : std::make_unique<CLanInfo>()), m_nAskedRole(askedRole)
{
}

CWorkgroupBrowser::~CWorkgroupBrowser() = default;

void CWorkgroupBrowser::ListWorkgroups(QTreeWidget* tree, const InsertItem& insert)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    CStringList workgroups;
    m_pLanInfo->GetDomainList(workgroups);
    QGuiApplication::restoreOverrideCursor();
    for (const CString& name : workgroups)
        insert(name, nullptr)->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    tree->sortItems(0, Qt::AscendingOrder);
}

void CWorkgroupBrowser::OpenWorkgroup(QTreeWidgetItem* workgroup, const InsertItem& insert)
{
    if (!workgroup || workgroup->parent() || WasAsked(workgroup))
        return;
    workgroup->setData(0, m_nAskedRole, true);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    CStringList computers;
    m_pLanInfo->GetComputerList(FromQString(workgroup->text(0)), computers);
    QGuiApplication::restoreOverrideCursor();
    for (const CString& name : computers)
        insert(name, workgroup);
    workgroup->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    workgroup->setExpanded(true);
}

bool CWorkgroupBrowser::WasAsked(const QTreeWidgetItem* workgroup) const
{
    return workgroup->data(0, m_nAskedRole).toBool();
}

void CWorkgroupBrowser::Attach(QObject* context, QTreeWidget* tree,
                               const std::function<void(QTreeWidgetItem*)>& open,
                               const std::function<void()>& computerChosen)
{
    QObject::connect(tree, &QTreeWidget::itemExpanded, context, open);
    tree->setExpandsOnDoubleClick(false);
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, context,
                     [this, open, computerChosen](QTreeWidgetItem* item) {
                         if (item->parent()) {
                             if (computerChosen)
                                 computerChosen();
                         } else if (WasAsked(item)) {
                             item->setExpanded(!item->isExpanded());
                         } else {
                             open(item);
                         }
                     });
}
