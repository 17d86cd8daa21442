#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on the next modal dialog as soon as it runs: a test starts a command
// that opens a dialog with DoModal and lets this type into it and close it.
// Gives up (the dialog is then left to the test's own timeout) after timeoutMs
// of real time. The flag returned turns true once the action ran or the driver
// gave up, so a test that expects no dialog can wait until the driver is done
// instead of leaving it to act on a later test's dialog.
inline std::shared_ptr<const bool> OnNextModal(std::function<void(QWidget*)> action, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    auto finished = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout,
                     [timer, finished, action = std::move(action), deadline = QDeadlineTimer(timeoutMs)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal && modal->isVisible()) {
                             timer->stop();
                             timer->deleteLater();
                             action(modal);
                             *finished = true;
                         } else if (deadline.hasExpired()) {
                             timer->stop();
                             timer->deleteLater();
                             *finished = true;
                         }
                     });
    timer->start(10);
    return finished;
}
