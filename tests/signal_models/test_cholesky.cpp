// The Cholesky solve: a system of known condition to within the method's
// backward error, and matrices that are not positive definite refused.
#include "signal_models/cholesky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The second-difference matrix (2 on the diagonal, -1 beside it), whose
// eigenvalues 2 - 2 cos(k pi / (n + 1)) give its condition, with a
// solution of alternating signs. The computed solution of a backward
// stable solve is within condition * 4n(3n + 1) roundings of the exact one.
TEST(Cholesky, SolvesWithinItsBackwardErrorTimesTheCondition)
{
    const double pi = 3.141592653589793;
    for (const int n : {1, 2, 7, 63}) {
        std::vector<double> a(static_cast<size_t>(n * n), 0.0), x(static_cast<size_t>(n)), b(x);
        for (int i = 0; i < n; ++i) {
            a[static_cast<size_t>(i * n + i)] = 2;
            if (i > 0)
                a[static_cast<size_t>(i * n + i - 1)] = a[static_cast<size_t>((i - 1) * n + i)]
                    = -1;
            x[static_cast<size_t>(i)] = i % 2 == 0 ? 1.0 + i : -0.5 * i;
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                b[static_cast<size_t>(i)]
                    += a[static_cast<size_t>(i * n + j)] * x[static_cast<size_t>(j)];
        ASSERT_TRUE(CholeskyFactor(a, n));
        CholeskySolve(a, n, b);
        const double condition
            = (2 - 2 * std::cos(n * pi / (n + 1))) / (2 - 2 * std::cos(pi / (n + 1)));
        double error = 0, norm = 0;
        for (int i = 0; i < n; ++i) {
            const double d = b[static_cast<size_t>(i)] - x[static_cast<size_t>(i)];
            error += d * d;
            norm += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i)];
        }
        EXPECT_LE(std::sqrt(error),
            condition * 4 * n * (3 * n + 1) * std::numeric_limits<double>::epsilon()
                * std::sqrt(norm))
            << n;
    }
}

TEST(Cholesky, RefusesWhatIsNotPositiveDefinite)
{
    std::vector<double> indefinite{1, 2, 2, 1}, singular{1, 1, 1, 1}, negative{-4};
    EXPECT_FALSE(CholeskyFactor(indefinite, 2));
    EXPECT_FALSE(CholeskyFactor(singular, 2));
    EXPECT_FALSE(CholeskyFactor(negative, 1));
    std::vector<double> four{4}, two{2};
    ASSERT_TRUE(CholeskyFactor(four, 1));
    CholeskySolve(four, 1, two);
    EXPECT_EQ(two[0], 0.5);
}

}  // namespace
