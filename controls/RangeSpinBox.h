#pragma once

#include "platform/base/String.h"

#include <QSpinBox>

// A number box for a value that must lie in a range, as an edit with a spin
// control: the arrows and the arrow keys step only within the range, while
// typing takes any number of up to nine digits, so that the window can refuse
// an out-of-range value with a message naming the range instead of changing
// it silently. A value set from code is shown as it is, even outside the
// range, and is never refused: a stored value the user leaves alone goes back
// unchanged.
class CRangeSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    CRangeSpinBox(int lower, int upper, QWidget* parent = nullptr);

    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }
    // Shows value, widening what the box can hold when it lies outside.
    void SetValue(int value);
    // Why the value shown cannot be taken ("Please enter an integer between 1
    // and 10."); empty when it lies in the range or is the value last given to
    // SetValue.
    CString GetRefusal() const;

protected:
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    int m_nLower;
    int m_nUpper;
    int m_nSetValue;
};
