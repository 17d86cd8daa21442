#pragma once

#include "platform/base/String.h"

#include <QWidget>

#include <array>

class QLineEdit;

// An IPv4 address typed as four numbers of 0 to 255, each in a field of its own.
// A full field or a "." after a number moves on to the next field, and a
// dotted address pasted into any field fills all four.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FieldIndex(const QObject* field) const;
    // Fills all four fields from a dotted address of four numbers of 0 to
    // 255; false, changing nothing, for any other text.
    bool PasteAddress(const QString& text);

    std::array<QLineEdit*, 4> m_fields{};
};
