#include "acoustic/spectrum.h"

#include <unsupported/Eigen/FFT>

#include <algorithm>

namespace kx::acoustic {

size_t fastSize(size_t n)
{
    n = std::max<size_t>(n, 2);
    for (size_t m = n + (n & 1);; m += 2) {
        size_t r = m;
        for (size_t p : {2, 3, 5})
            while (r % p == 0)
                r /= p;
        if (r == 1)
            return m;
    }
}

namespace {
template<typename T>
Spectrum forward(const T *x, size_t count, size_t n)
{
    std::vector<double> padded(n, 0.0);
    std::copy(x, x + std::min(count, n), padded.begin());
    Eigen::FFT<double> fft;
    fft.SetFlag(Eigen::FFT<double>::HalfSpectrum);
    Spectrum out(n / 2 + 1);
    fft.fwd(out.data(), padded.data(), Eigen::Index(n));
    return out;
}
} // namespace

Spectrum realForward(const double *x, size_t count, size_t n)
{
    return forward(x, count, n);
}

Spectrum realForward(const float *x, size_t count, size_t n)
{
    return forward(x, count, n);
}

std::vector<double> realInverse(const Spectrum &s, size_t n)
{
    Spectrum in = s;
    in.resize(n / 2 + 1);
    Eigen::FFT<double> fft;
    fft.SetFlag(Eigen::FFT<double>::HalfSpectrum);
    std::vector<double> out(n);
    fft.inv(out.data(), in.data(), Eigen::Index(n));
    return out;
}

std::vector<std::complex<double>> complexForward(const std::vector<std::complex<double>> &x)
{
    Eigen::FFT<double> fft;
    std::vector<std::complex<double>> out(x.size());
    fft.fwd(out.data(), x.data(), Eigen::Index(x.size()));
    return out;
}

std::vector<std::complex<double>> complexInverse(const std::vector<std::complex<double>> &x)
{
    Eigen::FFT<double> fft;
    std::vector<std::complex<double>> out(x.size());
    fft.inv(out.data(), x.data(), Eigen::Index(x.size()));
    return out;
}

} // namespace kx::acoustic
