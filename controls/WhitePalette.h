#pragma once

class QWidget;

// Black on white, whatever the desktop's colours: the program's lists and
// its plain white windows.

// A list, tree or text box: a white background with black text.
void PaintListWhite(QWidget* list);
// A window and the labels on it: its background filled in white, black text.
void PaintWindowWhite(QWidget* window);
