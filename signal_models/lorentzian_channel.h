// lorentzian_channel.h - the read-back of a recording channel at a chosen
// density: each transition's response a Lorentzian pulse.
//
// One transition's read-back, t in bit periods from its peak, at the
// normalised density D = PW50 / T (kLowestDensity .. kHighestDensity):
//
//   h(t) = 1 / (1 + (2t / D)^2)                      LorentzianPulse(t, D)
//
// A transition in cell k with sign b (+1 or -1), moved `offset` bit periods
// late by jitter, adds to sample s
//
//   b * h((s - 10k - 85) / 10 - (c + offset))
//
// c being the centre of the target's transition response (TransitionCentre:
// 0.5, 1 and 1.5 bit periods for PR4, EPR4 and E2PR4), so that the pulse
// peaks where the ideal channel's pulse has its centre and the sampling
// instants s = 10m + 85 (5 mod 10) fall where the target's markers stand.
// h falls only as 1 / t^2 (at D = 4 it is still 0.06 eight bit periods
// away), so every transition reaches every sample: the read-back is summed
// over the whole span asked for, including the samples before 0 and from
// kWaveformLength on that an equaliser reads (kReadBackFirstSample ..).
//
//   static LorentzianPulseTable table;  // 260 KB: keep it off the stack
//   table.Fill(density, TransitionCentre(Target(target).transition));
//   ChannelTransition transitions[kBitCells];
//   int count = 0;
//   WalkTransitions([&](int start, float amplitude) {
//       transitions[count++] = {start / kSamplesPerBit, amplitude > 0 ? 1 : -1, 0.0};
//   });
//   double readBack[kReadBackLength];  // samples -310 .. 8309
//   LorentzianReadBack(table, {transitions, count}, kReadBackFirstSample, readBack);
//
// Bit-exact: every sample is the sum, in the list's order and from 0, of
// sign * h in double, h evaluated as LorentzianPulse evaluates it with the
// argument formed as above ((s - 10k - 85) / 10 divided, not multiplied by
// 0.1). The table holds h at every offset s - 10k the span can meet, from
// that same argument, so a transition without offset reads the very value
// a direct evaluation gives; a transition with an offset is evaluated
// directly at every sample. The vector kernels (channel_kernels.h) give the
// same bits as the portable one.
//
// The statistics of the channel for independent equiprobable bits: in NRZ
// form (levels a_k = +-1, a transition b_k = (a_k - a_{k-1}) / 2 where they
// differ) the read-back at sample 10m + 85 + phase is sum_k a_k q[m - k] with
//
//   q[n] = (h((10n + phase) / 10 - c) - h((10(n - 1) + phase) / 10 - c)) / 2
//
// (NrzResponse), which falls as 1 / n^3. Its autocorrelation
// rho(l) = sum over all n of q[n] q[n + l] has a closed form: with
// h(t) = a Im(1 / (t - i a)), a = D / 2, the sums over n are those of
// 1 / ((n - z)(n - z')), which the partial fractions of cot give exactly,
//
//   rho(l) = pi a^3 S (D^2 + 1 - 3 l^2) / ((l^2 + D^2)((l + 1)^2 + D^2)((l - 1)^2 + D^2))
//            + E (1/2 at l = 0, -1/4 at l = +-1, 0 elsewhere)
//   S = sinh(pi D) / (cosh(pi D) - cos(2 pi c')),
//   E = -(pi a)^2 / 2 * Re(1 / sin^2(pi (c' + i a)))
//
// for the samples at t = n - c' (NrzCorrelation; a phase p tenths late is
// c' = c - p / 10). Nothing of the slow tail is cut off, and the form
// takes no difference of nearly equal sums. NoisePower is the read-back's
// mean square for random bits, the mean of rho(0) over the ten phases of a
// bit period: the power to which a signal-to-noise ratio on this channel
// refers, the same for every target (the ten phases are the same set for
// every centre, so it is taken at c = 0).
//
// Plain C++, no Qt, built without floating-point contraction. Nothing here
// allocates.
#pragma once

#include "main_window/simulation/channel_model.h"
#include "signal_models/channel_transition.h"

#include <array>
#include <span>

constexpr double kLowestDensity = 0.5;
constexpr double kHighestDensity = 5.0;

// The samples beyond either end of the waveform that the widest equaliser
// (kMaxEqualiserTaps in equaliser.h, 31 bit periods to either side) reads.
constexpr int kReadBackMargin = 31 * kSamplesPerBit;
constexpr int kReadBackFirstSample = -kReadBackMargin;
constexpr int kReadBackLength = kWaveformLength + 2 * kReadBackMargin;

// h(t) at density D: u = t * (2 / D), then 1 / (1 + u * u).
double LorentzianPulse(double t, double density);

// The centre of a target's transition response, (coefficients - 1) / 2
// bit periods after its transition.
double TransitionCentre(std::span<const double> coefficients);

// q[n] above, for a phase of -5 .. 5 tenths of a bit period from the
// sampling instants.
double NrzResponse(int n, int phaseTenths, double centre, double density);

// rho(lag) above for the response sampled at t = n - centre.
double NrzCorrelation(int lag, double centre, double density);

// NrzResponse and NrzCorrelation in Real (double or long double, the two
// there are): the wider type for figures that are small differences of
// large sums, such as an equaliser's misequalisation.
template <typename Real> Real NrzResponseIn(int n, int phaseTenths, Real centre, Real density);
template <typename Real> Real NrzCorrelationIn(int lag, Real centre, Real density);
extern template double NrzResponseIn<double>(int, int, double, double);
extern template long double NrzResponseIn<long double>(int, int, long double, long double);
extern template double NrzCorrelationIn<double>(int, double, double);
extern template long double NrzCorrelationIn<long double>(int, long double, long double);

// The read-back's mean square for random bits at density D.
double NoisePower(double density);

// h at every offset s - 10k from a transition's cell to a sample of the
// read-back span, for one density and centre.
class LorentzianPulseTable {
public:
    static constexpr int kLowestOffset = kReadBackFirstSample - (kBitCells - 1) * kSamplesPerBit;
    static constexpr int kHighestOffset = kReadBackFirstSample + kReadBackLength - 1;
    static constexpr int kLength = kHighestOffset - kLowestOffset + 1;

    void Fill(double density, double centre);

    bool Filled() const { return FDensity > 0; }
    double Density() const { return FDensity; }
    double Centre() const { return FCentre; }
    // Indexed by the offset s - 10k itself (kLowestOffset .. kHighestOffset):
    // h there, and the argument's first part (s - 10k - 85) / 10.
    const double* Pulse() const { return FPulse.data() - kLowestOffset; }
    const double* Time() const { return FTime.data() - kLowestOffset; }

private:
    double FDensity = 0;
    double FCentre = 0;
    std::array<double, kLength> FPulse{};
    std::array<double, kLength> FTime{};
};

// readBack[i] = the read-back at sample firstSample + i of the transitions
// (cells 0 .. kBitCells - 1; each sample sums them in the list's order),
// for samples within kReadBackFirstSample .. kReadBackFirstSample +
// kReadBackLength - 1.
void LorentzianReadBack(const LorentzianPulseTable& table,
    std::span<const ChannelTransition> transitions, int firstSample, std::span<double> readBack);
