// picture_menu.cpp - the picture's context menu and what its items do.
#include "instrument/picture_menu.h"

#include "desktop/placement.h"
#include "desktop/quoted_name.h"
#include "desktop/screen.h"
#include "files/file_kind.h"
#include "files/output_file.h"
#include "instrument/default_sweep.h"
#include "instrument/error_rate_window.h"
#include "instrument/experiment_source.h"
#include "instrument/eye_opening_window.h"
#include "instrument/instrument.h"
#include "instrument/measured_point.h"
#include "instrument/picture_file.h"
#include "instrument/waveform_export.h"
#include "main_window/main_form.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/exception.h"
#include "platform/open_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include <QMessageBox>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFrameRateGroup = 1;
constexpr int kNoiseGroup = 2;
constexpr int kPersistenceFrames = 31;  // a trace shows at 31 brightnesses
constexpr double kFrameRates[] = {240, 120, 60, 30};
constexpr double kSnrLevels[] = {30, 20, 14, 10, 6};
constexpr int kTargetGroup = 3;
constexpr int kJitterGroup = 4;
constexpr int kViewGroup = 5;
constexpr int kChannelGroup = 6;
constexpr double kDensities[] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0};
constexpr double kJitterLevels[] = {2, 5, 10, 15};
// In the order of EyeView.
constexpr const char* kViewCaptions[] = {"&Persistence", "&Density"};

std::string FormatNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "&PR4: 1, 1", ...: each target's name and its transition response, the
// mnemonic on the first character no earlier target has taken.
std::vector<std::string> TargetCaptions()
{
    std::vector<std::string> captions;
    std::string taken;
    for (const TargetInfo& info : Targets()) {
        std::string caption(info.caption);
        const size_t at = caption.find_first_not_of(taken);
        taken += caption[at];
        caption.insert(at, 1, '&').append(":");
        for (size_t k = 0; k < info.transition.size(); ++k)
            caption += (k ? ", " : " ") + FormatNumber("%g", info.transition[k]);
        captions.push_back(caption);
    }
    return captions;
}

// The accelerator goes on the first digit no earlier choice has taken, or
// fromRight the last such digit.
std::string WithAccelerator(const std::string& caption, std::string& taken, bool fromRight = false)
{
    const auto free
        = [&](char c) { return c >= '0' && c <= '9' && taken.find(c) == std::string::npos; };
    size_t at = std::string::npos;
    for (size_t i = 0; i < caption.size(); ++i)
        if (free(caption[i]) && (fromRight || at == std::string::npos))
            at = i;
    if (at == std::string::npos)
        return caption;
    taken.push_back(caption[at]);
    return caption.substr(0, at) + '&' + caption.substr(at);
}

std::string JitterCaption(double percent)
{
    return FormatNumber("%g %% of a bit period", percent);
}

std::string FrameRateCaption(double rate)
{
    const double seconds = kPersistenceFrames / rate;
    char caption[96];
    if (seconds < 1)
        std::snprintf(caption, sizeof caption, "%g frames a second (persistence %.0f ms)", rate,
            seconds * 1000);
    else
        std::snprintf(
            caption, sizeof caption, "%g frames a second (persistence %.3g s)", rate, seconds);
    return caption;
}

std::string SnrCaption(double snr)
{
    return FormatNumber("%g dB SNR", snr);
}

// The standard choices (in their order, up or down), and the current value
// in its place among them when it is not one.
std::vector<double> Choices(std::span<const double> standard, std::optional<double> current)
{
    std::vector<double> choices(standard.begin(), standard.end());
    if (!current || std::find(choices.begin(), choices.end(), *current) != choices.end())
        return choices;
    const bool down = choices.size() < 2 || choices[0] > choices[1];
    choices.insert(std::find_if(choices.begin(), choices.end(),
                       [&](double value) { return down ? value < *current : value > *current; }),
        *current);
    return choices;
}

void PlaceBeside(TForm& window, const TForm& main)
{
    const TWorkArea area = WorkArea();
    const QPoint topLeft = BesideTopLeft(QRect(area.left, area.top, area.width, area.height),
        QRect(main.Left(), main.Top(), main.Width(), main.Height()),
        QSize(window.Width(), window.Height()));
    window.SetLeft(topLeft.x());
    window.SetTop(topLeft.y());
}

}  // namespace

TPictureMenu::TPictureMenu(TForm1& form, TInstrument& instrument)
    : TPopupMenu(&form), FForm(form), FTools(instrument)
{
    FramePacer& pacer = instrument.pacer;
    WaveformNoise& noise = instrument.noise;
    Name = "PictureMenu";
    AddChoices(AddItem(Items(), "&Frame rate", nullptr),
        {.group = kFrameRateGroup,
            .offCaption = "&As fast as possible",
            .standard = kFrameRates,
            .current
            = pacer.FrameRate() > 0 ? std::optional<double>(pacer.FrameRate()) : std::nullopt,
            .caption = FrameRateCaption,
            .choose
            = [&pacer](std::optional<double> rate) { pacer.SetFrameRate(rate.value_or(0)); }});
    AddChoices(AddItem(Items(), "&Noise", nullptr),
        {.group = kNoiseGroup,
            .offCaption = "&Off",
            .standard = kSnrLevels,
            .current = noise.snrDb,
            .caption = SnrCaption,
            .choose = [&noise](std::optional<double> snr) { noise.snrDb = snr; }});
    AddPartialResponseItems();
    AddItem(Items(), "&Eye opening", [this](TObject*) { ShowEyeOpening(); });
    AddItem(Items(), "Error &rate...", [this](TObject*) { ShowErrorRate(); });
    AddItem(Items(), "-", nullptr);
    AddItem(Items(), "&Load palette...", [this](TObject*) { LoadPalette(); });
    AddItem(Items(), "&Save picture...", [this](TObject*) { SavePicture(); });
    AddItem(Items(), "E&xport waveform...", [this](TObject*) { ExportWaveform(); });
    AddItem(Items(), "-", nullptr);
    AddItem(Items(), "&Clear", [this](TObject*) { Clear(); });
    AttachPopupMenu(*form.xmg, *this);
}

TPictureMenu::~TPictureMenu()
{
    // It stops its measurement, which the source runs.
    delete FErrorRate;
}

TMenuItem* TPictureMenu::AddItem(
    TMenuItem* parent, const std::string& caption, TNotifyEvent onClick)
{
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    parent->Add(item);
    return item;
}

// One radio group: "off" first, then the standard values and the current
// one when it is not among them; the current choice checked.
void TPictureMenu::AddChoices(TMenuItem* parent, const ChoiceList& list)
{
    const auto addChoice = [&](const std::string& caption, std::optional<double> value) {
        TMenuItem* item
            = AddItem(parent, caption, [choose = list.choose, value](TObject*) { choose(value); });
        item->SetRadioItem(true);
        item->SetGroupIndex(list.group);
        item->SetAutoCheck(true);
        item->SetChecked(list.current == value);
    };
    addChoice(list.offCaption, std::nullopt);
    std::string taken;
    for (const double value : Choices(list.standard, list.current))
        addChoice(WithAccelerator(list.caption(value), taken, list.acceleratorFromRight), value);
}

// Target, Jitter, View and Channel, after Noise.
void TPictureMenu::AddPartialResponseItems()
{
    TInstrument& tools = FTools;
    const std::vector<std::string> targetCaptions = TargetCaptions();
    std::vector<const char*> captions;
    for (const std::string& caption : targetCaptions)
        captions.push_back(caption.c_str());
    AddRadioItems(AddItem(Items(), "&Target", nullptr), kTargetGroup, captions,
        static_cast<int>(tools.target),
        [&tools](int index) { tools.target = static_cast<PartialResponseTarget>(index); });
    AddChoices(AddItem(Items(), "&Jitter", nullptr),
        {.group = kJitterGroup,
            .offCaption = "&Off",
            .standard = kJitterLevels,
            .current
            = tools.jitter.percent > 0 ? std::optional<double>(tools.jitter.percent) : std::nullopt,
            .caption = JitterCaption,
            .choose
            = [&tools](std::optional<double> pct) { tools.jitter.percent = pct.value_or(0); },
            .acceleratorFromRight = true});
    AddRadioItems(AddItem(Items(), "&View", nullptr), kViewGroup, kViewCaptions,
        static_cast<int>(tools.View()), [this](int index) {
            FTools.SetView(static_cast<EyeView>(index));
            ShowLayer();
        });
    const std::optional<LorentzianSettings>& channel = tools.Channel();
    AddChoices(AddItem(Items(), "C&hannel", nullptr),
        {.group = kChannelGroup,
            .offCaption = "&Ideal target",
            .standard = kDensities,
            .current = channel ? std::optional<double>(channel->density) : std::nullopt,
            .caption = DensityCaption,
            .choose =
                [&tools](std::optional<double> density) {
                    if (!density) {
                        tools.SetChannel(std::nullopt);
                        return;
                    }
                    const int taps
                        = tools.Channel() ? tools.Channel()->taps : kDefaultEqualiserTaps;
                    tools.SetChannel(LorentzianSettings{*density, taps});
                },
            .acceleratorFromRight = true});
}

void TPictureMenu::AddRadioItems(TMenuItem* parent, int group,
    std::span<const char* const> captions, int checked, std::function<void(int index)> choose)
{
    for (size_t i = 0; i < captions.size(); ++i) {
        const int index = static_cast<int>(i);
        TMenuItem* item
            = AddItem(parent, captions[i], [choose, index](TObject*) { choose(index); });
        item->SetRadioItem(true);
        item->SetGroupIndex(group);
        item->SetAutoCheck(true);
        item->SetChecked(index == checked);
    }
}

void TPictureMenu::WaveformChanged()
{
    FHaveWaveform = true;
    FFrameDrawn = true;  // "&Run" draws a frame before anything else can happen
    if (FEyeOpening && FEyeOpening->Visible())
        FEyeOpening->Refresh(true);
}

void TPictureMenu::ShowEyeOpening()
{
    if (!FEyeOpening) {
        FEyeOpening = new TEyeOpeningForm(&FForm, FTools);
        PlaceBeside(*FEyeOpening, FForm);
    }
    FEyeOpening->Refresh(FHaveWaveform);
    FEyeOpening->Show();
}

// The window measures the channel it was opened for; a new channel gets a
// window of its own.
void TPictureMenu::ShowErrorRate()
{
    const ExperimentChannel channel{
        .lorentzian = FTools.Channel(), .jitterPercent = FTools.jitter.percent};
    const auto same = [&](const ExperimentChannel& other) {
        const bool sameDensity = channel.lorentzian.has_value() == other.lorentzian.has_value()
            && (!channel.lorentzian
                || (channel.lorentzian->density == other.lorentzian->density
                    && channel.lorentzian->taps == other.lorentzian->taps));
        return sameDensity && channel.jitterPercent == other.jitterPercent;
    };
    if (FErrorRate && !same(FErrorRateSource->Settings().channel)) {
        delete FErrorRate;
        FErrorRate = nullptr;
        FErrorRateSource.reset();
    }
    if (!FErrorRate) {
        ExperimentSourceSettings settings;
        settings.channel = channel;
        settings.seed = FTools.SeedKey();
        FErrorRateSource = std::make_unique<ExperimentSource>(std::move(settings));
        FErrorRate = new TErrorRateForm(this, *FErrorRateSource,
            {.channelCaption = ChannelCaption(channel),
                .sweep = DefaultSweep(channel.lorentzian),
                .csv = {}});
        PlaceBeside(*FErrorRate, FForm);
    }
    FErrorRate->Show();
}

// After a frame the loop fades the layer, so it holds the picture last shown
// one step dimmer, with the outline and the markers faded into the
// background. Showing it again puts them back first, as every frame draws
// them (the next frame draws them over the same pixels anyway, so no frame
// to come changes): the picture then differs from the one it replaces only
// in traces one step dimmer.
//
// The density view's layer holds its outline and markers between frames;
// it shows its own colour map whatever palette the layers were given.
void TPictureMenu::ShowLayer()
{
    TXImage3& image = *FForm.xmg;
    if (FTools.View() == EyeView::Density) {
        FTools.KeepColourMap();
        image.Canvas()->Draw(0, 0, image.FBitmaps[1]);
        return;
    }
    if (FFrameDrawn)
        DrawEyeOverlay(image.FRowTables[0], FTools.Markers());
    image.Canvas()->Draw(0, 0, image.FBitmaps[0]);
}

// The component's own dialog and rules; then both layers take the new
// colours and the picture shows them.
void TPictureMenu::LoadPalette()
{
    TXImage3& image = *FForm.xmg;
    const bool chosen = image.LoadPalette();
    image.AssignPalette(0);
    image.AssignPalette(1);
    ShowLayer();
    if (!chosen)
        return;
    // The component reads a file it cannot read as no bytes without a word,
    // so the menu says it.
    if (const FileForReading file(image.FPaletteFile); !file.Problem().empty())
        throw Exception("cannot read " + QuotedName(image.FPaletteFile) + ": " + file.Problem());
}

// The layer is shown as it is saved, so the file holds exactly the picture
// the window shows.
void TPictureMenu::SavePicture()
{
    const std::optional<std::string> name = AskFileName(
        "Save Picture", "PNG pictures (*.png)|*.png", "png", "eyediagram.png", OutputKind::Binary);
    if (!name)
        return;
    ShowLayer();
    std::string error;
    if (!::SavePicture(*FForm.xmg, FTools.ShownLayer(), *name, error))
        throw Exception(WithQuotedName(error, *name));
}

// The save dialog's answer; empty when it was cancelled. A name the writer
// would refuse (a named pipe, a device, a folder, a missing folder) is
// refused at once, in a message box, before any question about replacing
// it; only then does a file that is there get the question the dialog
// itself would ask, and "No" opens the dialog again, as its own does.
std::optional<std::string> TPictureMenu::AskFileName(const char* title, const char* filter,
    const char* extension, const char* suggested, OutputKind kind)
{
    TSaveDialog dialog(this);
    dialog.Title = title;
    dialog.Filter = filter;
    dialog.DefaultExt = extension;
    dialog.FileName = suggested;
    dialog.OverwritePrompt = false;
    for (;;) {
        if (!dialog.Execute())
            return std::nullopt;
        std::string error;
        if (!CheckOutputFile(dialog.FileName, error, kind))
            throw Exception(WithQuotedName(error, dialog.FileName));
        if (ConfirmReplacing(title, dialog.FileName))
            return dialog.FileName;
    }
}

// Whether the file name may be replaced: yes when there is none, else the
// user's answer to the question the toolkit's dialog asks, "No" its default.
bool TPictureMenu::ConfirmReplacing(const char* title, const std::string& name)
{
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0)
        return true;
    const std::string base = name.substr(name.find_last_of('/') + 1);
    const QString question
        = QString::fromStdString(QuotedName(base) + " already exists.\nDo you want to replace it?");
    return QMessageBox::warning(FForm.Widget(), QString::fromUtf8(title), question,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void TPictureMenu::Clear()
{
    TXImage3& image = *FForm.xmg;
    const TBitmap& layer = *image.FBitmaps[0];
    std::memset(image.FRowTables[0][0], 0, static_cast<size_t>(layer.Width() * layer.Height()));
    FFrameDrawn = false;
    FTools.ClearCounts();
    ShowLayer();
}

// The current waveform, as --export-waveform writes the first.
void TPictureMenu::ExportWaveform()
{
    if (!FHaveWaveform)
        throw Exception("No waveform yet: press Run first.");
    const std::optional<std::string> name = AskFileName(
        "Export Waveform", "CSV files (*.csv)|*.csv", "csv", "waveform.csv", OutputKind::Text);
    if (!name)
        return;
    std::string error;
    if (!::ExportWaveform(*name, FTools.Clean(), FTools.Signal(), error))
        throw Exception(WithQuotedName(error, *name));
}
