#pragma once

#include "platform/ui/SkinnedDialog.h"

#include <QApplication>
#include <QWidget>

#include <type_traits>

// The window of type T among the top-level widgets, as the user finds it on
// the screen, shown or hidden; a skinned window already destroyed does not
// count. Null when there is none.
template <typename T> T* FindTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<T*>(widget);
        if constexpr (std::is_base_of_v<CSkinnedDialog, T>) {
            if (window && !window->IsWindow())
                continue;
        }
        if (window)
            return window;
    }
    return nullptr;
}
