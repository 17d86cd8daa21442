#pragma once

#include "platform/base/String.h"

#include <QWidget>

#include <array>

class QLineEdit;

// An IPv4 address typed as four numbers of 0 to 255, each in a field of its own.
class CIPAddressCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);
    ~CIPAddressCtrl() override;

    // Shows the numbers of a dotted address; parts that are not numbers of
    // 0 to 255 stay blank.
    void SetAddress(const CString& address);
    // "%d.%d.%d.%d" of the four fields, a blank field counting as 0.
    CString GetAddress() const;
    QLineEdit* GetField(int index) const { return m_fields[static_cast<std::size_t>(index)]; }

private:
    std::array<QLineEdit*, 4> m_fields{};
};
