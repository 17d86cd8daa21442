#include "controls/GradientProgressCtrl.h"

#include "controls/MemDC.h"
#include "platform/ui/Gdi.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

CGradientProgressCtrl::CGradientProgressCtrl(QWidget* parent)
    : QProgressBar(parent), m_clrBkGround(GetSysColor(COLOR_3DFACE))
{
    QProgressBar::setRange(m_nLower, m_nUpper);
    QProgressBar::setValue(m_nPos);
    setTextVisible(false);
    // Every paint covers the whole bar, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGradientProgressCtrl::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_nPos = lower;
    QProgressBar::setRange(lower, std::max(lower, upper));
    QProgressBar::setValue(lower);
    update();
}

void CGradientProgressCtrl::SetPos(int pos)
{
    m_nPos = pos;
    QProgressBar::setValue(pos);
    update();
}

void CGradientProgressCtrl::SetStep(int step)
{
    m_nStep = step;
}

void CGradientProgressCtrl::StepIt()
{
    SetPos(m_nPos + m_nStep);
}

void CGradientProgressCtrl::SetStartColour(COLORREF colour)
{
    m_clrStart = colour;
    update();
}

void CGradientProgressCtrl::SetEndColour(COLORREF colour)
{
    m_clrEnd = colour;
    update();
}

void CGradientProgressCtrl::ShowPercent(BOOL show)
{
    m_bShowPercent = show;
    update();
}

void CGradientProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const CRect client(0, 0, width(), height());
    if (!(m_nLower < m_nPos && m_nPos <= m_nUpper)) {
        FillSolidRect(painter, client, GetSysColor(COLOR_3DFACE));
        return;
    }
    // Measured from the lower bound, so any range works; the span is at
    // least 1 here.
    const double fraction = static_cast<double>(m_nPos - m_nLower) / (m_nUpper - m_nLower);
    const int filledWidth = static_cast<int>(fraction * client.Width());
    CMemDC memDC(painter, client);
    DrawGradient(memDC.Painter(), client, filledWidth);
    if (m_bShowPercent) {
        QPainter& p = memDC.Painter();
        p.setPen(ToQColor(m_clrText));
        DrawText(p, StringFormat("%.0f%%", fraction * 100.0), client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void CGradientProgressCtrl::DrawGradient(QPainter& painter, const CRect& client, int filledWidth) const
{
    const int width = client.Width();
    const int startR = GetRValue(m_clrStart), startG = GetGValue(m_clrStart), startB = GetBValue(m_clrStart);
    const int diffR = GetRValue(m_clrEnd) - startR;
    const int diffG = GetGValue(m_clrEnd) - startG;
    const int diffB = GetBValue(m_clrEnd) - startB;
    // One band per step of the colour that changes most.
    const int bands = std::max({std::abs(diffR), std::abs(diffG), std::abs(diffB)});
    if (bands == 0) {
        // Equal colours have no bands to round to: the fill ends at the
        // filled width.
        FillSolidRect(painter, CRect(0, client.top, filledWidth, client.bottom + 1), m_clrStart);
        FillSolidRect(painter, CRect(filledWidth, client.top, width, client.bottom + 1), m_clrBkGround);
        return;
    }
    const double bandWidth = static_cast<double>(width) / bands;
    const double stepR = static_cast<double>(diffR) / bands;
    const double stepG = static_cast<double>(diffG) / bands;
    const double stepB = static_cast<double>(diffB) / bands;
    // Whole bands are drawn up to and including the one whose right edge lies
    // beyond the filled width, so the fill ends on a band edge after the
    // position; the background takes the rest. The last band reaches the
    // right edge whatever the rounding of the band widths says.
    for (int i = 0; i < bands; ++i) {
        const int left = static_cast<int>(i * bandWidth);
        const int right = i == bands - 1 ? width : static_cast<int>((i + 1) * bandWidth);
        const COLORREF colour =
            RGB(static_cast<int>(startR + i * stepR), static_cast<int>(startG + i * stepG),
                static_cast<int>(startB + i * stepB));
        FillSolidRect(painter, CRect(left, client.top, right, client.bottom + 1), colour);
        if (right > filledWidth) {
            FillSolidRect(painter, CRect(right, client.top, width, client.bottom + 1), m_clrBkGround);
            return;
        }
    }
}
