/*
 * Runs a one-to-one chat window over a CMessenger. The constructor registers the window as a
 * listener, and the messenger calls OnChatLine and OnChatLinesDropped with what arrives. Enter in
 * the input line goes through SendText to SendChatLine, and what was actually sent comes back into
 * the transcript. Listening ends in OnDestroy, and m_bListening tells the destructor not to remove
 * the listener again. Closing, by button or by the window manager, asks the owner to end the chat;
 * the window destroys itself only when there is no owner.
 */
#include "chat/PrivateChatDlg.h"

#include "chat/PrivateChatMessages.h"
#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/ColourPicker.h"
#include "controls/Dib.h"
#include "controls/NewButton.h"
#include "controls/RichEditEx.h"
#include "core/ProgramDirectory.h"
#include "core/ReceivedText.h"
#include "core/UserMessages.h"
#include "messenger/Messenger.h"
#include "platform/base/TextField.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "services/ChatServices.h"
#include "services/SkinSettings.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kChatButtonSize = 16;
// The names before the lines: 10 points, bold.
constexpr LONG kNameHeight = 200;

} // namespace

CPrivateChatDlg::CPrivateChatDlg(const CString& peerName, const CString& peerAddress, CChatServices* owner,
                                 CSkinSettings* settings, CMessenger& messenger)
    : CChatWindow(kBandColor), m_strPeerName(peerName), m_strPeerAddress(peerAddress), m_pOwner(owner),
      m_pSettings(settings), m_messenger(messenger)
{
    SetFrameImage(1);
    SetFrameRect(CRect(100, 100, 100 + 470, 100 + 450), FALSE);
    SetMinSize(390, 350);
    SetFrameColors(0xCEEFB5, 0x9CCE63);
    SetSkinned(settings ? settings->Get3DBorder() : FALSE);
    SetDeleteOnDestroy(true);
    // The three button images are loaded once here and owned by the window; the buttons made in
    // OnCreate use them through raw pointers, so they must outlive those buttons.
    const CString dir = GetProgramDirectory() + "/";
    m_pButtonUp = std::make_unique<CDib>(dir + "ChatBtnU.img");
    m_pButtonDown = std::make_unique<CDib>(dir + "ChatBtnD.img");
    m_pButtonHover = std::make_unique<CDib>(dir + "ChatBtnH.img");
    m_messenger.AddListener(this);
}

CPrivateChatDlg::~CPrivateChatDlg()
{
    // Removes the listener only if OnDestroy has not already done so.
    if (m_bListening)
        m_messenger.RemoveListener(this);
}

void CPrivateChatDlg::OnDestroy()
{
    m_messenger.RemoveListener(this);
    m_bListening = false;
}

std::uint64_t CPrivateChatDlg::GetDroppedCount() const
{
    return m_messenger.GetChatLinesDropped();
}

int CPrivateChatDlg::OnCreate()
{
    if (CResizingDlg::OnCreate() != 0)
        return -1;

    CreateTranscript(IDC_TRANSCRIPT);
    CreateBanner(IDC_BANNER);
    CreateInput(IDC_INPUT);
    m_pInput->installEventFilter(this);

    auto makeButton = [this](int id, const char* caption, int cell) {
        auto* button = new CNewButton(caption, this);
        SetDlgCtrlID(button, id);
        button->setAutoDefault(false);
        // The third image is null with cell -1; up, down and hover use cell 0 for the maximize
        // button and cell 1 for minimize.
        button->SetImages(m_pButtonUp.get(), m_pButtonDown.get(), nullptr, m_pButtonHover.get(),
                          kChatButtonSize, kChatButtonSize, cell, cell, -1, cell);
        return button;
    };
    m_pFontMaximize = makeButton(IDC_FONT_MAXIMIZE, "FontMaximize", 0);
    m_pFontMinimize = makeButton(IDC_FONT_MINIMIZE, "FontMinimize", 1);
    connect(m_pFontMaximize, &QPushButton::clicked, this, [this] { OnFontMaximize(); });
    connect(m_pFontMinimize, &QPushButton::clicked, this, [this] { OnFontMinimize(); });

    m_pColourPicker = new CColourPicker(this);
    SetDlgCtrlID(m_pColourPicker, IDC_FONT_COLOR);
    m_pColourPicker->setAutoDefault(false);
    m_pColourPicker->setFocusPolicy(Qt::NoFocus);

    LayoutControls();
    return 0;
}

BOOL CPrivateChatDlg::OnInitDialog()
{
    CResizingDlg::OnInitDialog();
    SetWindowText(this, "Private Chat");
    if (m_pOwner)
        SetTranscriptBackground(m_pOwner->GetChatBackgroundColor());
    m_pFontMaximize->setToolTip(ToQString(LoadString(IDS_INCREASE_FONT)));
    m_pFontMinimize->setToolTip(ToQString(LoadString(IDS_DECREASE_FONT)));
    m_pColourPicker->setToolTip(ToQString(LoadString(IDS_FONT_COLOR)));
    m_pColourPicker->SetDefaultText("");
    m_pColourPicker->SetColour(RGB(255, 255, 255));

    m_pInput->setFocus();
    return TRUE;
}

void CPrivateChatDlg::LayoutControls()
{
    const int w = GetWidth();
    const int h = GetHeight();
    // place takes edges and turns them into a size: at w 390 and h 350 the transcript runs from
    // (24, 24) to (366, 272), which is 342 by 248.
    auto place = [](QWidget* control, int left, int top, int right, int bottom) {
        if (control)
            control->setGeometry(left, top, right - left, bottom - top);
    };
    place(m_pTranscript, 24, 24, w - 24, h - 78);
    place(m_pBanner, 12, h - 64, w - 10, h - 52);
    place(m_pInput, 12, h - 32, w - 10, h - 12);
    place(m_pFontMaximize, w - 74, h - 52, w - 58, h - 36);
    place(m_pFontMinimize, w - 58, h - 52, w - 42, h - 36);
    place(m_pColourPicker, w - 42, h - 52, w - 26, h - 36);
    SetPanel(10, 10, w - 10, h - 10, 0, FALSE);
}

void CPrivateChatDlg::paintEvent(QPaintEvent* event)
{
    CResizingDlg::paintEvent(event);
    if (!m_pInput || !m_pTranscript)
        return;
    QPainter painter(this);
    // The band the input line sits in, and a ring round the transcript.
    const QRect input = m_pInput->geometry();
    // The band spans from 4 pixels above the input's top to 2 below its bottom.
    painter.fillRect(QRect(QPoint(input.left(), input.top() - 4), QPoint(input.right(), input.bottom() + 2)),
                     ToQColor(kBandColor));
    DrawTranscriptRing(painter);
}

bool CPrivateChatDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pInput && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The box is cleared before sending, so a cut line still leaves it empty; returning true
        // keeps the key from going any further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const CString text = FromQString(m_pInput->text());
            m_pInput->clear();
            SendText(text);
            return true;
        }
        // Escape is swallowed so the input line never passes it on.
        if (key == Qt::Key_Escape)
            return true;
    }
    return CResizingDlg::eventFilter(watched, event);
}

void CPrivateChatDlg::SendText(const CString& whole)
{
    // Without a picker the last colour is kept.
    m_crFontColor = m_pColourPicker ? m_pColourPicker->GetColour() : m_crFontColor;
    // What went is what the user sees: cut to what a chat line carries.
    const CString text = m_messenger.SendChatLine(whole, m_crFontColor, m_nFontSize);
    // Without settings the user's own lines carry an empty name.
    ShowLine(m_pSettings ? m_pSettings->GetFullName() : CString(), text, m_crFontColor, m_nFontSize);
}

void CPrivateChatDlg::OnChatLine(const CString& text, COLORREF colour, int fontSize)
{
    // The peer's size within what the font buttons offer; a line that carries
    // no size (0) is shown in the transcript's own.
    ShowLine(m_strPeerName, text, colour,
             fontSize == 0 ? 0 : std::clamp(fontSize, kMinFontSize, kMaxFontSize));
}

void CPrivateChatDlg::OnChatLinesDropped(const CString& text)
{
    if (!m_pTranscript)
        return;
    const COLORREF colour = kNameColor;
    // Dropped-line notices use the name colour and size, but not bold.
    m_pTranscript->AppendText(text + "\r\n", &colour, kNameHeight, FALSE);
    m_pTranscript->ScrollToCaret();
}

void CPrivateChatDlg::ShowLine(const CString& name, const CString& text, COLORREF colour, int fontSize)
{
    if (!m_pTranscript)
        return;
    const COLORREF nameColour = kNameColor;
    m_pTranscript->AppendText(name + " :", &nameColour, kNameHeight, TRUE);
    // The size is multiplied by 10 for twips: 20 gives 200, the same as the name's size, and a
    // received 0 gives 0.
    m_pTranscript->AppendText(" " + text + "\r\n", &colour, fontSize * 10, FALSE);
    m_pTranscript->ScrollToCaret();
}

void CPrivateChatDlg::OnFontMaximize()
{
    // In steps of 5 from the default 20 the size stays within 10 to 80.
    if (m_nFontSize < kMaxFontSize)
        m_nFontSize += 5;
    if (m_pInput)
        m_pInput->setFocus();
}

void CPrivateChatDlg::OnFontMinimize()
{
    if (m_nFontSize > kMinFontSize)
        m_nFontSize -= 5;
    if (m_pInput)
        m_pInput->setFocus();
}

void CPrivateChatDlg::OnCloseButton()
{
    // With an owner only the notification is sent here; destroying the window is left to whatever
    // handles that notification.
    if (m_pOwner)
        m_pOwner->SendChatNotification(WM_PRIVATE_CHAT_CLOSED);
    else
        DestroyWindow();
}

void CPrivateChatDlg::closeEvent(QCloseEvent* event)
{
    // The window manager's close acts as the close button: the send window
    // ends the chat and destroys the window.
    event->ignore();
    // The close is ignored so the window stays until OnCloseButton's path destroys it.
    OnCloseButton();
}
