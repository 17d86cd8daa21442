#pragma once

#include "platform/base/String.h"

#include <QFont>

class QPrinter;
class QWidget;

// Prints a pop-up message: a From line, a To line, the title and the body,
// 1 cm from the left edge of an A4-wide column 18 cm across. Long lines wrap
// at word boundaries (inside a word that is wider than the column), and text
// that does not fit on a page goes on to the next, so nothing of the message
// is lost on paper. The send window and the received-message window both
// print through it.
class CMessagePrinter
{
public:
    struct Message
    {
        CString from;
        CString to;
        CString title;
        CString body;
    };

    // Asks which printer to use (the print job named docName) and prints.
    // False when the user cancelled or the printer could not be used; the
    // latter is reported with "Invalid Print Device Context...".
    static bool Print(QWidget* parent, const CString& docName, const QFont& font, const Message& message);
    // Prints on a printer that is set up already; false when it cannot be used.
    static bool PrintTo(QPrinter& printer, const QFont& font, const Message& message);
};
