#include "app/WspDlg.h"

#include "chat/PrivateChatDlg.h"
#include "chat/ReceiveChatRequestDlg.h"
#include "chat/SendChatRequestDlg.h"

#include "app/MainFrm.h"
#include "app/OpeningTransition.h"
#include "app/OptionSheet.h"
#include "app/ProgramIcon.h"
#include "app/TypingLimit.h"
#include "appcore/LocalIdentity.h"
#include "appcore/MessageBoxFiles.h"
#include "chat/DPChatDlg.h"
#include "chat/RoomDlg.h"
#include "chatcore/DPChat.h"
#include "contactscore/AddressBookFiles.h"
#include "controls/AnimateCtrl.h"
#include "controls/NewButton.h"
#include "controls/NewComboBox.h"
#include "controls/NewRichEdit.h"
#include "core/FileExceptionText.h"
#include "core/ProgramDirectory.h"
#include "messenger/Messenger.h"
#include "platform/base/Color.h"
#include "platform/base/Directories.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Network.h"
#include "platform/base/Profile.h"
#include "platform/base/TextField.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Sound.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "transfer/EmailFileProgressDlg.h"
#include "transfer/FileProgressDlg.h"
#include "transfer/FileTransferDlg.h"
#include "transfercore/EmailMessage.h"
#include "transfercore/FTPClient.h"
#include "transfercore/FTPServer.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTreeWidget>

#if TW_TEST_HOOKS
#include "app/TestControl.h"
#endif

#include <algorithm>
#include <array>
#include <cstdio>

// Which pictures a skinned button takes: the toolbar strips (up, down, down
// again for disabled, hover), the link strip or the stamp strip.
struct CWspDlg::ButtonLayout
{
    enum Images
    {
        Toolbar,
        Link,
        Stamp
    };
    int id;
    const char* caption;
    CRect rect;
    Images images;
    int up;
    int down;
    int disabled;
    int hover;
    UINT tip; // 0: none
};

CWspDlg::CWspDlg(CMessenger& messenger, CWspSettings& settings, QWidget* parent)
    : CSkinnedDialog(parent), m_messenger(messenger), m_settings(settings)
{
    setWindowIcon(LoadProgramIcon());
    setFixedSize(kWidth, kHeight);
    m_arrangement.ReadFlags();
    m_arrangement.SetSendWindow(this);
    // The system name is kept for the peers that ask; no system here needs
    // the 3-D border switched off.
    m_strOSName = GetOSName();
    m_skin.Load(m_settings.m_strSkinFileName, m_settings.m_strSkinDirectory);

    OnMessage(WM_WSP_ARE_YOU_RUNNING, [](const CUserMessage&) { return kRunningAnswer; });
    OnMessage(WM_WSP_BRING_TO_FRONT, [this](const CUserMessage&) {
        m_arrangement.BringToFront();
        return LRESULT(0);
    });
    OnMessage(WM_RECEIVE_WINDOW_CLOSED, [this](const CUserMessage&) {
        // The window deletes itself; only the pointer is forgotten here.
        m_pReceiveDlg = nullptr;
        return LRESULT(0);
    });
    m_messenger.AddListener(this);
    // Senders in the address book or among the buddies keep most of the
    // received list's room for themselves.
    m_messenger.SetKnownSenders([this](const CString& address) { return m_knownSenders.IsKnown(address); });
    RegisterPrivateChatHandlers();
    RegisterMultiChatHandlers();
    OnMessage(WM_EDIT_PRINT, [this](const CUserMessage&) {
        OnPrintMessage();
        return LRESULT(0);
    });
    RegisterMenus();
    // Files dropped on the body are attached.
    OnMessage(WM_EDIT_FILES_DROPPED, [this](const CUserMessage&) {
        OnFilesDropped();
        return LRESULT(0);
    });
    m_router.SetNameLookup([this](const CString& name) { return LookupAddress(name); });
}

CWspDlg::~CWspDlg()
{
    FinishTransition();
    CloseMultiChat();
    // The windows this one owns go before the transports that feed them.
    delete m_pReceiveDlg.data();
    delete m_pBuddyDlg.data();
    delete m_pConfirmDlg.data();
    delete m_pFileProgressDlg.data();
    delete m_pEmailProgressDlg.data();
    delete m_pPrivateChatDlg.data();
    delete m_pSendChatRequestDlg.data();
    delete m_pReceiveChatRequestDlg.data();
    m_settings.SaveAddressSetting();
    // The frame goes with the send window: it removes the tray icon.
    CloseFrame();
    m_messenger.RemoveListener(this);
    m_messenger.SetKnownSenders({});
}

int CWspDlg::DoModal()
{
    m_bEnded = false;
    if (!CreateModeless())
        return -1;
    if (m_bEnded)
        return result();
    QEventLoop loop;
    m_pLoop = &loop;
    const int code = loop.exec();
    m_pLoop = nullptr;
    return code;
}

void CWspDlg::done(int code)
{
    FinishTransition();
    CSkinnedDialog::done(code);
    m_bEnded = true;
    if (m_pLoop)
        m_pLoop->exit(code);
    CloseFrame();
}

void CWspDlg::OnCancel()
{
    // The window was closed another way than by the tray menu: the program ends.
    if (m_pStampAnimation)
        m_pStampAnimation->Close();
    EndDialog(IDCANCEL);
}

void CWspDlg::OnDestroy()
{
    FinishTransition();
}

bool CWspDlg::SetPersonalInfo(const CString& name, const CString& company, const CString& email,
                              const CString& smtp)
{
    const bool written = m_settings.SetPersonalInfo(name, company, email, smtp);
    if (m_pName)
        m_pName->setText(ToQString(m_settings.m_strFullName));
    return written;
}

void CWspDlg::CloseFrame()
{
    if (CMainFrm* frame = m_arrangement.GetMainFrame())
        frame->OnClose();
}

// Creation

int CWspDlg::OnCreate()
{
    m_pTitle = new CNewRichEdit(this);
    SetDlgCtrlID(m_pTitle, IDC_TITLE);
    m_pTitle->setGeometry(15, 15, 190, 20);
    m_pTitle->SetMultiLine(false);
    m_pTitle->LimitText(60);
    m_pTitle->setFrameShape(QFrame::NoFrame);
    m_pTitle->document()->setDocumentMargin(2);
    // Files are attached by dropping them on the body only.
    m_pTitle->setAcceptDrops(false);
    m_pTitle->viewport()->setAcceptDrops(false);
    m_pTitle->installEventFilter(this);

    m_pBody = new CNewRichEdit(this);
    SetDlgCtrlID(m_pBody, IDC_BODY);
    m_pBody->setGeometry(15, 35, 190, 150);
    m_pBody->SetMultiLine(true);
    m_pBody->LimitText(1800);
    m_pBody->setFrameShape(QFrame::NoFrame);
    m_pBody->setAcceptDrops(true);

    m_pRecipient = new CNewComboBox(this);
    SetDlgCtrlID(m_pRecipient, IDC_RECIPIENT);
    m_pRecipient->setGeometry(295, 160, 100, 18);
    // The box takes a recipient of any length, an e-mail address of 254
    // characters as well as a computer name, and never cuts what is typed:
    // a recipient that cannot exist is told at the send, not sent to.
    m_pRecipient->setFrame(false);
    m_pRecipient->installEventFilter(this);
    m_pRecipient->lineEdit()->installEventFilter(this);
    // Editing or picking the recipient forgets where the old one came from.
    connect(m_pRecipient->lineEdit(), &QLineEdit::textEdited, this, [this] { ClearRecipientFlags(); });
    connect(m_pRecipient, &QComboBox::activated, this, [this] { ClearRecipientFlags(); });

    m_pName = new QLineEdit(this);
    SetDlgCtrlID(m_pName, IDC_NAME);
    m_pName->setGeometry(295, 138, 100, 18);
    m_pName->setAlignment(Qt::AlignCenter);
    m_pName->setValidator(new CTypingLimit(m_pName, 15));
    m_pName->setFrame(false);
    m_pName->installEventFilter(this);

    // Who this copy is to its peers, as the application opened the messenger.
    m_strComputerName = m_messenger.GetComputerName();
    m_strOwnIP = m_messenger.GetOwnIP();

    FillRecipientHistory();
    CreateDirectory(m_settings.m_strDownFolder);
    // Files a reception was writing when the program last ended without
    // finishing it (a crash, a power cut) are no files.
    CFTPClient::RemoveLeftovers(m_settings.m_strDownFolder);
    return 0;
}

BOOL CWspDlg::OnInitDialog()
{
    MoveWindow(m_settings.m_rcSend.left, m_settings.m_rcSend.top, kWidth, kHeight);

    // The dialog's own font for the title, body and name; the recipient box
    // takes a narrower font of its own so that a full recipient text fits.
    QFont dialogFont = font();
    dialogFont.setPixelSize(12);
    m_pTitle->setFont(dialogFont);
    m_pBody->setFont(dialogFont);
    m_pName->setFont(dialogFont);
    m_font = QFont(QStringLiteral("MS Sans Serif"));
    m_font.setPixelSize(12);
    m_pRecipient->setFont(m_font);

    CreateButtons();
    CreateAnimations();
    SetHotRects();

    SetWindowText(this, "Tandemwisp");
    ApplyColors();
    m_pName->setText(ToQString(m_settings.m_strFullName));

    // The buddy window polls its buddies and answers the queries of other
    // copies from now on, shown or hidden. The confirm window lists the
    // receipts of the message sent last; it starts docked at its stored
    // place, under its title row.
    const CRect buddyRect = m_arrangement.GetBuddyRect();
    m_pBuddyDlg = new CBuddyListDlg(this, this, this, this, m_messenger);
    m_pBuddyDlg->SetFrameRect(buddyRect, TRUE);
    m_pBuddyDlg->Create();
    const CRect confirmRect = m_arrangement.GetConfirmRect();
    m_pConfirmDlg = new CConfirmDlg(this, this);
    m_pConfirmDlg->SetFrameRect(confirmRect, TRUE);
    m_pConfirmDlg->Create();
    m_pConfirmDlg->AddItem(LoadString(IDS_CONFIRM_TITLE_ROW), CConfirmDlg::kTitleImage);
    m_arrangement.SetBuddyWindow(m_pBuddyDlg);
    m_arrangement.SetConfirmWindow(m_pConfirmDlg);
    m_arrangement.ApplyFlags();

    m_pTitle->setFocus();
    m_bReady = TRUE;
#if TW_TEST_HOOKS
    CTestControl::StartIfEnabled(this);
#endif
    return TRUE;
}

void CWspDlg::CreateButtons()
{
    const CRect link = m_skin.GetLinkRect();
    const ButtonLayout layouts[] = {
        {IDC_ADDRESS, "Address", {272, 164, 292, 184}, ButtonLayout::Toolbar, 9, 10, -1, 9, IDS_ADDRESS_TIP},
        {IDC_HIDE, "Hide", {377, 8, 397, 28}, ButtonLayout::Toolbar, 4, 5, -1, 4, IDS_HIDE_TIP},
        {IDC_MAILBOX, "Mailbox", {331, 8, 351, 28}, ButtonLayout::Toolbar, 2, 2, -1, 2, IDS_MAILBOX_TIP},
        {IDC_AUTOWRITE,
         "AutoWrite",
         {311, 8, 331, 28},
         ButtonLayout::Toolbar,
         1,
         1,
         -1,
         1,
         IDS_AUTOWRITE_TIP},
        {IDC_LINK, "Link", link, ButtonLayout::Link, 0, 2, -1, 1, 0},
        {IDC_USERSTATE,
         "UserState",
         {291, 8, 311, 28},
         ButtonLayout::Toolbar,
         0,
         0,
         -1,
         0,
         IDS_USERSTATE_TIP},
        {IDC_SENDSTAMP, "SendStamp", {335, 35, 399, 100}, ButtonLayout::Stamp, 0, 1, -1, 0, IDS_SEND_TIP},
        {IDC_CHAT, "Chat", {351, 8, 371, 28}, ButtonLayout::Toolbar, 3, 3, 4, 3, IDS_CHAT_TIP},
        {IDC_LOCK, "Lock", {240, 8, 260, 28}, ButtonLayout::Toolbar, 11, 12, -1, 11, IDS_LOCK_TIP},
        {IDC_FILETRANSFER,
         "FileTransfer",
         {220, 8, 240, 28},
         ButtonLayout::Toolbar,
         10,
         11,
         -1,
         10,
         IDS_ATTACH_TIP},
    };
    for (const ButtonLayout& layout : layouts) {
        auto* button = new CNewButton(layout.caption, this);
        SetDlgCtrlID(button, layout.id);
        button->setGeometry(layout.rect.ToQRect());
        button->setAutoDefault(false);
        button->setDefault(false);
        if (layout.tip != 0)
            button->setToolTip(ToQString(LoadString(layout.tip)));
        SkinButton(button, layout);
        m_buttons.push_back(button);
    }
    ConnectButtons();
}

void CWspDlg::SkinButton(CNewButton* button, const ButtonLayout& layout)
{
    switch (layout.images) {
    case ButtonLayout::Toolbar:
        button->SetImages(m_skin.GetButtonUpImage(), m_skin.GetButtonDownImage(), m_skin.GetButtonDownImage(),
                          m_skin.GetButtonHoverImage(), 20, 20, layout.up, layout.down, layout.disabled,
                          layout.hover);
        break;
    case ButtonLayout::Link: {
        const CDib* link = m_skin.GetLinkButtonImage();
        const CRect rect = m_skin.GetLinkRect();
        button->SetImages(link, link, link, link, rect.Width(), rect.Height(), layout.up, layout.down,
                          layout.disabled, layout.hover);
        break;
    }
    case ButtonLayout::Stamp: {
        const CDib* stamp = m_skin.GetStampButtonImage();
        button->SetImages(stamp, stamp, stamp, stamp, 64, 65, layout.up, layout.down, layout.disabled,
                          layout.hover);
        break;
    }
    }
    button->update();
}

void CWspDlg::CreateAnimations()
{
    m_pStampAnimation = new CAnimateCtrl(this);
    SetDlgCtrlID(m_pStampAnimation, IDC_STAMP_ANIMATION);
    m_pStampAnimation->setGeometry(m_rcStamp.ToQRect());
    m_pStampAnimation->SetAutoPlay(true);
    m_pStampAnimation->Open(m_settings.m_strSendStampPath);
    m_pStampAnimation->show();

    m_pUserStateAnimation = new CAnimateCtrl(this);
    SetDlgCtrlID(m_pUserStateAnimation, IDC_USERSTATE_ANIMATION);
    m_pUserStateAnimation->setGeometry(m_rcUserState.ToQRect());
    m_pUserStateAnimation->Open(m_settings.m_strSkinDirectory + "AutoReply.mmc");
    PlayUserStateAnimation(m_messenger.GetReceiveMode() != PopupPacket::kNormal);
}

void CWspDlg::PlayUserStateAnimation(bool play)
{
    if (!m_pUserStateAnimation)
        return;
    // While it stands still the user-state button beneath it shows instead.
    if (play) {
        m_pUserStateAnimation->Play();
        m_pUserStateAnimation->show();
    } else {
        m_pUserStateAnimation->Stop();
        m_pUserStateAnimation->hide();
    }
}

void CWspDlg::SetHotRects()
{
    m_rcStampScreen = m_rcStamp;
    m_rcStampScreen.OffsetRect(m_settings.m_rcSend.left, m_settings.m_rcSend.top);
    m_rcUserStateScreen = m_rcUserState;
    m_rcUserStateScreen.OffsetRect(m_settings.m_rcSend.left, m_settings.m_rcSend.top);
}

void CWspDlg::FillRecipientHistory()
{
    // The list only shows the history kept in the settings.
    m_pRecipient->clear();
    for (const CString& entry : m_settings.m_listRecent)
        m_pRecipient->addItem(ToQString(entry));
    m_pRecipient->setCurrentIndex(-1);
    m_pRecipient->setEditText(QString());
}

// Skin

void CWspDlg::LoadSkinButtons()
{
    SkinLinkButton();
    if (auto* stampButton = dynamic_cast<CNewButton*>(GetDlgItem(this, IDC_SENDSTAMP)))
        SkinButton(stampButton, {IDC_SENDSTAMP, "SendStamp", m_rcStamp, ButtonLayout::Stamp, 0, 1, -1, 0, 0});
    // The toolbar buttons keep their cells; only their pictures change.
    const std::pair<int, std::array<int, 4>> toolbar[] = {
        {IDC_ADDRESS, {9, 10, -1, 9}},  {IDC_HIDE, {4, 5, -1, 4}},
        {IDC_MAILBOX, {2, 2, -1, 2}},   {IDC_AUTOWRITE, {1, 1, -1, 1}},
        {IDC_USERSTATE, {0, 0, -1, 0}}, {IDC_CHAT, {3, 3, 4, 3}},
        {IDC_LOCK, {11, 12, -1, 11}},   {IDC_FILETRANSFER, {10, 11, -1, 10}},
    };
    for (const auto& [id, cells] : toolbar) {
        if (auto* button = dynamic_cast<CNewButton*>(GetDlgItem(this, id)))
            SkinButton(button,
                       {id, "", {}, ButtonLayout::Toolbar, cells[0], cells[1], cells[2], cells[3], 0});
    }
    // The received window draws its buttons from the same pictures.
    if (m_pReceiveDlg)
        m_pReceiveDlg->ApplySkin();
    update();
}

void CWspDlg::SkinLinkButton()
{
    if (auto* button = dynamic_cast<CNewButton*>(GetDlgItem(this, IDC_LINK))) {
        const CRect link = m_skin.GetLinkRect();
        button->setGeometry(link.ToQRect());
        SkinButton(button, {IDC_LINK, "Link", link, ButtonLayout::Link, 0, 2, -1, 1, 0});
    }
}

bool CWspDlg::ChangeSkin(const CString& skinFile, const SKININFO& info)
{
    CString refusal;
    if (!CSkinFile::CheckSkinDirectory(skinFile, info, refusal)) {
        AfxMessageBox(refusal + "\nThe current skin stays.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CWspSettings& s = m_settings;
    s.m_strSkinFileName = skinFile;
    // Skins live in the program directory's "Skin" folder, spelt as the
    // default skin is installed (file names are case-sensitive here).
    s.m_strSkinDirectory = GetProgramDirectory() + "/Skin/" + info.directory;
    if (s.m_strSkinDirectory.Right(1) != "/")
        s.m_strSkinDirectory += "/";
    s.m_strSkinVersion = "3.0";
    s.m_strSendBmpPath = s.m_strSkinDirectory + "Send.bmp";
    s.m_strReceiveBmpPath = s.m_strSkinDirectory + "Receive.bmp";
    s.m_strNetworkBmpPath = s.m_strSkinDirectory + "Network.bmp";
    s.m_strSendStampPath = s.m_strSkinDirectory + "SendStamp.mmc";
    s.m_strReceiveStampPath = s.m_strSkinDirectory + "ReceiveStamp.mmc";
    s.m_strBellMmcPath = s.m_strSkinDirectory + "Bell.mmc";

    if (!s.SaveSkin())
        AfxMessageBox("The skin chosen could not be stored in " + CWspSettings::GetSettingsPath() +
                          "; the next start shows the skin before.",
                      MB_OK | MB_ICONEXCLAMATION);

    // The skin's colours come from its file, which the record was read from.
    m_skin.Load(s.m_strSkinFileName, s.m_strSkinDirectory);
    LoadSkinButtons();
    if (m_pStampAnimation)
        m_pStampAnimation->Open(s.m_strSendStampPath);
    if (m_pUserStateAnimation) {
        m_pUserStateAnimation->Open(s.m_strSkinDirectory + "AutoReply.mmc");
        PlayUserStateAnimation(m_messenger.GetReceiveMode() != PopupPacket::kNormal);
    }
    update();
    return true;
}

QImage CWspDlg::SendBackground() const
{
    if (m_skin.GetSendBackground()->IsLoaded())
        return m_skin.GetSendBackground()->GetImage().convertToFormat(QImage::Format_RGB32);
    QImage plain(kWidth, kHeight, QImage::Format_RGB32);
    plain.fill(palette().color(QPalette::Window));
    return plain;
}

void CWspDlg::ApplyColors()
{
    const auto apply = [](CNewRichEdit* edit, const CString& background, const CString& text) {
        if (!edit)
            return;
        const QColor textColor = ToQColor(ColorFromText(text));
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, ToQColor(ColorFromText(background)));
        palette.setColor(QPalette::Text, textColor);
        edit->setPalette(palette);
        QTextCharFormat format;
        format.setForeground(textColor);
        format.setFontWeight(QFont::Normal);
        format.setFontUnderline(false);
        QTextCursor all(edit->document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(format);
        edit->mergeCurrentCharFormat(format);
    };
    apply(m_pTitle, m_settings.m_strSendTitleBkg, m_settings.m_strSendTitleFont);
    apply(m_pBody, m_settings.m_strSendTextBkg, m_settings.m_strSendTextFont);
}

COLORREF CWspDlg::GetChatTextColor() const
{
    return ColorFromText(m_settings.m_strChatFont);
}

COLORREF CWspDlg::GetChatBackgroundColor() const
{
    return ColorFromText(m_settings.m_strChatBackground);
}

// Showing and the opening transition

void CWspDlg::setVisible(bool visible)
{
    const bool first = visible && IsWindow() && !m_bFirstPaintDone;
    if (first) {
        if (!OnFirstShow())
            return;
        // What the screen shows where the window opens is the transition's old picture.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            m_screenBefore = screen->grabWindow(0, x() - area.x(), y() - area.y(), kWidth, kHeight).toImage();
        }
    }
    CSkinnedDialog::setVisible(visible);
    if (first && m_settings.m_nOpenType != 4)
        PlayTransition(this, 1, m_settings.m_nOpenType, TRUE);
}

bool CWspDlg::OnFirstShow()
{
    m_bFirstPaintDone = TRUE;
    if (m_settings.m_nSendCheck != 0)
        PlayWaveAsync(m_settings.m_strSendPath);
    if (m_arrangement.IsStartHidden()) {
        // Started minimised: only the tray icon shows.
        m_arrangement.ShowSendWindow(FALSE);
        m_arrangement.ShowBuddyWindow(FALSE);
        return false;
    }
    return true;
}

void CWspDlg::PlayTransition(QWidget* window, int pauseMs, int effect, BOOL sendImage,
                             std::function<void()> done)
{
    FinishTransition();
    QImage picture;
    if (sendImage) {
        picture = SendBackground();
    } else {
        picture = m_skin.GetReceiveBackground()->GetImage();
        if (picture.isNull())
            picture = SendBackground();
    }
    const QImage before = window == this ? m_screenBefore : QImage();
    // A speed outside 1 to 10 would make the steps never reach the edge.
    const int speed = std::clamp(m_settings.m_nOpenSpeed, 1, 10);
    m_pTransition = std::make_unique<COpeningTransition>(before, picture, effect, speed);
    m_pTransition->Start(window, pauseMs, [window, done = std::move(done)] {
        window->update();
        if (done)
            done();
    });
}

bool CWspDlg::IsTransitionRunning() const
{
    return m_pTransition && m_pTransition->IsRunning();
}

void CWspDlg::FinishTransition()
{
    if (m_pTransition && m_pTransition->IsRunning())
        m_pTransition->Finish();
}

void CWspDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintSkinBackground(painter, m_skin.GetSendBackground(), rect(), palette().color(QPalette::Window));
}

void CWspDlg::showEvent(QShowEvent* event)
{
    CSkinnedDialog::showEvent(event);
    // Each time the window shows, the user writes the title first.
    if (m_pTitle && !event->spontaneous())
        m_pTitle->setFocus();
}

// Moving, mouse and keys

void CWspDlg::moveEvent(QMoveEvent* event)
{
    CSkinnedDialog::moveEvent(event);
    if (!m_bReady)
        return;
    const int x = event->pos().x();
    const int y = event->pos().y();
    // Docked buddy and confirm windows follow by the same distance.
    const int dx = x - m_settings.m_rcSend.left;
    const int dy = y - m_settings.m_rcSend.top;
    if (m_pBuddyDlg && m_pBuddyDlg->IsWindow() && m_pBuddyDlg->IsDocked() && (dx != 0 || dy != 0)) {
        CRect frame = m_pBuddyDlg->GetFrameRect();
        frame.OffsetRect(dx, dy);
        m_pBuddyDlg->SetFrameRect(frame, TRUE);
        m_pBuddyDlg->MoveWindow(frame);
    }
    if (m_pConfirmDlg && m_pConfirmDlg->IsWindow() && m_pConfirmDlg->IsDocked() && (dx != 0 || dy != 0)) {
        CRect frame = m_pConfirmDlg->GetFrameRect();
        frame.OffsetRect(dx, dy);
        m_pConfirmDlg->SetFrameRect(frame, TRUE);
        m_pConfirmDlg->MoveWindow(frame);
    }
    m_rcStampScreen = m_rcStamp;
    m_rcStampScreen.OffsetRect(x, y);
    m_rcUserStateScreen = m_rcUserState;
    m_rcUserStateScreen.OffsetRect(x, y);
    m_settings.m_rcSend = {x, y, x + kWidth, y + kHeight};
}

void CWspDlg::StartDockDrag()
{
    const QPoint at = pos();
    m_settings.m_rcSend = {at.x(), at.y(), at.x() + kWidth, at.y() + kHeight};
    // The buddy and confirm windows record where they stand (and whether
    // they are docked) before the send window moves away from them.
    if (m_pBuddyDlg && m_pBuddyDlg->IsWindow())
        m_pBuddyDlg->Reposition();
    if (m_pConfirmDlg && m_pConfirmDlg->IsWindow())
        m_pConfirmDlg->Reposition();
}

void CWspDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CSkinnedDialog::mousePressEvent(event);
        return;
    }
    const CPoint at(event->position().toPoint().x(), event->position().toPoint().y());
    if (m_rcStamp.PtInRect(at)) {
        OnSend();
        return;
    }
    if (m_rcUserState.PtInRect(at)) {
        OnUserState();
        return;
    }
    // Anywhere else on the body the window is dragged.
    StartDockDrag();
    StartDrag(*event);
}

void CWspDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes the window; Return never presses a button.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        CSkinnedDialog::keyPressEvent(event);
    }
}

bool CWspDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete && watched == m_pAttachList) {
            RemoveSelectedAttachments();
            return true;
        }
        if (key == Qt::Key_Escape)
            return true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return in the recipient field sends; in the body it starts a
            // new line; anywhere else it does nothing.
            if (m_pRecipient && (watched == m_pRecipient || watched == m_pRecipient->lineEdit()))
                OnSend();
            return true;
        }
    }
    return CSkinnedDialog::eventFilter(watched, event);
}

// Recipient

void CWspDlg::ClearRecipientFlags()
{
    m_router.ClearSelection();
    UpdateRecipientColor();
}

void CWspDlg::UpdateRecipientColor()
{
    if (!m_pRecipient)
        return;
    // Blue for a recipient picked from the address book, the buddy window or
    // a reply; red for one picked by browsing the network; black when typed.
    COLORREF color = RGB(0, 0, 0);
    if (m_router.GetTextKind() == CRecipientRouter::kPicked)
        color = RGB(0, 0, 255);
    else if (m_router.GetTextKind() == CRecipientRouter::kNetwork)
        color = RGB(255, 0, 0);
    QPalette palette = m_pRecipient->lineEdit()->palette();
    palette.setColor(QPalette::Text, ToQColor(color));
    palette.setColor(QPalette::Base, Qt::white);
    m_pRecipient->lineEdit()->setPalette(palette);
}

// Services for the other windows

void CWspDlg::AddPersonToAddressBook(const CString& name, const CString& ip)
{
    // A person the book holds with that name and address is not added again:
    // a second one would only make every message to the name ask which of
    // two identical rows is meant.
    const ADDRPERSON person = CAddressBookFiles::MakeBuddyPerson(name, ip);
    std::vector<ADDRPERSON> persons;
    CAddressBookFiles::ReadPersons(persons);
    const bool known = std::any_of(persons.begin(), persons.end(), [&person](const ADDRPERSON& held) {
        return held.GetName() == person.GetName() && held.GetIP() == person.GetIP();
    });
    if (!known)
        CAddressBookFiles::AppendPerson(person);
}

void CWspDlg::SendToBuddy(const CString& name, const CString& ip)
{
    // Only whether the name is known matters here: with several persons of
    // that name the book knows it already, so no one is asked to choose.
    const CString address = CAddressBookFiles::LookupName(
        name, [](const std::vector<CString>&, const std::vector<CString>&) { return 0; });
    if (address == CAddressBookFiles::kNotFound)
        AddPersonToAddressBook(name, ip);
    m_router.SelectBuddy(name, ip);
    if (m_pRecipient)
        m_pRecipient->setEditText(ToQString(name));
    UpdateRecipientColor();
    m_arrangement.BringToFront();
}

void CWspDlg::OnOption()
{
    // The sheet shows the settings of this run: reading the file again would
    // put its older window flags and recent recipients over them.
    COptionSheet sheet(m_settings, this);
    if (sheet.DoModal() != IDOK)
        return;
    CWspSettings& s = m_settings;
    sheet.Store(s);
    // The 3D border changes on the windows that stand now.
    if (m_pConfirmDlg)
        m_pConfirmDlg->SetSkinned(s.m_n3DBorderCheck != 0 ? TRUE : FALSE);
    if (m_pBuddyDlg)
        m_pBuddyDlg->SetSkinned(s.m_n3DBorderCheck != 0 ? TRUE : FALSE);
    if (m_pRoomDlg)
        m_pRoomDlg->SetSkinned(s.m_n3DBorderCheck != 0 ? TRUE : FALSE);
    if (m_pDPChatDlg)
        m_pDPChatDlg->SetSkinned(s.m_n3DBorderCheck != 0 ? TRUE : FALSE);
    if (m_pPrivateChatDlg)
        m_pPrivateChatDlg->SetSkinned(s.m_n3DBorderCheck != 0 ? TRUE : FALSE);
    // A lower capacity drops the oldest stored messages now.
    CMessageBoxFiles(CMessageBoxFiles::sentBox).ApplyCapacity(s.m_nSentMessageNumber);
    CMessageBoxFiles(CMessageBoxFiles::receivedBox).ApplyCapacity(s.m_nReceivedMessageNumber);
    ApplyColors();
    if (m_pName)
        m_pName->setText(ToQString(s.m_strFullName));
    if (!s.SaveSettings())
        AfxMessageBox("The options could not be stored in " + CWspSettings::GetSettingsPath() +
                          "; they hold until the program ends.",
                      MB_OK | MB_ICONEXCLAMATION);
}
