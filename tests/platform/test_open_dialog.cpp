// TOpenDialog driven as a user drives it: the dialog is found while it is
// open, a name is typed and confirmed, or the dialog is cancelled.
#include "platform/open_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// Runs user once the dialog is open; the dialog is closed by user.
bool ExecuteWith(TOpenDialog& dialog, std::function<void(QFileDialog*)> user)
{
    QTimer poll;
    // The timer has to be running before Execute, which does not return while the dialog is open;
    // the ticks arrive in the dialog's own event loop. A tick that finds no visible dialog does
    // nothing, and the next one looks again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileDialog* open = ActiveOpenDialog(); open && open->isVisible()) {
            // Stopped before user runs, because user may process events itself, as TypeAndConfirm
            // does for 200 ms. Further ticks at 10 ms would call user again on the same dialog.
            poll.stop();
            user(open);
        }
    });
    poll.start(10);
    return dialog.Execute();
}

void TypeAndConfirm(QFileDialog* open, const QString& name)
{
    // Give the dialog the moment a person would: it lists the folder in the
    // background, and Enter means little before it has.
    QTest::qWait(200);
    // The name Qt gives the line edit inside its own file dialog; a native system dialog would
    // have no such child.
    auto* edit = open->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    // The edit may already hold a suggested name, and typing would add to it.
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

struct Folder {
    Folder()
    {
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // One name in lower case, one in upper case and one with another extension, so a filter
        // test can tell case from type.
        for (const char* name : {"a.pal", "B.PAL", "c.txt"}) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
        }
    }
    // The destructor body runs before the members are destroyed, so the process has left the
    // directory by the time QTemporaryDir removes it.
    ~Folder() { QDir::setCurrent(previous); }
    QTemporaryDir dir;
    QString previous;
};

QStringList ListedFiles(QFileDialog* open)
{
    QStringList names;
    auto* view = open->findChild<QAbstractItemView*>("listView");
    if (!view)
        return names;
    QTest::qWait(200);  // the folder is listed in the background
    // The view shows the children of its root index, not the top of the model, so rows must be
    // counted and read under that root.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    return names;
}
}  // namespace

TEST(OpenDialog, ConfirmedNameComesBackAsAFullPathEvenIfMissing)
{
    Folder folder;
    SetDialogsStartInCurrentDirectory(true);
    TOpenDialog dialog(nullptr);
    dialog.Title = "Pick one";
    dialog.Filter = "Palette files (*.pal)|*.PAL";
    dialog.FileName = "suggested.pal";
    QString title, suggestion, start;
    QStringList listed;
    const bool confirmed = ExecuteWith(dialog, [&](QFileDialog* open) {
        // Everything is read before TypeAndConfirm, which clears the edit and closes the dialog.
        title = open->windowTitle();
        suggestion = open->findChild<QLineEdit*>("fileNameEdit")->text();
        start = open->directory().absolutePath();
        listed = ListedFiles(open);
        TypeAndConfirm(open, "missing.pal");
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(title, "Pick one");
    EXPECT_EQ(suggestion, "suggested.pal");
    EXPECT_EQ(start, QDir(folder.dir.path()).absolutePath()) << "starts in the current directory";
    // Folder creates no missing.pal, so this also shows that a name without a file is accepted.
    EXPECT_EQ(
        dialog.FileName, QDir(folder.dir.path()).absoluteFilePath("missing.pal").toStdString());
    EXPECT_TRUE(listed.contains("a.pal")) << listed.join(",").toStdString();
    EXPECT_TRUE(listed.contains("B.PAL")) << "patterns match regardless of case";
    EXPECT_FALSE(listed.contains("c.txt"));
}

TEST(OpenDialog, CancelLeavesTheFileNameAlone)
{
    Folder folder;
    TOpenDialog dialog(nullptr);
    dialog.FileName = "keep.pal";
    const bool confirmed = ExecuteWith(dialog, [](QFileDialog* open) { open->reject(); });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(dialog.FileName, "keep.pal");
}

TEST(OpenDialog, SuggestedFullNameStartsInItsFolder)
{
    Folder folder;
    QTemporaryDir other;
    TOpenDialog dialog(nullptr);
    // The current directory is folder, so a start in other can only come from the path in
    // FileName. Later just "x.pal" is typed, and the full path has to come back.
    dialog.FileName = QDir(other.path()).absoluteFilePath("x.pal").toStdString();
    QString start;
    ExecuteWith(dialog, [&](QFileDialog* open) {
        start = open->directory().absolutePath();
        TypeAndConfirm(open, "x.pal");
    });
    EXPECT_EQ(start, QDir(other.path()).absolutePath());
    EXPECT_EQ(dialog.FileName, QDir(other.path()).absoluteFilePath("x.pal").toStdString());
}
