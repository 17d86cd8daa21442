/*
 * Builds the label, handing CTextColours its WindowText and Window palette roles.
 */
#include "controls/ColorStatic.h"

// WindowText and Window are the roles a label paints its text and face with.
CColorStatic::CColorStatic(QWidget* parent)
    : QLabel(parent), CTextColours(*this, QPalette::WindowText, QPalette::Window)
{
}
