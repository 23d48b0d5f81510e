// lorentzian_channel.cpp - the Lorentzian pulse, its table and the read-back
// of a waveform's transitions.
#include "signal_models/lorentzian_channel.h"

#include "kernels/vector_support.h"
#include "signal_models/channel_kernels.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace {

// The argument's first part, (offset - 85) / 10 bit periods, as every
// evaluation of the read-back forms it.
template <typename Real = double> Real OffsetTime(int offset)
{
    // The subtraction is exact in int, so the division is the only rounding: offset 85 gives 0,
    // offset 80 gives -0.5.
    return static_cast<Real>(offset - kPulseOrigin) / static_cast<Real>(kSamplesPerBit);
}

template <typename Real> Real PulseIn(Real t, Real density)
{
    // The factor 2 / density is formed first, as LorentzianReadBack forms it for its kernel;
    // another grouping could change the last bit. At t = density / 2, u is 1 and the pulse is at
    // half its height.
    const Real u = t * (Real{2} / density);
    return Real{1} / (Real{1} + u * u);
}

}  // namespace

double LorentzianPulse(double t, double density)
{
    return PulseIn(t, density);
}

double TransitionCentre(std::span<const double> coefficients)
{
    assert(!coefficients.empty());
    return static_cast<double>(coefficients.size() - 1) / 2.0;
}

// A transition in cell k seen at sample 10(k + n) + 85 + phase: the offset
// from its cell is 10n + 85 + phase.
template <typename Real> Real NrzResponseIn(int n, int phaseTenths, Real centre, Real density)
{
    assert(phaseTenths >= -kSamplesPerBit / 2 && phaseTenths <= kSamplesPerBit / 2);
    const int offset = kSamplesPerBit * n + kPulseOrigin + phaseTenths;
    const Real now = PulseIn(OffsetTime<Real>(offset) - centre, density);
    // A level counts +1/2 in the transition that begins its cell and -1/2 in the one that ends it,
    // whose offset to the same sample is one bit period less. With centre 0.5, density 2 and phase
    // 0, n = 0, 1, 2 give 0.246, 0 and -0.246.
    const Real before = PulseIn(OffsetTime<Real>(offset - kSamplesPerBit) - centre, density);
    return Real{0.5} * (now - before);
}

template <typename Real> Real NrzCorrelationIn(int lag, Real centre, Real density)
{
    assert(density > 0);
    // The autocorrelation is even in the lag, so only l = 0 and l = 1 need the extra term below.
    const int l = std::abs(lag);
    const auto pi = static_cast<Real>(3.141592653589793238462643383279502884L);
    const Real a = density / Real{2};
    const Real d2 = density * density;
    // For a density above 0 the cosh exceeds 1 and the cosine does not, so the denominator stays
    // positive; at density 0 with a whole-number centre it would be 0.
    const Real spread
        = std::sinh(pi * density) / (std::cosh(pi * density) - std::cos(Real{2} * pi * centre));
    const Real l2 = static_cast<Real>(l) * static_cast<Real>(l);
    const Real above = static_cast<Real>(l + 1) * static_cast<Real>(l + 1);
    const Real below = static_cast<Real>(l - 1) * static_cast<Real>(l - 1);
    const Real smooth = pi * a * a * a * spread * (d2 + Real{1} - Real{3} * l2)
        / ((l2 + d2) * (above + d2) * (below + d2));
    if (l > 1)
        return smooth;
    // Re(1 / sin^2(x + iy)) = (sin^2 x cosh^2 y - cos^2 x sinh^2 y) / (sin^2 x + sinh^2 y)^2
    const Real x = pi * centre, y = pi * a;
    const Real sin2 = std::sin(x) * std::sin(x), cos2 = std::cos(x) * std::cos(x);
    const Real sinh2 = std::sinh(y) * std::sinh(y), cosh2 = std::cosh(y) * std::cosh(y);
    const Real real = (sin2 * cosh2 - cos2 * sinh2) / ((sin2 + sinh2) * (sin2 + sinh2));
    const Real edge = -(pi * a) * (pi * a) / Real{2} * real;
    // The extra term's weights over the lags -1, 0 and 1 are -1/4, 1/2 and -1/4, which cancel in a
    // sum over all lags.
    return l == 0 ? smooth + edge / Real{2} : smooth - edge / Real{4};
}

// The template bodies are in this source file, so other files link against these instantiations; a
// further Real type needs its own here.
template double NrzResponseIn<double>(int, int, double, double);
template long double NrzResponseIn<long double>(int, int, long double, long double);
template double NrzCorrelationIn<double>(int, double, double);
template long double NrzCorrelationIn<long double>(int, long double, long double);

double NrzResponse(int n, int phaseTenths, double centre, double density)
{
    return NrzResponseIn(n, phaseTenths, centre, density);
}

double NrzCorrelation(int lag, double centre, double density)
{
    return NrzCorrelationIn(lag, centre, density);
}

double NoisePower(double density)
{
    assert(density >= kLowestDensity && density <= kHighestDensity);
    double sum = 0;
    // Phase +5 is left out because it is phase -5 of the next bit period and would count twice.
    // The cast comes before the division, since in int each of these quotients would be 0.
    for (int phase = -kSamplesPerBit / 2; phase < kSamplesPerBit / 2; ++phase)
        sum += NrzCorrelation(0, static_cast<double>(-phase) / kSamplesPerBit, density);
    return sum / static_cast<double>(kSamplesPerBit);
}

void LorentzianPulseTable::Fill(double density, double centre)
{
    assert(density >= kLowestDensity && density <= kHighestDensity);
    FDensity = density;
    FCentre = centre;
    for (int offset = kLowestOffset; offset <= kHighestOffset; ++offset) {
        const double time = OffsetTime(offset);
        const auto at = static_cast<size_t>(offset - kLowestOffset);
        // The time is kept without the centre, so that a moved transition can subtract centre plus
        // its own offset; the pulse beside it already has the centre taken off.
        FTime[at] = time;
        FPulse[at] = LorentzianPulse(time - centre, density);
    }
}

void LorentzianReadBack(const LorentzianPulseTable& table,
    std::span<const ChannelTransition> transitions, int firstSample, std::span<double> readBack)
{
    assert(table.Filled());
    assert(firstSample >= kReadBackFirstSample);
    assert(
        firstSample + static_cast<int>(readBack.size()) <= kReadBackFirstSample + kReadBackLength);
#ifndef NDEBUG
    for (const ChannelTransition& transition : transitions)
        assert(transition.cell >= 0 && transition.cell < kBitCells
            && (transition.sign == 1 || transition.sign == -1) && std::isfinite(transition.offset));
#endif
    // The processor is asked once, at the first call, and the choice then holds for the whole run.
    static const auto kernel = CpuHasAvx() ? ReadBackAvx : ReadBackPortable;
    const ReadBackTables tables{table.Pulse(), table.Time(), table.Centre(), 2.0 / table.Density()};
    kernel(tables, transitions.data(), static_cast<int>(transitions.size()), firstSample,
        readBack.data(), static_cast<int>(readBack.size()));
}
