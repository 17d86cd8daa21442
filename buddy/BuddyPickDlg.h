#pragma once

#include "contactscore/BuddyRecord.h"
#include "platform/ui/SkinnedDialog.h"

#include <vector>

class CBuddyPickList;
class CNewButton;

// A dialog that offers people with check boxes above Ok and Cancel; the
// dialogs that pick members or buddies build on it. It writes no file.
class CBuddyPickDlg : public CSkinnedDialog
{
    Q_OBJECT

public:
    explicit CBuddyPickDlg(QWidget* parent);
    ~CBuddyPickDlg() override;

    // After IDOK: the checked rows, in row order.
    const std::vector<BUDDYPICK>& GetPicks() const { return m_picks; }

protected:
    // Ok and Cancel side by side, centred at the bottom of a dialog of this
    // size; Ok calls OnOK, Cancel OnCancel.
    void CreateOkCancel(int width, int height);
    // Keeps the checked rows and closes with IDOK.
    void EndWithPicks();

    CBuddyPickList* m_pList = nullptr;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;

private:
    std::vector<BUDDYPICK> m_picks;
};
