#include "acoustic/spectrum.h"

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <memory>
#include <utility>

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
// Eigen's FFT keeps the plan (twiddles) of every size it has seen. Each
// thread keeps the plans of the last few sizes, one object per size, so a run
// of same-sized transforms pays for its plan once and memory stays bounded.
constexpr size_t kKeptPlans = 6;
struct Plans {
    bool half;
    std::vector<std::pair<size_t, std::unique_ptr<Eigen::FFT<double>>>> kept; // most recent last
    Eigen::FFT<double> &of(size_t n)
    {
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].first == n) {
                std::rotate(kept.begin() + long(i), kept.begin() + long(i) + 1, kept.end());
                return *kept.back().second;
            }
        if (kept.size() == kKeptPlans)
            kept.erase(kept.begin());
        auto fft = std::make_unique<Eigen::FFT<double>>();
        if (half)
            fft->SetFlag(Eigen::FFT<double>::HalfSpectrum);
        kept.emplace_back(n, std::move(fft));
        return *kept.back().second;
    }
};
Eigen::FFT<double> &realFft(size_t n)
{
    thread_local Plans plans{true, {}};
    return plans.of(n);
}
Eigen::FFT<double> &complexFft(size_t n)
{
    thread_local Plans plans{false, {}};
    return plans.of(n);
}

// The zero-padded input, kept per thread up to 4 MB (a 3 s sweep's run at
// 48 kHz: 2.8 MB): a fresh buffer of a long transform costs as much in page
// faults as the transform itself. Longer ones are made for the call.
constexpr size_t kKeptScratch = size_t(1) << 19; // doubles

template<typename T>
Spectrum forward(const T *x, size_t count, size_t n)
{
    thread_local std::vector<double> kept;
    std::vector<double> own;
    if (n <= kKeptScratch && kept.size() < n)
        kept.resize(n);
    std::vector<double> &padded = n <= kKeptScratch ? kept : (own.resize(n), own);
    const size_t used = std::min(count, n);
    std::copy(x, x + used, padded.begin());
    std::fill(padded.begin() + long(used), padded.begin() + long(n), 0.0);
    Spectrum out(n / 2 + 1);
    realFft(n).fwd(out.data(), padded.data(), Eigen::Index(n));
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
    std::vector<double> out(n);
    if (s.size() >= n / 2 + 1) { // read in place: the transform only reads bins 0 .. n/2
        realFft(n).inv(out.data(), s.data(), Eigen::Index(n));
        return out;
    }
    Spectrum in = s;
    in.resize(n / 2 + 1);
    realFft(n).inv(out.data(), in.data(), Eigen::Index(n));
    return out;
}

std::vector<std::complex<double>> complexForward(const std::vector<std::complex<double>> &x)
{
    std::vector<std::complex<double>> out(x.size());
    complexFft(x.size()).fwd(out.data(), x.data(), Eigen::Index(x.size()));
    return out;
}

std::vector<std::complex<double>> complexInverse(const std::vector<std::complex<double>> &x)
{
    std::vector<std::complex<double>> out(x.size());
    complexFft(x.size()).inv(out.data(), x.data(), Eigen::Index(x.size()));
    return out;
}

} // namespace kx::acoustic
