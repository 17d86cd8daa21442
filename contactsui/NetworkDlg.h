#pragma once

#include "contactsui/WorkgroupBrowser.h"
#include "controls/Dib.h"
#include "controls/TreeCtrlEx.h"
#include "platform/base/StringList.h"
#include "platform/mailslot/LanInfo.h"
#include "platform/ui/SkinnedDialog.h"

#include <memory>

class CNewButton;
class CMessageDraft;
class CSkinSettings;
class CWindowPlacement;
class QTreeWidget;
class QTreeWidgetItem;

// The send window's network window: the workgroups of the network, each
// opened to its computers on demand, in a tree with check states
// (CTreeCtrlEx): a press on an item's box, picture or label toggles it; a
// workgroup checks or clears all of its computers; a workgroup with some of
// them checked shows partly checked. On Ok the checked names become the recipients of the next
// message: a fully checked workgroup by its own name (delivery then reaches
// every copy of that workgroup), other checked computers by theirs. While it
// is open, the selected item's name shows in the send window's recipient box.
class CNetworkDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 154;
    static constexpr int IDC_TREE = 102;
    // The size when the skin has no background picture.
    static constexpr int kDefaultWidth = 250;
    static constexpr int kDefaultHeight = 305;

    // lanInfo: where the workgroups come from; the program's name service when null.
    // The picks go to services' recipients; the window draws with settings'
    // skin and opens beside the send window that placement names.
    CNetworkDlg(CMessageDraft& services, CSkinSettings& settings, CWindowPlacement& placement,
                QWidget* parent = nullptr, std::unique_ptr<CLanInfo> lanInfo = {});
    ~CNetworkDlg() override;

    CTreeCtrlEx* GetTree() const { return m_pTree; }
    // Adds the computers of a workgroup under it, the first time only; they
    // start checked when the workgroup is.
    void ExpandWorkgroup(QTreeWidgetItem* workgroup);
    // Empties list and fills it with the checked names of the window's tree:
    // each fully checked workgroup's own name, else the checked computers of
    // a partly checked one.
    static void GetCheckedItems(const QTreeWidget& tree, CStringList& list);

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void paintEvent(QPaintEvent* event) override;

private:
    CMessageDraft& m_services;
    CSkinSettings& m_settings;
    CWindowPlacement& m_placement;
    CWorkgroupBrowser m_browser;
    CDib m_background;
    CDib m_buttons;
    CTreeCtrlEx* m_pTree = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
};
