// The picture's context menu: its items and choices, Clear, Save picture,
// Load palette and the noise choice, driven as a user drives them.
#include "instrument/density_view.h"
#include "instrument/waveform_export.h"
#include "modes/apply_options.h"
#include "platform/gdi.h"
#include "signal_models/eye_opening.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/picture_menu_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace picture_menu_fixture;

// A file of exactly these bytes, such as a short palette file.
bool WriteFile(const QString& path, std::string_view bytes)
{
    // The length comes from the view and not from a terminating zero, since palette bytes may be
    // zero. A failed open or a short write gives false.
    QFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size;
}

// The bytes of a file; empty when it cannot be read.
std::string ScratchRead(const QString& path)
{
    // An unreadable file and an empty one look the same here, so callers that need to tell them
    // apart must check further.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST_F(PictureMenu, OffersTheToolsWithTheDefaultsChecked)
{
    // Escape leaves the menu without a choice, so the checks below still show the defaults.
    Choose({Qt::Key_Escape});
    EXPECT_EQ(Captions(FMenu->Items()),
        (std::vector<std::string>{"&Frame rate", "&Noise", "&Target", "&Jitter", "&View",
            "C&hannel", "&Eye opening", "Error &rate...", "-", "&Load palette...",
            "&Save picture...", "E&xport waveform...", "-", "&Clear"}));
    // The persistence is 31 frames: 31 / 240 is 129 ms and 31 / 30 is 1.03 s.
    EXPECT_EQ(Captions(Item(0)),
        (std::vector<std::string>{"&As fast as possible",
            "&240 frames a second (persistence 129 ms)",
            "&120 frames a second (persistence 258 ms)", "&60 frames a second (persistence 517 ms)",
            "&30 frames a second (persistence 1.03 s)"}));
    EXPECT_EQ(Checks(Item(0)), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(Captions(Item(1)),
        (std::vector<std::string>{
            "&Off", "&30 dB SNR", "&20 dB SNR", "&14 dB SNR", "1&0 dB SNR", "&6 dB SNR"}));
    EXPECT_EQ(Checks(Item(1)), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(Captions(Item(2)),
        (std::vector<std::string>{"&PR4: 1, 1", "&EPR4: 1, 2, 1", "E&2PR4: 1, 3, 3, 1"}));
    EXPECT_EQ(Checks(Item(2)), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Captions(Item(3)),
        (std::vector<std::string>{"&Off", "&2 % of a bit period", "&5 % of a bit period",
            "1&0 % of a bit period", "&15 % of a bit period"}));
    EXPECT_EQ(Checks(Item(3)), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(Captions(Item(4)), (std::vector<std::string>{"&Persistence", "&Density"}));
    EXPECT_EQ(Checks(Item(4)), (std::vector<bool>{true, false}));
    EXPECT_EQ(Captions(Item(5)),
        (std::vector<std::string>{"&Ideal target", "Lorentzian, PW50/T = 1.&0",
            "Lorentzian, PW50/T = 1.&5", "Lorentzian, PW50/T = &2.0", "Lorentzian, PW50/T = 2.5",
            "Lorentzian, PW50/T = &3.0", "Lorentzian, PW50/T = 3.5", "Lorentzian, PW50/T = &4.0"}));
    EXPECT_EQ(Checks(Item(5)),
        (std::vector<bool>{true, false, false, false, false, false, false, false}));
    // -1 stands for the top menu itself and the other values for its items. An item without a
    // submenu gives no captions and passes.
    for (int menu = -1; menu < FMenu->Items()->Count(); ++menu) {
        TMenuItem* parent = menu < 0 ? FMenu->Items() : Item(menu);
        std::string mnemonics;
        for (const std::string& caption : Captions(parent))
            if (const size_t at = caption.find('&'); at != std::string::npos)
                mnemonics.push_back(char(std::tolower(caption[at + 1])));
        // Sorting brings equal letters together, so adjacent_find finds a duplicate wherever its
        // two items stand in the menu.
        std::sort(mnemonics.begin(), mnemonics.end());
        EXPECT_EQ(std::adjacent_find(mnemonics.begin(), mnemonics.end()), mnemonics.end())
            << "menu " << menu << ": " << mnemonics;
    }
}

// The menu an instrument with these settings installs on a window of its own.
struct OtherWindow {
    // The settings must be made before InstallInstrument, because the menu gets its extra items
    // and its check marks from them.
    explicit OtherWindow(double frameRate, std::optional<double> snr)
    {
        instrument.pacer.SetFrameRate(frameRate);
        instrument.noise.snrDb = snr;
        form.AfterConstruction();
        InstallInstrument(instrument, form);
    }
    TMenuItem* Rates() { return instrument.Menu()->Items()->Items(0); }
    TMenuItem* Noise() { return instrument.Menu()->Items()->Items(1); }

    // Declared before the form, so the form is destroyed first and the instrument outlives the
    // window it is installed on.
    TInstrument instrument;
    TForm1 form{nullptr};
};

TEST_F(PictureMenu, ChoicesFromTheCommandLineNotOfferedSitInOrderChecked)
{
    // 45 falls between the offered 60 and 30, and 3 dB comes after 6 dB at the end. "3 dB SNR" has
    // no mnemonic because "&30 dB SNR" already has its one digit.
    OtherWindow other(45, 3);
    EXPECT_EQ(Captions(other.Rates()),
        (std::vector<std::string>{"&As fast as possible",
            "&240 frames a second (persistence 129 ms)",
            "&120 frames a second (persistence 258 ms)", "&60 frames a second (persistence 517 ms)",
            "&45 frames a second (persistence 689 ms)",
            "&30 frames a second (persistence 1.03 s)"}));
    EXPECT_EQ(Checks(other.Rates()), (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_EQ(Captions(other.Noise()),
        (std::vector<std::string>{"&Off", "&30 dB SNR", "&20 dB SNR", "&14 dB SNR", "1&0 dB SNR",
            "&6 dB SNR", "3 dB SNR"}));
    EXPECT_EQ(
        Checks(other.Noise()), (std::vector<bool>{false, false, false, false, false, false, true}));

    // Values above the highest offered ones go right after the first item, so both are found at
    // index 1.
    OtherWindow first(500, 40);
    EXPECT_EQ(first.Rates()->Items(1)->Caption(), "&500 frames a second (persistence 62 ms)");
    EXPECT_EQ(first.Noise()->Items(1)->Caption(), "&40 dB SNR");
    // 0.5 is below 30 and goes last, at index 5. 12.5 falls between 14 and 10, at index 4, and its
    // mnemonic is the 5 because 14 has taken the 1 and 20 the 2.
    OtherWindow between(0.5, 12.5);
    EXPECT_EQ(between.Rates()->Items(5)->Caption(), "&0.5 frames a second (persistence 62 s)");
    EXPECT_EQ(between.Noise()->Items(4)->Caption(), "12.&5 dB SNR");
}

// Persistence is 31 frames: a second at 31 frames a second, and minutes
// below one frame a second.
TEST_F(PictureMenu, FrameRateCaptionsGiveThePersistence)
{
    // The cases sit around the change of unit: 31 / 62 is 500 ms, 31 / 31 is exactly 1 s, 31 /
    // 10000 is 3.1 ms and is shown as 3 ms. Long times stay in seconds, as in 31 / 0.1 = 310 s.
    const std::pair<double, const char*> cases[] = {
        {31, "31 frames a second (persistence 1 s)"},
        {62, "62 frames a second (persistence 500 ms)"},
        {10000, "10000 frames a second (persistence 3 ms)"},
        {1, "1 frames a second (persistence 31 s)"},
        {0.25, "0.25 frames a second (persistence 124 s)"},
        {0.1, "0.1 frames a second (persistence 310 s)"},
    };
    for (const auto& [rate, caption] : cases) {
        OtherWindow other(rate, std::nullopt);
        // The item is looked up by its check mark, since its place in the menu depends on the
        // rate.
        std::string checked;
        for (int i = 0; i < other.Rates()->Count(); ++i)
            if (other.Rates()->Items(i)->Checked())
                checked = other.Rates()->Items(i)->Caption();
        // Where the mnemonic falls depends on the other items, so its mark is taken out before the
        // captions are compared.
        std::erase(checked, '&');
        EXPECT_EQ(checked, caption) << rate;
    }
}

// Every menu: no two of its items share a mnemonic, whatever values the
// command line adds.
TEST_F(PictureMenu, NoTwoItemsOfAMenuShareAMnemonic)
{
    // A std::function, so that the lambda can call itself for submenus. The set is local to a
    // call, which makes letters unique within one menu while different menus may share them.
    const std::function<void(TMenuItem*)> check = [&](TMenuItem* menu) {
        std::set<char> taken;
        for (int i = 0; i < menu->Count(); ++i) {
            const std::string caption = menu->Items(i)->Caption();
            const size_t at = caption.find('&');
            // An ampersand at the very end marks no letter, and reading past it would run off the
            // caption.
            if (at != std::string::npos && at + 1 < caption.size()) {
                // insert reports false in second when the letter was already there, which is the
                // clash looked for.
                EXPECT_TRUE(taken.insert(char(std::tolower(caption[at + 1]))).second)
                    << "'" << caption << "' in '" << menu->Caption() << "'";
            }
            check(menu->Items(i));
        }
    };
    // Several values begin like an offered one, such as 2400 and 240, 1200 and 120, or 60 dB and 6
    // dB, so the first digit is taken and the mnemonic has to move or be left out.
    const std::pair<double, std::optional<double>> settings[]
        = {{0, std::nullopt}, {45, 3}, {12, 25}, {0.5, 0.5}, {2400, 100}, {1200, 1}, {6.5, 60}};
    for (const auto& [rate, snr] : settings) {
        OtherWindow other(rate, snr);
        SCOPED_TRACE(rate);
        check(other.instrument.Menu()->Items());
    }
}

TEST_F(PictureMenu, PartialResponseChoicesFromTheCommandLineAreChecked)
{
    TInstrument instrument;
    instrument.target = PartialResponseTarget::Pr4;
    instrument.jitter.percent = 25;
    instrument.SetView(EyeView::Density);
    TForm1 other(nullptr);
    other.AfterConstruction();
    InstallInstrument(instrument, other);
    TMenuItem* jitter = instrument.Menu()->Items()->Items(3);
    // 25 comes after 15, so it is the last item. It has no mnemonic, because 2 and 5 belong to the
    // offered "&2 %" and "&5 %".
    EXPECT_EQ(jitter->Items(jitter->Count() - 1)->Caption(), "25 % of a bit period");
    EXPECT_EQ(Checks(jitter), (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(
        Checks(instrument.Menu()->Items()->Items(2)), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Checks(instrument.Menu()->Items()->Items(4)), (std::vector<bool>{false, true}));
}

// The channel from the menu takes effect at the next Run: its equaliser,
// its eyes on the target's markers, and the window's title naming it.
TEST_F(PictureMenu, TheChannelChosenIsTheNextRunsAndTheTitleNamesIt)
{
    // A Run on the ideal channel comes first, so that there is a waveform whose channel must stay
    // as it is when the choice changes.
    ASSERT_GT(Animate(20), 0);
    Choose({Qt::Key_H, Qt::Key_3});
    // Channel() is what was chosen and WaveformChannel() is what the current waveform was made
    // with. The two differ from the choice until the next Run.
    EXPECT_EQ(FInstrument.Channel()->density, 3.0);
    EXPECT_FALSE(FInstrument.WaveformChannel()) << "not before the next Run";
    EXPECT_EQ(FForm->Caption(), "Eye Diagram for E2PR4");
    ASSERT_GT(Animate(20), 0);
    ASSERT_TRUE(FInstrument.WaveformChannel());
    EXPECT_EQ(FInstrument.WaveformChannel()->density, 3.0);
    // Asserted before it is dereferenced: a waveform on the ideal channel has no settings to read,
    // and the equaliser is reached through a pointer.
    ASSERT_NE(FInstrument.WaveformEqualiser(), nullptr);
    EXPECT_EQ(FInstrument.WaveformEqualiser()->taps, 21);
    EXPECT_EQ(FForm->Caption(), "Eye Diagram for E2PR4, Lorentzian PW50/T = 3.0");
    int k = 1;
    // 3 is E2PR4's top level. A height above 0.9, where the ideal target gives 1, shows that the
    // equaliser has brought the channel back to the target.
    for (const EyeOpening& eye : MeasureEyes(FInstrument.Signal(), FInstrument.Clean(), 3))
        EXPECT_GT(eye.height, 0.9) << "eye " << k++ << " open on its markers";
    Choose({Qt::Key_H, Qt::Key_I});
    // Going back to the ideal channel also waits for a Run before the waveform and the title
    // follow.
    ASSERT_GT(Animate(20), 0);
    EXPECT_FALSE(FInstrument.WaveformChannel());
    EXPECT_EQ(FForm->Caption(), "Eye Diagram for E2PR4") << "the window's own caption again";
}

// A density from the command line stands among the menu's, in order.
TEST_F(PictureMenu, ADensityFromTheCommandLineIsAmongTheChoicesInOrder)
{
    TInstrument instrument;
    instrument.SetChannel(LorentzianSettings{2.25, 31});
    TForm1 other(nullptr);
    other.AfterConstruction();
    InstallInstrument(instrument, other);
    TMenuItem* channel = instrument.Menu()->Items()->Items(5);
    // Eight offered choices and one more. 2.25 goes between 2.0 at index 3 and 2.5, so it is found
    // at index 4.
    ASSERT_EQ(channel->Count(), 9);
    EXPECT_EQ(channel->Items(4)->Caption(), "Lorentzian, PW50/T = 2.25");
    EXPECT_EQ(Checks(channel),
        (std::vector<bool>{false, false, false, false, true, false, false, false, false}));
}

TEST_F(PictureMenu, ClearBlanksTheLayerAndThePicture)
{
    ASSERT_GT(Animate(30), 0);
    // Traces faded once have the index kTraceIndex - 1. Finding some first makes sure that Clear
    // has something to blank.
    ASSERT_GT(std::count(Layer(), Layer() + 504 * 400, kTraceIndex - 1), 0);
    Choose({Qt::Key_C});
    const std::vector<uint8_t> layer = LayerBytes();
    // The layer has 504 bytes a row with its padding, while the picture below is 500 pixels wide,
    // hence the two different totals.
    EXPECT_EQ(std::count(layer.begin(), layer.end(), 0), 504 * 400);
    const QImage picture = FForm->xmg->Picture();
    // The mask below drops the alpha byte, which is 0xFF in an opaque pixel and would keep black
    // from comparing equal to 0.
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
    // Taken before the save, which puts the outline and markers on the layer. The end of the test
    // goes back to these bytes.
    const std::vector<uint8_t> unsaved = LayerBytes();
    const QString path = FFolder.filePath("eye.png");
    AnswerNextDialog(path);
    Choose({Qt::Key_S});
    const QImage saved(path, "png");
    // Both the palette indices and the colours are compared, which needs a file that kept its
    // indices instead of being turned into true colour.
    ASSERT_EQ(saved.format(), QImage::Format_Indexed8);
    ASSERT_EQ(saved.size(), QSize(500, 400));
    const uint32_t* palette = PaletteColours(FForm->xmg->FBitmaps[0]->Palette());
    const QImage shown = FForm->xmg->Picture();
    int differ = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x) {
            // Row 0 of the layer is the bottom of the picture and row 0 of the image is the top,
            // so y in one is 399 - y in the other.
            differ += saved.pixelIndex(x, y) != FForm->xmg->FRowTables[0][399 - y][x];
            differ += shown.pixel(x, y) != palette[saved.pixelIndex(x, y)];
        }
    EXPECT_EQ(differ, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(saved.color(i), palette[i]) << "palette entry " << i;
    EXPECT_EQ(saved.pixelIndex(0, 200), int(kFrameIndex)) << "the outline";
    // Row 300 counted from the bottom is image row 99.
    EXPECT_EQ(saved.pixelIndex(125, 399 - 300), int(kMarkerIndex)) << "a marker";
    EXPECT_GT(std::count(Layer(), Layer() + 504 * 400, kTraceIndex - 1), 0) << "traces";

    // The next frame, drawn on the layer as saved and as it was before.
    const std::vector<uint8_t> afterSave = LayerBytes();
    // The random state is kept so that both frames below draw the same traces and can differ by
    // their starting layer alone.
    const uint32_t state = RandomState;
    DrawEyeFrame(FForm->xmg->FRowTables[0]);
    const std::vector<uint8_t> next = LayerBytes();
    // The frame is drawn a second time on the layer as it was before the save. Equal results mean
    // that what the save changed is gone after one frame.
    std::copy(unsaved.begin(), unsaved.end(), Layer());
    RandomState = state;
    DrawEyeFrame(FForm->xmg->FRowTables[0]);
    EXPECT_TRUE(LayerBytes() == next);
    EXPECT_FALSE(afterSave == unsaved) << "the outline and markers were put back";
}

TEST_F(PictureMenu, LoadPaletteRecoloursBothLayersAndThePictureAtOnce)
{
    const QString path = FFolder.filePath("six.pal");
    // The length is given because six bytes are meant, without a terminating zero. An entry takes
    // four bytes: the first is 11 22 33 with 44 as its fourth, and the second has just 55 66, so
    // its missing blue must read as 0.
    ASSERT_TRUE(WriteFile(path, {"\x11\x22\x33\x44\x55\x66", 6}));
    AnswerNextDialog(path);
    Choose({Qt::Key_L});
    const PALETTEENTRY* entries = FForm->xmg->FPalEntries;
    // The three channels are packed into one number, so a single comparison covers the entry.
    EXPECT_EQ(
        entries[0].peRed * 0x10000 + entries[0].peGreen * 0x100 + entries[0].peBlue, 0x112233);
    EXPECT_EQ(
        entries[1].peRed * 0x10000 + entries[1].peGreen * 0x100 + entries[1].peBlue, 0x556600);
    for (int layer = 0; layer < 2; ++layer)
        EXPECT_EQ(PaletteColours(FForm->xmg->FBitmaps[layer]->Palette())[0], 0xFF112233u)
            << "layer " << layer;
    // There has been no Run, so this pixel in the middle of the picture is background and must
    // take entry 0 at once, without a new frame.
    EXPECT_EQ(FForm->xmg->Picture().pixel(250, 200), 0xFF112233u) << "the background, shown";
}

TEST_F(PictureMenu, NoiseGoesOnTheNextWaveformAndDrawsNothingOfTheProgramsSequence)
{
    // The 1 chooses 14 dB, since the item for 10 dB has its mnemonic on the 0.
    Choose({Qt::Key_N, Qt::Key_1});
    EXPECT_EQ(FInstrument.noise.snrDb, 14);
    const uint32_t before = RandomState;
    const long frames = Animate(30);
    // The draws are those of one synthesis plus a fixed number a frame. Noise taken from the
    // program's generator would add to this count and change the traces that follow.
    EXPECT_EQ(DrawsBetween(before, RandomState), kSynthesisDraws + frames * kFrameDraws);
    EXPECT_EQ(FInstrument.noise.WaveformSnrDb(), 14);
    // The displayed waveform must differ from the noiseless copy, or the noise was never added.
    EXPECT_FALSE(std::equal(Waveform, Waveform + 8000, FInstrument.noise.Noiseless()));
    Choose({Qt::Key_N, Qt::Key_O});
    Animate(30);
    // Off also takes effect with the new waveform, which then has no SNR at all rather than a
    // large one.
    EXPECT_FALSE(FInstrument.noise.WaveformSnrDb());
}

// The texts of the message boxes that show, each answered as soon as it
// shows. "Replace it?" is answered yes, or no and then the save dialog that
// opens again is cancelled.
class MessageBoxWatch {
public:
    // A modal dialog blocks the test inside its own event loop, where timers still run. Polling
    // from a timer can therefore answer a box while the call that opened it has not returned.
    explicit MessageBoxWatch(bool replace = true)
    {
        QObject::connect(&FPoll, &QTimer::timeout, [this, replace] {
            // The cast gives null for another modal window, such as the file dialog, which is left
            // alone. A box not yet visible waits for a later tick.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts.push_back(box->text().toStdString());
            // A box with a No button is a question. The cancelling has to be arranged before the
            // click, because the answer opens the save dialog again.
            if (QAbstractButton* no = box->button(QMessageBox::No); no && !replace) {
                CancelNextDialog(&reopened);
                no->click();
            } else if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                yes->click();
            } else {
                // A box without Yes or No is a plain message and is closed, so the test can go on.
                box->accept();
            }
        });
        FPoll.start(10);
    }
    // In the order the boxes were shown. Tests compare the whole list where an extra box would be
    // an error.
    std::vector<std::string> texts;
    bool reopened = false;

private:
    QTimer FPoll;
};

// The component reads what it can and says nothing; the menu tells the user
// about a chosen file it could not read, naming it.
TEST_F(PictureMenu, LoadPaletteThatCannotReadTheFileSaysSoNamingIt)
{
    const std::string fifo = FFolder.filePath("pipe.pal").toStdString();
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a program
    // that simply opened it would hang instead of showing its message.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::vector<std::pair<std::string, std::string>> cases = {{fifo, "named pipe"}};
    // A device node of our own, with the null device's numbers, in the
    // test's folder.
    const std::string device = FFolder.filePath("device.pal").toStdString();
    // Making a device node takes privileges. Where it fails, even for root, this case is left out
    // and the others still run.
    if (::geteuid() == 0 && ::mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0)
        cases.push_back({device, "not a regular file"});
    const std::string locked = FFolder.filePath("locked.pal").toStdString();
    // Root can read a file whatever its permission bits say, so this case is tried for other
    // users.
    if (::geteuid() != 0) {
        QFile file(QString::fromStdString(locked));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1024, 'x'));
        file.close();
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        cases.push_back({locked, "Permission denied"});
    }
    // The colour before the attempts. A palette that could not be read must leave it in place.
    const uint32_t before = PaletteColours(FForm->xmg->FBitmaps[0]->Palette())[0];
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        // A new watch for each case, so texts[0] belongs to the file tried in this pass.
        MessageBoxWatch boxes;
        // Suggested as well as typed: the dialog may list its folder after
        // the name is typed and select the suggestion again.
        FForm->xmg->FPaletteFile = name;
        AnswerNextDialog(QString::fromStdString(name));
        Choose({Qt::Key_L});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.empty(); }, 5000));
        // rfind from position 0 matches at the start or not at all, so the message must begin with
        // these words. The reason is looked for anywhere after them.
        EXPECT_EQ(boxes.texts[0].rfind("cannot read '" + name + "': ", 0), 0u) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].find(reason), std::string::npos) << boxes.texts[0];
        EXPECT_EQ(PaletteColours(FForm->xmg->FBitmaps[0]->Palette())[0], before);
    }

    // A readable file and a cancelled dialog say nothing.
    MessageBoxWatch boxes;
    const QString good = FFolder.filePath("good.pal");
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Four bytes are one whole entry, read as the colour 0x102030.
    file.write("\x10\x20\x30\x00", 4);
    file.close();
    FForm->xmg->FPaletteFile = good.toStdString();
    AnswerNextDialog(good);
    Choose({Qt::Key_L});
    EXPECT_EQ(PaletteColours(FForm->xmg->FBitmaps[0]->Palette())[0], 0xFF102030u);
    // The suggestion is the pipe again, so a cancelled dialog that still read its suggested file
    // would bring up a box.
    FForm->xmg->FPaletteFile = fifo;
    CancelNextDialog();
    Choose({Qt::Key_L});
    // A box would be noticed within one 10 ms poll, so 100 ms leave time for a late one before the
    // list is found empty.
    QTest::qWait(100);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
}

// Cancel writes nothing: not even the suggested eyediagram.png in the folder
// the dialog starts in.
TEST_F(PictureMenu, CancelInSavePictureWritesNoFile)
{
    const QString cwd = QDir::currentPath();
    // A file written under a bare suggested name lands in the current folder, so that is made the
    // empty test folder whose contents are checked below.
    ASSERT_TRUE(QDir::setCurrent(FFolder.path()));
    const bool startedInCwd = DialogsStartInCurrentDirectory();
    SetDialogsStartInCurrentDirectory(true);
    ASSERT_GT(Animate(30), 0);
    bool sawDialog = false;
    CancelNextDialog(&sawDialog);
    Choose({Qt::Key_S});
    // The starting folder and the current directory belong to the whole process, so both are put
    // back before the results are checked.
    SetDialogsStartInCurrentDirectory(startedInCwd);
    QDir::setCurrent(cwd);
    // Without this an empty folder would prove nothing, as the dialog might not have opened.
    EXPECT_TRUE(sawDialog);
    // Hidden entries are listed too, so a temporary file with a leading dot would be found.
    EXPECT_EQ(
        QDir(FFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        QStringList{});
}

// Save picture and Export waveform write what is missing or a regular file,
// and refuse what is not one (a named pipe here) before any question about
// replacing it: one message box naming it, and the pipe left as it was.
TEST_F(PictureMenu, SavePictureAndExportWaveformRefuseWhatIsNotARegularFile)
{
    ASSERT_GT(Animate(30), 0);
    // The two choices go through the same steps: S saves the picture and X exports the waveform.
    for (const auto& [key, name] : {std::pair(Qt::Key_S, "pipe.png"), {Qt::Key_X, "pipe.csv"}}) {
        SCOPED_TRACE(name);
        const std::string fifo = FFolder.filePath(name).toStdString();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        MessageBoxWatch boxes;
        AnswerNextDialog(QString::fromStdString(fifo));
        Choose({key});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.empty(); }, 5000));
        // Leaves time for a second box, so the comparison with a list of one shows that no
        // question about replacing came along.
        QTest::qWait(50);
        EXPECT_EQ(boxes.texts,
            std::vector<std::string>{
                "cannot write '" + fifo + "': it is a named pipe, not a regular file"});
        struct stat info {};
        // lstat looks at the name itself without opening it or following a link, so it shows
        // whether the pipe was replaced by a file.
        ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        // The pipe is removed first, so anything still listed in the folder was left by the
        // refused write. System entries are included because Qt puts pipes and devices among them.
        ASSERT_EQ(::unlink(fifo.c_str()), 0);
        EXPECT_EQ(
            QDir(FFolder.path())
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
            QStringList{})
            << "no temporary left";
    }
}

// A file that is there is replaced only when the user says so, asked as the
// dialog itself would ask; "No" opens the dialog again and keeps the file.
TEST_F(PictureMenu, ReplacingAFileIsAskedFirst)
{
    ASSERT_GT(Animate(30), 0);
    for (const auto& [key, name] : {std::pair(Qt::Key_S, "old.png"), {Qt::Key_X, "old.csv"}}) {
        SCOPED_TRACE(name);
        const QString path = FFolder.filePath(name);
        // Three known bytes that neither a PNG nor the CSV would consist of, so it is clear later
        // whether the file was replaced.
        ASSERT_TRUE(WriteFile(path, "old"));
        const std::vector<std::string> asked = {
            std::string("'").append(name).append("' already exists.\nDo you want to replace it?")};
        {
            // The inner block ends this watch before the next one starts. Two running together
            // would both try to answer the same box, one with No and the other with Yes.
            MessageBoxWatch keep(false);
            AnswerNextDialog(path);
            Choose({key});
            // The wait is for the dialog that opens again after No. The file is checked after
            // that, when the refusal has been acted on.
            ASSERT_TRUE(QTest::qWaitFor([&] { return keep.reopened; }, 5000));
            EXPECT_EQ(keep.texts, asked);
            EXPECT_EQ(ScratchRead(path), "old");
        }
        MessageBoxWatch replace;
        AnswerNextDialog(path);
        Choose({key});
        EXPECT_EQ(replace.texts, asked);
        // Both conditions are needed: a file that was emptied and not rewritten would also differ
        // from the old bytes.
        EXPECT_NE(ScratchRead(path), "old");
        EXPECT_FALSE(ScratchRead(path).empty());
    }
}

// Choosing the radio item that is already checked leaves it checked.
TEST_F(PictureMenu, ChoosingTheCheckedChoiceAgainKeepsItChecked)
{
    // Off is already checked. An item that toggled would be unchecked by this and leave the menu
    // without a choice.
    Choose({Qt::Key_N, Qt::Key_O});
    EXPECT_EQ(Checks(Item(1)), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_FALSE(FInstrument.noise.snrDb);
    // The first choice moves the mark to 20 dB and the second repeats it, so a value other than
    // the default is covered as well.
    Choose({Qt::Key_N, Qt::Key_2});
    Choose({Qt::Key_N, Qt::Key_2});
    EXPECT_EQ(Checks(Item(1)), (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(FInstrument.noise.snrDb, 20);
    // The check mark is held by the menu item and by Qt's action. They must agree, or the menu on
    // the screen would show something else than the program reads.
    for (int i = 0; i < Item(1)->Count(); ++i)
        EXPECT_EQ(Item(1)->Items(i)->Action()->isChecked(), Item(1)->Items(i)->Checked()) << i;
}

// A palette file named on the command line colours the picture from the
// start, before any Run: here entry 0, the background, is not black.
TEST_F(PictureMenu, PaletteFromTheCommandLineShowsBeforeRun)
{
    const QString path = FFolder.filePath("start.pal");
    // Two whole entries: 12 34 56 for the background and 65 43 21 for index 1, each with a zero
    // fourth byte, which is why the length is given.
    ASSERT_TRUE(WriteFile(path, {"\x12\x34\x56\x00\x65\x43\x21\x00", 8}));
    ProgramOptions options;
    options.paletteFile = path.toStdString();
    TInstrument instrument;
    std::ostringstream err;
    // An empty result means that the options were accepted and the program may go on. The error
    // text is shown if not.
    ASSERT_EQ(ApplyOptions(options, instrument, err), std::nullopt) << err.str();
    TForm1 form(nullptr);
    form.AfterConstruction();
    InstallInstrument(instrument, form);
    const QImage picture = form.xmg->Picture();
    int background = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            background += picture.pixel(x, y) == 0xFF123456u;
    // The picture is 500 by 400, so the count asks for the background colour in all its pixels.
    EXPECT_EQ(background, 500 * 400);
    // The file must reach the second layer's palette too, and here its second entry is looked at.
    EXPECT_EQ(PaletteColours(form.xmg->FBitmaps[1]->Palette())[1], 0xFF654321u);
}

TEST_F(PictureMenu, TargetAndJitterApplyFromTheNextRunAndDrawNothingOfTheProgramsSequence)
{
    // A copy of the table at the start, to be compared with the one rebuilt when E2PR4 is chosen
    // again.
    const std::vector<float> e2pr4(PulseResponse, PulseResponse + kPulseLength);
    Choose({Qt::Key_T, Qt::Key_P});
    Choose({Qt::Key_J, Qt::Key_5});
    EXPECT_EQ(FInstrument.target, PartialResponseTarget::Pr4);
    EXPECT_EQ(FInstrument.jitter.percent, 5);
    EXPECT_EQ(FInstrument.WaveformTarget(), PartialResponseTarget::E2pr4) << "not yet";
    const uint32_t before = RandomState;
    const long frames = Animate(30);
    // The same count as without jitter, so neither the target nor the jitter takes a draw from the
    // program's generator.
    EXPECT_EQ(DrawsBetween(before, RandomState), kSynthesisDraws + frames * kFrameDraws);
    EXPECT_EQ(FInstrument.WaveformTarget(), PartialResponseTarget::Pr4);
    EXPECT_TRUE(FInstrument.jitter.WaveformJittered());
    // One bit period is 10 entries of the table, so origin + 10 is the second coefficient and
    // origin + 20 would be a third. The latter is compared with a small bound because the computed
    // zero may carry a rounding error.
    EXPECT_EQ(PulseResponse[kPulseOrigin + 10], 1.0f) << "PR4's second coefficient";
    EXPECT_LT(std::abs(PulseResponse[kPulseOrigin + 20]), 1e-6f) << "and no third";

    Choose({Qt::Key_T, Qt::Key_2});
    Choose({Qt::Key_J, Qt::Key_O});
    Animate(30);
    // The entries must be equal to the last bit, so changing the target and back leaves no trace
    // in the table.
    EXPECT_TRUE(std::equal(e2pr4.begin(), e2pr4.end(), PulseResponse)) << "E2PR4's table again";
    EXPECT_FALSE(FInstrument.jitter.WaveformJittered());
}

// The picture shows layer 1's counts through the colour map, outline and
// markers over them in the hottest index; layer 0 keeps its colours. Save
// picture writes what the view shows, Clear starts the counts afresh, and
// the persistence view shows layer 0 again.
TEST_F(PictureMenu, DensityViewShowsTheCountsThroughItsColourMap)
{
    Choose({Qt::Key_V, Qt::Key_D});
    EXPECT_EQ(FInstrument.View(), EyeView::Density);
    ASSERT_GT(Animate(30), 0);
    // Rows of layer 1, the counts, from the bottom up. The overlay is on them between frames, so
    // the outline and markers can be read here directly.
    RowTable counts = FForm->xmg->FRowTables[1];
    // Held by value, because the saved file is compared with these colours after further menu
    // choices have been made.
    std::array<uint32_t, 256> palette;
    std::copy_n(PaletteColours(FForm->xmg->FBitmaps[1]->Palette()), 256, palette.begin());
    for (uint32_t i = 0; i < 256; ++i) {
        const PALETTEENTRY c = DensityColour(i);
        ASSERT_EQ(palette[i], qRgb(c.peRed, c.peGreen, c.peBlue)) << "entry " << i;
    }
    // The colour map belongs to layer 1. Layer 0 keeps a green outline, which the last check of
    // this test sees on the screen again.
    EXPECT_EQ(PaletteColours(FForm->xmg->FBitmaps[0]->Palette())[kFrameIndex], qRgb(0, 255, 0));
    const QImage shown = FForm->xmg->Picture();
    int differ = 0, counted = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x) {
            differ += shown.pixel(x, y) != palette[counts[399 - y][x]];
            // Counts pixels that were really hit, leaving out the empty ones and the overlay.
            // Without enough of them the colour comparison could pass on a blank picture.
            counted += counts[399 - y][x] > 0 && counts[399 - y][x] < kDensityOverlayIndex;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(counted, 1000);
    EXPECT_EQ(counts[200][0], kDensityOverlayIndex) << "the outline";
    EXPECT_EQ(counts[300][125], kDensityOverlayIndex) << "a marker";

    const QString path = FFolder.filePath("density.png");
    AnswerNextDialog(path);
    Choose({Qt::Key_S});
    const QImage saved(path, "png");
    ASSERT_EQ(saved.size(), QSize(500, 400));
    differ = 0;
    // The file has to hold the counts themselves as indices, overlay included, not just matching
    // colours.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x)
            differ += saved.pixelIndex(x, y) != counts[399 - y][x];
    EXPECT_EQ(differ, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(saved.color(i), palette[i]) << "palette entry " << i;

    Choose({Qt::Key_C});
    // Runs over the whole layer as one block, padding included. After Clear a byte may be 0 or the
    // overlay's index, and anything else is a count that survived.
    EXPECT_EQ(std::count_if(counts[0], counts[0] + 504 * 400,
                  [](uint8_t c) { return c != 0 && c != kDensityOverlayIndex; }),
        0);
    // New frames are drawn before the view changes, so layer 0 has its outline again when it is
    // shown.
    ASSERT_GT(Animate(30), 0);
    Choose({Qt::Key_V, Qt::Key_P});
    EXPECT_EQ(FForm->xmg->Picture().pixel(0, 200), qRgb(0, 255, 0)) << "layer 0's outline";
}

TEST_F(PictureMenu, ExportWaveformWritesTheCurrentWaveform)
{
    // Noise is turned on so that the clean and signal columns differ, and swapped or repeated
    // columns would show up.
    Choose({Qt::Key_N, Qt::Key_2});
    Animate(30);
    const QString path = FFolder.filePath("waveform.csv");
    AnswerNextDialog(path);
    Choose({Qt::Key_X});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string written = file.readAll().toStdString();
    // The header is checked by itself, since the full comparison below uses the program's own
    // writer and would not notice a changed header.
    EXPECT_EQ(written.rfind("sample,clean,signal\n", 0), 0u);
    // The signal column comes from the samples before limiting, not from the Waveform array that
    // is drawn.
    EXPECT_EQ(written, WaveformCsv(FInstrument.noise.Noiseless(), FInstrument.noise.Unlimited()));
    EXPECT_FALSE(std::equal(Waveform, Waveform + 8000, FInstrument.noise.Noiseless()));
}

// The density view's frame with another target's markers, as the loop
// takes it, on a hidden window (nothing for Qt to repaint).
TEST_F(PictureMenu, TheDensityFrameAllocatesNothing)
{
    FInstrument.target = PartialResponseTarget::Epr4;
    FInstrument.SetView(EyeView::Density);
    // A hidden window gives Qt nothing to paint, and the events already waiting are handled before
    // the counting starts, so their allocations do not get in.
    FForm->Widget()->hide();
    Application.ProcessMessages();
    // One waveform and one frame go first, so whatever is set up on first use stays out of the
    // count.
    FInstrument.NewWaveform();
    FInstrument.StepFrame();
    allocation_counter::Start();
    for (int frame = 0; frame < 300; ++frame)
        FInstrument.StepFrame();
    allocation_counter::Stop();
    EXPECT_EQ(allocation_counter::Allocations(), 0);
    // Halving happens now and then, not in every frame. This makes sure that the 300 frames went
    // through it, so the zero covers that path too.
    EXPECT_GT(FInstrument.Counts().Halvings(), 0) << "halving included";
}

// The Lorentzian channel's Runs and frames as the loop takes them, on a
// hidden window: once the channel is chosen nothing allocates.
TEST_F(PictureMenu, TheLorentzianChannelAllocatesNothingInItsRunsAndFrames)
{
    // The choice of channel stays outside the counted part, as it may allocate. Jitter and noise
    // are on as well, so the Runs go through all three settings together.
    FInstrument.SetChannel(LorentzianSettings{2.5, 21});
    FInstrument.jitter.percent = 5;
    FInstrument.noise.snrDb = 20;
    FForm->Widget()->hide();
    Application.ProcessMessages();
    FInstrument.NewWaveform();
    FInstrument.StepFrame();
    allocation_counter::Start();
    // Unlike in the density test, making a new waveform is inside the counted part: a second Run
    // on the same channel must reuse what the first one set up.
    FInstrument.NewWaveform();
    for (int frame = 0; frame < 300; ++frame)
        FInstrument.StepFrame();
    allocation_counter::Stop();
    EXPECT_EQ(allocation_counter::Allocations(), 0);
}

}  // namespace
