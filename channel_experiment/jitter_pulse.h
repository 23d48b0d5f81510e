// jitter_pulse.h - what moving one transition does to the samples: the
// change of its read-back at the instants near it.
//
// A transition at bit k (a_k != a_(k-1)) of sign b = a_k, moved d bit periods
// late by jitter, changes the read-back at instant k + n by
//
//   b * (P(t_n - d) - P(t_n)),   n = -Reach() .. Reach()
//
// with, at a sampling phase p (tenths / 10 bit periods):
//   ideal channel  P = the target's transition response T (TargetResponse),
//                  t_n = n + p: the change is on the detector's samples;
//   Lorentzian     P = h (LorentzianPulse at the density), t_n = n + p - c
//                  as NrzResponse forms it, c the target's transition
//                  centre: the change is on the read-back at the instants,
//                  and the equaliser's taps carry it to the samples.
// A transition without a move changes nothing, exactly.
//
// Where it is cut: to first order in d the change is -d P'(t_n), so for
// independent bits (E b^2 = 1/2) and moves of variance sigma^2 what lies
// beyond the reach adds a term of variance 1/2 sum (P(t_n - sigma) -
// P(t_n))^2 over the cut n, times at most (sum |w_j|)^2 through an
// equaliser. The reach is the smallest that keeps this within kCutEnergy
// (instant_response.h says why that is negligible), examined over
// kExaminedReach and bounded beyond it as there. T' falls as 1 / n^2 (PR4)
// and faster, h' as 1 / n^3: at 15 % jitter the reach is 19 for PR4, 6 to
// 7 for EPR4 and E2PR4 on the ideal channel, and 6 (D = 0.5) to 51 (D = 5)
// on the Lorentzian channel.
//
// Plain C++, no Qt.
#pragma once

#include "channel_experiment/experiment_point.h"
#include "signal_models/equaliser.h"

#include <span>
#include <vector>

class JitterPulse {
public:
    JitterPulse() = default;
    // sigma: the moves' standard deviation in bit periods (> 0); design:
    // the Lorentzian channel's equaliser (null on the ideal channel).
    JitterPulse(const ExperimentChannel& channel, const EqualiserDesign* design, int phaseTenths,
        double sigma);

    int Reach() const { return FReach; }
    // The change at offset n (|n| <= Reach()) of a move by shift, for b = +1.
    double Change(int n, double shift) const
    {
        const size_t i = static_cast<size_t>(n + FReach);
        return Pulse(FTime[i] - shift) - FStill[i];
    }
    double CutEnergy() const { return FCutEnergy; }

private:
    double Pulse(double t) const;
    // t_n and P(t_n) for n = -reach .. reach (kExaminedReach while the reach
    // is found).
    void Tabulate(int reach);

    bool FIdeal = true;
    std::span<const double> FCoefficients;
    double FDensity = 0;
    double FCentre = 0;
    int FPhaseTenths = 0;
    int FReach = 0;
    double FCutEnergy = 0;
    std::vector<double> FTime, FStill;
};
