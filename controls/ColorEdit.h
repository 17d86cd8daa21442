#pragma once

#include "controls/TextColours.h"

#include <QLineEdit>

// An edit line drawn in its own text and background colours and font.
class CColorEdit : public QLineEdit, public CTextColours
{
    Q_OBJECT

public:
    explicit CColorEdit(QWidget* parent = nullptr);
};
