#include "app/SwitcherWnd.h"

#include "app/ReceiveMessageDlg.h"
#include "app/SwitcherButton.h"
#include "platform/ui/ControlId.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

namespace {

// A 10 x 10 arrow picture pointing left or right; pressed is drawn sunken.
QIcon ArrowIcon(bool left)
{
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 9, 9);
    painter.setBrush(Qt::black);
    const QPolygon arrow = left ? QPolygon({QPoint(3, 5), QPoint(6, 2), QPoint(6, 8)})
                                : QPolygon({QPoint(7, 5), QPoint(4, 2), QPoint(4, 8)});
    painter.drawPolygon(arrow);
    return QIcon(pixmap);
}

} // namespace

CSwitcherWnd::CSwitcherWnd(QWidget* parent, CUserMessageTarget* owner) : QWidget(parent), m_pOwner(owner)
{
    setObjectName(QStringLiteral("SwitcherWnd"));
    OnMessage(WM_SWITCHER_CLICKED, [this](const CUserMessage& m) {
        // The tab posts itself as the message's first parameter; it is only
        // compared with the tabs in the strip before it is used.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        auto* button = reinterpret_cast<CSwitcherButton*>(m.wParam);
        if (std::find(m_shown.begin(), m_shown.end(), button) == m_shown.end())
            return LRESULT(0); // only a tab that stands in the strip is clicked
        OnButtonClicked(button);
        return LRESULT(1);
    });
    OnMessage(WM_SWITCHER_CLEAR_ACTIVE, [this](const CUserMessage&) {
        m_nActive = -1;
        return LRESULT(1);
    });
}

CSwitcherWnd::~CSwitcherWnd() = default;

CSwitcherButton* CSwitcherWnd::GetButton(int index) const
{
    if (index < 0 || index >= GetButtonCount())
        return nullptr;
    return m_buttons[static_cast<std::size_t>(index)];
}

BOOL CSwitcherWnd::AddButton(const CString& label, const QIcon& icon)
{
    // Created hidden: the layout shows it when it stands in a visible slot.
    auto* button = new CSwitcherButton(this, GetButtonCount(), label, icon);
    button->hide();
    button->setGeometry(m_nNextX, 0, m_nButtonWidth, kButtonHeight);
    m_buttons.push_back(button);
    if (GetButtonCount() == kVisibleButtons + 1)
        CreateScrollButtons();
    const int lastSlot = kVisibleButtons * kButtonWidth;
    // The new tab ends in the last visible slot.
    if (m_nNextX >= lastSlot)
        ScrollForward((m_nNextX - lastSlot) / kButtonWidth + 1);
    else
        LayoutButtons();
    m_nNextX += kButtonWidth;
    return TRUE;
}

BOOL CSwitcherWnd::RemoveButton(int index)
{
    if (index < 0 || index >= GetButtonCount())
        return FALSE;
    if (m_nActive == index)
        m_nActive = -1;
    else if (m_nActive > index)
        --m_nActive;
    const bool wasLast = index == GetButtonCount() - 1;
    CSwitcherButton* removed = m_buttons[static_cast<std::size_t>(index)];
    m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), removed), m_shown.end());
    delete removed;
    m_buttons.erase(m_buttons.begin() + index);
    for (int i = index; i < GetButtonCount(); ++i)
        m_buttons[static_cast<std::size_t>(i)]->SetIndex(i);
    // Removing the last tab of a scrolled strip scrolls back by one slot;
    // otherwise the gap closes.
    if (!wasLast || m_nOffset >= 0)
        m_nNextX -= kButtonWidth;
    else
        m_nOffset += kButtonWidth;
    if (GetButtonCount() <= kVisibleButtons)
        DestroyScrollButtons();
    LayoutButtons();
    return TRUE;
}

BOOL CSwitcherWnd::SetActiveButton(int index)
{
    if (index < 0 || index >= GetButtonCount())
        return FALSE;
    if (CSwitcherButton* active = GetButton(m_nActive))
        active->Release();
    GetButton(index)->Press();
    m_nActive = index;
    return TRUE;
}

BOOL CSwitcherWnd::SetButtonText(int index, const CString& text, const QIcon& icon)
{
    CSwitcherButton* button = GetButton(index);
    if (!button)
        return FALSE;
    button->SetText(text, icon);
    return TRUE;
}

void CSwitcherWnd::OnButtonClicked(CSwitcherButton* button)
{
    if (CSwitcherButton* active = GetButton(m_nActive); active && active != button)
        active->Release();
    m_nActive = button->GetIndex();
    if (m_pOwner)
        m_pOwner->SendUserMessage(WM_SELECT_MESSAGE, static_cast<WPARAM>(m_nActive), 0);
}

void CSwitcherWnd::OnScrollLeft()
{
    if (m_nOffset != 0)
        ScrollBack(1);
}

void CSwitcherWnd::OnScrollRight()
{
    // Nothing when the last tab already stands in the last visible slot.
    if (m_nOffset + kButtonWidth * GetButtonCount() == kVisibleButtons * kButtonWidth)
        return;
    ScrollForward(1);
}

void CSwitcherWnd::ScrollForward(int steps)
{
    m_nOffset -= kButtonWidth * steps;
    m_nNextX -= kButtonWidth * steps;
    LayoutButtons();
}

void CSwitcherWnd::ScrollBack(int steps)
{
    m_nOffset += kButtonWidth * steps;
    m_nNextX += kButtonWidth * steps;
    LayoutButtons();
}

void CSwitcherWnd::LayoutButtons()
{
    // Only the tabs in the visible slots are placed and shown, and only those
    // and the ones shown before are touched: the cost does not grow with the
    // number of tabs, so a strip of thousands of messages grows, scrolls and
    // shrinks as quickly as one of ten.
    const int lastSlot = kVisibleButtons * kButtonWidth;
    const int count = GetButtonCount();
    // Tab i stands at m_nOffset + kButtonWidth * i; the visible ones at 0 to lastSlot - 1.
    const int first = std::clamp((-m_nOffset + kButtonWidth - 1) / kButtonWidth, 0, count);
    const int end = std::clamp((lastSlot - m_nOffset + kButtonWidth - 1) / kButtonWidth, first, count);
    std::vector<CSwitcherButton*> shown;
    for (int i = first; i < end; ++i) {
        CSwitcherButton* button = m_buttons[static_cast<std::size_t>(i)];
        button->setGeometry(m_nOffset + kButtonWidth * i, 0, m_nButtonWidth, kButtonHeight);
        button->show();
        shown.push_back(button);
    }
    for (CSwitcherButton* button : m_shown)
        if (std::find(shown.begin(), shown.end(), button) == shown.end())
            button->hide();
    m_shown = std::move(shown);
    update();
}

void CSwitcherWnd::CreateScrollButtons()
{
    if (m_pScrollLeft)
        return;
    const int right = width();
    m_pScrollLeft = new QToolButton(this);
    SetDlgCtrlID(m_pScrollLeft, kScrollLeftId);
    m_pScrollLeft->setText(QStringLiteral("Ok"));
    m_pScrollLeft->setIcon(ArrowIcon(true));
    m_pScrollLeft->setIconSize(QSize(10, 10));
    m_pScrollLeft->setAutoRaise(true);
    m_pScrollLeft->setGeometry(right - 10, 0, 10, 10);
    connect(m_pScrollLeft, &QToolButton::clicked, this, &CSwitcherWnd::OnScrollLeft);
    m_pScrollRight = new QToolButton(this);
    SetDlgCtrlID(m_pScrollRight, kScrollRightId);
    m_pScrollRight->setText(QStringLiteral("Cancel"));
    m_pScrollRight->setIcon(ArrowIcon(false));
    m_pScrollRight->setIconSize(QSize(10, 10));
    m_pScrollRight->setAutoRaise(true);
    m_pScrollRight->setGeometry(right - 10, 10, 10, 10);
    connect(m_pScrollRight, &QToolButton::clicked, this, &CSwitcherWnd::OnScrollRight);
    m_pScrollLeft->show();
    m_pScrollRight->show();
}

void CSwitcherWnd::DestroyScrollButtons()
{
    delete m_pScrollLeft;
    delete m_pScrollRight;
    m_pScrollLeft = nullptr;
    m_pScrollRight = nullptr;
}

void CSwitcherWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, width() - 1, 0);
}

void CSwitcherWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pScrollLeft) {
        m_pScrollLeft->move(width() - 10, 0);
        m_pScrollRight->move(width() - 10, 10);
    }
}
