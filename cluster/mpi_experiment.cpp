// mpi_experiment.cpp - the points in turn, on either side of the run.
#include "cluster/mpi_experiment.h"

#include "cluster/coordinator.h"
#include "cluster/link.h"
#include "cluster/point_end.h"
#include "cluster/remote_worker.h"

#include <exception>

namespace cluster {

namespace {

using error_rate::PointResult;
using error_rate::SweepPoint;

// A stopped run's end is kQuit even when it failed (RemoteWorker::Stopped builds it so), and only
// the failure pointer tells the two apart. It is therefore looked at first, and a failure leaves
// as an exception, never as an outcome.
MpiSweepOutcome Ended(const PointEnd& end)
{
    if (end.failure)
        std::rethrow_exception(end.failure);
    // The count is the point named in the end, not the caller's loop index: a rank still at point
    // 3 when rank 0 stops the run at point 4 returns 4, as rank 0's stop message says.
    return {end.point, end.end, end.signal};
}

MpiSweepOutcome SweepOnRankZero(Link& link, std::span<const SweepPoint> points,
    const MpiRunOptions& options, const error_rate::PointDone& onPoint, PointResult& last)
{
    Coordinator coordinator(link, options);
    if (const std::optional<PointEnd> end = coordinator.Greet())
        return Ended(*end);
    for (size_t i = 0; i < points.size(); ++i) {
        const PointEnd end = coordinator.Measure(i, points[i]);
        // Stored before the end is examined, so that a point cut short by a quit still hands its
        // partial totals to MeasurePointOverMpi.
        last = end.result;
        if (end.failure || end.end != RunEnd::kFinished)
            return Ended(end);
        if (!onPoint)
            continue;
        try {
            onPoint(i, end.result);
        } catch (...) {
            // By now the other ranks may be at point i + 1, so the exception goes through the
            // coordinator instead of straight out of the loop.
            return Ended(coordinator.Fail(i, std::current_exception()));
        }
    }
    return {points.size(), RunEnd::kFinished, 0};
}

MpiSweepOutcome SweepOnOtherRank(
    Link& link, std::span<const SweepPoint> points, const MpiRunOptions& options, PointResult& last)
{
    RemoteWorker worker(link, options);
    worker.Greet();
    for (size_t i = 0; i < points.size(); ++i) {
        const PointEnd end = worker.Measure(i, points[i]);
        last = end.result;
        if (end.failure || end.end != RunEnd::kFinished)
            return Ended(end);
    }
    return {points.size(), RunEnd::kFinished, 0};
}

MpiSweepOutcome Sweep(std::span<const SweepPoint> points, const MpiRunOptions& options,
    const error_rate::PointDone& onPoint, MPI_Comm comm, PointResult& last)
{
    // One link serves the whole sweep, since a message for the next point may arrive early:
    // RemoteWorker::Serve returns at the one that ends a point and leaves the rest for the next
    // Measure.
    Link link(comm);
    return link.Rank() == 0 ? SweepOnRankZero(link, points, options, onPoint, last)
                            : SweepOnOtherRank(link, points, options, last);
}

}  // namespace

MpiPointOutcome MeasurePointOverMpi(const error_rate::SimulatorFactory& factory,
    const error_rate::StopRule& rule, const MpiRunOptions& options, MPI_Comm comm)
{
    const SweepPoint point{factory, rule};
    PointResult last;
    // A single point is a sweep of length one, with an empty onPoint that rank 0 skips; its totals
    // come back through last.
    const MpiSweepOutcome outcome = Sweep({&point, 1}, options, {}, comm, last);
    return {last, outcome.end, outcome.signal};
}

MpiSweepOutcome MeasureSweepOverMpi(std::span<const SweepPoint> points,
    const MpiRunOptions& options, const error_rate::PointDone& onPoint, MPI_Comm comm)
{
    PointResult last;
    return Sweep(points, options, onPoint, comm, last);
}

}  // namespace cluster
