#pragma once

#include <QRect>

class QListWidget;
class QWidget;

// The list of the send window's picking dialogs (canned texts, skins): boxed,
// its scroll bar always shown, one line chosen at a time, white.
QListWidget* CreatePickingList(QWidget* dialog, int id, const QRect& place);
