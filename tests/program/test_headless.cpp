// The modes without a window, run as a user runs them: the built program on
// a machine with no display (DISPLAY unset, the X11 platform asked for), its
// files and output compared with what the channel model and the raster
// routines compute here.
#include "instrument/density_view.h"
#include "instrument/instrument.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "signal_models/equaliser.h"
#include "signal_models/eye_opening.h"
#include "signal_models/noise.h"
#include "tests/support/first_waveform.h"
#include "tests/support/random_sequence.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using random_sequence::kStateAtEntry;
// A layer's row is 504 bytes, four more than the 500 pixels of the picture, so every row address
// is computed with 504 while comparisons stop at 500.
constexpr int kLayerWidth = 504, kLayerHeight = 400;

using run_program::Outcome;

// The built program on a machine with no display.
Outcome RunProgram(const QStringList& arguments)
{
    // Turns the words into a launch of the executable named by EYEDIAGRAM_EXE and returns its
    // status, output and error text.
    run_program::Launch launch;
    for (const QString& word : arguments)
        launch.arguments.push_back(word.toStdString());
    launch.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    // The xcb platform needs an X server, so with DISPLAY unset a mode that tried to open it would
    // fail instead of passing unnoticed.
    launch.set = {{"QT_QPA_PLATFORM", "xcb"}};
    launch.timeout = std::chrono::seconds(60);
    return run_program::RunProgram(qEnvironmentVariable("EYEDIAGRAM_EXE").toStdString(), launch);
}

// The picture as the program starts: the colours of the eye diagram.
std::array<QRgb, 256> StartUpPalette()
{
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    // Entries 96 to 127 are a ramp in steps of 8, from black up to 248 in green and blue. Traces
    // are drawn in 127, its brightest entry; the outline uses entry 10 and the markers entry 2.
    for (int i = 0; i < 32; ++i)
        palette[size_t(96 + i)] = qRgb(0, 8 * i, 8 * i);
    palette[2] = qRgb(0, 128, 0);
    palette[10] = qRgb(0, 255, 0);
    return palette;
}

// Layer 0 after start-up, one "&Run" and that many frames of the loop, in
// the shown frame's state (drawn, not yet faded).
std::vector<uint8_t> ModelPicture(int frames, const FirstWaveformSettings& settings)
{
    // The object is not read below, but it must be built first and live through the loop:
    // DrawEyeFrame takes only the rows, so the waveform and settings reach it through the state
    // set up here.
    const FirstWaveform waveform(settings);
    std::vector<uint8_t> layer(size_t(kLayerWidth) * kLayerHeight, 0);
    std::array<uint8_t*, kLayerHeight> rows;
    for (int y = 0; y < kLayerHeight; ++y)
        rows[size_t(y)] = layer.data() + size_t(y) * kLayerWidth;
    for (int frame = 1; frame <= frames; ++frame) {
        // Fading comes before every frame but the first. Fading after drawing would leave the last
        // frame dimmer than the one the program saves.
        if (frame > 1)
            FadeBuffer(rows.data(), kPictureHeight, kPictureWidth);
        DrawEyeFrame(rows.data());
    }
    return layer;
}

// Shorthand for the common case of noise alone; an empty value means no noise.
std::vector<uint8_t> ModelPicture(int frames, std::optional<double> snrDb)
{
    return ModelPicture(frames, {.snrDb = snrDb});
}

// The text --eye-opening should print: the eyes are measured on the signal with noise, with the
// noiseless waveform as the reference, and numbered from 1, one line each.
std::string ModelEyes(std::optional<double> snrDb)
{
    const FirstWaveform waveform({.snrDb = snrDb});
    std::string lines;
    int k = 1;
    for (const EyeOpening& eye : MeasureEyes(
             waveform.Instrument().noise.Unlimited(), waveform.Instrument().noise.Noiseless(), 3))
        lines += DescribeEye(k++, eye) + "\n";
    return lines;
}

// The partial-response targets as this model knows them: coefficients,
// and the rows of their thresholds.
struct TargetModel {
    // The rows follow from the vertical scale of 40 rows per unit around row 200. PR4's thresholds
    // at 0.5 and -0.5 fall on rows 220 and 180; E2PR4's highest, 2.5, falls on row 300.
    const char* name;
    std::vector<double> coefficients;
    std::vector<uint32_t> markerRows;
};
// Tests pick entries by place, 1 for EPR4 and 2 for E2PR4, so the order has to stay. E2PR4 is the
// program's default target.
const TargetModel kTargetModels[] = {
    {"pr4", {1, 1}, {220, 180}},
    {"epr4", {1, 2, 1}, {260, 220, 180, 140}},
    {"e2pr4", {1, 3, 3, 1}, {300, 260, 220, 180, 140, 100}},
};

// The model's own channel: the table by the recipe's steps with the
// target's coefficients, the cells drawn from a generator started at seed
// (one draw discarded, as start-up does), the pulses added in double.
struct ModelChannel {
    // The samples, ten to a bit cell. They start at zero because the constructor adds pulses to
    // them.
    std::vector<float> waveform = std::vector<float>(8000, 0.0f);
    // One generator serves the bit cells first and the trace positions afterwards, so an extra or
    // missing draw anywhere shifts everything after it.
    uint32_t state = 0;

    // Steps the generator and returns bits 16 to 30 of its state, a number from 0 to 32767.
    int Draw()
    {
        state = random_sequence::Step(state);
        return int((state >> 16) & 0x7FFF);
    }

    // Builds the pulse table, then adds one pulse per transition. The results are compared bit for
    // bit with the program's, so the conversions between float and double, and the order of the
    // additions, are part of the result and must not be simplified.
    ModelChannel(const std::vector<double>& c, uint32_t seed) : state(random_sequence::Step(seed))
    {
        const double pi = 3.141592653589793;
        float table[200];
        for (int j = 0; j < 200; ++j) {
            // Time in bit periods, falling by 0.1 per entry and zero at j = 85, where the first
            // coefficient's pulse is centred.
            const float x = float((85 - j) * 0.1);
            float u = float(pi * double(x));
            float p = 0.0f;
            for (size_t k = 0; k < c.size(); ++k) {
                // Each further coefficient has its pulse one bit period, or ten entries, later:
                // with k = 1 the centre is at j = 95. Pi is added step by step in float, which
                // rounds differently from a single product k * pi.
                if (k > 0)
                    u = float(double(u) + pi);
                // At j = 85 the first term would divide zero by zero; sin(u) / u tends to 1 there,
                // so the coefficient itself is added.
                p = u == 0.0f ? float(double(p) + c[k])
                              : float(std::sin(double(u)) * c[k] / double(u) + double(p));
            }
            table[j] = p;
        }
        // The sign is turned before use, so the first transition is positive and the following
        // ones alternate.
        double amplitude = -1;
        for (int cell = 0; cell < 780; ++cell) {
            // An odd draw means no transition in this cell. The draw is used up either way, and
            // the sign stays as it was.
            if (Draw() & 1)
                continue;
            amplitude = -amplitude;
            for (int j = 0; j < 200; ++j) {
                // Pulses are 20 cells long and overlap, so they add up. The last cell, 779,
                // reaches sample 7790 + 199 = 7989, inside the 8000.
                float& v = waveform[size_t(10 * cell + j)];
                v = float(amplitude * double(table[j]) + double(v));
            }
        }
    }

    // Scales a sample to a picture row, cutting off the fraction: 0 gives row 200, 2.5 gives 300.
    // Samples must stay at or above -5 and below 5 to land on rows 0 to 399; the conversion to
    // unsigned is not defined for results of -1 or less.
    static uint32_t Row(float v) { return uint32_t(40.0 * double(v) + 200.0); }

    // One frame's traces: drawn in 127, or counted.
    void Traces(uint8_t** rows, bool count)
    {
        for (int t = 0; t < 15; ++t) {
            // Each trace starts on a whole cell, between samples 200 and 7190. Its 21 samples
            // therefore end at 7210 at the latest, well within the waveform.
            const int start = Draw() % 700 * 10 + 200;
            for (int q = 0; q < 20; ++q) {
                // Twenty segments of 25 pixels would end at 500, one past the last column, so the
                // final one stops at 499.
                const uint32_t x1 = uint32_t(25 * q), x2 = q < 19 ? x1 + 25 : 499;
                const uint32_t y1 = Row(waveform[size_t(start + q)]);
                const uint32_t y2 = Row(waveform[size_t(start + q + 1)]);
                // Counting adds 1 to each pixel a segment covers, so crossing traces build up;
                // drawing sets the pixel to 127 however often it is hit.
                if (count)
                    DrawLineAddSat(rows, x1, y1, x2, y2, 1);
                else
                    DrawLine(rows, x1, y1, x2, y2, 127);
            }
        }
    }
};

// Draws the outline of the 500 x 400 picture and a cross with arms of 10 pixels at every threshold
// in two columns. Columns 125 and 375 are ten samples apart, which is one bit cell. Both colours
// are parameters because the two views use different ones.
void ModelOverlay(
    uint8_t** rows, const std::vector<uint32_t>& markerRows, uint32_t frame, uint32_t marker)
{
    FrameBox(rows, 0, 0, 499, 399, frame);
    for (const uint32_t xc : {125u, 375u})
        for (const uint32_t yc : markerRows) {
            DrawLine(rows, xc, yc + 10, xc, yc - 10, marker);
            DrawLine(rows, xc - 10, yc, xc + 10, yc, marker);
        }
}

// A zeroed layer with the row pointers the drawing routines take. The pointers lead into this
// object's own bytes, so a copy would still point at the original; the callers use it in place and
// return only the bytes.
struct ModelLayer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(size_t(kLayerWidth) * kLayerHeight, 0);
    std::array<uint8_t*, kLayerHeight> rows;
    ModelLayer()
    {
        for (int y = 0; y < kLayerHeight; ++y)
            rows[size_t(y)] = bytes.data() + size_t(y) * kLayerWidth;
    }
};

// The persistence picture of frame `frames` for a target and seed.
std::vector<uint8_t> ModelTargetPicture(int frames, const TargetModel& target, uint32_t seed = 1)
{
    // Building the channel uses up the draws of the 780 cells, so it has to happen once, before
    // the first trace is drawn.
    ModelChannel channel(target.coefficients, seed);
    ModelLayer layer;
    for (int frame = 1; frame <= frames; ++frame) {
        if (frame > 1)
            FadeBuffer(layer.rows.data(), kPictureHeight, kPictureWidth);
        // Traces go first and the overlay after them in every frame, so the outline and markers
        // lie on top and are never dimmed in the result.
        channel.Traces(layer.rows.data(), false);
        ModelOverlay(layer.rows.data(), target.markerRows, 10, 2);
    }
    return layer.bytes;
}

// The density picture of frame `frames`: the segments' counts, all halved
// whenever one reaches 255, with the outline and markers over them in 255.
std::vector<uint8_t> ModelDensityPicture(int frames, const TargetModel& target)
{
    ModelChannel channel(target.coefficients, 1);
    ModelLayer counts;
    for (int frame = 1; frame <= frames; ++frame) {
        channel.Traces(counts.rows.data(), true);
        // Checked once after a whole frame, not after each line. Halving rounds down: 255 becomes
        // 127 and a count of 1 disappears.
        if (std::find(counts.bytes.begin(), counts.bytes.end(), 255) != counts.bytes.end())
            for (uint8_t& c : counts.bytes)
                c = uint8_t(c / 2);
    }
    // The overlay waits until after the last frame. Drawn inside the loop, its 255 would be taken
    // for a full count and would halve the picture every time.
    ModelOverlay(counts.rows.data(), target.markerRows, 255, 255);
    return counts.bytes;
}

// Compares colour indices, not colours, so a wrong palette does not show here; the tests check it
// apart with PaletteOf. A file that is missing or unreadable gives a null image, which fails the
// format check.
testing::AssertionResult ShowsLayer(const QString& path, const std::vector<uint8_t>& layer)
{
    const QImage image(path, "png");
    if (image.format() != QImage::Format_Indexed8 || image.size() != QSize(500, 400))
        return testing::AssertionFailure() << "not a 500 x 400 indexed picture";
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x)
            if (image.pixelIndex(x, y)
                != layer[size_t(kLayerHeight - 1 - y) * kLayerWidth + size_t(x)])
                return testing::AssertionFailure()
                    << "picture differs at (" << x << ", " << y << ")";
    return testing::AssertionSuccess();
}

// Reads the colour table without its alpha byte. Entries past the end of a shorter table stay 0,
// which reads as black.
std::array<QRgb, 256> PaletteOf(const QString& path)
{
    std::array<QRgb, 256> palette{};
    const QImage image(path, "png");
    for (int i = 0; i < std::min(256, image.colorCount()); ++i)
        palette[size_t(i)] = image.color(i) & 0xFFFFFF;
    return palette;
}

// Clears the alpha byte, which qRgb sets to 255, so that expected palettes compare equal to what
// PaletteOf returns.
std::array<QRgb, 256> Opaque(std::array<QRgb, 256> palette)
{
    for (QRgb& c : palette)
        c &= 0xFFFFFF;
    return palette;
}

// Gives each test a temporary folder of its own, deleted with the fixture, so a test can check
// exactly which files a run left behind.
class Headless : public testing::Test {
protected:
    QString File(const char* name) const { return FFolder.filePath(QString::fromLatin1(name)); }
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList Contents() const
    {
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
        // seen.
        return QDir(FFolder.path())
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }

    QTemporaryDir FFolder;
};

TEST_F(Headless, RenderSavesTheLoopsFrameAsShownWithoutADisplay)
{
    // One frame shows the drawing without any fading; 45 frames put 44 fades under the last. The
    // second run also has to replace the file of the first.
    for (const int frames : {1, 45}) {
        SCOPED_TRACE(frames);
        const QString out = File("eye.png");
        const Outcome o = RunProgram({"--render", QString::number(frames), "--output", out});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(ShowsLayer(out, ModelPicture(frames, std::nullopt)));
        EXPECT_EQ(PaletteOf(out), Opaque(StartUpPalette()));
    }
}

TEST_F(Headless, NoiseIsTheSameAtEveryRun)
{
    const Outcome first = RunProgram({"--render", "6", "--snr", "10", "--output", File("a.png")});
    const Outcome second = RunProgram({"--render", "6", "--snr", "10", "--output", File("b.png")});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    QFile a(File("a.png")), b(File("b.png"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_TRUE(ShowsLayer(File("a.png"), ModelPicture(6, 10)));
    // Equal files alone would also come from a program that ignored --snr, so the picture must
    // differ from the one without noise.
    EXPECT_FALSE(ShowsLayer(File("a.png"), ModelPicture(6, std::nullopt)));
}

TEST_F(Headless, PaletteFilesGoOverTheStartUpColoursByTheComponentsRules)
{
    // A full file has 1024 bytes, 256 entries of four. The bytes 7 * k + 3 wrap at 256 and differ
    // between neighbours, so a shifted or swapped component shows: entry 0 is 3, 10, 17 and entry
    // 1 is 31, 38, 45.
    QByteArray whole(1024, '\0');
    for (int k = 0; k < 1024; ++k)
        whole[k] = char(7 * k + 3);
    // The length is given so that the array holds exactly these six bytes, one entry and half of
    // the next.
    const QByteArray six("\x11\x22\x33\x44\x55\x66", 6);
    Write("whole.pal", whole);
    Write("six.pal", six);

    std::array<QRgb, 256> fromWhole;
    // Three bytes of each four make the colour and the fourth is passed over. The cast undoes the
    // sign that a char may have.
    for (int i = 0; i < 256; ++i)
        fromWhole[size_t(i)]
            = qRgb(uint8_t(whole[4 * i]), uint8_t(whole[4 * i + 1]), uint8_t(whole[4 * i + 2]))
            & 0xFFFFFF;
    // Entry 0 whole, the red and green of entry 1; entry 1's blue, and every
    // later entry, as start-up left them.
    std::array<QRgb, 256> fromSix = Opaque(StartUpPalette());
    // The first three bytes fill entry 0 and 0x44 is its unused fourth. 0x55 and 0x66 become the
    // red and green of entry 1, whose blue stays at the 0 it had.
    fromSix[0] = 0x112233;
    fromSix[1] = 0x556600;

    for (const auto& [name, expected] :
        {std::pair("whole.pal", fromWhole), std::pair("six.pal", fromSix)}) {
        SCOPED_TRACE(name);
        const Outcome o
            = RunProgram({"--palette", File(name), "--render", "3", "--output", File("eye.png")});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(PaletteOf(File("eye.png")), expected);
        EXPECT_TRUE(ShowsLayer(File("eye.png"), ModelPicture(3, std::nullopt)))
            << "only colours change";
    }
}

TEST_F(Headless, EyeOpeningPrintsTheSixEyesOfTheFirstWaveform)
{
    // Without noise the eyes are exactly one high; at 6 dB no eye may read 1.000, which shows that
    // the noise reached the measurement.
    for (const std::optional<double> snr : {std::optional<double>(), std::optional<double>(6)}) {
        QStringList arguments{"--eye-opening"};
        if (snr)
            arguments << "--snr" << QString::number(*snr);
        const Outcome o = RunProgram(arguments);
        ASSERT_EQ(o.status, 0) << o.err;

        EXPECT_EQ(o.out, ModelEyes(snr));
        EXPECT_EQ(o.out.find("height 1.000") != std::string::npos, !snr) << o.out;
    }
}

TEST_F(Headless, BadValuesAndUnwritableFilesFailWithOneLineAndNoFile)
{
    // A folder in place of a file makes both reading and writing fail, and it must still be empty
    // after each run.
    ASSERT_TRUE(QDir(FFolder.path()).mkdir("taken"));
    struct Case {
        QStringList arguments;
        int status;
    };
    // Status 2 is for a bad or missing argument, 1 for a file that cannot be read or written. Some
    // values lie just past a limit: 4294967296 is one more than the largest 32-bit seed, and 51
    // one more than the 50 that another test passes to --jitter.
    const Case cases[] = {
        {{"--render", "-3", "--output", File("eye.png")}, 2},
        {{"--snr", "loud"}, 2},
        {{"--snr", "-1e9"}, 2},
        {{"--frame-rate", "-1"}, 2},
        {{"--render", "4"}, 2},
        {{"--render", "4", "--output", File("missing/eye.png")}, 1},
        {{"--render", "4", "--output", File("taken")}, 1},
        {{"--palette", File("missing.pal")}, 1},
        {{"--palette", File("taken"), "--render", "4", "--output", File("eye.png")}, 1},
        {{"--target", "pr5"}, 2},
        {{"--jitter", "51"}, 2},
        {{"--jitter", "-1"}, 2},
        {{"--view", "fancy"}, 2},
        {{"--seed", "-1"}, 2},
        {{"--seed", "4294967296"}, 2},
        {{"--seed", "1.5"}, 2},
        {{"--export-waveform", ""}, 2},
        {{"--export-waveform", File("missing/w.csv")}, 1},
        {{"--export-waveform", File("taken")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome o = RunProgram(c.arguments);
        EXPECT_EQ(o.status, c.status) << o.err;
        // One line with the program's name, and no output file, not even a partial one.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.err.rfind("eyediagram: ", 0), 0u) << o.err;
        EXPECT_EQ(Contents(), QStringList{"taken"});
        EXPECT_TRUE(QDir(File("taken")).isEmpty());
    }
}

TEST_F(Headless, RenderForEachTargetIsTheModelsPictureWithItsOwnMarkers)
{
    for (const TargetModel& target : kTargetModels) {
        // The first frame has no fade behind it; the thirty-third has 32, so fading, and the
        // generator's state carried from frame to frame, are checked for each target.
        for (const int frames : {1, 33}) {
            SCOPED_TRACE(std::string(target.name) + " " + std::to_string(frames));
            const QString out = File("eye.png");
            const Outcome o = RunProgram({"--render", QString::number(frames), "--target",
                QString::fromLatin1(target.name), "--output", out});
            ASSERT_EQ(o.status, 0) << o.err;
            EXPECT_TRUE(ShowsLayer(out, ModelTargetPicture(frames, target)));
            EXPECT_EQ(PaletteOf(out), Opaque(StartUpPalette()));
        }
    }
    // Ties the two models together: the one written out in this file must give the same bytes as
    // the one that calls the program's own drawing routines.
    EXPECT_TRUE(ModelTargetPicture(33, kTargetModels[2]) == ModelPicture(33, std::nullopt))
        << "the model's E2PR4 is the program's own frame";
}

TEST_F(Headless, DensityViewSavesTheHalvedCountsThroughTheColourMap)
{
    const QString out = File("density.png");
    // With 400 frames of 15 traces the counts grow large enough to be spread over many levels, as
    // the last check requires.
    const Outcome o
        = RunProgram({"--render", "400", "--view", "density", "--target", "epr4", "--output", out});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<uint8_t> model = ModelDensityPicture(400, kTargetModels[1]);
    EXPECT_TRUE(ShowsLayer(out, model));
    std::array<QRgb, 256> colourMap;
    // In this view the saved palette is the density colour map in all 256 entries, not the
    // start-up colours.
    for (uint32_t i = 0; i < 256; ++i) {
        const PALETTEENTRY c = DensityColour(i);
        colourMap[i] = qRgb(c.peRed, c.peGreen, c.peBlue) & 0xFFFFFF;
    }
    EXPECT_EQ(PaletteOf(out), colourMap);
    std::set<uint8_t> levels(model.begin(), model.end());
    EXPECT_GT(levels.size(), 60u) << "graded over many levels";
}

TEST_F(Headless, SeedOneIsTheDefaultAndAnotherSeedIsItsOwnRepeatableSequence)
{
    // Returns the saved file's bytes, or an empty array if it cannot be opened. The status is
    // checked with EXPECT because ASSERT returns without a value, which a lambda returning bytes
    // does not allow.
    const auto render = [&](const char* name, QStringList more) {
        const Outcome o = RunProgram(QStringList{"--render", "3", "--output", File(name)} + more);
        EXPECT_EQ(o.status, 0) << o.err;
        QFile file(File(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray plain = render("plain.png", {});
    EXPECT_EQ(render("one.png", {"--seed", "1"}), plain);
    // The largest seed that 32 bits hold, so a seed cut short or read as signed would show.
    const QByteArray other = render("other.png", {"--seed", "4294967295"});
    EXPECT_EQ(render("again.png", {"--seed", "4294967295"}), other);
    EXPECT_NE(other, plain);
    // Differing from the default is not enough; the picture must be the one the model draws from
    // this very seed.
    EXPECT_TRUE(
        ShowsLayer(File("other.png"), ModelTargetPicture(3, kTargetModels[2], 4294967295u)));
}

// Reads "sample,clean,signal" and its rows back as floats.
bool ReadWaveformCsv(const std::string& text, std::vector<float>& clean, std::vector<float>& signal)
{
    // The header must match exactly and the rows must be numbered from 0 without a gap. A header
    // with no rows is accepted and leaves the vectors empty, so a caller that needs data checks
    // the size.
    const std::string header = "sample,clean,signal\n";
    if (text.rfind(header, 0) != 0)
        return false;
    const char* p = text.c_str() + header.size();
    for (long n = 0; *p; ++n) {
        char* end = nullptr;
        if (std::strtol(p, &end, 10) != n || *end != ',')
            return false;
        // Each conversion starts past the comma and moves end to the first character it did not
        // use, which must then be the separator expected there. Spaces or digits left over before
        // it are refused.
        clean.push_back(std::strtof(end + 1, &end));
        if (*end != ',')
            return false;
        signal.push_back(std::strtof(end + 1, &end));
        if (*end != '\n')
            return false;
        p = end + 1;
    }
    return true;
}

// Compares the bits and not the values, so 0 and -0 differ. The second array must hold at least as
// many floats as the first; an empty first one equals anything.
bool BitEqual(const std::vector<float>& a, const float* b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i]))
            return false;
    return true;
}

// The clean waveform is the model's own; the signal is the instrument's
// jitter and noise on the same transitions. "-" writes the same text.
TEST_F(Headless, ExportWaveformReadsBackAsTheSameNumbers)
{
    const QStringList settings{"--target", "epr4", "--seed", "5", "--jitter", "5", "--snr", "20"};
    const Outcome o = RunProgram(QStringList{"--export-waveform", File("w.csv")} + settings);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    QFile file(File("w.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    std::vector<float> clean, signal;
    ASSERT_TRUE(ReadWaveformCsv(text, clean, signal));
    ASSERT_EQ(clean.size(), 8000u);
    // The exported digits must be enough to give back each float exactly, since the comparison
    // allows no rounding.
    EXPECT_TRUE(BitEqual(clean, ModelChannel(kTargetModels[1].coefficients, 5).waveform.data()));

    // The instrument below works on state shared with other tests. It is saved here and put back
    // afterwards, with the pulse response computed again, so that later tests do not depend on
    // this one.
    const uint32_t saved = RandomState;
    ComputePulseResponse();
    auto instrument = std::make_unique<TInstrument>();
    // The seed and the settings have to be in place before NewWaveform, which makes the waveform
    // from them.
    instrument->Seed(5);
    instrument->target = PartialResponseTarget::Epr4;
    instrument->jitter.percent = 5;
    instrument->noise.snrDb = 20;
    instrument->NewWaveform();
    EXPECT_TRUE(BitEqual(signal, instrument->noise.Unlimited()));
    // Shows that jitter and noise changed the signal, so the match above is not one of two clean
    // waveforms.
    EXPECT_FALSE(BitEqual(signal, clean.data()));
    RandomState = saved;
    ComputePulseResponse();

    const Outcome toOut = RunProgram(QStringList{"--export-waveform", "-"} + settings);
    ASSERT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_EQ(toOut.out, text);
    // Writing to standard output must not create a file, not even one named "-".
    EXPECT_EQ(Contents(), QStringList{"w.csv"});

    // Without settings the program uses E2PR4 and seed 1, which the last check states through the
    // model.
    const Outcome plain = RunProgram({"--export-waveform", "-"});
    std::vector<float> plainClean, plainSignal;
    ASSERT_TRUE(ReadWaveformCsv(plain.out, plainClean, plainSignal));
    EXPECT_TRUE(BitEqual(plainSignal, plainClean.data())) << "no jitter, no noise: the same";
    EXPECT_TRUE(
        BitEqual(plainClean, ModelChannel(kTargetModels[2].coefficients, 1).waveform.data()));
}

TEST_F(Headless, EyeOpeningListsTheTargetsEyesOneHighWithoutNoise)
{
    for (const TargetModel& target : kTargetModels) {
        SCOPED_TRACE(target.name);
        const Outcome o
            = RunProgram({"--eye-opening", "--target", QString::fromLatin1(target.name)});
        ASSERT_EQ(o.status, 0) << o.err;
        // Each coefficient after the first adds two eyes: 2 for PR4, 4 for EPR4 and 6 for E2PR4.
        const long eyes = 2 * long(target.coefficients.size() - 1);
        EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), eyes) << o.out;
        size_t high = 0;
        // The space at the end of the search text makes it match the whole number. One match per
        // eye and one line per eye mean that every eye is one high.
        for (size_t at = o.out.find("height 1.000 "); at != std::string::npos;
             at = o.out.find("height 1.000 ", at + 1))
            ++high;
        EXPECT_EQ(long(high), eyes) << o.out;
    }
    const Outcome jittered = RunProgram({"--eye-opening", "--jitter", "5"});
    ASSERT_EQ(jittered.status, 0) << jittered.err;
    EXPECT_EQ(jittered.out.find("height 1.000"), std::string::npos) << jittered.out;
}

// The noise is keyed by the seed like the bits: --seed 1 is the program
// without one, byte for byte, and --seed 2 draws noise of its own,
// uncorrelated with the first (the correlation of 8000 independent pairs
// has a standard deviation of 1 / sqrt(8000); five of those bound it).
TEST_F(Headless, EverySeedDrawsNoiseAndJitterOfItsOwn)
{
    const QStringList tools{"--export-waveform", "-", "--snr", "20", "--jitter", "5"};
    const Outcome plain = RunProgram(tools);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(RunProgram(tools + QStringList{"--seed", "1"}).out, plain.out);
    const Outcome render = RunProgram({"--render", "20", "--snr", "20", "--jitter", "5", "--seed",
        "1", "--output", File("one.png")});
    ASSERT_EQ(render.status, 0) << render.err;
    // No seed is given to the model here, so this also checks that its default is the program's
    // seed 1.
    EXPECT_TRUE(ShowsLayer(File("one.png"), ModelPicture(20, {.jitterPercent = 5, .snrDb = 20})));

    std::vector<std::vector<double>> noises;
    for (const char* seed : {"1", "2"}) {
        // Jitter is left out this time, so the signal less the clean waveform is the noise alone.
        // The two seeds also give different bits, and the subtraction takes those away.
        const Outcome o = RunProgram({"--export-waveform", "-", "--snr", "20", "--seed", seed});
        std::vector<float> clean, signal;
        ASSERT_TRUE(ReadWaveformCsv(o.out, clean, signal)) << o.err;
        ASSERT_EQ(signal.size(), 8000u);
        std::vector<double> noise;
        for (size_t i = 0; i < signal.size(); ++i)
            noise.push_back(double(signal[i]) - double(clean[i]));
        noises.push_back(noise);
    }
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < 8000; ++i) {
        ab += noises[0][i] * noises[1][i];
        aa += noises[0][i] * noises[0][i];
        bb += noises[1][i] * noises[1][i];
    }
    // The sum of products is divided by both noises' strength, which gives 1 for equal sequences
    // and about 0 for unrelated ones. The bound is 5 / 89.4, about 0.056.
    EXPECT_LT(std::abs(ab / std::sqrt(aa * bb)), 5 / std::sqrt(8000.0));

    const Outcome jittered = RunProgram(
        {"--render", "20", "--jitter", "10", "--seed", "2", "--output", File("two.png")});
    ASSERT_EQ(jittered.status, 0) << jittered.err;
    EXPECT_TRUE(ShowsLayer(File("two.png"),
        ModelPicture(20, {.jitterPercent = 10, .snrDb = std::nullopt, .seed = 2})));
}

// Jitter strong enough to take the waveform past the picture's rows (at
// this seed it does) is drawn within them, as the model draws it.
TEST_F(Headless, RenderOfAStronglyJitteredWaveformStaysOnThePicture)
{
    const FirstWaveformSettings settings{.jitterPercent = 50, .snrDb = std::nullopt, .seed = 6};
    {
        const FirstWaveform first(settings);
        // A sample of 5 maps to row 40 * 5 + 200 = 400, one past the last row. This makes sure
        // that the settings really take the waveform off the picture, or the comparison below
        // would prove nothing.
        ASSERT_GT(*std::max_element(first.unlimited.begin(), first.unlimited.end()), 5.0f);
    }
    const Outcome o = RunProgram(
        {"--render", "300", "--jitter", "50", "--seed", "6", "--output", File("eye.png")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(ShowsLayer(File("eye.png"), ModelPicture(300, settings)));
}

// Strong jitter moves many instants off their level, so the eyes' ideal
// levels must come from the waveform without it: at 20 % the jittered
// waveform's own would give other eyes.
TEST_F(Headless, EyeOpeningTakesTheLevelsFromTheWaveformWithoutJitter)
{
    // Two waveforms with the same bits, one without jitter. The first measurement below takes its
    // levels from the clean one, the second from the jittered one itself.
    const FirstWaveform plain({.snrDb = std::nullopt});
    const FirstWaveform jittered({.jitterPercent = 20, .snrDb = std::nullopt});
    std::string fromClean, fromJittered;
    int k = 1;
    for (const EyeOpening& eye : MeasureEyes(jittered.unlimited.data(), plain.waveform.data(), 3))
        fromClean += DescribeEye(k++, eye) + "\n";
    // The number is part of each line, so it starts at 1 again; otherwise the two texts would
    // differ for that reason alone.
    k = 1;
    for (const EyeOpening& eye :
        MeasureEyes(jittered.unlimited.data(), jittered.unlimited.data(), 3))
        fromJittered += DescribeEye(k++, eye) + "\n";
    // If both ways gave the same text, the final check could not tell which one the program uses.
    ASSERT_NE(fromClean, fromJittered);

    const Outcome o = RunProgram({"--eye-opening", "--jitter", "20"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, fromClean);
}

// On the Lorentzian channel the eyes are followed by the equaliser's
// figures, those of its design, exactly.
TEST_F(Headless, EyeOpeningOnTheLorentzianChannelEndsWithTheEqualisersFigures)
{
    const Outcome o = RunProgram({"--eye-opening", "--target", "epr4", "--density", "3"});
    ASSERT_EQ(o.status, 0) << o.err;
    // The run names no --taps, so the design with 21 taps also fixes the program's default.
    const EqualiserDesign design
        = DesignEqualiser(Target(PartialResponseTarget::Epr4).transition, 3, 21, 0);
    // Four lines for EPR4's eyes and one for the equaliser.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 5) << o.out;
    // The text ends with a newline, so the search starts one character before it and finds the end
    // of the line before the last.
    const std::string last = o.out.substr(o.out.rfind('\n', o.out.size() - 2) + 1);
    EXPECT_EQ(last, DescribeEqualiser(design) + "\n");
    EXPECT_EQ(last.rfind("equaliser taps 21 mse ", 0), 0u) << last;
    // Names no target, so the design is expected for E2PR4, with the density and taps taken from
    // the command line.
    const Outcome taps = RunProgram({"--eye-opening", "--density", "1.5", "--taps", "7"});
    ASSERT_EQ(taps.status, 0) << taps.err;
    EXPECT_NE(taps.out.find(DescribeEqualiser(
                  DesignEqualiser(Target(PartialResponseTarget::E2pr4).transition, 1.5, 7, 0))),
        std::string::npos)
        << taps.out;
}

}  // namespace
