// kestrix-eq's measurement commands, without a display or an audio device:
//   sweep -o SWEEP.wav [--from HZ] [--to HZ] [--seconds S] [--rate HZ] [--level DBFS]
//   analyse RECORDING.wav... --sweep SWEEP.wav [--channels N] [--spacing S]
//           [--calibration FILE] -o DIR [--json]
// Several recordings are several microphone positions of the same run.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kx::acoustic {

constexpr int kAcousticRefused = 2; // bad input: one line on `err`

// True for the subcommands runAcousticCommand handles.
bool isAcousticCommand(const QString &verb);
// args without the program's name, the subcommand first. Returns the exit status.
int runAcousticCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace kx::acoustic
