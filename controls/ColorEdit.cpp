/*
 * Builds the edit line, handing CTextColours its Text and Base palette roles.
 */
#include "controls/ColorEdit.h"

// Text is drawn in the Text role, the background in the Base role.
CColorEdit::CColorEdit(QWidget* parent)
    : QLineEdit(parent), CTextColours(*this, QPalette::Text, QPalette::Base)
{
}
