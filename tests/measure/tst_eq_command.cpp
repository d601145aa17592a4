// kestrix-eq on scene files: exit status, what it prints, and that a written
// scene differs from its input only in the channel's bands.
#include "measure/auto_eq.h"
#include "measure/eq_command.h"
#include "graph/response_math.h"
#include "model/scene_address.h"
#include "tests/measure/cabin_response.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kx;
using namespace kx::measure;

namespace {

// Holds what one in-process run of the command returned and everything it printed to standard
// output and standard error; status stays -1 until a run fills it.
struct Run {
    int status = -1;
    QString out, err;
};

// Calls runEqCommand directly instead of starting a process, with both streams writing into the
// returned strings, so a test can check the exit status and the exact text together.
Run run(const QStringList &args)
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.status = runEqCommand(args, out, err);
    return r;
}

QByteArray bytesOf(const ParamImage &img)
{
    // Takes exactly kImageSize bytes from the image's storage; the tests compare this against file
    // contents byte for byte, so it is the form a scene file is expected to have on disk.
    return QByteArray(reinterpret_cast<const char *>(img.data()), int(kImageSize));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written; a short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing output compares unequal
    // to any real scene.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Offsets of channel c's band fields (frequency, gain, Q).
bool isBandByte(int offset, int c)
{
    // Band fields are laid out per field, one array per channel in channel order, and each band
    // takes width bytes: channel c's block of a field begins width*kBands*c bytes after that
    // field's base and is width*kBands bytes long.
    auto in = [&](int base, int width) {
        const int from = base + width * kBands * c;
        return offset >= from && offset < from + width * kBands;
    };
    // Frequency and gain take two bytes per band and Q takes one; any other offset, including
    // other channels' bands and all non-EQ parameters, returns false.
    return in(off::EQ_Freq, 2) || in(off::EQ_Gain, 2) || in(off::EQ_Q, 1);
}

} // namespace

// Qt Test runs each private slot as a test and calls init before every one of them, so each test
// starts from a fresh folder, scene and measurement.
class tst_EqCommand : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void fitChangesOnlyTheChannelsBands();
    void fitIntoOneSceneOfAllScenes();
    void fitMostBands_data();
    void fitMostBands();
    void fitSmoothsBySixthOctaveByDefault();
    void exportImportRoundTrip();
    void responseIsTheChannelsResponse();
    void bypassedEqIsSwitchedIn_data();
    void bypassedEqIsSwitchedIn();
    void importSaysWhatItDidNotTake_data();
    void importSaysWhatItDidNotTake();
    void refusals_data();
    void refusals();

private:
    // Held by pointer so init can replace it for each test; dropping the previous directory
    // removes that test's files.
    std::unique_ptr<QTemporaryDir> dir_;
    QString scene_, measurement_;
    // The baseline written to scene_; tests compare output against it, so a test that changes it
    // must write scene_ again, as the export and bypass tests do.
    ParamImage image_;
    QString path(const char *name) const { return dir_->filePath(QLatin1String(name)); }
};

void tst_EqCommand::init()
{
    // A new directory per test keeps an output left by one test from being read by another.
    dir_ = std::make_unique<QTemporaryDir>();
    image_.loadDefaults();
    // Every EQ is switched in here so that the "EQ switched in" message and its effect only appear
    // in the test that clears these flags.
    for (int c = 0; c < kChannels; ++c)
        image_.EQ_Enable(c) = 1;
    // Channel index 4 is channel 5 on the command line; its high-pass at 60 Hz is what the fit
    // test expects as the lower end of the fit range.
    image_.HPF_Off(4) = 0;
    image_.HPF_Freq(4) = 60;
    // Puts a band value on the fitted channel that differs from 150, the value fitMostBands treats
    // as an unused band, so the fit starts from a channel that is not flat.
    image_.EQ_Gain(4, 12) = 190;
    image_.EQ_Gain(3, 5) = 120; // another channel's bands must stay
    scene_ = path("car.SCE");
    QVERIFY(writeFile(scene_, bytesOf(image_)));
    measurement_ = path("seat.txt");
    // The measurement is the synthetic cabin response written in the curve text format, labelled
    // with its seat name.
    QVERIFY(writeFile(measurement_, writeCurve(test::cabinResponse(7), QStringLiteral("driver seat"))));
}

void tst_EqCommand::fitChangesOnlyTheChannelsBands()
{
    const QString out = path("tuned.SCE");
    // Channel 5 on the command line addresses image channel index 4, the one isBandByte is checked
    // against below.
    const Run r = run({"fit", measurement_, "--scene", scene_, "--channel", "5", "-o", out, "--smooth", "1/6",
                       "--max-boost", "4", "--tilt", "-0.5", "--bass", "3:100"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    // The range starts at the channel's high-pass corner; before and after figures are printed.
    QVERIFY2(r.out.contains(QRegularExpression("^channel 5: \\d+ bands fitted over 60 \\.\\. 19\\d\\d\\d Hz\n")),
             qPrintable(r.out));
    const QStringList lines = r.out.split('\n');
    // Each of the "before" and "after" lines must appear exactly once; the "after" pattern also
    // requires the whole-range RMS figure to be below 1.
    QVERIFY(lines.filter(QRegularExpression("^before: fit range \\d+\\.\\d\\d/\\d+\\.\\d\\d, bass ")).size() == 1);
    QVERIFY(lines.filter(QRegularExpression("^after:  fit range 0\\.\\d\\d/")).size() == 1);

    const QByteArray before = bytesOf(image_), after = readFile(out);
    QCOMPARE(after.size(), before.size());
    int changed = 0;
    for (int i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) {
            // Any changed byte outside channel index 4's band fields fails the test, and its
            // offset is shown in hexadecimal.
            QVERIFY2(isBandByte(i, 4), qPrintable(QString::number(i, 16)));
            ++changed;
        }
    // More than ten changed bytes shows that the fit really wrote bands, not just an unchanged
    // copy.
    QVERIFY(changed > 10);
    // The output went to a different file, so the input scene must be byte for byte as init wrote
    // it.
    QCOMPARE(readFile(scene_), before); // the input is left as it was
    ParamImage tuned;
    QString why;
    QVERIFY(readSceneImage(parseSceneAddress(out), tuned, &why));
    for (int b = 0; b < kBands; ++b)
        QVERIFY(gainDb(bandsOf(tuned, 4)[size_t(b)]) <= 4.0);
}

void tst_EqCommand::fitIntoOneSceneOfAllScenes()
{
    QByteArray all;
    for (int s = 0; s < kSceneSlots; ++s) {
        ParamImage img = image_;
        // Gives each scene a different volume on channel index 0, so a write into the wrong scene,
        // or a reordering of scenes, shows up as changed bytes.
        img.CH_Volume(0) = uint16_t(500 + s);
        all += bytesOf(img);
    }
    const QString file = path("car.ALL");
    QVERIFY(writeFile(file, all));
    const QString out = path("new.ALL");
    // The ":3" suffix on both the scene and the output names the third scene, which is block index
    // 2 in the file; the measurement is given twice to pass two measurements.
    const Run r = run({"fit", measurement_, measurement_, "--scene", file + ":3", "--channel", "5", "-o", out + ":3",
                       "--measured-with", "raw"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QByteArray written = readFile(out);
    QCOMPARE(written.size(), all.size());
    for (int i = 0; i < all.size(); ++i)
        if (all[i] != written[i])
            QVERIFY(i / kImageSize == 2 && isBandByte(i % kImageSize, 4));
    // Rules out a run that wrote the file back unchanged, which the loop above would accept.
    QVERIFY(written != all);
}

void tst_EqCommand::fitMostBands_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("atMost");
    // Without a limit the fit may use any number up to kBands, but this measurement needs at least
    // three bands.
    QTest::newRow("no limit: the seat's response needs more than two") << QStringList{} << 3 << kBands;
    QTest::newRow("--max-bands 2") << QStringList{"--max-bands", "2"} << 1 << 2;
    QTest::newRow("--max-bands 1") << QStringList{"--max-bands", "1"} << 1 << 1;
}

void tst_EqCommand::fitMostBands()
{
    QFETCH(QStringList, extra);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    const QString out = path("tuned.SCE");
    const Run r = run(QStringList{"fit", measurement_, "--scene", scene_, "--channel", "5", "-o", out} + extra);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    ParamImage tuned;
    QString why;
    QVERIFY(readSceneImage(parseSceneAddress(out), tuned, &why));
    // The bands the scene holds are those the command says it fitted, in ascending order.
    int used = 0, last = 0;
    for (const BandValue &v : bandsOf(tuned, 4)) {
        // A band with the raw gain 150 is counted as unused and skipped.
        if (v.gain == 150)
            continue;
        // The used bands must have strictly rising frequencies; starting last at 0 lets the first
        // band have any positive frequency.
        QVERIFY(v.freq > last);
        last = v.freq;
        ++used;
    }
    // The count in the first printed line must equal the number of bands actually found in the
    // written scene.
    QVERIFY2(r.out.startsWith(QStringLiteral("channel 5: %1 bands fitted over ").arg(used)), qPrintable(r.out));
    QVERIFY2(used >= atLeast && used <= atMost, qPrintable(QString::number(used)));
}

void tst_EqCommand::fitSmoothsBySixthOctaveByDefault()
{
    // Without --smooth the fit works on the 1/6-octave smoothed measurement,
    // and --smooth none is the raw one.
    auto fitted = [&](const QStringList &extra) {
        const QString out = path("smooth.SCE");
        // Removing the output before each run makes a failed run read as empty instead of
        // returning the previous run's file.
        QFile::remove(out);
        const Run r = run(QStringList{"fit", measurement_, "--scene", scene_, "--channel", "5", "-o", out} + extra);
        return r.status == 0 ? readFile(out) : QByteArray();
    };
    const QByteArray byDefault = fitted({}), sixth = fitted({"--smooth", "1/6"}), raw = fitted({"--smooth", "none"});
    // The sixth-octave run is not checked for emptiness here, because equality with the non-empty
    // default result covers it.
    QVERIFY(!byDefault.isEmpty() && !raw.isEmpty());
    QCOMPARE(byDefault, sixth);
    // If smoothing made no difference the test would prove nothing, so the raw fit must produce a
    // different scene.
    QVERIFY(byDefault != raw);
}

void tst_EqCommand::exportImportRoundTrip()
{
    // A channel with bands set by hand, exported and imported into a flat one.
    for (int b : {3, 9, 20}) {
        // Sets three bands of channel index 6 (channel 7 on the command line) by hand; for band 3
        // that is gain 110+27 = 137 and Q 13.
        image_.EQ_Gain(6, b) = uint16_t(110 + 9 * b);
        image_.EQ_Q(6, b) = uint8_t(10 + b);
    }
    QVERIFY(writeFile(scene_, bytesOf(image_)));
    const QString list = path("filters.txt");
    Run r = run({"export", scene_, "--channel", "7", "-o", list});
    QCOMPARE(r.status, 0);
    // Only the three bands that were set are exported, as three "Filter " lines in the list.
    QCOMPARE(r.out, QStringLiteral("channel 7: 3 filters written\n"));
    QCOMPARE(readFile(list).count("Filter "), 3);
    const QString back = path("back.SCE");
    r = run({"import", list, "--scene", scene_, "--channel", "8", "-o", back});
    QCOMPARE(r.status, 0);
    // All three filters must land exactly, giving an RMS of 0.0 over the whole list.
    QVERIFY2(r.out.startsWith("channel 8: 3 peaking filters into 3 bands, 3 of them exact\n"), qPrintable(r.out));
    QVERIFY(r.out.contains("the whole list): RMS 0.0"));
    ParamImage img;
    QString why;
    QVERIFY(readSceneImage(parseSceneAddress(back), img, &why));
    // The same bands, in the same places (they were in ascending order).
    QCOMPARE(bandsOf(img, 7), bandsOf(image_, 6));
}

void tst_EqCommand::responseIsTheChannelsResponse()
{
    const Run r = run({"response", scene_, "--channel", "5"});
    QCOMPARE(r.status, 0);
    Curve c;
    Refusal why;
    // The command's standard output must itself parse as a curve file, with the parse error shown
    // on failure.
    QVERIFY2(parseCurve(r.out.toLatin1(), c, &why), qPrintable(why.text()));
    QVERIFY(c.size() > 400);
    // The printed response must match processingDb for channel index 4 of the baseline image to
    // within 0.005 dB at every printed frequency.
    const std::vector<double> want = processingDb(image_, 4, c.freq);
    for (size_t i = 0; i < c.size(); ++i)
        QVERIFY(std::abs(c.db[i] - want[i]) < 0.005);
    // With the high-pass corner at 60 Hz, the level at 20 Hz must be more than 6 dB down.
    QVERIFY(levelAt(c, 20.0) < -6.0); // the high-pass at 60 Hz
}

void tst_EqCommand::bypassedEqIsSwitchedIn_data()
{
    QTest::addColumn<QString>("verb");
    QTest::newRow("fit") << "fit";
    QTest::newRow("import") << "import";
}

void tst_EqCommand::bypassedEqIsSwitchedIn()
{
    // The machine's defaults leave every EQ bypassed: bands written into such
    // a channel did nothing, while the command printed a good fit.
    QFETCH(QString, verb);
    for (int c = 0; c < kChannels; ++c)
        image_.EQ_Enable(c) = 0; // as the machine leaves them
    // Checks that clearing the flags is what eqBypassed reports as bypassed before the command
    // runs.
    QVERIFY(eqBypassed(image_, 0));
    QVERIFY(writeFile(scene_, bytesOf(image_)));
    // One peaking filter of -6 dB at 200 Hz, which the import branch below checks in the written
    // scene's response.
    QVERIFY(writeFile(path("list.txt"), "Filter 1: ON PK Fc 200 Hz Gain -6 dB Q 2\n"));
    const QString out = path("out.SCE");
    const Run r = verb == "fit" ? run({"fit", measurement_, "--scene", scene_, "--channel", "1", "-o", out,
                                       "--measured-with", "raw", "--smooth", "1/6"})
                                : run({"import", path("list.txt"), "--scene", scene_, "--channel", "1", "-o", out});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("channel 1: EQ switched in (it was bypassed)\n"), qPrintable(r.out));
    ParamImage written;
    QString why;
    QVERIFY(readSceneImage(parseSceneAddress(out), written, &why));
    QVERIFY(!eqBypassed(written, 0));
    // Only the channel named on the command line is switched in; channel index 1 stays bypassed.
    QVERIFY(eqBypassed(written, 1)); // only the channel worked on
    // The printed figures are those of the written scene.
    if (verb == "fit") {
        Curve seat;
        QVERIFY(parseCurve(readFile(measurement_), seat, nullptr));
        // Rebuilds the measurement as the command would see it, from the raw seat curve and the
        // bypassed input image, so the figures can be recomputed for the written scene.
        const ChannelMeasurement m = takeMeasurement(seat, MeasuredWith::Raw, image_, 0);
        const RegionFigures after = predictionFigures(m, written, 0, Target{}, 20, 20000, 6);
        // The printed "after" figures, rounded to two decimals, must be those of the written scene
        // with its EQ switched in.
        QVERIFY2(r.out.contains(QStringLiteral("after:  fit range %1/%2")
                                    .arg(after[WholeRange].rms, 0, 'f', 2).arg(after[WholeRange].largest, 0, 'f', 2)),
                 qPrintable(r.out));
        QVERIFY(after[WholeRange].rms < 1.0);
        // With the bands but the EQ still bypassed nothing would have changed.
        ParamImage bypassed = written;
        bypassed.EQ_Enable(0) = 0;
        const RegionFigures none = predictionFigures(m, bypassed, 0, Target{}, 20, 20000, 6);
        // Writing the same bands but leaving the EQ bypassed must give an RMS more than 0.5 dB
        // worse, which shows that switching the EQ in is what produced the fit.
        QVERIFY(none[WholeRange].rms > after[WholeRange].rms + 0.5);
    } else {
        QVERIFY(r.out.contains("the whole list): RMS 0.0"));
        std::vector<double> f{200.0}, db(1);
        channelResponseDb(written, 0, f.data(), db.data(), 1);
        // The imported filter must give close to -6 dB at its own centre frequency, within 0.2 dB.
        QVERIFY2(std::abs(db[0] + 6.0) < 0.2, qPrintable(QString::number(db[0])));
    }
}

void tst_EqCommand::importSaysWhatItDidNotTake_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("bandsKept");
    // A filter that is not taken still counts in the printed error, so a skipped high-pass raises
    // the largest deviation.
    QTest::addColumn<double>("largestAtLeast"); // the printed figure includes what was not taken
    QTest::newRow("a high-pass") << QByteArray("Preamp: -2 dB\nFilter 1: ON PK Fc 300 Hz Gain -3 dB Q 2\nFilter 2: ON HP Fc 60 Hz Q 0.71\n")
                                 << 3 << "not taken: line 3: HP\n" << false << 10.0;
    QTest::newRow("a type not read") << QByteArray("Filter 1: ON PK Fc 300 Hz Gain -3 dB Q 2\nFilter 2: ON XO Fc 60 Hz\n")
                                     << 3 << "not taken: line 2: XO" << false << 0.0;
    // A low shelf alone is applied by some other means than the bands: status 0, and channel index
    // 4's bands stay as they were.
    QTest::newRow("shelves only: the bands stay") << QByteArray("Preamp: -4 dB\nFilter 1: ON LSC Fc 80 Hz Gain 4 dB Q 0.71\n")
                                                  << 0 << "channel 5: low shelf 80 Hz, 4.0 dB\n" << true << 0.0;
    QTest::newRow("a high shelf on the bands") << QByteArray("Filter 1: ON HSC Fc 9000 Hz Gain -3 dB Q 0.71\n")
                                               << 0 << "line 1: HSC fitted with bands\n" << false << 0.0;
}

void tst_EqCommand::importSaysWhatItDidNotTake()
{
    QFETCH(QByteArray, list);
    QFETCH(int, status);
    QFETCH(QString, says);
    QFETCH(bool, bandsKept);
    QFETCH(double, largestAtLeast);
    QVERIFY(writeFile(path("list.txt"), list));
    const QString out = path("out.SCE");
    const Run r = run({"import", path("list.txt"), "--scene", scene_, "--channel", "5", "-o", out});
    QCOMPARE(r.status, status);
    QVERIFY2(r.out.contains(says), qPrintable(r.out));
    // An incomplete import must also say so on standard error, in exactly one prefixed line; any
    // other status leaves standard error empty.
    if (status == kEqCommandIncomplete)
        QVERIFY2(r.err.startsWith("kestrix-eq: ") && r.err.count('\n') == 1 && r.err.contains("not taken"),
                 qPrintable(r.err));
    else
        QVERIFY(r.err.isEmpty());
    ParamImage written;
    QString why;
    // The output scene is written whether or not every filter was taken.
    QVERIFY(readSceneImage(parseSceneAddress(out), written, &why)); // written either way
    QCOMPARE(bandsOf(written, 4) == bandsOf(image_, 4), bandsKept);
    const QRegularExpressionMatch m =
        QRegularExpression("the whole list\\): RMS (\\d+\\.\\d\\d) dB, largest (\\d+\\.\\d\\d) dB").match(r.out);
    QVERIFY(m.hasMatch());
    QVERIFY2(m.captured(2).toDouble() >= largestAtLeast, qPrintable(r.out));
    if (largestAtLeast == 0.0)
        QVERIFY2(m.captured(2).toDouble() < 0.6, qPrintable(r.out));
}

void tst_EqCommand::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Placeholders for paths that are only known after init; refusals replaces them before
    // running.
    const QString m = "@M", s = "@S", o = "@O";
    QTest::newRow("no command") << QStringList{} << "usage";
    QTest::newRow("unknown command") << QStringList{"tune"} << "unknown command \"tune\"";
    QTest::newRow("no channel") << QStringList{"fit", m, "--scene", s, "-o", o} << "--channel is missing";
    QTest::newRow("channel 0") << QStringList{"fit", m, "--scene", s, "--channel", "0", "-o", o} << "outside 1 .. 10";
    QTest::newRow("channel 2.5") << QStringList{"fit", m, "--scene", s, "--channel", "2.5", "-o", o} << "whole number";
    QTest::newRow("no output") << QStringList{"fit", m, "--scene", s, "--channel", "1"} << "-o is missing";
    QTest::newRow("no measurement") << QStringList{"fit", "--scene", s, "--channel", "1", "-o", o} << "no measurement";
    QTest::newRow("missing measurement") << QStringList{"fit", "@D/none.txt", "--scene", s, "--channel", "1", "-o", o}
                                         << "none.txt";
    QTest::newRow("refused measurement line") << QStringList{"fit", "@B", "--scene", s, "--channel", "1", "-o", o}
                                              << "bad.txt: line 3: frequency not rising";
    // The measurement text file passed as a scene is refused, and the message names that file.
    QTest::newRow("scene of wrong size") << QStringList{"fit", m, "--scene", m, "--channel", "1", "-o", o} << "seat.txt";
    QTest::newRow("bad range") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--range", "20"}
                               << "--range needs 2 values";
    QTest::newRow("range reversed") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--range", "500", "100"}
                                    << "fit range";
    QTest::newRow("boost nan") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--max-boost", "nan"}
                               << "not a number";
    QTest::newRow("boost too large") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--max-boost", "20"}
                                     << "outside 0 .. 15";
    QTest::newRow("max bands 0") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--max-bands", "0"}
                                 << "--max-bands: 0 is outside 1 .. 31";
    QTest::newRow("max bands 32") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--max-bands", "32"}
                                  << "outside 1 .. 31";
    QTest::newRow("max bands 2.5") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--max-bands", "2.5"}
                                   << "--max-bands: a whole number";
    QTest::newRow("max bands inf") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--max-bands", "inf"}
                                   << "not a number";
    QTest::newRow("bad smoothing") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--smooth", "1/5"}
                                   << "--smooth";
    QTest::newRow("bass without corner") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--bass", "3"}
                                         << "expected DB:HZ";
    QTest::newRow("target and tilt") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--target", m, "--tilt", "1"}
                                     << "exclude each other";
    QTest::newRow("measured with") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--measured-with", "eq"}
                                   << "as-set or raw";
    QTest::newRow("unknown option") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o, "--fast"}
                                    << "unknown option \"--fast\"";
    // The output "out.SCE:10" asks for a scene number beyond what the command accepts.
    QTest::newRow("scene 10 of all") << QStringList{"fit", m, "--scene", s, "--channel", "1", "-o", o + ":10"}
                                     << "scene 10";
    QTest::newRow("refused filter line") << QStringList{"import", "@F", "--scene", s, "--channel", "1", "-o", o}
                                         << "list.txt: line 2: Q is not a finite number";
    QTest::newRow("a list with no filter on") << QStringList{"import", "@P", "--scene", s, "--channel", "1", "-o", o}
                                              << "preamp.txt: the list holds no filter that is on";
    QTest::newRow("two scenes to export") << QStringList{"export", s, s, "--channel", "1", "-o", o} << "one scene file";
}

void tst_EqCommand::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QVERIFY(writeFile(path("bad.txt"), "20 1\n30 2\n25 3\n"));
    QVERIFY(writeFile(path("list.txt"), "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\nFilter 2: ON PK Fc 100 Hz Gain 1 dB Q nan\n"));
    // The only filter line is OFF, so the list holds no filter that is on.
    QVERIFY(writeFile(path("preamp.txt"), "Filter Settings file\nPreamp: -3 dB\nFilter 1: OFF PK Fc 100 Hz Gain 1 dB Q 1\n"));
    const QString out = path("out.SCE");
    // Replacing placeholders inside each argument lets "@D/none.txt" become a path in this test's
    // folder.
    for (QString &a : args)
        a.replace("@M", measurement_).replace("@S", scene_).replace("@O", out).replace("@D", dir_->path())
            .replace("@B", path("bad.txt")).replace("@F", path("list.txt")).replace("@P", path("preamp.txt"));
    const Run r = run(args);
    QCOMPARE(r.status, kEqCommandRefused);
    // Every refusal is exactly one line on standard error, starting with the program name and
    // ending with a newline.
    QVERIFY2(r.err.startsWith("kestrix-eq: ") && r.err.count('\n') == 1 && r.err.endsWith('\n'), qPrintable(r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // A refused command must not leave even a partial output file behind.
    QVERIFY(!QFile::exists(out)); // nothing written, not even half
    // The input scene is also unchanged after a refusal.
    QCOMPARE(readFile(scene_), bytesOf(image_));
}

// Runs the tests with a console-only Qt application, so they need no display.
QTEST_GUILESS_MAIN(tst_EqCommand)
#include "tst_eq_command.moc"
