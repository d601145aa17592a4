/*
 * Builds the pictures that kestrix-screenshot and its test share. mainWindow renders a fresh
 * window that is not connected. mainWindowAfterReadBack starts a simulated machine and seeds its
 * parameter image, then points the window's port lister at the machine's slave path and clicks
 * connect. It drives the event loop until the link state reaches 2 and the transfer is idle, then
 * renders. Both install SilentUi as console.ui before building the window, so no dialog blocks.
 * differingShare compares two such renders pixel by pixel.
 */
#include "tools/screenshot/shots.h"

#include "app/console.h"
#include "app/tarnell.h"
#include "link/adapter.h"
#include "sim/simulated_machine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace kx::shots {

namespace {

// Message boxes would wait for a click: the pictures take the default answer.
class SilentUi : public UiSeam
{
public:
    // Every prompt returns at once: questions get No and file dialogs return an empty name, as if
    // cancelled.
    void information(const QString &, const QString &) override {}
    QMessageBox::StandardButton question(const QString &, const QString &) override { return QMessageBox::No; }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};

// Runs the event loop until `done` or `ms` have passed.
template <class Done> bool runUntil(Done done, int ms)
{
    // Polls in 10 ms event slices with 2 ms sleeps, so the deadline can be overrun by about one
    // slice; returns false on timeout.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void runFor(int ms)
{
    // The condition never holds, so this always waits the full time; the false result is dropped.
    runUntil([] { return false; }, ms);
}

QImage render(QWidget &w)
{
    QCoreApplication::processEvents();
    // RGB32 drops alpha, so saved files and differingShare see the same format.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

void loadExample(Store &s)
{
    ParamImage &img = s.Param_Image;
    // One role and delay per channel index from 0; seven input sensitivities follow.
    const uint8_t roles[kChannels] = {1, 3, 5, 7, 8, 12, 16, 17, 19, 28};
    const uint16_t delays[kChannels] = {152, 148, 0, 0, 40, 0, 60, 0, 25, 0};
    for (int c = 0; c < kChannels; ++c) {
        img.Output_Role(c) = roles[c];
        img.CH_Delay(c) = delays[c];
    }
    const uint8_t sensitivity[7] = {100, 24, 40, 47, 60, 85, 120};
    for (int k = 0; k < 7; ++k)
        img.Input_Sensitivity(k) = sensitivity[k];
    img.Firmware_Version() = 23;
}

void seedMachine(SimulatedMachine &machine)
{
    ParamImage &img = machine.image();
    const uint8_t roles[kChannels] = {1, 3, 5, 7, 8, 12, 16, 17, 19, 28};
    for (int c = 0; c < kChannels; ++c)
        img.Output_Role(c) = roles[c];
    // Channel 1 (bands numbered from 1, stored from 0; gains in 0.1 dB
    // steps above 150 = 0 dB, Q x 10): a bass lift, a broad cut in the low
    // mids, a presence dip with two moved bands and a treble lift.
    struct Band {
        int number;
        uint16_t hz;
        int tenthsDb;
        uint8_t q10;
    };
    // For example band 22 is stored at index 21 with gain 150 - 50 = 100, that is -5.0 dB, and Q
    // 40 for 4.0.
    const Band bands[] = {
        {7, 80, 45, 10},     {8, 110, 20, 14},    {12, 250, -30, 20},  {13, 330, -20, 20},
        {21, 2200, -35, 30}, {22, 2700, -50, 40}, {27, 8000, 30, 10},  {28, 10500, 50, 8},
    };
    for (const Band &b : bands) {
        img.EQ_Freq(0, b.number - 1) = b.hz;
        img.EQ_Gain(0, b.number - 1) = uint16_t(150 + b.tenthsDb);
        img.EQ_Q(0, b.number - 1) = b.q10;
    }
    img.HPF_Freq(0) = 80;
    img.HPF_Type(0) = 1;  // Linkwitz-Riley
    img.HPF_Slope(0) = 3; // -24 dB/oct
    img.HPF_Off(0) = 0;
    img.LPF_Freq(0) = 12000;
    img.LPF_Type(0) = 0; // Butterworth
    img.LPF_Slope(0) = 1; // -12 dB/oct
    img.LPF_Off(0) = 0;
    img.CH_Volume(0) = 560; // -4.0 dB
    img.CH_Delay(0) = 152;
}

QImage mainWindow(bool english)
{
    Console console;
    SilentUi silent;
    console.ui = &silent;
    Tarnell window(console);
    window.pausePolling();
    window.applyLanguage(english);
    window.show();
    return render(window);
}

QImage mainWindowAfterReadBack(bool english, QString *error)
{
    SimulatedMachine machine;
    if (!machine.start()) {
        if (error)
            *error = QStringLiteral("simulated machine: ") + machine.errorString();
        return {};
    }
    seedMachine(machine);

    Console console;
    SilentUi silent;
    console.ui = &silent;
    Tarnell window(console);
    const QString path = machine.slavePath();
    // The only port offered is the simulated machine's, described as the adapter, so connect finds
    // it.
    window.setPortLister([path] {
        return QList<PortCandidate>{{path, QString::fromLatin1(kAdapterDescription), 0, 0, false}};
    });
    window.applyLanguage(english);
    window.show();
    window.on_BT_CONNECT_clicked();
    // Link state 2 marks the end of the read-back here; twenty seconds without it gives a null
    // image and an error.
    if (!runUntil([&] { return console.session.Link_State == 2; }, 20000)) {
        if (error)
            *error = QStringLiteral("the read-back of the simulated machine did not end");
        return {};
    }
    // The scene names and the source report that follow a read-back.
    runUntil([&] { return !console.xfer.busy(); }, 5000);
    runFor(400);
    window.pausePolling();
    return render(window);
}

double differingShare(const QImage &a, const QImage &b)
{
    // Pictures that can't be compared, including two null ones, count as wholly different.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            differing += (p[col] & 0xFFFFFF) != (q[col] & 0xFFFFFF);
    }
    // For example 4800 differing pixels in an 800 x 600 picture give 0.01.
    return double(differing) / (double(x.width()) * x.height());
}

} // namespace kx::shots
