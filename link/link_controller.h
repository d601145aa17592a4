// The console's side of the device link, as a controller with no widgets: the
// serial port, the 20 ms poll tick with its request chains, the report
// handlers, connect/disconnect with the identity check, serial errors, the
// unlock code and the two reset sequences. It updates the store and tells the
// window what to show through its signals.
#pragma once

#include "link/adapter.h"
#include "link/console_core.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace kx {

class LinkController : public QObject
{
    Q_OBJECT

public:
    // Looks of the connect button.
    enum ConnectLook { DisconnectedByUser = 0, AfterError = 1, Synchronised = 2 };
    // What a typed unlock code turned out to be.
    enum class PasswordCheck { Wrong, ResetCode, Accepted };

    explicit LinkController(ConsoleCore &core, QObject *parent = nullptr);
    ~LinkController() override;

    QSerialPort *serialPort() { return serial; }
    // Where Connect looks for the adapter; tests and --port/--simulate set it.
    void setPortLister(PortLister lister) { portLister = std::move(lister); }

    // One run of the poll tick: the pending live read, the accelerator, one
    // repeat countdown, a requested read-back, one report.
    void pollTick();
    // Read-back of all 32 blocks into Param_Image, from block 0.
    void startReadBack();
    // Reads the machine's live image into Transfers::LiveRead_Image (never
    // into the store), showing the progress; liveReadComplete at the end.
    void startLiveRead(LiveReadFor purpose);
    // The connect button: disconnects when connected or connecting, else
    // finds the adapter, opens it, asks for the identity.
    void toggleConnection();
    // Appends what the port delivered to the receive ring, stamped with the
    // time it arrived.
    void readData();
    void handleSerialError(QSerialPort::SerialPortError error);

    // The unlock field: checks six typed digits against the machine's code.
    PasswordCheck checkPassword(const QByteArray &typed);
    // Factory reset (after the user agreed): the command, seven progress
    // steps of 500 ms, then a read-back.
    void factoryReset();
    // System reset (after the user agreed): the command, seven progress steps
    // of 1300 ms, then a read-back.
    void systemReset();

signals:
    void notice(const QString &chinese, const QString &english);
    void progressChanged(int value);
    void progressShown(bool shown);
    void connectLookChanged(int look);
    // The identity report named the expected machine.
    void machineNamed(const QString &name);
    // The last block of a read-back arrived: Link_State is 2, redraw everything.
    void readBackComplete();
    // The machine asks for its unlock code (after the first read-back).
    void passwordWanted();
    // Single reports, after they were stored.
    void sourceReported();
    void masterVolumeReported();
    void sceneNameReported(int slot);
    // Every report that passed the length check, after its own handling;
    // transfers that wait for other codes (firmware acknowledgements) watch
    // this.
    void reportHandled(const QByteArray &payload);
    // The live read's 32 blocks arrived; they are in xfer.LiveRead_Image.
    void liveReadComplete();
    // The stored-scene read's 288 blocks arrived; they are in Scene_Images.
    void sceneReadComplete();
    // A live or stored-scene read stopped unfinished: one request went
    // unanswered through all its repeats, or the link went.
    void readFailed();
    // Report 0xB0: the machine accepted (true) or refused a firmware frame.
    // The answer names no frame; `arrivedNs` (monotonicNs()) is when its last
    // byte came in, which tells the upgrade which copy it can answer.
    void firmwareAnswered(bool accepted, qint64 arrivedNs);
    // Upgrade_Countdown ran out: the current firmware frame is due again.
    void upgradeResendDue();
    // The port failed or the user disconnected: every chain has stopped and
    // the long transfers stop at their next check.
    void linkLost();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void handleReport();
    // The read-back's request went unanswered through all its repeats.
    void machineSilent();
    void handleIdentity(const uint8_t *data, int length);
    void endOfReadBack();
    void resetSequence(int stepMs);
    // Stops every chain after the port failed or the user disconnected;
    // true when a transfer that reports its own failure was running.
    bool stopTransfers();
    // A live or stored-scene read whose request went unanswered through all
    // its repeats: the chain stops and says so.
    void giveUpRead();

    ConsoleCore &con;
    QSerialPort *serial = nullptr;
    PortLister portLister;
    int connectCheckTimerId = 0;
};

} // namespace kx
