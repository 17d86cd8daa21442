#pragma once

#include "platform/ui/SkinnedDialog.h"

class CBoxCapacityPage;
class CColorPage;
class CMiscPage;
class CPersonalInfoPage;
class CPopupPage;
class CSoundPage;
class CWspSettings;
class CXPageSheet;
class QPushButton;

// The options: a modal sheet of six pages (User Info., Sound, Popup, Color,
// Message-box, Misc.) filled from the settings it is given. It never writes
// them itself: after Ok the caller takes the values with Store, applies and
// saves them; Cancel leaves the settings as they were.
class COptionSheet : public CSkinnedDialog
{
    Q_OBJECT

public:
    static constexpr int IDC_TABS = 12320;
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 340;
    enum Page
    {
        personalInfoPage,
        soundPage,
        popupPage,
        colorPage,
        boxCapacityPage,
        miscPage,
        pageCount
    };

    // settings: what the pages show; selectPage: the page shown first.
    COptionSheet(const CWspSettings& settings, QWidget* parent, int selectPage = soundPage);
    ~COptionSheet() override;

    // Writes every page's values into settings.
    void Store(CWspSettings& settings) const;

    CXPageSheet* GetTabs() const { return m_pTabs; }
    CPersonalInfoPage* GetPersonalInfoPage() const { return m_pPersonalInfo; }
    CSoundPage* GetSoundPage() const { return m_pSound; }
    CPopupPage* GetPopupPage() const { return m_pPopup; }
    CColorPage* GetColorPage() const { return m_pColor; }
    CBoxCapacityPage* GetBoxCapacityPage() const { return m_pBoxCapacity; }
    CMiscPage* GetMiscPage() const { return m_pMisc; }

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    // Ends the run with IDOK only when every page's values can be stored;
    // else shows the page and the field that cannot, says why and stays open.
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Engraves the maker's name beside OK and Cancel.
    void paintEvent(QPaintEvent* event) override;

private:
    const CWspSettings& m_settings;
    int m_nSelectPage;
    CXPageSheet* m_pTabs = nullptr;
    CPersonalInfoPage* m_pPersonalInfo = nullptr;
    CSoundPage* m_pSound = nullptr;
    CPopupPage* m_pPopup = nullptr;
    CColorPage* m_pColor = nullptr;
    CBoxCapacityPage* m_pBoxCapacity = nullptr;
    CMiscPage* m_pMisc = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
