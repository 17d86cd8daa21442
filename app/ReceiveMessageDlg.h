#pragma once

#include "appcore/SenderBookPolicy.h"
#include "controls/Dib.h"
#include "messenger/MessengerEvents.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/Rect.h"
#include "platform/ui/SkinnedDialog.h"

#include <QFont>

#include <memory>

class CAnimateCtrl;
class CNewButton;
class CNewRichEdit;
class CSwitcherWnd;
class CMessenger;
class CWSPMessageData;
class CGradientProgressCtrl;
class QTreeWidget;
class CMessageDraft;
class CReceivedMessages;
class CSkinSettings;
class CWindowPlacement;
class QKeyEvent;
class QLabel;
class QMenu;

// The strip asks the received window to show the message of a 0-based index
// (wParam).
inline constexpr UINT WM_SELECT_MESSAGE = WM_USER + 139;
// The received window tells its owner that it has destroyed itself (its last
// message was deleted or stored). The window object deletes itself once
// control is back in the event loop; the owner only forgets its pointer.
inline constexpr UINT WM_RECEIVE_WINDOW_CLOSED = WM_USER + 160;

// The skinned window in which received pop-up messages are read, one at a
// time, with a counter, a strip of numbered buttons and arrows. It shows the
// records of the send window's received list and removes a record from that
// list when the user deletes or stores it. There is at most one; the send
// window creates it for the first message and calls ShowLatest for the others.
// The files of a message arrive through the messenger: the window shows the
// figures of its file events and asks it to stop or refuse a reception.
class CReceiveMessageDlg : public CSkinnedDialog, private CMessengerEvents
{
    Q_OBJECT

public:
    // Control ids.
    static constexpr int IDC_TITLE = 110;
    static constexpr int IDC_BODY = 1003;
    static constexpr int IDC_COUNTER = 121;
    static constexpr int IDC_TIME = 117;
    static constexpr int IDC_FROM = 109;
    static constexpr int IDC_TO = 1005;
    static constexpr int IDC_PREVIOUS = 118;
    static constexpr int IDC_NEXT = 120;
    static constexpr int IDC_STORE = 126;
    static constexpr int IDC_DELETE = 116;
    static constexpr int IDC_REPLY = 197;
    static constexpr int IDC_STAMP_ANIMATION = 124;
    static constexpr int IDC_NEW_ANIMATION = 186;

    // Context-menu commands.
    static constexpr UINT ID_REPLY = 32786;
    static constexpr UINT ID_STORE = 32787;
    static constexpr UINT ID_DELETE = 32788;
    static constexpr UINT ID_PRINT = 32861;
    static constexpr UINT ID_PASSWORD = 32805;
    static constexpr UINT ID_ADD_TO_ADDRESSBOOK = 32806;

    // Where the window first stands, and its size when the skin has no
    // "Receive.bmp".
    static constexpr int kLeft = 200;
    static constexpr int kTop = 200;
    static constexpr int kDefaultWidth = 410;
    static constexpr int kDefaultHeight = 200;

    // owner holds the received messages; the window draws with settings'
    // skin, answers through draft, opens with placement's transition and
    // shows the messenger's file events.
    CReceiveMessageDlg(CReceivedMessages* owner, CSkinSettings* settings, CMessageDraft* draft,
                       CWindowPlacement* placement, CMessenger& messenger);
    ~CReceiveMessageDlg() override;

    // Builds and shows the window on the oldest received message. The window
    // owns itself from then on.
    BOOL Create();
    // A message was appended to the received list: show the newest, add its
    // strip button, sound the bell and play the new-message animation.
    void ShowLatest();
    // The send window changed its skin: take the button pictures and clips again.
    void ApplySkin();

    // Commands (buttons, context menu, keys).
    void OnPrevious();
    void OnNext();
    void OnDelete();
    void OnStore();
    void OnReply();
    void OnPrint();
    void OnShowPrivate();
    void OnAddToAddressBook();
    // Shows the message of a 0-based index (a strip button was clicked).
    void OnSelectMessage(int index);

    // What the window shows.
    CWSPMessageData* GetMessage() const { return m_pMessage; }

    static constexpr int IDC_BAR_TOTAL = 220;
    static constexpr int IDC_BAR_FILE = 221;
    static constexpr int IDC_FILE_LABEL = 222;
    static constexpr int IDC_FILE_NAME = 223;
    static constexpr int IDC_FILE_COUNT = 224;
    static constexpr int IDC_FILE_LIST = 225;
    static constexpr int kProgressHeight = 33;
    QTreeWidget* GetFileList() const { return m_pFileList; }
    bool HasProgressArea() const { return m_pBarTotal != nullptr; }
    CString GetCounterText() const { return m_strCounter; }
    CSwitcherWnd* GetSwitcher() const { return m_pSwitcher; }
    // The context menu, its items greyed as the message shown asks.
    std::unique_ptr<QMenu> CreateContextMenu();

protected:
    int OnCreate() override;
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Files of the message shown. Data of a message's files arrived; its
    // reception ended or stopped (then the progress gives way to the list of
    // the files received).
    void OnFileProgress(const CFileProgress& progress) override;
    void OnFilesEnded(const CString& messageId) override;
    // The position of the record shown in the received list; -1 when none.
    int CurrentPosition() const;
    void LoadDefaultColors();
    void ShowCurrent();
    void ShowMessageAt();
    // Shows the record at a 0-based position of the received list.
    void ShowRecord(int position, bool isNew);
    // Esc does nothing; Enter replies. True when the key was taken.
    bool HandleKey(QKeyEvent* event);
    void RemoveCurrent();
    void UpdateCounter(BOOL bNew);
    void ShowTime();
    void ShowSender();
    void CreateButtons();
    void SkinButtons();
    void OpenAnimations();
    // Stores the message shown in the received box; false when it failed.
    bool StoreInBox();
    // Whether the record is still in the received list.
    bool Contains(const CWSPMessageData* record) const;
    // Removes record (when it is still there) as the message shown.
    void RemoveRecord(CWSPMessageData* record);

    // The sender of a message, as the address book takes it.
    using Sender = CSenderBookPolicy::Sender;
    // Adds the sender to the address book when the settings ask for it, and
    // says so when a person was added.
    void AddSenderAutomatically(const Sender& sender);
    // Adds the sender as the book's policy decides, asking the user when the
    // book holds its address or its name already; true when a person was added.
    bool AddSender(const Sender& sender);
    // The sender as the window names it: user name, else computer name.
    static CString SenderName(const CWSPMessageData& message);

    void ShowProgressArea();
    void DestroyProgressArea();
    // Shows the figures of the reception of the message shown, read from
    // the messenger when none are given.
    void UpdateTransferProgress(const CFileProgress* given = nullptr);
    void FillFileList();
    void HideFileArea();
    void OnFileActivate();
    // Before a Delete or Store of a message with files: a reception still
    // running may be stopped (then the message stays, listing what came),
    // an offer not yet started is refused, files received may be removed.
    // False when the Delete or Store ends here.
    bool StopOrDiscardFiles(CWSPMessageData* record);
    // The folder that holds the files of record: the one they were stored
    // in, so that choosing another download folder later neither hides them
    // nor points at files of the same names there.
    CString FileFolderOf(const CWSPMessageData& record) const;

    CReceivedMessages* m_pOwner = nullptr;
    CSkinSettings* m_pSettings = nullptr;
    CMessageDraft* m_pDraft = nullptr;
    CWindowPlacement* m_pPlacement = nullptr;
    CMessenger& m_messenger;
    // Registered for the messenger's events, from construction until the
    // window is destroyed.
    bool m_bListening = true;
    void StopListening();
    CSwitcherWnd* m_pSwitcher = nullptr;
    CNewButton* m_pPrevious = nullptr;
    CNewButton* m_pNext = nullptr;
    CNewButton* m_pDelete = nullptr;
    CNewButton* m_pStore = nullptr;
    CNewButton* m_pReply = nullptr;
    CAnimateCtrl* m_pStampAnimation = nullptr;
    CAnimateCtrl* m_pNewAnimation = nullptr;
    CNewRichEdit* m_pTitle = nullptr;
    CNewRichEdit* m_pBody = nullptr;
    QLabel* m_pCounter = nullptr;
    QLabel* m_pTime = nullptr;
    QLabel* m_pTo = nullptr;
    QLabel* m_pFrom = nullptr;
    QFont m_font;
    // The file area below the background: progress while files arrive, then
    // the list of the files received.
    QLabel* m_pFileLabel = nullptr;
    QLabel* m_pFileName = nullptr;
    QLabel* m_pFileCount = nullptr;
    CGradientProgressCtrl* m_pBarTotal = nullptr;
    CGradientProgressCtrl* m_pBarFile = nullptr;
    QTreeWidget* m_pFileList = nullptr;
    bool m_bProgressNew = false;
    CString m_strLastFile;
    int m_nListHeight = 0;

    // The size W x H of the skin's background when the window opened.
    int m_nWidth = kDefaultWidth;
    int m_nHeight = kDefaultHeight;

    BOOL m_bPainted = FALSE;
    CString m_strCounter;
    CString m_strTo;
    CString m_strFrom;
    CString m_strTime;
    // The record shown; it belongs to the send window's received list.
    CWSPMessageData* m_pMessage = nullptr;
    // The stamp in client coordinates: clicks there reply, elsewhere drag.
    CRect m_rcStamp{335, 35, 399, 100};
};
