// standard_output.h - standard output, written as carefully as a file.
//
// What the program prints there (the help, the version, the eyes, a
// waveform, a picture) is checked to its last byte: every write, and the
// close at the end, which is where a file system that writes late (a full
// disk over the network) reports its failure. A failure is one line,
// "cannot write standard output: REASON", for the caller to print.
//
//   HoldClosedStandardStreams  first thing in main: a standard stream the
//                 program was started without (`>&-`) is held by a stand-in
//                 that fails every write (and read) with EBADF, "Bad file
//                 descriptor", as the closed stream would. Without it the
//                 next file the program opens (a font, the toolkit's event
//                 channel) takes the stream's number and gets the output
//                 meant for it.
//   ReportBrokenPipes  a reader that has gone (a pipe into `head`) makes a
//                 write fail with EPIPE, "Broken pipe", instead of ending
//                 the process by SIGPIPE before it has cleaned up after
//                 itself; for the modes without a window only, so that the
//                 window's toolkit keeps its own ways.
//   CheckStandardOutput  whether standard output is open for writing at all
//                 (a closed one, or one opened for reading, is not): a
//                 program that works long before it writes asks first.
//   WriteStandardOutput  the bytes, all of them, to standard output.
//   CloseStandardOutput  the close at the end; nothing may write there after.
//
// Plain C++ and POSIX, no Qt.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

void HoldClosedStandardStreams();
void ReportBrokenPipes();

// Each false with the one-line reason in error.
bool CheckStandardOutput(std::string& error);
bool WriteStandardOutput(std::span<const uint8_t> bytes, std::string& error);
bool WriteStandardOutput(std::string_view text, std::string& error);
bool CloseStandardOutput(std::string& error);
