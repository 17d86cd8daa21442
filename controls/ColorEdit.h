#pragma once

#include "platform/base/Color.h"
#include "platform/base/String.h"

#include <QLineEdit>

// An edit line drawn in its own text and background colours and font.
class CColorEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CColorEdit(QWidget* parent = nullptr);

    // Text colour, background colour, a bold face of size pixels, at once.
    void SetAttributes(const CString& faceName, int size, COLORREF textColour, COLORREF backColour);
    void SetTextColor(COLORREF colour);
    void SetBkColor(COLORREF colour);
    void SetFontSize(int size);
    void SetFaceName(const CString& faceName);
    void SetBold(BOOL bold);

    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetBkColor() const { return m_crBack; }

private:
    void Apply();

    COLORREF m_crText;
    COLORREF m_crBack;
};
