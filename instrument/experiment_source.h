// experiment_source.h - ExperimentSource: the error-rate window's source
// (error_rate_source.h) over the channel experiment.
//
// Start measures the three targets on the channel, each its curve over the
// sweep's SNRs (in the CSV's order: experiment_sweep.h), on a thread of its
// own that runs error_rate::MeasureSweep on the workers: by default one
// fewer than the processors the program may run on (at least one), so that
// the eye keeps a processor and goes on animating. Each finished point is
// handed to onPoint (instrument/measured_point.h), the progress is the
// points finished plus the share of its rule the current one has reached,
// and Stop raises the workers' cancel flag and waits for the thread: the
// point being measured is dropped, the finished ones stay delivered. The
// callbacks run on the source's thread.
//
//   ExperimentSource source({.channel = {.lorentzian = LorentzianSettings{2.5, 21}}});
//   TErrorRateForm window(owner, source, {.channelCaption = ..., .sweep = DefaultSweep(...)});
//
// A failure of the experiment (it cannot allocate a block's buffers) ends
// the measurement as if it were done, with the points finished before it.
#pragma once

#include "channel_experiment/experiment_point.h"
#include "error_rate/ordered_accumulator.h"
#include "instrument/error_rate_source.h"
#include "instrument/experiment_sweep.h"

#include <atomic>
#include <cstdint>
#include <thread>

struct ExperimentSourceSettings {
    // The channel and its jitter; the targets are the three of the table.
    ExperimentChannel channel;
    uint64_t seed = 1;
    error_rate::StopRule rule;          // 100 errors or 1e9 bits
    unsigned threads = 0;               // 0: WindowThreads()
    SimulatorFactoryMaker makeFactory;  // empty: the channel experiment's own
};

// The processors the program may run on less one, at least one.
unsigned WindowThreads();

class ExperimentSource final : public ErrorRateSource {
public:
    explicit ExperimentSource(ExperimentSourceSettings settings);
    ~ExperimentSource() override;

    void Start(const ErrorRateSweep& sweep, PointFinished onPoint, ProgressMade onProgress,
        SweepDone onDone) override;
    void Stop() override;

    const ExperimentSourceSettings& Settings() const { return FSettings; }

private:
    void Measure(const ErrorRateSweep& sweep, const PointFinished& onPoint,
        const ProgressMade& onProgress, const SweepDone& onDone);

    const ExperimentSourceSettings FSettings;
    std::atomic<bool> FCancel{false};
    std::thread FThread;
};
