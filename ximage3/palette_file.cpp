// palette_file.cpp - TXImage3::LoadPalette: replaces the palette entry table
// with the contents of a palette file that the user picks.
//
// A palette file is a headerless table of 256 entries of 4 bytes (red,
// green, blue, flags): the layout of FPalEntries itself, so byte k of the
// file becomes byte k of the table. Nothing in it is validated.
//
// Contract of LoadPalette:
//   * Cancelled dialog: FPaletteFile and FPalEntries stay as they were;
//     returns false.
//   * Confirmed dialog: FPaletteFile = the full name chosen, set before the
//     file is opened, so it is remembered even when the file cannot be read.
//     The first n <= 1024 bytes of the file replace bytes 0 .. n - 1 of
//     FPalEntries; the rest keep their values. A name that is missing,
//     unreadable or not a regular file reads as n = 0, as
//     files/file_kind.h opens it (a named pipe is not waited for). Returns
//     true, so that a caller can tell the user about a file it could not
//     read.
//   * No layer changes colour: the caller calls AssignPalette for that.
//   * Nothing is raised of its own; failures of the dialog and exhausted
//     memory pass to the caller, and the dialog is destroyed on every path.
#include "ximage3/ximage3.h"

#include "files/file_kind.h"
#include "platform/open_dialog.h"

#include <cerrno>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

namespace {
constexpr size_t kPaletteFileBytes = sizeof(TXImage3::FPalEntries);
static_assert(kPaletteFileBytes == 1024);

const char* const kDialogTitle = "Open Palette File";
const char* const kDialogFilter = "Palette files (*.pal)|*.PAL";
const char* const kDefaultPaletteFile = "color1.pal";

// Reads up to size bytes from the start of fd into buffer and returns how
// many arrived before the end of the file or the first failure.
size_t ReadUpTo(int fd, unsigned char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got > 0)
            done += static_cast<size_t>(got);
        else if (got < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return done;
}

}  // namespace

std::optional<size_t> ReadPaletteFile(const std::string& name, PALETTEENTRY* table)
{
    const FileForReading file(name);
    if (file.Descriptor() < 0)
        return std::nullopt;
    return ReadUpTo(file.Descriptor(), reinterpret_cast<unsigned char*>(table), kPaletteFileBytes);
}

bool TXImage3::LoadPalette()
{
    auto dialog = std::make_unique<TOpenDialog>(this);
    dialog->Title = kDialogTitle;
    dialog->Filter = kDialogFilter;
    // No InitialDir: the process-wide option decides where a bare name is
    // offered.
    dialog->FileName = FPaletteFile.empty() ? std::string(kDefaultPaletteFile) : FPaletteFile;
    if (!dialog->Execute())
        return false;
    FPaletteFile = dialog->FileName;
    (void)ReadPaletteFile(FPaletteFile, FPalEntries);
    return true;
}
