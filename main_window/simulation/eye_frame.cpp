// eye_frame.cpp - the traces, outline and markers of one eye-diagram frame.
//
// Layer coordinates as in eye_frame.h: x 0..499 left to right, y 0..399
// bottom to top.
#include "main_window/simulation/eye_frame.h"

#include "main_window/simulation/channel_model.h"

#include <cassert>

namespace {

constexpr int kSegmentWidth = 25;                    // kTraceSamples segments span the picture
constexpr uint32_t kLastColumn = kPictureWidth - 1;  // the last segment stops here, not at 500

// Markers sit at the ideal sampling instants (samples 5 and 15 of a slice)
// on the thresholds +2.5 .. -2.5, halfway between neighbouring levels.
constexpr uint32_t kMarkerColumns[] = {125, 375};
constexpr uint32_t kMarkerRows[] = {300, 260, 220, 180, 140, 100};
constexpr uint32_t kMarkerArm = 10;

// First sample of a trace: a bit-cell boundary from kFirstTraceStart to
// kLastTraceStart.
int TraceStart()
{
    return (NextRandom() % kTraceStartCells) * kSamplesPerBit + kFirstTraceStart;
}

uint32_t RowOf(float v)
{
    return static_cast<uint32_t>(SampleRow(v));
}

// Segment q spans columns 25q to 25q + 25 between samples q and q + 1 of the
// slice; the last ends at the picture's last column.
void DrawTrace(RowTable rows, int start)
{
    assert(start >= kFirstTraceStart && start + kTraceSamples <= kLastTraceSample);
    const float* w = Waveform + start;
    for (int q = 0; q < kTraceSamples; ++q) {
        const uint32_t x1 = static_cast<uint32_t>(kSegmentWidth * q);
        const uint32_t x2 = q + 1 < kTraceSamples ? x1 + kSegmentWidth : kLastColumn;
        DrawLine(rows, x1, RowOf(w[q]), x2, RowOf(w[q + 1]), kTraceIndex);
    }
}

void DrawMarker(RowTable rows, uint32_t xc, uint32_t yc)
{
    DrawLine(rows, xc, yc + kMarkerArm, xc, yc - kMarkerArm, kMarkerIndex);
    DrawLine(rows, xc - kMarkerArm, yc, xc + kMarkerArm, yc, kMarkerIndex);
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
    assert(rows[1] - rows[0] >= kPictureWidth);
    for (int t = 0; t < kTracesPerFrame; ++t)
        DrawTrace(rows, TraceStart());
    DrawEyeOverlay(rows);
}

void DrawEyeOverlay(RowTable rows)
{
    FrameBox(rows, 0, 0, kLastColumn, kPictureHeight - 1, kFrameIndex);
    for (uint32_t xc : kMarkerColumns)
        for (uint32_t yc : kMarkerRows)
            DrawMarker(rows, xc, yc);
}

void FadeEyeLayer(RowTable rows)
{
    FadeBuffer(rows, kPictureHeight, kPictureWidth);
}
