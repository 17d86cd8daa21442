/*
 * Draws one tab of the strip and runs its click. A press captures the tab, moves switch it between
 * Pressed and Normal, and a release over the tab makes it Active and sends the tab's own address
 * to the strip. Press and Release let the strip set Active or Normal directly and drop any
 * capture.
 */
#include "app/SwitcherButton.h"

#include "app/SwitcherWnd.h"
#include "platform/ui/QtString.h"

#include <QMouseEvent>
#include <QPainter>

CSwitcherButton::CSwitcherButton(CSwitcherWnd* owner, int index, const CString& label, const QIcon& icon)
    : QWidget(owner), m_pOwner(owner), m_nIndex(index), m_icon(icon), m_strText(label)
{
    m_fontNormal = font();
    m_fontNormal.setPixelSize(11);
    m_fontNormal.setWeight(QFont::Normal);
    m_fontBold = m_fontNormal;
    m_fontBold.setWeight(QFont::Bold);
    setCursor(Qt::ArrowCursor);
}

void CSwitcherButton::Press()
{
    m_bCaptured = false;
    m_nState = Active;
    update();
}

void CSwitcherButton::Release()
{
    m_bCaptured = false;
    m_nState = Normal;
    update();
}

void CSwitcherButton::SetText(const CString& text, const QIcon& icon)
{
    m_strText = text;
    m_icon = icon;
    update();
}

void CSwitcherButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    // A normal tab is outlined all round; a pressed or active one is open at
    // the top, joined to the strip's top line, and its label sits lower.
    const int shift = m_nState == Normal ? 0 : 1;
    painter.drawLine(0, 0, 0, h - 1);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, h - 1, w - 1, 0);
    if (m_nState == Normal)
        painter.drawLine(w - 1, 0, 0, 0);

    if (!m_strText.IsEmpty()) {
        QRect text = rect().adjusted(2, 2 + shift, -2, -2 + shift);
        if (m_nState == Active) {
            painter.setFont(m_fontBold);
            painter.setPen(Qt::red);
            // Active text is bold red and moved back up one pixel, so it sits at the normal
            // height, while a pressed tab's label sits one pixel lower.
            text.translate(0, -1);
        } else {
            painter.setFont(m_fontNormal);
            painter.setPen(Qt::black);
        }
        painter.drawText(text, Qt::AlignCenter, ToQString(m_strText));
    }
    if (!m_icon.isNull())
        m_icon.paint(&painter, QRect(4, h / 2 - 10 + shift, 16, 16));
}

void CSwitcherButton::mousePressEvent(QMouseEvent* event)
{
    // The active tab takes no press, so it cannot be clicked again.
    if (event->button() != Qt::LeftButton || m_nState == Active)
        return;
    m_bCaptured = true;
    m_nState = Pressed;
    update();
}

void CSwitcherButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bCaptured)
        return;
    const int state = rect().contains(event->position().toPoint()) ? Pressed : Normal;
    if (state != m_nState) {
        m_nState = state;
        update();
    }
}

void CSwitcherButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // All three must hold: a capture begun on this tab, the pointer last seen inside it, and the
    // release inside it.
    const bool clicked = m_bCaptured && m_nState == Pressed && rect().contains(event->position().toPoint());
    m_bCaptured = false;
    if (clicked) {
        m_nState = Active;
        update();
        // The strip compares this address with its shown tabs before using it.
        m_pOwner->SendUserMessage(WM_SWITCHER_CLICKED, reinterpret_cast<WPARAM>(this), 0);
        return;
    }
    // A cancelled click goes back to Normal, while an Active tab stays Active.
    if (m_nState == Pressed)
        m_nState = Normal;
    update();
}
