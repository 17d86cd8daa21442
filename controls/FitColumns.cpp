#include "controls/FitColumns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMetaObject>
#include <QScrollBar>
#include <QTreeView>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

// How many characters of a column's text stay in view before the address
// column gives up any of its width.
constexpr int kReadableCharacters = 6;
// The room a cell keeps beside its text.
constexpr int kCellMargin = 8;

// Takes up to excess pixels from the columns that may shrink, always from
// the widest of them and none below its floor; what could not be taken.
int ShrinkWidestFirst(std::vector<int>& widths, const std::vector<int>& floors,
                      const std::vector<bool>& mayShrink, int excess)
{
    const std::size_t count = widths.size();
    while (excess > 0) {
        std::size_t widest = count;
        for (std::size_t i = 0; i < count; ++i)
            if (mayShrink[i] && widths[i] > floors[i] && (widest == count || widths[i] > widths[widest]))
                widest = i;
        if (widest == count)
            break;
        // Down to the next widest (or its floor) in one step; a tie goes by
        // single pixels, so tied columns come down together.
        int next = floors[widest];
        for (std::size_t i = 0; i < count; ++i)
            if (i != widest && mayShrink[i])
                next = std::max(next, std::min(widths[i], widths[widest]));
        const int step = std::min(excess, std::max(1, widths[widest] - next));
        widths[widest] -= step;
        excess -= step;
    }
    return excess;
}

} // namespace

void FitColumnsNow(QTreeView* list, int filler)
{
    QHeaderView* header = list->header();
    const int count = header->count();
    if (count == 0)
        return;
    if (filler < 0 || filler >= count)
        filler = count - 1;
    const auto columns = static_cast<std::size_t>(count);
    std::vector<int> widths(columns);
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
    if (total <= room) {
        widths[filler] += room - total;
    } else {
        // Too wide: the columns before the address give up width first, down
        // to a few readable characters (and the first column's icon), then
        // every column, the longest first.
        const int readable = list->fontMetrics().averageCharWidth() * kReadableCharacters + kCellMargin;
        std::vector<int> floors(columns);
        for (int column = 0; column < count; ++column)
            floors[column] =
                std::min(widths[column], readable + (column == 0 ? list->iconSize().width() : 0));
        std::vector<bool> mayShrink(columns, true);
        mayShrink.back() = false;
        int excess = ShrinkWidestFirst(widths, floors, mayShrink, total - room);
        for (int column = 0; column < count; ++column)
            floors[column] = std::min(widths[column], header->minimumSectionSize());
        mayShrink.back() = true;
        ShrinkWidestFirst(widths, floors, mayShrink, excess);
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
    // The columns always fit the list's width.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
