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
constexpr uint32_t kPr4MarkerRows[] = {220, 180};
constexpr uint32_t kEpr4MarkerRows[] = {260, 220, 180, 140};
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

void CountTrace(RowTable counts, int start)
{
    const float* w = Waveform + start;
    for (int q = 0; q < kTraceSamples; ++q) {
        const uint32_t x1 = static_cast<uint32_t>(kSegmentWidth * q);
        const uint32_t x2 = q + 1 < kTraceSamples ? x1 + kSegmentWidth : kLastColumn;
        DrawLineAddSat(counts, x1, RowOf(w[q]), x2, RowOf(w[q + 1]), 1);
    }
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

std::span<const uint32_t> MarkerRows(PartialResponseTarget target)
{
    switch (target) {
    case PartialResponseTarget::Pr4:
        return kPr4MarkerRows;
    case PartialResponseTarget::Epr4:
        return kEpr4MarkerRows;
    case PartialResponseTarget::E2pr4:
        break;
    }
    return kMarkerRows;
}

void DrawEyeFrame(RowTable rows, std::span<const uint32_t> markerRows)
{
    assert(rows[1] - rows[0] >= kPictureWidth);
    for (int t = 0; t < kTracesPerFrame; ++t)
        DrawTrace(rows, TraceStart());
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

void DrawEyeFrame(RowTable rows, RowTable counts, std::span<const uint32_t> markerRows)
{
    assert(rows[1] - rows[0] >= kPictureWidth && counts[1] - counts[0] >= kPictureWidth);
    for (int t = 0; t < kTracesPerFrame; ++t) {
        const int start = TraceStart();
        DrawTrace(rows, start);
        CountTrace(counts, start);
    }
    DrawEyeOverlay(rows, markerRows);
}

void FadeEyeLayer(RowTable rows)
{
    FadeBuffer(rows, kPictureHeight, kPictureWidth);
}
