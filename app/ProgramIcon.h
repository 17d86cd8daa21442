#pragma once

#include <QIcon>

// The program's icon (windows, tray): a blue stamp with a white paper plane,
// drawn at the sizes desktops ask for.
QIcon LoadProgramIcon();
