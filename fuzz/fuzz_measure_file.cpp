// Feeds measurement, target and calibration files to their reader (the whole
// input is the file's text). Checked: a refused text names a line that exists
// (or line 0 for a file with too few points, the only whole-file reason) and
// leaves the curve as it was; an accepted curve has positive, finite, rising
// frequencies, finite levels within range and at least ten points in
// 20 Hz .. 20 kHz, and smoothing and normalising it keep every level finite.
#include "fuzz/fuzz_check.h"
#include "measure/curve.h"

#include <cmath>
#include <cstdlib>

using namespace kx::measure;

using kx::fuzz::check;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    Curve c;
    c.freq = {1.0};
    c.db = {-7.0};
    Refusal why;
    if (!parseCurve(text, c, &why)) {
        check(c.freq == std::vector<double>{1.0} && c.db == std::vector<double>{-7.0});
        check(!why.what.isEmpty());
        check(why.line >= 0 && why.line <= text.count('\n') + 1);
        check(why.line > 0 || why.what.startsWith(QLatin1String("fewer than")));
        return 0;
    }
    check(c.freq.size() == c.db.size());
    int audible = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        check(std::isfinite(c.freq[i]) && c.freq[i] > 0.0 && c.freq[i] <= 1.0e6);
        check(std::isfinite(c.db[i]) && std::abs(c.db[i]) <= 1000.0);
        check(i == 0 || c.freq[i] > c.freq[i - 1]);
        audible += c.freq[i] >= 20.0 && c.freq[i] <= 20000.0;
    }
    check(audible >= kMinAudiblePoints);
    for (int n : {0, 48, 3}) {
        const Curve s = normalised(smoothed(c, n), 20.0, 20000.0);
        for (double d : s.db)
            check(std::isfinite(d));
    }
    return 0;
}
