#pragma once

#include "app/ConfirmDlg.h"
#include "app/MainFrm.h"
#include "app/NoticeWnd.h"
#include "app/ReceiveMessageDlg.h"
#include "app/WindowArrangement.h"
#include "appcore/AnswerLimiter.h"
#include "appcore/KnownSenders.h"
#include "appcore/MessageBoxFiles.h"
#include "appcore/NetRecipient.h"
#include "appcore/PopupPacket.h"
#include "appcore/ReceiptMatcher.h"
#include "appcore/ReceivedList.h"
#include "appcore/RecipientRouter.h"
#include "appcore/WspSettings.h"
#include "buddy/BuddyListDlg.h"
#include "contactscore/AddressRecord.h"
#include "controls/Dib.h"
#include "core/WSPMessageData.h"
#include "messenger/MessengerEvents.h"
#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/base/Types.h"
#include "platform/ui/Rect.h"
#include "platform/ui/SkinnedDialog.h"
#include "services/ChatServices.h"
#include "services/MessageDraft.h"
#include "services/ReceivedMessages.h"
#include "services/SkinFile.h"
#include "services/SkinInfo.h"
#include "services/SkinSettings.h"
#include "services/WindowPlacement.h"

#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QPointer>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CAnimateCtrl;
class CDPChat;
class CDPChatDlg;
class CRoomDlg;
class CEmailFileProgressDlg;
class CFileProgressDlg;
class CFileTransferDlg;
class CMessenger;
class CReceivedList;
class CNewButton;
class CNewComboBox;
class CNewRichEdit;
class CPrivateChatDlg;
class CReceiveChatRequestDlg;
class CSendChatRequestDlg;
class COpeningTransition;
class QEventLoop;
class QTreeWidget;
class QLineEdit;

// A second copy asks whether a copy runs already; the answer is kRunningAnswer.
inline constexpr UINT WM_WSP_ARE_YOU_RUNNING = WM_USER + 108;
inline constexpr LRESULT kRunningAnswer = 0x4557CCCC;
// A second copy asks the running one to come to the front.
inline constexpr UINT WM_WSP_BRING_TO_FRONT = WM_USER + 112;

// The send window: the skinned 410 x 200 window in which the user writes a
// pop-up message. It owns the settings and (as they come) every other window
// of the program, and is one client of the messenger, which holds every
// protocol endpoint: it sends through the messenger's commands and shows its
// events (the received window, receipt lines, file progress, the private-chat
// windows). Start-up runs it with DoModal; the hidden frame owns the tray icon
// and reads and changes the window flags in the window's arrangement
// (GetArrangement). The other windows reach it through its role interfaces
// (services/), which it implements privately.
class CWspDlg : public CSkinnedDialog,
                public CSkinSettings,
                public CMessageDraft,
                public CChatServices,
                public CReceivedMessages,
                public CWindowPlacement,
                private CMessengerEvents
{
    Q_OBJECT

public:
    static constexpr int kWidth = 410;
    static constexpr int kHeight = 200;

    // Control ids.
    static constexpr int IDC_TITLE = 110;
    static constexpr int IDC_BODY = 1003;
    static constexpr int IDC_RECIPIENT = 1005;
    static constexpr int IDC_NAME = 109;
    static constexpr int IDC_ADDRESS = 101;
    static constexpr int IDC_HIDE = 245;
    static constexpr int IDC_MAILBOX = 122;
    static constexpr int IDC_AUTOWRITE = 170;
    static constexpr int IDC_LINK = 199;
    static constexpr int IDC_USERSTATE = 195;
    static constexpr int IDC_SENDSTAMP = 196;
    static constexpr int IDC_CHAT = 242;
    static constexpr int IDC_LOCK = 211;
    static constexpr int IDC_FILETRANSFER = 193;
    static constexpr int IDC_STAMP_ANIMATION = 123;
    static constexpr int IDC_USERSTATE_ANIMATION = 171;

    // The attachment list, shown below the window while files are attached.
    static constexpr int IDC_ATTACH_LIST = 218;
    // The list's height without rows (its header and border) and one row's.
    static constexpr int kAttachHeaderHeight = 20;
    static constexpr int kAttachRowHeight = 17;

    // Menus by number: the main menu (a right click on the window), the
    // user-state, lock, file-transfer and address buttons' menus and the
    // attachment list's menu.
    static constexpr UINT IDR_MAINMENU = 114;
    static constexpr UINT IDR_LOCKMENU = 365;
    static constexpr UINT IDR_FILEMENU = 366;
    static constexpr UINT IDR_ATTACHMENU = 367;
    static constexpr UINT IDR_ADDRESSMENU = 385;
    static constexpr UINT IDR_USERSTATEMENU = 477;

    // Commands of the send window's menus.
    static constexpr UINT ID_CHANGE_SKIN = 32780;
    static constexpr UINT ID_SEND = 32781;
    static constexpr UINT ID_MESSAGE_BOX = 32783;
    static constexpr UINT ID_AUTO_REPLY = 32784;
    static constexpr UINT ID_AUTO_WRITE = 32785;
    static constexpr UINT ID_ATTACH_FILES = 32789;
    static constexpr UINT ID_ADDRESS_BOOK = 32791;
    static constexpr UINT ID_LOCK_PRIVATE = 32793;
    static constexpr UINT ID_PRIVATE_MESSAGE = 32796;
    static constexpr UINT ID_TRANSFER_FILES = 32797;
    static constexpr UINT ID_ATTACH_DELETE = 32798;
    static constexpr UINT ID_ATTACH_ADD = 32800;
    static constexpr UINT ID_NETWORK_BROWSE = 32803;
    static constexpr UINT ID_SHOW_BUDDY = 32841;
    static constexpr UINT ID_SHOW_CONFIRM = 32842;
    static constexpr UINT ID_MODE_DENY = 32844;
    static constexpr UINT ID_MODE_HIDE = 32845;
    static constexpr UINT ID_STATE_DENY = 32846;
    static constexpr UINT ID_STATE_HIDE = 32847;
    static constexpr UINT ID_STATE_NORMAL = 32848;
    static constexpr UINT ID_MODE_NORMAL = 32849;
    static constexpr UINT ID_PRIVATE_CHAT = 32852;
    static constexpr UINT ID_MULTI_CHAT = 32853;
    static constexpr UINT ID_PRINT = 32859;
    static constexpr UINT ID_HELP_CONTENTS = 32862;
    static constexpr UINT ID_HELP_PAGE = 32863;
    static constexpr UINT ID_ABOUT = 32775;
    static constexpr UINT ID_OPTIONS = 32773;

    // The Chat button's menu: private chat or a chat room.
    static constexpr UINT IDR_CHATMENU = 490;
    static constexpr UINT ID_CHAT_PRIVATE = 32850;
    static constexpr UINT ID_CHAT_MULTI = 32851;

    // Takes the settings the application loaded (kept by it, and outliving
    // this window) and loads the skin pictures. The window itself is built by
    // DoModal or CreateModeless; it takes this copy's identity from the
    // messenger, which the application opened before (a messenger never
    // opened leaves the window without endpoints, as window tests build it).
    CWspDlg(CMessenger& messenger, CWspSettings& settings, QWidget* parent = nullptr);
    ~CWspDlg() override;

    // Runs the program: builds and shows the window and returns when it ends
    // (EndDialog, or the frame's "&Close"). Unlike a dialog's modal run,
    // hiding the window (its Hide button, the tray) does not end it.
    int DoModal();

    // Stores the personal information and writes it to the settings file.
    // Puts the messages kept unread at the last end back in the received
    // list, and shows them once the event loop runs.
    void RestoreUnreadMessages();
    bool SetPersonalInfo(const CString& name, const CString& company, const CString& email,
                         const CString& smtp);

    // Which windows stay on top and which show, and where they stand.
    CWindowArrangement& GetArrangement() { return m_arrangement; }
    // The messenger this window is a client of.
    CMessenger& GetMessenger() const { return m_messenger; }

    // Commands and menus.
    // Runs one command of the send window's buttons and menus.
    void OnCommand(UINT commandId);
    // The pop-up of the menu shown now, while it is open.
    QMenu* GetOpenMenu() const;
    // The send command (the stamp, Return in the recipient field).
    virtual void OnSend();

    // What the user sets up before sending.
    // The text colours and backgrounds of the title and the body.
    void ApplyColors();
    // The private-message lock and its password.
    void SetPrivateMessage(BOOL on, const CString& password = CString());
    BOOL IsPrivateMessage() const { return m_bPrivate; }
    // The messenger's receive mode (1 normal, 2 auto reply, 3 deny receiving,
    // 4 hide me), shown by the user-state clip.
    void SetReceiveMode(int mode);
    // Adds one file to the attachment list; FALSE for a name listed already.
    BOOL AddAttachment(const CString& path);
    const CStringList& GetAttachPaths() const { return m_listAttach; }
    // The sum of the attached files' sizes in bytes.
    long long GetAttachTotalSize() const;

    // What the last send left: where the recipient text came from and where a
    // send goes, the id of the message sent last (its file offer names it)
    // and its e-mail recipients, kept for the e-mail sender.
    const CRecipientRouter& GetRecipients() const { return m_router; }
    CString GetMessageId() const { return m_strMessageId; }
    const CStringList& GetMailRecipients() const { return m_listMailRecipients; }

    // The engine of the latest chat room, while there is one (the messenger's).
    CDPChat* GetDPChat() const;

    // The opening transition, and ending a running one at once (tests and the
    // window's end).
    bool IsTransitionRunning() const;
    void FinishTransition();
    // The screen rectangle of the stamp.
    CRect GetStampScreenRect() const { return m_rcStampScreen; }

    // The first showing plays the opening sound and the opening transition,
    // or leaves the window hidden when it starts minimised.
    void setVisible(bool visible) override;

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnDestroy() override;
    void done(int result) override;
    // The transition playing or played last; none before the first.
    const COpeningTransition* GetTransition() const { return m_pTransition.get(); }

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The roles the other windows take this window as (services/). They are
    // reached through the role interfaces, never on the window itself.

    // CSkinSettings: the settings, the skin and who this copy is.
    CWspSettings& GetSettings() override { return m_settings; }
    // The current skin: its pictures, colours and link button, read at
    // construction and at each skin change, shared with the other windows.
    const CSkinFile& GetSkin() const override { return m_skin; }
    // Applies a skin chosen in the skin chooser: its pictures, clips, link
    // button and colours, and stores the choice in the settings file. A skin
    // whose file names no folder, or a folder outside the skin folder, is
    // refused with a message box and the current skin stays (false).
    bool ChangeSkin(const CString& skinFile, const SKININFO& info) override;
    BOOL Get3DBorder() const override { return m_settings.m_n3DBorderCheck != 0 ? TRUE : FALSE; }
    CString GetOwnIP() const override { return m_strOwnIP; }
    CString GetComputerName() const override { return m_strComputerName; }
    CString GetFullName() const override { return m_settings.m_strFullName; }
    int GetReceiveMode() const override;

    // CMessageDraft: the message being written and its recipients.
    bool HasDraft() const override;
    void GetDraft(CString& title, CString& body) const override;
    void SetDraft(const CString& title, const CString& body) override;
    void StartReply(const CString& ip, const CString& recipientName, const CString& title) override;
    void ComposeInvitation(const CString& name, const CString& room) override;
    // Recipients picked in the address book ("-(GROUP)-" for more than one)
    // and in the network browser ("-<GROUP>-" for more than one).
    void SetAddressBookRecipients(const std::vector<ADDRPERSON>& persons) override;
    void SetNetworkRecipients(const CStringList& computers) override;
    void ShowRecipientText(const CString& text) override;
    void SendToBuddy(const CString& name, const CString& ip) override;
    void AddPersonToAddressBook(const CString& name, const CString& ip) override;

    // CChatServices: the private-chat handshake (a request answered by
    // accept, reject or busy, withdrawn by cancel, ended by either side; the
    // answers act only on the window they belong to, and only when they come
    // from its peer's address) and the chat rooms (app/WspDlgMultiChat.cpp).
    void RequestPrivateChat(const CString& name, const CString& ip) override;
    void CancelChatRequest(const CString& ip) override;
    void AcceptChatRequest(const CString& name, const CString& ip) override;
    void RejectChatRequest(const CString& ip) override;
    void SendChatNotification(UINT message) override;
    void SetChatRoom(const CString& room, const CString& nickName) override;
    CString GetChatRoom() const override { return m_strChatRoom; }
    CString GetChatNickName() const override { return m_strChatNickName; }
    // Chat engines report whether they are free; the Chat button is grey
    // only while both are busy.
    void SetMultiChatFree(BOOL free) override;
    void OpenMultiChat() override;
    void OnChatRoomClosed() override;
    void OnRoomListClosed() override;
    COLORREF GetChatTextColor() const override;
    COLORREF GetChatBackgroundColor() const override;

    // CReceivedMessages: the messenger's received messages, oldest first, and
    // which one the received window shows.
    CReceivedList& GetReceivedList() override;
    void OnReceiveWindowClosed() override;

    // CWindowPlacement: where the send window stands, the companion windows
    // shown through the arrangement, and the opening transition.
    CRect GetSendWindowRect() const override { return GetWindowRect(); }
    void ShowBuddyWindow(BOOL show) override { m_arrangement.ShowBuddyWindow(show); }
    void ShowConfirmWindow(BOOL show) override { m_arrangement.ShowConfirmWindow(show); }
    // Plays the opening transition over window (the send window, or the
    // received-message window with sendImage FALSE), then calls done. The
    // speed comes from the settings, taken as 1 to 10.
    void PlayTransition(QWidget* window, int pauseMs, int effect, BOOL sendImage,
                        std::function<void()> done = {}) override;

    // The window's own commands, reached through OnCommand, its buttons and
    // its menus.
    // The auto-reply command: the user picks the text to answer with in the
    // auto-reply chooser; Ok sets it and the auto-reply mode.
    void OnAutoReply();
    // The options command; it does nothing until the options sheet is built.
    void OnOption();
    // Prints the message being composed: sender name, recipient, title and
    // body. The menu's "&Print message..." and the body editor's Print.
    void OnPrintMessage();
    // The About box.
    void OnAbout();
    // The link button: the skin's address.
    void OnLink();
    // The multi-chat command: a new engine, the network it looks for rooms
    // on (the sender of an invitation from another subnet is offered), then
    // the room list.
    void OnMultiChat();
    // The Chat button's menu and the chooser of whom to call.
    void OnButtonChat();
    void OnPrivateChat();
    // The received window's Reply: the next send goes to this address.
    void SetReplyTarget(const CString& ip);
    // Commands, sending and the control tags' handlers: the window's own work,
    // reached from its buttons, menus and receivers.
    // Gives the buttons the skin's pictures again, here and in the received window.
    void LoadSkinButtons();
    // The auto-write command: the chooser fills the title and body.
    void OnAutoWrite();
    // The network window: the computers checked there become the recipients.
    void OnNetworkBrowse();
    // The messenger's events (MessengerEvents.h) that this window shows.
    void OnMessageReceived(bool fromNetwork) override;
    void OnReceivedListFull() override;
    void OnReceipt(const CString& name) override;
    void OnChatRequested(const CString& name, const CString& address) override;
    void OnChatAccepted(const CString& name, const CString& address) override;
    void OnChatBusy(const CString& name, const CString& address) override;
    void OnChatRejected(const CString& name, const CString& address) override;
    void OnChatCancelled(const CString& address) override;
    void OnChatEnded(const CString& name, const CString& address) override;
    void OnFileReceiverAnswered(const CString& name, const CString& address) override;
    void OnFileOfferRefused(const CString& address) override;
    void OnFileSendProgress(int row, int kilobytes) override;
    void OnFileSendComplete(int row) override;
    void OnFileSendClosed(int row, bool last) override;
    void OnFileReceptionFailed(const CString& messageId, const CString& text) override;
    void OnEmailProgress(long long sent, long long total) override;
    void OnEmailError(const CString& text) override;
    void OnEmailEnd() override;
    // The kinds of notice the network causes. However many come, and
    // whatever they say, at most one window per kind stands at a time.
    enum class NoticeKind
    {
        Other, // this copy's own state, such as a full received list
        FileReception,
        Email,
        ChatRejected,
        ChatEnded,
        Count
    };
    // A notice caused by the network, shown without a nested event loop: the
    // window of its kind, which counts the times its kind came again and
    // shows the newest text.
    void ShowNetworkNotice(const CString& text, NoticeKind kind = NoticeKind::Other);
    // The Chat button is grey only while both kinds of chat are busy.
    void UpdateChatButton();
    void RegisterPrivateChatHandlers();
    // Opens the private-chat window with the peer name at ip.
    void OpenPrivateChat(const CString& name, const CString& ip);
    // Destroys whichever private-chat window is open and forgets it.
    void ClosePrivateChatWindow();
    void CloseSendChatRequest();
    void CloseReceiveChatRequest();
    bool HasPrivateChatWindow() const;
    // The skin chooser.
    void OnChangeSkin();
    // The Mailbox button and the menu's "Message-&box...": the message box,
    // modal, on its received page.
    void OnMailBox();
    // Registers the send window's menus from their tables.
    static void RegisterMenus();
    // Loads menu id and sets its check marks and grey items from the
    // current state; the items are in the first pop-up (GetSubMenu 0).
    std::unique_ptr<QMenu> PrepareMenu(UINT menuId);
    // Pops menu id up at a point of the window without waiting for it; the
    // chosen item runs its command.
    void TrackMenu(UINT menuId, const QPoint& at);
    // The buttons with menus: user state, lock, file transfer, address.
    void OnUserState();
    // The lock: asks for a password twice, or takes the lock off.
    void OnPrivateMessage();
    // Attaching files: the file dialog, then each chosen file.
    void OnAttachFiles();
    void RemoveSelectedAttachments();
    // Empties the attachment list and takes it away.
    void ClearAttachList();
    // Help opens the help page of the program directory in the desktop's browser.
    void OnHelp();
    BOOL IsMultiChatBusy() const { return m_bMultiChatBusy; }
    // Clears the recipient text and where it came from.
    void ClearRecipient();
    CRect GetUserStateScreenRect() const { return m_rcUserStateScreen; }

    struct ButtonLayout;

    void CreateButtons();
    void ConnectButtons();
    // Shows the attachment list below the window when it is not shown yet.
    void ExpandAttachList();
    // The window's height follows the attachment list.
    void ResizeForAttachList();
    void OnFilesDropped();
    // A receive mode chosen from a menu; the user-state menu's also empties
    // the auto-reply message.
    void ChooseReceiveMode(int mode, bool emptyAutoReply);
    void SkinButton(CNewButton* button, const ButtonLayout& layout);
    // Puts the link button at the skin's link rectangle with its pictures.
    void SkinLinkButton();
    void CreateAnimations();
    // What the first showing does: the opening sound, then either the start
    // hidden (only the tray icon shows) or the opening transition. False when
    // the window stays hidden.
    bool OnFirstShow();
    void StartDockDrag();
    void SetHotRects();
    void PlayUserStateAnimation(bool play);
    void FillRecipientHistory();
    void ClearRecipientFlags();
    void UpdateRecipientColor();
    bool HasTray() const { return m_arrangement.HasTray(); }
    void CloseFrame();
    // The send background, or a plain picture when the skin has none.
    QImage SendBackground() const;

    CMessenger& m_messenger;
    CWspSettings& m_settings;

    CWindowArrangement m_arrangement{m_settings};
    CKnownSenders m_knownSenders;

    // State flags.
    BOOL m_bFirstPaintDone = FALSE;
    BOOL m_bReady = FALSE;

    // Where the recipient text came from and where a send goes; it also
    // colours the recipient text.
    CRecipientRouter m_router;

    // Controls (children of the window).
    CNewRichEdit* m_pTitle = nullptr;
    CNewRichEdit* m_pBody = nullptr;
    CNewComboBox* m_pRecipient = nullptr;
    QLineEdit* m_pName = nullptr;
    std::vector<CNewButton*> m_buttons;
    CAnimateCtrl* m_pStampAnimation = nullptr;
    CAnimateCtrl* m_pUserStateAnimation = nullptr;
    QFont m_font;

    // Skin.
    CSkinFile m_skin;
    std::unique_ptr<COpeningTransition> m_pTransition;
    // What was on the screen where the window opens, for the transition.
    QImage m_screenBefore;

    // Identity.
    CString m_strOSName;
    CString m_strComputerName;
    CString m_strOwnIP;

    // The stamp and user-state buttons in client and in screen coordinates.
    CRect m_rcStamp{335, 35, 399, 100};
    CRect m_rcUserState{291, 8, 311, 28};
    CRect m_rcStampScreen;
    CRect m_rcUserStateScreen;

    // Sending.
    void PlayStamp();
    // Asks the user to choose when a typed name stands in the address book
    // more than once.
    CString LookupAddress(const CString& name);
    void StoreInSentBox(const BOXRECORD& record, const CString& body);
    // A computer name that went nowhere: one notice at a time lists every
    // such name (up to kUnreachedShown), each with the times it came, until
    // it is closed.
    void OnComputerNotReached(const CString& computer) override;
    static constexpr int kUnreachedShown = 10;
    QPointer<CNoticeWnd> m_pUnreachedNotice;
    std::vector<std::pair<CString, int>> m_unreached;
    // Recipients of the send under way that cannot exist: told to the user
    // together once the send is over, and sent nothing.
    void OnRecipientRefused(const CString& recipient) override;
    CStringList m_refusedRecipients;
    // A body longer than a mailslot message carries whole, sent by name.
    void OnTooLongForMailslot() override;
    // The id of the message sent last: one per send, shared by all its
    // recipients and kept for the file offer that follows.
    CString m_strMessageId;
    BOOL m_bPrivate = FALSE;
    CString m_strPassword;
    CStringList m_listAttach;
    // The names of the attached files, in the order of m_listAttach.
    CStringList m_listAttachName;
    BOOL m_bAttachShown = FALSE;
    int m_nListHeight = 0;
    QTreeWidget* m_pAttachList = nullptr;
    BOOL m_bMultiChatBusy = FALSE;
    QPointer<CPrivateChatDlg> m_pPrivateChatDlg;
    QPointer<CSendChatRequestDlg> m_pSendChatRequestDlg;
    QPointer<CReceiveChatRequestDlg> m_pReceiveChatRequestDlg;

    // Chat rooms: the two windows of the latest multi chat, over the engine
    // the messenger keeps for it. The windows go before the engine they use
    // (CloseMultiChat).
    void CloseMultiChat();
    void RegisterMultiChatHandlers();
    QPointer<CRoomDlg> m_pRoomDlg;
    QPointer<CDPChatDlg> m_pDPChatDlg;
    CString m_strChatRoom;
    CString m_strChatNickName;
    // The menu popped up last, while it is shown.
    std::unique_ptr<QMenu> m_pOpenMenu;
    CStringList m_listMailRecipients;

    // File transfer and e-mail: the windows of the messenger's file sends.
    // After a send with attachments: the review of the recipients that
    // answered, then the offer to them and the progress window.
    void StartFileSend();
    // True (after telling the user) while a file send still runs.
    bool RefuseNewFileSend();
    // The e-mail of the send to m_listMailRecipients; false (after telling
    // the user) while an e-mail with attachments is still being sent.
    bool SendMail(const CString& title, const CString& body);
    void CloseFileProgress();
    void CloseEmailProgress();
    QPointer<CFileTransferDlg> m_pFileTransferDlg;
    QPointer<CFileProgressDlg> m_pFileProgressDlg;
    QPointer<CEmailFileProgressDlg> m_pEmailProgressDlg;

    // Receiving: the received window shows the messenger's received list.
    QPointer<CReceiveMessageDlg> m_pReceiveDlg;
    bool m_bBuildingReceiveDlg = false;
    // Shows the newest received message in the received window, making the
    // window when there is none.
    void ShowNewestReceived();
    // A burst of messages from the network is shown once, from the event loop.
    bool m_bReceivedShowPending = false;
    // The network notices standing now, by their kind.
    std::array<QPointer<CNoticeWnd>, static_cast<std::size_t>(NoticeKind::Count)> m_notices;
    QPointer<CConfirmDlg> m_pConfirmDlg;
    QPointer<CBuddyListDlg> m_pBuddyDlg;

    // The modal run of DoModal, while it lasts.
    QEventLoop* m_pLoop = nullptr;
    bool m_bEnded = false;
};
