// target_stream.h - the three partial-response targets and random bits sent
// through one of them, with Gaussian noise: what the detection tests decode.
//
// The samples are the target's convolution of the NRZ bits, formed here
// from the definition (not through the trellis), in double and rounded to
// float with the noise added.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

struct TestTarget {
    const char* name;
    std::vector<double> g;  // NRZ coefficients, g_0 first
    double minDistance2;    // the smallest error event's squared distance, level units
    double power;           // mean square of the noiseless samples of random bits
};

inline const std::vector<TestTarget> kTestTargets = {
    {"PR4", {0.5, 0.0, -0.5}, 2.0, 0.5},
    {"EPR4", {0.5, 0.5, -0.5, -0.5}, 4.0, 1.0},
    {"E2PR4", {0.5, 1.0, 0.0, -1.0, -0.5}, 6.0, 2.5},
};

// The noise's standard deviation at a signal-to-noise ratio in dB.
inline double NoiseSigma(const TestTarget& target, double snrDb)
{
    return std::sqrt(target.power / std::pow(10.0, snrDb / 10.0));
}

struct TargetStream {
    std::vector<uint8_t> history;  // the bits before the first, oldest first
    std::vector<uint8_t> bits;     // sent, 1 for a = +1
    std::vector<double> clean;     // their noiseless samples
    std::vector<float> samples;    // with the noise
};

// y_n = sum g_i a_(n-i) for the bits, after `history` (g.size() - 1 bits,
// the first of them the oldest) that precede the first.
inline std::vector<double> CleanSamples(const std::vector<double>& g,
    const std::vector<uint8_t>& history, const std::vector<uint8_t>& bits)
{
    std::vector<uint8_t> all = history;
    all.insert(all.end(), bits.begin(), bits.end());
    std::vector<double> clean(bits.size());
    for (std::size_t n = 0; n < bits.size(); ++n) {
        double sum = 0;
        for (std::size_t i = 0; i < g.size(); ++i)
            sum += g[i] * (all[n + history.size() - i] ? 1.0 : -1.0);
        clean[n] = sum;
    }
    return clean;
}

inline TargetStream MakeStream(const std::vector<double>& g, const std::vector<uint8_t>& history,
    const std::vector<uint8_t>& bits, double sigma, uint32_t seed)
{
    TargetStream stream{history, bits, CleanSamples(g, history, bits), {}};
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (double y : stream.clean)
        stream.samples.push_back(static_cast<float>(sigma > 0 ? y + noise(random) : y));
    return stream;
}

inline std::vector<uint8_t> RandomBits(std::size_t count, std::mt19937& random)
{
    std::vector<uint8_t> bits(count);
    for (uint8_t& b : bits)
        b = uint8_t(random() & 1);
    return bits;
}

// Random bits after random history bits, with noise of the given deviation.
inline TargetStream RandomStream(
    const std::vector<double>& g, std::size_t count, double sigma, uint32_t seed)
{
    std::mt19937 random(seed);
    const std::vector<uint8_t> history = RandomBits(g.size() - 1, random);
    return MakeStream(g, history, RandomBits(count, random), sigma, seed + 1);
}
