// error_rate_report.h - ErrorRateReport: what an error-rate run writes, the
// CSV a line a point as each point finishes, and the plot at the end.
//
//   ErrorRateReport report({.output = "-", .plot = "rates.svg", .title = "Ideal channel",
//       .abscissa = ErrorRateAbscissa::SnrDb, .span = {{6, 16}}});
//   if (!report.Check(error)) ...          // before the work
//   report.Begin(error);                   // the header
//   report.Add(point, error);              // as each point finishes
//   report.Finish(error);                  // the plot; standard output closed
//
// The CSV is error_rate/csv_row's (plots/error_rate_csv.h), the same bytes
// the window's "Export CSV..." writes for the same points:
// - to standard output ("-") the header at Begin and each point's line as
//   it is added, every byte checked (desktop/standard_output.h), so a
//   reader sees each point as soon as it is measured;
// - to a file, through the careful writer (files/output_file.h): the whole
//   file, the header and every line so far, replaced at Begin and after
//   every point. A reader never sees half a line, and whatever stops the
//   run (a quit signal, a failure, even SIGKILL) leaves the finished points
//   in the file.
// The plot (plots/error_rate_chart.h and error_rate_files.h, as the window
// draws it: the measured points with their intervals, the theory dashed on
// the ideal channel) is drawn at Finish from the points added; it needs a
// QApplication, which Finish makes on no display (desktop/headless.h) when
// there is none.
//
// Every failure is one line in error with the name quoted as the shell
// would (desktop/quoted_name.h): "cannot write 'x.csv': No such file or
// directory", "cannot write standard output: Broken pipe".
#pragma once

#include "plots/error_rate_chart.h"
#include "plots/error_rate_point.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ErrorRateReportSettings {
    std::string output = "-";  // the CSV: a file, or "-" for standard output
    std::string plot;          // a .png or .svg file; empty: none
    std::string title;         // the plot's: the channel measured
    ErrorRateAbscissa abscissa = ErrorRateAbscissa::SnrDb;
    // The abscissa's span (from < to); empty: it follows the points.
    std::optional<std::pair<double, double>> span;
};

class ErrorRateReport {
public:
    explicit ErrorRateReport(ErrorRateReportSettings settings);

    // Whether the CSV and the plot can be written at all (a missing folder,
    // a named pipe, a closed standard output cannot): asked before the work.
    bool Check(std::string& error) const;
    bool Begin(std::string& error);
    bool Add(const ErrorRatePoint& point, std::string& error);
    // The plot of the points added, if one is asked for, then standard
    // output closed (its last failure shows there) when the CSV went there.
    bool Finish(std::string& error);

    const std::vector<ErrorRatePoint>& Points() const { return FPoints; }

private:
    bool ToStandardOutput() const;
    bool WriteCsvFile(std::string& error) const;
    bool WritePlot(std::string& error) const;

    ErrorRateReportSettings FSettings;
    std::vector<ErrorRatePoint> FPoints;
};
