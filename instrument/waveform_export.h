// waveform_export.h - a waveform as numbers, for other programs to read.
//
// The text is a header line "sample,clean,signal" and then one line per
// sample, "index,clean,signal": the target's waveform without jitter or
// noise, and the signal as it is drawn before the picture's limit. Every
// value is printed with nine significant digits, which read back (strtof)
// as the very same single-precision number.
#pragma once

#include <string>

// The text for the 8000 samples of clean and signal.
std::string WaveformCsv(const float* clean, const float* signal);

// Writes the text to fileName, or to standard output when fileName is "-"
// (desktop/standard_output.h, every byte checked). A file is written as
// every file of the program is (files/output_file.h): only a missing or
// regular file is replaced, whole, so a failure leaves none behind; false
// with a one-line reason in error.
bool ExportWaveform(
    const std::string& fileName, const float* clean, const float* signal, std::string& error);
