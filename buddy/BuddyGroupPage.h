#pragma once

#include "buddy/BuddyPage.h"
#include "platform/base/String.h"

#include <memory>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// "Group", the second tab of the buddy sheet: the buddy groups as a tree,
// sorted, each with its members. A group item's data is kGroupMark; a
// member's is its buddy's index in the buddy list, -1 when no buddy record
// matches the member (it still shows, and can be removed from its group).
class CBuddyGroupPage : public CBuddyPage
{
    Q_OBJECT

public:
    static constexpr UINT IDD = 422;
    static constexpr int IDC_TREE = 239;
    static constexpr int kGroupMark = 99999999;
    static constexpr UINT ID_DELETE_GROUP = 32821;
    static constexpr UINT ID_DELETE_MEMBER = 32823;
    static constexpr UINT ID_ADD_MEMBERS = 32827;
    static constexpr UINT ID_PRIVATE_CHAT = 32856;
    static constexpr UINT ID_SEND_TO = 32858;

    explicit CBuddyGroupPage(CBuddySheet* sheet);

    QTreeWidgetItem* InsertGroup(const CString& name);
    // A member under group, with the IP of its group record.
    QTreeWidgetItem* InsertMember(QTreeWidgetItem* group, const CString& name, const CString& ip, int index,
                                  int image = 2);
    // Drops the members of buddy i and renumbers the later buddies' members.
    void RemoveBuddyIndex(int i);
    BOOL IsInSeveralGroups(int i) const;
    // Whether the current group's file holds a record of this name and IP.
    BOOL IsInSelectedGroup(const CString& name, const CString& ip) const;
    void ClearStatusImages();
    // Buddy i's members get the image; their groups show present.
    void SetBuddyStatus(int i, int image);
    void MoveTree(int x, int y, int cx, int cy);

    QTreeWidget* GetTree() const { return m_pTree; }
    QTreeWidgetItem* FindGroup(const CString& name) const;
    // Makes item the current (and selected) one.
    void SetCurrent(QTreeWidgetItem* item);
    QTreeWidgetItem* GetCurrent() const { return m_pCurrent; }
    static bool IsGroupItem(const QTreeWidgetItem* item);
    static int GetItemData(const QTreeWidgetItem* item);

    std::unique_ptr<QMenu> MakeContextMenu() const override;
    void OnCommand(UINT command) override;
    void OnDeleteGroup();
    void OnDeleteMember();
    void OnAddMembers();
    void OnPrivateChat();
    void OnSendTo();

protected:
    BOOL OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadGroups();
    void ShowContextMenu(const QPoint& at) override;

    QTreeWidget* m_pTree = nullptr;
    QTreeWidgetItem* m_pCurrent = nullptr;
};
