// The console's windows rendered as the README shows them: shared by
// kestrix-screenshot and the test that keeps docs/screenshots true.
#pragma once

#include <QImage>
#include <QString>

namespace kx {
struct Store;
class SimulatedMachine;
} // namespace kx

namespace kx::shots {

// A tuned two-way front stage with rear fill, two subwoofers and a centre,
// so that the dialogs have something to show.
void loadExample(Store &s);

// The edits the read-back picture shows, made on the simulated machine's own
// image: channel 1's EQ curve with moved bands, its crossover (24 dB/oct
// Linkwitz-Riley high-pass at 80 Hz, 12 dB/oct Butterworth low-pass at
// 12 kHz) and the roles of loadExample.
void seedMachine(SimulatedMachine &machine);

// The main window as it starts, not connected.
QImage mainWindow(bool english);

// The main window connected to a simulated machine seeded by seedMachine,
// after its read-back. A null image and `error` when the read-back did not end.
QImage mainWindowAfterReadBack(bool english, QString *error = nullptr);

// Share of the pixels (0..1) in which the two pictures differ; 1 when their
// sizes differ.
double differingShare(const QImage &a, const QImage &b);

} // namespace kx::shots
