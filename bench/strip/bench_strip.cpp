// Interaction latencies of the channel strip and the graph, each as a ratio
// to the limit it is about:
//  - one band-marker move (event in, store, recompute, frames written, and
//    the repaint it causes, forced): 25 % of a 120 Hz frame (2.08 ms);
//  - a channel selection with its repaint: 25 % of a 60 Hz frame (4.2 ms);
//  - a typed EQ edit from Return to its frame written, without the paint:
//    5 % of the frame's wire time (15 bytes at 115200 baud, 1.30 ms).
// (Start-up is measured in bench/startup.)
// Frames go to a null serial device that notes when the last one arrived.
#include "app/tarnell.h"
#include "bench/support/widget_bench_main.h"
#include "graph/graph_view.h"
#include "strip/channel_select.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr double kMoveLimitNs = 0.25 * 1e9 / 120;
constexpr double kSelectLimitNs = 0.25 * 1e9 / 60;
constexpr double kTypedLimitNs = 0.05 * 15 * 10 * 1e9 / 115200;

class NullPort : public QIODevice
{
public:
    QElapsedTimer clock;
    qint64 lastWriteNs = 0;
    qint64 frames = 0;
    NullPort()
    {
        clock.start();
        open(QIODevice::ReadWrite);
    }

protected:
    qint64 readData(char *, qint64) override { return 0; }
    qint64 writeData(const char *, qint64 len) override
    {
        lastWriteNs = clock.nsecsElapsed();
        ++frames;
        return len;
    }
};

class NoMessages : public kx::UiSeam
{
public:
    void information(const QString &, const QString &) override {}
};

// A shown, synchronised window whose frames go to a NullPort.
struct Shown {
    kx::Console con;
    NoMessages quiet;
    NullPort port;
    std::unique_ptr<Tarnell> window;
    Shown()
    {
        con.ui = &quiet;
        window = std::make_unique<Tarnell>(con);
        window->pausePolling();
        window->show();
        flush();
        con.writer.setDevice(&port);
        con.session.Link_State = 2;
    }
    ~Shown() { con.writer.setDevice(nullptr); }
    // Runs the repaints the last edit asked for, now.
    void flush() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents();
    }
};

void sendMouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BM_BandMarkerMove(benchmark::State &state)
{
    Shown s;
    kx::DragPushButton *m = s.window->graph().bandMarker(15);
    const QPoint grip(5, 5);
    sendMouse(m, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    int k = 0;
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        // Zig-zag over 60 x 40 pixels: every move changes gain and frequency.
        const QPoint d((k % 20 < 10 ? 3 : -3), (k % 16 < 8 ? 2 : -2));
        ++k;
        sendMouse(m, QEvent::MouseMove, grip + d, Qt::NoButton, Qt::LeftButton);
        s.flush();
    }
    const double perMoveNs = double(t.nsecsElapsed()) / double(state.iterations());
    sendMouse(m, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    state.counters["ratio_to_limit"] = perMoveNs / kMoveLimitNs;
}
BENCHMARK(BM_BandMarkerMove)->Unit(benchmark::kMicrosecond);

void BM_ChannelSelection(benchmark::State &state)
{
    Shown s;
    // Channels with differing bands, so every selection moves sliders.
    kx::ParamImage &img = s.con.store.Param_Image;
    for (int b = 0; b < kx::kBands; b += 2)
        img.EQ_Gain(1, b) = uint16_t(100 + b);
    int ch = 0;
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        ch ^= 1;
        s.window->channels().select(ch);
        s.flush();
    }
    state.counters["ratio_to_limit"] = double(t.nsecsElapsed()) / double(state.iterations()) / kSelectLimitNs;
}
BENCHMARK(BM_ChannelSelection)->Unit(benchmark::kMicrosecond);

void BM_TypedEqEdit(benchmark::State &state)
{
    Shown s;
    QLineEdit *field = s.window->tables().Edit_EQ_Freq_Table[12];
    int k = 0;
    double totalNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(QString::number(300 + (k++ % 2) * 17));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        const qint64 before = s.port.frames;
        state.ResumeTiming();
        const qint64 t0 = s.port.clock.nsecsElapsed();
        QApplication::sendEvent(field, &press);
        const double ns = double(s.port.lastWriteNs - t0);
        state.SetIterationTime(ns / 1e9);
        totalNs += ns;
        if (s.port.frames != before + 1)
            state.SkipWithError("not exactly one frame written");
        state.PauseTiming();
        s.flush();
        state.ResumeTiming();
    }
    state.counters["ratio_to_limit"] = totalNs / double(state.iterations()) / kTypedLimitNs;
}
BENCHMARK(BM_TypedEqEdit)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

KX_WIDGET_BENCHMARK_MAIN()
