// The timed wait of long operations (resets, scene loading, firmware): it
// keeps the event loop running, so poll ticks and received bytes go on.
#pragma once

namespace kx {

class Waiter
{
public:
    // Real time passes `speedup` times faster than the waits ask for; tests
    // raise it so that resets and transfers keep their order and relative
    // pacing without making the suite slow. 1 in the console.
    double speedup = 1.0;

    // Processes events until `ms` milliseconds (divided by speedup) have
    // passed on a monotonic clock, so a wait across midnight or a clock change
    // still ends on time.
    void wait_ms(int ms) const;
};

} // namespace kx
