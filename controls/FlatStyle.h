#pragma once

#include <QProxyStyle>

class QApplication;

// The look of every standard control of the program: flat. A control shows a
// thin frame while the mouse is elsewhere and a sunken edge while the mouse
// is over it or it has the focus (a read-only edit's thin frame is that of a
// disabled one); push buttons, check boxes and radio buttons (hot under the
// mouse only, never for the focus), combo boxes, spin boxes, scroll bars,
// tabs, header items, track bars and tool bars (only the button under the
// mouse framed) are drawn flat in the colours of its palette, soft blue greys
// that go with the skins. The IP-address control is framed as one field, hot
// when any of its parts has the focus. Check boxes, radio buttons and colour
// pickers, whose boxes do not follow the focus, show it with a dotted focus
// frame of their own. Group boxes keep the base style's look; skinned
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
    bool eventFilter(QObject* watched, QEvent* event) override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
