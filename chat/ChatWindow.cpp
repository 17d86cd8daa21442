/*
 * Creates the controls the two chat windows share and paints their band-coloured parts. The Create
 * helpers are called in focus order, and DrawTranscriptRing outlines the transcript wherever it
 * has been placed.
 */
#include "chat/ChatWindow.h"

#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/RichEditEx.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Gdi.h"

#include <QPainter>

CChatWindow::CChatWindow(COLORREF band) : m_crBand(band) {}

BOOL CChatWindow::Create()
{
    return CreateModeless();
}

void CChatWindow::Reposition()
{
    SetFrameRect(GetWindowRect(), FALSE);
}

void CChatWindow::CreateTranscript(int id)
{
    m_pTranscript = new CRichEditEx(this);
    SetDlgCtrlID(m_pTranscript, id);
    m_pTranscript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTranscript->setFrameShape(QFrame::NoFrame);
}

void CChatWindow::CreateBanner(int id)
{
    m_pBanner = new CColorStatic(this);
    SetDlgCtrlID(m_pBanner, id);
    m_pBanner->setText(QStringLiteral("- THE BEST COMMUNICATION SYSTEM -"));
    m_pBanner->setAlignment(Qt::AlignCenter);
    m_pBanner->SetAttributes("Arial", 10, RGB(0, 0, 0), RGB(255, 255, 255));
}

void CChatWindow::CreateInput(int id)
{
    m_pInput = new CColorEdit(this);
    SetDlgCtrlID(m_pInput, id);
    m_pInput->setFrame(false);
    // The input line's background is the band colour, the same colour as the ring.
    m_pInput->SetAttributes("굴림", 12, RGB(0, 0, 0), m_crBand);
}

void CChatWindow::SetTranscriptBackground(COLORREF colour)
{
    QPalette palette = m_pTranscript->palette();
    palette.setColor(QPalette::Base, ToQColor(colour));
    m_pTranscript->setPalette(palette);
}

void CChatWindow::DrawTranscriptRing(QPainter& painter) const
{
    // The rectangle goes 11 pixels out from the transcript, then 1 pixel back in so the 2-pixel
    // pen sits on the outline: a transcript at (20, 20) sized 200 x 100 gives a drawn rectangle at
    // (10, 10) sized 220 x 120.
    const QRect ring = m_pTranscript->geometry().adjusted(-11, -11, 11, 11);
    painter.setPen(QPen(ToQColor(m_crBand), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ring.adjusted(1, 1, -1, -1));
}
