/*
 * A report list that emits Chosen when a row is chosen. A left press on a row that is already
 * selected chooses it, and an activation chooses it only when that press has not already done so.
 */
#include "contactsui/ReportList.h"

#include <QMouseEvent>

CReportList::CReportList(QWidget* parent) : QTreeWidget(parent)
{
    connect(this, &QTreeWidget::itemActivated, this, [this] {
        if (!m_bChosenByPress)
            emit Chosen();
    });
}

void CReportList::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    // Must be computed before the base press, which can change the selection.
    const bool again = event->button() == Qt::LeftButton && row && row->isSelected();
    m_bChosenByPress = false;
    QTreeWidget::mousePressEvent(event);
    if (again) {
        // The flag suppresses the Chosen that itemActivated would emit again for the same click.
        m_bChosenByPress = true;
        emit Chosen();
    }
}

void CReportList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    // Cleared once the double click has been handled, so a later activation emits Chosen again.
    m_bChosenByPress = false;
}
