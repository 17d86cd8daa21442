/*
 * Builds a list dialog whose rows SetPersons fills. OK, or a double-click on a row, records the
 * current row before the dialog closes, and callers read that row with GetSelected after exec
 * returns.
 */
#include "app/SelectDuplicatedPerson.h"

#include "platform/ui/QtString.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CSelectDuplicatedPerson::CSelectDuplicatedPerson(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select a person"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("More than one person has this name. Send to:"), this));
    m_pList = new QListWidget(this);
    layout->addWidget(m_pList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectDuplicatedPerson::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click goes through the same accept override, so the row is recorded either way.
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CSelectDuplicatedPerson::accept);
    resize(300, 200);
}

CSelectDuplicatedPerson::~CSelectDuplicatedPerson() = default;

void CSelectDuplicatedPerson::SetPersons(const std::vector<CString>& names,
                                         const std::vector<CString>& addresses)
{
    m_pList->clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A name with no matching address still gets a row, shown with empty parentheses.
        const CString address = i < addresses.size() ? addresses[i] : CString();
        m_pList->addItem(ToQString(names[i] + "  (" + address + ")"));
    }
    // Preselecting the first row lets OK succeed without a click.
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
}

void CSelectDuplicatedPerson::accept()
{
    m_nSelected = m_pList->currentRow();
    // OK without a row chosen chooses nobody.
    if (m_nSelected < 0) {
        reject();
        return;
    }
    QDialog::accept();
}
