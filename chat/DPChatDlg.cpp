/*
 * Runs a multi-member chat room window. The engine posts messages whose payloads carry lines and
 * member changes, and the handlers registered in the constructor send them to the transcript and
 * the members list. Enter in the input line goes through SendText to the engine. OnPrivate,
 * SendText and RemoveMember share the private-mode state: a target id, a flag, and a hold flag
 * that makes the first non-empty Enter after the target leaves send nothing. Controls are built in
 * OnCreate, filled in OnInitDialog and placed by LayoutControls.
 */
#include "chat/DPChatDlg.h"

#include "chatcore/ChatMessages.h"
#include "chatcore/DPChat.h"
#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/ColourPicker.h"
#include "controls/NewButton.h"
#include "controls/RichEditEx.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "services/ChatServices.h"
#include "services/MessageDraft.h"
#include "services/SkinSettings.h"

#include <QListWidget>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace {

// Passed to CChatWindow and also painted as the band under the input line, so the two stay the
// same colour.
constexpr COLORREF kInputBand = 0xFEE7CB;
constexpr int kSmallButton = 16;

// The member pictures: a plain member, and the member private lines go to.
QIcon MemberIcon(bool privateTarget)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = privateTarget ? QColor(255, 173, 91) : QColor(120, 200, 255);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(5, 1.5, 6, 6));
    painter.drawRoundedRect(QRectF(2.5, 8.5, 11, 7), 3, 3);
    if (privateTarget) {
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(6.5, 11, 3, 3));
    }
    return QIcon(pixmap);
}

} // namespace

CDPChatDlg::CDPChatDlg(CChatServices* owner, CSkinSettings* settings, CMessageDraft* draft, CDPChat* engine)
    : CChatWindow(kInputBand), m_pOwner(owner), m_pDraft(draft), m_pEngine(engine)
{
    SetFrameImage(0);
    SetFrameRect(CRect(100, 100, 470, 450), FALSE);
    SetMinSize(390, 350);
    SetFrameColors(0xE7D6B5, 0xC6A56B);
    SetSkinned(settings ? settings->Get3DBorder() : FALSE);
    SetDeleteOnDestroy(true);
    // Room and nickname are read once here; with no owner both stay empty, and Invite and the
    // user's own lines then use empty strings.
    if (owner) {
        m_strRoomName = owner->GetChatRoom();
        m_strNickName = owner->GetChatNickName();
    }
    // Each handler acts only when the message carries a payload of the expected type; any other
    // message with that id is ignored and still returns 0.
    OnMessage(WM_CHAT_RECEIVE_TEXT, [this](const CUserMessage& message) {
        if (const CChatLine* line = message.Payload<CChatLine>())
            OnReceiveText(line->sender, line->text);
        return 0;
    });
    OnMessage(WM_CHAT_MEMBER_JOINED, [this](const CUserMessage& message) {
        if (const CChatMember* member = message.Payload<CChatMember>()) {
            AddMember(member->name, member->id);
            AddSystemLine(member->systemLine);
        }
        return 0;
    });
    // RemoveMember returns true only after writing its own private-mode-ended line, so the
    // engine's line is skipped then and one departure never gives two notices.
    OnMessage(WM_CHAT_MEMBER_LEFT, [this](const CUserMessage& message) {
        if (const CChatMember* member = message.Payload<CChatMember>()) {
            if (!RemoveMember(member->id))
                AddSystemLine(member->systemLine);
        }
        return 0;
    });
    OnMessage(WM_CHAT_MEMBER_LISTED, [this](const CUserMessage& message) {
        if (const CChatMember* member = message.Payload<CChatMember>())
            AddMember(member->name, member->id);
        return 0;
    });
    OnMessage(WM_CHAT_BECAME_HOST, [this](const CUserMessage& message) {
        if (const CString* line = message.Payload<CString>())
            AddSystemLine(*line);
        return 0;
    });
    OnMessage(WM_CHAT_LINES_DROPPED, [this](const CUserMessage& message) {
        if (const CString* line = message.Payload<CString>())
            AddSystemLine(*line);
        return 0;
    });
}

CDPChatDlg::~CDPChatDlg() = default;

void CDPChatDlg::OnDestroy()
{
    if (m_pEngine)
        m_pEngine->SetChatDlg(nullptr);
}

int CDPChatDlg::OnCreate()
{
    if (CResizingDlg::OnCreate() != 0)
        return -1;
    CreateTranscript(IDC_TRANSCRIPT);

    // Items are sorted by their text and carry the member id in Qt::UserRole; AddMember and
    // RemoveMember find rows by that id, never by position.
    m_pMembers = new QListWidget(this);
    SetDlgCtrlID(m_pMembers, IDC_MEMBERS);
    m_pMembers->setSortingEnabled(true);
    m_pMembers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pMembers->setIconSize(QSize(16, 16));
    m_pMembers->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette dark = m_pMembers->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    m_pMembers->setPalette(dark);
    connect(m_pMembers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowMemberMenu(m_pMembers->viewport()->mapToGlobal(at)); });

    CreateBanner(IDC_BANNER);
    CreateInput(IDC_INPUT);
    // A held line is left in the box, not cleared, so the user sees it and the next Enter sends it
    // to everybody; an empty line does not use up the hold.
    connect(m_pInput, &QLineEdit::returnPressed, this, [this] {
        const CString text = FromQString(m_pInput->text());
        // A line entered just after private mode ended was meant for the
        // member who left: it goes nowhere. Enter again sends it to everybody.
        if (m_bHoldNextLine && !text.IsEmpty()) {
            m_bHoldNextLine = false;
            return;
        }
        SendText(text);
        m_pInput->clear();
    });

    // cell picks the image within each skin strip, so the three buttons share one set of images: 0
    // for bigger, 1 for smaller, 2 for invite.
    const auto smallButton = [this](int id, int cell, UINT tip) {
        auto* button = new CNewButton(CString(), this);
        SetDlgCtrlID(button, id);
        button->setFocusPolicy(Qt::NoFocus);
        button->resize(kSmallButton, kSmallButton);
        button->SetSkin(GetProgramDirectory() + "/", "ChatBtnU.img", "ChatBtnD.img", "ChatBtnU.img",
                        "ChatBtnH.img", kSmallButton, kSmallButton, cell, cell, cell, cell);
        button->setToolTip(ToQString(LoadString(tip)));
        return button;
    };
    m_pBigger = smallButton(IDC_FONT_BIGGER, 0, IDS_INCREASE_FONT);
    m_pSmaller = smallButton(IDC_FONT_SMALLER, 1, IDS_DECREASE_FONT);
    m_pInvite = smallButton(IDC_INVITE, 2, IDS_INVITE_MESSAGE);
    connect(m_pBigger, &QPushButton::clicked, this, [this] { OnFontBigger(); });
    connect(m_pSmaller, &QPushButton::clicked, this, [this] { OnFontSmaller(); });
    connect(m_pInvite, &QPushButton::clicked, this, [this] { OnInvite(); });

    m_pColour = new CColourPicker(this);
    SetDlgCtrlID(m_pColour, IDC_FONTCOLOR);
    m_pColour->setFocusPolicy(Qt::NoFocus);
    m_pColour->setToolTip(ToQString(LoadString(IDS_FONT_COLOR)));
    return 0;
}

BOOL CDPChatDlg::OnInitDialog()
{
    CResizingDlg::OnInitDialog();
    SetWindowText(this, "Multi Chat");
    SetTranscriptBackground(m_pOwner ? m_pOwner->GetChatBackgroundColor() : 0);
    m_pColour->SetDefaultText("");
    m_pColour->SetColour(RGB(255, 255, 255));
    m_pInput->setFocus();
    if (m_pEngine)
        m_pEngine->EnumLocalPlayers();
    return TRUE;
}

void CDPChatDlg::LayoutControls()
{
    // Right and bottom edges follow the window size: with w 390 and h 350 the transcript is 252 by
    // 248 at (24, 24), the members list 90 by 274 at (290, 10), and the three buttons sit at x
    // 226, 242 and 258, with the picker at 274.
    const int w = GetWidth();
    const int h = GetHeight();
    if (m_pTranscript)
        m_pTranscript->setGeometry(24, 24, w - 114 - 24, h - 78 - 24);
    if (m_pMembers)
        m_pMembers->setGeometry(w - 100, 10, 90, h - 66 - 10);
    if (m_pBanner)
        m_pBanner->setGeometry(12, h - 64, w - 100 - 12, 12);
    if (m_pInput)
        m_pInput->setGeometry(12, h - 32, w - 100 - 12, 20);
    if (m_pBigger)
        m_pBigger->move(w - 164, h - 52);
    if (m_pSmaller)
        m_pSmaller->move(w - 148, h - 52);
    if (m_pInvite)
        m_pInvite->move(w - 132, h - 52);
    if (m_pColour)
        m_pColour->setGeometry(w - 116, h - 49, kSmallButton, kSmallButton);
    SetPanel(10, 10, w - 10, h - 10, 0, FALSE);
}

void CDPChatDlg::paintEvent(QPaintEvent* event)
{
    CResizingDlg::paintEvent(event);
    if (!m_pInput || !m_pTranscript)
        return;
    QPainter painter(this);
    // A band under the input line, and a frame round the transcript.
    QRect band = m_pInput->geometry();
    // The band runs from 19 pixels above the input's top to 4 above its bottom: with the input at
    // y 318 to 337 it fills 299 to 333, behind the font buttons.
    band.setTop(band.top() - 15);
    band.translate(0, -4);
    painter.fillRect(band, ToQColor(kInputBand));
    DrawTranscriptRing(painter);
}

COLORREF CDPChatDlg::GetFontColour() const
{
    return m_pColour ? m_pColour->GetColour() : m_clrFont;
}

void CDPChatDlg::SetFontColour(COLORREF colour)
{
    if (m_pColour)
        m_pColour->SetColour(colour);
}

void CDPChatDlg::AppendText(const CString& text, COLORREF colour, int twips, bool bold)
{
    if (m_pTranscript)
        m_pTranscript->AppendText(text, &colour, twips, bold ? TRUE : FALSE);
}

void CDPChatDlg::ScrollToEnd()
{
    if (m_pTranscript)
        m_pTranscript->ScrollToCaret();
}

void CDPChatDlg::SendText(const CString& text)
{
    // Colour and size are written into the shared tag on every send, so the picker and the font
    // buttons take effect on the next line.
    m_clrFont = GetFontColour();
    m_tag.SetFontColor(m_clrFont);
    m_tag.SetFontSize(m_nFontSize);
    // A private line without its member would go to everybody: it goes nowhere.
    if (m_bPrivateMode && m_privateTarget == kPlayAllPlayers)
        return;
    m_tag.SetMV(m_bPrivateMode ? CWSPChatTag::kPrivate : CWSPChatTag::kToEverybody);
    const CString payload = m_tag.MakeTaggedText(text);
    // What is shown is what went: the line as the tag carries it, cut to
    // what its length field can say.
    CWSPChatTag sent;
    // Parsing the payload back gives the text as the receiver will get it: a line longer than the
    // tag's length field allows is shown cut, not as typed.
    sent.ParseTaggedText(payload);
    const CString line = sent.GetText();
    // The size is multiplied by 10: the default 20 gives 200, the same as kNameTwips used for the
    // name.
    const int twips = m_nFontSize * 10;
    if (!m_bPrivateMode) {
        if (m_pEngine)
            m_pEngine->SendToAll(payload);
        AppendText(m_strNickName + " :", kNameColour, kNameTwips, true);
        AppendText("    " + line + "\r\n", m_clrFont, twips, false);
    } else {
        if (m_pEngine)
            m_pEngine->SendTo(payload, m_privateTarget);
        AppendText(LoadString(IDS_PRIVATE_MARK), kPrivateMarkColour, kNameTwips, false);
        AppendText(" " + m_strNickName + " :", kNameColour, kNameTwips, true);
        AppendText(" " + line + "\r\n", m_clrFont, twips, false);
    }
    ScrollToEnd();
}

void CDPChatDlg::OnReceiveText(const CString& sender, const CString& payload)
{
    CWSPChatTag tag;
    tag.SetMV(0);
    // The kind starts at 0, so unless parsing yields one of the two known kinds the line falls to
    // the last branch and shows nothing.
    tag.ParseTaggedText(payload);
    // A sent size of 3 is shown at 10 and 120 at 80, giving 100 and 800 twips; 0 gives 0.
    const int twips = ShownFontSize(tag.GetFontSize()) * 10;
    const CString text = tag.GetText();
    if (tag.GetMV() == CWSPChatTag::kToEverybody) {
        AppendText(sender + " :", kNameColour, kNameTwips, true);
        AppendText(CString(" ") + text + "\r\n", tag.GetFontColor(), twips, false);
    } else if (tag.GetMV() == CWSPChatTag::kPrivate) {
        AppendText(LoadString(IDS_PRIVATE_MARK), kPrivateMarkColour, kNameTwips, false);
        AppendText(CString(" ") + sender + " :", kNameColour, kNameTwips, true);
        AppendText(CString(" ") + text + "\r\n", tag.GetFontColor(), twips, false);
    } else {
        return;
    }
    ScrollToEnd();
}

int CDPChatDlg::ShownFontSize(int size)
{
    // A line that carries no size (0) is shown in the transcript's own.
    return size == 0 ? 0 : std::clamp(size, kMinFontSize, kMaxFontSize);
}

CString CDPChatDlg::WithoutLineBreak(CString line)
{
    // Removes every trailing CR and LF and keeps inner ones: Bye followed by CR LF becomes Bye,
    // and AddSystemLine then appends exactly one CR LF.
    while (!line.IsEmpty() && (line.Right(1) == "\n" || line.Right(1) == "\r"))
        line = line.Left(line.GetLength() - 1);
    return line;
}

void CDPChatDlg::AddSystemLine(const CString& line)
{
    AppendText(WithoutLineBreak(line) + "\r\n", kSystemColour, kNameTwips, false);
    ScrollToEnd();
}

void CDPChatDlg::AddMember(const CString& name, DPID id)
{
    if (!m_pMembers)
        return;
    // A member is listed once, however its arrival was reported.
    for (int row = 0; row < m_pMembers->count(); ++row)
        if (m_pMembers->item(row)->data(Qt::UserRole).toUInt() == id)
            return;
    auto* item = new QListWidgetItem(MemberIcon(false), ToQString(name));
    item->setData(Qt::UserRole, static_cast<uint>(id));
    m_pMembers->addItem(item);
}

bool CDPChatDlg::RemoveMember(DPID id)
{
    if (!m_pMembers)
        return false;
    CString name;
    // An id that is not in the list leaves name empty and removes nothing, but private mode is
    // still checked below.
    for (int row = 0; row < m_pMembers->count(); ++row) {
        if (m_pMembers->item(row)->data(Qt::UserRole).toUInt() == id) {
            name = FromQString(m_pMembers->item(row)->text());
            delete m_pMembers->takeItem(row);
            break;
        }
    }
    if (!m_bPrivateMode || m_privateTarget != id)
        return false;
    // Private lines never go to a member who left, nor, silently, to everybody.
    m_bPrivateMode = FALSE;
    m_privateTarget = 0;
    // The target is cleared and the icons are reset on all rows, because the target's row is
    // already gone; m_bHoldNextLine makes the Enter handler hold back the next non-empty line.
    m_bHoldNextLine = true;
    for (int row = 0; row < m_pMembers->count(); ++row)
        m_pMembers->item(row)->setIcon(MemberIcon(false));
    AddSystemLine(name + " has left; private mode ended");
    return true;
}

QListWidgetItem* CDPChatDlg::SelectedMember() const
{
    if (!m_pMembers)
        return nullptr;
    const QList<QListWidgetItem*> selected = m_pMembers->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

std::unique_ptr<QMenu> CDPChatDlg::BuildMemberMenu()
{
    QListWidgetItem* member = SelectedMember();
    // The user's own row is recognised by its text matching the nickname, since no id for the user
    // is kept.
    if (!member || FromQString(member->text()) == m_strNickName)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    QAction* item = menu->addAction(QStringLiteral("Private"));
    item->setData(ID_PRIVATE);
    // In private mode the item shows as checked and is enabled only on the target's row, so
    // private mode can be ended from that row alone.
    if (m_bPrivateMode) {
        item->setCheckable(true);
        item->setChecked(true);
        item->setEnabled(member->data(Qt::UserRole).toUInt() == m_privateTarget);
    }
    connect(item, &QAction::triggered, this, [this] { OnPrivate(); });
    return menu;
}

void CDPChatDlg::ShowMemberMenu(const QPoint& at)
{
    // Kept in m_pMenu so it lives while it is popped up; the next request replaces and destroys
    // the previous menu.
    m_pMenu = BuildMemberMenu();
    if (m_pMenu)
        m_pMenu->popup(at);
}

void CDPChatDlg::OnPrivate()
{
    QListWidgetItem* member = SelectedMember();
    // Turning on needs a selected row and clears any hold; turning off resets every icon whatever
    // row is selected, and leaves m_privateTarget as it was.
    if (!m_bPrivateMode) {
        if (member) {
            m_bPrivateMode = TRUE;
            m_bHoldNextLine = false;
            m_privateTarget = member->data(Qt::UserRole).toUInt();
            member->setIcon(MemberIcon(true));
        }
    } else {
        m_bPrivateMode = FALSE;
        for (int row = 0; row < m_pMembers->count(); ++row)
            m_pMembers->item(row)->setIcon(MemberIcon(false));
    }
    m_pInput->setFocus();
}

void CDPChatDlg::OnFontBigger()
{
    // From the default 20 in steps of 5 the size stays within 10 to 80: at 80 Bigger does nothing,
    // and at 75 it gives 80.
    if (m_nFontSize < kMaxFontSize)
        m_nFontSize += kFontStep;
    m_pInput->setFocus();
}

void CDPChatDlg::OnFontSmaller()
{
    if (m_nFontSize > kMinFontSize)
        m_nFontSize -= kFontStep;
    m_pInput->setFocus();
}

void CDPChatDlg::OnInvite()
{
    if (m_pDraft)
        m_pDraft->ComposeInvitation(m_strNickName, m_strRoomName);
}

void CDPChatDlg::OnCloseButton()
{
    // Leaves the session before detaching, then tells the owner the multi chat is free and the
    // room closed; without an engine or an owner those steps are skipped.
    if (m_pEngine) {
        m_pEngine->LeaveSession();
        m_pEngine->SetChatDlg(nullptr);
    }
    if (m_pOwner) {
        m_pOwner->SetMultiChatFree(TRUE);
        m_pOwner->OnChatRoomClosed();
    }
}
