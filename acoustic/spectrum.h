// Real-signal FFTs for the acoustic measurements: Eigen's FFT module
// (kissfft inside), sizes of the form 2^a 3^b 5^c. No widgets.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace kx::acoustic {

using Spectrum = std::vector<std::complex<double>>; // bins 0 .. n/2 of an n-point real transform

// The smallest even size >= n whose only prime factors are 2, 3 and 5.
size_t fastSize(size_t n);

// Forward transform of `x` zero-padded (or cut) to n points (n even): n/2 + 1 bins.
Spectrum realForward(const double *x, size_t count, size_t n);
Spectrum realForward(const float *x, size_t count, size_t n);
// Inverse of an n/2 + 1 bin spectrum: n real samples (scaled so that
// realInverse(realForward(x)) == x).
std::vector<double> realInverse(const Spectrum &s, size_t n);
// Complex transforms of n points (inverse scaled by 1/n).
std::vector<std::complex<double>> complexForward(const std::vector<std::complex<double>> &x);
std::vector<std::complex<double>> complexInverse(const std::vector<std::complex<double>> &x);

} // namespace kx::acoustic
