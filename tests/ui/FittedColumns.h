#pragma once

#include <QAbstractItemView>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <map>

// What the tests of fitted list columns look at.
namespace FittedColumns {

// As wide as the column's heading and its widest value.
inline int Natural(const QTreeView* list, int column)
{
    return std::max(list->header()->sectionSizeHint(column),
                    static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(column));
}

// Whether every column stands inside the list's viewport, nothing beyond a
// sideways scroll.
inline bool WithinViewport(const QTreeView* list)
{
    if (list->horizontalScrollBar()->isVisible() || list->horizontalScrollBar()->maximum() > 0)
        return false;
    for (int column = 0; column < list->header()->count(); ++column)
        if (list->columnWidth(column) <= 0 ||
            list->header()->sectionViewportPosition(column) + list->columnWidth(column) >
                list->viewport()->width())
            return false;
    return true;
}

// The pixels of text in the cell at row and column, as the list shows it:
// those that stand out from the cell's own background (its commonest colour),
// whether the row is selected or not.
inline int InkInCell(QTreeView* list, int row, int column)
{
    const QRect cell = list->visualRect(list->model()->index(row, column)) & list->viewport()->rect();
    const QImage image = list->viewport()->grab(cell).toImage();
    std::map<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++colours[image.pixel(x, y)];
    if (colours.empty())
        return 0;
    const QColor background(
        std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += std::abs(QColor(image.pixel(x, y)).lightness() - background.lightness()) > 80 ? 1 : 0;
    return ink;
}

} // namespace FittedColumns
