// experiment_sweep.h - the points of an error-rate sweep on a channel, and
// their measurement on this machine.
//
//   const std::vector<ExperimentPoint> points = SweepExperimentPoints(
//       channel, targets, snrsDb, {0}, seed);
//   MeasureExperimentPoints(points, rule, run, [&](size_t i, const PointResult& r) { ... });
//
// SweepExperimentPoints orders the points as the CSV lists them: each
// target in the order given (a curve each), within it each SNR, within that
// each sampling phase (a bathtub's). MeasureExperimentPoints measures them
// one after another with error_rate::MeasureSweep on every worker of run
// (its threads, cancel flag and progress, whose reports carry the point's
// index in points), each point's simulators made by makeFactory
// (channel_experiment's MakeSimulatorFactory unless another is given) just
// before it is measured and dropped after, so a long sweep holds one
// point's tables at a time. As MeasureSweep does, it hands each finished
// point to onPoint on the calling thread before the next begins, and a
// cancelled point ends it: it returns the points finished.
//
// Plain C++, no Qt.
#pragma once

#include "channel_experiment/experiment_point.h"
#include "error_rate/block_simulator.h"
#include "error_rate/experiment.h"
#include "error_rate/sweep.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

using SimulatorFactoryMaker = std::function<error_rate::SimulatorFactory(const ExperimentPoint&)>;

std::vector<ExperimentPoint> SweepExperimentPoints(const ExperimentChannel& channel,
    std::span<const PartialResponseTarget> targets, std::span<const double> snrsDb,
    std::span<const int> phaseTenths, uint64_t seed);

size_t MeasureExperimentPoints(std::span<const ExperimentPoint> points,
    const error_rate::StopRule& rule, const error_rate::RunOptions& run,
    const error_rate::PointDone& onPoint, const SimulatorFactoryMaker& makeFactory = {});
