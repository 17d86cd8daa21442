#pragma once

#include "appcore/MessageBoxFiles.h"
#include "controls/XPropertyPage.h"
#include "platform/base/Types.h"

#include <vector>

class CMailBoxSheet;
class CNewButton;
class QPlainTextEdit;
class QTreeWidget;

// A page of the message box: the messages of one box (who, title, date; the
// oldest first), the body of the selected one below the list, and the Delete
// and Ok buttons. The list always shows what the box's files hold: it is
// read from them when the page is built and again after every delete. The
// received and the sent page are twins that differ only in the Layout.
class CMailBoxPage : public CXPropertyPage
{
    Q_OBJECT

public:
    struct Layout
    {
        CMessageBoxFiles::Box box;
        UINT templateId;
        UINT captionId;
        int listId;
        int textId;
        int deleteId;
        UINT firstColumnId; // "From" or "To"
        bool whiteList;
    };

    // Where the page draws its picture.
    static constexpr int kPictureLeft = 240;
    static constexpr int kPictureTop = 280;

    CMailBoxPage(const Layout& layout, QWidget* sheet);
    ~CMailBoxPage() override;

    // The sheet whose Ok ends the modal run.
    void SetOwner(CMailBoxSheet* sheet) { m_pOwner = sheet; }

    // Deletes the selected messages from both files of the box and selects
    // the message now at the first deleted place, or the new newest.
    void OnDelete();
    // Ends the sheet with IDOK.
    void OnOK();

    QTreeWidget* GetList() const { return m_pList; }
    QPlainTextEdit* GetTextView() const { return m_pText; }
    // The selected rows, in ascending order.
    std::vector<int> GetSelectedRows() const;
    // Selects and shows row alone (none when row is -1).
    void SelectRow(int row);

protected:
    BOOL OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the box's index file into the list.
    void FillList();
    // Shows the body of the message of the row selected last.
    void OnSelectionChanged();

    Layout m_layout;
    CMessageBoxFiles m_files;
    QTreeWidget* m_pList = nullptr;
    CNewButton* m_pDelete = nullptr;
    CNewButton* m_pOk = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    CMailBoxSheet* m_pOwner = nullptr;
};
