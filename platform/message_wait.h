// message_wait.h - dispatching events while waiting for a moment to come.
//
// ProcessMessagesUntil sleeps in the event loop until an event arrives or
// the deadline passes, dispatches what arrived, and goes on so until the
// deadline has passed or stop() returns true; stop() is asked after every
// dispatch, so a click that makes it true ends the wait at once. Between
// events the thread sleeps: nothing polls. The deadline is kept to the
// nanosecond by a kernel timer (not rounded to milliseconds), and once
// the first wait has set that timer up no wait allocates memory.
//
// Runs on the GUI thread; waits do not nest (a wait may not be started from
// inside an event that another wait dispatches).
#pragma once

#include <chrono>

void ProcessMessagesUntil(std::chrono::steady_clock::time_point deadline, bool (*stop)());
