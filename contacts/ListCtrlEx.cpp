/*
 * A single-selection list of rows with columns that sorts its rows by a column's text when a
 * header is clicked. It reports a row chosen, by a click on an already selected row or by a
 * double-click, through Activated, and the Delete key through DeletePressed.
 */
#include "contacts/ListCtrlEx.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CListCtrlEx::OnHeaderClicked);
}

BOOL CListCtrlEx::SortTextItems(int column, bool ascending, int low, int high)
{
    if (column < 0 || column >= columnCount())
        return FALSE;
    // A high of -1 means the last row; a range of fewer than two rows returns FALSE without moving
    // anything.
    if (high == -1)
        high = topLevelItemCount() - 1;
    if (low < 0 || high >= topLevelItemCount() || high <= low)
        return FALSE;

    QTreeWidgetItem* current = currentItem();
    std::vector<QTreeWidgetItem*> rows;
    // Taking rows out moves the current row and the selection; both are put
    // back on the rows they were on.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Taking rows from the bottom up keeps lower indexes valid, and the reverse restores their
    // order, so the stable sort keeps rows of equal text, compared without case, in their old
    // order.
    for (int i = high; i >= low; --i)
        rows.push_back(takeTopLevelItem(i));
    std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int order = a->text(column).compare(b->text(column), Qt::CaseInsensitive);
        return ascending ? order < 0 : order > 0;
    });
    insertTopLevelItems(low, QList<QTreeWidgetItem*>(rows.begin(), rows.end()));
    clearSelection();
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* row : selected)
        row->setSelected(true);
    return TRUE;
}

void CListCtrlEx::OnHeaderClicked(int column)
{
    // A second click on the sort column reverses the order; a new column starts ascending.
    if (column == m_nSortColumn) {
        m_bSortAscending = !m_bSortAscending;
    } else {
        m_bSortAscending = true;
        m_nSortColumn = column;
    }
    SortTextItems(column, m_bSortAscending);
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    // Whether the row was selected is read before the base handler changes the selection, so only
    // a click on an already selected row emits Activated.
    const bool again = event->button() == Qt::LeftButton && row && row->isSelected();
    QTreeWidget::mousePressEvent(event);
    if (again)
        emit Activated(row);
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row) {
        // The row double-clicked is the row chosen.
        setCurrentItem(row);
        emit Activated(row);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CListCtrlEx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        emit DeletePressed();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
