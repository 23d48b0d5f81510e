/*
 * Runs a modal Qt file dialog built afresh on the stack for each Execute, from the component's
 * public fields, and writes the chosen path back into FileName. Opening and saving share that one
 * path, told apart by FSaving. The start-folder option and the pointer to the running dialog are
 * shared by the whole process.
 */
#include "platform/open_dialog.h"

#include "platform/control.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace {
bool gStartInCurrentDirectory = false;
QFileDialog* gActiveDialog = nullptr;

// "desc|pattern|desc|pattern" as Qt name filters. The description is shown
// as it stands; the pattern goes in the parentheses Qt reads patterns from.
QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Text after the last full pair is dropped. "Palettes|*.pal;*.act" becomes "Palettes (*.pal
    // *.act)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

// Climbs from owner itself to the nearest control and takes its top-level window; null, when there
// is none, leaves the dialog without a parent.
QWidget* ParentWidget(TComponent* owner)
{
    for (TComponent* c = owner; c; c = c->Owner())
        if (auto* control = dynamic_cast<TControl*>(c))
            return control->Widget()->window();
    return nullptr;
}
}  // namespace

void SetDialogsStartInCurrentDirectory(bool on)
{
    gStartInCurrentDirectory = on;
}
bool DialogsStartInCurrentDirectory()
{
    return gStartInCurrentDirectory;
}
QFileDialog* ActiveOpenDialog()
{
    return gActiveDialog;
}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner)
{
}
TOpenDialog::~TOpenDialog() = default;

TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner)
{
    FSaving = true;
}

bool TOpenDialog::Execute()
{
    QFileDialog dialog(ParentWidget(Owner()), QString::fromStdString(Title));
    // Qt's own dialog: the same on every desktop, and drivable in tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(FSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
    // ExistingFile would refuse a name that is not on disk yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!Filter.empty())
        dialog.setNameFilters(NameFilters(Filter));

    // File names are bytes: the file system's encoding both ways.
    const QFileInfo suggested(QFile::decodeName(FileName.c_str()));
    QString folder = QFile::decodeName(InitialDir.c_str());
    // A bare name such as "a.pal" is skipped: absolutePath would resolve it to the current
    // directory even with the option off.
    if (folder.isEmpty() && FileName.find('/') != std::string::npos)
        folder = suggested.absolutePath();
    if (folder.isEmpty() && gStartInCurrentDirectory)
        folder = QDir::currentPath();
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!FileName.empty())
        dialog.selectFile(suggested.fileName());

    // exec runs its own event loop, from which other code can reach the dialog; the pointer is
    // cleared before the local object dies.
    gActiveDialog = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    gActiveDialog = nullptr;
    // Cancelling leaves FileName as it was.
    if (confirmed && !dialog.selectedFiles().isEmpty())
        FileName = QFile::encodeName(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath())
                       .toStdString();
    return confirmed;
}
