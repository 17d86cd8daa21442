#pragma once

#include "platform/base/Color.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <QFont>
#include <QRect>
#include <QWidget>

class CColourPicker;

// The drop-down grid of a colour picker: 40 named colours in 8 columns, an
// optional default box ("Automatic") above and custom box ("More Colours...")
// below. The mouse or the arrow keys move the hot cell (the picker hears of
// each move); a click, Enter or Space accepts it, Escape or a click outside
// cancels. The custom box asks for any colour through the prompt's colour
// dialog. The pop-up closes and deletes itself when the choice ends.
class CColourPopup : public QWidget
{
    Q_OBJECT

public:
    struct ColourEntry
    {
        COLORREF colour;
        const char* name;
    };
    static constexpr int kColourCount = 40;
    static const ColourEntry kColours[kColourCount];

    // Cell indices besides the colours.
    static constexpr int kNone = -1;
    static constexpr int kCustomBox = -2;
    static constexpr int kDefaultBox = -3;

    // Opens at the screen point (the top left corner), kept on the screen.
    CColourPopup(QPoint point, COLORREF colour, CColourPicker* parent, const CString& defaultText,
                 const CString& customText);

    int GetHotIndex() const { return m_nCurrentSel; }
    int GetChosenIndex() const { return m_nChosenColourSel; }
    COLORREF GetCurrentColour() const { return m_crColour; }
    // The rectangle of a cell or box in the pop-up's coordinates (empty when absent).
    QRect GetCellRect(int index) const;
    int GetCellSize() const { return m_nBoxSize; }
    int GetMargin() const { return m_nMargin; }

    // Makes index the hot cell, as the mouse or a key does.
    void ChangeSelection(int index);
    void Accept() { EndSelection(true); }
    void Cancel() { EndSelection(false); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SetWindowSize(QPoint point);
    void FindCellFromColour(COLORREF colour);
    int IndexAt(QPoint point) const;
    int Move(int key) const;
    void DrawCell(class QPainter& painter, int index);
    void EndSelection(bool accept);
    COLORREF ColourOf(int index) const;

    int m_nNumColours = kColourCount;
    int m_nNumColumns = 8;
    int m_nNumRows = 5;
    int m_nBoxSize = 18;
    int m_nMargin = 2;
    int m_nCurrentSel = kNone;
    int m_nChosenColourSel = kNone;
    COLORREF m_crInitialColour;
    COLORREF m_crColour;
    CColourPicker* m_pParent;
    CString m_strDefaultText;
    CString m_strCustomText;
    QRect m_DefaultTextRect;
    QRect m_CustomTextRect;
    QFont m_Font;
    bool m_bEnded = false;
};
