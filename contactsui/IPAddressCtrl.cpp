#include "contactsui/IPAddressCtrl.h"

#include "platform/ui/QtString.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        QLineEdit* field = new QLineEdit(this);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setValidator(new QIntValidator(0, 255, field));
        layout->addWidget(field);
        m_fields[i] = field;
    }
    // A full field moves on to the next field, as addresses are typed.
    for (std::size_t i = 0; i + 1 < m_fields.size(); ++i) {
        QLineEdit* next = m_fields[i + 1];
        connect(m_fields[i], &QLineEdit::textEdited, this, [next](const QString& text) {
            if (text.size() == 3)
                next->setFocus();
        });
    }
}

CIPAddressCtrl::~CIPAddressCtrl() = default;

void CIPAddressCtrl::SetAddress(const CString& address)
{
    const QStringList parts = ToQString(address).split(QLatin1Char('.'));
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        bool number = false;
        const int value = i < static_cast<std::size_t>(parts.size())
                              ? parts[static_cast<qsizetype>(i)].trimmed().toInt(&number)
                              : 0;
        m_fields[i]->setText(number && value >= 0 && value <= 255 ? QString::number(value) : QString());
    }
}

CString CIPAddressCtrl::GetAddress() const
{
    int values[4] = {};
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        values[i] = m_fields[i]->text().toInt();
    return StringFormat("%d.%d.%d.%d", values[0], values[1], values[2], values[3]);
}
