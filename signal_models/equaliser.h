// equaliser.h - a T-spaced FIR that shapes the Lorentzian read-back to a
// partial-response target, designed in closed form.
//
// The equaliser has N taps (odd, at most kMaxEqualiserTaps; the program
// offers 3 .. 63, kDefaultEqualiserTaps by default), centred: taps
// j = -L .. L, L = (N - 1) / 2, ten samples apart, applied at every sample:
//
//   z[s] = sum_j w_j r[s - 10j]
//
// Its taps minimise the mean square error between z at the sampling
// instants (s = 5 mod 10) and the target's ideal value for the same bits,
// for independent equiprobable bits and white noise of variance sigma^2 on
// every sample of r. In NRZ form (see lorentzian_channel.h) the read-back
// at instant m is sum_k a_k q[m - k] and the target's value
// d_m = sum_k a_k f[m - k], f = (1 - D)(1 + D)^n / 2 (NrzTarget: PR4
// (1, 0, -1) / 2, EPR4 (1, 1, -1, -1) / 2, E2PR4 (1, 2, 0, -2, -1) / 2;
// the ideal channel's levels at the instants are these sums). With unit
// variance bits the normal equations R w = p have
//
//   R_ij = rho(i - j) + sigma^2 delta_ij,   rho(l) = sum_n q[n] q[n + l]
//   p_i  = sum_n f[n] q[n - i]
//
// rho is taken for the lags 0 .. N - 1 the taps meet, each summed over all
// n: NrzCorrelation's closed form (the partial fractions of cot) is the
// infinite sum, so no tail of the 1 / n^3 response is left out. A sum cut
// at |n| <= M would leave out up to D^4 / (40 (M - 66)^5) of every entry,
// which the condition of R (up to 1e6, at D = 5 with 63 taps and no noise)
// and the 63 entries of a row turn into a relative change of the taps; to
// keep that below 1e-12 it would have to run some 27000 bit periods either
// way. With the closed form the taps carry only double rounding, about
// the condition of R times 1e-16 (the tests hold them to an independent
// design within that bound). p is a finite sum, since f is. The system is
// solved by Cholesky in double (cholesky.h).
//
// The design's figures, both at the instants:
//   misequalisation  the noiseless mean square error,
//                    E[d^2] - 2 w.p + w.R0.w with R0 = R without sigma^2
//   noiseGain        sum_j w_j^2, the factor on the noise's variance
//
//   const EqualiserDesign design = DesignEqualiser(
//       Target(target).transition, density, 21, NoisePower(density) / std::pow(10, snr / 10));
//   // readBack: the read-back from sample -ReadBackMargin() to
//   // 7999 + ReadBackMargin() (LorentzianReadBack), noise added to it
//   Equalise(design, readBack, equalised);  // equalised: samples 0 .. 7999
//
// EqualisedResponse gives the equalised NRZ response at the instants moved
// by a sampling phase, the taps kept as designed for phase 0: what the
// detector sees when the clock is off by that much.
//
// Plain C++, no Qt, bit-exact (built without contraction; Equalise's vector
// kernel gives the portable kernel's bits). Nothing here allocates.
#pragma once

#include "signal_models/lorentzian_channel.h"

#include <array>
#include <span>
#include <string>

constexpr int kMaxEqualiserTaps = 63;
constexpr int kLeastOfferedTaps = 3;
constexpr int kDefaultEqualiserTaps = 21;
static_assert(kMaxEqualiserTaps / 2 * kSamplesPerBit == kReadBackMargin);

// The longest target, in coefficients of its transition response.
constexpr int kMaxTargetCoefficients = 8;

struct EqualiserDesign {
    double density = 0;
    double centre = 0;  // the target's transition centre, bit periods
    int taps = 0;
    double noiseVariance = 0;
    // w_-L .. w_L in weights[0 .. taps - 1]
    std::array<double, kMaxEqualiserTaps> weights{};
    double misequalisation = 0;
    double noiseGain = 0;

    int Reach() const { return taps / 2; }
    // Samples the equaliser reads beyond either end of what it makes.
    int ReadBackMargin() const { return Reach() * kSamplesPerBit; }
    std::span<const double> Weights() const { return {weights.data(), static_cast<size_t>(taps)}; }
};

// The target's NRZ form: nrz[n] = (g[n] - g[n - 1]) / 2 for the transition
// response g = coefficients; nrz has one entry more than coefficients.
void NrzTarget(std::span<const double> coefficients, std::span<double> nrz);

// The design for a target (its transition response, Target(target).transition),
// a density, an odd number of taps (1 .. kMaxEqualiserTaps) and the noise
// variance on r (0 for the noiseless design).
EqualiserDesign DesignEqualiser(
    std::span<const double> targetCoefficients, double density, int taps, double noiseVariance);

// equalised[i] = z at the i-th sample after the first ReadBackMargin()
// samples of readBack; readBack has 2 * ReadBackMargin() samples more.
void Equalise(
    const EqualiserDesign& design, std::span<const double> readBack, std::span<double> equalised);

// response[i] = sum_j w_j q[n - j] for n = firstIndex + i, q sampled
// phaseTenths tenths of a bit period (-5 .. 5) after the instants: z at
// sample 10m + 85 + phaseTenths is sum_k a_k response[m - k].
void EqualisedResponse(
    const EqualiserDesign& design, int phaseTenths, int firstIndex, std::span<double> response);

// "equaliser taps N mse M noise_gain G": the design's taps, its
// misequalisation and its noise gain, M and G with seven significant digits.
std::string DescribeEqualiser(const EqualiserDesign& design);
