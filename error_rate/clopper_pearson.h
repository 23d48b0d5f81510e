// clopper_pearson.h - the exact confidence interval of an error rate.
//
// Clopper and Pearson's interval for k errors in n bits: the rates p at
// which seeing k or more errors (for the low bound), or k or fewer (for the
// high bound), has probability (1 - confidence) / 2. Its bounds are
// quantiles of beta distributions, computed by Boost.Math's ibeta_inv:
//     low  = I^-1(alpha/2; k, n - k + 1)      (0 when k = 0)
//     high = I^-1(1 - alpha/2; k + 1, n - k)  (1 when k = n)
// with alpha = 1 - confidence. It is exact (never narrower than the
// confidence asks for), the usual choice for rates from few errors.
//
//     const RateInterval ci = ClopperPearson(errors, bits);   // 95 %
//
// Plain C++, no Qt.
#pragma once

#include <cstdint>

namespace error_rate {

struct RateInterval {
    double low = 0;
    double high = 1;
};

// errors <= bits; 0 < confidence < 1. No bits give the whole [0, 1].
RateInterval ClopperPearson(uint64_t errors, uint64_t bits, double confidence = 0.95);

}  // namespace error_rate
