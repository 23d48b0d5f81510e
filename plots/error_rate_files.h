// error_rate_files.h - the files of an error-rate experiment: its plot, as
// a PNG or SVG picture, and its points as CSV text.
//
// A plot is the chart drawn 800 x 500 on white: a PNG of those pixels, or an
// SVG of the same drawing in vectors. The picture's kind is the file name's
// extension, .png or .svg in any letter case; any other name is refused.
//
// Both are written as every file of the program is (files/output_file.h):
// only a missing file, a regular file or a link to one is replaced, whole;
// a named pipe, a device or a folder is refused and left as it was. Each
// returns false with a one-line reason in error when it cannot write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QChart;

enum class PlotFormat {
    Png,
    Svg
};

inline constexpr int kPlotWidth = 800;
inline constexpr int kPlotHeight = 500;

// The picture the name asks for, by its extension; empty for another.
std::optional<PlotFormat> PlotFormatOf(const std::string& fileName);

// Draws chart (one no view shows: it is resized to the plot's size) into
// fileName.
bool SavePlot(QChart& chart, const std::string& fileName, std::string& error);

// Writes text (error_rate_csv.h) as the whole of fileName.
bool SaveCsv(std::string_view text, const std::string& fileName, std::string& error);
