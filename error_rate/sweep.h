// sweep.h - the points of a curve measured one after the other.
//
// Each point (its simulators' factory and its stopping rule) is measured by
// MeasurePoint (experiment.h) on all the workers, and handed to onPoint
// from the calling thread as soon as it is finished, before the next one
// starts, so a CSV line or a plotted point appears as each is known. A
// cancelled point is not handed over and ends the sweep; the points before
// it stay delivered.
//
//     std::vector<SweepPoint> points = ...;
//     MeasureSweep(points, options, [&](size_t i, const PointResult& r) { WriteRow(i, r); });
//
// Progress reports carry the index of the point they are about.
//
// Plain C++, no Qt.
#pragma once

#include "error_rate/experiment.h"

#include <cstddef>
#include <functional>
#include <span>

namespace error_rate {

struct SweepPoint {
    SimulatorFactory factory;
    StopRule rule;
};

using PointDone = std::function<void(size_t point, const PointResult& result)>;

// Returns the number of points finished: points.size() unless cancelled.
size_t MeasureSweep(
    std::span<const SweepPoint> points, const RunOptions& options, const PointDone& onPoint);

}  // namespace error_rate
