// TXImage3::LoadPalette driven through its real dialog, as a user drives it:
// the dialog is found while it is open, looked at, and a name is typed and
// confirmed, or the dialog is cancelled. Each test runs in a fresh temporary
// folder that is also the current directory.
#include "platform/open_dialog.h"
#include "ximage3/ximage3.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Bytes = std::vector<uint8_t>;
constexpr size_t kTableBytes = 1024;

// What the user sees in the dialog when it opens.
struct DialogView {
    QString title;
    QString filter;
    QString suggestion;
    QString folder;
    int componentsOwned = -1;  // by the image component while the dialog shows
};

// Runs LoadPalette; once its dialog shows, notes what it offers and hands it
// to user, who must close it.
DialogView LoadWith(TXImage3& image, const std::function<void(QFileDialog*)>& user)
{
    DialogView view;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* open = ActiveOpenDialog();
        if (!open || !open->isVisible())
            return;
        poll.stop();
        view.title = open->windowTitle();
        if (auto* types = open->findChild<QComboBox*>("fileTypeCombo"))
            view.filter = types->currentText();
        if (auto* edit = open->findChild<QLineEdit*>("fileNameEdit"))
            view.suggestion = edit->text();
        view.folder = open->directory().absolutePath();
        view.componentsOwned = image.ComponentCount();
        user(open);
    });
    poll.start(10);
    image.LoadPalette();
    return view;
}

// Puts name into the dialog's file name box. Set whole rather than typed
// key by key: keys typed before the dialog has listed its folder can leave
// the folder itself selected with the name, and the dialog then refuses it.
void Type(QFileDialog* open, const QString& name)
{
    auto* edit = open->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setText(name);
}

std::function<void(QFileDialog*)> TypeAndConfirm(const QString& name)
{
    return [name](QFileDialog* open) {
        Type(open, name);
        auto* buttons = open->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        QPushButton* openButton = buttons->button(QDialogButtonBox::Open);
        static_cast<void>(QTest::qWaitFor([&] { return openButton->isEnabled(); }, 2000));
        QTest::mouseClick(openButton, Qt::LeftButton);
        // A dialog that is still open (the name was refused) would hang the
        // test; close it so the expectations below report the fault.
        if (open->isVisible())
            open->reject();
    };
}

// Names listed in the dialog's file view, once the background listing has
// filled in.
QStringList ListedFiles(QFileDialog* open, const QString& expected)
{
    QStringList names;
    auto* view = open->findChild<QAbstractItemView*>("listView");
    if (!view)
        return names;
    // A listing that never completes shows in the caller's expectations.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            names.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                names << view->model()->index(row, 0, root).data().toString();
            return names.contains(expected);
        },
        3000));
    return names;
}

// A pattern that differs at every byte from each file content below, so
// that every byte copied shows (a ramp a*k with a odd never meets 37*k + 101,
// whose offset is odd; the six-byte content was checked by hand).
Bytes Guard()
{
    Bytes guard(kTableBytes);
    for (size_t k = 0; k < kTableBytes; ++k)
        guard[k] = uint8_t(37 * k + 101);
    return guard;
}

Bytes Ramp(size_t size, unsigned step)
{
    Bytes bytes(size);
    for (size_t k = 0; k < size; ++k)
        bytes[k] = uint8_t(step * k);
    return bytes;
}

Bytes TableOf(const TXImage3& image)
{
    const auto* p = reinterpret_cast<const uint8_t*>(image.FPalEntries);
    return Bytes(p, p + kTableBytes);
}

void SetTable(TXImage3& image, const Bytes& bytes)
{
    std::memcpy(image.FPalEntries, bytes.data(), kTableBytes);
}

void WriteFile(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// Should reading the pipe wait for a writer, a writer turns up after a few
// seconds so the test ends, and Fired() tells that it had to.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const std::string& path) : FThread([this, path] { Watch(path); }) {}
    ~PipeWatchdog() { Fired(); }

    bool Fired()
    {
        {
            std::lock_guard lock(FMutex);
            FDone = true;
        }
        FWake.notify_one();
        if (FThread.joinable())
            FThread.join();
        return FFired;
    }

private:
    void Watch(const std::string& path)
    {
        std::unique_lock lock(FMutex);
        if (FWake.wait_for(lock, std::chrono::seconds(5), [this] { return FDone; }))
            return;
        FFired = true;
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    bool FDone = false;
    bool FFired = false;
    std::thread FThread;
};

class LoadPaletteTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FPreviousFolder = QDir::currentPath();
        QDir::setCurrent(FDir.path());
        SetDialogsStartInCurrentDirectory(true);
        SetTable(FImage, Guard());
    }
    void TearDown() override
    {
        SetDialogsStartInCurrentDirectory(false);
        QDir::setCurrent(FPreviousFolder);
    }

    QString Path(const QString& name) const { return QDir(FDir.path()).absoluteFilePath(name); }

    QTemporaryDir FDir;
    QString FPreviousFolder;
    TXImage3 FImage{nullptr};
};

// ---------------------------------------------------------------------------
TEST_F(LoadPaletteTest, FirstDialogOffersColor1HereListsPalFilesAndCancelChangesNothing)
{
    WriteFile(Path("x.pal"), Ramp(kTableBytes, 1));
    WriteFile(Path("Y.PAL"), Ramp(kTableBytes, 1));
    WriteFile(Path("z.txt"), Ramp(kTableBytes, 1));
    QStringList listed;
    const DialogView view = LoadWith(FImage, [&](QFileDialog* open) {
        listed = ListedFiles(open, "Y.PAL");
        Type(open, "x.pal");
        QTest::keyClick(open, Qt::Key_Escape);
    });
    EXPECT_EQ(view.title, "Open Palette File");
    EXPECT_EQ(view.filter, "Palette files (*.pal)");
    EXPECT_EQ(view.suggestion, "color1.pal");
    EXPECT_EQ(view.folder, QDir(FDir.path()).absolutePath());
    EXPECT_EQ(view.componentsOwned, 1) << "the component owns its dialog";
    EXPECT_EQ(FImage.ComponentCount(), 0) << "and destroys it";
    EXPECT_TRUE(listed.contains("x.pal")) << listed.join(",").toStdString();
    EXPECT_TRUE(listed.contains("Y.PAL")) << listed.join(",").toStdString();
    EXPECT_FALSE(listed.contains("z.txt"));

    EXPECT_EQ(FImage.FPaletteFile, "");
    EXPECT_EQ(TableOf(FImage), Guard());
}

// ---------------------------------------------------------------------------
// One chosen file per case: what it is, and how many of its bytes land in the
// table. Every confirmed name is remembered, readable or not.
enum class Kind {
    File,
    Missing,
    Directory,
    Pipe,
    Unreadable
};

struct FileCase {
    const char* name;
    Kind kind;
    Bytes content;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadPaletteFileTest : public LoadPaletteTest, public testing::WithParamInterface<FileCase> {};

TEST_P(LoadPaletteFileTest, RemembersTheFullNameAndCopiesWhatCanBeRead)
{
    const FileCase& c = GetParam();
    const QString path = Path(c.name);
    switch (c.kind) {
    case Kind::File:
        WriteFile(path, c.content);
        break;
    case Kind::Missing:
        break;
    case Kind::Directory:
        ASSERT_TRUE(QDir(FDir.path()).mkdir(c.name));
        break;
    case Kind::Pipe:
        ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        break;
    case Kind::Unreadable:
        if (::geteuid() == 0)
            GTEST_SKIP() << "root reads any file";
        WriteFile(path, c.content);
        ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0), 0);
        break;
    }

    Bytes expected = Guard();
    if (c.kind == Kind::File)
        std::copy_n(c.content.begin(), std::min(c.content.size(), kTableBytes), expected.begin());

    PipeWatchdog watchdog(path.toStdString());
    if (c.kind == Kind::Directory) {
        // Confirming a folder's name makes the dialog open that folder
        // instead of returning it, so the typed name is taken as the
        // dialog's result directly.
        LoadWith(FImage, [&](QFileDialog* open) {
            Type(open, c.name);
            static_cast<QDialog*>(open)->done(QDialog::Accepted);
        });
    } else {
        LoadWith(FImage, TypeAndConfirm(c.name));
    }
    EXPECT_FALSE(watchdog.Fired()) << "LoadPalette waited for a writer";
    EXPECT_EQ(FImage.ComponentCount(), 0) << "the dialog is destroyed";

    EXPECT_EQ(FImage.FPaletteFile, path.toStdString());
    EXPECT_EQ(TableOf(FImage), expected);
}

// 0..255 repeated holds 0x0D 0x0A, 0x1A and 0xFF, bytes that a text-mode read
// would translate or take as the end of the file.
INSTANTIATE_TEST_SUITE_P(Files, LoadPaletteFileTest,
    testing::Values(FileCase{"every_byte.pal", Kind::File, Ramp(kTableBytes, 1)},
        FileCase{"six.pal", Kind::File, {0x0D, 0x0A, 0x1A, 0xFF, 0x00, 0x80}},
        FileCase{"empty.pal", Kind::File, {}}, FileCase{"long.pal", Kind::File, Ramp(2000, 3)},
        FileCase{"missing.pal", Kind::Missing, {}}, FileCase{"folder.pal", Kind::Directory, {}},
        FileCase{"pipe.pal", Kind::Pipe, {}},
        FileCase{"locked.pal", Kind::Unreadable, Ramp(kTableBytes, 1)}),
    [](const testing::TestParamInfo<FileCase>& testCase) {
        std::string name = testCase.param.name;
        return name.substr(0, name.find('.'));
    });

// ---------------------------------------------------------------------------
// Descriptors: a load gives back the one it opens. The first dialogs of the
// process set up what the toolkit keeps open, so counting starts after them.

struct Descriptor {
    int number;
    std::string target;  // what /proc shows it open on
};

std::vector<Descriptor> OpenDescriptors()
{
    std::vector<Descriptor> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone;  // the listing's own descriptor may be closed by now
        open.push_back({std::stoi(entry.path().filename().string()),
            std::filesystem::read_symlink(entry.path(), gone).string()});
    }
    return open;
}

// What the process holds open on files, pipes and sockets. The event
// descriptors of the toolkit's worker threads (started by the dialog's
// background listing) come and go with the threads and are left out.
std::vector<std::string> OpenFiles()
{
    std::vector<std::string> files;
    for (const Descriptor& d : OpenDescriptors())
        if (!d.target.starts_with("anon_inode:"))
            files.push_back(d.target);
    std::sort(files.begin(), files.end());
    return files;
}

// Lowers the soft limit on descriptor numbers for its lifetime.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        FOk = ::getrlimit(RLIMIT_NOFILE, &FSaved) == 0;
        rlimit lowered = FSaved;
        lowered.rlim_cur = std::min(limit, FSaved.rlim_max);
        FOk = FOk && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &FSaved); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

    bool Ok() const { return FOk; }

private:
    rlimit FSaved{};
    bool FOk = false;
};

// One name throughout, so the dialog's own suggestion never competes with
// the typed name; its contents alternate, so that every load shows. They are
// written through a descriptor opened at the start, so that only the loads
// open files once the limit is low.
class LoadPaletteDescriptorTest : public LoadPaletteTest {
protected:
    static constexpr int kWarmUpLoads = 3;

    void SetUp() override
    {
        LoadPaletteTest::SetUp();
        FWriter
            = ::open(Path("p.pal").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(FWriter, 0);
    }
    void TearDown() override
    {
        ::close(FWriter);
        LoadPaletteTest::TearDown();
    }

    void Write(const Bytes& bytes)
    {
        ASSERT_EQ(::pwrite(FWriter, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    void LoadContents(int i)
    {
        Write(Contents(i));
        LoadWith(FImage, TypeAndConfirm("p.pal"));
    }
    static Bytes Contents(int i) { return Ramp(kTableBytes, i % 2 ? 3 : 1); }

    int FWriter = -1;
};

TEST_F(LoadPaletteDescriptorTest, ManyLoadsLeaveTheOpenDescriptorsAsTheyWere)
{
    for (int i = 0; i < kWarmUpLoads; ++i)
        LoadContents(i);
    const std::vector<std::string> before = OpenFiles();
    for (int i = 0; i < 30; ++i)
        LoadContents(i);
    EXPECT_EQ(OpenFiles(), before);
    EXPECT_EQ(TableOf(FImage), Contents(29));
}

// The limit leaves a few descriptor numbers free. It holds from the moment the
// dialog shows until LoadPalette returns: the dialog starts under the limit as
// it was, since the toolkit aborts when a new thread gets no descriptor. A load
// that kept its file open would use up one free number each time, until a load
// could not open its file.
TEST_F(LoadPaletteDescriptorTest, LoadsStillCopyTheBytesUnderALowDescriptorLimit)
{
    constexpr int kFree = 16;
    for (int i = 0; i < kWarmUpLoads; ++i)
        LoadContents(i);
    std::vector<bool> used;
    for (const Descriptor& d : OpenDescriptors()) {
        used.resize(std::max(used.size(), size_t(d.number) + 1));
        used[size_t(d.number)] = true;
    }
    rlim_t limit = 0;
    for (int freeNumbers = 0; freeNumbers < kFree; ++limit)
        freeNumbers += limit >= used.size() || !used[limit];

    for (int i = 0; i < 3 * kFree; ++i) {
        Write(Contents(i));
        std::optional<DescriptorLimit> low;
        LoadWith(FImage, [&](QFileDialog* open) {
            low.emplace(limit);
            TypeAndConfirm("p.pal")(open);
        });
        ASSERT_TRUE(low && low->Ok());
        low.reset();
        ASSERT_EQ(TableOf(FImage), Contents(i)) << "load " << i;
    }
}

// ---------------------------------------------------------------------------
TEST_F(LoadPaletteTest, LaterCallSuggestsTheFullNameChosenBeforeEvenIfMissing)
{
    ASSERT_TRUE(QDir(FDir.path()).mkdir("sub"));
    const QString chosen = Path("sub/gone.pal");
    LoadWith(FImage, TypeAndConfirm(chosen));
    ASSERT_EQ(FImage.FPaletteFile, chosen.toStdString());

    QString offered;
    const DialogView view = LoadWith(FImage, [&](QFileDialog* open) {
        offered = open->selectedFiles().value(0);
        open->reject();
    });
    EXPECT_EQ(view.folder, Path("sub"));
    EXPECT_EQ(view.suggestion, "gone.pal");
    EXPECT_EQ(offered, chosen);
    EXPECT_EQ(FImage.FPaletteFile, chosen.toStdString()) << "cancel keeps the name";
    EXPECT_EQ(TableOf(FImage), Guard());
}

// ---------------------------------------------------------------------------
TEST_F(LoadPaletteTest, LayersKeepTheirColoursUntilAssignPalette)
{
    FImage.SetWidth(8);
    FImage.SetHeight(2);
    FImage.AssignPalette(0);
    FImage.ResizeBmp(0, 8, 2);
    FImage.FRowTables[0][0][3] = 5;
    // The bottom row of the layer drawn at (0, 0) is picture row 1.
    auto shown = [&] {
        FImage.Canvas()->Draw(0, 0, FImage.FBitmaps[0]);
        return FImage.Picture().pixel(3, 1);
    };
    const QRgb before = shown();
    ASSERT_EQ(before, qRgb(Guard()[20], Guard()[21], Guard()[22]));

    Bytes file(kTableBytes, 0);
    file[20] = 10, file[21] = 20, file[22] = 30;
    WriteFile(Path("new.pal"), file);
    LoadWith(FImage, TypeAndConfirm("new.pal"));
    ASSERT_EQ(TableOf(FImage), file);
    EXPECT_EQ(shown(), before);

    FImage.AssignPalette(0);
    EXPECT_EQ(shown(), qRgb(10, 20, 30));
}
}  // namespace
