// instant_response.h - a channel's response at the sampling instants, in NRZ
// form, cut where what it leaves out is negligible.
//
// The detector's sample at instant m is y_m = sum_n r[n] a_(m-n) (plus
// noise) for the NRZ bits a = +-1. r is
//   ideal channel, phase 0   the target's NRZ form nrz[0 .. memory], exact;
//   ideal channel, phase p   (T(n + p) - T(n + p - 1)) / 2, T the target's
//                            transition response (TargetResponse) p bit
//                            periods off the instants;
//   Lorentzian               the equalised NRZ response EqualisedResponse
//                            at the phase, the taps as designed for phase 0.
// The last two never end: the ideal one falls as 1 / n^2 (PR4) to 1 / n^4
// (E2PR4) off the instants, the Lorentzian one as 1 / n^3. Both are
// examined over n = -kExaminedReach .. kExaminedReach and cut from the
// outside in, the smaller end first, while the energy of what is cut stays
// within kCutEnergy, counting beyond the examined span the bound
// |r[n]| <= |r[N]| N / |n| (r[N] the largest of the outermost 16 values):
// r[N]^2 N a side. That covers the slowest fall there is, the rounding of
// TargetResponse's float sums, which shrinks only as its terms do, 1 / n.
//
// Why an energy: the bits are independent and equiprobable, so what is cut
// adds to each sample a term of mean 0 and variance cutEnergy, like noise.
// Any rate the experiment can reach (down to 1e-9, 10^9 bits) needs a
// noise of variance at least d_min^2 / (4 * 6^2) >= 2 / 144 at the
// detector, so the cut's 1e-6 level^2 adds at most 7.2e-5 to the noise's
// variance, relatively, and changes a rate Q(x) at x <= 6 by at most
// x^2 / 2 * 7.2e-5 < 1.3e-3 of itself: a hundredth of the statistical
// error of a rate measured from 10^4 errors. (A bound on the worst case, the
// sum of |r| cut, would be met only by the one bit pattern that aligns
// every sign, and says nothing about a rate.) Kept: 7 to 30 values to
// either side on the Lorentzian channel (by density, target and phase), up
// to 41 (PR4), 12 (EPR4) and 8 (E2PR4) on the ideal channel off the
// instants.
//
// Plain C++, no Qt.
#pragma once

#include "channel_experiment/experiment_point.h"
#include "signal_models/equaliser.h"

#include <span>
#include <vector>

constexpr int kExaminedReach = 1024;
constexpr double kCutEnergy = 1e-6;

struct InstantResponse {
    int first = 0;               // the n of values[0]
    std::vector<double> values;  // r[first .. Last()]
    double cutEnergy = 0;        // what was left out, a bound as above

    int Last() const { return first + static_cast<int>(values.size()) - 1; }
};

// wide holds r[wideFirst ..]; its outermost values cut, the smaller end
// first, while the energy cut and beyond (the energy of r past wide's
// ends) stay within budget; at least one value stays.
InstantResponse CutResponse(
    std::span<const double> wide, int wideFirst, double budget, double beyond);

// The energy beyond wide's ends by the 1 / |n| bound above (wide centred
// on n = 0, kExaminedReach to either side).
double EnergyBeyond(std::span<const double> wide);

// r for the ideal channel (design null) or the Lorentzian channel (its
// equaliser), at phaseTenths (-5 .. 5) from the instants.
InstantResponse ChannelInstantResponse(
    const ExperimentChannel& channel, const EqualiserDesign* design, int phaseTenths);
