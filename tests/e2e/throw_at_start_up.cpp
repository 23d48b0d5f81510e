// throw_at_start_up.cpp - preloaded into the program by
// test_e2e_startup_exception.sh: the toolkit call that names the desktop
// entry, made during start-up outside any event handler, raises instead.
// It stands for any failure there (the program's own, or the library's).
#include <QGuiApplication>

#include <stdexcept>

void QGuiApplication::setDesktopFileName(const QString&)
{
    throw std::runtime_error("injected start-up failure");
}
