/*
 * A width and height pair, convertible to and from QSize and compared member by member.
 */
#pragma once

#include <QSize>

// A width and height in pixels.
struct CSize
{
    int cx = 0;
    int cy = 0;

    constexpr CSize() = default;
    constexpr CSize(int width, int height) : cx(width), cy(height) {}
    explicit CSize(const QSize& s) : cx(s.width()), cy(s.height()) {}

    QSize ToQSize() const { return QSize(cx, cy); }
    friend constexpr bool operator==(const CSize&, const CSize&) = default;
};
