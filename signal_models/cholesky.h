// cholesky.h - solving a small symmetric positive definite system.
//
//   double a[n * n];   // row-major, only the lower triangle is read
//   if (!CholeskyFactor(a, n)) ...  // a's lower triangle now holds L, A = L L^T
//   CholeskySolve(a, n, b);         // b now holds A^-1 b
//
// In double, each sum in index order, so that the result is the same bits
// on every machine (the unit is built without contraction). For the
// equaliser's systems, at most 63 unknowns. Nothing here allocates.
#pragma once

#include <span>

// Factors in place; false, with a partly overwritten a, when a pivot is not
// positive (the matrix is not positive definite in double).
bool CholeskyFactor(std::span<double> a, int n);

// Solves L L^T x = b in place, with the factor CholeskyFactor left in a.
void CholeskySolve(std::span<const double> a, int n, std::span<double> b);
