// The rules of the fields, as FieldChanges::set runs them, and the response
// tables following what a change set. Installed once per console.
//   EQ_Freq, EQ_Gain, EQ_Q   the band goes to every channel linked to the
//                            channel whose link carries the equaliser
//                            (their commands first)
//   HPF_*, LPF_*             the crossover goes to every channel linked to it
//                            whose link carries filters (first)
//   HighShift_*, LowShift_*  the shelf, the same way (after the channel's own)
// A rule sets what it copies with setPlain, so a copy runs no rule again.
#pragma once

#include "graph/response_math.h"
#include "link/console_core.h"

#include <vector>

namespace kx {

void installFieldRules(ConsoleCore &core);

// Recomputes the responses of the channels whose EQ, crossovers or shelves
// are among refs, each table once.
void followFields(ResponseMath &response, const std::vector<fields::FieldRef> &refs);

} // namespace kx
