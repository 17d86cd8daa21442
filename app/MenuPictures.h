#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <span>

class QIcon;
class QMenu;

// The picture of a menu item: a bitmap of the skin folder, and for an item
// with a check mark, optionally a second one shown while it is checked.
struct MenuPicture
{
    UINT id;
    const char* file;
    const char* checkedFile = nullptr;
};

// Sets the pictures on the items of menu and its sub-menus, by command id,
// from skinDirectory (ending in '/'). A file that is missing or unreadable
// leaves its item without a picture.
void SetMenuPictures(QMenu* menu, std::span<const MenuPicture> pictures, const CString& skinDirectory);

// The picture in the bitmap file at path; an empty icon when the file is
// missing or unreadable.
QIcon MenuPictureIcon(const CString& path);
