// application_icon.h - the program's identity on the desktop: the icon of
// every window it opens, and the name of its desktop entry, which is also
// its application id on Wayland (the compositor finds the entry, and so the
// icon, by it).
#pragma once

#include <string>

// Renders the SVG image svgFile (a file name or a Qt resource path such as
// ":/name.svg") at the usual icon sizes and makes it the icon of every
// window; names the desktop entry (without ".desktop"). Needs the Qt
// application (TApplication::Initialize). Returns false, changing nothing,
// when svgFile cannot be read as SVG.
bool SetApplicationIcon(const std::string& svgFile, const std::string& desktopEntry);
