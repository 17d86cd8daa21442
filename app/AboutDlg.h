#pragma once

#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

class CHyperLink;
class QLabel;
class QPushButton;

// The About box: the program's icon, its name and version, a line about it,
// a link to the home page and OK.
class CAboutDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_NAME = 1057;
    static constexpr int IDC_DESCRIPTION = 1058;
    static constexpr int IDC_HOMEPAGE = 1066;
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 120;
    // The home page the link opens.
    static constexpr const char* kHomePage = "https://example.org/tandemwisp/";

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    CHyperLink* GetLink() const { return m_pLink; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;

private:
    QLabel* m_pIcon = nullptr;
    QLabel* m_pName = nullptr;
    QLabel* m_pDescription = nullptr;
    CHyperLink* m_pLink = nullptr;
    QPushButton* m_pOk = nullptr;
};
