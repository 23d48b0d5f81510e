// exit_status.h - the exit statuses of the program, and of every program
// that reads its command line the same way.
#pragma once

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // a runtime failure: no display, a file that cannot be read
constexpr int kExitUsage = 2;    // the command line itself is wrong
