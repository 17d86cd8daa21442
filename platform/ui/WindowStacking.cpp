/*
 * Keeps windows that come forward by themselves behind the program's waiting modal dialog:
 * WaitingDialog finds that dialog, and BringForward shows a window without the focus, then lifts
 * the dialog back on top.
 */
#include "platform/ui/WindowStacking.h"

#include <QApplication>
#include <QWidget>

QWidget* WaitingDialog(const QWidget* window)
{
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || dialog == window)
        return nullptr;
    return dialog;
}

void KeepWaitingDialogInFront(const QWidget* window)
{
    if (QWidget* dialog = WaitingDialog(window)) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void BringForward(QWidget* window, bool activate)
{
    QWidget* dialog = WaitingDialog(window);
    if (!dialog) {
        window->show();
        window->raise();
        if (activate)
            window->activateWindow();
        return;
    }
    // Shown without asking the window system for the focus, then stacked
    // below the dialog.
    const bool quiet = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    window->raise();
    // Puts back the window's own setting, so its later shows ask for the focus as before.
    window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    KeepWaitingDialogInFront(window);
}
