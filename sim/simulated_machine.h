// A simulated Kestrix machine on a pseudo-terminal. It answers the console as
// the real machine does, from its own 4096-byte parameter image, nine stored
// scenes and a firmware receive buffer, and it can misbehave on purpose.
//
// Use, in the same process as the console or in kestrix-sim:
//
//     kx::SimulatedMachine machine;
//     if (!machine.start())
//         qFatal("%s", qPrintable(machine.errorString()));
//     port.setPortName(machine.slavePath()); // QSerialPort, 115200 8N1
//     port.open(QIODevice::ReadWrite);
//
// Everything runs on the thread that owns the object, from its event loop;
// nothing blocks. What the machine does, in the console's terms:
//  - Every write command (payload 05 ...) of the exact length listed for it is
//    applied to the live image at the image's offsets; out-of-range channel,
//    band, input, slot, scene or block indices make it ignore the command.
//    Values themselves are stored as sent. Byte 0 (firmware version) belongs
//    to the machine: block writes and recalls do not change it. The input
//    phase command (05 20) carries no page: it sets the page of the selected
//    source.
//  - With a command loss rate set, a write command may be lost on the way: it
//    is not applied, and nobody learns of it. The machine keeps, for every
//    image byte whose latest write command it lost, the value that command
//    carried; a later command that writes the byte heals it.
//  - Read requests (06 ...) are answered with one report each; names (06 10)
//    with nine reports, slots 1..9. Empty slots report 16 bytes 0xFF as name.
//    The identity report pads the device name with 0xFF to 16 bytes.
//  - Scene save copies the live image and the 16 name bytes into the slot;
//    recall copies the slot's image into the live image; delete empties the
//    name and puts the machine's defaults into the slot.
//  - System reset (05 01 01) puts the defaults into the live image. Factory
//    reset (05 A5 5A) also empties all scenes and forgets the password.
//  - Firmware frames (05 B0 ...) are acknowledged with 01 B0 01 (refused with
//    01 B0 00) and kept in order; the last one (number 0xFFFF) is not
//    acknowledged: the machine installs the image (when it starts with "MVO")
//    and raises its firmware version by one. A frame is answered no sooner
//    than its wire time (45.3 ms) after its first byte came in, paced or not:
//    a real machine cannot answer a frame before it has all of it.
#pragma once

#include "model/param_image.h"
#include "sim/sim_frames.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <deque>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace kx {

namespace sim {
class PtyLink;
}

class SimulatedMachine : public QObject
{
    Q_OBJECT
public:
    // Scripted misbehaviour of block reads (06 AA, 06 41, 06 15). Deterministic.
    enum class FailureMode {
        None,
        // Each block request is left unanswered, its repeat answered (and so on
        // alternately, per code, scene and block).
        FirstRequestUnanswered,
        // Block requests are never answered. Identity and names still are.
        NeverAnswered,
        // A block request is answered with the report of the next block
        // ((block + 1) mod 32, same scene), carrying that block's data.
        WrongBlock,
        // The first report of each block transfer (block 0; scene 0 block 0
        // for stored scenes) is sent twice, byte for byte.
        DuplicateReport,
        // Every report, of any code, is preceded by a few noise bytes that a
        // report parser must skip (no 0xFA 0x2A among them, none ends in 0xFA).
        GarbageBetweenReports,
    };
    // Every failure mode but None, in declaration order, and their names
    // ("first-request-unanswered", "never-answered", "wrong-block",
    // "duplicate-report", "garbage-between-reports"; None is "none").
    static QList<FailureMode> failureModes();
    static QString failureModeName(FailureMode mode);
    // False when the name is none of the above.
    static bool failureModeFromName(const QString &name, FailureMode *mode);

    // The noise sent before each report by GarbageBetweenReports.
    static QByteArray garbageBytes();

    // Counters since construction.
    struct Stats {
        int framesReceived = 0;  // good console frames
        int badFrames = 0;       // dropped for checksum, end byte or unknown long frame
        int framesIgnored = 0;   // good frames that were no known command or had bad indices
        int reportsBuilt = 0;    // including dropped ones
        int reportsDropped = 0;
        int reportsCorrupted = 0;
        int framesLost = 0;      // write commands lost on the way (not applied)
    };

    explicit SimulatedMachine(QObject *parent = nullptr);
    ~SimulatedMachine() override;

    // Opens the pseudo-terminal. False with errorString() on failure.
    bool start();
    QString slavePath() const;
    QString errorString() const;
    bool isPlugged() const;
    // Pulls the cable: closes the machine's end (a frame cut by it is
    // forgotten); the console's port sees an error. The machine stays
    // unplugged until start() opens a new pseudo-terminal.
    void unplug();

    // --- Faults, per instance ---
    void setSeed(quint32 seed);                // default 1
    void setDropRate(double rate);             // 0..1, share of reports not sent
    void setCorruptRate(double rate);          // 0..1, share of reports with one bit flipped
    void setReplyDelayMs(int ms);              // every report leaves this much later
    void setPaced(bool paced);                 // bytes move at 115200 baud, 10 bits a byte
    // 0..1, share of the console's write commands lost on the way, drawn
    // from a sequence of its own (seeded by setSeed too): the same seed and
    // the same frames lose the same frames.
    void setCommandLossRate(double rate);
    void setFailureMode(FailureMode mode);
    FailureMode failureMode() const { return failureMode_; }
    // Refuse the next `count` firmware frames (answer 01 B0 00), or all of
    // them with -1. 0 accepts.
    void setFirmwareRefusals(int count);
    // Refuse the first `times` copies of firmware frame `frame` (01 B0 00).
    void refuseFirmwareFrame(int frame, int times = 1);
    // Answer the first copy of firmware frame `frame` `ms` late (a slow
    // machine: the console's 600 ms resend then puts a second copy in flight,
    // and both are acknowledged).
    void setFirmwareAckDelay(int frame, int ms);
    // Send the acknowledgement of every copy of firmware frame `frame` twice.
    void setFirmwareAckTwice(int frame);
    // 0..1, share of firmware answers (acceptances and refusals) lost on the
    // way; the frame itself is taken as usual. Drawn from the seeded sequence.
    void setFirmwareAckLoss(double rate);

    // --- Identity ---
    void setDeviceName(const QByteArray &name);   // up to 16 bytes; default "Kestrix"
    void setPassword(const QByteArray &password); // 6 bytes; default never set
    QByteArray deviceName() const { return name_; }
    QByteArray password() const;

    // --- State ---
    ParamImage &image() { return live_; }
    const ParamImage &image() const { return live_; }
    // The image a system or factory reset gives (defaults plus firmware version).
    ParamImage defaultImage() const;
    // Slot index 0..8 (slot number - 1).
    ParamImage &sceneImage(int index) { return scenes_[size_t(index)]; }
    const ParamImage &sceneImage(int index) const { return scenes_[size_t(index)]; }
    QByteArray sceneName(int index) const; // the 16 name bytes as reported
    void setSceneName(int index, const QByteArray &name);
    // The firmware installed by the last complete transfer; empty if none.
    QByteArray installedFirmware() const { return installedFirmware_; }
    // Frames of the transfer in progress, 512 bytes each, in order.
    QByteArray firmwareBuffer() const { return fwBuffer_; }

    // --- Traffic ---
    // Unasked reports of what the machine's own controls changed: source
    // (01 02 source status) and master volume (01 0D lo hi), from the live image.
    void sendSourceReport();
    void sendMasterVolumeReport();
    // Payloads of every good frame received, in order (lost commands included).
    QList<QByteArray> receivedFrames() const { return received_; }
    void clearReceivedFrames() { received_.clear(); }
    Stats stats() const;

    // --- Lost commands ---
    // Image offsets whose latest write command was lost, ascending.
    std::vector<uint16_t> lostOffsets() const;
    // The live image with every lost byte as its lost command would have set
    // it: what the machine would hold had nothing been lost.
    ParamImage imageAsSent() const;
    // Forgets the lost bytes (the console has read the machine back).
    void forgetLost() { lost_.clear(); }

signals:
    void frameReceived(const QByteArray &payload);
    void firmwareInstalled(const QByteArray &firmware);
    // A firmware answer left for the console (once for a doubled one): the
    // frame it answers (0xFFFF never) and whether it accepted it.
    void firmwareAnswerSent(int frame, bool accepted);
    void unplugged();

private:
    struct Pending {
        qint64 dueNs;
        QByteArray bytes;
        int firmwareFrame; // -1: not a firmware answer
        bool accepted;
    };
    // How a report leaves: copies back to back, its delay (< 0: the usual
    // reply delay), a moment before which it may not leave (clock_ time), and
    // the firmware frame it answers (-1: none).
    struct Outgoing {
        int copies = 1;
        int delayMs = -1;
        qint64 notBeforeNs = 0;
        int firmwareFrame = -1;
        bool accepted = false;
    };

    void onBytes(const QByteArray &bytes);
    void handle(const QByteArray &p);
    bool handleWrite(const QByteArray &p);
    // The part of a write command that sets the live image, applied to m.
    // False (m unchanged) when it is no such command or its indices are out of range.
    bool applyToImage(ParamImage &m, const QByteArray &p) const;
    // The live-image bytes a write command sets, with the values it sets.
    std::vector<std::pair<uint16_t, uint8_t>> footprint(const QByteArray &p) const;
    void loseFrame(const QByteArray &p);
    bool handleRead(const QByteArray &p);
    void handleFirmware(const QByteArray &p);
    void answerBlock(uint8_t code, int scene, int block);
    void report(const QByteArray &payload);
    void report(const QByteArray &payload, const Outgoing &how);
    void answerFirmware(int frame, bool accepted, int copies = 1, int delayMs = -1);
    void put(const Pending &p);
    void flushDelayed();
    bool chance(double rate);
    static bool chance(double rate, std::mt19937 &rng);
    void loadDemoState();

    sim::PtyLink *link_;
    sim::FrameParser parser_;
    QString error_;

    ParamImage live_;
    std::array<ParamImage, kSceneSlots> scenes_;
    std::array<QByteArray, kSceneSlots> sceneNames_; // 16 bytes each
    QByteArray name_ = "Kestrix";
    std::array<uint8_t, 6> password_;
    uint8_t firmwareVersion_ = 23;

    QByteArray fwBuffer_;     // frames received so far, 512 bytes each
    int fwNextFrame_ = 0;     // number of the frame expected next
    int fwRefusals_ = 0;      // -1: refuse all
    QByteArray installedFirmware_;
    QHash<int, int> fwRefuseFrame_; // frame -> copies still to refuse
    QHash<int, int> fwSlowFrame_;   // frame -> delay of its first acknowledgement (ms)
    int fwTwiceFrame_ = -1;
    double fwAckLoss_ = 0;
    // Chunks received and not yet all looked at, oldest first: the stream
    // position just past each and when it came (clock_ time). From them, when
    // the frame being handled began to arrive.
    std::deque<std::pair<qint64, qint64>> arrivals_;
    qint64 frameArrivedNs_ = 0;

    uint8_t txSequence_ = 0;
    std::mt19937 rng_;
    double dropRate_ = 0, corruptRate_ = 0;
    std::mt19937 lossRng_;
    double lossRate_ = 0;
    std::map<uint16_t, uint8_t> lost_; // image offset -> value of its lost command
    int replyDelayMs_ = 0;
    FailureMode failureMode_ = FailureMode::None;
    QHash<quint32, bool> skipped_; // FirstRequestUnanswered: last request of this block went unanswered

    QElapsedTimer clock_;
    QTimer delayTimer_;
    std::deque<Pending> delayed_;

    QList<QByteArray> received_;
    Stats stats_;
};

} // namespace kx
