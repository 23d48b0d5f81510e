// equaliser.cpp - the closed-form design, the FIR over a waveform and the
// equalised response at a sampling phase.
#include "signal_models/equaliser.h"

#include "kernels/vector_support.h"
#include "signal_models/channel_kernels.h"
#include "signal_models/cholesky.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kMatrixSize = static_cast<size_t>(kMaxEqualiserTaps) * kMaxEqualiserTaps;

size_t Index(int i)
{
    return static_cast<size_t>(i);
}

// p_i = sum_n f[n] q[n - (i - L)], over the target's few coefficients.
double CrossCorrelation(std::span<const double> nrz, int tap, const EqualiserDesign& design)
{
    double sum = 0;
    for (int n = 0; n < static_cast<int>(nrz.size()); ++n)
        sum += nrz[Index(n)] * NrzResponse(n - tap, 0, design.centre, design.density);
    return sum;
}

// E[d^2] - 2 w.p + w.R0.w, each sum in index order. It is a small
// difference of terms of the order of E[d^2], and rounding in p and R0
// would show in it amplified by the taps' size, so p, R0 and the sums are
// taken in long double (x87's 64-bit significand on every x86-64).
double Misequalisation(std::span<const double> nrz, const EqualiserDesign& design)
{
    using Wide = long double;
    const Wide centre = design.centre, density = design.density;
    Wide power = 0;
    for (const double f : nrz)
        power += Wide{f} * Wide{f};
    std::array<Wide, kMaxEqualiserTaps> correlation{};
    for (int lag = 0; lag < design.taps; ++lag)
        correlation[Index(lag)] = NrzCorrelationIn(lag, centre, density);
    Wide linear = 0, quadratic = 0;
    for (int i = 0; i < design.taps; ++i) {
        const Wide w = design.weights[Index(i)];
        Wide cross = 0;
        for (int n = 0; n < static_cast<int>(nrz.size()); ++n)
            cross += Wide{nrz[Index(n)]}
                * NrzResponseIn(n - (i - design.Reach()), 0, centre, density);
        linear += w * cross;
        Wide row = 0;
        for (int j = 0; j < design.taps; ++j)
            row += correlation[Index(std::abs(i - j))] * Wide{design.weights[Index(j)]};
        quadratic += w * row;
    }
    return static_cast<double>(power - Wide{2} * linear + quadratic);
}

}  // namespace

void NrzTarget(std::span<const double> coefficients, std::span<double> nrz)
{
    assert(nrz.size() == coefficients.size() + 1);
    const size_t count = coefficients.size();
    for (size_t n = 0; n <= count; ++n) {
        const double now = n < count ? coefficients[n] : 0.0;
        const double before = n > 0 ? coefficients[n - 1] : 0.0;
        nrz[n] = 0.5 * (now - before);
    }
}

EqualiserDesign DesignEqualiser(
    std::span<const double> targetCoefficients, double density, int taps, double noiseVariance)
{
    assert(targetCoefficients.size() >= 2 && targetCoefficients.size() <= kMaxTargetCoefficients);
    assert(density >= kLowestDensity && density <= kHighestDensity);
    assert(taps >= 1 && taps <= kMaxEqualiserTaps && taps % 2 == 1);
    assert(noiseVariance >= 0 && std::isfinite(noiseVariance));
    EqualiserDesign design;
    design.density = density;
    design.centre = TransitionCentre(targetCoefficients);
    design.taps = taps;
    design.noiseVariance = noiseVariance;

    std::array<double, kMaxTargetCoefficients + 1> nrzStore{};
    const std::span<double> nrz(nrzStore.data(), targetCoefficients.size() + 1);
    NrzTarget(targetCoefficients, nrz);

    std::array<double, kMaxEqualiserTaps> correlation{}, cross{};
    std::array<double, kMatrixSize> matrix{};
    for (int lag = 0; lag < taps; ++lag)
        correlation[Index(lag)] = NrzCorrelation(lag, design.centre, density);
    for (int i = 0; i < taps; ++i) {
        for (int j = 0; j < taps; ++j)
            matrix[Index(i * taps + j)] = correlation[Index(std::abs(i - j))];
        matrix[Index(i * taps + i)] += noiseVariance;
        cross[Index(i)] = CrossCorrelation(nrz, i - design.Reach(), design);
    }
    const std::span<double> weights(design.weights.data(), Index(taps));
    std::copy(cross.begin(), cross.begin() + taps, weights.begin());
    // R0 is positive definite (the response's spectrum vanishes only at
    // isolated frequencies) and, over the densities and taps offered, far
    // enough from singular for double.
    [[maybe_unused]] const bool factored = CholeskyFactor(matrix, taps);
    assert(factored);
    CholeskySolve(matrix, taps, weights);

    design.misequalisation = Misequalisation(nrz, design);
    for (const double w : weights)
        design.noiseGain += w * w;
    return design;
}

void Equalise(
    const EqualiserDesign& design, std::span<const double> readBack, std::span<double> equalised)
{
    assert(design.taps > 0);
    assert(readBack.size() == equalised.size() + 2 * Index(design.ReadBackMargin()));
    static const auto kernel = CpuHasAvx() ? EqualiseAvx : EqualisePortable;
    kernel(design.weights.data(), design.taps, readBack.data(), equalised.data(),
        static_cast<int>(equalised.size()));
}

void EqualisedResponse(
    const EqualiserDesign& design, int phaseTenths, int firstIndex, std::span<double> response)
{
    assert(design.taps > 0);
    assert(phaseTenths >= -kSamplesPerBit / 2 && phaseTenths <= kSamplesPerBit / 2);
    for (size_t i = 0; i < response.size(); ++i) {
        const int n = firstIndex + static_cast<int>(i);
        double sum = 0;
        for (int j = 0; j < design.taps; ++j)
            sum += design.weights[Index(j)]
                * NrzResponse(n - (j - design.Reach()), phaseTenths, design.centre, design.density);
        response[i] = sum;
    }
}

std::string DescribeEqualiser(const EqualiserDesign& design)
{
    char line[96];
    std::snprintf(line, sizeof line, "equaliser taps %d mse %.7g noise_gain %.7g", design.taps,
        design.misequalisation, design.noiseGain);
    return line;
}
