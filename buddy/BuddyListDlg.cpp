/*
 * Keeps the buddy list window: builds the tab sheet and Add button, polls buddy presence on a
 * timer, and docks the window against the send window. The constructor registers the dialog with
 * the messenger, which then calls OnBuddyPresence. Each timer tick runs Poll, which first resets
 * every status picture on both pages and then asks the messenger to query each buddy. Answers that
 * arrive afterwards set pictures on the tab shown. The Add button's menu depends on the current
 * tab, and its commands go through OnCommand to the sheet's pickers and then to the sheet and its
 * pages.
 */
#include "buddy/BuddyListDlg.h"

#include "appcore/BuddyPresence.h"
#include "buddy/BuddyGroupPage.h"
#include "buddy/BuddyPersonPage.h"
#include "buddy/BuddySheet.h"
#include "contactscore/BuddyFiles.h"
#include "controls/NewButton.h"
#include "core/ReceivedText.h"
#include "core/UserMessages.h"
#include "messenger/Messenger.h"
#include "platform/base/Color.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "services/MessageDraft.h"
#include "services/SkinSettings.h"
#include "services/WindowPlacement.h"

#include <QKeyEvent>
#include <QTreeWidget>

namespace {

constexpr COLORREF kPanelColour = RGB(107, 148, 173);

} // namespace

CBuddyListDlg::CBuddyListDlg(CWindowPlacement* owner, CSkinSettings* settings, CMessageDraft* draft,
                             CChatServices* chat, CMessenger& messenger)
    : m_pOwner(owner), m_pSettings(settings), m_pDraft(draft), m_pChat(chat), m_messenger(messenger)
{
    SetFrameImage(0);
    SetMinSize(140, 200);
    SetFrameColors(RGB(181, 214, 231), RGB(107, 165, 198));
    SetSkinned(settings ? settings->Get3DBorder() : FALSE);
    // The registration is withdrawn in the destructor, so the messenger's listener list holds this
    // dialog only while it exists.
    m_messenger.AddListener(this);
}

CBuddyListDlg::~CBuddyListDlg()
{
    m_messenger.RemoveListener(this);
}

BOOL CBuddyListDlg::Create()
{
    return CreateModeless();
}

int CBuddyListDlg::OnCreate()
{
    if (CResizingDlg::OnCreate() != 0)
        return -1;
    SetWindowText(this, LoadString(IDS_BUDDY_LIST));
    const int w = GetWidth();
    const int h = GetHeight();
    // The sheet fills the window except for a 10-pixel margin and a 40-pixel strip at the bottom,
    // where the Add button and the coloured panel go.
    m_pSheet = new CBuddySheet;
    if (!m_pSheet->Create(CXTabCtrl::kTabsBottom, CRect(10, 10, w - 10, h - 40), this, 0))
        return -1;
    m_pSheet->SetServices(m_pSettings, m_pDraft, m_pChat);
    // The pages must exist before their list and tree can be fetched for the event filters
    // installed below.
    if (!m_pSheet->CreatePages())
        return -1;
    // With the dialog filtering both controls, the swallowed keys stop here before the list or
    // tree handles them.
    m_pSheet->GetPersonPage()->GetList()->installEventFilter(this);
    m_pSheet->GetGroupPage()->GetTree()->installEventFilter(this);

    // Roughly centres the 59-pixel-wide button: for a width of 200 it starts at 70 and ends at
    // 129.
    m_ptAdd = CPoint{w / 2 - 30, h - 30};
    m_pAddButton = CNewButton::CreateDialogButton(this, IDC_ADD, "Add", 4, m_ptAdd.x, m_ptAdd.y);
    connect(m_pAddButton, &QAbstractButton::clicked, this, [this] { OnAdd(); });
    SetPanel(10, h - 40, w - 10, h - 10, kPanelColour, FALSE);
    return 0;
}

BOOL CBuddyListDlg::OnInitDialog()
{
    CResizingDlg::OnInitDialog();
    // The first poll happens one period after the dialog opens, not at once.
    SetTimer(kPollTimer, CBuddyPresence::kPollPeriodMs);
    return TRUE;
}

void CBuddyListDlg::OnTimer(UINT id)
{
    if (id == kPollTimer)
        Poll();
}

void CBuddyListDlg::Poll()
{
    if (!m_pSheet)
        return;
    // Both pages are reset before any query goes out, so a buddy that does not answer stays at
    // picture 0 until the next poll.
    m_pSheet->GetPersonPage()->ClearStatusImages();
    m_pSheet->GetGroupPage()->ClearStatusImages();
    for (const BUDDYREC& buddy : m_pSheet->GetPersonList())
        m_messenger.PollBuddy(buddy.GetIP());
}

void CBuddyListDlg::OnBuddyPresence(const CString& address, int image)
{
    if (!m_pSheet)
        return;
    // Only the tab on show follows the answers; the other starts afresh at
    // the next poll.
    CBuddyPersonPage* persons = m_pSheet->GetPersonPage();
    if (m_pSheet->GetCurSel() == 0) {
        persons->SetStatusByIP(address, image);
        return;
    }
    // A peer that is no buddy has no index, and changes nothing.
    const int index = persons->FindItemByIP(address);
    if (index >= 0)
        m_pSheet->GetGroupPage()->SetBuddyStatus(index, image);
}

std::unique_ptr<QMenu> CBuddyListDlg::MakeAddMenu() const
{
    auto menu = std::make_unique<QMenu>();
    // With no sheet yet, the persons menu is the one offered.
    if (!m_pSheet || m_pSheet->GetCurSel() == 0) {
        AppendMenuItem(menu.get(), ID_NEW_MEMBER, "&New member...");
        AppendMenuItem(menu.get(), ID_IMPORT_ADDRESS_BOOK, "&Import address-book...");
    } else {
        AppendMenuItem(menu.get(), ID_NEW_GROUP, "New Group...");
    }
    return menu;
}

void CBuddyListDlg::OnAdd()
{
    // The menu opens 15 pixels below the button's top-left corner, which is just under the
    // 15-pixel-high button.
    PopupCommandMenu(MakeAddMenu(), mapToGlobal(QPoint(m_ptAdd.x, m_ptAdd.y + 15)), this,
                     [this](UINT command) { OnCommand(command); });
}

void CBuddyListDlg::OnCommand(UINT command)
{
    switch (command) {
    case ID_NEW_MEMBER:
        AddNewMember();
        break;
    case ID_IMPORT_ADDRESS_BOOK:
        ImportAddressBook();
        break;
    case ID_NEW_GROUP:
        AddNewGroup();
        break;
    default:
        break;
    }
}

void CBuddyListDlg::AddNewMember()
{
    CString name;
    CString ip;
    if (m_pSheet && m_pSheet->GetPickers().AskNewMember(this, name, ip))
        AddMember(name, ip);
}

void CBuddyListDlg::AddMember(const CString& name, const CString& ip)
{
    if (!m_pSheet)
        return;
    // AddPerson is called even when the name and IP are already a buddy; whatever the sheet does
    // with a duplicate, the address book below is still told.
    m_pSheet->AddPerson(BUDDYREC::Make(name, ip, 0));
    // The address book learns the person too, whether or not the buddy was new.
    if (m_pDraft)
        m_pDraft->AddPersonToAddressBook(name, ip);
}

void CBuddyListDlg::ImportAddressBook()
{
    std::vector<BUDDYPICK> picks;
    if (!m_pSheet || !m_pSheet->GetPickers().AskImport(this, picks))
        return;
    // Imported picks go only to the buddy list; unlike AddMember, the address book is not updated.
    for (const BUDDYPICK& pick : picks)
        m_pSheet->AddPerson(BUDDYREC::Make(pick.name, pick.ip, 0));
}

void CBuddyListDlg::AddNewGroup()
{
    CString group;
    std::vector<BUDDYPICK> picks;
    if (m_pSheet && m_pSheet->GetPickers().AskNewGroup(this, group, picks))
        AddGroup(group, picks);
}

BOOL CBuddyListDlg::AddGroup(const CString& group, const std::vector<BUDDYPICK>& picks)
{
    // A name that cannot be a group file, or one another group has, makes no group.
    if (!m_pSheet || CBuddyFiles::GroupExists(group) || !CBuddyFiles::CreateGroup(group))
        return FALSE;
    CBuddyGroupPage* page = m_pSheet->GetGroupPage();
    // The group item is inserted first so that the members below have a parent.
    QTreeWidgetItem* item = page->InsertGroup(group);
    const std::vector<int> indexes = m_pSheet->AddToGroup(group, picks);
    // AddToGroup returns one index per pick, and a negative index means that pick became no
    // member. The loop stops at the shorter of the two vectors.
    for (std::size_t i = 0; i < picks.size() && i < indexes.size(); ++i) {
        if (indexes[i] >= 0)
            page->InsertMember(item, picks[i].name, picks[i].ip, indexes[i]);
    }
    return TRUE;
}

// Left is tested before right, and right before top. For example, an owner of (100,100,400,300)
// and a window of (0,150,95,250) are 5 pixels apart on the owner's left and overlap vertically, so
// the result is (5,150,100,250).
std::optional<CRect> CBuddyListDlg::DockedRect(const CRect& o, const CRect& w)
{
    const int width = w.Width();
    const int height = w.Height();
    auto near = [](int distance) { return distance >= -kDockDistance && distance <= kDockDistance; };
    const bool overlapsVertically = w.bottom >= o.top && w.top <= o.bottom;
    const bool overlapsHorizontally = w.right >= o.left && w.left <= o.right;
    if (near(o.left - w.right) && overlapsVertically)
        return CRect(o.left - width, w.top, o.left, w.top + height);
    if (near(w.left - o.right) && overlapsVertically)
        return CRect(o.right, w.top, o.right + width, w.top + height);
    if (near(o.top - w.bottom) && overlapsHorizontally)
        return CRect(w.left, o.top - height, w.left + width, o.top);
    return std::nullopt;
}

void CBuddyListDlg::Reposition()
{
    const CRect w = GetWindowRect();
    const std::optional<CRect> docked =
        m_pOwner ? DockedRect(m_pOwner->GetSendWindowRect(), w) : std::nullopt;
    if (!docked) {
        // When not docked, the frame is set to where the window already is, without moving it.
        SetFrameRect(w, FALSE);
        return;
    }
    SetFrameRect(*docked, TRUE);
    MoveWindow(*docked);
}

void CBuddyListDlg::LayoutControls()
{
    const int w = GetWidth();
    const int h = GetHeight();
    if (m_pSheet) {
        // These values match the sheet rectangle set in OnCreate: 10 pixels in from each side and
        // 40 up from the bottom.
        m_pSheet->setGeometry(10, 10, w - 20, h - 50);
        m_pSheet->GetPersonPage()->MoveList(5, 5, w - 35, h - 100);
        m_pSheet->GetGroupPage()->MoveTree(5, 5, w - 35, h - 100);
    }
    m_ptAdd = CPoint{w / 2 - 30, h - 30};
    if (m_pAddButton)
        m_pAddButton->setGeometry(m_ptAdd.x, m_ptAdd.y, 59, 15);
    // The panel is redrawn at the new size so it stays under the Add button.
    SetPanel(10, h - 40, w - 10, h - 10, kPanelColour, FALSE);
}

void CBuddyListDlg::OnCloseButton()
{
    // Hidden, not destroyed: polling and answering go on.
    hide();
    if (m_pOwner)
        m_pOwner->ShowBuddyWindow(FALSE);
}

bool CBuddyListDlg::IsSwallowedKey(int key)
{
    // OnOK and OnCancel do nothing here, and these keys are also dropped by the filter below, so
    // none of them acts on the window or on its list and tree.
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

void CBuddyListDlg::keyPressEvent(QKeyEvent* event)
{
    if (IsSwallowedKey(event->key()))
        return;
    CResizingDlg::keyPressEvent(event);
}

bool CBuddyListDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the key before the watched list or tree receives it.
    if (event->type() == QEvent::KeyPress && IsSwallowedKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return CResizingDlg::eventFilter(watched, event);
}
