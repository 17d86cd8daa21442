#pragma once

#include "buddy/BuddyPage.h"
#include "platform/base/String.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// "Member", the first tab of the buddy sheet: one row per buddy, sorted by
// name, with its IP address and the status picture of its last answer. A
// row's data is the buddy's index in the buddy list.
class CBuddyPersonPage : public CBuddyPage
{
    Q_OBJECT

public:
    static constexpr UINT IDD = 424;
    static constexpr int IDC_LIST = 235;
    static constexpr UINT ID_DELETE = 32819;
    static constexpr UINT ID_PRIVATE_CHAT = 32854;
    static constexpr UINT ID_SEND_TO = 32857;

    explicit CBuddyPersonPage(CBuddySheet* sheet);

    // A row for a buddy with image 0 and item data index.
    void AddItem(const CString& name, const CString& ip, int index);
    // Whether some row shows both this name and this IP.
    BOOL FindItem(const CString& name, const CString& ip) const;
    // The item data of the first row whose IP is ip; -1 when none.
    int FindItemByIP(const CString& ip) const;

    int GetItemCount() const;
    CString GetItemName(int row) const;
    CString GetItemIP(int row) const;
    int GetItemData(int row) const;
    int GetItemImage(int row) const;
    void SetItemImage(int row, int image);
    void ClearStatusImages();
    // Every row whose IP is ip gets the image.
    void SetStatusByIP(const CString& ip, int image);

    // Moves the list and gives each column half its width.
    void MoveList(int x, int y, int cx, int cy);
    QTreeWidget* GetList() const { return m_pList; }
    void SelectRow(int row);

    // The context menu for the selected row (null when nothing is selected),
    // its private-chat and send items greyed for the own address.
    std::unique_ptr<QMenu> MakeContextMenu() const override;
    // The menu's commands, on the selected row.
    void OnCommand(UINT command) override;
    void OnDelete();
    void OnPrivateChat();
    void OnSendTo();

protected:
    BOOL OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* SelectedRow() const;
    void ShowContextMenu(const QPoint& at) override;

    QTreeWidget* m_pList = nullptr;
};
