// Storing one crossover of a channel: the path shared by the crossover menus
// and fields of the main window and by the role presets of the Matrix dialog.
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

} // namespace kx
