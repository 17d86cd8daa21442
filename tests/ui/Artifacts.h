#pragma once

#include <QDir>
#include <QImage>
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

inline QImage SaveArtifact(QWidget& widget, const QString& name)
{
    return SaveArtifact(widget.grab().toImage().convertToFormat(QImage::Format_RGB32), name);
}
