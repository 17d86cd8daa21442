#pragma once

#include "platform/base/String.h"
#include "platform/mailslot/LanInfo.h"

#include <functional>
#include <memory>

class QObject;
class QTreeWidget;
class QTreeWidgetItem;

// How the network trees are filled from the LAN: the workgroups first, then
// a workgroup's computers when it is first opened, each asked under a wait
// cursor. A workgroup is asked once per window, even when nobody answers.
// A workgroup is opened by its arrow or a double click; once asked, a double
// click opens or closes it.
class CWorkgroupBrowser
{
public:
    // Makes the item of a name under parent (null: a workgroup at the top).
    using InsertItem = std::function<QTreeWidgetItem*(const CString& name, QTreeWidgetItem* parent)>;

    // lanInfo: where the workgroups come from; the program's name service
    // when null. askedRole: an item data role that the tree leaves free.
    CWorkgroupBrowser(std::unique_ptr<CLanInfo> lanInfo, int askedRole);
    ~CWorkgroupBrowser();

    // Puts the workgroups at the top of tree, sorted, each with an arrow.
    void ListWorkgroups(QTreeWidget* tree, const InsertItem& insert);
    // Puts the computers of a workgroup under it and opens it, the first time
    // only; nothing for a computer's item or null.
    void OpenWorkgroup(QTreeWidgetItem* workgroup, const InsertItem& insert);
    // Has tree call open for a workgroup expanded or double-clicked (open
    // calls OpenWorkgroup), and computerChosen (when given) for a computer
    // double-clicked. context: the window the tree belongs to.
    void Attach(QObject* context, QTreeWidget* tree, const std::function<void(QTreeWidgetItem*)>& open,
                const std::function<void()>& computerChosen);

private:
    // Whether the workgroup's computers were asked for already.
    bool WasAsked(const QTreeWidgetItem* workgroup) const;

    std::unique_ptr<CLanInfo> m_pLanInfo;
    int m_nAskedRole;
};
