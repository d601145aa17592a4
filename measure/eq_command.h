// kestrix-eq: fits, exports and imports a channel's bands in scene files
// without the machine or a display.
//   fit MEASUREMENT... --scene IN --channel N -o OUT [--measured-with as-set|raw]
//       [--target FILE | --tilt DB --bass DB:HZ --treble DB:HZ] [--range LO HI]
//       [--smooth none|1/N (1/6)] [--max-boost DB] [--max-cut DB] [--max-bands N]
//       [--geq] [--calibration FILE]
//   export IN --channel N -o FILTERS.txt
//   import FILTERS.txt --scene IN --channel N -o OUT
//   response IN --channel N
// Scenes are named as FILE.SCE or FILE.ALL:N (model/scene_address.h).
#pragma once

#include <QStringList>
#include <QTextStream>

namespace kx::measure {

constexpr int kEqCommandRefused = 2;    // bad input: one line on `err`, nothing written
constexpr int kEqCommandIncomplete = 3; // written, but part of the input was not taken:
                                        // one line on `err`, the rest on `out`

// args without the program's name. Returns the exit status.
int runEqCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace kx::measure
