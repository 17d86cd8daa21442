#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/SkinnedDialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The editor of one canned text: a subject and a body. The two lists' editors
// differ only in their captions (CEditAutoReplyDlg, CEditAutoWriteDlg). Each
// field takes no more than its place in the record holds, so what the user
// typed is what is kept. OK refuses an empty body; the subject may be empty.
class CEditCannedTextDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_SUBJECT = 1020;
    static constexpr int IDC_TEXT = 1021;
    static constexpr int IDC_SUBJECT_LABEL = 1096;
    static constexpr int IDC_TEXT_LABEL = 1097;
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 250;

    // String-table ids of the window's caption and of its two labels.
    struct Captions
    {
        UINT caption;
        UINT subjectLabel;
        UINT textLabel;
    };

    CEditCannedTextDlg(const Captions& captions, QWidget* parent);
    ~CEditCannedTextDlg() override;

    // Before DoModal: the entry to edit, its body with "\r\n" between lines.
    void SetSubject(const CString& subject) { m_strSubject = subject; }
    void SetText(const CString& text) { m_strText = text; }
    // After DoModal returned IDOK, in the same form.
    CString GetSubject() const { return m_strSubject; }
    CString GetText() const { return m_strText; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // A change that would not fit its field is taken back whole.
    void OnSubjectChanged();
    void OnTextChanged();

    Captions m_captions;
    CString m_strSubject;
    CString m_strText;
    QLabel* m_pSubjectLabel = nullptr;
    QLabel* m_pTextLabel = nullptr;
    QLineEdit* m_pSubject = nullptr;
    QPlainTextEdit* m_pTextEdit = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    // The last contents that fit, and where the caret stood in them.
    QString m_lastSubject;
    QString m_lastText;
    int m_lastTextCaret = 0;
    bool m_bReverting = false;
};
