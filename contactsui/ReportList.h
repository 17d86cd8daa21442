#pragma once

#include <QTreeWidget>

// The pickers' report list: a row is chosen by a double click, by Enter, or
// by a second click on the row already selected.
class CReportList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CReportList(QWidget* parent = nullptr);

signals:
    // The selected row was chosen.
    void Chosen();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The press before a double click already chose the row.
    bool m_bChosenByPress = false;
};
