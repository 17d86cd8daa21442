#include "app/SwitcherWnd.h"

#include "app/ReceiveMessageDlg.h"
#include "app/SwitcherButton.h"
#include "platform/ui/UserMessageTarget.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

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

CSwitcherWnd::CSwitcherWnd(QWidget* parent, CUserMessageTarget* owner) : QWidget(parent), m_pOwner(owner) {}

CSwitcherWnd::~CSwitcherWnd() = default;

CSwitcherButton* CSwitcherWnd::GetButton(int index) const
{
    if (index < 0 || index >= GetButtonCount())
        return nullptr;
    return m_buttons[static_cast<std::size_t>(index)];
}

BOOL CSwitcherWnd::AddButton(const CString& label, const QIcon& icon)
{
    auto* button = new CSwitcherButton(this, GetButtonCount(), label, icon);
    button->setGeometry(m_nNextX, 0, m_nButtonWidth, kButtonHeight);
    button->show();
    m_buttons.push_back(button);
    if (GetButtonCount() == kVisibleButtons + 1)
        CreateScrollButtons();
    const int lastSlot = kVisibleButtons * kButtonWidth;
    // The new tab ends in the last visible slot.
    if (m_nNextX >= lastSlot)
        ScrollForward((m_nNextX - lastSlot) / kButtonWidth + 1);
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
    delete m_buttons[static_cast<std::size_t>(index)];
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
    // Only the tabs in the visible slots are placed and shown; the others are
    // hidden where they stand. Hiding a hidden tab costs nothing, so a strip
    // that holds thousands of messages stays quick to scroll and to grow.
    const int lastSlot = kVisibleButtons * kButtonWidth;
    for (int i = 0; i < GetButtonCount(); ++i) {
        CSwitcherButton* button = m_buttons[static_cast<std::size_t>(i)];
        const int x = m_nOffset + kButtonWidth * i;
        const bool inStrip = x >= 0 && x < lastSlot;
        if (inStrip)
            button->setGeometry(x, 0, m_nButtonWidth, kButtonHeight);
        button->setVisible(inStrip);
    }
    update();
}

void CSwitcherWnd::CreateScrollButtons()
{
    if (m_pScrollLeft)
        return;
    const int right = width();
    m_pScrollLeft = new QToolButton(this);
    m_pScrollLeft->setIcon(ArrowIcon(true));
    m_pScrollLeft->setIconSize(QSize(10, 10));
    m_pScrollLeft->setAutoRaise(true);
    m_pScrollLeft->setGeometry(right - 10, 0, 10, 10);
    connect(m_pScrollLeft, &QToolButton::clicked, this, &CSwitcherWnd::OnScrollLeft);
    m_pScrollRight = new QToolButton(this);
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
