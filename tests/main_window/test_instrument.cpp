// The picture's context menu driven as a user drives it on the offscreen
// platform: a right click through the window system opens it, keys choose
// from it, and its dialogs are answered as they show. The generator counts
// the work the loop did: 780 draws a synthesis, 15 a frame.
#include "main_window/channel_model.h"
#include "main_window/eye_frame.h"
#include "main_window/eye_opening.h"
#include "main_window/eye_opening_window.h"
#include "main_window/frame_rate.h"
#include "main_window/main_form.h"
#include "main_window/noise.h"
#include "main_window/picture_menu.h"
#include "platform/application.h"
#include "platform/gdi.h"
#include "platform/open_dialog.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using random_sequence::DrawsBetween;

// The synthesis draws once for each bit cell, whether or not the cell gets a pulse, so its cost is
// fixed; the tests turn draws into frames by these two constants.
constexpr int kSynthesisDraws = kBitCells;
constexpr int kFrameDraws = kTracesPerFrame;

// Reads a clock as seconds, so 2 s and 500000000 ns give 2.5. The callers use only differences
// between two readings of the same clock.
double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Separators are items too and come back as "-", so an index into a menu counts them.
std::vector<std::string> Captions(TMenuItem* parent)
{
    std::vector<std::string> captions;
    for (int i = 0; i < parent->Count(); ++i)
        captions.push_back(parent->Items(i)->Caption());
    return captions;
}

// One flag an item, in the order Captions gives, so the two lists can be compared position by
// position.
std::vector<bool> Checks(TMenuItem* parent)
{
    std::vector<bool> checks;
    for (int i = 0; i < parent->Count(); ++i)
        checks.push_back(parent->Items(i)->Checked());
    return checks;
}

// Answers the next file dialog with name, as typed into its name box and
// confirmed with its accept button.
void AnswerNextDialog(const QString& name)
{
    // On the heap because it must outlast this call: it fires later, while the dialog is up.
    // Callers therefore arm it before typing the keys that open the dialog.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
        QFileDialog* dialog = ActiveOpenDialog();
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the click, which may run further events, so that no second tick answers
        // the same dialog. Deletion is deferred because this code runs inside the timer's own
        // signal.
        poll->stop();
        poll->deleteLater();
        // The names are those Qt's own widget dialog gives its children; a native dialog would
        // have none to find.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        // button() returns null for a button the box lacks, so one helper serves both the save and
        // the open dialog.
        QPushButton* accept = buttons->button(QDialogButtonBox::Save)
            ? buttons->button(QDialogButtonBox::Save)
            : buttons->button(QDialogButtonBox::Open);
        QTest::mouseClick(accept, Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();  // refused: the expectations report it
    });
    poll->start(10);
}

// Gives each test a new form, already shown, with its picture menu. Frame rate, noise and StopFlag
// live outside the form, so SetUp and TearDown reset them to keep one test from altering the next.
class PictureMenu : public testing::Test {
protected:
    void SetUp() override
    {
        FForm = std::make_unique<TForm1>(nullptr);
        FForm->AfterConstruction();
        FForm->Show();
        // Choose sends its click through the window's handle, so the window must be exposed first.
        // A failure here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm->Widget()));
        FMenu = PictureMenuOf(*FForm);
        ASSERT_NE(FMenu, nullptr);
        StopFlag = 0;
    }
    void TearDown() override
    {
        // Dispatches what is still queued while the form it may refer to exists.
        Application.ProcessMessages();
        FForm.reset();
        SetFrameRate(0);
        gNoiseSnrDb.reset();
    }

    QMenu* Shown() { return FMenu->Items()->Submenu(); }
    TMenuItem* Item(int index) { return FMenu->Items()->Items(index); }

    // A right click on the picture, then the keys, each to the FMenu that is
    // open when it is typed.
    void Choose(const std::vector<Qt::Key>& keys)
    {
        // Sent to the window, not to the picture's widget, so the point must lie over the picture
        // for the right menu to open.
        QTest::mouseClick(FForm->Widget()->windowHandle(), Qt::RightButton, {}, QPoint(300, 200));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Shown()->isVisible(); }, 2000));
        for (const Qt::Key key : keys) {
            // Looked up again for every key, because a key may open a submenu: after F the frame
            // rates are the active popup, and the 1 that follows must go there.
            QWidget* open = QApplication::activePopupWidget();
            ASSERT_NE(open, nullptr);
            QTest::keyClick(open, key);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
    }

    // Animates for about the given time; returns the frames drawn.
    long Animate(int milliseconds)
    {
        // Frames are counted from the random sequence: a run that made 1080 draws drew (1080 -
        // 780) / 15 = 20 frames. This holds because a run synthesizes once and noise takes nothing
        // from this sequence.
        const uint32_t before = RandomState;
        // Armed before Run is clicked, since that click returns only when the loop has ended; the
        // timer fires from the loop's own event processing.
        QTimer::singleShot(milliseconds,
            [&] { static_cast<QAbstractButton*>(FForm->Button2->Widget())->click(); });
        static_cast<QAbstractButton*>(FForm->Button1->Widget())->click();
        return (DrawsBetween(before, RandomState) - kSynthesisDraws) / kFrameDraws;
    }

    uint8_t* Layer() { return FForm->xmg->FRowTables[0][0]; }
    // A row takes 504 bytes, 4 more than the 500 pixels shown, so the copy is 201600 bytes from
    // row 0 on, padding included.
    std::vector<uint8_t> LayerBytes() { return {Layer(), Layer() + 504 * 400}; }

    std::unique_ptr<TForm1> FForm;
    TPictureMenu* FMenu = nullptr;
    QTemporaryDir FFolder;
};

TEST_F(PictureMenu, OffersTheToolsWithTheDefaultsChecked)
{
    Choose({Qt::Key_Escape});
    EXPECT_EQ(Captions(FMenu->Items()),
        (std::vector<std::string>{"&Frame rate", "&Noise", "&Eye opening", "-", "&Load palette...",
            "&Save picture...", "-", "&Clear"}));
    // Each persistence equals 31 frame times: 31 / 240 s is 129 ms and 31 / 30 s is 1.03 s.
    EXPECT_EQ(Captions(Item(0)),
        (std::vector<std::string>{"&As fast as possible",
            "&240 frames a second (persistence 129 ms)",
            "&120 frames a second (persistence 258 ms)", "&60 frames a second (persistence 517 ms)",
            "&30 frames a second (persistence 1.03 s)"}));
    EXPECT_EQ(Checks(Item(0)), (std::vector<bool>{true, false, false, false, false}));
    // The 10 dB item has its access key on the 0 because 14 dB already uses the 1.
    EXPECT_EQ(Captions(Item(1)),
        (std::vector<std::string>{
            "&Off", "&30 dB SNR", "&20 dB SNR", "&14 dB SNR", "1&0 dB SNR", "&6 dB SNR"}));
    EXPECT_EQ(Checks(Item(1)), (std::vector<bool>{true, false, false, false, false, false}));
}

TEST_F(PictureMenu, ChoicesFromTheCommandLineNotOfferedAreAddedChecked)
{
    // Set before a second form is built, as the fixture's own menu was made with the defaults.
    SetFrameRate(45);
    gNoiseSnrDb = 3;
    TForm1 other(nullptr);
    other.AfterConstruction();
    TPictureMenu* otherMenu = PictureMenuOf(other);
    TMenuItem* rates = otherMenu->Items()->Items(0);
    TMenuItem* noise = otherMenu->Items()->Items(1);
    EXPECT_EQ(
        rates->Items(rates->Count() - 1)->Caption(), "&45 frames a second (persistence 689 ms)");
    EXPECT_EQ(Checks(rates), (std::vector<bool>{false, false, false, false, false, true}));
    // Has no access key: the 3 already belongs to 30 dB. The added rate of 45 can use its 4, which
    // no other rate takes.
    EXPECT_EQ(noise->Items(noise->Count() - 1)->Caption(), "3 dB SNR");
    EXPECT_EQ(Checks(noise), (std::vector<bool>{false, false, false, false, false, false, true}));
}

TEST_F(PictureMenu, ClearBlanksTheLayerAndThePicture)
{
    ASSERT_GT(Animate(30), 0);
    // The loop fades each frame after showing it, so the last traces stand one index below
    // kTraceIndex.
    ASSERT_GT(std::count(Layer(), Layer() + 504 * 400, kTraceIndex - 1), 0);
    Choose({Qt::Key_C});
    const std::vector<uint8_t> layer = LayerBytes();
    EXPECT_EQ(std::count(layer.begin(), layer.end(), 0), 504 * 400);
    const QImage picture = FForm->xmg->Picture();
    int black = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            black += (picture.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_EQ(black, 500 * 400);
}

// The file holds the layer's bytes and palette, and the window shows exactly
// the picture the file holds: the last frame, its outline and markers, and
// its traces faded once. No frame to come is changed by the save.
TEST_F(PictureMenu, SavePictureWritesThePictureAsShown)
{
    ASSERT_GT(Animate(30), 0);
    const std::vector<uint8_t> unsaved = LayerBytes();
    const QString path = FFolder.filePath("eye.png");
    AnswerNextDialog(path);
    Choose({Qt::Key_S});
    const QImage saved(path, "png");
    ASSERT_EQ(saved.format(), QImage::Format_Indexed8);
    ASSERT_EQ(saved.size(), QSize(500, 400));
    const uint32_t* palette = PaletteColours(FForm->xmg->FBitmaps[0]->Palette());
    const QImage shown = FForm->xmg->Picture();
    int differ = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x) {
            // The image counts rows from the top and the row table from the bottom, so image row 0
            // is compared with table row 399.
            differ += saved.pixelIndex(x, y) != FForm->xmg->FRowTables[0][399 - y][x];
            differ += shown.pixel(x, y) != palette[saved.pixelIndex(x, y)];
        }
    EXPECT_EQ(differ, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(saved.color(i), palette[i]) << "palette entry " << i;
    EXPECT_EQ(saved.pixelIndex(0, 200), int(kFrameIndex)) << "the outline";
    EXPECT_EQ(saved.pixelIndex(125, 399 - 300), int(kMarkerIndex)) << "a marker";
    EXPECT_GT(std::count(Layer(), Layer() + 504 * 400, kTraceIndex - 1), 0) << "traces";

    // The next frame, drawn on the layer as saved and as it was before.
    const std::vector<uint8_t> afterSave = LayerBytes();
    // Both drawings start from the same random state, so they can differ only through the layer
    // beneath them.
    const uint32_t state = RandomState;
    DrawEyeFrame(FForm->xmg->FRowTables[0]);
    const std::vector<uint8_t> next = LayerBytes();
    std::copy(unsaved.begin(), unsaved.end(), Layer());
    RandomState = state;
    DrawEyeFrame(FForm->xmg->FRowTables[0]);
    EXPECT_TRUE(LayerBytes() == next);
    // Proves that the save did change the layer; otherwise the equality above would hold
    // trivially.
    EXPECT_FALSE(afterSave == unsaved) << "the outline and markers were put back";
}

TEST_F(PictureMenu, LoadPaletteRecoloursBothLayersAndThePictureAtOnce)
{
    const QString path = FFolder.filePath("six.pal");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Entries lie 4 bytes apart and the fourth byte is not used: entry 0 is 11 22 33, 44 is passed
    // over, and entry 1 is 55 66 with its missing blue read as 0.
    file.write("\x11\x22\x33\x44\x55\x66", 6);
    file.close();
    AnswerNextDialog(path);
    Choose({Qt::Key_L});
    const PALETTEENTRY* entries = FForm->xmg->FPalEntries;
    EXPECT_EQ(
        entries[0].peRed * 0x10000 + entries[0].peGreen * 0x100 + entries[0].peBlue, 0x112233);
    EXPECT_EQ(
        entries[1].peRed * 0x10000 + entries[1].peGreen * 0x100 + entries[1].peBlue, 0x556600);
    for (int layer = 0; layer < 2; ++layer)
        EXPECT_EQ(PaletteColours(FForm->xmg->FBitmaps[layer]->Palette())[0], 0xFF112233u)
            << "layer " << layer;
    // No frame has been drawn in this test, so the new colour can only come from the load itself.
    EXPECT_EQ(FForm->xmg->Picture().pixel(250, 200), 0xFF112233u) << "the background, shown";
}

// A capped loop draws what the loop draws without a cap (the same frames
// from the same random numbers), sleeps between frames, and still stops at
// once.
TEST_F(PictureMenu, TheFrameRateCapPacesTheSameFramesAndStopStillActsAtOnce)
{
    Choose({Qt::Key_F, Qt::Key_1});
    EXPECT_EQ(FrameRate(), 120);
    // Layer and random state are kept so that the replay below can start exactly where the capped
    // run did.
    const std::vector<uint8_t> start = LayerBytes();
    const uint32_t before = RandomState;
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    const long frames = Animate(400);
    const double wallTime = Seconds(CLOCK_MONOTONIC) - wall;
    const double cpuTime = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    EXPECT_GE(frames, 2);
    // At 0.4 s this allows 50 frames. The lower bound is only 2, so a slow machine still passes.
    EXPECT_LE(frames, 120 * wallTime + 2) << "over " << wallTime << " s";
    // A loop that waited by spinning would use about as much processor time as wall time.
    EXPECT_LT(cpuTime, 0.5 * wallTime) << "the processor idles between frames";

    // The uncapped loop: each frame drawn, shown and faded.
    const std::vector<uint8_t> capped = LayerBytes();
    std::copy(start.begin(), start.end(), Layer());
    // Restored before the synthesis, which must take the same draws as the run did; the frames
    // then follow in the loop's order, draw before fade.
    RandomState = before;
    SynthesizeWaveform();
    for (long f = 0; f < frames; ++f) {
        DrawEyeFrame(FForm->xmg->FRowTables[0]);
        FadeBuffer(FForm->xmg->FRowTables[0], kPictureHeight, kPictureWidth);
    }
    EXPECT_TRUE(LayerBytes() == capped);

    // A frame now lasts 2 s, so Stop at 100 ms falls in the wait after the first frame.
    SetFrameRate(0.5);
    const double stopAt = Seconds(CLOCK_MONOTONIC);
    EXPECT_EQ(Animate(100), 1) << "one frame, then the wait for the next";
    EXPECT_LT(Seconds(CLOCK_MONOTONIC) - stopAt, 1.0) << "Stop did not wait out the 2 s frame";
    SetFrameRate(120);
    // About 36 frames fit into 300 ms at this rate; a leftover 2 s deadline would allow about one.
    EXPECT_GE(Animate(300), 10) << "the next Run does not wait for the frame Stop cut short";
}

// Counted once the wait has what it needs (its timer, made at the first
// wait). The window is hidden, so that Qt has nothing to repaint, as in the
// uncapped loop's test.
TEST_F(PictureMenu, TheCappedLoopAllocatesNothing)
{
    SetFrameRate(240);
    FForm->Widget()->hide();
    Application.ProcessMessages();
    uint32_t atStart = 0, atEnd = 0;
    QTimer start, stop;
    start.setSingleShot(true);
    stop.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, [&] {
        // Both timers fire inside the running loop, after its synthesis, so the draws between the
        // two readings are frames alone and no synthesis is subtracted below.
        atStart = RandomState;
        allocation_counter::Start();
    });
    QObject::connect(&stop, &QTimer::timeout, [&] {
        // Counting ends before Stop is pressed, so whatever stopping allocates is left out.
        allocation_counter::Stop();
        atEnd = RandomState;
        FForm->Button2Click(FForm->Button2);
    });
    start.start(50);
    stop.start(250);
    FForm->Button1Click(FForm->Button1);
    allocation_counter::Stop();
    // The 200 ms between the timers hold about 48 frames at 240 a second; 10 are enough to show
    // that the loop was really running.
    EXPECT_GE(DrawsBetween(atStart, atEnd) / kFrameDraws, 10) << "frames counted";
    EXPECT_EQ(allocation_counter::Allocations(), 0);
}

TEST_F(PictureMenu, NoiseGoesOnTheNextWaveformAndDrawsNothingOfTheProgramsSequence)
{
    Choose({Qt::Key_N, Qt::Key_1});
    EXPECT_EQ(gNoiseSnrDb, 14);
    const uint32_t before = RandomState;
    const long frames = Animate(30);
    EXPECT_EQ(DrawsBetween(before, RandomState), kSynthesisDraws + frames * kFrameDraws);
    // gNoiseSnrDb is the setting, WaveformSnrDb the level of the waveform in use; they agree only
    // once a run has made a new waveform.
    EXPECT_EQ(WaveformSnrDb(), 14);
    EXPECT_FALSE(std::equal(Waveform, Waveform + 8000, NoiselessWaveform()));
    Choose({Qt::Key_N, Qt::Key_O});
    Animate(30);
    EXPECT_FALSE(WaveformSnrDb());
}

TEST_F(PictureMenu, EyeOpeningListsTheEyesOfEachNewWaveform)
{
    Choose({Qt::Key_E});
    TEyeOpeningForm* window = FMenu->EyeOpeningWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Label1->Caption(), "No waveform yet: press Run.");

    // Rebuilds the text from the current waveform at each call, so it must be called after the run
    // it is compared with. The only noise level this test sets is 6 dB, hence the fixed wording.
    const auto expected = [] {
        std::string text = WaveformSnrDb() ? "noise at 6 dB SNR" : "no noise";
        int k = 1;
        for (const EyeOpening& eye : MeasureEyes(UnlimitedWaveform(), NoiselessWaveform()))
            text.append(1, '\n').append(DescribeEye(k++, eye));
        return text;
    };
    Animate(30);
    EXPECT_EQ(window->Label1->Caption(), expected());
    EXPECT_NE(window->Label1->Caption().find("eye 6: height 1.000"), std::string::npos);
    const std::string clean = window->Label1->Caption();
    // Set directly, with the window left open, to show that the next run alone refreshes the list.
    gNoiseSnrDb = 6;
    Animate(30);
    EXPECT_EQ(window->Label1->Caption(), expected());
    // Guards against a window that kept its old text while the measurements also stayed the same.
    EXPECT_NE(window->Label1->Caption(), clean);
}

}  // namespace
