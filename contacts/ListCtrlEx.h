#pragma once

#include "platform/base/Types.h"

#include <QTreeWidget>

// A list of rows with columns that sorts on a click on a column's header (a
// second click on the same column sorts the other way) and shows the whole
// row as a row's tool tip.
class CListCtrlEx : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CListCtrlEx(QWidget* parent = nullptr);

    // Sorts rows low..high (high -1: the last row) by the text of one column,
    // without regard to letter case. FALSE when the column does not exist or
    // the range holds fewer than two rows.
    BOOL SortTextItems(int column, bool ascending = true, int low = 0, int high = -1);

    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bSortAscending; }

signals:
    // A press on the row already selected, or a double click.
    void Activated(QTreeWidgetItem* row);
    // The Delete key while the list has the focus.
    void DeletePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnHeaderClicked(int column);

    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
};
