/*
 * Implements the machine's end of a serial line on the master side of a pseudo-terminal pair.
 * open() creates the pair, puts the slave in raw 115200 8N1, and watches the master with a read
 * notifier and an initially disabled write notifier. Unpaced, outgoing bytes go straight to fdOut_
 * and flushFd(), and incoming bytes are emitted as soon as onReadable gathers them. Paced, both
 * directions wait in lineOut_ and lineIn_ and onLineTick releases them at one byte per
 * kByteTimeNs, measured from the start of each burst. Both outgoing queues are capped at
 * kMaxQueued, and cut bytes are counted in lost_.
 */
#include "sim/pty_link.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kx::sim {

namespace {
// onReadable loops until the fd is empty, so a larger burst is read in several chunks and still
// emitted as one QByteArray.
constexpr int kReadChunk = 4096;
// With 86,805 ns per byte, about 11 bytes fall due in each 1 ms tick (1,000,000 / 86,805), and
// they are released together.
constexpr int kLineTickMs = 1;

// Non-blocking descriptors make read and write return at once with EAGAIN instead of stalling the
// event loop. FD_CLOEXEC keeps both ends out of started programs.
void setFlags(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}
} // namespace

PtyLink::PtyLink(QObject *parent) : QObject(parent)
{
    lineTimer_.setTimerType(Qt::PreciseTimer);
    lineTimer_.setInterval(kLineTickMs);
    connect(&lineTimer_, &QTimer::timeout, this, &PtyLink::onLineTick);
    // The clock runs for the object's whole life; every burst anchor and due-byte count is
    // measured against it.
    clock_.start();
}

PtyLink::~PtyLink() { close(); }

bool PtyLink::open()
{
    // Calling open() again on an open link keeps the existing pair and its path.
    if (isOpen())
        return true;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        error_ = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    termios tio;
    // If the slave's attributes cannot be read, it keeps the system's defaults and open() still
    // succeeds.
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B115200);
        cfsetospeed(&tio, B115200);
        // This clears two stop bits, parity and hardware flow control, then sets 8 data bits,
        // ignores modem-control lines and enables the receiver. Together with cfmakeraw this gives
        // 8N1 without line editing.
        tio.c_cflag &= ~tcflag_t(CSTOPB | PARENB | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        tcsetattr(slave, TCSANOW, &tio);
    }
    const char *name = ttyname(slave);
    // When ttyname gives no name for the slave, the path is taken from ptsname on the master
    // instead.
    slavePath_ = name ? QString::fromLocal8Bit(name) : QString::fromLocal8Bit(ptsname(master));
    setFlags(master);
    setFlags(slave);
    master_ = master;
    slave_ = slave;
    error_.clear();

    readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &PtyLink::onReadable);
    writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
    // The fd is almost always writable, so the write notifier stays off until flushFd leaves bytes
    // behind; otherwise it would fire on every pass of the loop.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &PtyLink::onWritable);
    return true;
}

void PtyLink::close()
{
    if (!isOpen())
        return;
    // close() can run inside a notifier's own activation: let the event loop
    // delete them.
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    readNotifier_->deleteLater();
    writeNotifier_->deleteLater();
    readNotifier_ = writeNotifier_ = nullptr;
    ::close(master_);
    ::close(slave_);
    // isOpen() tests master_, so setting it to -1 is what makes later send, onWritable and
    // onLineTick calls do nothing.
    master_ = slave_ = -1;
    lineTimer_.stop();
    // Bytes still queued in any direction are thrown away here; they are not added to lost_.
    lineOut_.clear();
    lineIn_.clear();
    fdOut_.clear();
    // closed is emitted after all state is reset, so handlers already see isOpen() as false.
    emit closed();
}

void PtyLink::setPaced(bool paced)
{
    if (paced == paced_)
        return;
    paced_ = paced;
    if (!paced_) {
        // Let whatever waited for its line time through at once.
        const QByteArray in = lineIn_, out = lineOut_;
        lineIn_.clear();
        lineOut_.clear();
        if (!out.isEmpty())
            writeToFd(out);
        if (!in.isEmpty())
            emit received(in);
    }
    updateLineTimer();
}

void PtyLink::send(const QByteArray &bytes)
{
    if (!isOpen() || bytes.isEmpty())
        return;
    if (!paced_) {
        writeToFd(bytes);
        return;
    }
    // The anchor restarts only when nothing is waiting. Within one burst, bytes are released
    // relative to when the burst began: 20 bytes queued at t have 11 released by t+1 ms.
    if (lineOut_.isEmpty()) {
        outAnchorNs_ = clock_.nsecsElapsed();
        outReleased_ = 0;
    }
    // The cap counts both the paced queue and the fd queue. For example, with 100 bytes of room
    // and a 150-byte send, 100 are queued and 50 are added to lost_.
    const int room = kMaxQueued - queuedBytes();
    const int take = qMin(bytes.size(), qMax(room, 0));
    lost_ += bytes.size() - take;
    lineOut_.append(bytes.constData(), take);
    updateLineTimer();
}

void PtyLink::writeToFd(const QByteArray &bytes)
{
    // Here only fdOut_ counts against the cap, because these bytes have already waited their line
    // time or are unpaced.
    const int room = kMaxQueued - fdOut_.size();
    const int take = qMin(bytes.size(), qMax(room, 0));
    lost_ += bytes.size() - take;
    fdOut_.append(bytes.constData(), take);
    flushFd();
}

void PtyLink::flushFd()
{
    int done = 0;
    while (done < fdOut_.size()) {
        const ssize_t n = ::write(master_, fdOut_.constData() + done, size_t(fdOut_.size() - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Any result other than progress or EINTR also stops the loop. Unwritten bytes stay in
        // fdOut_ for the next writable event.
        break; // EAGAIN: the pseudo-terminal is full; wait until it takes more
    }
    fdOut_.remove(0, done);
    // The write notifier is enabled exactly while bytes remain, so onWritable runs only when there
    // is something left to flush.
    writeNotifier_->setEnabled(!fdOut_.isEmpty());
}

void PtyLink::onWritable()
{
    if (isOpen())
        flushFd();
}

void PtyLink::onReadable()
{
    QByteArray got;
    char chunk[kReadChunk];
    for (;;) {
        // The loop ends at EAGAIN, at end of file or on an error. Everything readable is collected
        // into one chunk first.
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n > 0) {
            got.append(chunk, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (got.isEmpty())
        return;
    if (!paced_) {
        emit received(got);
        return;
    }
    if (lineIn_.isEmpty()) {
        inAnchorNs_ = clock_.nsecsElapsed();
        inReleased_ = 0;
    }
    lineIn_.append(got);
    updateLineTimer();
}

void PtyLink::onLineTick()
{
    const qint64 now = clock_.nsecsElapsed();
    if (!lineIn_.isEmpty()) {
        // Bytes due are whole byte times since the anchor, minus those already released. For
        // example, 300,000 ns after the anchor with none released gives 300,000 / 86,805 = 3
        // bytes. Integer division means a byte is never released early.
        const qint64 due = (now - inAnchorNs_) / kByteTimeNs - inReleased_;
        const int take = int(qMin<qint64>(due, lineIn_.size()));
        if (take > 0) {
            inReleased_ += take;
            const QByteArray part = lineIn_.left(take);
            lineIn_.remove(0, take);
            emit received(part);
        }
    }
    // received() may have closed the link.
    if (isOpen() && !lineOut_.isEmpty()) {
        // Outgoing bytes are released to writeToFd, where they may still wait in fdOut_ if the
        // pseudo-terminal is full.
        const qint64 due = (now - outAnchorNs_) / kByteTimeNs - outReleased_;
        const int take = int(qMin<qint64>(due, lineOut_.size()));
        if (take > 0) {
            outReleased_ += take;
            const QByteArray part = lineOut_.left(take);
            lineOut_.remove(0, take);
            writeToFd(part);
        }
    }
    updateLineTimer();
}

void PtyLink::updateLineTimer()
{
    // The tick timer runs only while the link is open, paced and has bytes held in either
    // direction; otherwise it is stopped so idle time costs nothing.
    const bool busy = isOpen() && paced_ && (!lineIn_.isEmpty() || !lineOut_.isEmpty());
    if (busy && !lineTimer_.isActive())
        lineTimer_.start();
    else if (!busy && lineTimer_.isActive())
        lineTimer_.stop();
}

} // namespace kx::sim
