// headless.h - running the toolkit without a display.
#pragma once

// Makes the application object, when it is made after this call, draw on
// no screen at all: windows exist but are never shown anywhere, so no
// display is needed, whatever platform the environment names.
void UseNoDisplay();
