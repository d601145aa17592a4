/*
 * Runs the two command-line measurement verbs. sweep writes a test sweep to a WAV file and stores
 * its settings in the file's comment. analyse reads that file back, checks that it is still the
 * sweep those settings describe, and analyses one or more recordings against it as microphone
 * positions of one run. It then writes a per-channel impulse WAV, a response text file and a
 * summary. runAcousticCommand picks the verb and hands the remaining words to a CommandArgs, and
 * every bad input is thrown as a CommandRefused inside the lambda given to runSubcommand with
 * kAcousticRefused.
 */
#include "acoustic/acoustic_command.h"

#include "acoustic/analysis.h"
#include "acoustic/wav_file.h"
#include "measure/command_args.h"
#include "model/output_file.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace kx::acoustic {

namespace {

using Refused = measure::CommandRefused;
using Args = measure::CommandArgs;

// The first two words of every sweep comment; settingsFromComment splits on spaces and rejoins the
// first two words, so this tag must keep exactly one space inside it.
const char kCommentTag[] = "kestrix-eq sweep";

QString settingsComment(const SweepSettings &s)
{
    // Each number is written with 'g' and 17 significant digits so that it parses back to the same
    // double, which readSweep relies on when it regenerates the sweep and compares samples.
    return QStringLiteral("%1 from=%2 to=%3 seconds=%4 rate=%5 level=%6")
        .arg(QLatin1String(kCommentTag))
        .arg(s.fromHz, 0, 'g', 17).arg(s.toHz, 0, 'g', 17).arg(s.seconds, 0, 'g', 17)
        .arg(s.rate, 0, 'g', 17).arg(s.levelDbfs, 0, 'g', 17);
}

// The settings written into a sweep file's comment.
bool settingsFromComment(const QString &comment, SweepSettings &s)
{
    // SkipEmptyParts makes repeated spaces harmless; seven words are the two tag words plus the
    // five key=value words.
    const QStringList words = comment.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 7 || words[0] + QLatin1Char(' ') + words[1] != QLatin1String(kCommentTag))
        return false;
    // fields and names pair up by index, so their order must match the order settingsComment
    // writes them in.
    double *fields[] = {&s.fromHz, &s.toHz, &s.seconds, &s.rate, &s.levelDbfs};
    const char *names[] = {"from=", "to=", "seconds=", "rate=", "level="};
    for (int i = 0; i < 5; ++i) {
        const QString w = words[i + 2];
        if (!w.startsWith(QLatin1String(names[i])))
            return false;
        // The text after the prefix, e.g. "2.5" from "seconds=2.5", is parsed into its field, and
        // any failure rejects the whole comment.
        if (!measure::parseNumber(w.mid(int(qstrlen(names[i]))).toUtf8(), false, fields[i]))
            return false;
    }
    return true;
}

int sweepCommand(Args &a, QTextStream &out)
{
    SweepSettings s;
    // Each option falls back to the SweepSettings default when it is absent.
    s.fromHz = a.number(QStringLiteral("--from"), s.fromHz);
    s.toHz = a.number(QStringLiteral("--to"), s.toHz);
    s.seconds = a.number(QStringLiteral("--seconds"), s.seconds);
    s.rate = a.number(QStringLiteral("--rate"), s.rate);
    s.levelDbfs = a.number(QStringLiteral("--level"), s.levelDbfs);
    const QString path = a.one(QStringLiteral("-o"));
    // A leftover positional word is refused rather than ignored.
    if (!a.rest().isEmpty())
        throw Refused{QStringLiteral("sweep: unexpected \"%1\"").arg(a.rest().first())};
    if (path.isEmpty())
        throw Refused{QStringLiteral("sweep: -o FILE is missing")};
    // makeSweep runs only once sweepSettingsProblem has returned empty.
    const QString problem = sweepSettingsProblem(s);
    if (!problem.isEmpty())
        throw Refused{problem};
    const Sweep sweep = makeSweep(s);
    Sound sound;
    sound.rate = s.rate;
    sound.channels = 1;
    // The sweep's samples become a one-channel sound at the requested rate, and the comment
    // carries the settings for a later analyse.
    sound.frames.assign(sweep.samples.begin(), sweep.samples.end());
    QString why;
    if (!writeOutputFile(path, wavBytes(sound, settingsComment(s)), &why))
        throw Refused{why};
    // The reported range is the sweep's own f1 and f2, not the values of --from and --to.
    out << QStringLiteral("sweep %1 .. %2 Hz, %3 s at %4 Hz, %5 dBFS: %6\n")
               .arg(sweep.f1).arg(sweep.f2).arg(s.seconds).arg(s.rate).arg(s.levelDbfs).arg(path);
    return 0;
}

// Accepts a file only if its comment's settings are valid, match its rate and single channel, and
// makeSweep of them reproduces every sample within 1e-5; otherwise it refuses with the file's
// path.
Sweep readSweep(const QString &path)
{
    Sound sound;
    QString why;
    if (!readSound(path, sound, &why))
        throw Refused{why};
    SweepSettings s;
    if (!settingsFromComment(soundComment(path), s))
        throw Refused{QStringLiteral("%1: not a sweep written by kestrix-eq sweep (its settings are missing)").arg(path)};
    const QString problem = sweepSettingsProblem(s);
    if (!problem.isEmpty() || sound.rate != s.rate || sound.channels != 1)
        throw Refused{QStringLiteral("%1: its settings do not describe a sweep (%2)").arg(path, problem)};
    const Sweep sweep = makeSweep(s);
    // Only channel 0 is compared; the channel count has just been checked to be one.
    const std::vector<float> x = sound.channel(0);
    bool same = x.size() == sweep.samples.size();
    for (size_t i = 0; same && i < x.size(); ++i)
        same = std::abs(double(x[i]) - sweep.samples[i]) < 1e-5;
    if (!same)
        throw Refused{QStringLiteral("%1: the samples are not the sweep its settings describe").arg(path)};
    return sweep;
}

// One header line starting with '*', then one line per room-response grid point: frequency and
// level to 3 decimals, phase to 2, e.g. "1000.000 -3.250 12.50".
QByteArray responseText(const ChannelResult &c)
{
    QByteArray text = "* kestrix-eq analyse: channel " + QByteArray::number(c.channel) +
                      ", room window; frequency (Hz), level (dB), phase (degrees, arrival taken out)\n";
    for (size_t i = 0; i < c.room.freq.size(); ++i)
        text += QByteArray::number(c.room.freq[i], 'f', 3) + ' ' + QByteArray::number(c.room.db[i], 'f', 3) + ' ' +
                QByteArray::number(c.room.phaseDeg[i], 'f', 2) + '\n';
    return text;
}

// Order: check the arguments, read and verify the sweep, check the layout, read the optional
// calibration, analyse each recording as a position, combine the positions, then write the files
// for each channel.
int analyseCommand(Args &a, QTextStream &out)
{
    const QString sweepPath = a.one(QStringLiteral("--sweep"));
    const QString dir = a.one(QStringLiteral("-o"));
    const QString calPath = a.one(QStringLiteral("--calibration"));
    // Read as a number so that a value such as 2.5 fails the whole-number check instead of being
    // cut to 2.
    const double channels = a.number(QStringLiteral("--channels"), 1);
    // A spacing of 0 makes RunLayout use the sweep's length plus its default gap.
    const double spacing = a.number(QStringLiteral("--spacing"), 0);
    const bool json = a.flag(QStringLiteral("--json"));
    const QStringList recordings = a.rest();
    if (recordings.isEmpty())
        throw Refused{QStringLiteral("analyse: a recording is missing")};
    if (sweepPath.isEmpty())
        throw Refused{QStringLiteral("analyse: --sweep SWEEP.wav is missing")};
    if (dir.isEmpty())
        throw Refused{QStringLiteral("analyse: -o DIR is missing")};
    if (channels != std::floor(channels) || channels < 1 || channels > kMaxRunChannels)
        throw Refused{QStringLiteral("--channels %1: not a whole number within 1 .. %2").arg(channels).arg(kMaxRunChannels)};
    if (spacing < 0)
        throw Refused{QStringLiteral("--spacing %1: negative").arg(spacing)};
    const Sweep sweep = readSweep(sweepPath);
    RunLayout layout;
    layout.channels = int(channels);
    layout.spacing = spacing;
    QString problem = runLayoutProblem(sweep, layout);
    if (!problem.isEmpty())
        throw Refused{problem};
    AnalysisOptions options;
    if (!calPath.isEmpty()) {
        measure::Refusal r;
        if (!measure::readCurveFile(calPath, options.calibration, &r))
            throw Refused{QStringLiteral("%1: %2").arg(calPath, r.text())};
    }
    std::vector<RunResult> positions;
    for (const QString &path : recordings) {
        Sound sound;
        QString why;
        if (!readSound(path, sound, &why))
            throw Refused{why};
        // Only the first channel of each recording is analysed.
        const std::vector<float> x = sound.channel(0);
        problem = recordingProblem(x.data(), x.size(), sound.rate, sweep, layout);
        if (!problem.isEmpty())
            throw Refused{QStringLiteral("%1: %2").arg(path, problem)};
        positions.push_back(analyseRun(x.data(), x.size(), sweep, layout, options));
    }
    // combinePositions averages, as power, the direct and room levels of the channels that had
    // sound; every other field comes from the first position.
    const RunResult run = combinePositions(positions);
    // The folder is made only after every recording has been analysed, so a refusal while reading
    // leaves no folder behind.
    if (!QDir().mkpath(dir))
        throw Refused{QStringLiteral("%1: cannot be made a folder").arg(dir)};
    QJsonArray list;
    for (const ChannelResult &c : run.channels) {
        QString why;
        // Files are named by channel number, e.g. ch2-ir.wav and ch2.txt inside DIR.
        const QString base = QDir(dir).filePath(QStringLiteral("ch%1").arg(c.channel));
        Sound ir;
        ir.rate = run.rate;
        ir.channels = 1;
        ir.frames.assign(c.impulse.begin(), c.impulse.end());
        // The impulse is written for every channel, while the response text is written only for
        // channels with sound.
        if (!writeOutputFile(base + QStringLiteral("-ir.wav"), wavBytes(ir), &why))
            throw Refused{why};
        if (c.sound && !writeOutputFile(base + QStringLiteral(".txt"), responseText(c), &why))
            throw Refused{why};
        QJsonObject o;
        o[QStringLiteral("channel")] = c.channel;
        o[QStringLiteral("sound")] = c.sound;
        if (c.sound) {
            // Rounded before going into the JSON: arrival to 4 decimals of a millisecond (3.141592
            // becomes 3.1416), confidence and level to 0.01, THD to 0.001.
            o[QStringLiteral("arrival_ms")] = std::round(c.arrivalMs * 1e4) / 1e4;
            o[QStringLiteral("confidence")] = std::round(c.confidence * 100) / 100;
            o[QStringLiteral("broad_peak")] = c.broadPeak;
            o[QStringLiteral("polarity")] = c.polarity;
            o[QStringLiteral("level_db")] = std::round(c.levelDb * 100) / 100;
            o[QStringLiteral("thd_percent")] = std::round(c.thdPercent * 1000) / 1000;
        }
        // SNR is reported even for a channel without sound.
        o[QStringLiteral("snr_db")] = std::round(c.snrDb * 10) / 10;
        list.append(o);
        // With --json nothing is printed per channel; one compact object follows the loop instead.
        if (json)
            continue;
        if (!c.sound) {
            out << QStringLiteral("channel %1: no sound (SNR %2 dB)\n").arg(c.channel).arg(c.snrDb, 0, 'f', 1);
            continue;
        }
        out << QStringLiteral("channel %1: arrival %2 ms (confidence %3%4), polarity %5, level %6 dB, SNR %7 dB, "
                              "THD %8 %\n")
                   .arg(c.channel).arg(c.arrivalMs, 0, 'f', 4).arg(c.confidence, 0, 'f', 2)
                   .arg(c.broadPeak ? QStringLiteral(", broad peak: less certain") : QString())
                   .arg(c.polarity > 0 ? QStringLiteral("+") : QStringLiteral("-"))
                   .arg(c.levelDb, 0, 'f', 2).arg(c.snrDb, 0, 'f', 1).arg(c.thdPercent, 0, 'f', 3);
    }
    if (json) {
        QJsonObject root;
        root[QStringLiteral("rate")] = run.rate;
        root[QStringLiteral("channels")] = list;
        out << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)) << "\n";
    }
    return 0;
}

} // namespace

bool isAcousticCommand(const QString &verb)
{
    return verb == QLatin1String("sweep") || verb == QLatin1String("analyse");
}

int runAcousticCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    return measure::runSubcommand(out, err, kAcousticRefused, [&] {
        // The verb is checked here as well, so a call with no words or an unknown verb gets the
        // usage line.
        if (args.isEmpty() || !isAcousticCommand(args[0]))
            throw Refused{QStringLiteral("usage: kestrix-eq sweep|analyse ... (see kestrix-eq(1))")};
        Args rest(args.mid(1));
        // The chosen command gets only the words after the verb and returns 0 when it finishes.
        return args[0] == QLatin1String("sweep") ? sweepCommand(rest, out) : analyseCommand(rest, out);
    });
}

} // namespace kx::acoustic
