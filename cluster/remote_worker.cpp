// remote_worker.cpp - a rank's loop: serve rank 0's messages, report what
// is done, sleep a little.
//
// The blocks dealt wait in a ring the size of what rank 0 lets the rank
// hold, and the results in a list of the same size, both allocated once a
// point and shared with the workers under one lock, never held across an
// MPI call.
#include "cluster/remote_worker.h"

#include "cluster/lost_run.h"
#include "cluster/workers_thread.h"

#include <cassert>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace cluster {

using Clock = std::chrono::steady_clock;

class RemoteDealer : public error_rate::BlockDealer {
public:
    explicit RemoteDealer(unsigned threads)
        : FBatch(kReportedPerThread * threads), FRing(kHeldPerThread * threads)
    {
        FDone.reserve(FRing.size());
    }

    std::optional<uint64_t> Take() override
    {
        std::unique_lock lock(FLock);
        while (!FStopped && FWaiting == 0) {
            FChanged.notify_all();  // out of blocks: what is done should go now
            FChanged.wait(lock);
        }
        if (FStopped)
            return std::nullopt;
        const uint64_t block = FRing[FFirst];
        FFirst = (FFirst + 1) % FRing.size();
        --FWaiting;
        return block;
    }

    void Give(uint64_t block, error_rate::BlockResult result) override
    {
        std::lock_guard lock(FLock);
        if (FStopped)
            return;
        FDone.push_back({block, result});
        if (Due())
            FChanged.notify_all();
    }

    void Abort() override
    {
        std::lock_guard lock(FLock);
        FStopped = true;
        FWaiting = 0;
        FDone.clear();
        FChanged.notify_all();
    }

    void Add(BlockRun run)
    {
        std::lock_guard lock(FLock);
        if (FStopped)
            return;
        FDealt = true;
        for (uint64_t block = run.first; block < run.first + run.count; ++block) {
            assert(FWaiting < FRing.size() && "rank 0 deals no more than a rank may hold");
            FRing[(FFirst + FWaiting) % FRing.size()] = block;
            ++FWaiting;
        }
        FChanged.notify_all();
    }

    // Wakes the communication loop.
    void Wake()
    {
        std::lock_guard lock(FLock);
        FChanged.notify_all();
    }

    // The results to report now, if any are due, into done.
    bool TakeDone(std::vector<BlockReport>& done)
    {
        std::lock_guard lock(FLock);
        if (!Due())
            return false;
        done.assign(FDone.begin(), FDone.end());
        FDone.clear();
        return true;
    }

    // Waits up to kPollInterval (kStartPollInterval until the first blocks
    // have come) for results that are due, or for the workers' end when
    // they are still running.
    void Wait(const WorkersThread& workers)
    {
        const bool ended = workers.Ended();
        std::unique_lock lock(FLock);
        const auto poll = FDealt ? std::chrono::microseconds(kPollInterval)
                                 : std::chrono::microseconds(kStartPollInterval);
        FChanged.wait_for(lock, poll, [&] { return Due() || (!ended && workers.Ended()); });
    }

private:
    // A report's worth, or any once the workers have run out of blocks.
    bool Due() const { return !FDone.empty() && (FDone.size() >= FBatch || FWaiting == 0); }

    const size_t FBatch;  // results a report
    std::mutex FLock;     // guards what follows
    std::condition_variable FChanged;
    std::vector<uint64_t> FRing;
    size_t FFirst = 0;
    size_t FWaiting = 0;
    std::vector<BlockReport> FDone;
    bool FStopped = false;  // decided, or the run stops
    bool FDealt = false;    // any blocks yet
};

RemoteWorker::RemoteWorker(Link& link, const MpiRunOptions& options)
    : FLink(link), FOptions(options),
      FThreads(options.threads > 0 ? options.threads : error_rate::ProcessorCount())
{
    assert(link.Rank() != 0);
}

void RemoteWorker::Greet()
{
    EncodeWord(FWords, FThreads);
    FLink.Send(0, Tag::kHello, FWords);
}

PointEnd RemoteWorker::Measure(size_t index, const error_rate::SweepPoint& point)
{
    FDecided.reset();
    // A cheap point may be decided by the others before this rank gets to
    // it: then it starts no workers at all.
    Serve(index, nullptr);
    if (FStop)
        return Stopped();
    if (FDecided)
        return {RunEnd::kFinished, index, FDecided->totals, 0, nullptr};
    RemoteDealer dealer(FThreads);
    EncodeReport(FWords, index, {});
    FLink.Send(0, Tag::kReport, FWords);
    WorkersThread workers(point.factory, dealer, FThreads, [&dealer] { dealer.Wake(); });
    for (;;) {
        // Once decided, what follows is the next point's; after a quit or
        // a failure only rank 0's stop matters.
        if (!FDecided || FAskedToStop)
            Serve(index, &dealer);
        if (FLink.Broken())
            return Lose(dealer, workers, false);
        NoteQuitSignal(dealer);
        NoteFailure(workers);
        if (FAskedToStop && !FStop && Clock::now() > FStopDue)
            return Lose(dealer, workers, true);
        if ((FStop || (FDecided && !FAskedToStop)) && workers.Ended())
            break;
        if (!FDecided && !FStop && !FAskedToStop)
            Report(index, dealer);
        dealer.Wait(workers);
    }
    workers.Join();
    if (FStop)
        return Stopped();
    return {RunEnd::kFinished, index, FDecided->totals, 0, nullptr};
}

void RemoteWorker::Serve(size_t index, RemoteDealer* dealer)
{
    while (const std::optional<Message> m = FLink.Receive()) {
        switch (m->tag) {
        case Tag::kDeal:
            if (DealPoint(m->words) == index && dealer && !FDecided)
                for (size_t i = 0; i < DealCount(m->words); ++i)
                    dealer->Add(DealAt(m->words, i));
            break;
        case Tag::kDecided: {
            const Decided decided = DecodeDecided(m->words);
            if (decided.point != index)
                break;
            FDecided = decided;
            if (dealer)
                dealer->Abort();
            return;
        }
        case Tag::kStop:
            FStop = DecodeStop(m->words);
            if (dealer)
                dealer->Abort();
            FLink.Send(0, Tag::kStopped, {});
            return;
        default:
            break;
        }
    }
}

void RemoteWorker::NoteQuitSignal(RemoteDealer& dealer)
{
    if (FAskedToStop || FStop || !FOptions.quitSignal)
        return;
    const int signal = FOptions.quitSignal();
    if (signal == 0)
        return;
    dealer.Abort();
    EncodeWord(FWords, uint64_t(signal));
    FLink.Send(0, Tag::kQuit, FWords);
    FAskedToStop = true;
    FStopDue = Clock::now() + kStopWaitTime;
}

void RemoteWorker::NoteFailure(WorkersThread& workers)
{
    if (FAskedToStop || FStop || !workers.Ended() || !workers.Failure())
        return;
    FFailure = workers.Failure();
    std::string text = "unknown failure";
    try {
        std::rethrow_exception(FFailure);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    EncodeText(FWords, text);
    FLink.Send(0, Tag::kFailed, FWords);
    FAskedToStop = true;
    FStopDue = Clock::now() + kStopWaitTime;
}

void RemoteWorker::Report(size_t index, RemoteDealer& dealer)
{
    if (!dealer.TakeDone(FDone))
        return;
    EncodeReport(FWords, index, FDone);
    FLink.Send(0, Tag::kReport, FWords);
}

PointEnd RemoteWorker::Stopped() const
{
    assert(FStop);
    PointEnd end{RunEnd::kQuit, size_t(FStop->point), FStop->totals, FStop->signal, nullptr};
    if (FStop->reason == StopReason::kFailed)
        end.failure
            = FFailure ? FFailure : std::make_exception_ptr(std::runtime_error(FStop->failure));
    return end;
}

PointEnd RemoteWorker::Lose(RemoteDealer& dealer, WorkersThread& workers, bool rankZeroGone)
{
    if (rankZeroGone && FLink.Rank() == 1)
        SayRunLost(FOptions.programName);
    dealer.Abort();
    workers.Join();
    FLink.Abandon();
    return {RunEnd::kLost, 0, {}, 0, nullptr};
}

}  // namespace cluster
