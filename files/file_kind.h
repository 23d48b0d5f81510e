// file_kind.h - what a file name stands for, and a name opened for reading
// only when it is a regular file: the one check that the palette file, the
// picture menu's message and the careful writer (output_file.h) share.
//
//   KindOf(mode)         the kind of file a stat(2) mode describes
//   WhyNotRegular(kind)  the one-line reason a file of that kind is neither
//                        read nor replaced, "it is a folder", "it is a named
//                        pipe, not a regular file", ...; empty for Regular
//   FileForReading(name) opens name for reading, without waiting for the
//                        writer of a named pipe (O_NONBLOCK) and without
//                        taking a terminal as the controlling one, and keeps
//                        the descriptor only when the open file itself is a
//                        regular file: the kind is checked on the descriptor,
//                        so what is read is what was checked. A folder, pipe
//                        or device thus reads as unreadable; the descriptor
//                        is closed with the object.
//
// File names are bytes, as the system keeps them: they go to open(2)
// unchanged. Plain C++ and POSIX, no Qt.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

enum class FileKind {
    Regular,
    Folder,
    NamedPipe,
    Device,
    Socket,
    Other  // a symbolic link, when the mode is lstat(2)'s, or what the system adds
};

FileKind KindOf(mode_t mode);
std::string_view WhyNotRegular(FileKind kind);

class FileForReading {
public:
    explicit FileForReading(const std::string& name);
    ~FileForReading();
    FileForReading(const FileForReading&) = delete;
    FileForReading& operator=(const FileForReading&) = delete;

    // The open descriptor when name is a regular file; -1 otherwise.
    int Descriptor() const { return FFd; }
    // Why name cannot be read as a regular file: the system's reason when
    // it cannot be opened or examined, else WhyNotRegular of its kind;
    // empty when it can.
    const std::string& Problem() const { return FProblem; }

private:
    int FFd = -1;
    std::string FProblem;
};
