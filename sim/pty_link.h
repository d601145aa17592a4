// The machine's end of the serial cable: the master side of a pseudo-terminal
// pair. The console opens the slave path with QSerialPort exactly as it opens
// a USB adapter. Only moves bytes; the protocol is SimulatedMachine's.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace kx::sim {

class PtyLink : public QObject
{
    Q_OBJECT
public:
    // 115200 baud with 10 bit times per byte (start, 8 data, stop).
    static constexpr qint64 kByteTimeNs = 1000000000LL * 10 / 115200; // 86,805 ns
    // Bytes the console has not taken yet are kept up to this much; beyond it
    // further bytes are lost, as on a line whose receiver does not listen.
    static constexpr int kMaxQueued = 4 * 1024 * 1024;

    explicit PtyLink(QObject *parent = nullptr);
    ~PtyLink() override;

    // Creates the pair (raw mode, 115200 8N1 on the slave). False with
    // errorString() when the system has no pseudo-terminal to give.
    bool open();
    bool isOpen() const { return master_ >= 0; }
    // Closes both ends held here; the console's port then sees a hang-up.
    void close();

    QString slavePath() const { return slavePath_; }
    QString errorString() const { return error_; }

    // Paced: both directions move at the line rate, as through a real UART.
    void setPaced(bool paced);
    bool paced() const { return paced_; }

    // Queues bytes for the console; never blocks.
    void send(const QByteArray &bytes);
    // Bytes sent but not yet taken by the pseudo-terminal.
    int queuedBytes() const { return lineOut_.size() + fdOut_.size(); }
    qint64 lostBytes() const { return lost_; }

signals:
    // Bytes from the console, in arrival order (after their line time when paced).
    void received(const QByteArray &bytes);
    void closed();

private:
    void onReadable();
    void onWritable();
    void onLineTick();
    void writeToFd(const QByteArray &bytes);
    void flushFd();
    void updateLineTimer();

    int master_ = -1;
    int slave_ = -1; // held open so the master never reads EIO between console sessions
    QString slavePath_;
    QString error_;
    QSocketNotifier *readNotifier_ = nullptr;
    QSocketNotifier *writeNotifier_ = nullptr;

    bool paced_ = false;
    QTimer lineTimer_;
    QElapsedTimer clock_;
    // Paced directions: bytes waiting for their line time, the moment the
    // current burst started and how many of its bytes have been let through.
    QByteArray lineOut_, lineIn_;
    qint64 outAnchorNs_ = 0, outReleased_ = 0;
    qint64 inAnchorNs_ = 0, inReleased_ = 0;

    QByteArray fdOut_; // due for the console, not yet accepted by the fd
    qint64 lost_ = 0;
};

} // namespace kx::sim
