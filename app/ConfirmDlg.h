#pragma once

#include "controls/ResizingDlg.h"
#include "platform/base/String.h"

class CSkinSettings;
class CWindowPlacement;
class QListWidget;

// "Confirm List": the small resizable window beside the send window that
// lists the receipts of the latest sent message, one row per recipient that
// confirmed it, sorted by text. It docks to the send window's left, right or
// top edge when dropped within 10 pixels of it.
class CConfirmDlg : public CResizingDlg
{
    Q_OBJECT

public:
    static constexpr int IDC_LIST = 137;
    // Row pictures.
    static constexpr int kReceiptImage = 0;
    static constexpr int kTitleImage = 1;
    static constexpr int kDockDistance = 10;

    // The 3D border comes from settings; owner places and shows the window.
    CConfirmDlg(CSkinSettings* settings, CWindowPlacement* owner);
    ~CConfirmDlg() override;

    // Builds the window modeless at the frame rectangle set before.
    BOOL Create();
    // Adds a row; the list keeps its rows sorted by text.
    void AddItem(const CString& text, int image);
    // Deletes every row.
    void ClearList();

    int GetItemCount() const;
    CString GetItemText(int row) const;
    QListWidget* GetList() const { return m_pList; }

    // Docks to the send window when close to one of its edges and records the
    // place (the send window calls it when it is dragged).
    void Reposition() override;

protected:
    int OnCreate() override;
    void LayoutControls() override;
    void OnCloseButton() override;
    void OnOK() override {}
    void OnCancel() override {}
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Esc, Enter and Space do nothing in this window.
    static bool IsSwallowedKey(int key);

    CWindowPlacement* m_pOwner = nullptr;
    QListWidget* m_pList = nullptr;
};
