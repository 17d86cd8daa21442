// The send window's commands: its buttons, its menus, the receive mode, the
// private-message lock, the attachment list, help and About.
#include "app/WspDlg.h"

#include "app/AboutDlg.h"
#include "app/ChangeSkin.h"
#include "app/MenuPictures.h"
#include "app/PasswordDlg.h"
#include "appcore/PopupPacket.h"
#include "contacts/AddressBookDlg.h"
#include "contactsui/NetworkDlg.h"
#include "contactsui/PickerStyle.h"
#include "controls/AnimateCtrl.h"
#include "controls/HyperLink.h"
#include "controls/MultiFileDialog.h"
#include "controls/NewButton.h"
#include "controls/NewComboBox.h"
#include "controls/NewRichEdit.h"
#include "core/ProgramDirectory.h"
#include "messenger/Messenger.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ShellOpen.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"

#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <filesystem>

namespace {

// AddAttachment adds one row of height only while the row count after adding is below this. So the
// list grows for the first four files (header plus four rows), and a fifth or later file adds no
// height.
constexpr int kMaxGrowingRows = 5;
// RemoveSelectedAttachments shrinks by one row only when fewer than this many rows remain. From
// six rows, deleting down to four leaves the height at four rows; the third deletion (three rows
// left) drops it to header plus three rows.
constexpr int kMinShrinkingRows = 4;
// Pairs of label and pattern separated by bars, ended by a double bar: one pair for all files and
// one for zip files.
constexpr const char* kAttachFilter = "All Files (*.*)|*.*|Zip Files (*.zip)|*.zip||";
// The attachment list's background, a pale yellow.
constexpr COLORREF kAttachBackground = RGB(255, 255, 160);

// Changes nothing when FindMenuItem finds no action for the id, so one helper serves menus that
// lack some of the ids.
void SetChecked(QMenu* menu, UINT id, bool checked)
{
    if (QAction* action = FindMenuItem(menu, id))
        action->setChecked(checked);
}

// Like SetChecked: an id with no action in the menu is left alone.
void SetEnabled(QMenu* menu, UINT id, bool enabled)
{
    if (QAction* action = FindMenuItem(menu, id))
        action->setEnabled(enabled);
}

// The send window's menus. Each is one pop-up, as the program's menu
// resources were; PrepareMenu sets their check marks and grey items.
using M = MenuEntry;

// Popup opens a level and End closes it. The outer "Menu" pop-up is the one PrepareMenu takes as
// sub-menu 0. ID_ADDRESS_BOOK and ID_AUTO_REPLY also appear in other tables, so each reaches the
// same OnCommand case from any menu.
constexpr MenuEntry kMainMenu[] = {
    M::Popup("Menu"),
    M::Item(CWspDlg::ID_SEND, "&Send"),
    M::Popup("&Chat..."),
    M::Item(CWspDlg::ID_PRIVATE_CHAT, "&Private chat..."),
    M::Item(CWspDlg::ID_MULTI_CHAT, "&Multi chat for Direct Play..."),
    M::End(),
    M::Item(CWspDlg::ID_MESSAGE_BOX, "Message-&box..."),
    M::Item(CWspDlg::ID_AUTO_WRITE, "Auto &write..."),
    M::Item(CWspDlg::ID_ADDRESS_BOOK, "&Address book..."),
    M::Separator(),
    M::Popup("Attach"),
    M::Item(CWspDlg::ID_ATTACH_FILES, "&Files..."),
    M::End(),
    M::Popup("Message style"),
    M::Check(CWspDlg::ID_PRIVATE_MESSAGE, "&Private message..."),
    M::End(),
    M::Popup("How to receive message..."),
    M::Check(CWspDlg::ID_MODE_NORMAL, "&Normal"),
    M::Check(CWspDlg::ID_AUTO_REPLY, "A&uto reply message..."),
    M::Check(CWspDlg::ID_MODE_DENY, "&Deny receiving message"),
    M::Check(CWspDlg::ID_MODE_HIDE, "&Hide me"),
    M::End(),
    M::Popup("Show"),
    M::Item(CWspDlg::ID_SHOW_BUDDY, "&Buddy Window"),
    M::Item(CWspDlg::ID_SHOW_CONFIRM, "C&onfirm Window"),
    M::End(),
    M::Separator(),
    M::Item(CWspDlg::ID_CHANGE_SKIN, "Change &skin..."),
    M::Item(CWspDlg::ID_PRINT, "&Print message..."),
    M::Item(CWspDlg::ID_OPTIONS, "&Options..."),
    M::Separator(),
    M::Popup("&Help..."),
    M::Item(CWspDlg::ID_HELP_CONTENTS, "IE 4.0 or later user"),
    M::Item(CWspDlg::ID_HELP_PAGE, "Other web browser user"),
    M::End(),
    M::Item(CWspDlg::ID_ABOUT, "Abo&ut..."),
    M::End(),
};

// The receive-mode items carry ID_STATE_* ids, unlike the main menu's ID_MODE_*, so OnCommand can
// tell them apart: these also clear the auto-reply text. The auto-reply item shares its id with
// the main menu.
constexpr MenuEntry kUserStateMenu[] = {
    M::Popup("Menu"),
    M::Check(CWspDlg::ID_STATE_NORMAL, "&Normal"),
    M::Check(CWspDlg::ID_AUTO_REPLY, "A&uto reply message..."),
    M::Check(CWspDlg::ID_STATE_DENY, "&Deny receiving message"),
    M::Check(CWspDlg::ID_STATE_HIDE, "&Hide me"),
    M::End(),
};

// Its two ids are greyed by PrepareMenu from the same busy flags as the main menu's chat items.
constexpr MenuEntry kChatMenu[] = {
    M::Popup("Menu"),
    M::Item(CWspDlg::ID_CHAT_PRIVATE, "&Private chat..."),
    M::Item(CWspDlg::ID_CHAT_MULTI, "&Multi chat for Direct Play..."),
    M::End(),
};

// Its one item runs the same toggle as the main menu's private-message item.
constexpr MenuEntry kLockMenu[] = {
    M::Popup("Menu"),
    M::Check(CWspDlg::ID_LOCK_PRIVATE, "&Private message..."),
    M::End(),
};

constexpr MenuEntry kFileMenu[] = {
    M::Popup("Menu"),
    M::Item(CWspDlg::ID_TRANSFER_FILES, "&Files..."),
    M::End(),
};

constexpr MenuEntry kAttachMenu[] = {
    M::Popup("Menu"),
    M::Item(CWspDlg::ID_ATTACH_ADD, "&Add"),
    M::Item(CWspDlg::ID_ATTACH_DELETE, "&Delete"),
    M::End(),
};

constexpr MenuEntry kAddressMenu[] = {
    M::Popup("Menu"),
    M::Item(CWspDlg::ID_NETWORK_BROWSE, "&Network browse..."),
    M::Item(CWspDlg::ID_ADDRESS_BOOK, "&Address book..."),
    M::End(),
};

// The items' pictures in the skin folder, for every menu of the window.
constexpr MenuPicture kMenuPictures[] = {
    {CWspDlg::ID_SEND, "MenuSend.bmp"},
    {CWspDlg::ID_MESSAGE_BOX, "MenuMailbox.bmp"},
    {CWspDlg::ID_AUTO_WRITE, "MenuAutoWrite.bmp"},
    {CWspDlg::ID_ADDRESS_BOOK, "MenuAddressBook.bmp"},
    {CWspDlg::ID_ATTACH_FILES, "MenuAttach.bmp"},
    {CWspDlg::ID_PRIVATE_MESSAGE, "MenuPrivate.bmp", "MenuPrivateOn.bmp"},
    {CWspDlg::ID_CHANGE_SKIN, "MenuSkin.bmp"},
    {CWspDlg::ID_OPTIONS, "MenuOptions.bmp"},
    {CWspDlg::ID_HELP_CONTENTS, "MenuHelp.bmp"},
    {CWspDlg::ID_HELP_PAGE, "MenuHelp.bmp"},
    {CWspDlg::ID_MODE_NORMAL, "MenuStateNormal.bmp"},
    {CWspDlg::ID_STATE_NORMAL, "MenuStateNormal.bmp"},
    {CWspDlg::ID_MODE_HIDE, "MenuStateHide.bmp"},
    {CWspDlg::ID_STATE_HIDE, "MenuStateHide.bmp"},
    {CWspDlg::ID_AUTO_REPLY, "MenuStateAutoReply.bmp"},
    {CWspDlg::ID_MODE_DENY, "MenuStateDeny.bmp"},
    {CWspDlg::ID_STATE_DENY, "MenuStateDeny.bmp"},
    {CWspDlg::ID_PRIVATE_CHAT, "MenuPrivateChat.bmp"},
    {CWspDlg::ID_MULTI_CHAT, "MenuMultiChat.bmp"},
    {CWspDlg::ID_CHAT_PRIVATE, "MenuPrivateChat.bmp"},
    {CWspDlg::ID_CHAT_MULTI, "MenuMultiChat.bmp"},
    {CWspDlg::ID_PRINT, "MenuPrint.bmp"},
    {CWspDlg::ID_NETWORK_BROWSE, "MenuNetwork.bmp"},
    {CWspDlg::ID_TRANSFER_FILES, "MenuAttach.bmp"},
    {CWspDlg::ID_LOCK_PRIVATE, "MenuPrivate.bmp", "MenuPrivateOn.bmp"},
};

// Pairs each menu id with its entry table; RegisterMenus walks every pair.
constexpr struct
{
    UINT id;
    std::span<const MenuEntry> entries;
} kMenus[] = {
    {CWspDlg::IDR_MAINMENU, kMainMenu},       {CWspDlg::IDR_USERSTATEMENU, kUserStateMenu},
    {CWspDlg::IDR_CHATMENU, kChatMenu},       {CWspDlg::IDR_LOCKMENU, kLockMenu},
    {CWspDlg::IDR_FILEMENU, kFileMenu},       {CWspDlg::IDR_ATTACHMENU, kAttachMenu},
    {CWspDlg::IDR_ADDRESSMENU, kAddressMenu},
};

// Walks the menu depth first. Sub-menus are entered, not connected, and any action whose
// GetMenuItemID is 0 is skipped. The connection's context is the menu, so it ends when the menu is
// destroyed.
void ConnectCommands(QMenu* menu, const std::function<void(UINT)>& command)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* inner = action->menu()) {
            ConnectCommands(inner, command);
            continue;
        }
        // Each lambda keeps its own copy of the id, so one callback serves every item.
        if (const UINT id = GetMenuItemID(action); id != 0)
            QObject::connect(action, &QAction::triggered, menu, [command, id] { command(id); });
    }
}

// Splits only on '/': "/home/a/b.zip" gives "b.zip", and a path with no slash comes back whole.
CString FileName(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

} // namespace

void CWspDlg::RegisterMenus()
{
    // Registering again puts the same tables in place: no harm when a second
    // send window is made (as the tests do).
    for (const auto& menu : kMenus)
        RegisterMenu(menu.id, menu.entries);
}

// Each button, when found, is wired to its command. The menu points are in window coordinates, and
// TrackMenu maps them to the screen.
void CWspDlg::ConnectButtons()
{
    const auto onClick = [this](int id, std::function<void()> command) {
        // A missing control, or one that is not a QAbstractButton, is simply not wired.
        if (auto* button = GetDlgItemAs<QAbstractButton>(this, id))
            connect(button, &QAbstractButton::clicked, this, [command = std::move(command)] { command(); });
    };
    onClick(IDC_HIDE, [this] { m_arrangement.ShowSendWindow(FALSE); });
    onClick(IDC_SENDSTAMP, [this] { OnSend(); });
    // The address button opens the network-browse and address-book menu at a fixed spot of the
    // window.
    onClick(IDC_ADDRESS, [this] { TrackMenu(IDR_ADDRESSMENU, QPoint(272, 184)); });
    onClick(IDC_LINK, [this] { OnLink(); });
    onClick(IDC_USERSTATE, [this] { OnUserState(); });
    onClick(IDC_LOCK, [this] { TrackMenu(IDR_LOCKMENU, QPoint(240, 28)); });
    onClick(IDC_FILETRANSFER, [this] { TrackMenu(IDR_FILEMENU, QPoint(220, 28)); });
    onClick(IDC_MAILBOX, [this] { OnMailBox(); });
    onClick(IDC_AUTOWRITE, [this] { OnAutoWrite(); });
    onClick(IDC_CHAT, [this] { OnButtonChat(); });
}

std::unique_ptr<QMenu> CWspDlg::PrepareMenu(UINT menuId)
{
    // The returned root owns the sub-menu, so callers must keep the root alive while the sub-menu
    // is in use.
    std::unique_ptr<QMenu> root = LoadMenu(menuId);
    QMenu* menu = GetSubMenu(root.get(), 0);
    // A table without a pop-up yields no menu at all.
    if (!menu)
        return nullptr;
    // The mode is read once and serves both the main and the user-state branches.
    const int mode = m_messenger.GetReceiveMode();
    switch (menuId) {
    case IDR_MAINMENU:
        // The BOOL flags are compared with FALSE, so any non-zero value counts as set.
        SetChecked(menu, ID_PRIVATE_MESSAGE, m_bPrivate != FALSE);
        SetEnabled(menu, ID_MULTI_CHAT, m_bMultiChatBusy == FALSE);
        SetEnabled(menu, ID_PRIVATE_CHAT, !m_messenger.IsPrivateChatBusy());
        // Show Buddy and Show Confirm are grey while their windows are already visible.
        SetEnabled(menu, ID_SHOW_BUDDY, m_arrangement.IsBuddyVisible() == FALSE);
        SetEnabled(menu, ID_SHOW_CONFIRM, m_arrangement.IsConfirmVisible() == FALSE);
        SetChecked(menu, ID_MODE_NORMAL, mode == PopupPacket::kNormal);
        SetChecked(menu, ID_AUTO_REPLY, mode == PopupPacket::kAutoReply);
        SetChecked(menu, ID_MODE_DENY, mode == PopupPacket::kDeny);
        SetChecked(menu, ID_MODE_HIDE, mode == PopupPacket::kHide);
        break;
    case IDR_CHATMENU:
        SetEnabled(menu, ID_CHAT_PRIVATE, !m_messenger.IsPrivateChatBusy());
        SetEnabled(menu, ID_CHAT_MULTI, m_bMultiChatBusy == FALSE);
        break;
    case IDR_USERSTATEMENU:
        SetChecked(menu, ID_STATE_NORMAL, mode == PopupPacket::kNormal);
        SetChecked(menu, ID_AUTO_REPLY, mode == PopupPacket::kAutoReply);
        SetChecked(menu, ID_STATE_DENY, mode == PopupPacket::kDeny);
        SetChecked(menu, ID_STATE_HIDE, mode == PopupPacket::kHide);
        break;
    case IDR_LOCKMENU:
        SetChecked(menu, ID_LOCK_PRIVATE, m_bPrivate != FALSE);
        break;
    default:
        break;
    }
    SetMenuPictures(menu, kMenuPictures, GetSkin().GetSkinDirectory());
    CMainFrm* frame = m_arrangement.GetMainFrame();
    // Only the main menu gets the tray commands, and only when the frame has no tray. Their ids
    // fall through to OnCommand's default, which hands them to the frame.
    if (menuId == IDR_MAINMENU && frame && !frame->HasTray())
        frame->AppendTrayCommands(menu);
    // Connection runs after the tray commands are appended, so those items reach OnCommand too.
    ConnectCommands(menu, [this](UINT id) { OnCommand(id); });
    return root;
}

void CWspDlg::TrackMenu(UINT menuId, const QPoint& at)
{
    // A menu still open (or whose command still runs) goes once control
    // returns to the event loop.
    if (m_pOpenMenu)
        m_pOpenMenu.release()->deleteLater();
    // The new root is kept in m_pOpenMenu so the menu outlives this call; popup below does not
    // wait.
    m_pOpenMenu = PrepareMenu(menuId);
    QMenu* menu = GetSubMenu(m_pOpenMenu.get(), 0);
    if (!menu)
        return;
    // When the user-state menu hides, the button is released and the clip plays again only if the
    // mode is not normal. This undoes what OnUserState set before opening.
    if (menuId == IDR_USERSTATEMENU) {
        connect(menu, &QMenu::aboutToHide, this, [this] {
            if (auto* button = GetDlgItemAs<QAbstractButton>(this, IDC_USERSTATE))
                button->setDown(false);
            PlayUserStateAnimation(m_messenger.GetReceiveMode() != PopupPacket::kNormal);
        });
    }
    // popup returns at once; choices arrive later through the triggered connections.
    menu->popup(mapToGlobal(at));
}

// Returns a menu only while it is visible. m_pOpenMenu keeps a hidden menu until the next
// TrackMenu, but callers get null for it.
QMenu* CWspDlg::GetOpenMenu() const
{
    QMenu* menu = GetSubMenu(m_pOpenMenu.get(), 0);
    return menu && menu->isVisible() ? menu : nullptr;
}

void CWspDlg::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // A keyboard request has no pointer spot, so the menu opens near the window's top-left corner
    // at (5, 5).
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? QPoint(5, 5) : event->pos();
    // Over the attachment list its own menu shows.
    TrackMenu(at.y() >= kHeight ? IDR_ATTACHMENU : IDR_MAINMENU, at);
}

// The held button and the stopped clip are put back by the aboutToHide handler that TrackMenu adds
// for this menu.
void CWspDlg::OnUserState()
{
    // The clip stands and the button shows pressed while the menu is open.
    PlayUserStateAnimation(false);
    if (auto* button = GetDlgItemAs<QAbstractButton>(this, IDC_USERSTATE))
        button->setDown(true);
    TrackMenu(IDR_USERSTATEMENU, QPoint(291, 28));
}

// Ids from different menus that mean the same thing share a case. Any id not listed here is passed
// to the main frame, if there is one.
void CWspDlg::OnCommand(UINT commandId)
{
    switch (commandId) {
    case ID_SEND:
        OnSend();
        break;
    case ID_PRIVATE_MESSAGE:
    case ID_LOCK_PRIVATE:
        OnPrivateMessage();
        break;
    case ID_ATTACH_FILES:
    case ID_TRANSFER_FILES:
    case ID_ATTACH_ADD:
        OnAttachFiles();
        break;
    case ID_ATTACH_DELETE:
        RemoveSelectedAttachments();
        break;
    // The main menu's mode items keep the auto-reply text; the ID_STATE_* items below clear it.
    case ID_MODE_NORMAL:
        ChooseReceiveMode(PopupPacket::kNormal, false);
        break;
    case ID_MODE_DENY:
        ChooseReceiveMode(PopupPacket::kDeny, false);
        break;
    case ID_MODE_HIDE:
        ChooseReceiveMode(PopupPacket::kHide, false);
        break;
    case ID_STATE_NORMAL:
        ChooseReceiveMode(PopupPacket::kNormal, true);
        break;
    case ID_STATE_DENY:
        ChooseReceiveMode(PopupPacket::kDeny, true);
        break;
    case ID_STATE_HIDE:
        ChooseReceiveMode(PopupPacket::kHide, true);
        break;
    case ID_AUTO_REPLY:
        OnAutoReply();
        break;
    case ID_SHOW_BUDDY:
        ShowBuddyWindow(TRUE);
        break;
    case ID_SHOW_CONFIRM:
        ShowConfirmWindow(TRUE);
        break;
    case ID_PRINT:
        OnPrintMessage();
        break;
    case ID_OPTIONS:
        OnOption();
        break;
    case ID_HELP_CONTENTS:
    case ID_HELP_PAGE:
        OnHelp();
        break;
    case ID_ABOUT:
        OnAbout();
        break;
    case ID_MESSAGE_BOX:
        OnMailBox();
        break;
    case ID_AUTO_WRITE:
        OnAutoWrite();
        break;
    case ID_CHANGE_SKIN:
        OnChangeSkin();
        break;
    case ID_ADDRESS_BOOK:
        CAddressBookDlg::Run(this, *this);
        break;
    case ID_NETWORK_BROWSE:
        OnNetworkBrowse();
        break;
    case ID_PRIVATE_CHAT:
    case ID_CHAT_PRIVATE:
        OnPrivateChat();
        break;
    case ID_MULTI_CHAT:
    case ID_CHAT_MULTI:
        OnMultiChat();
        break;
    // Ids matching no case go to the frame; with no frame they are dropped.
    default:
        // The tray menu's commands, offered by the main menu without a tray.
        if (CMainFrm* frame = m_arrangement.GetMainFrame())
            frame->OnCommand(commandId);
        break;
    }
}

// Receive mode

void CWspDlg::ChooseReceiveMode(int mode, bool emptyAutoReply)
{
    // The mode is set first; only afterwards is the auto-reply message emptied, and only when
    // asked.
    SetReceiveMode(mode);
    if (emptyAutoReply)
        m_messenger.SetAutoReplyMessage(CString(), CString());
}

// Private message

void CWspDlg::OnPrivateMessage()
{
    // Turning the lock off asks for no password.
    if (m_bPrivate) {
        SetPrivateMessage(FALSE);
        return;
    }
    // Two dialogs run in turn: the first takes a password, and the second is given that password.
    // A cancel in either leaves the lock off and nothing set.
    CPasswordDlg enter(this);
    enter.SetMode(1);
    enter.SetChoosing(true);
    if (enter.DoModal() != IDOK)
        return;
    const CString password = enter.GetEnteredPassword();
    CPasswordDlg confirm(this);
    confirm.SetMode(2);
    confirm.SetPassword(password);
    if (confirm.DoModal() != IDOK)
        return;
    SetPrivateMessage(TRUE, password);
}

// Attachments

void CWspDlg::ExpandAttachList()
{
    // Returns early when the list is already built and shown; otherwise a new list is made.
    if (m_bAttachShown && m_pAttachList)
        return;
    // The height starts at the header alone; AddAttachment adds each row's height.
    m_nListHeight = kAttachHeaderHeight;
    m_pAttachList = new QTreeWidget(this);
    SetDlgCtrlID(m_pAttachList, IDC_ATTACH_LIST);
    m_pAttachList->setColumnCount(2);
    m_pAttachList->setHeaderLabels({ToQString(LoadString(IDS_FILE_NAME)), ToQString(LoadString(IDS_SIZE))});
    QHeaderView* header = m_pAttachList->header();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The frame's top and bottom widths are taken off, so the header plus frames fill
    // kAttachHeaderHeight exactly.
    header->setFixedHeight(kAttachHeaderHeight - 2 * m_pAttachList->frameWidth());
    // The fixed widths, 330 and 60, fill the window, and the horizontal scroll bar stays off.
    m_pAttachList->setColumnWidth(0, 330);
    m_pAttachList->setColumnWidth(1, 60);
    m_pAttachList->setRootIsDecorated(false);
    m_pAttachList->setUniformRowHeights(true);
    m_pAttachList->setIconSize(QSize(16, 16));
    m_pAttachList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pAttachList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pAttachList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows stay sorted by name, so their order can differ from m_listAttach. That is why deletion
    // matches rows by name, not by index.
    m_pAttachList->setSortingEnabled(true);
    m_pAttachList->sortByColumn(0, Qt::AscendingOrder);
    header->setSortIndicatorShown(false);
    QPalette colours = m_pAttachList->palette();
    colours.setColor(QPalette::Base, ToQColor(kAttachBackground));
    colours.setColor(QPalette::Text, Qt::black);
    m_pAttachList->setPalette(colours);
    PickerStyle::SetGridLines(m_pAttachList);
    // Events for the list reach this window's eventFilter before the list handles them.
    m_pAttachList->installEventFilter(this);
    m_bAttachShown = TRUE;
    // The window is resized before the list is shown, so the list appears already in place under
    // the controls.
    ResizeForAttachList();
    m_pAttachList->show();
}

void CWspDlg::ResizeForAttachList()
{
    // The window keeps a fixed size: kWidth by kHeight plus the list's height, which counts as 0
    // while the list is hidden.
    const int listHeight = m_bAttachShown ? m_nListHeight : 0;
    setFixedSize(kWidth, kHeight + listHeight);
    if (m_pAttachList)
        m_pAttachList->setGeometry(0, kHeight, kWidth, listHeight);
}

BOOL CWspDlg::AddAttachment(const CString& path)
{
    // Duplicates are judged by file name alone: after /a/x.txt, adding /b/x.txt is refused with a
    // message and FALSE.
    const CString name = FileName(path);
    if (m_listAttachName.Find(name) >= 0) {
        GetPrompt().MessageBox(this, LoadString(IDS_FILE_EXISTS), CString(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    ExpandAttachList();
    // The two lists stay parallel, so index i names the same file in both.
    m_listAttach.AddTail(path);
    m_listAttachName.AddTail(name);
    const QFileInfo file(ToQString(path));
    auto* item = new QTreeWidgetItem;
    item->setIcon(0, QFileIconProvider().icon(file));
    item->setText(0, ToQString(name));
    // The size is shown in whole kilobytes rounded up by one: 0 bytes gives "1K", 1500 gives "2K",
    // and 1024 gives "2K".
    item->setText(1, ToQString(StringFormat("%lldK", static_cast<long long>(file.size() / 1024 + 1))));
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setSizeHint(0, QSize(330, kAttachRowHeight));
    m_pAttachList->addTopLevelItem(item);
    // Only the first four rows add height; see kMaxGrowingRows.
    if (m_pAttachList->topLevelItemCount() < kMaxGrowingRows) {
        m_nListHeight += kAttachRowHeight;
        ResizeForAttachList();
    }
    return TRUE;
}

void CWspDlg::OnAttachFiles()
{
    // The list is shown before the dialog opens. A cancel that leaves no attachments removes it
    // again, restoring the window's plain height.
    ExpandAttachList();
    CMultiFileDialog dialog(TRUE, CString(), CString(),
                            OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kAttachFilter,
                            this);
    if (dialog.DoModal() == IDOK) {
        for (const CString& path : dialog.GetPathNames())
            AddAttachment(path);
    } else if (m_listAttach.IsEmpty()) {
        ClearAttachList();
    }
}

void CWspDlg::RemoveSelectedAttachments()
{
    if (!m_pAttachList)
        return;
    // The selection is copied first, because deleting items changes what the tree reports as
    // selected.
    const QList<QTreeWidgetItem*> selected = m_pAttachList->selectedItems();
    for (QTreeWidgetItem* item : selected) {
        const CString name = FromQString(item->text(0));
        // The list sorts its rows: they are matched to the files by name.
        const int index = m_listAttachName.Find(name);
        if (index >= 0) {
            m_listAttachName.RemoveAt(index);
            m_listAttach.RemoveAt(index);
        }
        // Deleting a QTreeWidgetItem also takes it out of the tree, so the row count below already
        // leaves it out.
        delete item;
        // The list never shrinks below the header plus one row, even when its last row is deleted.
        const int minimum = kAttachHeaderHeight + kAttachRowHeight;
        if (m_pAttachList->topLevelItemCount() < kMinShrinkingRows &&
            m_nListHeight - kAttachRowHeight >= minimum) {
            m_nListHeight -= kAttachRowHeight;
            ResizeForAttachList();
        }
    }
}

// Deletes the widget and zeroes the height, so the window returns to kHeight; a later
// ExpandAttachList builds a new list.
void CWspDlg::ClearAttachList()
{
    m_listAttach.RemoveAll();
    m_listAttachName.RemoveAll();
    delete m_pAttachList;
    m_pAttachList = nullptr;
    m_bAttachShown = FALSE;
    m_nListHeight = 0;
    ResizeForAttachList();
}

void CWspDlg::OnFilesDropped()
{
    // With no body or no dropped files, nothing happens and no list is built.
    if (!m_pBody || m_pBody->GetFileList().IsEmpty())
        return;
    ExpandAttachList();
    // Each file goes through AddAttachment, so every duplicate gets its own message and is
    // skipped.
    for (const CString& path : m_pBody->GetFileList())
        AddAttachment(path);
}

// Sums the current sizes on disk in bytes, not the K figures shown in the list. The error_code
// form does not throw; a file it cannot size adds 0. For example, 1500 and 2048 bytes give 3548.
long long CWspDlg::GetAttachTotalSize() const
{
    long long total = 0;
    for (const CString& path : m_listAttach) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path.c_str(), error);
        if (!error)
            total += static_cast<long long>(size);
    }
    return total;
}

// Help, About and the link

void CWspDlg::OnHelp()
{
    // Both help menu items open this same page under the program directory.
    const CString page = GetProgramDirectory() + "/Help/Help.htm";
    if (!QFileInfo::exists(ToQString(page))) {
        GetPrompt().MessageBox(this, "The help page " + page + " is missing.", CString(),
                               MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // When OpenLocalFile fails, the failure is reported as a missing file association.
    if (!OpenLocalFile(page))
        CHyperLink::ReportError(this, CHyperLink::kNoAssociation, page);
}

void CWspDlg::OnChangeSkin()
{
    CChangeSkin chooser(*this, *this, this);
    chooser.DoModal();
}

void CWspDlg::OnAbout()
{
    CAboutDlg about(this);
    about.DoModal();
}

void CWspDlg::OnLink()
{
    const CString address = m_skin.GetLinkURL();
    // A result of 32 or less is taken as failure and passed on to ReportError with the address.
    const int result = CHyperLink::GotoURL(address, 5);
    if (result <= 32)
        CHyperLink::ReportError(this, result, address);
}

// Services

void CWspDlg::SetMultiChatFree(BOOL free)
{
    // Stores the inverse: free TRUE makes busy FALSE. The chat button is updated right after.
    m_bMultiChatBusy = free ? FALSE : TRUE;
    UpdateChatButton();
}

void CWspDlg::UpdateChatButton()
{
    // The button is disabled only when both multi chat and private chat are busy. The menus
    // instead grey each chat item on its own.
    if (QWidget* chat = GetDlgItem(this, IDC_CHAT))
        chat->setEnabled(!(m_bMultiChatBusy && m_messenger.IsPrivateChatBusy()));
}

void CWspDlg::OnNetworkBrowse()
{
    // The window previews its selection in the recipient box; a cancel puts
    // back what the box held.
    const QString kept = m_pRecipient ? m_pRecipient->currentText() : QString();
    // The box is emptied before the dialog opens, so the dialog's preview starts from nothing.
    ClearRecipient();
    CNetworkDlg network(*this, *this, *this, this);
    // On OK the dialog's choice stays in the box. Only a cancel restores the kept text and
    // recolours the box.
    if (network.DoModal() == IDOK)
        return;
    if (m_pRecipient)
        m_pRecipient->setEditText(kept);
    UpdateRecipientColor();
}

void CWspDlg::ClearRecipient()
{
    // An absent recipient box is skipped, but the flags are cleared either way.
    if (m_pRecipient)
        m_pRecipient->setEditText(QString());
    ClearRecipientFlags();
}
