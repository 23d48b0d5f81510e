// output_file.h - writing a file as a careful tool does: every file the
// program writes, the image library's PNG files among them, goes through
// it.
//
// Only what is missing, a regular file, or a symbolic link to a regular
// file is ever replaced. A named pipe, a device, a directory or a link to
// one of them is refused and left exactly as it was: replacing it by a
// regular file would quietly break whatever reads from it. The reasons name
// the kind as file_kind.h does.
//
// The bytes go to a temporary file in the folder of the file they replace
// (of the link's target when the name is a link, so that the link stays a
// link), are flushed to the disk, and the temporary is renamed over the
// file: a reader sees the old file or the whole new one, and a write that
// fails leaves no temporary behind; the signals that end a program are held
// off while the temporary exists, so none leaves one behind either. A file that is replaced keeps its
// permissions; a new one gets those the umask allows. A file that is
// write-protected (no write permission for the user, or none for anyone)
// is refused, not replaced.
//
// The name "-" means standard output. Binary bytes are never written to a
// terminal: they would only garble it.
//
// File names are bytes, as the system keeps them: they go to open(2)
// unchanged. Plain C++ and POSIX, no Qt.
#pragma once

#include <cstdint>
#include <span>
#include <string>

inline constexpr const char* kStandardOutputName = "-";

enum class OutputKind {
    Binary,  // refused on a terminal
    Text
};

// The temporary's name in the folder: ".tmp", the process id in ten digits,
// ".", the attempt in two (kTemporaryNameLength bytes, whatever the file's
// name).
inline constexpr int kTemporaryNameLength = 17;
std::string TemporaryName(long processId, unsigned attempt);

// Whether name may be written as above; false with a one-line reason in
// error ("cannot write 'NAME': ...") when it may not. A program that works
// long before it writes asks first, so that it fails before the work.
bool CheckOutputFile(
    const std::string& name, std::string& error, OutputKind kind = OutputKind::Binary);

// Writes bytes as the whole of the file name (or standard output for "-");
// false with a one-line reason in error, and nothing changed, when it
// cannot.
bool WriteFileReplacing(const std::string& name, std::span<const uint8_t> bytes, std::string& error,
    OutputKind kind = OutputKind::Binary);
