/*
 * Builds the options dialog as a tab control holding six pages, with OK and Cancel below it, and
 * fills the pages from the settings reference kept since construction. OnCreate has to run before
 * OnInitDialog, which loads the pages that OnCreate makes. OnOK asks the personal-info, popup,
 * box-capacity and misc pages in that order for a refused field, and closes with IDOK only when
 * none has one. Store copies every page's values into a settings object the caller passes. An
 * event filter on each page maps Enter and Escape to OK and Cancel, and paintEvent draws the
 * banner over the skinned background.
 */
#include "app/OptionSheet.h"

#include "app/BoxCapacityPage.h"
#include "app/ColorPage.h"
#include "app/MiscPage.h"
#include "app/PersonalInfoPage.h"
#include "app/PopupPage.h"
#include "app/SoundPage.h"
#include "controls/XPageSheet.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/ScreenPlace.h"
#include "platform/uicore/StringTable.h"

#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// The tab strip with its page area, and the buttons under it.
constexpr CRect kTabsRect{7, 7, 413, 300};
// OK and Cancel share one row, each 80 wide with 8 pixels between them.
constexpr CRect kOkRect{240, 308, 320, 332};
constexpr CRect kCancelRect{328, 308, 408, 332};

// The maker's name beside the buttons, and its letters' height and average width.
constexpr const char* kBanner = "Q7 Soft";
constexpr int kBannerHeight = 16;
// The banner's wanted average letter width, from which paintEvent derives the font's stretch.
constexpr int kBannerCharWidth = 14;

} // namespace

// Only a reference to the settings is kept: the caller's object has to outlive the sheet, because
// OnInitDialog reads from it.
COptionSheet::COptionSheet(const CWspSettings& settings, QWidget* parent, int selectPage)
    : CSkinnedDialog(parent, false), m_settings(settings), m_nSelectPage(selectPage)
{
}

COptionSheet::~COptionSheet() = default;

int COptionSheet::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    if (parentWidget())
        MoveOnScreen(this, parentWidget()->frameGeometry().topLeft() + QPoint(200, 50));
    m_pTabs = new CXPageSheet;
    if (!m_pTabs->Create(CXTabCtrl::kTabsTop, kTabsRect, this, IDC_TABS)) {
        // Without tabs, nothing else can be built; returning -1 fails creation, and the null
        // pointer shows that no tabs exist.
        delete m_pTabs;
        m_pTabs = nullptr;
        return -1;
    }
    m_pPersonalInfo = new CPersonalInfoPage(m_pTabs);
    m_pSound = new CSoundPage(m_pTabs);
    m_pPopup = new CPopupPage(m_pTabs);
    m_pColor = new CColorPage(m_pTabs);
    m_pBoxCapacity = new CBoxCapacityPage(m_pTabs);
    m_pMisc = new CMiscPage(m_pTabs);
    // The pages are added in the order of the Page enum, whose values OnInitDialog and OnOK pass
    // to SelectTab.
    for (CXPropertyPage* page : std::initializer_list<CXPropertyPage*>{m_pPersonalInfo, m_pSound, m_pPopup,
                                                                       m_pColor, m_pBoxCapacity, m_pMisc}) {
        // A page that cannot be added fails creation of the whole sheet.
        if (!m_pTabs->AddPage(page))
            return -1;
        // The filter routes key presses on each page through eventFilter, so Enter and Escape act
        // on the sheet.
        page->installEventFilter(this);
    }

    m_pOk = new QPushButton("OK", this);
    SetDlgCtrlID(m_pOk, IDOK);
    m_pOk->setGeometry(kOkRect.ToQRect());
    // OK is the default button and Cancel is never auto-default, so Enter triggers OK whichever
    // button has focus.
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton("Cancel", this);
    SetDlgCtrlID(m_pCancel, IDCANCEL);
    m_pCancel->setAutoDefault(false);
    m_pCancel->setGeometry(kCancelRect.ToQRect());
    // Clicks go through OnOK and OnCancel rather than closing directly, so that OnOK's checks run.
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return 0;
}

BOOL COptionSheet::OnInitDialog()
{
    SetWindowText(this, LoadString(1155));
    m_pPersonalInfo->Load(m_settings);
    m_pSound->Load(m_settings);
    m_pPopup->Load(m_settings);
    m_pColor->Load(m_settings);
    m_pBoxCapacity->Load(m_settings);
    m_pMisc->Load(m_settings);
    // A selectPage out of range, such as -1 or 6 (pageCount), falls back to the Sound page.
    m_pTabs->SelectTab(m_nSelectPage >= 0 && m_nSelectPage < pageCount ? m_nSelectPage : soundPage);
    return TRUE;
}

void COptionSheet::OnOK()
{
    CString message;
    // page follows the check being made, so the tab of the refused field can be shown afterwards.
    int page = personalInfoPage;
    QWidget* refused = m_pPersonalInfo->FindRefused(message);
    // Each page is asked only while no field has been refused yet, so the first refusal in this
    // order wins; the sound and colour pages are not asked.
    if (!refused) {
        page = popupPage;
        refused = m_pPopup->FindRefused(message);
    }
    if (!refused) {
        page = boxCapacityPage;
        refused = m_pBoxCapacity->FindRefused(message);
    }
    if (!refused) {
        page = miscPage;
        refused = m_pMisc->FindRefused(message);
    }
    if (!refused) {
        EndDialog(IDOK);
        return;
    }
    // The page is shown before the message, so its field is visible and can take focus once the
    // message closes.
    m_pTabs->SelectTab(page);
    GetPrompt().MessageBox(this, message, CString(), MB_OK | MB_ICONEXCLAMATION);
    // The refused field is focused and its whole text selected, so the next typing replaces it;
    // other kinds of widget only take focus.
    refused->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(refused))
        edit->selectAll();
    else if (auto* box = qobject_cast<QAbstractSpinBox*>(refused))
        box->selectAll();
}

void COptionSheet::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the banner lands on top of the skin.
    CSkinnedDialog::paintEvent(event);
    // The maker's name, engraved in the free space left of the buttons: a
    // light copy one pixel right and down under the shadow-coloured one.
    const QRect band(kTabsRect.left, kOkRect.top, kOkRect.left - kTabsRect.left, kOkRect.Height());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(kBannerHeight);
    font.setWeight(QFont::Black);
    // Characters as wide on average as the banner asks, whichever face stands in.
    const int average = QFontMetrics(font).averageCharWidth();
    // A zero average would divide by zero; the stretch is then left at the face's own.
    if (average > 0)
        font.setStretch(std::clamp(100 * kBannerCharWidth / average, 50, 200));
    QPainter painter(this);
    painter.setFont(font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(band.translated(16, 1), flags, QString::fromLatin1(kBanner));
    painter.setPen(palette().color(QPalette::Dark));
    // The dark copy is drawn last so it sits over the light one, which shows only at its offset.
    painter.drawText(band.translated(15, 0), flags, QString::fromLatin1(kBanner));
}

bool COptionSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is OK, Escape Cancel, on every page.
    if (TakeDialogKeyOfPage(
            watched, event, [this] { OnOK(); }, [this] { OnCancel(); }))
        return true;
    // Events the page filter does not take go to the base dialog.
    return CSkinnedDialog::eventFilter(watched, event);
}

void COptionSheet::Store(CWspSettings& settings) const
{
    // The values are read from the pages' widgets, so Store has to be called while the sheet still
    // exists.
    m_pPersonalInfo->Store(settings);
    m_pSound->Store(settings);
    m_pPopup->Store(settings);
    m_pColor->Store(settings);
    m_pBoxCapacity->Store(settings);
    m_pMisc->Store(settings);
}
