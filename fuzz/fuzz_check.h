// The one way a fuzz target reports a broken rule: abort, which libFuzzer
// records as a crash with the input that caused it.
#pragma once

#include <cstdlib>

namespace kx::fuzz {

inline void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace kx::fuzz
