/*
 * Creates a QListWidget in the dialog with the given id and geometry, a box frame, a permanent
 * vertical scroll bar, single selection and white colours.
 */
#include "app/PickingList.h"

#include "controls/WhitePalette.h"
#include "platform/ui/ControlId.h"

#include <QListWidget>

QListWidget* CreatePickingList(QWidget* dialog, int id, const QRect& place)
{
    auto* list = new QListWidget(dialog);
    SetDlgCtrlID(list, id);
    list->setGeometry(place);
    list->setFrameShape(QFrame::Box);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    PaintListWhite(list);
    return list;
}
