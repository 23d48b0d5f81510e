// --error-rate run as a shell runs the built program: each point's CSV line
// out as soon as the point is measured, the finished points kept (and
// plotted) when a quit signal stops it, the progress on a terminal, the same
// bytes for one thread and four and for a file, PNG and SVG plots that load,
// and outputs that cannot be written refused before the work.
#include "tests/support/run_program.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QSvgRenderer>

#include <algorithm>
#include <csignal>
#include <set>
#include <string>
#include <vector>

namespace {

using run_program::Launch;
using run_program::Outcome;

const std::string kHeader
    = "target,channel,density,taps,jitter_pct,snr_db,phase,bits,errors,ber,ber_low,ber_high\n";

class ErrorRateMode : public ScratchFolderTest {
protected:
    // Without a display or a runtime folder, in the test's folder, which is
    // TMPDIR as well, so that whatever the program leaves behind shows there.
    Outcome Run(std::vector<std::string> arguments, Launch run = {}) const
    {
        arguments.insert(arguments.begin(), "--error-rate");
        run.arguments = std::move(arguments);
        run.unset.insert(run.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
        run.set.push_back({"TMPDIR", FFolder});
        run.workingDirectory = FFolder;
        const char* program = std::getenv("EYEDIAGRAM_EXE");
        return run_program::RunProgram(program ? program : "", run);
    }
};

long Lines(const std::string& text)
{
    return std::count(text.begin(), text.end(), '\n');
}

// The first point (5 dB) is done within a block; the second (40 dB, no
// errors, no end of bits) would run for days. Its line is out while the
// second runs, and the signal keeps it.
TEST_F(ErrorRateMode, EachLineIsOutAsItsPointFinishesAndAQuitSignalKeepsThem)
{
    Launch streamed;
    streamed.errOnTerminal = true;
    bool sent = false;
    streamed.watch = [&](pid_t program, const std::string& out, const std::string& err) {
        // The progress line of the second point shows after the quiet half second.
        if (!sent && Lines(out) == 2 && err.find("point 2 of 2: ") != std::string::npos) {
            ::kill(program, SIGINT);
            sent = true;
        }
    };
    const Outcome o = Run({"--snr", "5:40:35", "--bits", "1e15", "--threads", "2"}, streamed);
    ASSERT_TRUE(o.finished);
    EXPECT_TRUE(sent) << o.out << o.err;
    EXPECT_EQ(o.signal, SIGINT) << "it ends by the signal, as --render does";
    ASSERT_EQ(o.out.rfind(kHeader, 0), 0u) << o.out;
    EXPECT_EQ(Lines(o.out), 2) << o.out;
    EXPECT_EQ(o.out.find("e2pr4,ideal,0,0,0,5,0,", kHeader.size()), kHeader.size()) << o.out;
    EXPECT_TRUE(o.err.ends_with("\r\x1b[K")) << "the progress line wiped: " << o.err;
    EXPECT_EQ(Contents(), std::set<std::string>{}) << "no runtime folder left";

    // To a file, the file has the finished points whatever comes, and the
    // plot is drawn of them.
    Launch toFile;
    sent = false;
    toFile.watch = [&](pid_t program, const std::string&, const std::string&) {
        if (!sent && Lines(Read(Path("rates.csv"))) == 2) {
            ::kill(program, SIGTERM);
            sent = true;
        }
    };
    const Outcome f = Run({"--snr", "5:40:35", "--bits", "1e15", "--threads", "2", "--output",
                              "rates.csv", "--plot", "rates.png"},
        toFile);
    ASSERT_TRUE(f.finished);
    EXPECT_EQ(f.signal, SIGTERM) << f.err;
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.err, "");
    EXPECT_EQ(Read(Path("rates.csv")), o.out) << "the same point, the same bytes";
    EXPECT_EQ(Contents(), (std::set<std::string>{"rates.csv", "rates.png"}));
    EXPECT_FALSE(QImage(QString::fromStdString(Path("rates.png"))).isNull());
}

TEST_F(ErrorRateMode, OneThreadAndFourWriteTheSameBytesAndThePlotsLoad)
{
    const std::vector<std::string> sweep
        = {"--target", "all", "--snr", "4:10:3", "--bits", "2e5", "--seed", "7"};
    std::vector<std::string> one = sweep, four = sweep;
    one.insert(one.end(), {"--threads", "1", "--plot", "rates.png"});
    four.insert(four.end(), {"--threads", "4", "--output", "rates.csv", "--plot", "rates.svg"});
    const Outcome a = Run(one);
    const Outcome b = Run(four);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.err, "");
    EXPECT_EQ(b.out, "");
    EXPECT_EQ(Read(Path("rates.csv")), a.out);
    ASSERT_EQ(Lines(a.out), 1 + 3 * 3) << a.out;
    EXPECT_EQ(a.out.rfind(kHeader, 0), 0u);
    size_t at = kHeader.size();
    for (const char* target : {"pr4", "epr4", "e2pr4"})
        for (const char* snr : {"4", "7", "10"}) {
            const std::string start = std::string(target) + ",ideal,0,0,0," + snr + ",0,";
            EXPECT_EQ(a.out.compare(at, start.size(), start), 0) << a.out.substr(at);
            at = a.out.find('\n', at) + 1;
        }
    const QImage png(QString::fromStdString(Path("rates.png")));
    EXPECT_EQ(png.size(), QSize(800, 500));
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString(Path("rates.svg"))).isValid());
}

TEST_F(ErrorRateMode, AnOutputThatCannotBeWrittenIsRefusedBeforeTheWork)
{
    const std::vector<std::string> endless = {"--snr", "40", "--bits", "1e15"};
    Launch closed;
    closed.outClosed = true;
    const Outcome c = Run(endless, closed);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.err, "eyediagram: cannot write standard output: Bad file descriptor\n");
    Launch gone;
    gone.outReaderGone = true;
    const Outcome g = Run(endless, gone);
    EXPECT_EQ(g.status, 1);
    EXPECT_EQ(g.err, "eyediagram: cannot write standard output: Broken pipe\n");
    for (const char* option : {"--output", "--plot"}) {
        std::vector<std::string> arguments = endless;
        arguments.insert(arguments.end(), {option, "missing/rates.png"});
        const Outcome m = Run(arguments);
        EXPECT_EQ(m.status, 1) << option;
        EXPECT_EQ(Lines(m.err), 1) << m.err;
        EXPECT_EQ(m.err.rfind("eyediagram: cannot write 'missing/rates.png': ", 0), 0u) << m.err;
    }
    EXPECT_EQ(Contents(), std::set<std::string>{});
    const Outcome usage = Run({"--snr", "6:16:0"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(Lines(usage.err), 1) << usage.err;
}

}  // namespace
