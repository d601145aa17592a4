// kestrix-eq sweep and analyse in process: files written and read back, a
// simulated car's recording analysed to JSON, and bad input refused with
// status 2 and one line naming why.
#include "acoustic/acoustic_command.h"
#include "acoustic/analysis.h"
#include "acoustic/wav_file.h"
#include "model/output_file.h"
#include "sim/car.h"
#include "sim/machine_audio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace kx;
using namespace kx::acoustic;

namespace {

// What one in-process run of the command left: its return status and everything written to each
// stream.
struct Result {
    int status = 0;
    QString out, err;
};

// Runs the command without a child process, with both text streams writing straight into the
// Result's strings.
Result run(const QStringList &args)
{
    Result r;
    QTextStream out(&r.out), err(&r.err);
    r.status = runAcousticCommand(args, out, err);
    return r;
}

// Writes x as a mono sound file at the given rate; qFatal stops the whole run, since no test can
// go on without its input file.
void writeWav(const QString &path, const std::vector<float> &x, double rate)
{
    Sound s;
    s.rate = rate;
    s.channels = 1;
    s.frames = x;
    QString why;
    if (!writeOutputFile(path, wavBytes(s), &why))
        qFatal("%s", qPrintable(why));
}

} // namespace

// initTestCase writes the sweep and the simulated recording once into dir_; every later test reads
// those shared files and mic_.
class tst_AcousticCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sweepWritten();
    void refused_data();
    void refused();
    void analysedToJson();

private:
    QTemporaryDir dir_;
    QString sweep_, recording_;
    std::vector<float> mic_;
};

void tst_AcousticCommand::initTestCase()
{
    QVERIFY(dir_.isValid());
    sweep_ = dir_.filePath("sweep.wav");
    // These settings must match the makeSweep settings below and in sweepWritten: 20 to 20000 Hz,
    // 1 s, 48000 Hz, -24 dB.
    const Result r = run({"sweep", "-o", sweep_, "--seconds", "1", "--level", "-24"});
    QCOMPARE(r.status, 0);
    // Two woofers 0.5 and 1.2 m away, the second wired backwards; a third output with no speaker.
    sim::Car car;
    QString why;
    QVERIFY(sim::parseCar("speaker 1 hp=60/2 lp=4000/2 sens=0\nspeaker 2 hp=60/2 lp=4000/2 sens=0 invert\n"
                          "position seat 0.5 1.2 1 1 1 1 1 1 1 1\nnoise 60\n",
                          car, &why));
    const Sweep s = makeSweep({20, 20000, 1, 48000, -24});
    const sim::MachineAudio machine(sim::measuringImage(), 48000);
    // The recording is later analysed with --channels 3 and --spacing 1.5, so these arguments and
    // those must agree.
    mic_ = sim::recordRun(&machine, car, 0, s.samples, 48000, 3, 1.5, 3);
    recording_ = dir_.filePath("run.wav");
    writeWav(recording_, mic_, 48000);
}

void tst_AcousticCommand::sweepWritten()
{
    Sound s;
    QString why;
    QVERIFY2(readSound(sweep_, s, &why), qPrintable(why));
    QCOMPARE(s.rate, 48000.0);
    QCOMPARE(s.channels, 1);
    const Sweep want = makeSweep({20, 20000, 1, 48000, -24});
    QCOMPARE(s.frameCount(), want.samples.size());
    // Every 997th sample is checked; the expected value is rounded to float first, because the
    // file's frames hold floats.
    for (size_t i = 0; i < want.samples.size(); i += 997)
        QCOMPARE(double(s.frames[i]), double(float(want.samples[i])));
    // The sweep's settings travel in the file's comment; a recording passed as --sweep lacks them
    // and is refused below.
    QVERIFY(soundComment(sweep_).contains("from=20"));
}

void tst_AcousticCommand::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("why"); // part of the one line
    QTest::newRow("sweep without -o") << QStringList{"sweep"} << "-o FILE is missing";
    // A word that is no number is named in quotes; "inf" parses but is still refused as not a
    // number.
    QTest::newRow("seconds not a number") << QStringList{"sweep", "-o", "x.wav", "--seconds", "abc"} << "--seconds \"abc\"";
    QTest::newRow("seconds inf") << QStringList{"sweep", "-o", "x.wav", "--seconds", "inf"} << "not a number";
    QTest::newRow("rate 32000") << QStringList{"sweep", "-o", "x.wav", "--rate", "32000"} << "--rate 32000";
    QTest::newRow("level +3") << QStringList{"sweep", "-o", "x.wav", "--level", "3"} << "--level 3";
    QTest::newRow("unknown option") << QStringList{"sweep", "-o", "x.wav", "--loud"} << "unknown option \"--loud\"";
    // REC, REC44, SWEEP, LOUD, SILENT and TEXT are placeholders that refused() swaps for real
    // paths.
    QTest::newRow("analyse without a sweep") << QStringList{"analyse", "REC", "-o", "out"} << "--sweep";
    QTest::newRow("channels 11") << QStringList{"analyse", "REC", "--sweep", "SWEEP", "-o", "out", "--channels", "11"}
                                 << "--channels 11";
    QTest::newRow("channels 1.5") << QStringList{"analyse", "REC", "--sweep", "SWEEP", "-o", "out", "--channels", "1.5"}
                                  << "--channels 1.5";
    QTest::newRow("spacing shorter than the sweep")
        << QStringList{"analyse", "REC", "--sweep", "SWEEP", "-o", "out", "--spacing", "1.1"} << "--spacing 1.1";
    QTest::newRow("a sweep file that is not a sweep") << QStringList{"analyse", "REC", "--sweep", "REC", "-o", "out"}
                                                      << "not a sweep written by kestrix-eq sweep";
    QTest::newRow("a recording that is not a sound file")
        << QStringList{"analyse", "TEXT", "--sweep", "SWEEP", "-o", "out"} << "not a sound file";
    // The recording holds three channels 1.5 s apart, too few seconds for a fourth.
    QTest::newRow("too short for 4 channels")
        << QStringList{"analyse", "REC", "--sweep", "SWEEP", "-o", "out", "--channels", "4"} << "too short for 4 channels";
    QTest::newRow("another rate") << QStringList{"analyse", "REC44", "--sweep", "SWEEP", "-o", "out"}
                                  << "recorded at 44100 Hz, the sweep is at 48000 Hz";
    QTest::newRow("clipping") << QStringList{"analyse", "LOUD", "--sweep", "SWEEP", "-o", "out"} << "clips";
    QTest::newRow("silence") << QStringList{"analyse", "SILENT", "--sweep", "SWEEP", "-o", "out"} << "silent";
}

void tst_AcousticCommand::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, why);
    // The input files are rewritten for every row: loud is the recording scaled 100 times so it
    // clips, silent is all zeros of the same length.
    std::vector<float> loud = mic_, silent(mic_.size(), 0.0f);
    for (float &v : loud)
        v *= 100;
    writeWav(dir_.filePath("loud.wav"), loud, 48000);
    writeWav(dir_.filePath("silent.wav"), silent, 48000);
    writeWav(dir_.filePath("rec44.wav"), mic_, 44100);
    QFile text(dir_.filePath("text.wav"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("20 0\n");
    text.close();
    // REC44 must be replaced before REC; otherwise "REC44" would turn into the recording's path
    // followed by "44".
    for (QString &a : args) {
        a.replace("REC44", dir_.filePath("rec44.wav"));
        a.replace("REC", recording_);
        a.replace("SWEEP", sweep_);
        a.replace("LOUD", dir_.filePath("loud.wav"));
        a.replace("SILENT", dir_.filePath("silent.wav"));
        a.replace("TEXT", text.fileName());
        // The relative output names are moved into the temporary directory so the checks below can
        // see whether a refused run wrote anything.
        if (a == "out" || a == "x.wav")
            a = dir_.filePath(a);
    }
    const Result r = run(args);
    QCOMPARE(r.status, kAcousticRefused);
    // Exactly one line on the error stream, holding the row's why text.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.contains(why), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // A refused run must leave neither output behind.
    QVERIFY(!QFile::exists(dir_.filePath("out")));
    QVERIFY(!QFile::exists(dir_.filePath("x.wav")));
}

void tst_AcousticCommand::analysedToJson()
{
    const QString out = dir_.filePath("analysed");
    const Result r = run({"analyse", recording_, "--sweep", sweep_, "--channels", "3", "--spacing", "1.5", "-o", out, "--json"});
    QCOMPARE(r.status, 0);
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &e);
    QVERIFY2(e.error == QJsonParseError::NoError, qPrintable(r.out));
    QCOMPARE(doc.object()["rate"].toDouble(), 48000.0);
    const QJsonArray ch = doc.object()["channels"].toArray();
    QCOMPARE(ch.size(), 3);
    // Travel times in ms from each distance; only the gap between the two arrivals is compared,
    // within 0.01 ms.
    const double d1 = 0.5 / sim::kSpeedOfSound * 1000, d2 = 1.2 / sim::kSpeedOfSound * 1000;
    QCOMPARE(ch[0].toObject()["sound"].toBool(), true);
    QCOMPARE(ch[0].toObject()["polarity"].toInt(), 1);
    // The second speaker is wired backwards, so its polarity reads -1.
    QCOMPARE(ch[1].toObject()["polarity"].toInt(), -1);
    const double between = ch[1].toObject()["arrival_ms"].toDouble() - ch[0].toObject()["arrival_ms"].toDouble();
    QVERIFY2(std::abs(between - (d2 - d1)) < 0.01, qPrintable(QString::number(between)));
    // The car's noise line is 60, so the first channel's SNR must come out within 3 dB of 60.
    QVERIFY(std::abs(ch[0].toObject()["snr_db"].toDouble() - 60) < 3);
    // The third output has no speaker: no sound, no arrival time, and no ch3.txt written.
    QCOMPARE(ch[2].toObject()["sound"].toBool(), false);
    QVERIFY(!ch[2].toObject().contains("arrival_ms"));
    // The response reads back as a measurement; the impulse response as sound.
    measure::Curve c;
    measure::Refusal why;
    QVERIFY2(measure::readCurveFile(out + "/ch1.txt", c, &why), qPrintable(why.text()));
    QVERIFY(c.size() > 400);
    QVERIFY(!QFile::exists(out + "/ch3.txt"));
    Sound ir;
    QString whyIr;
    QVERIFY2(readSound(out + "/ch1-ir.wav", ir, &whyIr), qPrintable(whyIr));
    size_t top = 0;
    for (size_t i = 0; i < ir.frames.size(); ++i)
        if (std::abs(ir.frames[i]) > std::abs(ir.frames[top]))
            top = i;
    // At 48 kHz an index divided by 48 is in ms; the impulse response's largest sample must lie
    // within 0.2 ms of the first speaker's travel time.
    QVERIFY(std::abs(double(top) / 48 - d1) < 0.2); // the peak at the arrival

    // Two positions (the second the first's recording a little quieter): averaged.
    std::vector<float> quieter = mic_;
    for (float &v : quieter)
        v *= 0.5f;
    writeWav(dir_.filePath("seat2.wav"), quieter, 48000);
    // The second run writes into the same directory, while c keeps the first run's curve for
    // comparison.
    const Result two = run({"analyse", recording_, dir_.filePath("seat2.wav"), "--sweep", sweep_, "--channels", "3",
                            "--spacing", "1.5", "-o", out, "--json"});
    QCOMPARE(two.status, 0);
    measure::Curve avg;
    QVERIFY(measure::readCurveFile(out + "/ch1.txt", avg, &why));
    // Half amplitude is a quarter of the power; the mean of powers 1 and 0.25 is 0.625, so the
    // average lies about 2.04 dB below the single run.
    const double want = 10 * std::log10((1 + 0.25) / 2); // power average of 0 and -6 dB
    // Only the curve's middle point is compared.
    const size_t mid = avg.size() / 2;
    QVERIFY2(std::abs(avg.db[mid] - c.db[mid] - want) < 0.01, qPrintable(QString::number(avg.db[mid] - c.db[mid])));
}

// A test main with no GUI application, as the command runs with text streams only.
QTEST_GUILESS_MAIN(tst_AcousticCommand)
#include "tst_acoustic_command.moc"
