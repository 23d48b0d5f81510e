// clopper_pearson.cpp - the interval's bounds through Boost.Math.
//
// Boost's default policy evaluates double arguments in long double and
// rounds the result to double once; the bounds are written to 6 significant
// digits, far coarser than any last-bit difference a library version could
// make. A domain error cannot occur for the arguments asserted here.
#include "error_rate/clopper_pearson.h"

#include <boost/math/special_functions/beta.hpp>

#include <cassert>

namespace error_rate {

RateInterval ClopperPearson(uint64_t errors, uint64_t bits, double confidence)
{
    assert(errors <= bits);
    assert(confidence > 0 && confidence < 1);
    RateInterval interval;
    if (bits == 0)
        return interval;
    const double alpha = 1 - confidence;
    const auto k = static_cast<double>(errors);
    const auto n = static_cast<double>(bits);
    if (errors > 0)
        interval.low = boost::math::ibeta_inv(k, n - k + 1, alpha / 2);
    if (errors < bits)
        interval.high = boost::math::ibeta_inv(k + 1, n - k, 1 - alpha / 2);
    return interval;
}

}  // namespace error_rate
