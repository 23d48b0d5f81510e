// waveform_export.cpp - the waveform's text, and writing it out whole.
#include "instrument/waveform_export.h"

#include "desktop/standard_output.h"
#include "files/output_file.h"
#include "main_window/simulation/channel_model.h"

#include <cstdint>
#include <cstdio>

namespace {

// Through the careful writer (output_file.h): only a missing or regular
// file is replaced, whole, and a failure leaves nothing behind.
bool WriteFileWhole(const std::string& fileName, const std::string& text, std::string& error)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return WriteFileReplacing(fileName, {bytes, text.size()}, error, OutputKind::Text);
}

}  // namespace

std::string WaveformCsv(const float* clean, const float* signal)
{
    std::string text = "sample,clean,signal\n";
    text.reserve(static_cast<size_t>(kWaveformLength) * 40);
    char line[96];
    for (int n = 0; n < kWaveformLength; ++n) {
        const int length = std::snprintf(line, sizeof line, "%d,%.9g,%.9g\n", n,
            static_cast<double>(clean[n]), static_cast<double>(signal[n]));
        text.append(line, static_cast<size_t>(length));
    }
    return text;
}

bool ExportWaveform(
    const std::string& fileName, const float* clean, const float* signal, std::string& error)
{
    const std::string text = WaveformCsv(clean, signal);
    if (fileName == kStandardOutputName)
        return WriteStandardOutput(text, error);
    return WriteFileWhole(fileName, text, error);
}
