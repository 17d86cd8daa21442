#include "app/TypingLimit.h"

#include <QLineEdit>

#include <algorithm>

CTypingLimit::CTypingLimit(QLineEdit* edit, int limit) : QValidator(edit), m_pEdit(edit), m_nLimit(limit) {}

QValidator::State CTypingLimit::validate(QString& input, int& pos) const
{
    // A text the program set has no edits to undo: it is taken whole.
    if (m_pEdit->isModified()) {
        const qsizetype allowed = std::max<qsizetype>(m_nLimit, m_nLength);
        if (input.size() > allowed) {
            // The edit inserted just before the cursor: what does not fit goes.
            const qsizetype excess = input.size() - allowed;
            const qsizetype from = std::max<qsizetype>(0, pos - excess);
            input.remove(from, excess);
            pos = static_cast<int>(from);
        }
    }
    m_nLength = input.size();
    return Acceptable;
}
