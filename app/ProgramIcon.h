#pragma once

#include <QIcon>
#include <QImage>

// The program's icon (windows, tray): a blue stamp with a white paper plane,
// drawn at the sizes desktops ask for.
QIcon LoadProgramIcon();

// The icon drawn at one size; the build writes it into the desktop's icon
// theme this way, so the menu shows the same picture as the tray.
QImage DrawProgramIcon(int size);
