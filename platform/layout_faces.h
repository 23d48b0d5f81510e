// layout_faces.h - an installed face in place of the stored layouts'
// "MS Sans Serif", once the Qt application exists (TApplication::Initialize
// calls SubstituteLayoutFaces).
//
// The label and caption positions of the layouts were made for the metrics
// of "MS Sans Serif" at 11 pixels. Linux has no such face, and the face
// fontconfig offers instead (DejaVu Sans) is about 4 pixels wider at that
// size: labels would run into what stands beside them. A Helvetica- or
// Arial-metric sans is as narrow as the original, so SubstituteLayoutFaces
// makes the first of kSansSerifFaces that is installed stand in for it (Qt's
// font substitution, which every QFont asking for the face follows) and
// returns its name. When none is, it changes nothing, says nothing and
// returns an empty name: fontconfig's choice stays, and whether to tell the
// user (and which package to install) is the program's to decide.
#pragma once

#include <span>
#include <string>

inline constexpr const char* kLayoutFace = "MS Sans Serif";
// In order of preference. Each leaves at least two columns between the
// widest axis label and its tick at 11 pixels.
inline constexpr const char* kSansSerifFaces[]
    = {"Liberation Sans", "Arimo", "FreeSans", "Nimbus Sans"};

std::string SubstituteLayoutFaces();

// The first of faces that the font database holds; empty when none is.
std::string FirstInstalledFace(std::span<const char* const> faces);
