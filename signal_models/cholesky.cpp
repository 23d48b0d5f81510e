// cholesky.cpp - the factor and the two triangular solves.
#include "signal_models/cholesky.h"

#include <cassert>
#include <cmath>

namespace {

// Row-major index, widened to size_t before multiplying so the product is not formed in int.
size_t At(int row, int column, int n)
{
    return static_cast<size_t>(row) * static_cast<size_t>(n) + static_cast<size_t>(column);
}

}  // namespace

bool CholeskyFactor(std::span<double> a, int n)
{
    assert(n > 0 && a.size() >= static_cast<size_t>(n) * static_cast<size_t>(n));
    // Column j needs only the finished columns k < j, so L can replace A in place. For A = (4; 2,
    // 5) the columns give L = (2; 1, 2).
    for (int j = 0; j < n; ++j) {
        double pivot = a[At(j, j, n)];
        for (int k = 0; k < j; ++k)
            pivot -= a[At(j, k, n)] * a[At(j, k, n)];
        // Written as a negation so that a NaN pivot is refused too, before the square root and the
        // divisions by it.
        if (!(pivot > 0))
            return false;
        const double diagonal = std::sqrt(pivot);
        a[At(j, j, n)] = diagonal;
        for (int i = j + 1; i < n; ++i) {
            double v = a[At(i, j, n)];
            for (int k = 0; k < j; ++k)
                v -= a[At(i, k, n)] * a[At(j, k, n)];
            a[At(i, j, n)] = v / diagonal;
        }
    }
    return true;
}

void CholeskySolve(std::span<const double> a, int n, std::span<double> b)
{
    assert(n > 0 && b.size() >= static_cast<size_t>(n));
    // Forward pass, L y = b: the entries before i already hold y. With that L, b = (8, 8) becomes
    // (4, 2).
    for (int i = 0; i < n; ++i) {
        double v = b[static_cast<size_t>(i)];
        for (int k = 0; k < i; ++k)
            v -= a[At(i, k, n)] * b[static_cast<size_t>(k)];
        b[static_cast<size_t>(i)] = v / a[At(i, i, n)];
    }
    // Backward pass, L^T x = y, from the last unknown up. L^T is read as column i of the lower
    // triangle, since the factor never writes the upper one. Here (4, 2) becomes (1.5, 1).
    for (int i = n - 1; i >= 0; --i) {
        double v = b[static_cast<size_t>(i)];
        for (int k = i + 1; k < n; ++k)
            v -= a[At(k, i, n)] * b[static_cast<size_t>(k)];
        b[static_cast<size_t>(i)] = v / a[At(i, i, n)];
    }
}
