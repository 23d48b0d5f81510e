// open_dialog.h - TOpenDialog: the modal dialog that asks for a file to open.
//
//   Title     the dialog's caption
//   Filter    "description|pattern|description|pattern..."; patterns are
//             matched regardless of letter case, so "*.PAL" lists
//             "oscfade1.pal" too
//   FileName  the suggested name before Execute, the chosen file's full
//             name after a confirmed Execute; as the file system's bytes,
//             which need not be UTF-8
//   InitialDir  the folder to start in; when empty, the folder of FileName,
//             or the current directory once
//             SetDialogsStartInCurrentDirectory(true) has been called
//
// Execute shows the dialog and returns true when the user confirmed. A name
// of a file that does not exist is accepted.
//
// TSaveDialog asks for a name to save under instead: it adds DefaultExt
// (without its dot) to a typed name that has no suffix, and asks before
// it confirms the name of a file that exists, unless OverwritePrompt is
// false (for a caller that checks the name first and asks itself).
#pragma once

#include "platform/component.h"

#include <string>

class QFileDialog;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;

    bool Execute();

    std::string Title;
    std::string Filter;
    std::string FileName;
    std::string InitialDir;
    std::string DefaultExt;
    bool OverwritePrompt = true;  // saving only

protected:
    bool FSaving = false;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner);
};

// The dialog library's process-wide option: a dialog with no starting folder
// opens in the process's current directory.
void SetDialogsStartInCurrentDirectory(bool on);
bool DialogsStartInCurrentDirectory();

// While a dialog's Execute runs (of either kind), the dialog itself (for
// tests that drive it as a user would); null otherwise.
QFileDialog* ActiveOpenDialog();
