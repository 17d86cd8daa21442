#pragma once

#include <QProxyStyle>

class QApplication;

// The look of every standard control of the program: flat. A control shows a
// thin frame while the mouse is elsewhere and a sunken edge while the mouse
// is over it or it has the focus; push buttons, check boxes, radio buttons,
// combo boxes, spin boxes, scroll bars, tabs and group boxes are drawn flat in
// the colours of its palette, soft blue greys that go with the skins. Skinned
// controls draw their own pictures and are not touched.
class CFlatStyle : public QProxyStyle
{
    Q_OBJECT

public:
    CFlatStyle();

    // Makes the style (and its palette) the application's, once at start.
    static void Install();

    QPalette standardPalette() const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QPalette& palette) override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
