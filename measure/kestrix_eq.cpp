// kestrix-eq: the automatic EQ and filter lists on scene files, without the
// machine or a display.
#include "acoustic/acoustic_command.h"
#include "measure/eq_command.h"

#include <QCoreApplication>

namespace {

const char kHelp[] =
    "Usage:\n"
    "  kestrix-eq fit MEASUREMENT... --scene IN.SCE --channel N -o OUT.SCE\n"
    "             [--measured-with as-set|raw] [--calibration FILE]\n"
    "             [--target FILE | --tilt DB --bass DB:HZ --treble DB:HZ]\n"
    "             [--range LO HI] [--smooth none|1/48|1/24|1/12|1/6|1/3]\n"
    "             [--max-boost DB] [--max-cut DB] [--geq]\n"
    "  kestrix-eq export IN.SCE --channel N -o FILTERS.txt\n"
    "  kestrix-eq import FILTERS.txt --scene IN.SCE --channel N -o OUT.SCE\n"
    "  kestrix-eq response IN.SCE --channel N\n"
    "  kestrix-eq sweep -o SWEEP.wav [--from HZ] [--to HZ] [--seconds S] [--rate HZ] [--level DBFS]\n"
    "  kestrix-eq analyse RECORDING.wav... --sweep SWEEP.wav [--channels N] [--spacing S]\n"
    "             [--calibration FILE] -o DIR [--json]\n"
    "A scene is FILE.SCE or FILE.ALL:N. Bad input: one line on standard error, status 2.\n"
    "An import that could not take every filter of the list: status 3.\n";

} // namespace

int main(int argc, char **argv)
{
    // A QCoreApplication is enough here: nothing is drawn, so the tool runs without a display, and
    // arguments() after the program name is the whole command line.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments().mid(1);
    // --version and --help are recognised only as the sole argument; with anything else beside
    // them they fall through to the command runners.
    if (args == QStringList{QStringLiteral("--version")}) {
        out << "kestrix-eq " << KESTRIX_VERSION << "\n";
        return 0;
    }
    if (args == QStringList{QStringLiteral("--help")}) {
        out << kHelp;
        return 0;
    }
    // A first word the acoustic module claims goes to its runner; every other command line,
    // including an empty one, goes to the EQ runner. The runner's return value becomes the exit
    // status.
    if (!args.isEmpty() && kx::acoustic::isAcousticCommand(args.first()))
        return kx::acoustic::runAcousticCommand(args, out, err);
    return kx::measure::runEqCommand(args, out, err);
}
