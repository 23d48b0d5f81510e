// soak.cpp - eyediagram_soak: the real program left animating for minutes,
// with "&Run" pressed every few seconds, watched for memory growth.
//
//   eyediagram_soak [--seconds=N] [--run-every=S] [--report-every=S] [--warmup=S]
//
// The program starts exactly as main.cpp starts it, on the offscreen
// platform unless QT_QPA_PLATFORM names another, and is driven only through
// its window: real mouse clicks on "&Run" (the first right away) and, after
// --seconds, a close of the window, which must end Application.Run. Not run
// by CI. Exit status: 0 when all went well; 1 when resident memory grew by
// more than 1 MiB from the warm start (--warmup seconds in) to the end, no
// frame was drawn, a press went astray or the animation stopped on its own;
// 2 for a bad command line; 3 when closing the window did not end the
// program.
//
// Frames are counted without touching the program's code. Every frame draws
// 15 values of the program's random generator, every "&Run" 780 (one per bit
// cell of its new waveform), and nothing else draws. The generator is a
// full-period 32-bit LCG, so the number of draws between two observed states
// is found by stepping NextRandom from the older state until the newer one
// comes back; then frames = (draws - 780 x presses) / 15. The count is taken
// only from timer slots, which run between frames, never inside one.
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/application.h"

#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr uint64_t kDrawsPerFrame = kTracesPerFrame;
constexpr uint64_t kDrawsPerRun = kBitCells;
constexpr double kAllowedGrowthMiB = 1.0;
constexpr int kTickMilliseconds = 100;
constexpr int kCloseGraceMilliseconds = 10000;

struct SoakOptions {
    double seconds = 600;
    double runEvery = 3;
    double reportEvery = 60;
    double warmup = 5;
};

void PrintUsage()
{
    std::puts(
        "usage: eyediagram_soak [--seconds=N] [--run-every=S] [--report-every=S] [--warmup=S]\n"
        "  defaults: 600 s in all, \"&Run\" every 3 s, a memory report every 60 s,\n"
        "  the warm-start memory taken 5 s in");
}

// A positive number after "--name=", or nothing when arg is not that flag
// or its value is not a positive number.
std::optional<double> FlagValue(std::string_view arg, std::string_view name)
{
    if (arg.substr(0, name.size()) != name || arg.substr(name.size(), 1) != "=")
        return std::nullopt;
    const std::string text(arg.substr(name.size() + 1));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value > 0))
        return std::nullopt;
    return value;
}

std::optional<SoakOptions> ParseOptions(int argc, char** argv)
{
    SoakOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (auto seconds = FlagValue(arg, "--seconds"))
            options.seconds = *seconds;
        else if (auto runEvery = FlagValue(arg, "--run-every"))
            options.runEvery = *runEvery;
        else if (auto reportEvery = FlagValue(arg, "--report-every"))
            options.reportEvery = *reportEvery;
        else if (auto warmup = FlagValue(arg, "--warmup"))
            options.warmup = *warmup;
        else
            return std::nullopt;
    }
    // A short run still gets a warm start well before its end.
    if (options.warmup > options.seconds / 4)
        options.warmup = options.seconds / 4;
    return options;
}

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in MiB; -1 if missing.
double StatusMiB(std::string_view key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;  // the line is in kB
    }
    return -1;
}

double ResidentMiB()
{
    return StatusMiB("VmRSS:");
}
double PeakResidentMiB()
{
    return StatusMiB("VmHWM:");
}

// 2950000 -> "2,950,000".
std::string Grouped(uint64_t n)
{
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Counts the values drawn from NextRandom since it was made. CatchUp
// replays the generator from the state last seen to the present one and
// leaves RandomState exactly as it found it; call it only between frames.
class RandomDrawCounter {
public:
    RandomDrawCounter() : FSeen(RandomState) {}

    // Returns the draws since the previous call.
    uint64_t CatchUp()
    {
        const uint32_t now = RandomState;
        RandomState = FSeen;
        uint64_t steps = 0;
        while (RandomState != now) {
            (void)NextRandom();
            if (++steps > UINT32_MAX) {  // the state is not on the generator's cycle
                std::fputs("soak: random generator state lost\n", stderr);
                std::_Exit(1);
            }
        }
        FSeen = now;
        FTotal += steps;
        return steps;
    }

    uint64_t Total() const { return FTotal; }

private:
    uint32_t FSeen;
    uint64_t FTotal = 0;
};

// Drives the window from a timer: presses "&Run", reports memory, closes
// the window when the time is up. Its timers are children of the window, so
// they go with it when the application tears the forms down.
class Soak {
public:
    explicit Soak(const SoakOptions& options) : FOptions(options) {}

    void Start()
    {
        FStart = Clock::now();
        FNextPress = FOptions.runEvery;
        FNextReport = FOptions.reportEvery;
        auto* ticker = new QTimer(Form1->Widget());
        QObject::connect(ticker, &QTimer::timeout, ticker, [this, ticker] { Tick(*ticker); });
        ticker->start(kTickMilliseconds);
        PressRun();
    }

    // After Application.Run has returned: prints the summary, gives the
    // exit status.
    int Finish()
    {
        FDraws.CatchUp();
        const double growth = FEndMiB - FWarmMiB;
        std::printf(
            "soak: %.0f s, %s frames, %s Run presses, RSS start %.1f MiB end %.1f MiB (%+.1f MiB), "
            "peak %.1f MiB\n",
            FEndSeconds, Grouped(Frames()).c_str(), Grouped(FPresses).c_str(), FWarmMiB, FEndMiB,
            growth, PeakResidentMiB());
        int status = 0;
        if (!FClosed)
            status = Fail("the program ended before the window was closed");
        if (FWarmMiB < 0 || FEndMiB < 0)
            status = Fail("resident memory could not be read");
        if (growth > kAllowedGrowthMiB)
            status = Fail("resident memory grew by more than 1 MiB");
        if (Frames() == 0)
            status = Fail("no frame was drawn");
        if (FDraws.Total() % kDrawsPerFrame != 0)
            status = Fail("the random draws are not whole frames and waveforms");
        if (FStrayPresses != 0)
            status = Fail("a press of \"&Run\" did not draw a waveform and one frame");
        if (FStops != 0)
            status = Fail("the animation stopped without \"&Stop\"");
        std::printf("soak: exit status %d\n", status);
        return status;
    }

private:
    using Clock = std::chrono::steady_clock;

    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - FStart).count(); }

    uint64_t Frames() const
    {
        const uint64_t runs = kDrawsPerRun * FPresses;
        return FDraws.Total() > runs ? (FDraws.Total() - runs) / kDrawsPerFrame : 0;
    }

    static int Fail(const char* why)
    {
        std::printf("soak: FAIL: %s\n", why);
        return 1;
    }

    // Runs between frames, from the frame loop's event processing.
    void Tick(QTimer& ticker)
    {
        const double t = Elapsed();
        FDraws.CatchUp();
        if (FWarmMiB < 0 && t >= FOptions.warmup) {
            FWarmMiB = ResidentMiB();
            Report(t, "warm start", FWarmMiB);
        }
        if (t >= FNextReport) {
            Report(t, "running", ResidentMiB());
            FNextReport += FOptions.reportEvery;
        }
        if (t >= FOptions.seconds) {
            ticker.stop();
            CloseWindow(t);
            return;
        }
        if (t >= FNextPress) {
            PressRun();
            FNextPress += FOptions.runEvery;
        }
    }

    void Report(double t, const char* what, double residentMiB)
    {
        std::printf("soak: %6.1f s  %-10s %13s frames  %5s presses  RSS %.1f MiB\n", t, what,
            Grouped(Frames()).c_str(), Grouped(FPresses).c_str(), residentMiB);
        std::fflush(stdout);
    }

    void Click() { QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton); }

    // While the animation runs, a click returns at once, having drawn a new
    // waveform and one frame; that is checked on every such press. When it
    // does not run, the click starts the frame loop, which returns only when
    // the animation stops, so it is made from a slot of its own.
    void PressRun()
    {
        ++FPresses;
        if (FAnimating) {
            Click();
            if (FDraws.CatchUp() != kDrawsPerRun + kDrawsPerFrame)
                ++FStrayPresses;
            return;
        }
        QTimer::singleShot(0, Form1->Widget(), [this] {
            FAnimating = true;
            Click();
            FAnimating = false;
            if (!FClosed)
                ++FStops;
        });
    }

    void CloseWindow(double t)
    {
        FEndMiB = ResidentMiB();
        FEndSeconds = t;
        Report(t, "end", FEndMiB);
        FClosed = true;
        Form1->Close();
        // Reached only if the close left the program running.
        QTimer::singleShot(kCloseGraceMilliseconds, Form1->Widget(), [] {
            std::puts("soak: FAIL: the program was still running 10 s after its window was closed");
            std::fflush(stdout);
            std::_Exit(3);
        });
    }

    SoakOptions FOptions;
    Clock::time_point FStart;
    RandomDrawCounter FDraws;
    double FNextPress = 0;
    double FNextReport = 0;
    double FWarmMiB = -1;
    double FEndMiB = -1;
    double FEndSeconds = 0;
    uint64_t FPresses = 0;
    uint64_t FStrayPresses = 0;
    uint64_t FStops = 0;
    bool FAnimating = false;
    bool FClosed = false;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<SoakOptions> options = ParseOptions(argc, argv);
    if (!options) {
        PrintUsage();
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    Application.Initialize();
    Application.CreateForm(Form1);
    Soak soak(*options);
    soak.Start();
    Application.Run();
    return soak.Finish();
}
