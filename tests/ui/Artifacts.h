#pragma once

#include <QDir>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

// Saves what a window test rendered as a PNG under the build folder's
// test-artifacts/, so a reviewer can look at it. Returns the rendered image.
inline QImage SaveArtifact(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(TW_TEST_ARTIFACTS);
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// A shaped window is saved with the pixels outside its shape transparent;
// the image returned keeps every pixel for checks.
inline QImage SaveArtifact(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion shape = widget.mask();
    if (shape.isEmpty()) {
        SaveArtifact(image, name);
        return image;
    }
    QImage shaped = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shaped.height(); ++y)
        for (int x = 0; x < shaped.width(); ++x)
            if (!shape.contains(QPoint(x, y)))
                shaped.setPixel(x, y, qRgba(0, 0, 0, 0));
    SaveArtifact(shaped, name);
    return image;
}
