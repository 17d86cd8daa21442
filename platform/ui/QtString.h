#pragma once

#include "platform/base/String.h"

#include <QString>

// CString holds UTF-8; Qt holds UTF-16. These are the only two crossings.
inline QString ToQString(const CString& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline CString FromQString(const QString& text)
{
    return CString(text.toUtf8().toStdString());
}
