// first_waveform.h - the first waveform of a program started with some
// settings, as the instrument makes it: the program's random generator at
// its state on entry (or every random stream from the seed given, as
// --seed does), the start-up's pulse table, one new waveform with the
// target, jitter and noise given. The generator and the pulse table are
// restored when it goes.
#pragma once

#include "instrument/instrument.h"
#include "main_window/simulation/channel_model.h"
#include "signal_models/eye_opening.h"
#include "tests/support/random_sequence.h"

#include <memory>
#include <optional>
#include <vector>

struct FirstWaveformSettings {
    PartialResponseTarget target = PartialResponseTarget::E2pr4;
    double jitterPercent = 0;
    std::optional<double> snrDb;
    std::optional<uint32_t> seed = std::nullopt;  // empty: no --seed
};

class FirstWaveform {
public:
    explicit FirstWaveform(const FirstWaveformSettings& settings = {})
    {
        RandomState = random_sequence::kStateAtEntry;
        if (settings.seed)
            FInstrument->Seed(*settings.seed);
        ComputePulseResponse();
        FInstrument->target = settings.target;
        FInstrument->jitter.percent = settings.jitterPercent;
        FInstrument->noise.snrDb = settings.snrDb;
        FInstrument->NewWaveform();
        waveform.assign(Waveform, Waveform + kWaveformLength);
        const float* cleanSamples = FInstrument->Clean();
        clean.assign(cleanSamples, cleanSamples + kWaveformLength);
        const float* unlimitedSamples = FInstrument->noise.Unlimited();
        unlimited.assign(unlimitedSamples, unlimitedSamples + kWaveformLength);
        stateAfter = RandomState;
        eyes = MeasureEyes(unlimited.data(), clean.data(), Target(settings.target).topLevel);
    }
    ~FirstWaveform()
    {
        RandomState = FSavedState;
        ComputePulseResponse();
    }
    FirstWaveform(const FirstWaveform&) = delete;
    FirstWaveform& operator=(const FirstWaveform&) = delete;

    // The instrument that made it, as it left it.
    const TInstrument& Instrument() const { return *FInstrument; }

    std::vector<float> waveform;   // as drawn, within the picture's limit
    std::vector<float> clean;      // without jitter or noise
    std::vector<float> unlimited;  // with them, before the picture's limit
    uint32_t stateAfter = 0;
    EyeOpenings eyes;

private:
    uint32_t FSavedState = RandomState;
    std::unique_ptr<TInstrument> FInstrument = std::make_unique<TInstrument>();
};
