/*
 * Puts bitmap pictures on menu items: SetMenuPictures walks the menu tree depth first, matches
 * each leaf item's command id against the table, and MenuPictureIcon loads the chosen bitmap.
 */
#include "app/MenuPictures.h"

#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>

QIcon MenuPictureIcon(const CString& path)
{
    const QImage image(ToQString(path), "BMP");
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

void SetMenuPictures(QMenu* menu, std::span<const MenuPicture> pictures, const CString& skinDirectory)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (QMenu* inner = action->menu()) {
            SetMenuPictures(inner, pictures, skinDirectory);
            continue;
        }
        const UINT id = GetMenuItemID(action);
        for (const MenuPicture& picture : pictures) {
            if (picture.id != id)
                continue;
            // The checked picture follows the check state at call time, so a toggled item keeps
            // its old picture until this runs again.
            const char* file =
                picture.checkedFile && action->isChecked() ? picture.checkedFile : picture.file;
            action->setIcon(MenuPictureIcon(skinDirectory + file));
            break;
        }
    }
}
