#pragma once

#include <QValidator>

class QLineEdit;

// Limits what the user types into a line edit to a number of characters,
// while text the program puts in (setText, a list entry picked) is kept
// whole: a longer name shown there is never cut. The user may still delete
// from such a text, but no edit makes a text longer than the limit grow.
// Text that does not fit is cut from what the edit inserted.
class CTypingLimit : public QValidator
{
public:
    CTypingLimit(QLineEdit* edit, int limit);

    State validate(QString& input, int& pos) const override;

private:
    QLineEdit* m_pEdit;
    int m_nLimit;
    // The length of the text last taken, against which an edit is measured.
    mutable qsizetype m_nLength = 0;
};
