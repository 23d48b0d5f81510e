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

// Calls segment(x1, y1, x2, y2) for the trace starting at sample start:
// segment q spans columns 25q to 25q + 25 between samples q and q + 1 of the
// slice; the last ends at the picture's last column.
template <typename Segment> void WalkTraceSegments(int start, Segment&& segment)
{
    assert(start >= kFirstTraceStart && start + kTraceSamples <= kLastTraceSample);
    const float* w = Waveform + start;
    for (int q = 0; q < kTraceSamples; ++q) {
        const uint32_t x1 = static_cast<uint32_t>(kSegmentWidth * q);
        const uint32_t x2 = q + 1 < kTraceSamples ? x1 + kSegmentWidth : kLastColumn;
        segment(x1, RowOf(w[q]), x2, RowOf(w[q + 1]));
    }
}

// The frame's traces, counted too or not, chosen once per frame.
template <bool kCounted> void DrawTraces(RowTable rows, RowTable counts)
{
    for (int t = 0; t < kTracesPerFrame; ++t)
        WalkTraceSegments(TraceStart(), [&](uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
            DrawLine(rows, x1, y1, x2, y2, kTraceIndex);
            if constexpr (kCounted)
                DrawLineAddSat(counts, x1, y1, x2, y2, 1);
        });
}

void DrawMarker(RowTable rows, uint32_t xc, uint32_t yc, uint32_t index = kMarkerIndex)
{
    DrawLine(rows, xc, yc + kMarkerArm, xc, yc - kMarkerArm, index);
    DrawLine(rows, xc - kMarkerArm, yc, xc + kMarkerArm, yc, index);
}

}  // namespace

int SampleRow(float v)
{
    // Double, never float: in float 40 * v + 200 rounds values just below a
    // row's level up onto it.
    return static_cast<int>(40.0 * static_cast<double>(v) + 200.0);
}

void DrawEyeFrame(RowTable rows, std::span<const uint32_t> markerRows, RowTable counts)
{
    assert(RowStride(rows) >= kPictureWidth);
    if (counts) {
        assert(RowStride(counts) >= kPictureWidth);
        DrawTraces<true>(rows, counts);
    } else {
        DrawTraces<false>(rows, nullptr);
    }
    DrawEyeOverlay(rows, markerRows);
}

void DrawEyeOverlay(
    RowTable rows, std::span<const uint32_t> markerRows, uint32_t frameIndex, uint32_t markerIndex)
{
    FrameBox(rows, 0, 0, kLastColumn, kPictureHeight - 1, frameIndex);
    for (uint32_t xc : kMarkerColumns)
        for (uint32_t yc : markerRows)
            DrawMarker(rows, xc, yc, markerIndex);
}

void FadeEyeLayer(RowTable rows)
{
    FadeBuffer(rows, kPictureHeight, kPictureWidth);
}
