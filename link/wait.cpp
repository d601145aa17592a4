/*
 * Spins the event loop until the requested wait, divided by a positive speedup, has elapsed.
 */
#include "link/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace kx {

void Waiter::wait_ms(int ms) const
{
    QElapsedTimer clock;
    clock.start();
    const qint64 until = qint64(ms / (speedup > 0 ? speedup : 1.0));
    while (clock.elapsed() <= until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

} // namespace kx
