#pragma once

class QWidget;

// Windows that come forward by themselves (a message arriving, a new skin, a
// notice) while a modal dialog of this program waits for the user: they must
// never cover the dialog's buttons nor take the keys from it.

// The modal dialog that waits for the user, unless it is window itself;
// null when none waits.
QWidget* WaitingDialog(const QWidget* window);

// Shows window in front of this program's other windows, with the focus when
// activate is true. While a dialog waits, the window comes forward without
// the focus and the dialog is put back in front of it.
void BringForward(QWidget* window, bool activate = true);

// Puts the waiting dialog back in front of window, which has just opened,
// and gives the dialog the focus again; nothing when none waits.
void KeepWaitingDialogInFront(const QWidget* window);
