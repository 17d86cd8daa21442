#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <vector>

// A strip of equal frames, frame i filled with colours[i], saved as a BMP
// file (whatever its name says) for the skin tests.
inline QImage MakeStrip(const std::vector<QColor>& colours, int w, int h)
{
    QImage strip(w * static_cast<int>(colours.size()), h, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (std::size_t i = 0; i < colours.size(); ++i)
        painter.fillRect(static_cast<int>(i) * w, 0, w, h, colours[i]);
    return strip;
}

inline bool SaveStrip(const QString& path, const std::vector<QColor>& colours, int w, int h)
{
    return MakeStrip(colours, w, h).save(path, "BMP");
}
