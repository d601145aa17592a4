/*
 * Runs the kestrix-eq subcommands: the first word chooses fit, export, import or response, and the
 * remaining words go to that handler as CommandArgs. Each handler takes its options by name before
 * calling rest(), so an unknown option is refused before any file is read. Faults raised anywhere
 * below are thrown as CommandRefused and become one line on err with kEqCommandRefused, through
 * runSubcommand. fit and import read a scene, change one channel, switch that channel's EQ in if
 * it was bypassed, write the scene and then report on out.
 */
#include "measure/eq_command.h"

#include "measure/auto_eq.h"
#include "measure/command_args.h"
#include "measure/filter_list.h"
#include "model/output_file.h"
#include "model/scene_address.h"

#include <cmath>

namespace kx::measure {

namespace {

// A refusal: one line, and the status that says so.
using Refused = measure::CommandRefused;
using Args = measure::CommandArgs;

QString usage()
{
    return QStringLiteral("usage: kestrix-eq fit|export|import|response ... (see kestrix-eq(1))");
}

// Both bounds are inclusive, and the message quotes the text as it was typed.
double number(const QString &text, const QString &what, double lo, double hi)
{
    double v = 0;
    if (!parseNumber(text.toLatin1(), false, &v))
        throw Refused{QStringLiteral("%1: \"%2\" is not a number").arg(what, text)};
    if (v < lo || v > hi)
        throw Refused{QStringLiteral("%1: %2 is outside %3 .. %4").arg(what, text).arg(lo).arg(hi)};
    return v;
}

// Channels are typed from 1 and returned from 0: "--channel 2" gives 1. A value such as 2.5 passes
// the range check and is refused here.
int channelOf(Args &a)
{
    const double c = number(a.one(QStringLiteral("--channel"), true), QStringLiteral("--channel"), 1, kChannels);
    if (c != std::floor(c))
        throw Refused{QStringLiteral("--channel: a whole number 1 .. %1").arg(kChannels)};
    return int(c) - 1;
}

ParamImage readScene(const QString &text)
{
    ParamImage img;
    QString why;
    if (!readSceneImage(parseSceneAddress(text), img, &why))
        throw Refused{why};
    return img;
}

void saveFile(const QString &path, const QByteArray &bytes)
{
    QString why;
    if (!writeOutputFile(path, bytes, &why))
        throw Refused{why};
}

// The image to a single-scene file, or into one scene of an all-scenes file:
// the existing output file, else a copy of the input's.
void writeScene(const QString &outText, const QString &inText, const ParamImage &img)
{
    const SceneAddress in = parseSceneAddress(inText);
    QString why;
    // When the input address names a scene, its file path is passed on as the file to copy.
    if (!writeSceneImage(parseSceneAddress(outText), img, &why, in.hasScene ? in.path : QString()))
        throw Refused{why};
}

Curve readCurve(const QString &path)
{
    Curve c;
    Refusal why;
    if (!readCurveFile(path, c, &why))
        throw Refused{why.what.startsWith(path) ? why.what : QStringLiteral("%1: %2").arg(path, why.text())};
    return c;
}

QString figures(const RegionFigures &r)
{
    QString s;
    // Indexed by region number, so the order of the names must match the order of the regions.
    // Each region is written as "bass 1.23/3.40", or "bass -" when it has no points.
    const char *names[] = {"fit range", "bass", "mids", "treble"};
    for (int k = 0; k < kRegions; ++k) {
        if (k > 0)
            s += QStringLiteral(", ");
        if (r[size_t(k)].points == 0)
            s += QStringLiteral("%1 -").arg(QLatin1String(names[k]));
        else
            s += QStringLiteral("%1 %2/%3").arg(QLatin1String(names[k]))
                     .arg(r[size_t(k)].rms, 0, 'f', 2).arg(r[size_t(k)].largest, 0, 'f', 2);
    }
    return s;
}

void printFigures(QTextStream &out, const RegionFigures &before, const RegionFigures &after)
{
    out << "RMS/largest error (dB), 1/48 octave\n";
    out << "before: " << figures(before) << "\n";
    out << "after:  " << figures(after) << "\n";
}

// "DB:HZ"
void split(const QString &text, const QString &what, double *db, double *hz)
{
    // "-3:80" gives -3 dB at 80 Hz; "3" and "3:80:1" are refused.
    const QStringList p = text.split(QLatin1Char(':'));
    if (p.size() != 2)
        throw Refused{QStringLiteral("%1: expected DB:HZ, not \"%2\"").arg(what, text)};
    *db = number(p[0], what, -24, 24);
    *hz = number(p[1], what, 20, 20000);
}

int fit(Args a, QTextStream &out)
{
    const QString in = a.one(QStringLiteral("--scene"), true);
    const int ch = channelOf(a);
    const QString outScene = a.one(QStringLiteral("-o"), true);
    const QString with = a.one(QStringLiteral("--measured-with"), false);
    if (!with.isEmpty() && with != QLatin1String("as-set") && with != QLatin1String("raw"))
        throw Refused{QStringLiteral("--measured-with: as-set or raw, not \"%1\"").arg(with)};
    const QString targetFile = a.one(QStringLiteral("--target"), false);
    const QString tilt = a.one(QStringLiteral("--tilt"), false);
    const QString bass = a.one(QStringLiteral("--bass"), false);
    const QString treble = a.one(QStringLiteral("--treble"), false);
    const QStringList range = a.take(QStringLiteral("--range"), 2);
    const QString smooth = a.one(QStringLiteral("--smooth"), false);
    const QString boost = a.one(QStringLiteral("--max-boost"), false);
    const QString cut = a.one(QStringLiteral("--max-cut"), false);
    const QString most = a.one(QStringLiteral("--max-bands"), false);
    const QString calibration = a.one(QStringLiteral("--calibration"), false);
    const bool geq = a.flag(QStringLiteral("--geq"));
    // Every option is taken above, so what remains is the list of measurement files.
    const QStringList files = a.rest();
    if (files.isEmpty())
        throw Refused{QStringLiteral("fit: no measurement file")};

    ParamImage img = readScene(in);
    std::vector<Curve> curves;
    for (const QString &f : files)
        curves.push_back(readCurve(f));
    // Several measurements are power-averaged over the range they all cover. This counts every
    // point of the average, not only those between 20 Hz and 20 kHz.
    Curve measured = powerAverage(curves);
    if (measured.size() < size_t(kMinAudiblePoints))
        throw Refused{QStringLiteral("the measurements share too little of 20 Hz .. 20 kHz")};
    // The calibration is subtracted once, from the average.
    if (!calibration.isEmpty())
        measured = calibrated(measured, readCurve(calibration));

    Target target;
    if (!targetFile.isEmpty()) {
        if (!tilt.isEmpty() || !bass.isEmpty() || !treble.isEmpty())
            throw Refused{QStringLiteral("--target and a house curve (--tilt, --bass, --treble) exclude each other")};
        target.kind = Target::Kind::File;
        target.file = readCurve(targetFile);
    } else if (!tilt.isEmpty() || !bass.isEmpty() || !treble.isEmpty()) {
        target.kind = Target::Kind::House;
        if (!tilt.isEmpty())
            target.house.tiltDbPerOctave = number(tilt, QStringLiteral("--tilt"), -6, 6);
        if (!bass.isEmpty())
            split(bass, QStringLiteral("--bass"), &target.house.bassDb, &target.house.bassHz);
        if (!treble.isEmpty())
            split(treble, QStringLiteral("--treble"), &target.house.trebleDb, &target.house.trebleHz);
    }

    FitSettings s;
    // The default range comes from the channel's crossovers; --range replaces both ends, and their
    // order is not checked here.
    defaultFitRange(img, ch, &s.lo, &s.hi);
    if (!range.isEmpty()) {
        s.lo = number(range[0], QStringLiteral("--range"), 20, 20000);
        s.hi = number(range[1], QStringLiteral("--range"), 20, 20000);
    }
    if (!boost.isEmpty())
        s.maxBoostDb = number(boost, QStringLiteral("--max-boost"), 0, 15);
    // Either sign is accepted: "--max-cut 6" and "--max-cut -6" both give -6.
    if (!cut.isEmpty())
        s.maxCutDb = -std::abs(number(cut, QStringLiteral("--max-cut"), -15, 15));
    if (!most.isEmpty()) {
        const double n = number(most, QStringLiteral("--max-bands"), 1, kBands);
        if (n != std::floor(n))
            throw Refused{QStringLiteral("--max-bands: a whole number 1 .. %1").arg(kBands)};
        s.maxBands = int(n);
    }
    s.gainsOnly = geq;
    int smoothing = kFitSmoothing;
    if (smooth == QLatin1String("none")) {
        smoothing = 0;
    } else if (!smooth.isEmpty()) {
        const QStringList p = smooth.split(QLatin1Char('/'));
        bool ok = p.size() == 2 && p[0] == QLatin1String("1");
        const int n = ok ? p[1].toInt(&ok) : 0;
        // "1/12" gives 12. "1/0" is refused even though 0 is in kSmoothings; "none" is the way to
        // ask for no smoothing.
        if (!ok || std::find(std::begin(kSmoothings), std::end(kSmoothings), n) == std::end(kSmoothings) || n == 0)
            throw Refused{QStringLiteral("--smooth: none, 1/48, 1/24, 1/12, 1/6 or 1/3, not \"%1\"").arg(smooth)};
        smoothing = n;
    }

    const ChannelMeasurement m =
        takeMeasurement(measured, with == QLatin1String("raw") ? MeasuredWith::Raw : MeasuredWith::AsSet, img, ch);
    const FitResult r = fitBands(problemFor(m, img, ch, target, s, smoothing));
    if (!r.ok)
        throw Refused{r.why};
    // A copy of the scene as read is kept, so the figures below compare it with the scene as
    // written.
    const ParamImage given = img;
    storeBands(img, ch, r.bands);
    const bool switched = switchEqIn(img, ch);
    writeScene(outScene, in, img);
    // The range reported is the fit range clipped to the span of the measured curve.
    out << QStringLiteral("channel %1: %2 bands fitted over %3 .. %4 Hz\n")
               .arg(ch + 1).arg(r.bandsUsed).arg(std::max(s.lo, m.measured.freq.front()), 0, 'f', 0)
               .arg(std::min(s.hi, m.measured.freq.back()), 0, 'f', 0);
    if (switched)
        out << QStringLiteral("channel %1: EQ switched in (it was bypassed)\n").arg(ch + 1);
    if (!r.note.isEmpty())
        out << QStringLiteral("channel %1: %2\n").arg(ch + 1).arg(r.note);
    // The figures of the scenes as read and as written, on a grid finer than
    // the fit's, against the whole target (dips the fit left alone included).
    printFigures(out, predictionFigures(m, given, ch, target, s.lo, s.hi, smoothing),
                 predictionFigures(m, img, ch, target, s.lo, s.hi, smoothing));
    return 0;
}

int exportList(Args a, QTextStream &out)
{
    const int ch = channelOf(a);
    const QString to = a.one(QStringLiteral("-o"), true);
    const QStringList in = a.rest();
    if (in.size() != 1)
        throw Refused{QStringLiteral("export: one scene file")};
    const ParamImage img = readScene(in[0]);
    // The list is built from the channel's stored bands whatever the state of its EQ switch.
    const std::vector<PeakingFilter> list = filtersFromBands(bandsOf(img, ch));
    saveFile(to, writeFilterList(list));
    out << QStringLiteral("channel %1: %2 filters written\n").arg(ch + 1).arg(list.size());
    return 0;
}

int importList(Args a, QTextStream &out, QTextStream &err)
{
    const QString in = a.one(QStringLiteral("--scene"), true);
    const int ch = channelOf(a);
    const QString outScene = a.one(QStringLiteral("-o"), true);
    const QStringList files = a.rest();
    if (files.size() != 1)
        throw Refused{QStringLiteral("import: one filter list")};
    FilterList list;
    Refusal why;
    if (!readFilterListFile(files[0], list, &why))
        throw Refused{why.what.startsWith(files[0]) ? why.what : QStringLiteral("%1: %2").arg(files[0], why.text())};
    ParamImage img = readScene(in);
    const ListImport r = importFilterList(list, img, ch, BandMask{});
    if (!r.ok)
        throw Refused{QStringLiteral("%1: %2").arg(files[0], r.why)};
    applyImport(img, ch, r);
    // The short circuit means EQ is switched in only when bands were set.
    const bool switched = r.bandsSet && switchEqIn(img, ch);
    writeScene(outScene, in, img);
    if (r.bandsSet)
        out << QStringLiteral("channel %1: %2 peaking filters into %3 bands, %4 of them exact\n")
                   .arg(ch + 1).arg(list.filters.size()).arg(r.bandsUsed).arg(r.exact);
    else
        out << QStringLiteral("channel %1: bands left as they were (no peaking filter in the list)\n").arg(ch + 1);
    const char *side[] = {"low", "high"};
    const MachineShelf *shelf[] = {&r.lowShelf, &r.highShelf};
    for (int k = 0; k < 2; ++k)
        if (shelf[k]->set)
            out << QStringLiteral("channel %1: %2 shelf %3 Hz, %4 dB\n")
                       .arg(ch + 1).arg(QLatin1String(side[k])).arg(shelf[k]->freq)
                       .arg((shelf[k]->gain - 120) / 10.0, 0, 'f', 1);
    for (const QString &n : r.onBands)
        out << QStringLiteral("%1\n").arg(n);
    if (switched)
        out << QStringLiteral("channel %1: EQ switched in (it was bypassed)\n").arg(ch + 1);
    if (list.hasPreamp)
        out << QStringLiteral("preamp %1 dB not applied\n").arg(list.preampDb, 0, 'f', 1);
    for (const QString &n : r.notTaken)
        out << QStringLiteral("not taken: %1\n").arg(n);
    // Against every filter of the list, those not taken included.
    out << QStringLiteral("remaining difference (1/48 octave, the whole list): RMS %1 dB, largest %2 dB\n")
               .arg(r.after[WholeRange].rms, 0, 'f', 2).arg(r.after[WholeRange].largest, 0, 'f', 2);
    // The scene has already been written, so a list with untaken filters still changes the scene
    // and ends with kEqCommandIncomplete rather than the refusal status.
    if (!r.notTaken.isEmpty()) {
        err << QStringLiteral("kestrix-eq: %1: %2 filter%3 not taken; the scene is written without them\n")
                   .arg(files[0]).arg(r.notTaken.size()).arg(r.notTaken.size() > 1 ? "s" : "");
        return kEqCommandIncomplete;
    }
    return 0;
}

int response(Args a, QTextStream &out)
{
    const int ch = channelOf(a);
    const QStringList in = a.rest();
    if (in.size() != 1)
        throw Refused{QStringLiteral("response: one scene file")};
    const ParamImage img = readScene(in[0]);
    Curve c;
    // The channel's processing is written on a 1/48-octave grid from 20 Hz to 20 kHz, in the same
    // format the curve reader accepts.
    c.freq = logGrid(20.0, 20000.0, 48);
    c.db = processingDb(img, ch, c.freq);
    out << QString::fromLatin1(writeCurve(c, QStringLiteral("kestrix-eq response of channel %1 of %2")
                                                  .arg(ch + 1).arg(sceneAddressName(parseSceneAddress(in[0])))));
    return 0;
}

} // namespace

int runEqCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    return runSubcommand(out, err, kEqCommandRefused, [&] {
        // With no words at all, the usage line itself is the refusal.
        if (args.isEmpty())
            throw Refused{usage()};
        const QString verb = args[0];
        Args rest(args.mid(1));
        if (verb == QLatin1String("fit"))
            return fit(rest, out);
        if (verb == QLatin1String("export"))
            return exportList(rest, out);
        if (verb == QLatin1String("import"))
            return importList(rest, out, err);
        if (verb == QLatin1String("response"))
            return response(rest, out);
        throw Refused{QStringLiteral("unknown command \"%1\"; %2").arg(verb, usage())};
    });
}

} // namespace kx::measure
