// Making a tuning sheet of ten channels, against the limit it is about: at
// most 20 x the CPU time of one channel selection with its repaint, measured
// in the same run (the selection as bench_strip's BM_ChannelSelection). The
// PDF is drawn into memory: committing the file to disk is not counted. Its
// size is reported against the 1 MB limit.
//
// The sheet is the fullest the console makes: every channel with EQ in use
// and bands set, every source page of the matrix with crosspoints on, groups
// and links, every channel with a measurement (its three strokes of 1/24
// octave, made once before the timing: the measurement code computes them),
// in Chinese (the CJK font's glyphs embedded).
#include "app/tarnell.h"
#include "bench/support/widget_bench_main.h"
#include "strip/channel_select.h"
#include "sheet/tuning_sheet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

constexpr double kRatioLimit = 20;
constexpr double kSizeLimit = 1024.0 * 1024.0;

class NoMessages : public kx::UiSeam
{
public:
    void information(const QString &, const QString &) override {}
};

// This thread's CPU time in nanoseconds.
double cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// A shown window over a store filled as described above.
struct Shown {
    kx::Console con;
    NoMessages quiet;
    std::unique_ptr<Tarnell> window;
    std::vector<kx::GraphStroke> measured[kx::kChannels];
    Shown()
    {
        con.ui = &quiet;
        window = std::make_unique<Tarnell>(con);
        window->pausePolling();
        window->show();
        flush();
        kx::Store &s = con.store;
        kx::ParamImage &img = s.Param_Image;
        for (int c = 0; c < kx::kChannels; ++c) {
            img.EQ_Enable(c) = 1;
            for (int b = c % 3; b < kx::kBands; b += 3)
                img.EQ_Gain(c, b) = uint16_t(90 + 4 * b + c);
            img.HPF_Off(c) = 0;
            img.HPF_Freq(c) = uint16_t(40 + 10 * c);
        }
        for (int p = 0; p < kx::kSources; ++p)
            for (int i = 0; i < kx::kMatrixInputs; ++i)
                for (int o = 0; o < kx::kChannels; ++o)
                    img.Mix_Matrix(p, i, o) = uint8_t((i + o) % 3 == 0 ? 100 - i : 0x80);
        // 1/24 octave from 20 Hz to 20 kHz: measured, predicted, target.
        for (int c = 0; c < kx::kChannels; ++c)
            for (int k = 0; k < 3; ++k) {
                QPolygonF points;
                for (int i = 0; i < 240; ++i)
                    points << QPointF(234 + i * 1020.0 / 239, 168 - 8 * k + 6 * std::sin(i * 0.1 + c));
                kx::GraphStroke stroke{points, kx::curveColour(c), k == 1 ? 1.5 : 1.0};
                stroke.dashed = k == 2;
                measured[c].push_back(stroke);
            }
        s.Sync_Groups[0][0] = s.Sync_Groups[1][0] = 1;
        s.Link_Table[0][1] = s.Link_Table[1][0] = 1;
        con.Language_English = 0;
    }
    void flush() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents();
    }
    // One selection of the other of channels 1 and 2, with its repaint.
    void select(int &ch)
    {
        ch ^= 1;
        window->channels().select(ch);
        flush();
    }
    qint64 sheet()
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        kx::SheetContent c = kx::sheetFromStore(con.store, con.session, false);
        for (int ch = 0; ch < kx::kChannels; ++ch)
            c.measured[ch] = measured[ch];
        c.title = {QStringLiteral("高尔夫 7"), QStringLiteral("张先生"), QStringLiteral("王师傅"),
                   QStringLiteral("门板已做隔音")};
        QString why;
        if (!kx::writeSheetPdf(out, c, kx::Paper::A4, &why))
            return -1;
        return out.size();
    }
};

// Both in one run, alternating, so a load on the machine weighs on both.
void BM_SheetAgainstSelection(benchmark::State &state)
{
    Shown s;
    int ch = 0;
    for (int k = 0; k < 20; ++k) // warm the selection's caches as the sheet's first run warms its fonts
        s.select(ch);
    // The first sheet of a process also reads the faces' tables.
    const double firstStart = cpuNs();
    s.sheet();
    const double firstNs = cpuNs() - firstStart;
    double sheetNs = 0, selectNs = 0;
    qint64 bytes = 0;
    const int selections = 50;
    for (auto _ : state) {
        double t0 = cpuNs();
        bytes = s.sheet();
        sheetNs += cpuNs() - t0;
        t0 = cpuNs();
        for (int k = 0; k < selections; ++k)
            s.select(ch);
        selectNs += (cpuNs() - t0) / selections;
    }
    if (bytes < 0)
        state.SkipWithError("the sheet was not drawn");
    const double n = double(state.iterations());
    state.counters["sheet_ms_cpu"] = sheetNs / n / 1e6;
    state.counters["first_sheet_ms_cpu"] = firstNs / 1e6;
    state.counters["selection_us_cpu"] = selectNs / n / 1e3;
    state.counters["sheet_per_selection"] = sheetNs / selectNs;
    state.counters["ratio_to_limit"] = sheetNs / selectNs / kRatioLimit;
    state.counters["pdf_bytes"] = double(bytes);
    state.counters["size_ratio_to_limit"] = double(bytes) / kSizeLimit;
}
BENCHMARK(BM_SheetAgainstSelection)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

KX_WIDGET_BENCHMARK_MAIN()
