// The picture's context menu: its items and choices, Clear, Save picture,
// Load palette and the noise choice, driven as a user drives them.
#include "platform/gdi.h"
#include "tests/support/picture_menu_fixture.h"

#include <QFile>
#include <QImage>

#include <algorithm>

namespace {

using namespace picture_menu_fixture;

TEST_F(PictureMenu, OffersTheToolsWithTheDefaultsChecked)
{
    Choose({Qt::Key_Escape});
    EXPECT_EQ(Captions(FMenu->Items()),
        (std::vector<std::string>{"&Frame rate", "&Noise", "&Eye opening", "-", "&Load palette...",
            "&Save picture...", "-", "&Clear"}));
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
}

TEST_F(PictureMenu, ChoicesFromTheCommandLineNotOfferedAreAddedChecked)
{
    TInstrument instrument;
    instrument.Pacer().SetFrameRate(45);
    instrument.Noise().snrDb = 3;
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

}  // namespace
