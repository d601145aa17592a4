// The rules of a channel's crossovers and shelves that several editors share:
// storing one crossover (the crossover menus and fields, the graph's
// crossover markers, the role presets), the copies to linked partners, and
// the accelerated frequency steps of the up/down buttons and held arrow keys.
// Plain functions over the store; what they send goes through
// ConsoleCore::send and its rules.
#pragma once

#include "graph/response_math.h"
#include "link/console_core.h"

namespace kx {

enum class FilterSide { High, Low };

// Stores a crossover of channel ch (type 0..2, freq 20..20000, slope 0..7,
// off 0/1; each clamped into range), recomputes that channel's response
// (refreshPass) and sends CMD_HPF / CMD_LPF when synchronised. Makes no link
// copy. A channel outside 0..9 is ignored.
void storeCrossover(ConsoleCore &core, ResponseMath &response, int ch, FilterSide side, int type, int freq,
                    int slope, int off);

// Copies of channel ch's high-pass / low-pass crossover (off, type,
// frequency, slope) or of its high / low shelf (frequency, gain) to every
// channel linked to it, when ch's link mode carries filters (0 or 2). Each
// receiving channel's command follows its copy: CMD_HPF / CMD_LPF when
// synchronised, the shelf commands whenever the port is open.
void crossoverLinkCopy(ConsoleCore &core, int ch, FilterSide side);
void shelfLinkCopy(ConsoleCore &core, int ch, FilterSide side);

// The channel's own command of one side: CMD_HPF / CMD_LPF when
// synchronised, CMD_HIGH_SHELF / CMD_LOW_SHELF whenever the port is open.
void sendCrossover(ConsoleCore &core, int ch, FilterSide side);
void sendShelf(ConsoleCore &core, int ch, FilterSide side);

// Copies one side's crossover (off, type, frequency, slope) or shelf
// (frequency, gain) of channel src into channel dst. Store only.
void copyCrossover(ParamImage &img, FilterSide side, int dst, int src);
void copyShelf(ParamImage &img, FilterSide side, int dst, int src);

// Recomputes channel ch's high-pass (HPF with high shelf) or low-pass (LPF
// with low shelf) response and its curve points.
void refreshPass(ResponseMath &response, int ch, FilterSide side);

// Frequency steps in Hz, 20..20000. The plain step moves by 1; the boosted
// step (a click within 0.5 s of the last one, a held arrow key) moves by
// 11 / 101 / 2 upwards and 101 / 11 / 2 downwards by band, as the installer
// sweeps a decade in a few repeats.
int freqStepUp(int f, bool boosted);
int freqStepDown(int f, bool boosted);
inline int freqStep(int f, int direction, bool boosted)
{
    return direction > 0 ? freqStepUp(f, boosted) : freqStepDown(f, boosted);
}

} // namespace kx
