// deterministic_math.h - exp and log that give the same bits on every
// machine.
//
// The C library's exp and log may pick different code by the processor
// they run on (glibc's x86-64 libm has fused multiply-add variants), and
// their last bit may differ between versions; the Gaussian generator's
// accept tests and tables go through these instead, which use only IEEE
// additions, multiplications and divisions in a fixed order (the library
// is compiled with -ffp-contract=off), so an experiment's noise is the same
// bits everywhere. Both are within 2 units in the last place of the true
// value over the ranges below; neither is meant for speed beyond that of
// the library's.
//
//     double y = DeterministicExp(-0.5 * x * x);   // x finite, |argument| <= 708
//     double z = DeterministicLog(u);              // u > 0, normal
//
// Plain C++, no Qt.
#pragma once

namespace error_rate {

// e^x for -708 <= x <= 709.
double DeterministicExp(double x);

// The natural logarithm of a positive normal number.
double DeterministicLog(double x);

}  // namespace error_rate
