/*
 * Sets fixed black-on-white colours on a widget's palette, changing only the named roles so every
 * other colour stays as it was.
 */
#include "controls/WhitePalette.h"

#include <QPalette>
#include <QWidget>

void PaintListWhite(QWidget* list)
{
    QPalette white = list->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    list->setPalette(white);
}

void PaintWindowWhite(QWidget* window)
{
    QPalette white = window->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    window->setPalette(white);
    // A child widget does not paint its Window colour unless asked to.
    window->setAutoFillBackground(true);
}
