#pragma once

#include "contactsui/WorkgroupBrowser.h"
#include "platform/base/String.h"
#include "platform/mailslot/LanInfo.h"
#include "platform/ui/SkinnedDialog.h"

#include <memory>

class CNewButton;
class QTreeWidget;
class QTreeWidgetItem;

// The computer finder: the workgroups of the network, each opened to its
// computers on demand, from which one computer name is chosen.
class CNetworkBrowseDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 452;
    static constexpr int IDC_TREE = 1193;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 320;

    // lanInfo: where the workgroups come from; the program's name service when null.
    explicit CNetworkBrowseDlg(QWidget* parent = nullptr, std::unique_ptr<CLanInfo> lanInfo = {});
    ~CNetworkBrowseDlg() override;

    // After IDOK: the computer chosen.
    CString GetComputerName() const { return m_strComputerName; }
    QTreeWidget* GetTree() const { return m_pTree; }
    // Adds the computers of a workgroup under it, the first time only.
    void ExpandWorkgroup(QTreeWidgetItem* workgroup);

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CWorkgroupBrowser m_browser;
    QTreeWidget* m_pTree = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    CString m_strComputerName;
};
