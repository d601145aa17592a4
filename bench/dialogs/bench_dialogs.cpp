// Opening each dialog of the main window the way its button or menu item
// does (the previous one of its kind goes or is reused, the new one is filled
// from the store, shown and painted once in full), in CPU time of the
// process, as a ratio to its limit: one 60 Hz frame (16.7 ms) for the
// sources dialog, half a frame for every other dialog.
#include "app/tarnell.h"
#include "bench/support/null_device.h"
#include "bench/support/widget_bench_main.h"
#include "dialogs/about_form.h"
#include "app/dialogs.h"
#include "dialogs/car_map.h"
#include "dialogs/gain_form.h"
#include "dialogs/link_form.h"
#include "scenes/scenes.h"
#include "scenes/sence_manage.h"
#include "strip/lr_link.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr double kFrameNs = 1e9 / 60.0;

class NoMessages : public kx::UiSeam
{
public:
    void information(const QString &, const QString &) override {}
};

// The messages of the level fields' debug lines go nowhere while measuring.
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

double cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// A shown, synchronised window with a filled store; frames go nowhere.
struct Shown {
    kx::Console con;
    NoMessages quiet;
    kx::bench::NullDevice dev;
    std::unique_ptr<Tarnell> window;
    explicit Shown(bool english)
    {
        con.ui = &quiet;
        con.store.loadDefaults();
        kx::ParamImage &img = con.store.Param_Image;
        for (int s = 0; s < kx::kSources; ++s) {
            img.Input_Gain(s) = uint16_t(300 + 50 * s);
            for (int i = 0; i < kx::kMatrixInputs; ++i)
                for (int o = 0; o < kx::kChannels; ++o)
                    img.Mix_Matrix(s, i, o) = uint8_t(o / 2 == i % 5 ? 100 : 0x80);
        }
        window = std::make_unique<Tarnell>(con);
        window->pausePolling();
        window->applyLanguage(english);
        window->show();
        QCoreApplication::processEvents();
        con.writer.setDevice(&dev);
        con.session.Link_State = 2;
    }
    ~Shown() { con.writer.setDevice(nullptr); }
};

enum Dialog { Sources, CarMap, Sensitivity, About, LinkForm, Scenes };

struct Opening {
    const char *name;
    double limitNs;
    std::function<void(Tarnell &)> open;
    std::function<QWidget *(Tarnell &)> shown;
};

QWidget *visibleSources()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Matrix") && w->isVisible())
            return w;
    return nullptr;
}

const Opening kOpenings[] = {
    {"sources", kFrameNs, [](Tarnell &w) { w.on_BT_SOURCE_SET_clicked(); }, [](Tarnell &) { return visibleSources(); }},
    {"car map", kFrameNs / 2, [](Tarnell &w) { w.dialogs().on_BT_CAR_MAP_clicked(); },
     [](Tarnell &w) -> QWidget * { return w.dialogs().carMap(); }},
    {"sensitivity", kFrameNs / 2, [](Tarnell &w) { w.dialogs().openSensitivity(); },
     [](Tarnell &w) -> QWidget * { return w.dialogs().sensitivity(); }},
    {"about", kFrameNs / 2, [](Tarnell &w) { w.dialogs().openAbout(); },
     [](Tarnell &w) -> QWidget * { return w.dialogs().about(); }},
    {"link", kFrameNs / 2, [](Tarnell &w) { w.lrLinks().on_BT_LINK_clicked(); },
     [](Tarnell &w) -> QWidget * { return w.dialogs().linkForm(); }},
    {"scenes", kFrameNs / 2, [](Tarnell &w) { w.sceneControl().Sence_Sub1_Fun(); },
     [](Tarnell &w) -> QWidget * { return w.dialogs().sceneManager(); }},
};

// Arguments: the dialog (Dialog) and the language (0 Chinese, 1 English).
void BM_OpenDialog(benchmark::State &state)
{
    const Opening &o = kOpenings[state.range(0)];
    state.SetLabel(std::string(o.name) + (state.range(1) ? " en" : " zh"));
    const auto previous = qInstallMessageHandler(quietMessages);
    Shown s(state.range(1) != 0);
    double totalNs = 0;
    for (auto _ : state) {
        const double start = cpuNs();
        o.open(*s.window);
        QWidget *dialog = o.shown(*s.window);
        if (!dialog || !dialog->isVisible()) {
            state.SkipWithError("the dialog did not open");
            break;
        }
        dialog->grab(); // its first full paint, with every child
        const double ns = cpuNs() - start;
        totalNs += ns;
        state.SetIterationTime(ns / 1e9);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    qInstallMessageHandler(previous);
    const double mean = totalNs / double(std::max<int64_t>(1, state.iterations()));
    state.counters["cpu_ms"] = mean / 1e6;
    state.counters["ratio_to_limit"] = mean / o.limitNs;
}
BENCHMARK(BM_OpenDialog)
    ->ArgsProduct({{Sources, CarMap, Sensitivity, About, LinkForm, Scenes}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

} // namespace

KX_WIDGET_BENCHMARK_MAIN()
