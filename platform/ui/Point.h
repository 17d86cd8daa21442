#pragma once

#include <QPoint>

// A point in pixels, as the window code is written against.
struct CPoint
{
    int x = 0;
    int y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    explicit CPoint(const QPoint& p) : x(p.x()), y(p.y()) {}

    QPoint ToQPoint() const { return QPoint(x, y); }
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};
