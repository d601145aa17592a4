// One measurement of the car: for each position, for each channel of the
// plan, the machine solos the channel (MachineGuard), waits for the mutes to
// settle, and the sound device plays the sweep into the source the laptop is
// wired to while the microphone records; the recording is analysed on the
// same worker thread. Progress per channel and position, cancel at any time;
// the run stops on clipping, a silent microphone, a device error, a channel
// that turned unsafe or the link lost, and then gives no result, only a
// notice. The machine is restored in every ending (finished, cancelled,
// error, destroyed); while the link is down the notice says what to restore
// and restoreSnapshot() can do it on the next connection.
//
// Signals for a dialog; sweepStarting is emitted on the owner's thread just
// before the device is asked to play.
#pragma once

#include "acoustic/analysis.h"
#include "acoustic/audio_io.h"
#include "carmeasure/car_plan.h"
#include "carmeasure/machine_guard.h"
#include "link/console_core.h"
#include "measure/prediction.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kx::carmeasure {

struct ChannelOutcome {
    int channel = 0;            // 0-based output
    int role = 28;
    bool sound = false;
    double arrivalMs = 0.0;     // main position, from the sweep's start (device latency included)
    double arrivalCm = 0.0;     // the same as sound path, in the machine's delay steps (cm)
    double levelDb = 0.0;       // passband level (all positions by power)
    int polarity = 0;           // 1, -1, 0 without sound (main position)
    double snrDb = 0.0, thdPercent = 0.0;
    double passLowHz = 0.0, passHighHz = 0.0;
    // Flags.
    bool noSound = false;
    bool polarityOpposite = false; // opposite to its mirror or to the channel it crosses over with
    int oppositeTo = -1;           // that channel
    bool arrivalUncertain = false; // a sub, or a broad arrival peak
    // Settings at measuring time.
    int delaySteps = 0, volume = 0, phase = 0;
    measure::ChannelMeasurement measurement; // the room response, as set at measuring time
    std::vector<acoustic::ChannelResult> positions;
};

struct CarResult {
    bool complete = false;
    CarPlan plan;
    ParamImage imageAtMeasuring;
    std::vector<ChannelOutcome> channels; // in the plan's order
    const ChannelOutcome *find(int c) const;
};

class CarRun : public QObject
{
    Q_OBJECT
public:
    enum class Ending { None, Finished, Cancelled, Refused, Clipping, SilentMicrophone, DeviceError, LinkLost, Destroyed };

    // `io` must outlive the run.
    CarRun(ConsoleCore &core, acoustic::AudioIo &io, CarPlan plan, QObject *parent = nullptr);
    // Mid-run: the machine is silenced, the device's stream is waited for,
    // the machine restored and the notice given.
    ~CarRun() override;

    // Starts (false with the notice when the plan or the link refuses).
    bool start();
    // Stops as soon as possible: the machine is silenced at once.
    void cancel();
    // After positionWanted: the microphone is at the next position.
    void continueAtNextPosition();

    bool running() const { return state_ != State::Idle && state_ != State::Done; }
    Ending ending() const { return ending_; }
    const Words &noticeWords() const { return notice_; }
    // Only after Ending::Finished.
    const CarResult &result() const { return result_; }
    // What was before; restoreSnapshot() after a lost link.
    const MachineSnapshot &snapshot() const { return guard_.snapshot(); }
    bool restorePending() const { return guard_.pending(); }

signals:
    void progress(int channel, int position, int done, int total);
    void sweepStarting(int channel, int position);
    void positionWanted(int position);
    void channelMeasured(int channel, int position);
    void notice(const QString &english, const QString &chinese);
    void finished(kx::carmeasure::CarRun::Ending ending);

private:
    enum class State { Idle, Settling, Sweeping, Between, WaitingPosition, Done };
    struct SweepOutput;
    void next();
    void sweep();
    void swept(std::shared_ptr<SweepOutput> out);
    void stop(Ending ending, const Words &words);
    void finish();
    void watchLink();
    void joinWorker();

    ConsoleCore &core_;
    acoustic::AudioIo &io_;
    CarPlan plan_;
    MachineGuard guard_;
    acoustic::Sweep sweep_;
    State state_ = State::Idle;
    Ending ending_ = Ending::None;
    Words notice_;
    int position_ = 0, index_ = 0;
    std::vector<std::vector<acoustic::ChannelResult>> perPosition_; // [position][plan index]
    CarResult result_;
    QTimer settle_, linkWatch_;
    std::thread worker_;
    std::atomic<bool> cancelled_{false};
    bool cancelPending_ = false;
};

} // namespace kx::carmeasure

Q_DECLARE_METATYPE(kx::carmeasure::CarRun::Ending)
