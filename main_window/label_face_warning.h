// label_face_warning.h - the program's one line when no installed face can
// stand in for its layout's "MS Sans Serif" (platform/layout_faces.h), in
// whose metrics the axis labels are laid out beside their ticks.
//
// The component layer only reports the face it found
// (TApplication::LayoutFace); the program says what is missing and which
// package has it, once, after the application is initialised, and goes on
// in the face fontconfig picks.
#pragma once

#include <ostream>
#include <string>

// Writes the warning to err when layoutFace is empty; nothing otherwise.
void WarnIfNoLabelFace(const std::string& layoutFace, std::ostream& err);
