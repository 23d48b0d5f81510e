// noise.cpp - the noise generator and the noise step after each synthesis.
#include "signal_models/noise.h"

#include "main_window/simulation/channel_model.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

namespace {
constexpr uint64_t kPcgMultiplier = 6364136223846793005ULL;

// SplitMix64's finaliser: a bijection of the 64-bit words that spreads
// neighbouring keys over the whole seed space.
constexpr uint64_t Mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

// Mix is a bijection, so distinct keys give distinct seeds, and the key 1
// gives kSeed: the generators of the program's own start are those it always
// had.
uint64_t GaussianNoise::KeyedSeed(uint32_t key)
{
    return kSeed ^ Mix(key) ^ Mix(1);
}

GaussianNoise::GaussianNoise(uint64_t seed, uint64_t stream) : FIncrement((stream << 1) | 1)
{
    (void)NextBits();
    FState += seed;
    (void)NextBits();
}

// PCG32, XSH-RR output.
uint32_t GaussianNoise::NextBits()
{
    const uint64_t old = FState;
    FState = old * kPcgMultiplier + FIncrement;
    const auto shifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<uint32_t>(old >> 59);
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

double GaussianNoise::NextUniform()
{
    const uint64_t high = NextBits() >> 5;                                             // 27 bits
    const uint64_t low = NextBits() >> 6;                                              // 26 bits
    const double unit = static_cast<double>((high << 26) | low) / 9007199254740992.0;  // 2^53
    return 2.0 * unit - 1.0;
}

// Each accepted pair of uniforms gives two deviates; the second is kept
// for the next call.
double GaussianNoise::Next()
{
    if (FHasSpare) {
        FHasSpare = false;
        return FSpare;
    }
    double u, v, s;
    do {
        u = NextUniform();
        v = NextUniform();
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double factor = std::sqrt(-2.0 * std::log(s) / s);
    FSpare = v * factor;
    FHasSpare = true;
    return u * factor;
}

double MeanSquare(std::span<const float> signal)
{
    double sum = 0;
    for (const float v : signal)
        sum += static_cast<double>(v) * static_cast<double>(v);
    return signal.empty() ? 0.0 : sum / static_cast<double>(signal.size());
}

void AddNoise(std::span<float> signal, double snrDb, GaussianNoise& noise)
{
    const double sigma = std::sqrt(MeanSquare(signal) / std::pow(10.0, snrDb / 10.0));
    for (float& v : signal)
        v = static_cast<float>(static_cast<double>(v) + sigma * noise.Next());
}

void WaveformNoise::Apply(bool limit)
{
    assert(!snrDb || (*snrDb >= kLowestSnrDb && *snrDb <= kHighestSnrDb));
    FWaveformSnrDb = snrDb;
    FOwnCopies = FWaveformSnrDb || limit;
    if (!FOwnCopies)
        return;
    std::copy(std::begin(Waveform), std::end(Waveform), FNoiseless);
    if (FWaveformSnrDb)
        AddNoise(Waveform, *snrDb, generator);
    std::copy(std::begin(Waveform), std::end(Waveform), FUnlimited);
    for (float& v : Waveform)
        v = std::clamp(v, kLowestShownValue, kHighestShownValue);
}

const float* WaveformNoise::Noiseless() const
{
    return FOwnCopies ? FNoiseless : Waveform;
}

const float* WaveformNoise::Unlimited() const
{
    return FOwnCopies ? FUnlimited : Waveform;
}
