// error_rate_theory.h - the error rate a maximum-likelihood detector reaches
// on the ideal channel at high SNR: Q(d_min / 2 sigma).
//
// The noise's variance is P / 10^(SNR / 10), P the mean square of the
// target's noiseless samples for independent equiprobable bits, which is the
// sum of the squares of its NRZ response (0.5, 1 and 2.5 for PR4, EPR4 and
// E2PR4); d_min^2 is the target's (targets.h). The estimate counts only the
// nearest error events, so it is a line the measured rates approach from
// above as the SNR grows, not a bound.
//
// Plain C++, no Qt.
#pragma once

#include "main_window/simulation/targets.h"

// Q(x): the probability that a standard normal variable exceeds x.
double GaussianTail(double x);

// P, the target's mean signal power in its level units.
double TargetSignalPower(PartialResponseTarget target);

// Q(sqrt(dMin2) / (2 sigma)) with sigma^2 = P / 10^(snrDb / 10).
double TheoreticalErrorRate(PartialResponseTarget target, double snrDb);
