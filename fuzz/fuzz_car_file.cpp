// Feeds simulated-car files to their reader (the whole input is the file's
// text). Checked: a refused file says why (naming a line that exists, or
// the whole text) and leaves the car as it was; an accepted car has finite values in their ranges for every
// speaker, position, reflection and mode, and its response is finite.
#include "fuzz/fuzz_check.h"
#include "sim/car.h"

#include <cmath>

using namespace kx;
using namespace kx::sim;
using kx::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const int lines = text.count('\n') + 1;
    Car car;
    car.name = QStringLiteral("untouched");
    QString why;
    if (!parseCar(text, car, &why)) {
        check(car.name == QLatin1String("untouched") && car.positions.empty());
        check(!why.isEmpty());
        if (why.startsWith(QLatin1String("line "))) { // else about the whole text
            const int line = why.mid(5, why.indexOf(QLatin1Char(':')) - 5).toInt();
            check(line >= 1 && line <= lines);
        }
        return 0;
    }
    for (const CarSpeaker &s : car.speakers) {
        check(std::isfinite(s.hpHz) && s.hpHz >= 0 && std::isfinite(s.lpHz) && s.lpHz >= 0);
        check(std::isfinite(s.sensitivityDb) && std::isfinite(s.h2) && std::isfinite(s.h3));
        check(s.hpOrder >= 0 && s.hpOrder <= 8 && s.lpOrder >= 0 && s.lpOrder <= 8);
    }
    for (const CarPosition &p : car.positions)
        for (double m : p.metres)
            check(std::isfinite(m) && m >= 0);
    for (const CarReflection &r : car.reflections)
        check(r.output >= -1 && r.output < kChannels && std::isfinite(r.extraMetres) && std::isfinite(r.gain));
    for (const CarMode &m : car.modes)
        check(std::isfinite(m.hz) && m.hz > 0 && std::isfinite(m.q) && m.q > 0 && std::isfinite(m.db));
    check(std::isfinite(car.snrDb));
    return 0;
}
