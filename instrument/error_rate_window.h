// error_rate_window.h - TErrorRateForm: the window that measures the
// bit-error rates of the targets over a range of SNRs and draws them as
// they come.
//
// Its fields From, To and Step (dB) give the sweep (error_rate_source.h);
// Start hands it to the source, which measures on worker threads, and each
// point it finishes is drawn at once (plots/error_rate_chart.h: the rate on
// a log axis with its interval, one colour per target, the theory dashed on
// the ideal channel) while the progress bar follows the work. Stop ends the
// measurement and keeps the points drawn; so does closing the window.
// "Save plot..." writes the chart as PNG or SVG, "Export CSV..." the points
// (plots/error_rate_files.h); both refuse while there are no points.
//
// The workers' callbacks are queued to the window's thread: the window
// changes only there, and the points of a measurement stopped or replaced
// by a new Start are never mixed into another's.
#pragma once

#include "instrument/error_rate_source.h"
#include "platform/button.h"
#include "platform/form.h"
#include "platform/label.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

class ErrorRateChart;
class QChartView;
class QDoubleSpinBox;
class QObject;
class QProgressBar;

struct ErrorRateWindowSettings {
    // The chart's title: the channel measured ("Ideal channel").
    std::string channelCaption;
    // The fields' first values: a sweep from about 1e-1 to 1e-6 on the
    // channel.
    ErrorRateSweep sweep;
    // The text "Export CSV..." writes for the points; by default
    // ErrorRateCsv (plots/error_rate_csv.h).
    std::function<std::string(std::span<const ErrorRatePoint> points)> csv;
};

class TErrorRateForm : public TForm {
public:
    // The source outlives the window.
    TErrorRateForm(
        TComponent* owner, ErrorRateSource& source, const ErrorRateWindowSettings& settings);
    // Stops a measurement that runs.
    ~TErrorRateForm() override;

    TLabel* FromLabel = nullptr;
    TLabel* ToLabel = nullptr;
    TLabel* StepLabel = nullptr;
    TLabel* StatusLabel = nullptr;
    TButton* StartButton = nullptr;
    TButton* StopButton = nullptr;
    TButton* SavePlotButton = nullptr;
    TButton* ExportCsvButton = nullptr;
    // Qt's own widgets, for what the component layer has no control for.
    QDoubleSpinBox* FromField = nullptr;
    QDoubleSpinBox* ToField = nullptr;
    QDoubleSpinBox* StepField = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QChartView* ChartView = nullptr;

    ErrorRateChart& Chart() const;
    const std::vector<ErrorRatePoint>& Points() const;
    bool Measuring() const { return FMeasuring; }
    // The sweep the fields give.
    ErrorRateSweep Sweep() const;

    // What the buttons do, but for asking for the file's name: Start with a
    // sweep that cannot be measured only names the reason below the chart.
    void StartMeasuring();
    void StopMeasuring();
    bool SavePlot(const std::string& fileName, std::string& error) const;
    bool ExportCsv(const std::string& fileName, std::string& error) const;

    // The layout's handlers.
    void StartButtonClick(TObject* Sender);
    void StopButtonClick(TObject* Sender);
    void SavePlotButtonClick(TObject* Sender);
    void ExportCsvButtonClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    void MakeFields(const ErrorRateSweep& sweep);
    void PointFinished(unsigned run, const ErrorRatePoint& point);
    void ProgressMade(unsigned run, double fraction);
    void SweepDone(unsigned run);
    void ShowState(const std::string& status);
    std::string AskFileName(
        const char* title, const char* filter, const char* extension, const char* suggested);

    ErrorRateSource& FSource;
    ErrorRateWindowSettings FSettings;
    ErrorRateChart* FChart = nullptr;  // the view owns it
    ErrorRateSweep FChartSweep;        // the abscissa's span
    QObject* FReceiver = nullptr;      // the workers' callbacks are queued to it
    unsigned FRun = 0;                 // counts the Starts
    bool FMeasuring = false;
};
