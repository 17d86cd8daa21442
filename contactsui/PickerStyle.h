#pragma once

#include "contactsui/ReportList.h"
#include "controls/FitColumns.h"
#include "controls/NewButton.h"
#include "controls/WhitePalette.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <QWidget>

// What the contacts pickers share: white dialogs with black text, report
// lists sorted by their first column with columns fitted to their texts, and
// the small skinned Ok and Cancel
// buttons of the program directory's "Button1" strips.
namespace PickerStyle {

// A white window whose lists and text boxes are white too.
inline void PaintWhite(QWidget& widget)
{
    PaintWindowWhite(&widget);
    PaintListWhite(&widget);
}

// Grid lines between the cells of a report list; the selected row keeps the
// highlight colours.
inline void SetGridLines(QTreeView* list)
{
    list->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-bottom: 1px solid #c0c0c0; border-right: 1px solid #c0c0c0; }"
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
}

// A report list with one selected row at a time, kept sorted ascending by its
// first column; a second click on the selected row chooses it.
inline CReportList* MakeReportList(QWidget* parent, int id, const QStringList& columns)
{
    auto* list = new CReportList(parent);
    SetDlgCtrlID(list, id);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setIconSize(QSize(16, 16));
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    list->header()->setSortIndicatorShown(false);
    list->header()->setSectionsClickable(false);
    SetGridLines(list);
    // The columns fitted to their texts within the list's width.
    KeepColumnsFitted(list);
    return list;
}

inline QIcon PersonIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView);
}

// A 59 x 15 button of the "Button1" strips; frame picks its caption.
inline CNewButton* MakeSmallButton(QWidget* parent, int id, const char* caption, int frame,
                                   const QRect& place)
{
    auto* button = new CNewButton(caption, parent);
    SetDlgCtrlID(button, id);
    button->setGeometry(place.x(), place.y(), 59, 15);
    button->setAutoDefault(false);
    button->SetSkin(GetProgramDirectory() + "/", "Button1U.img", "Button1D.img", "Button1X.img",
                    "Button1H.img", 59, 15, frame, frame, frame, frame);
    return button;
}

} // namespace PickerStyle
