#include "controls/FitColumns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMetaObject>
#include <QScrollBar>
#include <QTreeView>
#include <QVariant>

#include <algorithm>
#include <vector>

void FitColumnsNow(QTreeView* list, int filler)
{
    QHeaderView* header = list->header();
    const int count = header->count();
    if (count == 0)
        return;
    if (filler < 0 || filler >= count)
        filler = count - 1;
    std::vector<int> widths(static_cast<std::size_t>(count));
    int total = 0;
    for (int column = 0; column < count; ++column) {
        const int heading = header->isHidden() ? 0 : header->sectionSizeHint(column);
        // The view answers for the rows it holds (the widest of up to its
        // header's precision).
        const int values = static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(column);
        widths[column] = std::max(heading, values);
        total += widths[column];
    }
    // The room beside the vertical scroll bar when the rows need one.
    QScrollBar* bar = list->verticalScrollBar();
    const bool barShown = list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                          (list->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && bar->maximum() > 0);
    const int room = list->contentsRect().width() - (barShown ? bar->sizeHint().width() : 0);
    const bool scrolls = list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    if (total < room || !scrolls) {
        const int least = header->isHidden() ? header->minimumSectionSize() : header->sectionSizeHint(filler);
        widths[filler] = std::max(least, widths[filler] + room - total);
    }
    header->setStretchLastSection(false);
    for (int column = 0; column < count; ++column)
        header->resizeSection(column, widths[column]);
}

void KeepColumnsFitted(QTreeView* list, int filler)
{
    // Changes come in bursts (a list being filled): one fit after each burst,
    // posted so that it comes before the list is first painted.
    static constexpr const char* kPending = "twColumnFitPending";
    const auto refit = [list, filler] {
        if (list->property(kPending).toBool())
            return;
        list->setProperty(kPending, true);
        QMetaObject::invokeMethod(
            list,
            [list, filler] {
                list->setProperty(kPending, false);
                FitColumnsNow(list, filler);
            },
            Qt::QueuedConnection);
    };
    QAbstractItemModel* model = list->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, refit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, list, refit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, list, refit);
    QObject::connect(model, &QAbstractItemModel::modelReset, list, refit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, list, refit);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, list, refit);
    FitColumnsNow(list, filler);
    refit();
}
