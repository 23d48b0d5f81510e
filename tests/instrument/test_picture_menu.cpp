// The picture's context menu: its items and choices, Clear, Save picture,
// Load palette and the noise choice, driven as a user drives them.
#include "instrument/density_view.h"
#include "instrument/waveform_export.h"
#include "platform/gdi.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/picture_menu_fixture.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

using namespace picture_menu_fixture;

TEST_F(PictureMenu, OffersTheToolsWithTheDefaultsChecked)
{
    Choose({Qt::Key_Escape});
    EXPECT_EQ(Captions(FMenu->Items()),
        (std::vector<std::string>{"&Frame rate", "&Noise", "&Target", "&Jitter", "&View",
            "&Eye opening", "-", "&Load palette...", "&Save picture...", "E&xport waveform...", "-",
            "&Clear"}));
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
    for (int menu = -1; menu < FMenu->Items()->Count(); ++menu) {
        TMenuItem* parent = menu < 0 ? FMenu->Items() : Item(menu);
        std::string mnemonics;
        for (const std::string& caption : Captions(parent))
            if (const size_t at = caption.find('&'); at != std::string::npos)
                mnemonics.push_back(char(std::tolower(caption[at + 1])));
        std::sort(mnemonics.begin(), mnemonics.end());
        EXPECT_EQ(std::adjacent_find(mnemonics.begin(), mnemonics.end()), mnemonics.end())
            << "menu " << menu << ": " << mnemonics;
    }
}

TEST_F(PictureMenu, ChoicesFromTheCommandLineNotOfferedAreAddedChecked)
{
    TInstrument instrument;
    instrument.Pacer().SetFrameRate(45);
    instrument.Noise().snrDb = 3;
    instrument.Tools().target = PartialResponseTarget::Pr4;
    instrument.Tools().jitter.percent = 25;
    instrument.Tools().SetView(EyeView::Density);
    TForm1 other(nullptr);
    other.AfterConstruction();
    instrument.Install(other);
    TPictureMenu* otherMenu = instrument.Menu();
    TMenuItem* rates = otherMenu->Items()->Items(0);
    TMenuItem* noise = otherMenu->Items()->Items(1);
    EXPECT_EQ(
        rates->Items(rates->Count() - 1)->Caption(), "&45 frames a second (persistence 689 ms)");
    EXPECT_EQ(Checks(rates), (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(noise->Items(noise->Count() - 1)->Caption(), "3 dB SNR");
    EXPECT_EQ(Checks(noise), (std::vector<bool>{false, false, false, false, false, false, true}));
    TMenuItem* jitter = otherMenu->Items()->Items(3);
    EXPECT_EQ(jitter->Items(jitter->Count() - 1)->Caption(), "25 % of a bit period");
    EXPECT_EQ(Checks(jitter), (std::vector<bool>{false, false, false, false, false, true}));
    EXPECT_EQ(Checks(otherMenu->Items()->Items(2)), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Checks(otherMenu->Items()->Items(4)), (std::vector<bool>{false, true}));
}

TEST_F(PictureMenu, ClearBlanksTheLayerAndThePicture)
{
    ASSERT_GT(Animate(30), 0);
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
    const uint32_t state = RandomState;
    DrawEyeFrame(FForm->xmg->FRowTables[0]);
    const std::vector<uint8_t> next = LayerBytes();
    std::copy(unsaved.begin(), unsaved.end(), Layer());
    RandomState = state;
    DrawEyeFrame(FForm->xmg->FRowTables[0]);
    EXPECT_TRUE(LayerBytes() == next);
    EXPECT_FALSE(afterSave == unsaved) << "the outline and markers were put back";
}

TEST_F(PictureMenu, LoadPaletteRecoloursBothLayersAndThePictureAtOnce)
{
    const QString path = FFolder.filePath("six.pal");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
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
    EXPECT_EQ(FForm->xmg->Picture().pixel(250, 200), 0xFF112233u) << "the background, shown";
}

TEST_F(PictureMenu, NoiseGoesOnTheNextWaveformAndDrawsNothingOfTheProgramsSequence)
{
    Choose({Qt::Key_N, Qt::Key_1});
    EXPECT_EQ(FInstrument.Noise().snrDb, 14);
    const uint32_t before = RandomState;
    const long frames = Animate(30);
    EXPECT_EQ(DrawsBetween(before, RandomState), kSynthesisDraws + frames * kFrameDraws);
    EXPECT_EQ(FInstrument.Noise().WaveformSnrDb(), 14);
    EXPECT_FALSE(std::equal(Waveform, Waveform + 8000, FInstrument.Noise().Noiseless()));
    Choose({Qt::Key_N, Qt::Key_O});
    Animate(30);
    EXPECT_FALSE(FInstrument.Noise().WaveformSnrDb());
}

TEST_F(PictureMenu, TargetAndJitterApplyFromTheNextRunAndDrawNothingOfTheProgramsSequence)
{
    const std::vector<float> e2pr4(PulseResponse, PulseResponse + kPulseLength);
    Choose({Qt::Key_T, Qt::Key_P});
    Choose({Qt::Key_J, Qt::Key_5});
    EXPECT_EQ(FInstrument.Tools().target, PartialResponseTarget::Pr4);
    EXPECT_EQ(FInstrument.Tools().jitter.percent, 5);
    EXPECT_EQ(FInstrument.Tools().WaveformTarget(), PartialResponseTarget::E2pr4) << "not yet";
    const uint32_t before = RandomState;
    const long frames = Animate(30);
    EXPECT_EQ(DrawsBetween(before, RandomState), kSynthesisDraws + frames * kFrameDraws);
    EXPECT_EQ(FInstrument.Tools().WaveformTarget(), PartialResponseTarget::Pr4);
    EXPECT_TRUE(FInstrument.Tools().jitter.WaveformJittered());
    EXPECT_EQ(PulseResponse[kPulseOrigin + 10], 1.0f) << "PR4's second coefficient";
    EXPECT_LT(std::abs(PulseResponse[kPulseOrigin + 20]), 1e-6f) << "and no third";

    Choose({Qt::Key_T, Qt::Key_2});
    Choose({Qt::Key_J, Qt::Key_O});
    Animate(30);
    EXPECT_TRUE(std::equal(e2pr4.begin(), e2pr4.end(), PulseResponse)) << "E2PR4's table again";
    EXPECT_FALSE(FInstrument.Tools().jitter.WaveformJittered());
}

// The picture shows layer 1's counts through the colour map, outline and
// markers over them in the hottest index; layer 0 keeps its colours. Save
// picture writes what the view shows, Clear starts the counts afresh, and
// the persistence view shows layer 0 again.
TEST_F(PictureMenu, DensityViewShowsTheCountsThroughItsColourMap)
{
    Choose({Qt::Key_V, Qt::Key_D});
    EXPECT_EQ(FInstrument.Tools().View(), EyeView::Density);
    ASSERT_GT(Animate(30), 0);
    RowTable counts = FForm->xmg->FRowTables[1];
    std::array<uint32_t, 256> palette;
    std::copy_n(PaletteColours(FForm->xmg->FBitmaps[1]->Palette()), 256, palette.begin());
    for (uint32_t i = 0; i < 256; ++i) {
        const PALETTEENTRY c = DensityColour(i);
        ASSERT_EQ(palette[i], qRgb(c.peRed, c.peGreen, c.peBlue)) << "entry " << i;
    }
    EXPECT_EQ(PaletteColours(FForm->xmg->FBitmaps[0]->Palette())[kFrameIndex], qRgb(0, 255, 0));
    const QImage shown = FForm->xmg->Picture();
    int differ = 0, counted = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x) {
            differ += shown.pixel(x, y) != palette[counts[399 - y][x]];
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
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x)
            differ += saved.pixelIndex(x, y) != counts[399 - y][x];
    EXPECT_EQ(differ, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(saved.color(i), palette[i]) << "palette entry " << i;

    Choose({Qt::Key_C});
    EXPECT_EQ(std::count_if(counts[0], counts[0] + 504 * 400,
                  [](uint8_t c) { return c != 0 && c != kDensityOverlayIndex; }),
        0);
    ASSERT_GT(Animate(30), 0);
    Choose({Qt::Key_V, Qt::Key_P});
    EXPECT_EQ(FForm->xmg->Picture().pixel(0, 200), qRgb(0, 255, 0)) << "layer 0's outline";
}

TEST_F(PictureMenu, ExportWaveformWritesTheCurrentWaveform)
{
    Choose({Qt::Key_N, Qt::Key_2});
    Animate(30);
    const QString path = FFolder.filePath("waveform.csv");
    AnswerNextDialog(path);
    Choose({Qt::Key_X});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string written = file.readAll().toStdString();
    EXPECT_EQ(written.rfind("sample,clean,signal\n", 0), 0u);
    EXPECT_EQ(
        written, WaveformCsv(FInstrument.Noise().Noiseless(), FInstrument.Noise().Unlimited()));
    EXPECT_FALSE(std::equal(Waveform, Waveform + 8000, FInstrument.Noise().Noiseless()));
}

// The density view's frame with another target's markers, as the loop
// takes it, on a hidden window (nothing for Qt to repaint).
TEST_F(PictureMenu, TheDensityFrameAllocatesNothing)
{
    FInstrument.Tools().target = PartialResponseTarget::Epr4;
    FInstrument.Tools().SetView(EyeView::Density);
    FForm->Widget()->hide();
    Application.ProcessMessages();
    FInstrument.NewWaveform();
    ASSERT_TRUE(FInstrument.StepFrame());
    allocation_counter::Start();
    for (int frame = 0; frame < 300; ++frame)
        FInstrument.StepFrame();
    allocation_counter::Stop();
    EXPECT_EQ(allocation_counter::Allocations(), 0);
    EXPECT_GT(FInstrument.Tools().Counts().Halvings(), 0) << "halving included";
}

}  // namespace
