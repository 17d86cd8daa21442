/*
 * Hosts the received and sent message pages in one fixed-size modal window. OnCreate creates the
 * tab sheet and adds both pages. It returns -1, which stops creation, when the sheet or a page
 * cannot be added. OnInitDialog sets the caption, links each page to this sheet so that its Ok can
 * end the dialog, opens the chosen tab and places the window. The sheet filters key events on both
 * pages, which makes Enter and Escape work the same on every page.
 */
#include "app/MailBoxSheet.h"

#include "app/MailBoxPage.h"
#include "app/ReceivedPage.h"
#include "app/SentPage.h"
#include "controls/XPageSheet.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/ScreenPlace.h"

#include <QKeyEvent>
#include <QScreen>
#include <QTreeWidget>

namespace {

// The tab strip with its page area, and where it stands in the window.
constexpr int kTabsLeft = 7;
constexpr int kTabsTop = 7;
constexpr int kTabsWidth = 474;
constexpr int kTabsHeight = 400;

} // namespace

CMailBoxSheet::CMailBoxSheet(const CString& caption, QWidget* parent, int selectPage)
    : CSkinnedDialog(parent, false), m_strCaption(caption), m_nSelectPage(selectPage)
{
}

CMailBoxSheet::~CMailBoxSheet() = default;

int CMailBoxSheet::OnCreate()
{
    setFixedSize(kWidth, kHeight);
    m_pTabs = new CXPageSheet;
    if (!m_pTabs->Create(CXTabCtrl::kTabsTop,
                         CRect(kTabsLeft, kTabsTop, kTabsLeft + kTabsWidth, kTabsTop + kTabsHeight), this,
                         IDC_TABS)) {
        // The sheet is deleted by hand because it failed before it could take a parent.
        delete m_pTabs;
        m_pTabs = nullptr;
        return -1;
    }
    // The pages are children of the tab sheet; this dialog keeps only non-owning pointers to them.
    m_pReceived = new CReceivedPage(m_pTabs);
    m_pSent = new CSentPage(m_pTabs);
    if (!m_pTabs->AddPage(m_pReceived) || !m_pTabs->AddPage(m_pSent))
        return -1;
    // This dialog's eventFilter receives the pages' key events before the pages do.
    m_pReceived->installEventFilter(this);
    m_pSent->installEventFilter(this);
    return 0;
}

BOOL CMailBoxSheet::OnInitDialog()
{
    SetWindowText(this, m_strCaption);
    m_pReceived->SetOwner(this);
    m_pSent->SetOwner(this);
    // Any value other than 1 opens the received page.
    m_pTabs->SelectTab(m_nSelectPage == 1 ? 1 : 0);
    // Centred on the window that opened it, or on the screen without one,
    // and kept on the screen.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // A hidden owner would give a meaningless centre, so the screen's free area is used instead.
    const QRect around =
        owner && owner->isVisible() ? owner->frameGeometry() : this->screen()->availableGeometry();
    QRect place(QPoint(0, 0), QSize(kWidth, kHeight));
    place.moveCenter(around.center());
    // MoveOnScreen takes the top-left corner and keeps the window on the screen.
    MoveOnScreen(this, place.topLeft());
    if (CMailBoxPage* page = GetActivePage())
        page->GetList()->setFocus();
    return TRUE;
}

CMailBoxPage* CMailBoxSheet::GetActivePage() const
{
    return m_pTabs ? dynamic_cast<CMailBoxPage*>(m_pTabs->GetCurPage()) : nullptr;
}

bool CMailBoxSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is Ok, Escape closes the window, on every page.
    if (TakeDialogKeyOfPage(
            watched, event, [this] { OnOK(); }, [this] { OnCancel(); }))
        return true;
    return CSkinnedDialog::eventFilter(watched, event);
}
