// screen.h - the desktop's work area: the part of the screen windows may
// use, without panels and docks, in screen pixels.
#pragma once

struct TWorkArea {
    int left, top, width, height;
};

// The primary screen's work area; 0 x 0 when there is no screen.
TWorkArea WorkArea();
