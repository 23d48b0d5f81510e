// eye_frame.cpp - the traces, outline and markers of one eye-diagram frame.
//
// Layer coordinates as in eye_frame.h: x 0..499 left to right, y 0..399
// bottom to top.
#include "main_window/eye_frame.h"

#include "main_window/channel_model.h"

#include <cassert>

namespace {

constexpr int TracesPerFrame = 15;
constexpr int SegmentsPerTrace = 20;  // two bit periods of 10 samples
constexpr int SegmentWidth = 25;
constexpr uint32_t LastColumn = PictureWidth - 1;  // the last segment stops here, not at 500
constexpr int SamplesPerBit = 10;
constexpr int StartCells = 700;  // slices start in bit cells 20 .. 719
constexpr int FirstStartSample = 200;

// Markers sit at the ideal sampling instants (samples 5 and 15 of a slice)
// on the thresholds +2.5 .. -2.5, halfway between neighbouring levels.
constexpr uint32_t MarkerColumns[] = {125, 375};
constexpr uint32_t MarkerRows[] = {300, 260, 220, 180, 140, 100};
constexpr uint32_t MarkerArm = 10;

// First sample of a trace: a bit-cell boundary from 200 to 7190.
int TraceStart()
{
    return (NextRandom() % StartCells) * SamplesPerBit + FirstStartSample;
}

uint32_t RowOf(float v)
{
    return static_cast<uint32_t>(SampleRow(v));
}

// Segment q spans columns 25q to 25q + 25 between samples q and q + 1 of the
// slice; the twentieth ends at the picture's last column.
void DrawTrace(RowTable rows, int start)
{
    assert(start >= FirstStartSample && start + SegmentsPerTrace <= 7210);
    const float* w = Waveform + start;
    for (int q = 0; q < SegmentsPerTrace; ++q) {
        const uint32_t x1 = static_cast<uint32_t>(SegmentWidth * q);
        const uint32_t x2 = q + 1 < SegmentsPerTrace ? x1 + SegmentWidth : LastColumn;
        DrawLine(rows, x1, RowOf(w[q]), x2, RowOf(w[q + 1]), TraceIndex);
    }
}

void DrawMarker(RowTable rows, uint32_t xc, uint32_t yc)
{
    DrawLine(rows, xc, yc + MarkerArm, xc, yc - MarkerArm, MarkerIndex);
    DrawLine(rows, xc - MarkerArm, yc, xc + MarkerArm, yc, MarkerIndex);
}

}  // namespace

int SampleRow(float v)
{
    // Double, never float: in float 40 * v + 200 rounds values just below a
    // row's level up onto it.
    return static_cast<int>(40.0 * static_cast<double>(v) + 200.0);
}

void DrawEyeFrame(RowTable rows)
{
    assert(rows[1] - rows[0] >= PictureWidth);
    for (int t = 0; t < TracesPerFrame; ++t)
        DrawTrace(rows, TraceStart());
    DrawEyeOverlay(rows);
}

void DrawEyeOverlay(RowTable rows)
{
    FrameBox(rows, 0, 0, LastColumn, PictureHeight - 1, FrameIndex);
    for (uint32_t xc : MarkerColumns)
        for (uint32_t yc : MarkerRows)
            DrawMarker(rows, xc, yc);
}
