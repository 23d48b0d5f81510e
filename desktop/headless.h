// headless.h - running the toolkit without a display.
#pragma once

// Makes the application object, when it is made after this call, draw on
// no screen at all: windows exist but are never shown anywhere, so no
// display is needed, whatever platform the environment names. Without
// XDG_RUNTIME_DIR (a cron job, a container, a session without a login
// manager) the toolkit would warn about it on every run; such a run gets a
// private runtime folder of its own instead, removed again at exit (and by
// RemovePrivateRuntimeFolder before a process ends otherwise). A signal
// that ends the process (all but SIGKILL and SIGSTOP, and those the
// program already handles or ignores) removes it too, and then ends the
// process as it would have.
void UseNoDisplay();

// Removes the private runtime folder UseNoDisplay made, if any.
void RemovePrivateRuntimeFolder();
