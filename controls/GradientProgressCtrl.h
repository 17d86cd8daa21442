#pragma once

#include "platform/base/Color.h"
#include "platform/base/Types.h"
#include "platform/ui/Rect.h"

#include <QProgressBar>

class QPainter;

// A progress bar whose filled part is a colour gradient from the start to the
// end colour, drawn band by band, optionally with the percentage in white in
// its middle; the rest shows the background colour. The filled part ends at
// the right edge of the band that crosses the position.
class CGradientProgressCtrl : public QProgressBar
{
    Q_OBJECT

public:
    explicit CGradientProgressCtrl(QWidget* parent = nullptr);

    // Also sets the position to lower.
    void SetRange(int lower, int upper);
    void SetPos(int pos);
    int GetPos() const { return m_nPos; }
    void SetStep(int step);
    void StepIt();
    void SetStartColour(COLORREF colour);
    void SetEndColour(COLORREF colour);
    void ShowPercent(BOOL show);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawGradient(QPainter& painter, const CRect& client, int filledWidth) const;

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    int m_nPos = 0;
    COLORREF m_clrStart = RGB(255, 0, 0);
    COLORREF m_clrEnd = RGB(0, 0, 255);
    COLORREF m_clrBkGround;
    COLORREF m_clrText = RGB(255, 255, 255);
    BOOL m_bShowPercent = FALSE;
};
