#pragma once

#include "appcore/CannedTexts.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/SkinnedDialog.h"

#include <memory>
#include <vector>

class CEditCannedTextDlg;
class CNewButton;
class CMessageDraft;
class CWindowPlacement;
class QListWidget;

// The chooser of a list of canned texts: a list of the entries with Add,
// Edit and Delete, and Ok to take one. While the user picks, the chosen entry
// shows in the send window's title and body; Cancel puts back what the user
// had written there. The two lists' choosers (CAutoReplyDlg, CAutoWriteDlg)
// differ in their file, caption and editor, and in what Ok leaves in the send
// window: an auto-write text stays there, an auto-reply text does not.
class CCannedTextDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_LIST = 179;
    static constexpr int IDC_ADD = 177;
    static constexpr int IDC_EDIT = 176;
    static constexpr int IDC_DELETE = 178;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 350;

    ~CCannedTextDlg() override;

    // The chosen entry, valid after DoModal returned IDOK; the body has
    // "\r\n" between lines.
    CString GetSubject() const { return m_record.GetSubject(); }
    CString GetText() const { return m_record.GetText(); }

protected:
    // The chooser shows its entries in owner's draft and opens where placement
    // says the send window stands.
    CCannedTextDlg(CMessageDraft& owner, CWindowPlacement& placement, CCannedTexts::Kind kind, UINT caption,
                   QWidget* parent);

    // The editor of this list's entries.
    virtual std::unique_ptr<CEditCannedTextDlg> MakeEditor() = 0;

    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnAdd();
    void OnEdit();
    void OnDelete();
    // The user moved the selection: the entry shows in the send window.
    void OnSelectionChanged();
    // Reads the selected entry into m_record; FALSE when there is none.
    BOOL ReadSelected();
    void ShowInSendWindow();
    void Select(int line);
    void EnableSelectionButtons(bool enable);

    CMessageDraft& m_owner;
    CWindowPlacement& m_placement;
    CCannedTexts m_texts;
    UINT m_nCaption;
    AUTOTEXTREC m_record;
    // The record that holds each line of the list.
    std::vector<int> m_records;
    // What the send window held when the chooser opened.
    CString m_strDraftTitle;
    CString m_strDraftBody;
    QListWidget* m_pList = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    CNewButton* m_pAdd = nullptr;
    CNewButton* m_pEdit = nullptr;
    CNewButton* m_pDelete = nullptr;
};
