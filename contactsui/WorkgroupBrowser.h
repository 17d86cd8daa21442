#pragma once

#include "platform/base/MessageTarget.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/mailslot/LanInfo.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CSkinnedDialog;
class QTreeWidget;
class QTreeWidgetItem;

// The names one ask of the network found (payload of WM_WORKGROUP_NAMES).
struct CWorkgroupNames
{
    bool workgroups = false; // the workgroups themselves, else the computers of workgroup
    CString workgroup;
    CStringList names;
};

// How the network trees are filled from the LAN: the workgroups first, then
// a workgroup's computers when it is first opened. Each ask waits for the
// network on a thread of the browser's own, never on the window's: the window
// shows the wait cursor meanwhile and goes on painting, and the names reach
// it as one posted WM_WORKGROUP_NAMES that puts them in the tree. A workgroup
// is asked once per window, even when nobody answers. A workgroup is opened
// by its arrow or a double click; once asked, a double click opens or closes
// it.
class CWorkgroupBrowser
{
public:
    static constexpr UINT WM_WORKGROUP_NAMES = WM_USER + 179;

    // Makes the item of a name under parent (null: a workgroup at the top).
    using InsertItem = std::function<QTreeWidgetItem*(const CString& name, QTreeWidgetItem* parent)>;

    // lanInfo: where the workgroups come from; the program's name service
    // when null. askedRole: an item data role that the tree leaves free.
    CWorkgroupBrowser(std::unique_ptr<CLanInfo> lanInfo, int askedRole);
    // Ends an ask under way without waiting for the network.
    ~CWorkgroupBrowser();
    CWorkgroupBrowser(const CWorkgroupBrowser&) = delete;
    CWorkgroupBrowser& operator=(const CWorkgroupBrowser&) = delete;

    // Asks for the workgroups; they go to the top of the attached tree,
    // sorted, each with an arrow, through insert when they arrive.
    void ListWorkgroups(const InsertItem& insert);
    // Asks for the computers of a workgroup, the first time only (nothing for
    // a computer's item or null); when they arrive they go under it through
    // insert and it opens.
    void OpenWorkgroup(QTreeWidgetItem* workgroup, const InsertItem& insert);
    // Links the browser to window (which receives the names) and its tree:
    // the tree calls open for a workgroup expanded or double-clicked (open
    // calls OpenWorkgroup), and computerChosen (when given) for a computer
    // double-clicked.
    void Attach(CSkinnedDialog* window, QTreeWidget* tree, const std::function<void(QTreeWidgetItem*)>& open,
                const std::function<void()>& computerChosen);
    // Whether an ask has not been answered yet.
    bool IsAsking() const { return m_nPending > 0; }

private:
    // Whether the workgroup's computers were asked for already.
    bool WasAsked(const QTreeWidgetItem* workgroup) const;
    // Queues one ask for the browser's thread.
    void Ask(bool workgroups, const CString& workgroup);
    void Run();
    // The names of one ask, on the window's thread.
    void OnNames(const CWorkgroupNames& names);

    std::shared_ptr<CLanInfo> m_pLanInfo;
    int m_nAskedRole;
    CMessageTarget* m_pWindow = nullptr;
    QTreeWidget* m_pTree = nullptr;
    InsertItem m_insertWorkgroup;
    InsertItem m_insertComputer;
    int m_nPending = 0; // asks not answered yet, each with a wait cursor

    std::mutex m_lock; // guards the queue and m_bStop
    std::condition_variable m_wake;
    std::deque<CWorkgroupNames> m_queue; // the asks, names still empty
    bool m_bStop = false;
    std::thread m_thread;
};
