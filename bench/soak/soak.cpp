// soak: a long tuning session on a bad line. The real main window, offscreen,
// against the simulated machine on a real pseudo-terminal paced at 115200
// baud, with 5 % of its reports dropped, 1 % corrupted and 1 % of the
// console's write commands lost on the way. A seeded random stream of
// gestures of every kind, done with real mouse, key and wheel events, and an
// unplug and reconnect now and then. At every check the compare of the
// console with the machine must list exactly the fields whose latest command
// the machine lost (it knows which), and sending the console's values must
// leave nothing to list. At the end console and machine must agree.
//
//     soak [--seconds 3600] [--seed 1] [--check-every 60]
//
// Prints the figures (gestures, frames, losses, repeats, time, resident
// memory at 1/12 of the run and at the end) and exits 1 when a compare was
// not as predicted, a refused value changed or sent something, or console
// and machine differ at the end; 2 when the session could not be set up.
#include "app/edit_history.h"
#include "compare/compare_controller.h"
#include "link/protocol.h"
#include "model/field_table.h"
#include "resources/resources.h"
#include "sim/simulated_machine.h"
#include "tests/support/gestures.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTextStream>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <random>

using namespace kx;
using namespace kx::test;

namespace {

// Resident memory of this process in kB (VmRSS), 0 when unknown.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

bool sameRows(const fields::ImageDiff &a, const fields::ImageDiff &b)
{
    if (a.fields.size() != b.fields.size() || a.reserved.size() != b.reserved.size())
        return false;
    for (size_t k = 0; k < a.fields.size(); ++k)
        if (a.fields[k].ref != b.fields[k].ref || a.fields[k].a != b.fields[k].a || a.fields[k].b != b.fields[k].b)
            return false;
    for (size_t k = 0; k < a.reserved.size(); ++k)
        if (a.reserved[k].offset != b.reserved[k].offset || a.reserved[k].a != b.reserved[k].a)
            return false;
    return true;
}

struct Figures {
    int gestures = 0;
    QMap<QString, int> byKind;
    int checks = 0, checksAsPredicted = 0;
    int fieldsListed = 0;     // by all compares together
    int healRepeats = 0;      // heal rounds beyond the first (a heal command lost too)
    int requestRepeats = 0;   // block read requests sent again
    int writes = 0, reads = 0;
    int unplugs = 0;
    int connectRetries = 0;     // connects clicked again (a lost identity report)
    int undone = 0, redone = 0; // undo and redo keys that moved the history
    int refusedTaken = 0;       // refused values that changed or sent something
    long rssEarlyKb = 0, rssEndKb = 0;
    QMap<QString, int> messages; // message boxes nobody announced
};

class Soak
{
public:
    Soak(quint32 seed, qint64 seconds, qint64 checkEvery)
        : rng_(seed), seed_(seed), seconds_(seconds), checkEvery_(checkEvery)
    {
        con_.ui = &answers_;
        con_.languageFile = dir_.filePath(QStringLiteral("Kestrix.LG"));
        answers_.tolerated << QStringLiteral("设备联机异常") << QStringLiteral("设备断开！");
        machine_.setSeed(seed);
        machine_.setPaced(true);
        machine_.setDropRate(0.05);
        machine_.setCorruptRate(0.01);
        machine_.setCommandLossRate(0.01);
        QObject::connect(&machine_, &SimulatedMachine::frameReceived, [this](const QByteArray &p) { count(p); });
        window_ = std::make_unique<Tarnell>(con_);
        window_->setPortLister([this] {
            return QList<PortCandidate>{
                {machine_.slavePath(), QString::fromLatin1(kAdapterDescription), 0, 0, false}};
        });
    }

    int run();

private:
    bool connect();
    void gesture();
    bool unplugAndReconnect();
    bool barrier();
    void check(const char *when);
    bool compareNow(bool heal, fields::ImageDiff &shown);
    void takeMessages();
    void say(const QString &line) { std::printf("%s\n", qPrintable(line)), std::fflush(stdout); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    void count(const QByteArray &p);

    QTemporaryDir dir_;
    SimulatedMachine machine_;
    Console con_;
    ScriptedUi answers_;
    std::unique_ptr<Tarnell> window_;
    std::mt19937 rng_;
    quint32 seed_;
    qint64 seconds_, checkEvery_;
    QElapsedTimer clock_;
    Figures fig_;
    int barriers_ = 0;
    bool barrierSeen_ = false;
    QByteArray lastRead_;
    bool failed_ = false;
};

void Soak::count(const QByteArray &p)
{
    if (p.size() == 3 && uint8_t(p[0]) == proto::kWrite && uint8_t(p[1]) == 0x7E) {
        barrierSeen_ = uint8_t(p[2]) == uint8_t(barriers_);
        return;
    }
    if (p.isEmpty())
        return;
    if (uint8_t(p[0]) == proto::kWrite) {
        ++fig_.writes;
        return;
    }
    ++fig_.reads;
    // A block request like the one before it went unanswered (or its answer
    // was dropped or corrupted) and was sent again.
    const bool block = p.size() >= 3 && (uint8_t(p[1]) == proto::LiveBlock || uint8_t(p[1]) == proto::SyncBlock ||
                                         uint8_t(p[1]) == proto::StoredBlock);
    if (block && p == lastRead_)
        ++fig_.requestRepeats;
    lastRead_ = p;
}

// Connects with a click and waits for the end of the read-back. The console
// then holds what the machine holds: what was lost before no longer counts.
// The console asks for the machine's identity once: when that report is
// dropped or corrupted it stays half connected, and the user clicks again
// (once to disconnect, once to connect).
bool Soak::connect()
{
    QPushButton *button = window_->form()->BT_CONNECT;
    const auto synchronised = [&] { return con_.session.Link_State == 2 && !con_.xfer.busy(); };
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) {
            ++fig_.connectRetries;
            if (con_.session.Link_State != 0)
                click(button);
            QTest::qWait(200);
        }
        click(button);
        if (QTest::qWaitFor(synchronised, 15000)) {
            machine_.forgetLost();
            lastRead_.clear();
            return true;
        }
    }
    say(QStringLiteral("no connection: link state %1, port %2, %3, machine %4 on %5")
            .arg(con_.session.Link_State)
            .arg(window_->serialPort()->isOpen() ? QStringLiteral("open") : QStringLiteral("closed"))
            .arg(con_.xfer.busy() ? QStringLiteral("busy") : QStringLiteral("not busy"))
            .arg(machine_.isPlugged() ? QStringLiteral("plugged") : QStringLiteral("unplugged"))
            .arg(machine_.slavePath()));
    for (const QString &text : answers_.unexpected)
        say(QStringLiteral("  message box \"%1\"").arg(text));
    return false;
}

// A frame of no command after everything written so far: once the machine
// has it, every earlier frame has arrived too.
bool Soak::barrier()
{
    if (!con_.writer.isOpen())
        return false;
    barrierSeen_ = false;
    const uint8_t raw[] = {proto::kWrite, 0x7E, uint8_t(++barriers_)};
    con_.writer.writeFrame(raw, sizeof raw);
    return QTest::qWaitFor([&] { return barrierSeen_; }, 10000);
}

void Soak::gesture()
{
    const Gesture g = Gesture(pick(0, GestureCount - 1));
    const int index = window_->history().stack().index();
    const ParamImage before = con_.store.Param_Image;
    const uint8_t sequence = con_.writer.Tx_Sequence;
    if (!performGesture(*window_, answers_, g, rng_))
        say(QStringLiteral("gesture \"%1\": its dialog did not open").arg(QLatin1String(kGestureNames[g])));
    // A refused value changes nothing and sends nothing.
    if (g == TypedRefused && (con_.store.Param_Image != before || con_.writer.Tx_Sequence != sequence)) {
        ++fig_.refusedTaken;
        failed_ = true;
    }
    ++fig_.gestures;
    ++fig_.byKind[QLatin1String(kGestureNames[g])];
    fig_.undone += g == UndoKey && window_->history().stack().index() < index;
    fig_.redone += g == RedoKey && window_->history().stack().index() > index;
    QTest::qWait(pick(10, 60)); // the user's pause; the poll tick and the line go on
    takeMessages();
}

// Message boxes: an announced question that did not come is forgotten, one
// nobody announced is counted by its text.
void Soak::takeMessages()
{
    for (const QString &text : answers_.unexpected)
        ++fig_.messages[text];
    answers_.unexpected.clear();
    answers_.expectedTexts.clear();
    answers_.answers.clear();
    answers_.shown.clear();
}

bool Soak::unplugAndReconnect()
{
    ++fig_.unplugs;
    machine_.unplug();
    (void)QTest::qWaitFor([&] { return con_.session.Link_State == 0; }, 5000);
    for (int k = pick(0, 8); k > 0; --k) // edits stored while the cable is out
        gesture();
    if (!machine_.start()) {
        say(QStringLiteral("simulated machine: %1").arg(machine_.errorString()));
        return false;
    }
    return connect();
}

// The console's compare with the machine (a live read into its own buffer):
// its rows, in image order. With `heal`, "Send the console's values" of the
// compare shown, which compares again.
bool Soak::compareNow(bool heal, fields::ImageDiff &shown)
{
    CompareController &compares = window_->compareControl();
    bool done = false;
    const QMetaObject::Connection c = QObject::connect(&compares, &CompareController::compared, [&] { done = true; });
    if (heal)
        compares.sendConsoleValues();
    else
        compares.compareWithMachine();
    const bool ok = QTest::qWaitFor([&] { return done; }, 30000);
    QObject::disconnect(c);
    if (!ok)
        return false;
    shown.clear();
    for (const compare::Row &r : compares.machineResult().rows) {
        if (r.section == compare::Row::Reserved)
            shown.reserved.push_back({r.offset, uint8_t(r.a), uint8_t(r.b)});
        else
            shown.fields.push_back({r.ref, r.a, r.b});
    }
    std::sort(shown.fields.begin(), shown.fields.end(),
              [](const fields::ValueRow &a, const fields::ValueRow &b) { return a.ref < b.ref; });
    return true;
}

// The compare must list exactly what the machine lost; sending the console's
// values must leave nothing (rounds repeat while heal commands are lost too).
void Soak::check(const char *when)
{
    window_->history().cut();
    (void)QTest::qWaitFor([&] { return !con_.xfer.busy(); }, 30000);
    if (!barrier()) {
        say(QStringLiteral("%1: the line did not drain").arg(QLatin1String(when)));
        failed_ = true;
        return;
    }
    ++fig_.checks;
    bool asPredicted = true;
    int listed = -1;
    fields::ImageDiff shown;
    for (int round = 0; round < 10; ++round) {
        // "Compare with machine" from the Option menu, then "Send the
        // console's values" (which compares again by itself).
        if (!compareNow(round > 0, shown)) {
            say(QStringLiteral("%1: the compare did not finish").arg(QLatin1String(when)));
            asPredicted = false;
            break;
        }
        const fields::ImageDiff predicted = fields::diff(machine_.imageAsSent(), machine_.image());
        if (!sameRows(shown, predicted)) {
            asPredicted = false;
            say(QStringLiteral("%1: compare lists %2 fields, %3 predicted; first rows:")
                    .arg(QLatin1String(when))
                    .arg(shown.fields.size())
                    .arg(predicted.fields.size()));
            for (size_t k = 0; k < shown.fields.size() && k < 8; ++k)
                say(QStringLiteral("  listed    %1: console %2, machine %3")
                        .arg(fields::rowLabel(shown.fields[k].ref, con_.store.Param_Image))
                        .arg(shown.fields[k].a)
                        .arg(shown.fields[k].b));
            for (size_t k = 0; k < predicted.fields.size() && k < 8; ++k)
                say(QStringLiteral("  predicted %1: sent %2, machine %3")
                        .arg(fields::rowLabel(predicted.fields[k].ref, con_.store.Param_Image))
                        .arg(predicted.fields[k].a)
                        .arg(predicted.fields[k].b));
        }
        if (listed < 0)
            listed = int(shown.fields.size() + shown.reserved.size());
        if (shown.empty())
            break;
        if (round > 0)
            ++fig_.healRepeats;
    }
    fig_.fieldsListed += qMax(0, listed);
    const bool healed = fields::diff(con_.store.Param_Image, machine_.image()).empty();
    if (asPredicted && healed)
        ++fig_.checksAsPredicted;
    else
        failed_ = true;
    machine_.clearReceivedFrames();
    say(QStringLiteral("%1 s, %2: %3 gestures, compare listed %4 fields %5, %6; %7 undo steps, %8 kB resident")
            .arg(clock_.elapsed() / 1000)
            .arg(QLatin1String(when))
            .arg(fig_.gestures)
            .arg(listed)
            .arg(asPredicted ? QStringLiteral("as predicted") : QStringLiteral("NOT as predicted"))
            .arg(healed ? QStringLiteral("healed") : QStringLiteral("NOT healed"))
            .arg(window_->history().stack().count())
            .arg(residentKb()));
}

int Soak::run()
{
    if (!machine_.start()) {
        say(QStringLiteral("simulated machine: %1").arg(machine_.errorString()));
        return 2;
    }
    window_->show();
    window_->activateWindow();
    (void)QTest::qWaitForWindowExposed(window_.get());
    if (!connect()) {
        say(QStringLiteral("no connection to the simulated machine"));
        return 2;
    }
    clock_.start();
    const qint64 endMs = seconds_ * 1000, earlyMs = endMs / 12;
    const qint64 unplugEvery = qMin<qint64>(120000, endMs / 3);
    qint64 nextCheck = checkEvery_ * 1000, nextUnplug = unplugEvery * pick(50, 150) / 100;
    while (clock_.elapsed() < endMs) {
        gesture();
        const qint64 now = clock_.elapsed();
        if (fig_.rssEarlyKb == 0 && now >= earlyMs)
            fig_.rssEarlyKb = residentKb();
        if (now >= nextUnplug) {
            if (!unplugAndReconnect()) {
                failed_ = true; // the rest of the session would say nothing
                break;
            }
            nextUnplug = clock_.elapsed() + unplugEvery * pick(50, 150) / 100;
        }
        if (now >= nextCheck) {
            check("check");
            nextCheck = clock_.elapsed() + checkEvery_ * 1000;
        }
    }
    check("end");
    fig_.rssEndKb = residentKb();
    const SimulatedMachine::Stats s = machine_.stats();
    const double growth =
        fig_.rssEarlyKb > 0 ? 100.0 * double(fig_.rssEndKb - fig_.rssEarlyKb) / double(fig_.rssEarlyKb) : 0;
    say(QStringLiteral("\n== soak: seed %1, %2 s ==").arg(seed_).arg(clock_.elapsed() / 1000));
    for (auto it = fig_.byKind.cbegin(); it != fig_.byKind.cend(); ++it)
        say(QStringLiteral("  %1: %2").arg(it.key(), -18).arg(it.value()));
    say(QStringLiteral("gestures              %1 (undo keys undid %2 steps, redo keys redid %3)")
            .arg(fig_.gestures).arg(fig_.undone).arg(fig_.redone));
    say(QStringLiteral("frames sent           %1 (%2 commands, %3 requests)")
            .arg(fig_.writes + fig_.reads).arg(fig_.writes).arg(fig_.reads));
    say(QStringLiteral("commands lost         %1").arg(s.framesLost));
    say(QStringLiteral("reports dropped       %1, corrupted %2, of %3")
            .arg(s.reportsDropped).arg(s.reportsCorrupted).arg(s.reportsBuilt));
    say(QStringLiteral("repeats               %1 block requests, %2 heal rounds")
            .arg(fig_.requestRepeats).arg(fig_.healRepeats));
    say(QStringLiteral("refused values taken  %1").arg(fig_.refusedTaken));
    say(QStringLiteral("unplugs               %1 (%2 connects clicked again)").arg(fig_.unplugs).arg(fig_.connectRetries));
    say(QStringLiteral("compares as predicted %1 of %2 (%3 fields listed in all)")
            .arg(fig_.checksAsPredicted).arg(fig_.checks).arg(fig_.fieldsListed));
    say(QStringLiteral("undo steps held       %1 (at most %2)")
            .arg(window_->history().stack().count()).arg(EditHistory::kDepth));
    say(QStringLiteral("resident memory       %1 kB at %2 s, %3 kB at the end (%4%5 %)")
            .arg(fig_.rssEarlyKb).arg(earlyMs / 1000).arg(fig_.rssEndKb)
            .arg(growth >= 0 ? QStringLiteral("+") : QString()).arg(growth, 0, 'f', 1));
    for (auto it = fig_.messages.cbegin(); it != fig_.messages.cend(); ++it)
        say(QStringLiteral("message box \"%1\" %2 times").arg(it.key()).arg(it.value()));
    const bool agree = fields::diff(con_.store.Param_Image, machine_.image()).empty();
    say(agree ? QStringLiteral("console and machine agree") : QStringLiteral("console and machine DIFFER"));
    return failed_ || !agree ? 1 : 0;
}

// The window's debug lines and the offscreen platform's notes would bury the
// figures: only warnings of substance get through.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg || type == QtInfoMsg || text.contains(QLatin1String("does not support")) ||
        text.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("A long tuning session against the simulated machine on a bad line."));
    cli.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length of the run."),
                                     QStringLiteral("s"), QStringLiteral("3600"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of gestures and faults."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption every(QStringLiteral("check-every"),
                                   QStringLiteral("Seconds between compares (default 60, a quarter of a short run)."),
                                   QStringLiteral("s"));
    cli.addOptions({seconds, seed, every});
    cli.process(app);
    bool ok1 = false, ok2 = false, ok3 = true;
    const qint64 length = cli.value(seconds).toLongLong(&ok1);
    const quint32 seedValue = cli.value(seed).toUInt(&ok2);
    qint64 checkEvery = qBound<qint64>(5, length / 4, 60);
    if (cli.isSet(every))
        checkEvery = cli.value(every).toLongLong(&ok3);
    if (!ok1 || !ok2 || !ok3 || length < 1 || checkEvery < 1) {
        std::fprintf(stderr, "soak: --seconds and --check-every want whole positive numbers, --seed a whole number\n");
        return 2;
    }
    kxInitResources();
    Soak soak(seedValue, length, checkEvery);
    return soak.run();
}
