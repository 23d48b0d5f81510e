// noise.h - white Gaussian noise on the read-back signal.
//
// GaussianNoise draws normal deviates (mean 0, variance 1) from a generator
// of its own, a PCG32, by Marsaglia's polar method: the sequence is the same
// at every run with the same seed, and drawing it never touches NextRandom,
// so the transitions and trace positions of a run are those of the same run
// without noise. Each tool draws from a stream of its own (the increment of
// the PCG), all keyed by the program's seed (--seed, 1 by default):
// KeyedSeed gives kSeed itself for the key 1, so the program's own start
// draws the deviates it always drew, and every other key a seed of its own.
//
// WaveformNoise is the noise setting of the waveforms to come and what it
// did to the current one: its Apply, called right after each
// SynthesizeWaveform, adds noise when the setting asks for it. Waveform then
// holds the noisy signal limited to the values the picture has rows for
// (SampleRow of them lies in 0 .. 399, since the raster routines do not
// clip), like a scope's screen; the noisy signal before that limit and the
// noiseless one are kept for the eye opening. Nothing here allocates.
//
// Plain C++, no Qt, built bit-exact like the channel model.
#pragma once

#include "main_window/simulation/channel_model.h"

#include <cstdint>
#include <optional>
#include <span>

class GaussianNoise {
public:
    static constexpr uint64_t kSeed = 0x853c49e6748fea9bULL;
    static constexpr uint64_t kStream = 0xda3e39cb94b95bdbULL;

    explicit GaussianNoise(uint64_t seed = kSeed, uint64_t stream = kStream);

    // The seed of the generators for the program's seed key: kSeed for 1,
    // and a different seed for every other key.
    static uint64_t KeyedSeed(uint32_t key);

    double Next();

private:
    uint32_t NextBits();
    double NextUniform();  // in [-1, 1), 53 bits

    uint64_t FState = 0;
    uint64_t FIncrement = 0;
    double FSpare = 0;
    bool FHasSpare = false;
};

// Mean of the squares, summed in double in index order.
double MeanSquare(std::span<const float> signal);

// Adds to every sample noise of variance MeanSquare(signal) / 10^(snrDb / 10),
// each sum formed in double and rounded to float once: snrDb is
// 10 log10(P / variance), P the mean square of the noiseless signal.
void AddNoise(std::span<float> signal, double snrDb, GaussianNoise& noise);

// The signal-to-noise ratios the noise can carry. A float sample's 24-bit
// significand rounds it with an error of up to 2^-24 of its value, a
// rounding noise some 150 dB below the signal: at 150 dB the noise is no
// stronger than that, and above it the waveform cannot carry it apart from
// its own rounding. At -30 dB the noise's standard deviation is 32 times the
// signal's root mean square (49 signal levels for E2PR4) and nine samples in
// ten already lie beyond the picture's rows: lower ratios show nothing new,
// and below about -750 dB the samples overflow to infinities.
constexpr double kLowestSnrDb = -30;
constexpr double kHighestSnrDb = 150;

// The values Waveform may hold with noise: SampleRow maps them onto rows 0
// to 399 (lowest is row 0, highest the last float below 5, row 399).
constexpr float kLowestShownValue = -5.0f;
constexpr float kHighestShownValue = 4.9999995f;

class WaveformNoise {
public:
    // Signal-to-noise ratio in dB of the noise on waveforms still to come,
    // kLowestSnrDb to kHighestSnrDb; empty: no noise (the default).
    std::optional<double> snrDb;

    // The generator of the program's seed key (GaussianNoise::KeyedSeed).
    void Seed(uint32_t key)
    {
        generator = GaussianNoise(GaussianNoise::KeyedSeed(key), GaussianNoise::kStream);
    }

    // When snrDb is set, adds noise to Waveform as described above;
    // otherwise leaves it untouched, unless limit asks for the picture's
    // limit and the copies also without noise: for a waveform (a jittered
    // one) that may stray past the rows.
    void Apply(bool limit);
    // The signal-to-noise ratio of the noise on the current Waveform; empty
    // when it has none.
    std::optional<double> WaveformSnrDb() const { return FWaveformSnrDb; }
    // The current waveform's 8000 samples without its noise, and with its
    // noise before the picture's limit; both are Waveform itself when it
    // has none.
    const float* Noiseless() const;
    const float* Unlimited() const;

    // The generator; it runs on across waveforms.
    GaussianNoise generator;

private:
    float FNoiseless[kWaveformLength] = {};
    float FUnlimited[kWaveformLength] = {};
    std::optional<double> FWaveformSnrDb;
    bool FOwnCopies = false;  // FNoiseless and FUnlimited hold the current waveform
};
