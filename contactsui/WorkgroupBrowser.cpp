/*
 * Fills a network tree with workgroups and their computers without blocking the window.
 * ListWorkgroups and OpenWorkgroup queue asks through Ask. Run answers the asks in order on a
 * worker thread that the first ask starts. OnNames, reached through the WM_WORKGROUP_NAMES handler
 * that Attach registers, puts each answer into the tree on the window's thread. m_nPending counts
 * the asks whose wait cursor is still pushed.
 */
#include "contactsui/WorkgroupBrowser.h"

#include "platform/ui/QtString.h"
#include "platform/ui/SkinnedDialog.h"

#include <QGuiApplication>
#include <QTreeWidget>

CWorkgroupBrowser::CWorkgroupBrowser(std::unique_ptr<CLanInfo> lanInfo, int askedRole)
    : m_pLanInfo(lanInfo ? std::move(lanInfo) : std::make_unique<CLanInfo>()), m_nAskedRole(askedRole)
{
}

CWorkgroupBrowser::~CWorkgroupBrowser()
{
    {
        std::lock_guard guard(m_lock);
        // The stop flag is set under the lock, so Run sees it both while waiting and right after a
        // network call, and posts no answer once destruction has begun.
        m_bStop = true;
    }
    m_wake.notify_all();
    // Cancel comes before the join because the worker may be inside a network call rather than
    // waiting on m_wake.
    m_pLanInfo->Cancel();
    if (m_thread.joinable())
        m_thread.join();
    // Override cursors stack, so one is restored for each ask never answered, and the cursor ends
    // as it was before.
    for (; m_nPending > 0; --m_nPending)
        QGuiApplication::restoreOverrideCursor();
}

void CWorkgroupBrowser::Attach(CSkinnedDialog* window, QTreeWidget* tree,
                               const std::function<void(QTreeWidgetItem*)>& open,
                               const std::function<void()>& computerChosen)
{
    m_pWindow = window;
    m_pTree = tree;
    window->OnMessage(WM_WORKGROUP_NAMES, [this](const CUserMessage& message) {
        if (const CWorkgroupNames* names = message.Payload<CWorkgroupNames>())
            OnNames(*names);
        return LRESULT(0);
    });
    QObject::connect(tree, &QTreeWidget::itemExpanded, window, open);
    // Qt's own double-click expansion is off because the handler below decides instead. Computers,
    // which are items with a parent, call computerChosen. Workgroups already asked toggle open.
    // Any other item goes to open.
    tree->setExpandsOnDoubleClick(false);
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, window,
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

void CWorkgroupBrowser::ListWorkgroups(const InsertItem& insert)
{
    m_insertWorkgroup = insert;
    Ask(true, CString());
}

void CWorkgroupBrowser::OpenWorkgroup(QTreeWidgetItem* workgroup, const InsertItem& insert)
{
    if (!workgroup || workgroup->parent() || WasAsked(workgroup))
        return;
    // The mark is set before the answer arrives, so a second expand while waiting does not queue
    // the same workgroup again. The mark stays even when the answer is empty.
    workgroup->setData(0, m_nAskedRole, true);
    m_insertComputer = insert;
    Ask(false, FromQString(workgroup->text(0)));
}

void CWorkgroupBrowser::Ask(bool workgroups, const CString& workgroup)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_nPending;
    {
        std::lock_guard guard(m_lock);
        CWorkgroupNames ask;
        ask.workgroups = workgroups;
        ask.workgroup = workgroup;
        m_queue.push_back(std::move(ask));
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void CWorkgroupBrowser::Run()
{
    for (;;) {
        CWorkgroupNames ask;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [&] { return m_bStop || !m_queue.empty(); });
            if (m_bStop)
                return;
            ask = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The network call runs outside the lock, so the window can queue more asks meanwhile.
        if (ask.workgroups)
            m_pLanInfo->GetDomainList(ask.names);
        else
            m_pLanInfo->GetComputerList(ask.workgroup, ask.names);
        std::lock_guard guard(m_lock);
        if (m_bStop)
            return;
        if (m_pWindow)
            m_pWindow->PostUserMessage(MakeUserMessage(WM_WORKGROUP_NAMES, std::move(ask)));
    }
}

void CWorkgroupBrowser::OnNames(const CWorkgroupNames& names)
{
    if (m_nPending > 0) {
        --m_nPending;
        QGuiApplication::restoreOverrideCursor();
    }
    if (!m_pTree)
        return;
    if (names.workgroups) {
        if (!m_insertWorkgroup)
            return;
        for (const CString& name : names.names)
            m_insertWorkgroup(name, nullptr)->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        m_pTree->sortItems(0, Qt::AscendingOrder);
        return;
    }
    // The workgroup asked for, found again by its name: the tree may have
    // been filled since.
    for (int row = 0; row < m_pTree->topLevelItemCount(); ++row) {
        QTreeWidgetItem* workgroup = m_pTree->topLevelItem(row);
        // Workgroups that already have children are skipped, so a repeated answer does not insert
        // the computers twice.
        if (!WasAsked(workgroup) || FromQString(workgroup->text(0)) != names.workgroup ||
            workgroup->childCount() > 0)
            continue;
        if (m_insertComputer)
            for (const CString& name : names.names)
                m_insertComputer(name, workgroup);
        // After the computers are inserted, a workgroup with none loses its arrow.
        workgroup->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        workgroup->setExpanded(true);
        return;
    }
}

bool CWorkgroupBrowser::WasAsked(const QTreeWidgetItem* workgroup) const
{
    return workgroup->data(0, m_nAskedRole).toBool();
}
