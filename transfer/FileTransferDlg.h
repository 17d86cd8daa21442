#pragma once

#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/ui/WindowDrag.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

// "File Transfer": the recipients that answered a file offer, reviewed by the
// user before the files go out. The send window adds a row for each recipient
// that answers while the window is open and removes the row of one that
// drops the offer; "Ok" starts the transfer to the rows listed then. While
// no row is listed the window says so, and why a recipient may stay silent.
class CFileTransferDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_LIST = 1196;
    static constexpr int IDC_LABEL = 1197;
    // Over the empty list: no recipient has accepted the files (yet).
    static constexpr int IDC_NONE_ACCEPTED = 1198;

    explicit CFileTransferDlg(QWidget* parent = nullptr);

    // Appends a row; an address listed already keeps its one row.
    void AddRecipient(const CString& name, const CString& address);
    // Removes the row of that address; nothing when none has it.
    void RemoveRecipient(const CString& address);
    int GetCount() const { return m_addresses.GetCount(); }
    CString GetName(int i) const;
    CString GetAddress(int i) const;

protected:
    bool event(QEvent* event) override;

private:
    // The hint stands over the list while it has no row.
    void ShowNoneAccepted();

    QTreeWidget* m_pList = nullptr;
    QLabel* m_pNoneAccepted = nullptr;
    CStringList m_names;
    CStringList m_addresses;
    CWindowDrag m_drag{this};
};
