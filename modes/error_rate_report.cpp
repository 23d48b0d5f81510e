// error_rate_report.cpp - the CSV streamed or replaced, and the plot.
#include "modes/error_rate_report.h"

#include "desktop/headless.h"
#include "desktop/quoted_name.h"
#include "desktop/standard_output.h"
#include "files/output_file.h"
#include "plots/error_rate_csv.h"
#include "plots/error_rate_files.h"

#include <QApplication>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

namespace {

// Keeps the points of a run and writes them out, as CSV while they arrive and as a plot at the
// end. Check comes before the work, then Begin, an Add for each point, and Finish. Standard output
// gets just the new text each time, while a file is rewritten whole from FPoints, the list the
// plot is drawn from too.
std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The one application a plot needs, on no display; its arguments live as
// long as it does.
struct PlotApplication {
    PlotApplication()
    {
        // Must come before the QApplication, which picks its platform while it is constructed.
        UseNoDisplay();
        application = std::make_unique<QApplication>(argc, argv);
    }
    // QApplication keeps referring to argc and argv, so they are members declared ahead of it:
    // made before it and destroyed after it.
    char name[16] = "eyediagram";
    char* argv[2] = {name, nullptr};
    int argc = 1;
    std::unique_ptr<QApplication> application;
};

}  // namespace

ErrorRateReport::ErrorRateReport(ErrorRateReportSettings settings) : FSettings(std::move(settings))
{
}

bool ErrorRateReport::ToStandardOutput() const
{
    return FSettings.output == kStandardOutputName;
}

bool ErrorRateReport::Check(std::string& error) const
{
    if (ToStandardOutput() ? !CheckStandardOutput(error)
                           : !CheckOutputFile(FSettings.output, error, OutputKind::Text)) {
        error = WithQuotedName(error, FSettings.output);
        return false;
    }
    if (!FSettings.plot.empty() && !CheckOutputFile(FSettings.plot, error)) {
        error = WithQuotedName(error, FSettings.plot);
        return false;
    }
    return true;
}

bool ErrorRateReport::Begin(std::string& error)
{
    return ToStandardOutput() ? WriteStandardOutput(error_rate::ErrorRateCsvHeader(), error)
                              : WriteCsvFile(error);
}

bool ErrorRateReport::Add(const ErrorRatePoint& point, std::string& error)
{
    // Stored before writing, since WriteCsvFile writes what FPoints holds. The point stays in the
    // list even if the write fails.
    FPoints.push_back(point);
    return ToStandardOutput() ? WriteStandardOutput(ErrorRateCsvLine(point), error)
                              : WriteCsvFile(error);
}

bool ErrorRateReport::Finish(std::string& error)
{
    // A failed plot returns at once, so standard output is closed here only after the plot is
    // written or when none was asked for.
    if (!FSettings.plot.empty() && !WritePlot(error))
        return false;
    return !ToStandardOutput() || CloseStandardOutput(error);
}

bool ErrorRateReport::WriteCsvFile(std::string& error) const
{
    // With no points yet, as at Begin, this is the header alone. The text is a temporary that
    // Bytes only views; it lives until the call has returned.
    if (WriteFileReplacing(FSettings.output, Bytes(ErrorRateCsv(FPoints)), error, OutputKind::Text))
        return true;
    error = WithQuotedName(error, FSettings.output);
    return false;
}

bool ErrorRateReport::WritePlot(std::string& error) const
{
    // Declared before the chart so that it is destroyed after it: a widget must not outlive its
    // application. It stays empty when the process already has one, as Qt allows only one.
    std::optional<PlotApplication> application;
    if (!QApplication::instance())
        application.emplace();
    ErrorRateChart chart(FSettings.abscissa);
    chart.setTitle(QString::fromStdString(FSettings.title));
    if (FSettings.span)
        chart.SetXSpan(FSettings.span->first, FSettings.span->second);
    chart.AddPoints(FPoints);
    if (SavePlot(chart, FSettings.plot, error))
        return true;
    error = WithQuotedName(error, FSettings.plot);
    return false;
}
