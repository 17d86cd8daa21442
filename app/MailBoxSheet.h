#pragma once

#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CMailBoxPage;
class CReceivedPage;
class CSentPage;
class CXPageSheet;

// The message box: a modal window with a "Received message" and a "Sent
// message" page over the two boxes' files. It lists, shows and deletes
// stored messages; it never adds any. The pages' Ok and Enter close it with
// IDOK, Escape with IDCANCEL.
class CMailBoxSheet : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_TABS = 12320;
    static constexpr int kWidth = 488;
    static constexpr int kHeight = 414;

    // selectPage: 0 the received page, 1 the sent page.
    CMailBoxSheet(const CString& caption, QWidget* parent, int selectPage = 0);
    ~CMailBoxSheet() override;

    CXPageSheet* GetTabs() const { return m_pTabs; }
    CReceivedPage* GetReceivedPage() const { return m_pReceived; }
    CSentPage* GetSentPage() const { return m_pSent; }
    // The page shown.
    CMailBoxPage* GetActivePage() const;

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CString m_strCaption;
    int m_nSelectPage = 0;
    CXPageSheet* m_pTabs = nullptr;
    CReceivedPage* m_pReceived = nullptr;
    CSentPage* m_pSent = nullptr;
};
