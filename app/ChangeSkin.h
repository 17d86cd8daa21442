#pragma once

#include "platform/base/String.h"
#include "platform/ui/SkinnedDialog.h"

#include <vector>

class CNewButton;
class CSkinSettings;
class CWindowPlacement;
class QListWidget;

// The skin chooser: lists the skins of the program directory's "Skin/" folder
// by title (those whose description file says version "3.0") and applies the
// one the user picks at once, in every open window, through the send window.
// Ok applies the selected skin and closes; Cancel closes and leaves a skin
// already applied by a pick. Link opens the current skin's page.
class CChangeSkin : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_LIST = 146;
    static constexpr int IDC_LINK = 219;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 320;

    // Opens beside the send window that placement names.
    CChangeSkin(CSkinSettings& owner, CWindowPlacement& placement, QWidget* parent = nullptr);
    ~CChangeSkin() override;

    QListWidget* GetList() const { return m_pList; }
    // The description files listed, in the order they were found.
    const std::vector<CString>& GetSkinFiles() const { return m_skinFiles; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Applies the skin of the selected line; false when none is selected or
    // the skin was refused.
    bool ApplySelected();
    void OnLink();

    CSkinSettings& m_owner;
    CWindowPlacement& m_placement;
    std::vector<CString> m_skinFiles;
    QListWidget* m_pList = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    CNewButton* m_pLink = nullptr;
};
