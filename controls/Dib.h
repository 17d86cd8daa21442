#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Size.h"

#include <QImage>

class QColor;
class QPainter;
class QRect;

// A skin picture: a ".bmp" picture or an ".img" strip of equal frames side by
// side (both ordinary bitmap files), drawn whole, stretched into a rectangle
// or one frame at a time. A picture that cannot be read leaves the object
// empty: its size is (0, 0) and every Draw returns FALSE without drawing.
class CDib
{
public:
    CDib() = default;
    // A file path, or a path into the program's built-in resources (":/...").
    explicit CDib(const CString& path);
    explicit CDib(QImage image);

    bool IsLoaded() const { return !m_image.isNull(); }
    CSize GetSize() const { return CSize(m_image.width(), m_image.height()); }
    const QImage& GetImage() const { return m_image; }

    // The whole picture at (x, y) at its own size.
    BOOL Draw(QPainter& painter, int x, int y) const;
    // The whole picture stretched into (x, y)-(x + w, y + h).
    BOOL Draw(QPainter& painter, int x, int y, int w, int h) const;
    // Frame index of a strip of w x h frames, at (x, y). An index outside the
    // strip (-1 means "no picture") draws nothing and returns FALSE.
    BOOL DrawFrame(int x, int y, int index, int w, int h, QPainter& painter) const;
    // Frame index, w wide and as high as the picture, stretched into dst.
    BOOL DrawFrame(const CRect& dst, int index, int w, QPainter& painter) const;
    // src (the whole picture when null) into dst: copied when the sizes match,
    // otherwise stretched pixel by pixel, without smoothing. A source that
    // runs past the picture's right or bottom edge draws what the picture holds
    // at the same scale; one that starts outside it draws nothing and returns
    // FALSE.
    BOOL Draw(QPainter& painter, const CRect& dst, const CRect* src) const;

private:
    // Whether the strip holds a whole frame index of width w.
    bool HasFrame(int index, int w) const;

    QImage m_image;
};

// Paints a skinned window's background: the picture at the top left when it
// is loaded, else the whole area in the fallback colour, so a skin without its
// picture still shows a plain window rather than garbage.
void PaintSkinBackground(QPainter& painter, const CDib* picture, const QRect& area, const QColor& fallback);
