// The modes without a window, run as a user runs them: the built program on
// a machine with no display (DISPLAY unset, the X11 platform asked for), its
// files and output compared with what the channel model and the raster
// routines compute here.
#include "instrument/eye_opening.h"
#include "instrument/noise.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using random_sequence::kStateAtEntry;
// Bytes in a layer row, and the number of rows. The saved picture is 500 wide, so the last four
// bytes of each row lie outside it.
constexpr int kLayerWidth = 504, kLayerHeight = 400;

// A status of -1 with empty texts means that the program did not start, crashed or ran past the
// time limit, so a check against 0, 1 or 2 fails.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the program named by EYEDIAGRAM_EXE and waits for it to end. With xcb asked for and both
// display variables removed, a mode that needed a display would fail here even when the tests run
// on a desktop.
Outcome RunProgram(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("EYEDIAGRAM_EXE"), arguments);
    Outcome outcome;
    if (!program.waitForFinished(60'000) || program.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.status = program.exitCode();
    outcome.out = program.readAllStandardOutput().toStdString();
    outcome.err = program.readAllStandardError().toStdString();
    return outcome;
}

// The picture as the program starts: the colours of the eye diagram.
std::array<QRgb, 256> StartUpPalette()
{
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    // Green and blue climb together in steps of 8, from 0 at entry 96 to 248 at entry 127.
    for (int i = 0; i < 32; ++i)
        palette[size_t(96 + i)] = qRgb(0, 8 * i, 8 * i);
    palette[2] = qRgb(0, 128, 0);
    palette[10] = qRgb(0, 255, 0);
    return palette;
}

// The first waveform of a program started with this signal-to-noise ratio,
// in Waveform for the life of the object; the process-wide state goes back
// afterwards.
class FirstWaveform {
public:
    // FSavedState is initialised before this body runs, so it holds the caller's RandomState. The
    // noise comes last because it is applied to the finished waveform. Waveform is shared by the
    // whole process, so a second object alive at the same time would replace this one's signal.
    explicit FirstWaveform(std::optional<double> snrDb)
    {
        RandomState = kStateAtEntry;
        FNoise.snrDb = snrDb;
        ComputePulseResponse();
        SynthesizeWaveform();
        FNoise.Apply();
    }
    ~FirstWaveform() { RandomState = FSavedState; }
    FirstWaveform(const FirstWaveform&) = delete;
    FirstWaveform& operator=(const FirstWaveform&) = delete;

    const WaveformNoise& Noise() const { return FNoise; }

private:
    uint32_t FSavedState = RandomState;
    WaveformNoise FNoise;
};

// Layer 0 after start-up, one "&Run" and that many frames of the loop, in
// the shown frame's state (drawn, not yet faded).
std::vector<uint8_t> ModelPicture(int frames, std::optional<double> snrDb)
{
    // Not read below: its constructor leaves the signal in Waveform, which DrawEyeFrame draws
    // though it is handed just the rows.
    const FirstWaveform waveform(snrDb);
    std::vector<uint8_t> layer(size_t(kLayerWidth) * kLayerHeight, 0);
    std::array<uint8_t*, kLayerHeight> rows;
    for (int y = 0; y < kLayerHeight; ++y)
        rows[size_t(y)] = layer.data() + size_t(y) * kLayerWidth;
    // The fade comes before each frame but the first, so the last one drawn is left unfaded: 3
    // frames give draw, fade, draw, fade, draw.
    for (int frame = 1; frame <= frames; ++frame) {
        if (frame > 1)
            FadeBuffer(rows.data(), kPictureHeight, kPictureWidth);
        DrawEyeFrame(rows.data());
    }
    return layer;
}

std::string ModelEyes(std::optional<double> snrDb)
{
    const FirstWaveform waveform(snrDb);
    std::string lines;
    int k = 1;
    for (const EyeOpening& eye :
        MeasureEyes(waveform.Noise().Unlimited(), waveform.Noise().Noiseless()))
        lines += DescribeEye(k++, eye) + "\n";
    return lines;
}

// Compares palette indices, not colours, so a changed palette makes no difference. The layer is
// stored bottom row first: picture pixel (0, 0) is layer byte 399 * 504 = 201096. A file that
// cannot be read gives a null image, which fails the format check.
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

// The alpha byte is masked off, and entries past the file's colour count stay 0, so a shorter
// table compares equal to one padded with black.
std::array<QRgb, 256> PaletteOf(const QString& path)
{
    std::array<QRgb, 256> palette{};
    const QImage image(path, "png");
    for (int i = 0; i < std::min(256, image.colorCount()); ++i)
        palette[size_t(i)] = image.color(i) & 0xFFFFFF;
    return palette;
}

// Clears the alpha that qRgb sets to 255, to match what PaletteOf returns.
std::array<QRgb, 256> Opaque(std::array<QRgb, 256> palette)
{
    for (QRgb& c : palette)
        c &= 0xFFFFFF;
    return palette;
}

class Headless : public testing::Test {
protected:
    QString File(const char* name) const { return FFolder.filePath(QString::fromLatin1(name)); }
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Hidden entries are listed too, so a leftover temporary file would show up.
    QStringList Contents() const
    {
        return QDir(FFolder.path())
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }

    QTemporaryDir FFolder;
};

TEST_F(Headless, RenderSavesTheLoopsFrameAsShownWithoutADisplay)
{
    // One frame has no fade at all and 45 have 44 between them, so both the drawing and the
    // accumulated fading are compared.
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
    // Shows that the noise changes the picture, so the match above could not come from a program
    // that ignores --snr.
    EXPECT_FALSE(ShowsLayer(File("a.png"), ModelPicture(6, std::nullopt)));
}

TEST_F(Headless, PaletteFilesGoOverTheStartUpColoursByTheComponentsRules)
{
    QByteArray whole(1024, '\0');
    // Makes 256 entries of four bytes, the fourth unused. Byte k is (7k + 3) mod 256, so entry 1,
    // from bytes 4 to 6, is red 31, green 38, blue 45.
    for (int k = 0; k < 1024; ++k)
        whole[k] = char(7 * k + 3);
    const QByteArray six("\x11\x22\x33\x44\x55\x66", 6);
    Write("whole.pal", whole);
    Write("six.pal", six);

    std::array<QRgb, 256> fromWhole;
    for (int i = 0; i < 256; ++i)
        fromWhole[size_t(i)]
            = qRgb(uint8_t(whole[4 * i]), uint8_t(whole[4 * i + 1]), uint8_t(whole[4 * i + 2]))
            & 0xFFFFFF;
    // Entry 0 whole, the red and green of entry 1; entry 1's blue, and every
    // later entry, as start-up left them.
    std::array<QRgb, 256> fromSix = Opaque(StartUpPalette());
    // The fourth byte, 0x44, belongs to entry 0 and is dropped, which makes 0x55 and 0x66 the red
    // and green of entry 1.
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
    for (const std::optional<double> snr : {std::optional<double>(), std::optional<double>(6)}) {
        QStringList arguments{"--eye-opening"};
        if (snr)
            arguments << "--snr" << QString::number(*snr);
        const Outcome o = RunProgram(arguments);
        ASSERT_EQ(o.status, 0) << o.err;

        EXPECT_EQ(o.out, ModelEyes(snr));
        // A height of exactly 1.000 has to appear without noise and be absent at 6 dB, hence the
        // comparison with !snr.
        EXPECT_EQ(o.out.find("height 1.000") != std::string::npos, !snr) << o.out;
    }
}

TEST_F(Headless, BadValuesAndUnwritableFilesFailWithOneLineAndNoFile)
{
    ASSERT_TRUE(QDir(FFolder.path()).mkdir("taken"));
    struct Case {
        QStringList arguments;
        int status;
    };
    // Status 2 goes with refused arguments, including --render without --output, and status 1 with
    // a file that cannot be read or written. The directory "taken" stands where a file is
    // expected, once for writing and once for reading.
    const Case cases[] = {
        {{"--render", "-3", "--output", File("eye.png")}, 2},
        {{"--snr", "loud"}, 2},
        {{"--frame-rate", "-1"}, 2},
        {{"--render", "4"}, 2},
        {{"--render", "4", "--output", File("missing/eye.png")}, 1},
        {{"--render", "4", "--output", File("taken")}, 1},
        {{"--palette", File("missing.pal")}, 1},
        {{"--palette", File("taken"), "--render", "4", "--output", File("eye.png")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome o = RunProgram(c.arguments);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.err.rfind("eyediagram: ", 0), 0u) << o.err;
        // The cases share one folder, so checking after each pins a stray file on the case that
        // left it. A palette that cannot be read must therefore stop the run before eye.png is
        // written.
        EXPECT_EQ(Contents(), QStringList{"taken"});
        EXPECT_TRUE(QDir(File("taken")).isEmpty());
    }
}

}  // namespace
