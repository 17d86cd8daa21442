#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

// The widgets Tab (or Shift+Tab, backwards) gives the focus to, one key at a
// time, from start until the focus comes back to start; at most limit keys.
// A walk that never comes back ends with the widgets it went through.
inline std::vector<QWidget*> FocusCycle(QWidget* start, bool backwards = false, int limit = 100)
{
    std::vector<QWidget*> cycle{start};
    start->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < limit; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* next = QApplication::focusWidget();
        if (next == start)
            return cycle;
        cycle.push_back(next);
    }
    return cycle;
}

// Every control of window that Tab should reach: shown, enabled, taking the
// focus by Tab, and not handing it to another (a spin box's edit).
inline std::vector<QWidget*> TabStops(QWidget* window)
{
    std::vector<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy() && !widget->isWindow())
            stops.push_back(widget);
    return stops;
}

// Whether every widget of part is in whole.
inline bool Covers(const std::vector<QWidget*>& whole, const std::vector<QWidget*>& part)
{
    return std::all_of(part.begin(), part.end(), [&whole](QWidget* widget) {
        return std::find(whole.begin(), whole.end(), widget) != whole.end();
    });
}
