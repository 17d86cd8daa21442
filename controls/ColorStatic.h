#pragma once

#include "controls/TextColours.h"

#include <QLabel>

// A text label drawn in its own text and background colours and font.
class CColorStatic : public QLabel, public CTextColours
{
    Q_OBJECT

public:
    explicit CColorStatic(QWidget* parent = nullptr);
};
