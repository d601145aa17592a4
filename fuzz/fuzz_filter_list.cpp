// Feeds filter lists to their reader (the whole input is the list's text).
// Checked: a refused list names a line that exists and leaves the list as it
// was; every accepted filter has a finite frequency, gain and Q within their
// ranges, a reported preamp is finite and in range, and each filter of
// another type is listed by its line.
#include "fuzz/fuzz_check.h"
#include "measure/filter_list.h"

#include <cmath>
#include <cstdlib>

using namespace kx::measure;

using kx::fuzz::check;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const int lines = text.count('\n') + 1;
    FilterList l;
    l.preampDb = 99.0;
    l.filters.push_back({});
    Refusal why;
    if (!parseFilterList(text, l, &why)) {
        check(l.preampDb == 99.0 && l.filters.size() == 1 && !l.hasPreamp);
        check(why.line >= 1 && why.line <= lines && !why.what.isEmpty());
        return 0;
    }
    for (const PeakingFilter &p : l.filters) {
        check(std::isfinite(p.freqHz) && p.freqHz >= 1.0 && p.freqHz <= 23999.0);
        check(std::isfinite(p.gainDb) && std::abs(p.gainDb) <= 30.0);
        check(std::isfinite(p.q) && p.q >= 0.05 && p.q <= 50.0);
        check(std::isfinite(peakingDb(p, 1000.0)));
    }
    check(!l.hasPreamp || (std::isfinite(l.preampDb) && l.preampDb >= -60.0 && l.preampDb <= 30.0));
    for (const QString &n : l.notImported) {
        const int at = n.indexOf(QLatin1Char(':'));
        check(n.startsWith(QLatin1String("line ")) && at > 5);
        const int line = n.mid(5, at - 5).toInt();
        check(line >= 1 && line <= lines);
    }
    return 0;
}
