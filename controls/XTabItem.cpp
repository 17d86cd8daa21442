/*
 * Draws and measures one tab of a CXTabCtrl with Qt. Paint draws the frame first, then DrawText,
 * which calls Draw to place the icon and get back the x where the text starts. DrawText then
 * shortens the title with ShortenToFit and keeps the drawn form in m_strShown. Every step takes
 * its rectangle from GetRect, which reads tab height, style and height from the owner, so the
 * layout must set the item's x and width before painting. Frame lines go through CLinePen, which
 * plots single pixels and leaves each end point undrawn.
 */
#include "controls/XTabItem.h"

#include "controls/XTabCtrl.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/QtString.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kLightGrey(192, 192, 192);
const QColor kGrey(128, 128, 128);
const QColor kSelectedBottomTab(156, 191, 209);

// Lines as the tab frame is drawn with them: from the current point to an end
// point, the end point itself not drawn.
class CLinePen
{
public:
    explicit CLinePen(QPainter& painter) : m_painter(painter) {}

    void SetColor(const QColor& color) { m_color = color; }
    void MoveTo(int x, int y) { m_x = x, m_y = y; }
    void LineTo(int x, int y)
    {
        // This is Bresenham's algorithm with one error term; dy is negative, so a step moves in x
        // when 2·error >= dy and in y when 2·error <= dx. Example: from (0,0) to (3,1) it plots
        // (0,0), (1,0) and (2,1), then stops at (3,1) without plotting it.
        const int dx = std::abs(x - m_x);
        const int dy = -std::abs(y - m_y);
        const int sx = m_x < x ? 1 : -1;
        const int sy = m_y < y ? 1 : -1;
        int error = dx + dy;
        int px = m_x;
        int py = m_y;
        while (px != x || py != y) {
            m_painter.fillRect(px, py, 1, 1, m_color);
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                px += sx;
            }
            if (twice <= dx) {
                error += dx;
                py += sy;
            }
        }
        // The end becomes the current point, so chained LineTo calls draw each shared corner once,
        // in the next line.
        m_x = x;
        m_y = y;
    }

private:
    QPainter& m_painter;
    QColor m_color = kBlack;
    int m_x = 0;
    int m_y = 0;
};

} // namespace

std::unique_ptr<CXTabItem> CXTabItem::Create(const CString& title, CXTabCtrl* owner)
{
    return std::unique_ptr<CXTabItem>(new CXTabItem(title, owner));
}

CRect CXTabItem::GetRect() const
{
    const int height = m_pOwner->GetTabHeight();
    // For tabs along the bottom, a control height of 100 and a tab height of 20 give top 79 and
    // bottom 99.
    const int top = (m_pOwner->GetStyle() & CXTabCtrl::kTabsTop) ? 0 : m_pOwner->height() - height - 1;
    return CRect(m_nX, top, m_nX + m_nWidth, top + height);
}

void CXTabItem::SetIcon(const QIcon& icon)
{
    m_icon = icon;
}

BOOL CXTabItem::HitTest(CPoint point) const
{
    return GetRect().PtInRect(point) ? TRUE : FALSE;
}

int CXTabItem::MeasureWidth(const QFontMetrics& metrics) const
{
    const int margin = CXTabCtrl::kTabMargin;
    // Both sides get a margin, and an icon adds 16 pixels plus one more margin; the floor keeps an
    // empty title from giving a zero-width tab.
    int width = metrics.horizontalAdvance(ToQString(m_strTitle)) + 2 * margin;
    if (!m_icon.isNull())
        width += 16 + margin;
    return std::max(width, margin + 8);
}

void CXTabItem::Paint(QPainter& painter, BOOL selected, BOOL focused)
{
    // The frame comes first so that the selected fill of a bottom tab lies under the icon and
    // text.
    DrawFrame(painter, selected);
    DrawText(painter, selected, selected && focused);
}

int CXTabItem::Draw(QPainter& painter, BOOL selected)
{
    const int margin = CXTabCtrl::kTabMargin;
    CRect rect = GetRect();
    // Unselected tabs sit 2 pixels lower, as in DrawFrame.
    if (!selected)
        rect.top += 2;
    rect.left += margin;
    rect.right -= margin;
    // With no icon, or 16 pixels or less between the margins, the text starts at the left margin.
    if (m_icon.isNull() || rect.Width() <= 16)
        return rect.left;
    // The icon at 32 x 32 on the control's light grey, brought down to 16 x 16.
    QImage large(32, 32, QImage::Format_RGB32);
    large.fill(kLightGrey);
    {
        QPainter iconPainter(&large);
        m_icon.paint(&iconPainter, QRect(0, 0, 32, 32));
    }
    const QImage small = large.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(rect.left, rect.top + (rect.Height() - 16) / 2, small);
    // The text starts half a margin after the 16-pixel icon.
    return rect.left + 16 + margin / 2;
}

CString CXTabItem::ShortenToFit(const CString& title, int width, const QFontMetrics& metrics)
{
    // Code points are counted as UCS-4, so cutting never splits a surrogate pair. Example: "Hello"
    // in a width that fits "He..." tries "Hello", "Hell...", "Hel..." and then "He...".
    const QList<uint> chars = ToQString(title).toUcs4();
    auto text = [&](qsizetype kept, bool dots) {
        QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), kept);
        return dots ? s + QStringLiteral("...") : s;
    };
    auto fits = [&](const QString& s) { return metrics.horizontalAdvance(s) <= width; };
    QString shown = text(chars.size(), false);
    qsizetype kept = chars.size();
    while (!fits(shown) && kept > 1) {
        --kept;
        shown = text(kept, true);
    }
    // Down to one character and its dots: drop from the end, the dots first.
    while (!shown.isEmpty() && !fits(shown)) {
        // A trailing low surrogate takes its high surrogate with it, so the result never ends in
        // half a pair.
        shown.chop(shown.size() >= 2 && shown.at(shown.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return FromQString(shown);
}

void CXTabItem::DrawText(QPainter& painter, BOOL selected, BOOL focus)
{
    const int margin = CXTabCtrl::kTabMargin;
    CRect rect = GetRect();
    if (!selected)
        rect.top += 2;
    rect.right -= margin;
    rect.left = Draw(painter, selected);
    // Reassigned on every draw, so GetShownText follows the last paint.
    m_strShown = ShortenToFit(m_strTitle, rect.Width(), painter.fontMetrics());
    if (!m_strShown.IsEmpty()) {
        painter.setPen(kBlack);
        ::DrawText(painter, m_strShown, rect, DT_VCENTER | DT_SINGLELINE);
    }
    if (focus) {
        // The focus box reaches 2 pixels beyond the text band; the -1 on width and height is there
        // because drawRect with a 1-pixel pen covers one pixel more than the size given.
        rect.top -= 2;
        rect.bottom += 2;
        painter.save();
        QPen dotted(kBlack, 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
        painter.restore();
    }
}

void CXTabItem::DrawFrame(QPainter& painter, BOOL selected)
{
    const CRect rect = GetRect();
    const int l = rect.left;
    const int r = rect.right;
    int t = rect.top;
    int b = rect.bottom;
    CLinePen pen(painter);
    if (!(m_pOwner->GetStyle() & CXTabCtrl::kTabsTop)) {
        if (selected)
            painter.fillRect(l + 1, t, (r - 2) - (l + 1), b - t, kSelectedBottomTab);
        else
            b -= 2;
        const int t2 = t + 2;
        pen.SetColor(kWhite);
        // A selected bottom tab's white left edge starts at t; an unselected one starts at t+2.
        pen.MoveTo(l, selected ? t : t2);
        pen.LineTo(l, b - 1);
        pen.SetColor(kGrey);
        pen.MoveTo(l + 1, b - 2);
        pen.LineTo(l + 1, b - 1);
        pen.LineTo(r - 2, b - 1);
        pen.MoveTo(r - 3, b - 2);
        pen.LineTo(r - 1, b - 2);
        pen.MoveTo(r - 2, b - 2);
        // The end point is excluded, so a selected tab's inner right edge runs from b-2 up to t,
        // and an unselected one up to t+2.
        pen.LineTo(r - 2, selected ? t - 1 : t + 1);
        pen.SetColor(kBlack);
        pen.MoveTo(l + 2, b);
        pen.LineTo(r - 2, b);
        pen.MoveTo(r - 2, b - 1);
        pen.LineTo(r - 1, b - 1);
        pen.MoveTo(r - 1, b - 2);
        pen.LineTo(r - 1, t + 1);
        return;
    }
    if (!selected)
        t += 2;
    // A selected top tab's bottom edge uses the light grey that Draw calls the control's;
    // unselected tabs get white.
    pen.SetColor(selected ? kLightGrey : kWhite);
    pen.MoveTo(r - 1, b);
    pen.LineTo(l, b);
    pen.SetColor(kWhite);
    pen.LineTo(l, t + 2);
    // A two-pixel diagonal, (l,t+2) and (l+1,t+1), cuts the top-left corner.
    pen.LineTo(l + 2, t);
    pen.LineTo(r - 2, t);
    pen.SetColor(kGrey);
    pen.MoveTo(r - 2, t + 1);
    pen.LineTo(r - 2, b);
    pen.SetColor(kBlack);
    // The black outer edge starts 2 pixels below the top, leaving the top-right corner cut.
    pen.MoveTo(r - 1, t + 2);
    pen.LineTo(r - 1, b);
}
