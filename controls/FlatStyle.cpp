/*
 * Paints the program's widgets flat, as a proxy over Qt's Fusion style. Fields, buttons, scroll
 * bars, sliders, combo and spin boxes, headers, tabs and check and radio indicators get thin
 * one-pixel frames, which turn into two-ring sunken or raised edges when the control is hot (mouse
 * over or focus). Install sets the style and its palette for the whole application. polish turns
 * on hover events so hot frames repaint, and gives the IP-address control event filters so that
 * the style paints one frame round its four edits. Every element not handled here falls through to
 * Fusion.
 */
#include "controls/FlatStyle.h"

#include "controls/ColourPicker.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

namespace {

// A one-pixel ring: topLeft on its top and left edges, bottomRight on the others.
void Ring(QPainter* p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // A rectangle with no width or height draws nothing; the edges below subtract one from the
    // width and height.
    if (r.width() < 1 || r.height() < 1)
        return;
    // The top and left edges stop one pixel short, so the top-right and bottom-left corner pixels
    // take bottomRight. For a 4×3 ring at 0,0 the top edge covers x 0..2, and x 3 belongs to the
    // right edge.
    p->fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

// Two rings make a two-pixel edge: a, b on the outside and c, d one pixel in. This is why
// PM_DefaultFrameWidth gives 2.
void TwoRings(QPainter* p, const QRect& r, const QColor& a, const QColor& b, const QColor& c, const QColor& d)
{
    Ring(p, r, a, b);
    Ring(p, r.adjusted(1, 1, -1, -1), c, d);
}

bool IsHot(const QStyleOption* option)
{
    // Focus counts as hot as well as the mouse, so a field with the focus keeps its sunken edge
    // after the mouse leaves.
    return option->state & (QStyle::State_MouseOver | QStyle::State_HasFocus);
}

bool IsEnabled(const QStyleOption* option)
{
    return option->state & QStyle::State_Enabled;
}

// An edit the user cannot type into: framed like a disabled one until it is hot.
bool IsReadOnlyEdit(const QWidget* widget)
{
    // Only QLineEdit and QPlainTextEdit are checked; any other read-only widget is framed as an
    // editable one.
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return text->isReadOnly();
    return false;
}

// The frame of a field (edit, list, tree, combo box, spin box): a sunken edge
// when hot, else a thin line with the field's own colour inside (the face
// colour for a disabled or read-only field).
void FieldFrame(QPainter* p, const QStyleOption* option, int rings = 2, bool readOnly = false)
{
    const QPalette& pal = option->palette;
    const QRect r = option->rect;
    // A single ring (for frames with a line width of 1) is the highlight colour when hot and Mid
    // otherwise, whether enabled or not.
    if (rings < 2) {
        Ring(p, r, IsHot(option) ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid),
             IsHot(option) ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
        return;
    }
    // The hot branch does not look at readOnly, so a read-only edit gets the same sunken edge as
    // any other once it is hot. The inner ring of the other two branches carries the fill colour
    // out to the line.
    if (IsHot(option) && IsEnabled(option))
        TwoRings(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light), pal.color(QPalette::Shadow),
                 pal.color(QPalette::Midlight));
    else if (IsEnabled(option) && !readOnly)
        TwoRings(p, r, pal.color(QPalette::Mid), pal.color(QPalette::Mid), pal.color(QPalette::Base),
                 pal.color(QPalette::Base));
    else
        TwoRings(p, r, pal.color(QPalette::Mid), pal.color(QPalette::Mid), pal.color(QPalette::Button),
                 pal.color(QPalette::Button));
}

// A flat button face: a thin frame, raised when hot, sunken when pressed.
void ButtonFace(QPainter* p, const QRect& r, const QPalette& pal, bool hot, bool down, bool enabled)
{
    // The face is filled first and the edge drawn over its outer two pixels. A pressed face takes
    // Midlight, and the pressed edge is drawn even when disabled.
    p->fillRect(r, down ? pal.color(QPalette::Midlight) : pal.color(QPalette::Button));
    if (down)
        TwoRings(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light), pal.color(QPalette::Mid),
                 pal.color(QPalette::Button));
    else if (hot && enabled)
        TwoRings(p, r, pal.color(QPalette::Light), pal.color(QPalette::Dark), pal.color(QPalette::Button),
                 pal.color(QPalette::Mid));
    else
        Ring(p, r, pal.color(QPalette::Mid), pal.color(QPalette::Mid));
}

// A small solid triangle pointing along the given arrow.
void Arrow(QPainter* p, const QRect& r, Qt::ArrowType type, const QColor& colour)
{
    const QPointF c = QRectF(r).center();
    // s is a quarter of the shorter side, at least 2. Each triangle is 2s across its base and s
    // deep. For a 16×12 rect s is 3, so an up arrow is 6 wide and 3 high around the centre.
    const qreal s = std::max<qreal>(2.0, std::min(r.width(), r.height()) / 4.0);
    QPainterPath path;
    switch (type) {
    case Qt::UpArrow:
        path.moveTo(c.x() - s, c.y() + s / 2);
        path.lineTo(c.x() + s, c.y() + s / 2);
        path.lineTo(c.x(), c.y() - s / 2);
        break;
    case Qt::DownArrow:
        path.moveTo(c.x() - s, c.y() - s / 2);
        path.lineTo(c.x() + s, c.y() - s / 2);
        path.lineTo(c.x(), c.y() + s / 2);
        break;
    case Qt::LeftArrow:
        path.moveTo(c.x() + s / 2, c.y() - s);
        path.lineTo(c.x() + s / 2, c.y() + s);
        path.lineTo(c.x() - s / 2, c.y());
        break;
    // The right arrow and any other type, NoArrow included, land here; callers draw no arrow for
    // NoArrow.
    default:
        path.moveTo(c.x() - s / 2, c.y() - s);
        path.lineTo(c.x() - s / 2, c.y() + s);
        path.lineTo(c.x() + s / 2, c.y());
        break;
    }
    path.closeSubpath();
    // Antialiasing is switched on only for the triangle; the rings drawn afterwards stay
    // pixel-exact because of the restore.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, colour);
    p->restore();
}

QColor ArrowColour(const QStyleOption* option)
{
    // The colour group comes from the enabled state rather than the painter's current group, so a
    // disabled control's arrows and ticks take the grey disabled ButtonText.
    return option->palette.color(IsEnabled(option) ? QPalette::Active : QPalette::Disabled,
                                 QPalette::ButtonText);
}

// A raised item (header section, track-bar thumb): a two-ring raised edge when
// hot, else a light and a dark line round the face.
void RaisedItem(QPainter* p, const QRect& r, const QPalette& pal, bool hot)
{
    // Both forms have Light outer top-left lines. Only the hot form darkens the outer bottom-right
    // to Shadow and adds an inner Midlight/Dark ring; otherwise the inner ring blends into the
    // face.
    p->fillRect(r, pal.color(QPalette::Button));
    if (hot)
        TwoRings(p, r, pal.color(QPalette::Light), pal.color(QPalette::Shadow), pal.color(QPalette::Midlight),
                 pal.color(QPalette::Dark));
    else
        TwoRings(p, r, pal.color(QPalette::Light), pal.color(QPalette::Dark), pal.color(QPalette::Button),
                 pal.color(QPalette::Button));
}

// Controls whose frame does not follow the focus show it with a focus frame
// of their own: a check box and a radio button round their label, a colour
// picker just inside its edge.
bool HasOwnFocusFrame(const QWidget* widget)
{
    // These are the only widgets for which PE_FrameFocusRect draws anything.
    return qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget) ||
           qobject_cast<const CColourPicker*>(widget);
}

// A dotted one-pixel rectangle: every other pixel in the text colour, or in
// white where the ground under it is dark (a colour picker's colour).
void FocusFrame(QPainter* p, const QStyleOption* option)
{
    const QRect r = option->rect;
    if (r.width() < 1 || r.height() < 1)
        return;
    // The text colour is used unless the option carries a background whose grey value is below 128
    // (on a 0–255 scale); then the dots are white.
    QColor ink = option->palette.color(QPalette::WindowText);
    if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option))
        if (focus->backgroundColor.isValid() && qGray(focus->backgroundColor.rgb()) < 128)
            ink = Qt::white;
    // Dots fall on every second pixel from the left and top edges; a 5-pixel-wide frame has dots
    // at x offsets 0, 2 and 4 on both its top and bottom rows.
    for (int x = r.left(); x <= r.right(); x += 2) {
        p->fillRect(QRect(x, r.top(), 1, 1), ink);
        p->fillRect(QRect(x, r.bottom(), 1, 1), ink);
    }
    for (int y = r.top(); y <= r.bottom(); y += 2) {
        p->fillRect(QRect(r.left(), y, 1, 1), ink);
        p->fillRect(QRect(r.right(), y, 1, 1), ink);
    }
}

// The IP-address control is four small edits in a row with dots between
// them; it is framed as one field, hot while the mouse is over it or any of
// its edits has the focus. Known by its class name: the control belongs to a
// library above this one.
bool IsAddressControl(const QObject* object)
{
    // The check tolerates null, because eventFilter passes a parentWidget that may be null.
    return object && object->inherits("CIPAddressCtrl");
}

bool AddressControlIsHot(const QWidget* control)
{
    if (control->underMouse())
        return true;
    const QWidget* focus = QApplication::focusWidget();
    // isAncestorOf holds for any descendant, so focus in any of the four edits makes the whole
    // control hot.
    return focus && control->isAncestorOf(focus);
}

void PaintAddressControl(QWidget* control)
{
    QStyleOption option;
    // initFrom fills rect, palette, enabled and focus state from the control. The hover and focus
    // bits are then cleared and set again from AddressControlIsHot, because the control itself
    // rarely holds the focus; its edits do.
    option.initFrom(control);
    option.palette.setCurrentColorGroup(control->isEnabled() ? QPalette::Active : QPalette::Disabled);
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (AddressControlIsHot(control))
        option.state |= QStyle::State_MouseOver;
    QPainter painter(control);
    // Base is filled under the whole control before the two-ring frame; the frameless edits then
    // paint over the inside.
    painter.fillRect(option.rect, option.palette.color(QPalette::Base));
    FieldFrame(&painter, &option);
}

} // namespace

// QProxyStyle takes ownership of the Fusion style it is given.
CFlatStyle::CFlatStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void CFlatStyle::Install()
{
    // QApplication::setStyle takes ownership of the style. The application palette is set from the
    // same standardPalette so that widgets use these colours.
    auto* style = new CFlatStyle;
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
}

QPalette CFlatStyle::standardPalette() const
{
    const QColor ink(31, 45, 61);
    // The nine colours fill, in order, WindowText, Button, Light, Dark, Mid, Text, BrightText,
    // Base and Window; the roles below are set one by one.
    QPalette pal(ink, QColor(228, 235, 244), Qt::white, QColor(128, 148, 174), QColor(172, 189, 210), ink,
                 Qt::white, Qt::white, QColor(238, 242, 248));
    pal.setColor(QPalette::Midlight, QColor(210, 222, 238));
    pal.setColor(QPalette::Shadow, QColor(62, 80, 106));
    pal.setColor(QPalette::Highlight, QColor(47, 111, 174));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ButtonText, ink);
    pal.setColor(QPalette::Link, QColor(47, 111, 174));
    pal.setColor(QPalette::ToolTipBase, QColor(255, 250, 232));
    pal.setColor(QPalette::ToolTipText, ink);
    pal.setColor(QPalette::PlaceholderText, QColor(150, 156, 164));
    const QColor grey(150, 156, 164);
    // Only the text roles and Base get disabled colours. Disabled Base is the Window colour, so a
    // disabled field's inside matches the window rather than staying white.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, grey);
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(238, 242, 248));
    return pal;
}

void CFlatStyle::polish(QPalette& palette)
{
    // Any palette offered to the style is replaced outright by the standard one.
    palette = standardPalette();
}

void CFlatStyle::polish(QWidget* widget)
{
    // The base polish runs first so that Fusion's settings are in place before the attributes here
    // are added.
    QProxyStyle::polish(widget);
    // Hot frames need hover events, which repaint the control as the mouse
    // enters and leaves.
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
        qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QAbstractScrollArea*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
        qobject_cast<QTabBar*>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
    // Header sections are hovered through the header's viewport, so the attribute goes there;
    // CE_HeaderSection needs State_MouseOver to raise a section.
    if (auto* header = qobject_cast<QHeaderView*>(widget))
        header->viewport()->setAttribute(Qt::WA_Hover, true);
    if (IsAddressControl(widget)) {
        // One frame round the four edits: they lose their own and stand inside it.
        widget->setAttribute(Qt::WA_Hover, true);
        // Margins of 2 match the two-ring frame, so the edits sit just inside it.
        if (QLayout* layout = widget->layout())
            layout->setContentsMargins(2, 2, 2, 2);
        for (QLineEdit* field : widget->findChildren<QLineEdit*>()) {
            field->setFrame(false);
            // The filter on each edit reports its FocusIn and FocusOut to eventFilter, which
            // repaints the parent control.
            field->installEventFilter(this);
        }
        widget->installEventFilter(this);
    }
}

void CFlatStyle::unpolish(QWidget* widget)
{
    if (IsAddressControl(widget)) {
        // Both filters installed by polish are removed before the base unpolish, so the style
        // stops painting a control that leaves it.
        widget->removeEventFilter(this);
        for (QLineEdit* field : widget->findChildren<QLineEdit*>())
            field->removeEventFilter(this);
    }
    QProxyStyle::unpolish(widget);
}

bool CFlatStyle::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && IsAddressControl(widget)) {
        // Paint is taken over completely and returns true, so the control's own paint handler
        // never runs; its child edits still paint themselves.
        switch (event->type()) {
        case QEvent::Paint:
            PaintAddressControl(widget);
            return true;
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::EnabledChange:
            // Hover and enabled changes only schedule a repaint; the event still goes on to the
            // base filter.
            widget->update();
            break;
        default:
            break;
        }
    } else if (widget && IsAddressControl(widget->parentWidget()) &&
               (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Focus moving into or out of one edit changes whether the whole control is hot, so the
        // parent is repainted.
        widget->parentWidget()->update();
    }
    return QProxyStyle::eventFilter(watched, event);
}

int CFlatStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_DefaultFrameWidth:
        // 2 matches the two-ring edges drawn by FieldFrame.
        return 2;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        // A pressed button's label moves one pixel right and down, in step with its sunken edge.
        return 1;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 13;
    case PM_ScrollBarExtent:
        return 15;
    case PM_ScrollBarSliderMin:
        return 8;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void CFlatStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const QPalette& pal = option->palette;
    switch (element) {
    case PE_FrameLineEdit:
    case PE_Frame:
        // Plain frames and line-edit frames are both field frames; a read-only edit keeps the face
        // colour inside its line.
        FieldFrame(painter, option, 2, IsReadOnlyEdit(widget));
        return;
    case PE_PanelLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // The fill is inset one pixel so it does not cover the outer line. A frameless edit, such
        // as those in the address control, has a line width of 0 and gets only the fill.
        painter->fillRect(option->rect.adjusted(1, 1, -1, -1), pal.color(QPalette::Base));
        if (frame && frame->lineWidth > 0)
            FieldFrame(painter, option, 2, IsReadOnlyEdit(widget));
        return;
    }
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel:
    case PE_PanelButtonTool:
        // Checked (State_On) buttons are drawn pressed as well as sunken ones.
        ButtonFace(painter, option->rect, pal, IsHot(option), option->state & (State_Sunken | State_On),
                   IsEnabled(option));
        return;
    case PE_FrameDefaultButton:
        // The default button's ring replaces the outer ring of its face with the highlight colour.
        Ring(painter, option->rect, pal.color(QPalette::Highlight), pal.color(QPalette::Highlight));
        return;
    case PE_FrameFocusRect:
        // The frames of fields and push buttons show the focus; the others
        // draw a frame of their own.
        if (HasOwnFocusFrame(widget))
            FocusFrame(painter, option);
        return;
    case PE_IndicatorCheckBox: {
        const QRect r = option->rect;
        // The box is filled with Base when enabled and Button when disabled, before its frame.
        painter->fillRect(r, IsEnabled(option) ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
        // Only the mouse makes a check box hot: the focus never shows on its box.
        QStyleOption box(*option);
        box.state &= ~State_HasFocus;
        FieldFrame(painter, &box);
        // The partly checked state draws the same tick in Mid. With a 13-pixel box the tick area
        // runs from 3.5 to 9.5, so the tick goes (3.5, 6.5), (5.9, 9.5), (9.5, 3.5).
        if (option->state & (State_On | State_NoChange)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QPen pen(option->state & State_NoChange ? pal.color(QPalette::Mid) : ArrowColour(option), 2);
            painter->setPen(pen);
            const QRectF m = QRectF(r).adjusted(3.5, 3.5, -3.5, -3.5);
            painter->drawPolyline(
                QPolygonF({QPointF(m.left(), m.center().y()), QPointF(m.left() + m.width() * 0.4, m.bottom()),
                           QPointF(m.right(), m.top())}));
            painter->restore();
        }
        return;
    }
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Half-pixel insets put the one-pixel pen on pixel centres so the circle is not blurred at
        // its edge.
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setBrush(IsEnabled(option) ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
        // Hot under the mouse only, as a check box.
        const bool hot = option->state & State_MouseOver;
        painter->setPen(
            QPen(hot && IsEnabled(option) ? pal.color(QPalette::Shadow) : pal.color(QPalette::Mid),
                 hot ? 1.5 : 1.0));
        painter->drawEllipse(r);
        if (option->state & State_On) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(ArrowColour(option));
            // The dot is inset a further 3.5 pixels; in a 13-pixel indicator it spans 4 to 9, five
            // pixels across.
            painter->drawEllipse(r.adjusted(3.5, 3.5, -3.5, -3.5));
        }
        painter->restore();
        return;
    }
    case PE_FrameTabWidget:
        // The page gets the window colour and a raised Light/Dark line.
        painter->fillRect(option->rect, pal.color(QPalette::Window));
        Ring(painter, option->rect, pal.color(QPalette::Light), pal.color(QPalette::Dark));
        return;
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight: {
        // All four arrow primitives go through Arrow in the ArrowColour.
        const Qt::ArrowType type = element == PE_IndicatorArrowUp     ? Qt::UpArrow
                                   : element == PE_IndicatorArrowDown ? Qt::DownArrow
                                   : element == PE_IndicatorArrowLeft ? Qt::LeftArrow
                                                                      : Qt::RightArrow;
        Arrow(painter, option->rect, type, ArrowColour(option));
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void CFlatStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    const QPalette& pal = option->palette;
    switch (element) {
    case CE_ShapedFrame: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // No frame and line separators are left to Fusion.
        if (!frame || frame->frameShape == QFrame::NoFrame || frame->frameShape == QFrame::HLine ||
            frame->frameShape == QFrame::VLine)
            break;
        // Lists, trees and other framed areas are fields.
        FieldFrame(painter, option, frame->lineWidth >= 2 || frame->frameShape == QFrame::StyledPanel ? 2 : 1,
                   IsReadOnlyEdit(widget));
        return;
    }
    case CE_HeaderSection:
        // A section is raised only under the mouse and only when enabled; keyboard focus does not
        // count here.
        RaisedItem(painter, option->rect, pal, (option->state & State_MouseOver) && IsEnabled(option));
        return;
    case CE_ToolBar:
        // Flat: the window's own colour, no gradient; only the button under the mouse is framed.
        painter->fillRect(option->rect, pal.color(QPalette::Window));
        return;
    case CE_TabBarTabShape: {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab)
            break;
        const bool selected = tab->state & State_Selected;
        QRect r = option->rect;
        // Unselected tabs start two pixels lower, so the selected tab stands taller than its
        // neighbours.
        if (!selected)
            r.adjust(0, 2, 0, 0);
        // Selected tabs take the window colour of the page, hovered ones Midlight, the rest
        // Button.
        painter->fillRect(r, selected                         ? pal.color(QPalette::Window)
                             : (tab->state & State_MouseOver) ? pal.color(QPalette::Midlight)
                                                              : pal.color(QPalette::Button));
        // Open towards the page below.
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), pal.color(QPalette::Light));
        painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), pal.color(QPalette::Light));
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), pal.color(QPalette::Dark));
        if (selected)
            painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), pal.color(QPalette::Highlight));
        else
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pal.color(QPalette::Light));
        return;
    }
    case CE_PushButtonBevel: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // Flat push buttons and options of another type go to Fusion.
        if (!button || (button->features & QStyleOptionButton::Flat))
            break;
        ButtonFace(painter, option->rect, pal, IsHot(option), option->state & (State_Sunken | State_On),
                   IsEnabled(option));
        if (button->features & QStyleOptionButton::DefaultButton)
            Ring(painter, option->rect, pal.color(QPalette::Highlight), pal.color(QPalette::Highlight));
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CFlatStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const
{
    const QPalette& pal = option->palette;
    switch (control) {
    case CC_ScrollBar: {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!bar)
            break;
        // The whole bar is cleared to the window colour before its parts are drawn; the page areas
        // between the parts keep it.
        painter->fillRect(option->rect, pal.color(QPalette::Window));
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const struct
        {
            SubControl part;
            Qt::ArrowType arrow;
        } parts[] = {
            {SC_ScrollBarSubLine, horizontal ? Qt::LeftArrow : Qt::UpArrow},
            {SC_ScrollBarAddLine, horizontal ? Qt::RightArrow : Qt::DownArrow},
            {SC_ScrollBarSlider, Qt::NoArrow},
        };
        for (const auto& part : parts) {
            const QRect r = proxy()->subControlRect(control, option, part.part, widget);
            if (!r.isValid())
                continue;
            // A disabled bar shows its arrows only.
            if (part.part == SC_ScrollBarSlider && (!IsEnabled(option) || bar->maximum == bar->minimum))
                continue;
            // A part is hot or pressed only when it is the active sub-control; the slider is never
            // drawn pressed, since down is used only for parts with an arrow.
            const bool hot = (option->activeSubControls & part.part) && (option->state & State_MouseOver);
            const bool down = (option->activeSubControls & part.part) && (option->state & State_Sunken);
            ButtonFace(painter, r, pal, hot, down && part.arrow != Qt::NoArrow, IsEnabled(option));
            if (part.arrow != Qt::NoArrow)
                Arrow(painter, r, part.arrow, ArrowColour(option));
        }
        return;
    }
    case CC_Slider: {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider)
            break;
        const bool hot = IsHot(option) && IsEnabled(option);
        // The channel: a sunken band along the groove's middle.
        const QRect groove = proxy()->subControlRect(control, option, SC_SliderGroove, widget);
        const bool horizontal = slider->orientation == Qt::Horizontal;
        // The channel is a four-pixel band centred on the groove: with the groove's centre at y 10
        // it covers rows 8 to 11.
        const QRect channel = horizontal ? QRect(groove.left(), groove.center().y() - 2, groove.width(), 4)
                                         : QRect(groove.center().x() - 2, groove.top(), 4, groove.height());
        if (hot)
            TwoRings(painter, channel, pal.color(QPalette::Dark), pal.color(QPalette::Light),
                     pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
        else
            TwoRings(painter, channel, pal.color(QPalette::Dark), pal.color(QPalette::Light),
                     pal.color(QPalette::Button), pal.color(QPalette::Button));
        if (slider->subControls & SC_SliderTickmarks) {
            // Ticks are drawn by Fusion from a copy that holds only the tick-mark sub-control, so
            // Fusion's own groove and handle do not appear.
            QStyleOptionSlider ticks(*slider);
            ticks.subControls = SC_SliderTickmarks;
            QProxyStyle::drawComplexControl(control, &ticks, painter, widget);
        }
        // The handle is drawn last so it lies over the channel and the ticks.
        RaisedItem(painter, proxy()->subControlRect(control, option, SC_SliderHandle, widget), pal, hot);
        return;
    }
    case CC_ComboBox: {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (!combo)
            break;
        painter->fillRect(option->rect,
                          IsEnabled(option) ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
        if (combo->frame)
            FieldFrame(painter, option);
        QRect arrow = proxy()->subControlRect(control, option, SC_ComboBoxArrow, widget);
        // The arrow button is clipped to stay inside the two-pixel field frame.
        arrow = arrow.intersected(option->rect.adjusted(2, 2, -2, -2));
        // Focus alone does not raise the arrow button; the mouse must be over the box.
        ButtonFace(painter, arrow, pal, IsHot(option) && (option->state & State_MouseOver),
                   (option->activeSubControls & SC_ComboBoxArrow) && (option->state & State_Sunken),
                   IsEnabled(option));
        Arrow(painter, arrow, Qt::DownArrow, ArrowColour(option));
        return;
    }
    case CC_SpinBox: {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spin)
            break;
        painter->fillRect(option->rect,
                          IsEnabled(option) ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
        if (spin->frame)
            FieldFrame(painter, option);
        for (const auto& [part, arrow] :
             {std::pair{SC_SpinBoxUp, Qt::UpArrow}, std::pair{SC_SpinBoxDown, Qt::DownArrow}}) {
            QRect r = proxy()->subControlRect(control, option, part, widget);
            // Each spin button is clipped inside the two-pixel frame; one clipped away entirely is
            // skipped.
            r = r.intersected(option->rect.adjusted(2, 2, -2, -2));
            if (!r.isValid())
                continue;
            const bool down = (option->activeSubControls & part) && (option->state & State_Sunken);
            // Only the button under the mouse is raised, and only the one pressed is sunken.
            ButtonFace(painter, r, pal,
                       (option->activeSubControls & part) && (option->state & State_MouseOver), down,
                       IsEnabled(option));
            Arrow(painter, r, arrow, ArrowColour(option));
        }
        return;
    }
    default:
        break;
    }
    // Every complex control not drawn above, and any option of the wrong type, goes to Fusion.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
