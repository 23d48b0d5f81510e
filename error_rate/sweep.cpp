// sweep.cpp - one point after another.
#include "error_rate/sweep.h"

namespace error_rate {

// Measures the points in order under a copy of the options whose progress callback adds the
// point's index, and stops at the first unfinished point.
size_t MeasureSweep(
    std::span<const SweepPoint> points, const RunOptions& options, const PointDone& onPoint)
{
    RunOptions pointOptions = options;
    for (size_t i = 0; i < points.size(); ++i) {
        if (options.progress)
            pointOptions.progress = [&options, i](const Progress& progress) {
                Progress numbered = progress;
                numbered.point = i;
                options.progress(numbered);
            };
        const PointResult result = MeasurePoint(points[i].factory, points[i].rule, pointOptions);
        // If point 3 is unfinished, points 0 to 2 are done, so i is the count.
        if (!result.finished)
            return i;
        if (onPoint)
            onPoint(i, result);
    }
    return points.size();
}

}  // namespace error_rate
