// quit_signals.h - SIGTERM, SIGINT and SIGHUP (a session's logout, Ctrl+C in
// a terminal, a terminal closed) end the program the way the window
// manager's close does.
//
// The signal handler only writes one byte to a pipe; the pipe's read end is
// watched by a socket notifier of the Qt application, so onQuit runs on the
// GUI thread from the event dispatch, wherever it runs: the main event loop,
// a modal message box, or the animation's per-frame event processing.
// Call once, after the Qt application exists. onQuit runs after every signal
// (signals that arrive together are served once) for as long as the Qt
// application lives; after that the signals have their default action again.
#pragma once

#include <functional>

void CallOnQuitSignals(std::function<void()> onQuit);

// Without an event loop, for work that runs in steps (a long render): after
// NoteQuitSignals the same signals, except any the process was started with
// ignored (a background job's SIGINT), only note that they came, and
// QuitSignalNoted names the last one (0 for none) for the work to ask
// between its steps. Once it has cleaned up, EndBySignal ends the process
// as the signal itself would have, so that whoever started it sees it so.
void NoteQuitSignals();
int QuitSignalNoted();
[[noreturn]] void EndBySignal(int signal);
