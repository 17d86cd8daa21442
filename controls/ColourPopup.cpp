/*
 * Drives the drop-down colour grid. The constructor lays out the cells and the two text boxes,
 * places the window near the picker, finds the cell matching the starting colour, then shows and
 * focuses itself. Mouse moves and arrow keys pick a hot cell through IndexAt or Move and
 * ChangeSelection, and each change reports its colour to the picker. A release, Enter, Space,
 * Escape or an outside close all end in EndSelection, which runs once, reports OK or cancel, and
 * closes the window. The box rectangles set by SetWindowSize feed GetCellRect, IndexAt and
 * painting.
 */
#include "controls/ColourPopup.h"

#include "controls/ColourPicker.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <qdrawutil.h>

#include <algorithm>

// clang-format off
const CColourPopup::ColourEntry CColourPopup::kColours[kColourCount] = {
    {RGB(0, 0, 0), "Black"},              {RGB(165, 42, 0), "Brown"},
    {RGB(0, 64, 64), "Dark Olive Green"}, {RGB(0, 85, 0), "Dark Green"},
    {RGB(0, 0, 94), "Dark Teal"},         {RGB(0, 0, 139), "Dark blue"},
    {RGB(75, 0, 130), "Indigo"},          {RGB(40, 40, 40), "Dark grey"},
    {RGB(139, 0, 0), "Dark red"},         {RGB(255, 104, 32), "Orange"},
    {RGB(139, 139, 0), "Dark yellow"},    {RGB(0, 147, 0), "Green"},
    {RGB(56, 142, 142), "Teal"},          {RGB(0, 0, 255), "Blue"},
    {RGB(123, 123, 192), "Blue-grey"},    {RGB(102, 102, 102), "Grey - 40"},
    {RGB(255, 0, 0), "Red"},              {RGB(255, 173, 91), "Light orange"},
    {RGB(50, 205, 50), "Lime"},           {RGB(60, 179, 113), "Sea green"},
    {RGB(127, 255, 212), "Aqua"},         {RGB(125, 158, 192), "Light blue"},
    {RGB(128, 0, 128), "Violet"},         {RGB(127, 127, 127), "Grey - 50"},
    {RGB(255, 192, 203), "Pink"},         {RGB(255, 215, 0), "Gold"},
    {RGB(255, 255, 0), "Yellow"},         {RGB(0, 255, 0), "Bright green"},
    {RGB(64, 224, 208), "Turquoise"},     {RGB(192, 255, 255), "Skyblue"},
    {RGB(72, 0, 72), "Plum"},             {RGB(192, 192, 192), "Light grey"},
    {RGB(255, 228, 225), "Rose"},         {RGB(210, 180, 140), "Tan"},
    {RGB(255, 255, 224), "Light yellow"}, {RGB(152, 251, 152), "Pale green "},
    {RGB(175, 238, 238), "Pale turquoise"}, {RGB(104, 131, 139), "Pale blue"},
    {RGB(230, 230, 250), "Lavender"},     {RGB(255, 255, 255), "White"},
};
// clang-format on

CColourPopup::CColourPopup(QPoint point, COLORREF colour, CColourPicker* parent, const CString& defaultText,
                           const CString& customText)
    : QWidget(parent, Qt::Popup), m_crInitialColour(colour), m_crColour(colour), m_pParent(parent),
      m_strDefaultText(defaultText), m_strCustomText(customText)
{
    // The close() in EndSelection thus destroys the popup; the picker drops its pointer in
    // OnSelEndOK or OnSelEndCancel just before.
    setAttribute(Qt::WA_DeleteOnClose);
    // With tracking on, mouseMoveEvent arrives without a button held, so the hot cell follows the
    // pointer.
    setMouseTracking(true);
    // A fixed light grey face is used, whatever the style's palette.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);

    // Ceiling division: 40 colours in 8 columns gives (40 + 7) / 8 = 5 rows.
    m_nNumRows = (m_nNumColours + m_nNumColumns - 1) / m_nNumColumns;
    // With the margin of 2, 7 + 4 = 11 is less than 18, so cells stay 18 pixels; they grow only
    // for margins above 5.
    m_nBoxSize = std::max(18, 7 + 2 * m_nMargin);
    m_Font = QApplication::font("QMenu");

    SetWindowSize(point);
    FindCellFromColour(colour);
    // The hot cell starts on the chosen one, so opening highlights the current colour.
    m_nCurrentSel = m_nChosenColourSel;
    show();
    setFocus();
}

void CColourPopup::FindCellFromColour(COLORREF colour)
{
    // CLR_DEFAULT maps to the default box only when that box exists; otherwise it falls through to
    // the colour search.
    if (colour == CLR_DEFAULT && !m_strDefaultText.IsEmpty()) {
        m_nChosenColourSel = kDefaultBox;
        return;
    }
    for (int i = 0; i < m_nNumColours; ++i)
        if (kColours[i].colour == colour) {
            m_nChosenColourSel = i;
            return;
        }
    // A colour not in the table marks the custom box when it exists, else nothing is chosen.
    m_nChosenColourSel = m_strCustomText.IsEmpty() ? kNone : kCustomBox;
}

void CColourPopup::SetWindowSize(QPoint point)
{
    const QFontMetrics metrics(m_Font);
    QSize text(0, 0);
    // The label size is the widest label, one line high, padded by 2 margins in width and 4
    // margins plus 2 in height (4 and 10 pixels with margin 2).
    for (const CString* label : {&m_strDefaultText, &m_strCustomText})
        if (!label->IsEmpty()) {
            const QRect bounds = metrics.boundingRect(ToQString(*label));
            text = text.expandedTo(QSize(bounds.width(), metrics.height()));
        }
    text += QSize(2 * m_nMargin, 4 * m_nMargin + 2);

    // Without boxes the window is 8 * 18 + 4 = 148 wide and 5 * 18 + 4 = 94 high.
    int width = m_nNumColumns * m_nBoxSize + 2 * m_nMargin;
    int height = m_nNumRows * m_nBoxSize + 2 * m_nMargin;
    // Both boxes share one width: the grid width or the widest label, whichever is larger.
    const int inner = std::max(m_nNumColumns * m_nBoxSize, text.width());
    if (!m_strDefaultText.IsEmpty()) {
        width = std::max(width, inner + 2 * m_nMargin);
        m_DefaultTextRect = QRect(m_nMargin, m_nMargin, inner, text.height());
        height += text.height() + 2 * m_nMargin;
    }
    if (!m_strCustomText.IsEmpty()) {
        width = std::max(width, inner + 2 * m_nMargin);
        // GetCellRect here already counts the default box, so this block must stay after the one
        // above.
        const int top = GetCellRect(m_nNumColours - 1).bottom() + 1 + m_nMargin;
        m_CustomTextRect = QRect(m_nMargin, top, inner, text.height());
        height += text.height() + 2 * m_nMargin;
    }

    // Kept on the screen; where there is no room below the picker it opens above it.
    QRect window(point, QSize(width, height));
    const QScreen* screen = m_pParent ? m_pParent->screen() : QApplication::primaryScreen();
    // With no screen, the area is taken so large that no clamping happens.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // A window running off the right is shifted so its right edge meets the screen's; the left
    // clamp afterwards wins for a window wider than the screen.
    if (window.right() > area.right())
        window.moveLeft(area.right() + 1 - width);
    if (window.left() < area.left())
        window.moveLeft(area.left());
    if (window.bottom() > area.bottom())
        window.translate(0, -(height + (m_pParent ? m_pParent->height() : 0)));
    setGeometry(window);
}

// Boxes that were never laid out return an empty rectangle. Colour i sits at row i / 8 and column
// i % 8: index 10 is row 1, column 2, at x = 2 + 36 = 38 and top = 2 + 18 = 20, plus the default
// box's height and a margin when that box exists.
QRect CColourPopup::GetCellRect(int index) const
{
    if (index == kDefaultBox)
        return m_DefaultTextRect;
    if (index == kCustomBox)
        return m_CustomTextRect;
    // kNone and any index outside the table give an empty rectangle, which DrawCell skips.
    if (index < 0 || index >= m_nNumColours)
        return {};
    const int row = index / m_nNumColumns;
    const int column = index % m_nNumColumns;
    int top = m_nMargin + row * m_nBoxSize;
    if (!m_strDefaultText.IsEmpty())
        top += m_DefaultTextRect.height() + m_nMargin;
    return QRect(m_nMargin + column * m_nBoxSize, top, m_nBoxSize, m_nBoxSize);
}

COLORREF CColourPopup::ColourOf(int index) const
{
    if (index == kDefaultBox)
        return CLR_DEFAULT;
    if (index >= 0 && index < m_nNumColours)
        return kColours[index].colour;
    // The custom box and kNone both yield the starting colour; a custom colour is picked only in
    // EndSelection.
    return m_crInitialColour;
}

int CColourPopup::IndexAt(QPoint point) const
{
    if (m_CustomTextRect.contains(point))
        return kCustomBox;
    if (m_DefaultTextRect.contains(point))
        return kDefaultBox;
    for (int i = 0; i < m_nNumColours; ++i)
        if (GetCellRect(i).contains(point))
            return i;
    return kNone;
}

void CColourPopup::ChangeSelection(int index)
{
    // Any index past the last colour becomes the custom box.
    if (index >= m_nNumColours)
        index = kCustomBox;
    // An unchanged index is a no-op, so the picker hears only real moves.
    if (index == m_nCurrentSel)
        return;
    const int old = m_nCurrentSel;
    m_nCurrentSel = index;
    // Only the old and new cells are repainted.
    update(GetCellRect(old));
    update(GetCellRect(index));
    m_crColour = ColourOf(index);
    if (m_pParent)
        m_pParent->OnSelChange(m_crColour);
}

int CColourPopup::Move(int key) const
{
    const bool hasDefault = !m_strDefaultText.IsEmpty();
    const bool hasCustom = !m_strCustomText.IsEmpty();
    const int last = m_nNumColours - 1;
    // With no hot cell, a move starts from the first colour.
    const int cur = m_nCurrentSel == kNone ? 0 : m_nCurrentSel;
    // Where a move past the end of the grid goes, and one past its start.
    const int afterEnd = hasCustom ? kCustomBox : hasDefault ? kDefaultBox : 0;
    const int beforeStart = hasDefault ? kDefaultBox : hasCustom ? kCustomBox : last;
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    // Keys cycle default box, grid, custom box, then back to the default box, skipping absent
    // boxes.
    if (cur == kDefaultBox)
        return forward ? 0 : (hasCustom ? kCustomBox : last);
    if (cur == kCustomBox)
        return forward ? (hasDefault ? kDefaultBox : 0) : last;
    switch (key) {
    case Qt::Key_Down:
        // Example: Down from 35 gives 43, which is past 39, so it goes to afterEnd.
        return cur + m_nNumColumns <= last ? cur + m_nNumColumns : afterEnd;
    case Qt::Key_Up:
        return cur >= m_nNumColumns ? cur - m_nNumColumns : beforeStart;
    case Qt::Key_Right:
        return cur < last ? cur + 1 : afterEnd;
    // keyPressEvent passes only the four arrows, so this branch is Left.
    default: // Left
        return cur > 0 ? cur - 1 : beforeStart;
    }
}

void CColourPopup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Left:
        ChangeSelection(Move(event->key()));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        EndSelection(true);
        break;
    case Qt::Key_Escape:
        // Escape restores the starting colour before cancelling.
        m_crColour = m_crInitialColour;
        EndSelection(false);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CColourPopup::mouseMoveEvent(QMouseEvent* event)
{
    const int index = IndexAt(event->position().toPoint());
    // Moving over margins or gaps keeps the current hot cell.
    if (index != kNone && index != m_nCurrentSel)
        ChangeSelection(index);
}

void CColourPopup::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A release outside the popup cancels. A release inside accepts the hot cell, even over a gap.
    const bool inside = rect().contains(point);
    if (inside) {
        const int index = IndexAt(point);
        if (index != kNone)
            ChangeSelection(index);
    }
    EndSelection(inside);
}

void CColourPopup::EndSelection(bool accept)
{
    // close() below triggers closeEvent, which calls this again; the flag stops a cancel from
    // following an OK.
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (accept && m_nCurrentSel == kCustomBox) {
        COLORREF chosen = m_crInitialColour;
        // The colour dialog starts from the starting colour. If the dialog is cancelled, that
        // colour is still reported as accepted.
        m_crColour = GetPrompt().ChooseColor(this, m_crInitialColour, chosen) ? chosen : m_crInitialColour;
    }
    if (!accept)
        m_crColour = m_crInitialColour;
    if (m_pParent) {
        if (accept)
            m_pParent->OnSelEndOK(m_crColour);
        else
            m_pParent->OnSelEndCancel(m_crColour);
    }
    // With WA_DeleteOnClose, Qt deletes the widget after it closes.
    close();
}

void CColourPopup::closeEvent(QCloseEvent* event)
{
    // Closed from outside (a click elsewhere, another window activated): a cancel.
    EndSelection(false);
    event->accept();
}

bool CColourPopup::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = IndexAt(help->pos());
        // Only colour cells (non-negative indices) get a tooltip, and it is held to the cell's
        // rectangle. The boxes and empty space hide it.
        if (index >= 0)
            QToolTip::showText(help->globalPos(), QString::fromUtf8(kColours[index].name), this,
                               GetCellRect(index));
        else
            QToolTip::hideText();
        // The event is handled even when hiding, so QWidget's own tooltip handling never runs.
        return true;
    }
    return QWidget::event(event);
}

void CColourPopup::DrawCell(QPainter& painter, int index)
{
    const QRect cell = GetCellRect(index);
    if (cell.isEmpty())
        return;
    // The hot cell is drawn raised. A chosen cell that is not hot is drawn sunken on a lighter
    // fill. Any other cell is drawn as plain face.
    const bool hot = index == m_nCurrentSel;
    const bool chosen = index == m_nChosenColourSel;
    if (hot)
        qDrawShadePanel(&painter, cell, palette(), false, 1);
    else if (chosen) {
        const QBrush lighter(QColor(224, 224, 224));
        qDrawShadePanel(&painter, cell, palette(), true, 1, &lighter);
    } else
        painter.fillRect(cell, palette().window());

    // Negative indices here are the two text boxes, drawn as centred black labels.
    if (index < 0) {
        painter.setFont(m_Font);
        painter.setPen(Qt::black);
        const CString& label = index == kDefaultBox ? m_strDefaultText : m_strCustomText;
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, ToQString(label));
        return;
    }
    // The swatch is inset by the margin plus one on each side: an 18-pixel cell with margin 2
    // gives a 12 x 12 swatch.
    const QRect square = cell.adjusted(m_nMargin + 1, m_nMargin + 1, -m_nMargin - 1, -m_nMargin - 1);
    painter.fillRect(square, ToQColor(kColours[index].colour));
    painter.setPen(ToQColor(GetSysColor(COLOR_3DSHADOW)));
    // Shrinking by one keeps the one-pixel outline inside the swatch's last row and column.
    painter.drawRect(square.adjusted(0, 0, -1, -1));
}

void CColourPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_strDefaultText.IsEmpty())
        DrawCell(painter, kDefaultBox);
    for (int i = 0; i < m_nNumColours; ++i)
        DrawCell(painter, i);
    if (!m_strCustomText.IsEmpty())
        DrawCell(painter, kCustomBox);
    // The outer frame is drawn last, over the window's edge.
    qDrawWinPanel(&painter, rect(), palette(), false);
}
