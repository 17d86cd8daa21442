/*
 * An IPv4 entry widget built from four three-digit line edits separated by "." labels. The control
 * filters each field's key presses to handle "." and paste, and a full field hands focus to the
 * next one. SetAddress and GetAddress turn the fields into dotted text and back, and PasteAddress
 * fills all four only after every part passes its checks.
 */
#include "contactsui/IPAddressCtrl.h"

#include "platform/ui/QtString.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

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
        // The validator limits a field to 0 to 255, and the maximum length limits it to 3
        // characters.
        field->setValidator(new QIntValidator(0, 255, field));
        // Routes each field's events to eventFilter below.
        field->installEventFilter(this);
        layout->addWidget(field);
        m_fields[i] = field;
    }
    // A full field moves on to the next field, as addresses are typed.
    for (std::size_t i = 0; i + 1 < m_fields.size(); ++i) {
        QLineEdit* next = m_fields[i + 1];
        // textEdited fires only for the user's own edits, not for setText, so SetAddress and
        // PasteAddress never move the focus.
        connect(m_fields[i], &QLineEdit::textEdited, this, [next](const QString& text) {
            if (text.size() == 3)
                next->setFocus();
        });
    }
}

CIPAddressCtrl::~CIPAddressCtrl() = default;

int CIPAddressCtrl::FieldIndex(const QObject* field) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] == field)
            return static_cast<int>(i);
    }
    return -1;
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    const int index = FieldIndex(watched);
    // Events of other objects, and events that are not key presses, go on unchanged.
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // When PasteAddress rejects the text it returns false, and the field then pastes as usual.
    if (key->matches(QKeySequence::Paste))
        return PasteAddress(QGuiApplication::clipboard()->text().trimmed());
    if (key->text() == QStringLiteral(".")) {
        // "." ends a number. In a field still empty (just reached after a
        // full number) it is ignored, so "127.0.0.1" types as it reads.
        if (!m_fields[static_cast<std::size_t>(index)]->text().isEmpty() &&
            index + 1 < static_cast<int>(m_fields.size())) {
            QLineEdit* next = m_fields[static_cast<std::size_t>(index) + 1];
            next->setFocus();
            next->selectAll();
        }
        // The "." is consumed in every case, even in the last field, so it never reaches the
        // field's text.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CIPAddressCtrl::PasteAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // "10.0.0" has 3 parts and is rejected. So is "1.2.3.4.5", with 5.
    if (parts.size() != static_cast<qsizetype>(m_fields.size()))
        return false;
    std::array<int, 4> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QString& part = parts[static_cast<qsizetype>(i)];
        bool number = false;
        values[i] = part.toInt(&number);
        // The digit check rejects text that toInt would take, such as "+1" or " 1". "010" passes
        // as 10, while "0010" fails the length check.
        const bool digits = std::all_of(
            part.begin(), part.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        if (!number || !digits || part.size() > 3 || values[i] > 255)
            return false;
    }
    // The fields change only after all four parts have passed.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(QString::number(values[i]));
    m_fields.back()->setFocus();
    // Leaves the cursor at the end of the last field.
    m_fields.back()->end(false);
    return true;
}

void CIPAddressCtrl::SetAddress(const CString& address)
{
    const QStringList parts = ToQString(address).split(QLatin1Char('.'));
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        bool number = false;
        // Missing parts leave number false, so "10.0" shows 10, 0 and two blank fields.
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
