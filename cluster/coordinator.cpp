// coordinator.cpp - rank 0's loop: serve the reports, deal, report the
// progress, sleep a little; and the run's stop.
//
// The fold and the dealing counter are shared with rank 0's own workers
// under one lock, held only to fold, to take a block or to take a run of
// blocks, never across an MPI call.
#include "cluster/coordinator.h"

#include "cluster/lost_run.h"
#include "cluster/workers_thread.h"
#include "error_rate/ordered_accumulator.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace cluster {

using Clock = std::chrono::steady_clock;
using error_rate::BlockResult;
using error_rate::PointResult;

struct Fold {
    Fold(const error_rate::StopRule& rule, size_t window) : accumulator(rule, window) {}

    PointResult Totals() const
    {
        return {accumulator.Folded(), accumulator.Total().bits, accumulator.Total().errors,
            accumulator.Decided()};
    }

    std::mutex lock;  // guards what follows
    // Two signals, so that the loop is woken once a point and the workers
    // only when they may go on.
    std::condition_variable moved;  // the window moved, or the fold stopped
    std::condition_variable ended;  // the fold stopped, or the workers ended
    error_rate::OrderedAccumulator accumulator;
    uint64_t next = 0;     // the first block not dealt
    bool stopped = false;  // decided, or the run stops
};

// Rank 0's own workers take their blocks from the counter one at a time.
class LocalDealer : public error_rate::BlockDealer {
public:
    explicit LocalDealer(Fold& fold) : FFold(fold) {}

    std::optional<uint64_t> Take() override
    {
        std::unique_lock lock(FFold.lock);
        FFold.moved.wait(
            lock, [&] { return FFold.stopped || FFold.accumulator.MayStart(FFold.next); });
        if (FFold.stopped)
            return std::nullopt;
        return FFold.next++;
    }

    void Give(uint64_t block, BlockResult result) override
    {
        std::lock_guard lock(FFold.lock);
        if (!FFold.stopped && FFold.accumulator.Add(block, result)) {
            FFold.stopped = true;
            FFold.ended.notify_all();
        }
        FFold.moved.notify_all();
    }

    void Abort() override
    {
        std::lock_guard lock(FFold.lock);
        FFold.stopped = true;
        FFold.moved.notify_all();
        FFold.ended.notify_all();
    }

private:
    Fold& FFold;
};

namespace {

std::string FailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

Coordinator::Coordinator(Link& link, const MpiRunOptions& options)
    : FLink(link), FOptions(options),
      FThreads(options.threads > 0 ? options.threads : error_rate::ProcessorCount()),
      FWindow(kWindowPerThread * FThreads), FHeldAtMost(size_t(link.Size()), 0),
      FThreadsOf(size_t(link.Size()), 0), FHeld(size_t(link.Size()), 0),
      FReady(size_t(link.Size()), false), FDealing(size_t(link.Size()), false),
      FRuns(size_t(link.Size()))
{
    assert(link.Rank() == 0);
}

std::optional<PointEnd> Coordinator::Greet()
{
    uint64_t threads = FThreads;
    int waiting = FLink.Size() - 1;
    while (waiting > 0) {
        // A rank reports ready for point 0 right after its hello: that
        // waits for Measure.
        while (const std::optional<Message> m = FLink.Receive(Tag::kHello)) {
            const auto rank = size_t(m->source);
            assert(FThreadsOf[rank] == 0);
            FThreadsOf[rank] = std::max<uint64_t>(1, DecodeWord(m->words));
            FHeldAtMost[rank] = kHeldPerThread * FThreadsOf[rank];
            threads += FThreadsOf[rank];
            --waiting;
        }
        if (const std::optional<Message> m = FLink.Receive(Tag::kQuit))
            NoteStop(StopReason::kQuit, int(DecodeWord(m->words)), nullptr, {});
        if (const std::optional<Message> m = FLink.Receive(Tag::kFailed))
            NoteStop(StopReason::kFailed, 0, nullptr, DecodeText(m->words));
        if (FLink.Broken())
            return Lose(nullptr, nullptr);
        NoteQuitSignal();
        if (FStop)
            return StopRun(0, nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(kPollInterval);
    }
    FWindow = kWindowPerThread * threads;
    return std::nullopt;
}

PointEnd Coordinator::Measure(size_t index, const error_rate::SweepPoint& point)
{
    Fold fold(point.rule, size_t(FWindow));
    LocalDealer dealer(fold);
    std::fill(FHeld.begin(), FHeld.end(), 0);
    std::fill(FReady.begin(), FReady.end(), false);
    WorkersThread workers(point.factory, dealer, FThreads, [&fold] {
        std::lock_guard lock(fold.lock);
        fold.ended.notify_all();
    });
    Clock::time_point progressDue = Clock::now() + FOptions.progressInterval;
    FWaitingReady = FLink.Size() - 1;
    FFirstReady.reset();
    for (;;) {
        Serve(index, fold);
        if (FLink.Broken())
            return Lose(&dealer, &workers);
        NoteQuitSignal();
        if (!FStop && workers.Ended() && workers.Failure())
            NoteStop(StopReason::kFailed, 0, workers.Failure(), {});
        if (FStop)
            return StopRun(index, &fold, &dealer, &workers);
        {
            std::lock_guard lock(fold.lock);
            if (fold.accumulator.Decided())
                break;
        }
        Deal(index, fold);
        Report(index, fold, progressDue);
        const auto poll = FWaitingReady > 0 ? std::chrono::microseconds(kStartPollInterval)
                                            : std::chrono::microseconds(kPollInterval);
        std::unique_lock lock(fold.lock);
        fold.ended.wait_for(lock, poll, [&] { return fold.stopped; });
    }
    return Finish(index, fold, dealer, workers);
}

PointEnd Coordinator::Fail(size_t index, std::exception_ptr failure)
{
    NoteStop(StopReason::kFailed, 0, failure, {});
    return StopRun(index, nullptr, nullptr, nullptr);
}

void Coordinator::Serve(size_t index, Fold& fold)
{
    while (const std::optional<Message> m = FLink.Receive()) {
        switch (m->tag) {
        case Tag::kReport:
            TakeReport(index, m->source, m->words, fold);
            break;
        case Tag::kQuit:
            NoteStop(StopReason::kQuit, int(DecodeWord(m->words)), nullptr, {});
            break;
        case Tag::kFailed:
            NoteStop(StopReason::kFailed, 0, nullptr, DecodeText(m->words));
            break;
        default:  // answers to a stop are waited for by StopRun
            break;
        }
    }
}

void Coordinator::TakeReport(size_t index, int rank, std::span<const uint64_t> words, Fold& fold)
{
    if (ReportPoint(words) != index)
        return;  // an earlier point's, sent before the rank heard it was decided
    const auto from = size_t(rank);
    if (!FReady[from]) {
        FReady[from] = true;
        --FWaitingReady;
        if (!FFirstReady)
            FFirstReady = Clock::now();
    }
    const size_t count = ReportCount(words);
    assert(count <= FHeld[from]);
    FHeld[from] -= count;
    if (count == 0)
        return;
    std::lock_guard lock(fold.lock);
    for (size_t i = 0; i < count && !fold.stopped; ++i) {
        const BlockReport done = ReportAt(words, i);
        if (fold.accumulator.Add(done.block, done.result))
            fold.stopped = true;
    }
    fold.moved.notify_all();
}

void Coordinator::Deal(size_t index, Fold& fold)
{
    // Who is dealt now: a rank that holds nothing, or that may take a
    // report's worth more; while some are not ready yet, only up to a
    // block a thread.
    const bool allReady = FWaitingReady == 0 || Clock::now() - *FFirstReady > kReadyGrace;
    bool anyone = false;
    for (size_t rank = 1; rank < FHeld.size(); ++rank) {
        const uint64_t most = allReady ? FHeldAtMost[rank] : FThreadsOf[rank];
        const bool wants = FReady[rank] && FHeld[rank] < most
            && (FHeld[rank] == 0
                || FHeldAtMost[rank] - FHeld[rank] >= kReportedPerThread * FThreadsOf[rank]);
        FRuns[rank].clear();
        FDealing[rank] = wants;
        anyone |= wants;
    }
    if (!anyone)
        return;
    {
        // A block a thread to each in turn, so that the first blocks of a
        // point are spread over all the ranks (each computes its blocks in
        // the order dealt) and the fold's front moves on all of them at
        // once, rather than waiting behind a rank's whole hand.
        std::lock_guard lock(fold.lock);
        if (fold.stopped)
            return;
        const error_rate::OrderedAccumulator& a = fold.accumulator;
        const uint64_t end = a.Folded() + a.Window();
        while (anyone && fold.next < end) {
            anyone = false;
            for (size_t rank = 1; rank < FHeld.size() && fold.next < end; ++rank) {
                if (!FDealing[rank])
                    continue;
                const uint64_t most = allReady ? FHeldAtMost[rank] : FThreadsOf[rank];
                const uint64_t count
                    = std::min({FThreadsOf[rank], most - FHeld[rank], end - fold.next});
                std::vector<BlockRun>& runs = FRuns[rank];
                if (!runs.empty() && runs.back().first + runs.back().count == fold.next)
                    runs.back().count += count;
                else
                    runs.push_back({fold.next, count});
                fold.next += count;
                FHeld[rank] += count;
                FDealing[rank] = FHeld[rank] < most;
                anyone |= FDealing[rank];
            }
        }
    }
    for (size_t rank = 1; rank < FHeld.size(); ++rank) {
        if (FRuns[rank].empty())
            continue;
        EncodeDeal(FWords, index, FRuns[rank]);
        FLink.Send(int(rank), Tag::kDeal, FWords);
    }
}

void Coordinator::Report(size_t index, Fold& fold, Clock::time_point& due)
{
    if (!FOptions.progress || Clock::now() < due)
        return;
    due = Clock::now() + FOptions.progressInterval;
    PointResult totals;
    {
        std::lock_guard lock(fold.lock);
        totals = fold.Totals();
    }
    try {
        FOptions.progress({index, totals.blocks, totals.bits, totals.errors});
    } catch (...) {
        NoteStop(StopReason::kFailed, 0, std::current_exception(), {});
    }
}

PointEnd Coordinator::Finish(size_t index, Fold& fold, LocalDealer& dealer, WorkersThread& workers)
{
    PointResult totals;
    {
        std::lock_guard lock(fold.lock);
        totals = fold.Totals();
    }
    EncodeDecided(FWords, {index, totals});
    for (int rank = 1; rank < FLink.Size(); ++rank)
        FLink.Send(rank, Tag::kDecided, FWords);
    dealer.Abort();
    workers.Join();
    // A block past the stop that failed fails the run, as it fails the
    // threaded experiment's point.
    if (workers.Failure()) {
        NoteStop(StopReason::kFailed, 0, workers.Failure(), {});
        return StopRun(index, nullptr, nullptr, nullptr);
    }
    return {RunEnd::kFinished, index, totals, 0, nullptr};
}

void Coordinator::NoteQuitSignal()
{
    if (FStop || !FOptions.quitSignal)
        return;
    if (const int signal = FOptions.quitSignal(); signal != 0)
        NoteStop(StopReason::kQuit, signal, nullptr, {});
}

void Coordinator::NoteStop(
    StopReason reason, int signal, std::exception_ptr failure, std::string text)
{
    if (FStop)
        return;
    if (reason == StopReason::kFailed) {
        if (failure)
            text = FailureText(failure);
        else
            failure = std::make_exception_ptr(std::runtime_error(text));
    }
    FStop = PendingStop{reason, signal, failure, std::move(text)};
}

PointEnd Coordinator::StopRun(size_t index, Fold* fold, LocalDealer* dealer, WorkersThread* workers)
{
    assert(FStop);
    if (dealer)
        dealer->Abort();
    Stop stop{FStop->reason, FStop->signal, index, {}, FStop->text};
    if (fold) {
        std::lock_guard lock(fold->lock);
        stop.totals = fold->Totals();
    }
    EncodeStop(FWords, stop);
    for (int rank = 1; rank < FLink.Size(); ++rank)
        FLink.Send(rank, Tag::kStop, FWords);
    std::vector<bool> answered(size_t(FLink.Size()), false);
    int waiting = FLink.Size() - 1;
    const Clock::time_point deadline = Clock::now() + kStopAnswerTime;
    while (waiting > 0 || (workers && !workers->Ended())) {
        while (const std::optional<Message> m = FLink.Receive())
            if (m->tag == Tag::kStopped && !answered[size_t(m->source)]) {
                answered[size_t(m->source)] = true;
                --waiting;
            }
        if (FLink.Broken() || (waiting > 0 && Clock::now() > deadline))
            return Lose(dealer, workers);
        std::this_thread::sleep_for(kPollInterval);
    }
    if (workers)
        workers->Join();
    return {RunEnd::kQuit, index, stop.totals, stop.signal,
        stop.reason == StopReason::kFailed ? FStop->failure : nullptr};
}

PointEnd Coordinator::Lose(LocalDealer* dealer, WorkersThread* workers)
{
    SayRunLost(FOptions.programName);
    if (dealer)
        dealer->Abort();
    if (workers)
        workers->Join();
    FLink.Abandon();
    return {RunEnd::kLost, 0, {}, 0, nullptr};
}

}  // namespace cluster
