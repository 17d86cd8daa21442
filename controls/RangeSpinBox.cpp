/*
 * A spin box whose underlying range is wide enough for typed numbers, while stepBy and stepEnabled
 * keep the arrows within lower..upper, and GetRefusal judges what was typed against that range.
 */
#include "controls/RangeSpinBox.h"

#include <algorithm>

namespace {

// What typing can reach: nine digits.
constexpr int kTypedMaximum = 999999999;

} // namespace

CRangeSpinBox::CRangeSpinBox(int lower, int upper, QWidget* parent)
    : QSpinBox(parent), m_nLower(lower), m_nUpper(upper), m_nSetValue(lower)
{
    // Example: range 1..10 gives a box holding 0..999999999, so typing 0 or 50 is accepted and
    // later refused by GetRefusal.
    setRange(std::min(0, lower), std::max(kTypedMaximum, upper));
    setValue(lower);
}

void CRangeSpinBox::SetValue(int value)
{
    // Only widens, never narrows, so earlier typed values still fit.
    setRange(std::min(minimum(), value), std::max(maximum(), value));
    setValue(value);
    m_nSetValue = value;
}

CString CRangeSpinBox::GetRefusal() const
{
    const int shown = value();
    if ((shown >= m_nLower && shown <= m_nUpper) || shown == m_nSetValue)
        return {};
    return StringFormat("Please enter an integer between %d and %d.", m_nLower, m_nUpper);
}

void CRangeSpinBox::stepBy(int steps)
{
    // Computed in long long so a large step does not overflow. Example: range 1..10, value 50, one
    // step up: 51 clamps to 10.
    const long long stepped = static_cast<long long>(value()) + static_cast<long long>(steps) * singleStep();
    setValue(static_cast<int>(std::clamp<long long>(stepped, m_nLower, m_nUpper)));
    selectAll();
}

QAbstractSpinBox::StepEnabled CRangeSpinBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (value() < m_nUpper)
        enabled |= StepUpEnabled;
    if (value() > m_nLower)
        enabled |= StepDownEnabled;
    return enabled;
}
