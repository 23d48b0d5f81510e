// error_rate_window.cpp - the error-rate window's layout, its measurement
// and its files.
#include "instrument/error_rate_window.h"

#include "platform/exception.h"
#include "platform/open_dialog.h"
#include "plots/error_rate_chart.h"
#include "plots/error_rate_csv.h"
#include "plots/error_rate_files.h"

#include <QChartView>
#include <QDoubleSpinBox>
#include <QMetaObject>
#include <QObject>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace {

// Builds the window, runs one measurement at a time and draws its points as they come.
// StartMeasuring numbers each measurement and hands the source callbacks that only queue calls to
// FReceiver, so PointFinished, ProgressMade and SweepDone run on the window's thread and can drop
// what carries an older number. FMeasuring says whether a measurement runs; ShowState turns it
// into enabled and disabled controls, so it is set first. The chart holds the points, and the
// status counts and both exports read them from it.
constexpr int kProgressSteps = 1000;

// The gaps between these controls are filled by Qt widgets placed by hand, so the two must move
// together: From's label ends at 8 + 32 = 40 and its field starts at 44, and the progress bar ends
// at 8 + 260 = 268, before StatusLabel at 276.
const TControlLayout<TErrorRateForm> kErrorRateControls[] = {
    {.Make = Field<&TErrorRateForm::FromLabel>,
        .Name = "FromLabel",
        .Left = 8,
        .Top = 484,
        .Width = 32,
        .Height = 16,
        .Caption = "From"},
    {.Make = Field<&TErrorRateForm::ToLabel>,
        .Name = "ToLabel",
        .Left = 144,
        .Top = 484,
        .Width = 20,
        .Height = 16,
        .Caption = "To"},
    {.Make = Field<&TErrorRateForm::StepLabel>,
        .Name = "StepLabel",
        .Left = 268,
        .Top = 484,
        .Width = 32,
        .Height = 16,
        .Caption = "Step"},
    {.Make = Field<&TErrorRateForm::StartButton>,
        .Name = "StartButton",
        .Left = 564,
        .Top = 478,
        .Width = 100,
        .Height = 28,
        .Caption = "&Start",
        .TabOrder = 0,
        .OnClick = &TErrorRateForm::StartButtonClick},
    {.Make = Field<&TErrorRateForm::StopButton>,
        .Name = "StopButton",
        .Left = 672,
        .Top = 478,
        .Width = 100,
        .Height = 28,
        .Caption = "S&top",
        .TabOrder = 1,
        .OnClick = &TErrorRateForm::StopButtonClick},
    {.Make = Field<&TErrorRateForm::StatusLabel>,
        .Name = "StatusLabel",
        .Left = 276,
        .Top = 522,
        .Width = 280,
        .Height = 16},
    {.Make = Field<&TErrorRateForm::SavePlotButton>,
        .Name = "SavePlotButton",
        .Left = 564,
        .Top = 514,
        .Width = 100,
        .Height = 28,
        .Caption = "Save &plot...",
        .TabOrder = 2,
        .OnClick = &TErrorRateForm::SavePlotButtonClick},
    {.Make = Field<&TErrorRateForm::ExportCsvButton>,
        .Name = "ExportCsvButton",
        .Left = 672,
        .Top = 514,
        .Width = 100,
        .Height = 28,
        .Caption = "&Export CSV...",
        .TabOrder = 3,
        .OnClick = &TErrorRateForm::ExportCsvButtonClick},
};

const TFormLayout<TErrorRateForm> kErrorRateLayout = {
    .Name = "ErrorRateForm",
    .Left = 0,
    .Top = 0,
    .Caption = "Error rate",
    .ClientWidth = 780,
    .ClientHeight = 550,
    .BorderStyle = bsSingle,
    .BorderIcons = biSystemMenu | biMinimize,
    .Position = poDesigned,
    .Color = clBtnFace,
    .Font = {"MS Sans Serif", -11, clWindowText, DEFAULT_CHARSET, 0},
    .PixelsPerInch = 96,
    .TextHeight = 13,
    .OldCreateOrder = false,
    .OnClose = &TErrorRateForm::FormClose,
    .Controls = kErrorRateControls,
};

// An SNR field in dB, beside its label.
QDoubleSpinBox* MakeSnrField(QWidget* window, int left, double value, double lowest)
{
    auto* field = new QDoubleSpinBox(window);
    field->setDecimals(2);
    // Set before the value: a spin box starts with the range 0 to 99.99 and would clamp a From of
    // -5 to 0.
    field->setRange(lowest, 80);
    field->setSingleStep(0.5);
    field->setSuffix(" dB");
    field->setValue(value);
    field->setGeometry(left, 480, 88, 24);
    return field;
}

std::string CountOf(size_t points)
{
    return std::to_string(points) + (points == 1 ? " point" : " points");
}

}  // namespace

TErrorRateForm::TErrorRateForm(
    TComponent* owner, ErrorRateSource& source, const ErrorRateWindowSettings& settings)
    : TForm(owner), FSource(source), FSettings(settings), FChartSweep(settings.sweep)
{
    // First, since MakeFields needs StartButton for the tab order and ShowState needs the status
    // label and both buttons.
    LoadLayout(*this, kErrorRateLayout);
    FChart = new ErrorRateChart(ErrorRateAbscissa::SnrDb);
    FChart->setTitle(QString::fromStdString(settings.channelCaption));
    if (SweepProblem(FChartSweep).empty())
        FChart->SetXSpan(FChartSweep.fromDb, FChartSweep.toDb);
    ChartView = new QChartView(FChart, Widget());
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setGeometry(8, 8, 764, 460);
    MakeFields(settings.sweep);
    ProgressBar = new QProgressBar(Widget());
    ProgressBar->setRange(0, kProgressSteps);
    ProgressBar->setValue(0);
    ProgressBar->setGeometry(8, 518, 260, 22);
    // Belongs to the window's thread, so calls queued to it run there; as a child of the widget it
    // is destroyed with it, and Qt drops the calls still queued to a destroyed object.
    FReceiver = new QObject(Widget());
    ShowState("Press Start to measure.");
}

TErrorRateForm::~TErrorRateForm()
{
    // The source's callbacks hold this window: none may run once it goes.
    if (FMeasuring)
        FSource.Stop();
}

void TErrorRateForm::MakeFields(const ErrorRateSweep& sweep)
{
    FromField = MakeSnrField(Widget(), 44, sweep.fromDb, -30);
    ToField = MakeSnrField(Widget(), 170, sweep.toDb, -30);
    StepField = MakeSnrField(Widget(), 304, sweep.stepDb, 0);
    StepField->setSingleStep(0.25);
    // The fields first, then the buttons, as they stand.
    QWidget::setTabOrder(FromField, ToField);
    QWidget::setTabOrder(ToField, StepField);
    QWidget::setTabOrder(StepField, StartButton->Widget());
}

ErrorRateChart& TErrorRateForm::Chart() const
{
    return *FChart;
}

const std::vector<ErrorRatePoint>& TErrorRateForm::Points() const
{
    return FChart->Points();
}

ErrorRateSweep TErrorRateForm::Sweep() const
{
    return {.fromDb = FromField->value(), .toDb = ToField->value(), .stepDb = StepField->value()};
}

void TErrorRateForm::StartMeasuring()
{
    if (FMeasuring)
        return;
    const ErrorRateSweep sweep = Sweep();
    // A refusal comes before anything changes: the last points, their span and FRun stay, and the
    // points can still be saved.
    if (const std::string problem = SweepProblem(sweep); !problem.empty()) {
        StatusLabel->SetCaption(problem);
        return;
    }
    // If run 1 was stopped with points still queued, this makes FRun 2 and PointFinished drops
    // them, so they do not land in the cleared chart.
    const unsigned run = ++FRun;
    // Kept apart from the fields, which can be edited after the measurement while SavePlot still
    // needs the span of the points drawn.
    FChartSweep = sweep;
    FChart->ClearPoints();
    FChart->SetXSpan(sweep.fromDb, sweep.toDb);
    ProgressBar->setValue(0);
    FMeasuring = true;
    ShowState("Measuring...");
    // Called on the workers' threads: only queued from there.
    QObject* receiver = FReceiver;
    // The outer lambdas run on the source's threads and read only their own captures, not the
    // window's members.
    FSource.Start(
        sweep,
        [this, receiver, run](const ErrorRatePoint& point) {
            // The point is copied into the queued call, as the reference may be gone by the time
            // it runs.
            QMetaObject::invokeMethod(
                receiver, [this, run, point] { PointFinished(run, point); }, Qt::QueuedConnection);
        },
        [this, receiver, run](double fraction) {
            QMetaObject::invokeMethod(
                receiver, [this, run, fraction] { ProgressMade(run, fraction); },
                Qt::QueuedConnection);
        },
        [this, receiver, run] {
            QMetaObject::invokeMethod(
                receiver, [this, run] { SweepDone(run); }, Qt::QueuedConnection);
        });
}

// The points finished before the source stopped, and still on their way,
// are kept.
void TErrorRateForm::StopMeasuring()
{
    if (!FMeasuring)
        return;
    // Waits on the window's thread for the source to end. This cannot lock up on a callback,
    // because the callbacks queue their calls and do not wait for them.
    FSource.Stop();
    // From here a queued ProgressMade or SweepDone is ignored, but FRun stays the same, so queued
    // points still pass PointFinished's check.
    FMeasuring = false;
    ShowState("Stopped: " + CountOf(Points().size()) + ".");
}

// The file is drawn afresh at the plot's size (the view's chart has the
// window's), from the same points, title and span.
bool TErrorRateForm::SavePlot(const std::string& fileName, std::string& error) const
{
    ErrorRateChart chart(ErrorRateAbscissa::SnrDb);
    chart.setTitle(FChart->title());
    if (SweepProblem(FChartSweep).empty())
        chart.SetXSpan(FChartSweep.fromDb, FChartSweep.toDb);
    chart.AddPoints(Points());
    // The :: picks the free function; without it the member of the same name would hide it.
    return ::SavePlot(chart, fileName, error);
}

bool TErrorRateForm::ExportCsv(const std::string& fileName, std::string& error) const
{
    const std::string text = FSettings.csv ? FSettings.csv(Points()) : ErrorRateCsv(Points());
    return SaveCsv(text, fileName, error);
}

void TErrorRateForm::StartButtonClick(TObject*)
{
    StartMeasuring();
}

void TErrorRateForm::StopButtonClick(TObject*)
{
    StopMeasuring();
}

void TErrorRateForm::SavePlotButtonClick(TObject*)
{
    if (Points().empty())
        throw Exception("No points yet: press Start first.");
    const std::string name = AskFileName("Save Plot",
        "PNG pictures (*.png)|*.png|SVG drawings (*.svg)|*.svg", "png", "error-rates.png");
    std::string error;
    // An empty name means the dialog was cancelled: nothing is written and nothing is reported.
    if (!name.empty() && !SavePlot(name, error))
        throw Exception(error);
}

void TErrorRateForm::ExportCsvButtonClick(TObject*)
{
    if (Points().empty())
        throw Exception("No points yet: press Start first.");
    const std::string name
        = AskFileName("Export CSV", "CSV files (*.csv)|*.csv", "csv", "error-rates.csv");
    std::string error;
    if (!name.empty() && !ExportCsv(name, error))
        throw Exception(error);
}

// A hidden window measures for no one.
void TErrorRateForm::FormClose(TObject*, TCloseAction&)
{
    StopMeasuring();
}

void TErrorRateForm::PointFinished(unsigned run, const ErrorRatePoint& point)
{
    // FMeasuring is not asked here, unlike in the two handlers below: a point queued before Stop
    // is still drawn and turns "Stopped: 12 points." into "Stopped: 13 points."
    if (run != FRun)
        return;
    FChart->AddPoint(point);
    const std::string count = CountOf(Points().size());
    ShowState(FMeasuring ? "Measuring: " + count + "..." : "Stopped: " + count + ".");
}

void TErrorRateForm::ProgressMade(unsigned run, double fraction)
{
    if (run != FRun || !FMeasuring)
        return;
    // A fraction of 0.4567 gives 456.7, rounded to step 457; the clamp keeps a value outside 0 to
    // 1 within the bar's range.
    ProgressBar->setValue(
        static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kProgressSteps)));
}

void TErrorRateForm::SweepDone(unsigned run)
{
    // A measurement that ended just as Stop was pressed stays "Stopped": its queued call finds
    // FMeasuring false.
    if (run != FRun || !FMeasuring)
        return;
    FMeasuring = false;
    ProgressBar->setValue(kProgressSteps);
    ShowState("Done: " + CountOf(Points().size()) + ".");
}

void TErrorRateForm::ShowState(const std::string& status)
{
    StatusLabel->SetCaption(status);
    // Start and the fields are enabled exactly when Stop is not, so the sweep cannot be edited
    // while it is being measured.
    StartButton->Widget()->setEnabled(!FMeasuring);
    StopButton->Widget()->setEnabled(FMeasuring);
    for (QDoubleSpinBox* field : {FromField, ToField, StepField})
        field->setEnabled(!FMeasuring);
}

// The save dialog's answer; empty when it was cancelled.
std::string TErrorRateForm::AskFileName(
    const char* title, const char* filter, const char* extension, const char* suggested)
{
    TSaveDialog dialog(this);
    dialog.Title = title;
    dialog.Filter = filter;
    dialog.DefaultExt = extension;
    dialog.FileName = suggested;
    return dialog.Execute() ? dialog.FileName : std::string();
}
