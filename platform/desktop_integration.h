// desktop_integration.h - what makes the program at home on a Linux desktop
// once the Qt application exists.
//
//   SetUpDesktopIntegration  names the program's desktop entry (the app id
//                            under Wayland, the desktop file hint under X11)
//                            and puts an installed face in place of the
//                            stored layouts' "MS Sans Serif"
//
// The label and caption positions of the layouts were made for the metrics
// of "MS Sans Serif" at 11 pixels. Linux has no such face, and the face
// fontconfig offers instead (DejaVu Sans) is about 4 pixels wider at that
// size: the axis labels would run into their ticks. A Helvetica- or Arial-
// metric sans is as narrow as the original, so the first of kSansSerifFaces
// that is installed stands in for it (Qt's font substitution, which every
// QFont asking for the face follows). When none is, one warning goes to
// standard error and fontconfig's choice stays.
#pragma once

#include <span>
#include <string>

inline constexpr const char* kDesktopEntryName = "eyediagram";
inline constexpr const char* kLayoutFace = "MS Sans Serif";
// In order of preference. Each leaves at least two columns between the
// widest axis label and its tick at 11 pixels.
inline constexpr const char* kSansSerifFaces[]
    = {"Liberation Sans", "Arimo", "FreeSans", "Nimbus Sans"};

void SetUpDesktopIntegration();

// The first of faces that the font database holds; empty when none is.
std::string FirstInstalledFace(std::span<const char* const> faces);
