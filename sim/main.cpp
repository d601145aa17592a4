// kestrix-sim: one simulated machine on a pseudo-terminal. Prints the slave
// path on stdout; the console (or any serial program) opens that path at
// 115200 8N1. Runs until SIGINT or SIGTERM.
#include "link/protocol.h"
#include "sim/audio_bridge.h"
#include "sim/car.h"
#include "sim/simulated_machine.h"

#include <QFile>
#include <QTimer>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// SIGINT and SIGTERM arrive as readable bytes on a signalfd, so they end the
// event loop like any other event and the machine closes its end cleanly.
int blockStopSignals()
{
    // Only the two stop signals go in the set. Blocking them keeps them pending so they can be
    // read from the signalfd, instead of their default action ending the process.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // If the mask cannot be set this returns -1. main then installs no notifier, and SIGINT or
    // SIGTERM ends the process by default action, before the statistics lines are written.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return -1;
    // SFD_NONBLOCK lets the drain loop in main stop when no record is left instead of waiting.
    // SFD_CLOEXEC keeps the descriptor out of any program this process starts.
    return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

// The car of --car, or the sedan built in. False with why.
bool loadCar(const QString &path, kx::sim::Car *car, QString *why)
{
    // An empty --car value selects the sedan compiled into the binary's Qt resources; a path
    // starting with ":/" is read from there, not from disk.
    const QString from = path.isEmpty() ? QStringLiteral(":/kestrix-sim/sedan.car") : path;
    QFile f(from);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    // At most 1 MiB (1 << 20 = 1,048,576 bytes) is read, so a longer file reaches parseCar cut at
    // that size.
    const QByteArray text = f.read(1 << 20);
    // parseCar's own message is kept and prefixed with the file. For the built-in car the path is
    // empty, so "sedan.car" names it instead.
    if (!kx::sim::parseCar(text, *car, why)) {
        *why = QStringLiteral("%1: %2").arg(path.isEmpty() ? QStringLiteral("sedan.car") : path, *why);
        return false;
    }
    return true;
}

// Accepts text that converts to a double from 0 to 1, ends included. "0.25" passes, while "1.5",
// "-0.1" and "abc" fail. On failure *rate is left as it was.
bool parseRate(const QString &text, double *rate)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v < 0 || v > 1)
        return false;
    *rate = v;
    return true;
}

} // namespace

// Order of work: stop signals are blocked, then options are parsed and checked, the machine is
// configured, the optional audio bridge is started, the pseudo-terminal is opened and its path
// printed, and the event loop runs. Afterwards the statistics are written and everything is torn
// down. Exit status is 2 for any bad option or failed start, and 3 when the audio bridge fails
// while running.
int main(int argc, char *argv[])
{
    // Before any thread exists, so every thread inherits the mask.
    const int sigFd = blockStopSignals();

    // The application object is created only after the mask is set, so any thread Qt starts from
    // here on inherits the blocked stop signals.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrix-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRIX_VERSION));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Simulated Kestrix machine on a pseudo-terminal. Prints the port path to open at 115200 8N1."));
    cli.addHelpOption();
    cli.addVersionOption();
    // Each rate option defaults to the text "0", so an option left unset still passes parseRate
    // and gives a rate of 0.
    const QCommandLineOption drop(QStringLiteral("drop"), QStringLiteral("Share of reports lost, 0..1."),
                                  QStringLiteral("rate"), QStringLiteral("0"));
    const QCommandLineOption corrupt(QStringLiteral("corrupt"),
                                     QStringLiteral("Share of reports with one bit flipped, 0..1."),
                                     QStringLiteral("rate"), QStringLiteral("0"));
    const QCommandLineOption lose(QStringLiteral("lose"),
                                  QStringLiteral("Share of the console's write commands lost on the way, 0..1."),
                                  QStringLiteral("rate"), QStringLiteral("0"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"), QStringLiteral("Delay before every report."),
                                   QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption paced(QStringLiteral("paced"),
                                   QStringLiteral("Move bytes at the line rate (115200 baud)."));
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("Device name in the identity report."),
                                  QStringLiteral("name"), QStringLiteral("Kestrix"));
    const QCommandLineOption refuse(QStringLiteral("refuse-firmware"),
                                    QStringLiteral("Refuse every firmware frame."));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the fault generator."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    // No default value: cli.isSet alone decides whether setPassword is called. Without the option
    // the machine keeps its never-set password.
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Six-character machine password (default: never set)."),
                                      QStringLiteral("digits"));
    // The default "none" maps to FailureMode::None through failureModeFromName, so block reads are
    // answered normally unless a mode is chosen.
    const QCommandLineOption failure(QStringLiteral("failure"),
                                     QStringLiteral("Scripted failure of block reads (see --list-failures)."),
                                     QStringLiteral("mode"), QStringLiteral("none"));
    const QCommandLineOption listFailures(QStringLiteral("list-failures"),
                                          QStringLiteral("List the failure modes and exit."));
    const QCommandLineOption audio(
        QStringLiteral("audio"),
        QStringLiteral("Also play what the console plays through the machine and a car into a sound server (PulseAudio)."));
    const QCommandLineOption car(QStringLiteral("car"), QStringLiteral("The car (a .car file; default the sedan)."),
                                 QStringLiteral("file"));
    const QCommandLineOption position(QStringLiteral("position"),
                                      QStringLiteral("The car's microphone position, by name or number (default 1)."),
                                      QStringLiteral("pos"), QStringLiteral("1"));
    const QCommandLineOption audioIn(QStringLiteral("audio-in"),
                                     QStringLiteral("The device that records what the console plays."),
                                     QStringLiteral("device"), QStringLiteral("kx_out.monitor"));
    const QCommandLineOption audioOut(QStringLiteral("audio-out"),
                                      QStringLiteral("The device the microphone's sound is played into."),
                                      QStringLiteral("device"), QStringLiteral("kx_micbus"));
    const QCommandLineOption loopback(QStringLiteral("loopback"),
                                      QStringLiteral("Copy this recorded channel to the microphone's channel 2 "
                                                     "(a loopback wire; 0: none)."),
                                      QStringLiteral("channel"), QStringLiteral("0"));
    const QCommandLineOption flat(QStringLiteral("flat"),
                                  QStringLiteral("Start from the measuring state: input k to output k, flat, no delays."));
    cli.addOptions({drop, corrupt, lose, delay, paced, name, refuse, seed, password, failure, listFailures, audio, car,
                    position, audioIn, audioOut, loopback, flat});
    // QCommandLineParser::process handles --help and --version itself and exits. It also exits
    // with an error message on an unknown option or a missing option value.
    cli.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // This is checked before any other value is validated, so listing works even when other
    // options are wrong. failureModes() leaves out None, so "none" is not printed.
    if (cli.isSet(listFailures)) {
        for (auto mode : kx::SimulatedMachine::failureModes())
            out << kx::SimulatedMachine::failureModeName(mode) << '\n';
        return 0;
    }

    // Every validation and start-up failure below goes through this lambda: one prefixed line on
    // stderr, and exit status 2 from main.
    auto fail = [&err](const QString &message) {
        err << "kestrix-sim: " << message << '\n';
        return 2;
    };
    double dropRate = 0, corruptRate = 0, loseRate = 0;
    if (!parseRate(cli.value(drop), &dropRate))
        return fail(QStringLiteral("--drop wants a number from 0 to 1"));
    if (!parseRate(cli.value(corrupt), &corruptRate))
        return fail(QStringLiteral("--corrupt wants a number from 0 to 1"));
    if (!parseRate(cli.value(lose), &loseRate))
        return fail(QStringLiteral("--lose wants a number from 0 to 1"));
    bool ok = false;
    // toInt rejects fractions and non-numbers, such as "12.5" or "x", and the explicit test
    // rejects negatives. 0 means no added delay.
    const int delayMs = cli.value(delay).toInt(&ok);
    if (!ok || delayMs < 0)
        return fail(QStringLiteral("--delay-ms wants a whole number of milliseconds"));
    // toUInt rejects a leading minus, so the seed is anything from 0 to 4294967295. The same value
    // later seeds the audio bridge.
    const quint32 seedValue = cli.value(seed).toUInt(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed wants a non-negative whole number"));
    // toLatin1 turns each character into one byte, so the length check below counts bytes against
    // kIdentityNameLen.
    const QByteArray deviceName = cli.value(name).toLatin1();
    if (deviceName.size() > kx::proto::kIdentityNameLen)
        return fail(QStringLiteral("--name holds at most 16 characters"));
    kx::SimulatedMachine::FailureMode mode;
    if (!kx::SimulatedMachine::failureModeFromName(cli.value(failure), &mode))
        return fail(QStringLiteral("unknown failure mode \"%1\"").arg(cli.value(failure)));

    // Every setting is applied before start() opens the pseudo-terminal, so the first frame from
    // the console already meets the configured faults.
    kx::SimulatedMachine machine;
    machine.setDropRate(dropRate);
    machine.setCorruptRate(corruptRate);
    machine.setCommandLossRate(loseRate);
    machine.setReplyDelayMs(delayMs);
    machine.setPaced(cli.isSet(paced));
    machine.setDeviceName(deviceName);
    // A negative count is kept as -1 by setFirmwareRefusals, which the option text describes as
    // refusing every firmware frame. 0 refuses none.
    machine.setFirmwareRefusals(cli.isSet(refuse) ? -1 : 0);
    machine.setSeed(seedValue);
    machine.setFailureMode(mode);
    if (cli.isSet(password)) {
        const QByteArray pw = cli.value(password).toLatin1();
        // setPassword would pad or cut any length on its own. This check is what turns a wrong
        // length into an error instead.
        if (pw.size() != kx::proto::kPasswordLen)
            return fail(QStringLiteral("--password must be exactly 6 characters"));
        machine.setPassword(pw);
    }
    // The live image is replaced before the audio bridge is started with machine.image(), so the
    // sound begins from the measuring state too.
    if (cli.isSet(flat))
        machine.image() = kx::sim::measuringImage();

    kx::sim::AudioBridge bridge;
    // The car, position, devices and loopback are read only with --audio; without it those options
    // are accepted but have no effect.
    if (cli.isSet(audio)) {
        kx::sim::Car theCar;
        QString why;
        if (!loadCar(cli.value(car), &theCar, &why))
            return fail(QStringLiteral("--car: %1").arg(why));
        kx::sim::BridgeOptions bo;
        bo.inputDevice = cli.value(audioIn);
        bo.outputDevice = cli.value(audioOut);
        bo.seed = seedValue;
        const QString pos = cli.value(position);
        // A position text that parses as an integer selects by 1-based number; any other text
        // selects by name. For example "2" gives index 1, while a name matches the position whose
        // name equals it. The loop does not stop at a match, so if several positions share the
        // name, the last one is used. A number outside the car's range leaves -1 and fails below.
        const int posNumber = pos.toInt(&ok);
        bo.position = -1;
        for (size_t i = 0; i < theCar.positions.size(); ++i)
            if ((ok && posNumber == int(i) + 1) || (!ok && theCar.positions[i].name == pos))
                bo.position = int(i);
        if (bo.position < 0)
            return fail(QStringLiteral("--position %1: the car has no such microphone position").arg(pos));
        // 0 disables the loopback wire; 1 to 64 names the recorded channel. Non-numbers and values
        // outside 0..64 fail.
        bo.loopbackChannel = cli.value(loopback).toInt(&ok);
        if (!ok || bo.loopbackChannel < 0 || bo.loopbackChannel > 64)
            return fail(QStringLiteral("--loopback wants a channel number from 1 to 64, or 0"));
        // The bridge receives the image as it stands before the machine starts. Later changes
        // reach it only through the timer installed further down.
        if (!bridge.start(bo, theCar, machine.image(), &why))
            return fail(QStringLiteral("--audio: %1").arg(why));
        err << "kestrix-sim: audio: " << bridge.description() << '\n';
        err.flush();
    }

    // start() opens the pseudo-terminal pair. On failure the machine's errorString carries the
    // openpty error text.
    if (!machine.start())
        return fail(machine.errorString());

    // The slave path is the only line written to stdout, and it is flushed at once so a program
    // reading through a pipe gets it before the event loop starts.
    out << machine.slavePath() << '\n';
    out.flush();

    QSocketNotifier *stop = nullptr;
    // With no signalfd there is no notifier; the loop then ends only when the machine is
    // unplugged, on audio failure, or by a signal's default action.
    if (sigFd >= 0) {
        stop = new QSocketNotifier(sigFd, QSocketNotifier::Read, &app);
        QObject::connect(stop, &QSocketNotifier::activated, &app, [sigFd] {
            signalfd_siginfo info;
            // Every pending siginfo record is read so the level-triggered notifier does not fire
            // again for signals already handled. The non-blocking fd makes read return -1 once
            // none are left.
            while (::read(sigFd, &info, sizeof info) == ssize_t(sizeof info)) {
            }
            QCoreApplication::quit();
        });
    }
    // Closing the link emits unplugged, which also ends the event loop.
    QObject::connect(&machine, &kx::SimulatedMachine::unplugged, &app, &QCoreApplication::quit);

    // The machine's image as the console changes it: the audio follows.
    int audioStatus = 0;
    if (cli.isSet(audio)) {
        auto *watch = new QTimer(&app);
        // The shared snapshot is copied into the lambda, so each timeout compares against the
        // image seen at the previous push rather than a fresh copy.
        auto last = std::make_shared<kx::ParamImage>(machine.image());
        QObject::connect(watch, &QTimer::timeout, &app, [&, last] {
            // A bridge failure stops the whole run with status 3, unless exec itself returns a
            // nonzero code.
            if (bridge.failed()) {
                err << "kestrix-sim: audio: " << bridge.error() << '\n';
                audioStatus = 3;
                QCoreApplication::quit();
                return;
            }
            // The image is polled instead of being signalled. Several changes made within one 200
            // ms period reach the bridge as a single setImage with the last state.
            if (!(machine.image() == *last)) {
                *last = machine.image();
                bridge.setImage(*last);
                err << "kestrix-sim: audio: the machine's state changed, its sound follows\n";
                err.flush();
            }
        });
        watch->start(200);
    }

    const int rc = app.exec();
    // Statistics are read after the loop but before unplug, so they cover the whole run.
    const auto s = machine.stats();
    err << "kestrix-sim: " << s.framesReceived << " frames received, " << s.badFrames << " bad, "
        << s.reportsBuilt << " reports (" << s.reportsDropped << " dropped, " << s.reportsCorrupted
        << " corrupted), " << s.framesLost << " commands lost\n";
    if (cli.isSet(audio)) {
        err << "kestrix-sim: audio: " << bridge.framesProcessed() << " frames, " << bridge.underruns()
            << " underruns, " << bridge.overflows() << " overflows\n";
        // The bridge is stopped before the machine is unplugged.
        bridge.stop();
    }
    machine.unplug();
    if (sigFd >= 0)
        ::close(sigFd);
    // A nonzero code from the event loop takes precedence; otherwise the result is 0, or 3 when
    // the audio bridge failed.
    return rc != 0 ? rc : audioStatus;
}
