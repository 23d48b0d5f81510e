/*
 * Copies Qt's available geometry of the primary screen into a struct free of Qt types.
 */
#include "desktop/screen.h"

#include <QGuiApplication>
#include <QScreen>

TWorkArea WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0, 0, 0};
    const QRect area = screen->availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}
