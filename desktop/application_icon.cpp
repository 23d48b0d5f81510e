#include "desktop/application_icon.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cassert>

namespace {
// The sizes window managers and task bars ask for; X11 carries all of them
// in _NET_WM_ICON, so none of them has to be scaled from another.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
}  // namespace

bool SetApplicationIcon(const std::string& svgFile, const std::string& desktopEntry)
{
    assert(QApplication::instance());
    QSvgRenderer renderer(QString::fromStdString(svgFile));
    if (!renderer.isValid())
        return false;
    QIcon icon;
    for (int size : kIconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktopEntry));
    return true;
}
