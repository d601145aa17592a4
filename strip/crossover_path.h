// Storing one crossover of a channel: the path shared by the crossover menus
// and fields of the main window and by the role presets of the Matrix dialog;
// the copies of a channel's crossovers and shelves to its linked partners; the
// accelerated frequency steps of the up/down buttons and held arrow keys.
#pragma once

#include "app/console.h"

namespace kx {

enum class FilterSide { High, Low };

// Stores a crossover of channel ch (type 0..2, freq 20..20000, slope 0..7,
// off 0/1; each clamped into range), recomputes that channel's response
// (HPF/LPF_Response_Update, then Curve_Points_Update) and sends CMD_HPF /
// CMD_LPF when synchronised. Touches no widget and makes no link copy.
// A channel outside 0..9 is ignored.
void storeCrossover(Console &con, int ch, FilterSide side, int type, int freq, int slope, int off);

// Copies of channel ch's high-pass / low-pass crossover (off, type,
// frequency, slope) and of its high / low shelf (frequency, gain) to every
// channel linked to it, when ch's link mode carries filters (0 or 2). Each
// receiving channel's command follows its copy: CMD_HPF / CMD_LPF when
// synchronised, the shelf commands whenever the port is open. The receiving
// channels' curves are redrawn when they are selected.
void HPF_Link_Copy(Console &con, int ch);
void LPF_Link_Copy(Console &con, int ch);
void HighShift_Link_Copy(Console &con, int ch);
void LowShift_Link_Copy(Console &con, int ch);
void crossoverLinkCopy(Console &con, int ch, FilterSide side);
void shelfLinkCopy(Console &con, int ch, FilterSide side);

// Copies one side's crossover (off, type, frequency, slope) or shelf
// (frequency, gain) of channel src into channel dst. Store only.
void copyCrossover(ParamImage &img, FilterSide side, int dst, int src);
void copyShelf(ParamImage &img, FilterSide side, int dst, int src);

// Recomputes channel ch's high-pass (HPF with high shelf) or low-pass (LPF
// with low shelf) response and its curve points.
void refreshPass(Console &con, int ch, FilterSide side);

// Frequency steps in Hz, 20..20000. The plain step moves by 1; the boosted
// step (a click within 0.5 s of the last one, a held arrow key) moves by
// 11 / 101 / 2 upwards and 101 / 11 / 2 downwards by band, as the installer
// sweeps a decade in a few repeats.
int freqStepUp(int f, bool boosted);
int freqStepDown(int f, bool boosted);

} // namespace kx
